// One main for every test executable: JUCE's message manager exists for the whole run,
// so timers, async calls and components work headless. Every test process gets a home
// folder of its own, so the application-data, documents and settings folders the code
// finds through the user's folders never touch the real ones (or another test's).
#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>

int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);

    juce::File home;

    if (std::getenv ("TRA_TEST_KEEP_HOME") == nullptr)
    {
        home = juce::File::getSpecialLocation (juce::File::tempDirectory)
                   .getChildFile ("tra-test-home-" + juce::Uuid().toString().substring (0, 12));
        home.createDirectory();
        const auto path = home.getFullPathName();
        setenv ("HOME", path.toRawUTF8(), 1);
        setenv ("XDG_CONFIG_HOME", (path + "/.config").toRawUTF8(), 1);
        setenv ("XDG_DATA_HOME", (path + "/.local/share").toRawUTF8(), 1);
        setenv ("XDG_CACHE_HOME", (path + "/.cache").toRawUTF8(), 1);
        unsetenv ("XDG_DOCUMENTS_DIR");
    }

    int result = 0;

    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
        juce::DeletedAtShutdown::deleteAll();
    }

    if (home != juce::File())
        home.deleteRecursively();

    return result;
}
