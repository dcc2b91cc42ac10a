// One main for every test executable: JUCE's message manager exists for the whole run,
// so timers, async calls and components work headless. Every test process gets a home
// folder of its own, so the application-data, documents and settings folders the code
// finds through the user's folders never touch the real ones (or another test's).
// A watchdog ends a test that runs far too long, after printing where every thread stands.
#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

#include <dirent.h>
#include <execinfo.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
/** Prints the stack of the thread that takes the signal (the fallback without a debugger). */
void printOwnStack (int)
{
    void* frames[64];
    const int count = backtrace (frames, 64);
    const char header[] = "\n--- thread ---\n";
    [[maybe_unused]] auto written = write (STDERR_FILENO, header, sizeof (header) - 1);
    backtrace_symbols_fd (frames, count, STDERR_FILENO);
}

/** The stacks of every thread of this process on stderr: through gdb when there is one,
    else each thread prints its own raw stack. */
void printAllStacks()
{
    const auto pid = getpid();
    prctl (PR_SET_PTRACER, PR_SET_PTRACER_ANY, 0, 0, 0); // a child may not attach to its parent otherwise

    if (system ("command -v gdb >/dev/null 2>&1") == 0)
    {
        const auto command = "gdb -p " + std::to_string (pid) + " -batch -nx -ex 'set pagination off' -ex 'thread apply all bt' 1>&2";

        if (system (command.c_str()) == 0)
            return;
    }

    signal (SIGUSR2, printOwnStack);

    if (auto* tasks = opendir ("/proc/self/task"))
    {
        while (auto* entry = readdir (tasks))
        {
            if (entry->d_name[0] == '.')
                continue;

            syscall (SYS_tgkill, pid, atoi (entry->d_name), SIGUSR2);
            usleep (200 * 1000);
        }

        closedir (tasks);
    }
}

/** Ends the process when one test has run longer than the limit ("TRA_TEST_WATCHDOG_SECONDS",
    240 by default, 0 for none), so a hang shows where it hangs instead of only timing out. */
class Watchdog : public testing::EmptyTestEventListener
{
public:
    // The thread is detached and outlives the listener (deleted at exit): it owns the state
    // it reads together with the listener.
    explicit Watchdog (int seconds) :
        state (std::make_shared<State>())
    {
        state->limitSeconds = seconds;

        std::thread ([s = state]
                     {
                         for (;;)
                         {
                             std::this_thread::sleep_for (std::chrono::seconds (1));
                             const auto started = s->startedAt.load();

                             if (started > 0 && time (nullptr) - started > s->limitSeconds)
                             {
                                 fprintf (stderr, "\n*** %s ran for more than %d s: the stacks of its threads follow\n",
                                          s->current.c_str(), s->limitSeconds);
                                 fflush (stderr);
                                 printAllStacks();
                                 fflush (stderr);
                                 _exit (124);
                             }
                         } })
            .detach();
    }

    void OnTestStart (const testing::TestInfo& info) override
    {
        state->current = std::string (info.test_suite_name()) + "." + info.name();
        state->startedAt = time (nullptr);
    }

    void OnTestEnd (const testing::TestInfo&) override { state->startedAt = 0; }

private:
    struct State
    {
        int limitSeconds = 0;
        std::atomic<time_t> startedAt { 0 };
        std::string current;
    };

    std::shared_ptr<State> state;
};
} // namespace

int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);

    const char* limit = std::getenv ("TRA_TEST_WATCHDOG_SECONDS");
    const int watchdogSeconds = limit != nullptr ? atoi (limit) : 240;

    if (watchdogSeconds > 0)
        testing::UnitTest::GetInstance()->listeners().Append (new Watchdog (watchdogSeconds));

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
