// The main window's placement and limits, and the single-instance layer.
#include "ShellTestSupport.h"

#include "common/platform/SingleInstance.h"

#include <sys/stat.h>

using namespace tra;
using Window = TrilhoraApplication::MainWindow;

TEST (ShellWindow, PlacementOnDisplays)
{
    struct Case
    {
        int w, h;
        bool fits;
        int minW, minH, width, height;
    };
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
    const auto expected = Window::computePlacement (display->userArea, 1440, 880);
    auto* constrainer = window.getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_EQ (constrainer->getMinimumWidth(), expected.minWidth);
    EXPECT_EQ (constrainer->getMinimumHeight(), expected.minHeight);
    EXPECT_EQ (constrainer->getMaximumWidth(), 20000);

    if (expected.fits)
    {
        EXPECT_EQ (window.getWidth(), 1440);
        EXPECT_EQ (window.getHeight(), 880);
        EXPECT_EQ (window.getBounds().getCentre(), display->userArea.getCentre());
    }

    // The window cannot shrink below its minimum.
    window.setFullScreen (false);
    window.setBoundsConstrained ({ 0, 0, 100, 100 });
    EXPECT_GE (window.getWidth(), expected.minWidth);
    EXPECT_GE (window.getHeight(), expected.minHeight);
}

namespace
{
struct RuntimeFolder
{
    RuntimeFolder() { chmod (temp.folder.getFullPathName().toRawUTF8(), 0700); }
    tra::test::TempFolder temp;
};
} // namespace

TEST (ShellSingleInstance, SecondStartReachesTheFirst)
{
    RuntimeFolder runtime;
    const auto name = common::SingleInstance::nameFor (runtime.temp / "config");
    EXPECT_TRUE (name.startsWith ("trilhora-"));
    EXPECT_NE (name, common::SingleInstance::nameFor (runtime.temp / "outra"));

    juce::StringArray received;
    common::SingleInstance first (runtime.temp.folder, name);
    EXPECT_FALSE (first.isAnotherRunning());
    ASSERT_TRUE (first.becomePrimary ([&received] (const juce::String& line)
                                      { received.add (line); }));
    EXPECT_TRUE (first.isPrimary());

    struct stat info
    {
    };
    ASSERT_EQ (stat (first.getSocketFile().getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ (info.st_mode & 077, 0u); // only the user

    common::SingleInstance second (runtime.temp.folder, name);
    EXPECT_TRUE (second.isAnotherRunning());
    EXPECT_FALSE (second.becomePrimary ({}));

    // The sender waits for the answer, which the listener gives from its own thread.
    bool sent = false;
    auto sender = std::async (std::launch::async, [&]
                              { sent = second.sendToRunningInstance (juce::String::fromUTF8 (u8"--selftest \"relatório.txt\"")); });
    ASSERT_TRUE (tra::test::pumpUntil ([&received]
                                       { return received.size() == 1; }));
    sender.wait();
    EXPECT_TRUE (sent);
    EXPECT_EQ (received[0], juce::String::fromUTF8 (u8"--selftest \"relatório.txt\""));

    // Another configuration is another instance.
    common::SingleInstance other (runtime.temp.folder, common::SingleInstance::nameFor (runtime.temp / "outra"));
    EXPECT_FALSE (other.isAnotherRunning());
}

TEST (ShellSingleInstance, StaleSocketAfterACrashIsReplaced)
{
    RuntimeFolder runtime;
    const juce::String name ("trilhora-teste");
    (runtime.temp / (name + ".sock")).replaceWithText ("resto");

    common::SingleInstance first (runtime.temp.folder, name);
    ASSERT_TRUE (first.becomePrimary ([] (const juce::String&) {}));
    common::SingleInstance second (runtime.temp.folder, name);
    auto sender = std::async (std::launch::async, [&]
                              { return second.sendToRunningInstance ("x"); });
    tra::test::pumpUntil ([&sender]
                          { return sender.wait_for (std::chrono::milliseconds (0)) == std::future_status::ready; });
    EXPECT_TRUE (sender.get());
}

TEST (ShellSingleInstance, NothingRunningMeansNoHandOver)
{
    RuntimeFolder runtime;
    common::SingleInstance lone (runtime.temp.folder, "trilhora-sozinho");
    EXPECT_FALSE (lone.isAnotherRunning());
    EXPECT_FALSE (lone.sendToRunningInstance ("x", 200));
}

TEST (ShellSingleInstance, RuntimeFolderIsPrivate)
{
    const auto folder = common::SingleInstance::runtimeFolder();
    ASSERT_TRUE (folder.isDirectory());
    struct stat info
    {
    };
    ASSERT_EQ (lstat (folder.getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ (info.st_mode & 077, 0u);
    EXPECT_EQ (info.st_uid, getuid());

    // A shared folder given as the runtime folder is not used.
    tra::test::TempFolder open;
    chmod (open.folder.getFullPathName().toRawUTF8(), 0777);
    const tra::test::ScopedEnvironment env ("XDG_RUNTIME_DIR", open.folder.getFullPathName());
    EXPECT_NE (common::SingleInstance::runtimeFolder(), open.folder);
}
