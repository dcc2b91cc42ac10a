// The main window's placement and limits, and the single-instance layer.
#include "ShellTestSupport.h"

#include "common/platform/SingleInstance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tra;
using Window = TrilhoraApplication::MainWindow;

TEST (ShellWindow, PlacementOnDisplays)
{
    // The display's size, then the expected placement: whether the wanted size fits, the minimum
    // size and the size to open with.
    struct Case
    {
        int w, h;
        bool fits;
        int minW, minH, width, height;
    };
    // The usable height is the display's less 32: 912 - 32 = 880 just fits, while 911 gives 879
    // and does not. The width is used in full. The minimum of 1180 x 720 gives way on a smaller
    // display: 1024 x 700 leaves 1024 x 668, which becomes both the minimum and the size.
    const Case cases[] = {
        { 1920, 1080, true, 1180, 720, 1440, 880 },
        { 1440, 912, true, 1180, 720, 1440, 880 },
        { 1440, 911, false, 1180, 720, 1440, 879 },
        { 1366, 768, false, 1180, 720, 1366, 736 },
        { 1024, 700, false, 1024, 668, 1024, 668 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.w) + "x" + juce::String (c.h));
        const auto p = Window::computePlacement ({ 0, 0, c.w, c.h }, 1440, 880);
        EXPECT_EQ (p.fits, c.fits);
        EXPECT_EQ (p.minWidth, c.minW);
        EXPECT_EQ (p.minHeight, c.minH);
        EXPECT_EQ (p.width, c.width);
        EXPECT_EQ (p.height, c.height);
    }
}

TEST (ShellWindow, RealWindowSizeLimitsAndTitle)
{
    tra::test::ShellObjects objects;
    objects.enterInWindow();
    auto& window = *objects.window;

    EXPECT_EQ (window.getName(), "TRILHORA");
    EXPECT_TRUE (window.isUsingNativeTitleBar());
    EXPECT_TRUE (window.isResizable());
    EXPECT_EQ (window.getBackgroundColour(), Palette::background);

    auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    ASSERT_NE (display, nullptr);
    // Worked out from the display the test runs on, so the expectations hold for any screen size.
    const auto expected = Window::computePlacement (display->userArea, 1440, 880);
    auto* constrainer = window.getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_EQ (constrainer->getMinimumWidth(), expected.minWidth);
    EXPECT_EQ (constrainer->getMinimumHeight(), expected.minHeight);
    EXPECT_EQ (constrainer->getMaximumWidth(), 20000);

    // On a smaller display the opening size depends on that display, so the exact size and centre
    // are checked just where the wanted size fits.
    if (expected.fits)
    {
        EXPECT_EQ (window.getWidth(), 1440);
        EXPECT_EQ (window.getHeight(), 880);
        EXPECT_EQ (window.getBounds().getCentre(), display->userArea.getCentre());
    }

    // The window cannot shrink below its minimum.
    window.setFullScreen (false);
    // This call goes through the constrainer; a plain setBounds would take the 100 x 100 as given
    // and prove nothing about the limits.
    window.setBoundsConstrained ({ 0, 0, 100, 100 });
    EXPECT_GE (window.getWidth(), expected.minWidth);
    EXPECT_GE (window.getHeight(), expected.minHeight);
}

namespace
{
struct RuntimeFolder
{
    // The member below is already constructed when this body runs, so the folder exists. Mode 0700
    // makes it private to the user, as a runtime folder has to be.
    RuntimeFolder() { chmod (temp.folder.getFullPathName().toRawUTF8(), 0700); }
    tra::test::TempFolder temp;
};

/** The second start's end: its command line handed over, while the first's message loop runs. */
bool handOver (common::SingleInstance& second, const juce::String& commandLine, juce::StringArray& received)
{
    // The list is shared by several hand-overs in a test, so the new line is looked for after
    // those already there.
    const auto before = received.size();
    // Sent from another thread because this one has to pump the messages that deliver the line;
    // sending from here would block that delivery.
    auto sender = std::async (std::launch::async, [&]
                              { return second.sendToRunningInstance (commandLine); });
    // Waits for both ends, since the sender's return and the line's arrival may come in either
    // order.
    tra::test::pumpUntil ([&]
                          { return sender.wait_for (std::chrono::milliseconds (0)) == std::future_status::ready && received.size() > before; });
    // Exactly one new line is allowed: with 2 before, the size must be 3 and entry 2 must be the
    // command line. A delivery made twice fails as well.
    return sender.get() && received.size() == before + 1 && received[before] == commandLine;
}
} // namespace

