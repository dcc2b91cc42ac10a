// The standalone program's first start on the platform's usual device type: JACK while the test
// script's JACK server runs (scripts/test.sh; skipped without it, failed under CI), else ALSA,
// even where ALSA lists a device too; the status bar then names JACK and the device settings
// show every control. The device manager is set up as the framework's holder sets it up without
// a saved setup.
#include "EditorTestSupport.h"
#include "JackSupport.h"

#include "common/platform/DefaultAudioDevice.h"

using namespace groovana;
using namespace groovana::test;

namespace
{
juce::String u (const char* text)
{
    return juce::String::fromUTF8 (text);
}

/** A new manager's types: a stand-in "ALSA" that lists a device (as on a machine with a sound
    card) and the framework's JACK type, in the framework's order. */
void alsaWithACardAndJack (juce::AudioDeviceManager& manager)
{
    manager.addAudioDeviceType (std::make_unique<LatencyDeviceType> ("ALSA", 256, 0));
    manager.addAudioDeviceType (std::unique_ptr<juce::AudioIODeviceType> (juce::AudioIODeviceType::createAudioIODeviceType_JACK()));
}

/** As the holder starts without a saved setup, then the shell's choice of type. */
void firstStart (juce::AudioDeviceManager& manager)
{
    ASSERT_EQ (manager.initialise (0, 2, nullptr, true), juce::String());
    common::selectDefaultAudioDeviceType (manager, true);
}

/** Points this process at the test script's JACK server; false, with the reason, when none
    answers. */
bool reachJack (juce::String& problem)
{
    juce::AudioDeviceManager scratch;
    const auto jack = tra::test::findJackDevice (scratch);
    problem = jack.problem;
    return jack.output.isNotEmpty();
}
} // namespace

/** Ends the case skipped without a JACK server (failed under CI). */
#define GROOVANA_REACH_JACK_OR_SKIP()      \
    do                                     \
    {                                      \
        juce::String jackProblem;          \
        if (! reachJack (jackProblem))     \
        {                                  \
            if (tra::test::jackRequired()) \
                FAIL() << jackProblem;     \
            GTEST_SKIP() << jackProblem;   \
        }                                  \
    } while (false)

TEST (GroovanaStandaloneJack, WithoutAServerTheTypeIsAlsa)
{
    setenv ("JACK_NO_START_SERVER", "1", 1);
    setenv ("JACK_DEFAULT_SERVER", "groovana-nenhum-servidor", 1);
    juce::AudioDeviceManager manager;
    alsaWithACardAndJack (manager);
    EXPECT_EQ (common::defaultAudioDeviceType (manager), "ALSA");
    firstStart (manager);
    EXPECT_EQ (manager.getCurrentAudioDeviceType(), "ALSA");
    EXPECT_NE (manager.getCurrentAudioDevice(), nullptr);
    manager.closeAudioDevice();
}

TEST (GroovanaStandaloneJack, FirstStartOpensJackWhereAlsaHasACardToo)
{
    GROOVANA_REACH_JACK_OR_SKIP();
    juce::AudioDeviceManager manager;
    alsaWithACardAndJack (manager);
    EXPECT_EQ (common::defaultAudioDeviceType (manager), "JACK");
    firstStart (manager);
    EXPECT_EQ (manager.getCurrentAudioDeviceType(), "JACK");
    auto* device = manager.getCurrentAudioDevice();
    ASSERT_NE (device, nullptr);
    EXPECT_EQ (device->getTypeName(), "JACK");
    // The device learns of its ports' connections through messages, which a busy computer
    // delivers late.
    EXPECT_TRUE (tra::test::pumpUntil ([device]
                                       { return device->getActiveOutputChannels().countNumberOfSetBits() == 2; }))
        << device->getActiveOutputChannels().toString (2);
    manager.closeAudioDevice();
}

TEST (GroovanaStandaloneJack, TheStatusBarNamesJackAndTheSettingsShowEveryControl)
{
    ignoreXErrors();
    AssertionGuard assertions;
    GROOVANA_REACH_JACK_OR_SKIP();
    TempHome home;
    ScopedStandalone standalone;
    auto& manager = standalone.deviceManager;
    firstStart (manager);
    ASSERT_NE (manager.getCurrentAudioDevice(), nullptr);
    ASSERT_EQ (manager.getCurrentAudioDeviceType(), "JACK");
    const auto rate = juce::String (manager.getCurrentAudioDevice()->getCurrentSampleRate() / 1000.0, 1);
    {
        MainComponent editor (*standalone.processor);
        EXPECT_TRUE (editor.getAudioStatusLabel().getText().startsWith (u (u8"JACK  \u00b7  ") + rate + " kHz"))
            << editor.getAudioStatusLabel().getText();

        expectDeviceSettingsWhole (editor, "groovana-audio-midi-settings-jack");
    }
    tra::test::pumpFor (20);
    manager.closeAudioDevice();
}
