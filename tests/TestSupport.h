// Small helpers shared by the test suites: temporary folders, artefact output and
// pumping the message loop.
#pragma once

#include <functional>
#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#if JUCE_LINUX || JUCE_MAC
    #include <csignal>
    #include <sys/resource.h>
#endif

namespace tra::test
{

/** JSON text that crashed every reader: a "-" that JUCE's parser took for a number together
    with the quote after it, hiding 60,000 nested arrays from a check that saw a string. */
inline juce::String quoteSwallowingJson (const juce::String& prefix = {})
{
    return prefix + "[-\"," + juce::String::repeatedString ("[", 60000);
}

/** A fresh folder under the system temp folder, deleted with its contents at the end. */
struct TempFolder
{
    TempFolder() :
        folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                    .getChildFile ("tra-test-" + juce::Uuid().toString()))
    {
        folder.createDirectory();
    }

    ~TempFolder() { folder.deleteRecursively(); }

    juce::File operator/ (const juce::String& name) const { return folder.getChildFile (name); }

    juce::File folder;
};

/** Where a test keeps pictures and files worth looking at after the run. */
inline juce::File artifactFolder()
{
    auto env = juce::SystemStats::getEnvironmentVariable ("TRA_TEST_OUTPUT_DIR", {});
    auto dir = env.isNotEmpty() ? juce::File (env)
                                : juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("tra-test-artifacts");
    dir.createDirectory();
    return dir;
}

/** The bound of a wait for an event: long enough that only a hang reaches it. A busy computer
    can take seconds to open a window, deliver a message or answer a request. */
constexpr int hangLimitMs = 60000;

/** Runs the message loop until the condition holds or the time is up; true when it held. */
inline bool pumpUntil (const std::function<bool()>& condition, int timeoutMs = hangLimitMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;

        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }

    return true;
}

inline void pumpFor (int ms)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}

/** Runs a command line and returns its standard output (for checking with outside tools). */
inline juce::String runTool (const juce::StringArray& args, int* exitCode = nullptr)
{
    juce::ChildProcess p;

    if (! p.start (args, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
    {
        if (exitCode != nullptr)
            *exitCode = -1;
        return {};
    }

    auto out = p.readAllProcessOutput();
    p.waitForProcessToFinish (60000);

    if (exitCode != nullptr)
        *exitCode = (int) p.getExitCode();

    return out;
}

/** The small disk that tests/support/run-on-small-disk.sh mounted for this run (TRA_SMALL_DISK),
    or juce::File() when the test runs without one. */
inline juce::File smallDiskFolder()
{
    const auto folder = juce::SystemStats::getEnvironmentVariable ("TRA_SMALL_DISK", {});
    return juce::File::isAbsolutePath (folder) ? juce::File (folder) : juce::File();
}

/** The system's python3 (where Debian's python3-mido lives), else whatever "python3" is. */
inline juce::String systemPython()
{
    const juce::File system ("/usr/bin/python3");
    return system.existsAsFile() ? system.getFullPathName() : juce::String ("python3");
}

#if JUCE_LINUX || JUCE_MAC
/** While it lives, no file of this process may grow past the limit (a full disk, also for root):
    writes beyond it fail instead of raising SIGXFSZ. */
struct ScopedFileSizeLimit
{
    explicit ScopedFileSizeLimit (juce::int64 bytes)
    {
        previousHandler = std::signal (SIGXFSZ, SIG_IGN);
        getrlimit (RLIMIT_FSIZE, &previous);
        rlimit limited = previous;
        limited.rlim_cur = (rlim_t) bytes;
        active = setrlimit (RLIMIT_FSIZE, &limited) == 0;
    }

    ~ScopedFileSizeLimit()
    {
        setrlimit (RLIMIT_FSIZE, &previous);
        std::signal (SIGXFSZ, previousHandler);
    }

    bool active = false;

private:
    rlimit previous {};
    void (*previousHandler) (int) = nullptr;
};

/** Runs fn with the file-size limit in force and returns what it returned. */
template <typename Fn>
auto withFileSizeLimit (juce::int64 bytes, Fn&& fn)
{
    ScopedFileSizeLimit limit (bytes);
    jassert (limit.active);
    return fn();
}
#endif

} // namespace tra::test