TEST (ShellSingleInstance, SecondStartReachesTheFirst)
{
    RuntimeFolder runtime;
    const auto library = runtime.temp / "config";
    // The name is derived from the library's folder, so two starts on the same library agree on it
    // without any contact.
    const auto name = common::SingleInstance::nameFor (library);
    EXPECT_TRUE (name.startsWith ("trilhora-"));
    EXPECT_NE (name, common::SingleInstance::nameFor (runtime.temp / "outra"));

    juce::StringArray received;
    common::SingleInstance first (library, name, runtime.temp.folder);
    EXPECT_FALSE (first.isAnotherRunning());
    ASSERT_TRUE (first.becomePrimary ([&received] (const juce::String& line)
                                      { received.add (line); }));
    EXPECT_TRUE (first.isPrimary());

    // The socket stays where earlier builds look for it; only the user may use it or the lock.
    EXPECT_EQ (first.getSocketFile(), first.getLegacySocketFile());
    struct stat info
    {
    };
    for (const auto& file : { first.getSocketFile(), first.getLockFile() })
    {
        ASSERT_EQ (stat (file.getFullPathName().toRawUTF8(), &info), 0) << file.getFullPathName();
        // The mask covers the group and other bits: 0600 & 077 is 0, while 0644 & 077 is 044 and
        // would fail.
        EXPECT_EQ (info.st_mode & 077, 0u) << file.getFullPathName();
    }

    common::SingleInstance second (library, name, runtime.temp.folder);
    EXPECT_TRUE (second.isAnotherRunning());
    // Refused while the first lives, so the empty callback is not needed.
    EXPECT_FALSE (second.becomePrimary ({}));
    // The quotes and the accented letter must arrive unchanged, as the line is compared whole.
    EXPECT_TRUE (handOver (second, juce::String::fromUTF8 (u8"--selftest \"relatório.txt\""), received));

    // Another configuration is another instance.
    common::SingleInstance other (runtime.temp / "outra", common::SingleInstance::nameFor (runtime.temp / "outra"), runtime.temp.folder);
    EXPECT_FALSE (other.isAnotherRunning());
}

TEST (ShellSingleInstance, TheLockFollowsTheLibraryWhateverTheRuntimeFolder)
{
    // A start from a shell with another runtime folder (or none: its fallback) opens the same
    // library: it finds the first in the library's folder and hands over.
    RuntimeFolder runtime, otherRuntime;
    const auto library = runtime.temp / "config";
    const auto name = common::SingleInstance::nameFor (library);
    juce::StringArray received;

    // An empty File stands for a start with no runtime folder. Each first instance ends with its
    // pass of the loop, which frees the lock for the next one.
    for (const auto& firstRuntime : { runtime.temp.folder, juce::File() })
    {
        SCOPED_TRACE (firstRuntime.getFullPathName());
        common::SingleInstance first (library, name, firstRuntime);
        ASSERT_TRUE (first.becomePrimary ([&received] (const juce::String& line)
                                          { received.add (line); }));
        EXPECT_NE (first.getSocketFile(), juce::File());

        // Another folder, none, and the first's own. All three must find the first, so the lock
        // cannot depend on the runtime folder.
        for (const auto& secondRuntime : { otherRuntime.temp.folder, juce::File(), firstRuntime })
        {
            common::SingleInstance second (library, name, secondRuntime);
            EXPECT_TRUE (second.isAnotherRunning()) << secondRuntime.getFullPathName();
            EXPECT_FALSE (second.becomePrimary ({})) << secondRuntime.getFullPathName();
            EXPECT_TRUE (handOver (second, "--segunda", received)) << secondRuntime.getFullPathName();
        }
    }

    // Once the first has gone, the next start is the first again.
    common::SingleInstance next (library, name, otherRuntime.temp.folder);
    EXPECT_TRUE (next.becomePrimary ([] (const juce::String&) {}));
}

