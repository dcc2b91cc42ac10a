// Opening pages and folders through the desktop, and QR-code images checked with zbarimg.
#include "TestSupport.h"
#include "common/platform/DesktopOpen.h"
#include "common/platform/QrImage.h"

#include <gtest/gtest.h>

#include <cstdlib>

using tra::test::TempFolder;

namespace
{
/** A desktop with no default applications, so GIO cannot open anything and the fallback runs.
    With `withXdgOpen` a stand-in xdg-open on PATH writes its argument count and arguments, and
    exits with the given code (xdg-open says 3 or 4 when no application takes the address). */
struct BareDesktop
{
    explicit BareDesktop (bool withXdgOpen, int xdgOpenExitCode = 0)
    {
        const auto data = temp / "data";
        data.createDirectory();
        setenv ("XDG_DATA_HOME", data.getFullPathName().toRawUTF8(), 1);
        setenv ("XDG_DATA_DIRS", data.getFullPathName().toRawUTF8(), 1);
        setenv ("XDG_CONFIG_HOME", data.getFullPathName().toRawUTF8(), 1);
        setenv ("XDG_CONFIG_DIRS", data.getFullPathName().toRawUTF8(), 1);
        unsetenv ("DBUS_SESSION_BUS_ADDRESS");

        const auto bin = temp / "bin";
        bin.createDirectory();

        if (withXdgOpen)
        {
            const auto script = bin.getChildFile ("xdg-open");
            script.replaceWithText ("#!/bin/sh\n/usr/bin/printf '%s\\n' \"$#\" \"$@\" > '" + record.getFullPathName() + "'\nexit " + juce::String (xdgOpenExitCode) + "\n",
                                    false,
                                    false,
                                    "\n");
            script.setExecutePermission (true);
        }

        // Only the stand-in is on PATH (it names its tools by full path).
        setenv ("PATH", bin.getFullPathName().toRawUTF8(), 1);
    }

    /** What the stand-in was called with, once it has written it all: the count of its
        arguments, then each. */
    juce::StringArray recorded() const
    {
        const auto read = [this]
        {
            juce::StringArray lines;
            lines.addLines (record.loadFileAsString());
            lines.removeEmptyStrings (false);
            return lines;
        };
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) tra::test::hangLimitMs;
        auto lines = read();

        while ((lines.isEmpty() || lines.size() != 1 + lines[0].getIntValue()) && juce::Time::getMillisecondCounter() < end)
        {
            juce::Thread::sleep (10);
            lines = read();
        }

        return lines;
    }

    TempFolder temp;
    juce::File record = temp / "record.txt";
};
} // namespace

TEST (PlatformDesktopOpen, FallbackGetsTheAddressAsOneArgumentAndNothingRunsFromIt)
{
    BareDesktop desktop (true);
    const auto folder = desktop.temp / "Pasta de dados; touch INVADIU $(touch INVADIU2)";
    folder.createDirectory();

    ASSERT_TRUE (common::openInDesktop (folder.getFullPathName()));
    const auto args = desktop.recorded();
    ASSERT_EQ (args.size(), 2) << args.joinIntoString ("|");
    EXPECT_EQ (args[0], "1");
    EXPECT_TRUE (args[1].startsWith ("file://")) << args[1];
    EXPECT_EQ (juce::URL (args[1]).getLocalFile(), folder);
    EXPECT_FALSE (juce::File::getCurrentWorkingDirectory().getChildFile ("INVADIU").exists());
    EXPECT_FALSE (juce::File::getCurrentWorkingDirectory().getChildFile ("INVADIU2").exists());
}

TEST (PlatformDesktopOpen, ReportsFailureWhenNothingCanOpenIt)
{
    {
        BareDesktop noOpener (false);
        EXPECT_FALSE (common::openInDesktop ("https://exemplo.invalid/pagina"));
        EXPECT_FALSE (common::openInDesktop ("   "));
    }
    BareDesktop openerWithoutApplication (true, 3);
    EXPECT_FALSE (common::openInDesktop ("https://exemplo.invalid/pagina"));
    EXPECT_EQ (openerWithoutApplication.recorded()[1], "https://exemplo.invalid/pagina");
}

TEST (PlatformQrImage, DecodesBackToTheTextAtTheAskedSize)
{
    struct Case
    {
        juce::String text;
        int moduleSize;
        int quietZone;
    };
    const Case cases[] = {
        { "http://192.168.1.20:8080/?c=4821", 4, 4 },
        { "http://trilhora.local:8080/banda?c=0007&nome=Se", 3, 2 },
        { juce::String::repeatedString ("x", 600), 2, 4 },
    };

    TempFolder temp;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text.substring (0, 40));
        const auto image = common::makeQrImage (c.text, c.moduleSize, c.quietZone);
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getFormat(), juce::Image::ARGB);
        EXPECT_EQ (image.getWidth(), image.getHeight());

        // Side = (modules + 2 quiet zones) * module size, with modules = 17 + 4 * version.
        const auto modules = image.getWidth() / c.moduleSize - 2 * c.quietZone;
        EXPECT_EQ (image.getWidth() % c.moduleSize, 0);
        EXPECT_EQ ((modules - 17) % 4, 0);
        EXPECT_EQ (image.getPixelAt (0, 0), juce::Colours::white);
        EXPECT_EQ (image.getPixelAt (c.quietZone * c.moduleSize, c.quietZone * c.moduleSize), juce::Colours::black)
            << "the finder pattern starts right after the quiet zone";

        // zbarimg wants some room around the code; write it scaled up.
        const auto png = temp / "qr.png";
        png.deleteFile();
        {
            juce::FileOutputStream out (png);
            ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (
                image.rescaled (image.getWidth() * 2, image.getHeight() * 2, juce::Graphics::lowResamplingQuality), out));
        }
        int exitCode = -1;
        const auto decoded = tra::test::runTool ({ "zbarimg", "--quiet", "--raw", png.getFullPathName() }, &exitCode);
        EXPECT_EQ (exitCode, 0);
        // zbarimg may print D-Bus complaints first; the decoded text is its last line.
        juce::StringArray lines;
        lines.addLines (decoded.trimEnd());
        EXPECT_EQ (lines[lines.size() - 1], c.text);
    }
}

TEST (PlatformQrImage, NullImageForTextTooLongOrBadSizes)
{
    EXPECT_TRUE (common::makeQrImage (juce::String::repeatedString ("x", 3000), 2).isNull());
    EXPECT_TRUE (common::makeQrImage ("abc", 0).isNull());
    EXPECT_TRUE (common::makeQrImage ("abc", 2, -1).isNull());
}