TEST (ShellSingleInstance, EarlierBuildsLockIsHonouredBothWays)
{
    // An earlier build holds only the old lock in the runtime folder and listens beside it. A
    // copy that shares that runtime folder and settings (but, as here, none of the new lock's
    // folder) stands for it.
    RuntimeFolder runtime;
    const auto library = runtime.temp / "config";
    const auto name = common::SingleInstance::nameFor (library);
    juce::StringArray received;

    {
        // Its library folder differs, so the name and the runtime folder are all it shares with
        // the start below.
        common::SingleInstance earlier (runtime.temp / "elsewhere", name, runtime.temp.folder);
        ASSERT_TRUE (earlier.becomePrimary ([&received] (const juce::String& line)
                                            { received.add (line); }));
        common::SingleInstance start (library, name, runtime.temp.folder);
        EXPECT_TRUE (start.isAnotherRunning());
        EXPECT_FALSE (start.becomePrimary ({}));
        EXPECT_TRUE (handOver (start, "--para-a-antiga", received));
    }

    // The other way: this build runs; an earlier one started later finds the old lock taken
    // and the socket where it always was.
    common::SingleInstance running (library, name, runtime.temp.folder);
    ASSERT_TRUE (running.becomePrimary ([] (const juce::String&) {}));
    // Opened without O_CREAT, so this fails unless the running instance has made the old lock
    // file.
    const auto oldLock = ::open (running.getLegacyLockFile().getFullPathName().toRawUTF8(), O_RDWR);
    ASSERT_GE (oldLock, 0);
    // LOCK_NB makes the call return at once when the lock is held. A flock lock belongs to the
    // open file and not to the process, so this second open conflicts even though the holder is in
    // the same process.
    EXPECT_NE (flock (oldLock, LOCK_EX | LOCK_NB), 0);
    ::close (oldLock);
    EXPECT_TRUE (running.getLegacySocketFile().exists());
}

TEST (ShellSingleInstance, StaleSocketAfterACrashIsReplaced)
{
    RuntimeFolder runtime;
    // A fixed name, so the leftover socket path can be written before any instance exists.
    const juce::String name ("trilhora-teste");
    (runtime.temp / (name + ".sock")).replaceWithText ("resto");
    (runtime.temp / "config").createDirectory();
    (runtime.temp / "config").getChildFile (common::SingleInstance::lockFileName).replaceWithText (runtime.temp.folder.getFullPathName() + "/velho.sock");

    juce::StringArray received;
    common::SingleInstance first (runtime.temp / "config", name, runtime.temp.folder);
    // The files are there but nobody holds a lock on them: a leftover file alone must not pass for
    // a running instance.
    ASSERT_TRUE (first.becomePrimary ([&received] (const juce::String& line)
                                      { received.add (line); }));
    common::SingleInstance second (runtime.temp / "config", name, runtime.temp.folder);
    // The lock file named a socket that does not exist. The hand-over works just if the first has
    // replaced that with its own address.
    EXPECT_TRUE (handOver (second, "x", received));
}

TEST (ShellSingleInstance, NothingRunningMeansNoHandOver)
{
    RuntimeFolder runtime;
    common::SingleInstance lone (runtime.temp / "config", "trilhora-sozinho", runtime.temp.folder);
    EXPECT_FALSE (lone.isAnotherRunning());
    // With nobody listening the call must return false, so that the caller does not take its
    // command line for delivered.
    EXPECT_FALSE (lone.sendToRunningInstance ("x", 200));
}

TEST (ShellSingleInstance, RuntimeFolderIsPrivate)
{
    const auto folder = common::SingleInstance::runtimeFolder();
    ASSERT_TRUE (folder.isDirectory());
    struct stat info
    {
    };
    // lstat looks at the entry itself: a symbolic link to a private folder would show the link's
    // own mode and owner.
    ASSERT_EQ (lstat (folder.getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ (info.st_mode & 077, 0u);
    EXPECT_EQ (info.st_uid, getuid());

    // A shared folder given as the runtime folder is not used.
    tra::test::TempFolder open;
    chmod (open.folder.getFullPathName().toRawUTF8(), 0777);
    const tra::test::ScopedEnvironment env ("XDG_RUNTIME_DIR", open.folder.getFullPathName());
    // A folder open to everyone is passed over for another one, although the variable names it.
    EXPECT_NE (common::SingleInstance::runtimeFolder(), open.folder);
}
