// The command line, the settings store's place, the device list and the files of the batch modes.
#include "ShellTestSupport.h"

#include "trilhora/app/ImageExport.h"
#include "trilhora/app/SelfTest.h"
#include "trilhora/app/Snapshots.h"

using namespace tra;

TEST (ShellCommandLine, TokensQuotesAndArguments)
{
    // A blank or a tab ends a token, and quotes keep blanks inside one. The two blanks before the
    // 2 enclose an empty token, which makes five.
    const auto tokens = tokeniseCommandLine ("--selftest \"relatorio com brancos.txt\"\t--scale  2");
    ASSERT_EQ (tokens.size(), 5);
    EXPECT_EQ (tokens[1], "relatorio com brancos.txt");
    EXPECT_EQ (tokens[3], ""); // two blanks give an empty token
    EXPECT_EQ (optionArgument (tokens, "--selftest"), "relatorio com brancos.txt");
    EXPECT_EQ (optionArgument (tokens, "--scale"), "");    // followed by the empty token
    EXPECT_EQ (optionArgument (tokens, "--SELFTEST"), ""); // case matters
    // An option at the very end has no argument and gives an empty text, as does an option that
    // isn't there.
    EXPECT_EQ (optionArgument (tokeniseCommandLine ("x --list-devices"), "--list-devices"), "");

    const auto cwd = juce::File::getCurrentWorkingDirectory();
    EXPECT_EQ (optionPath (tokens, "--selftest"), cwd.getChildFile ("relatorio com brancos.txt"));
    // An empty argument resolves to the working directory itself, while an absolute path, as
    // below, is kept unchanged.
    EXPECT_EQ (optionPath (tokens, "--scale"), cwd);
    const auto absolute = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("logo");
    EXPECT_EQ (optionPath (tokeniseCommandLine ("--export-logo " + absolute.getFullPathName()), "--export-logo"), absolute);
}

// When several modes are given, a fixed ranking decides and not their position: the first two rows
// swap the options and get the same answer. A mode has to match a whole token, so "--selftest-x"
// selects nothing, and "--scale" is no mode by itself.
TEST (ShellCommandLine, BatchModeFollowsTheFixedOrder)
{
    struct Case
    {
        const char* line;
        const char* mode;
    };
    const Case cases[] = {
        { "--list-devices a.txt --selftest b.txt", "--list-devices" },
        { "--selftest b.txt --list-devices a.txt", "--list-devices" },
        { "--snapshots out --export-logo logo", "--export-logo" },
        { "--snapshots out --selftest r", "--selftest" },
        { "--scale 2", "" },
        { "--selftest-x r", "" },
        { "", "" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.line);
        EXPECT_EQ (batchModeOf (tokeniseCommandLine (c.line)), juce::String (c.mode));
    }
}

// The result stays between 0.5 and 4. Text that isn't a number reads as 0 and so ends at the lower
// limit, as do empty and negative input.
TEST (ShellCommandLine, SnapshotScaleIsClamped)
{
    struct Case
    {
        const char* text;
        float scale;
    };
    const Case cases[] = { { "10", 4.0f }, { "0.1", 0.5f }, { "palavra", 0.5f }, { "2.5", 2.5f }, { "", 0.5f }, { "-3", 0.5f } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        EXPECT_FLOAT_EQ (parseSnapshotScale (c.text), c.scale);
    }
}

TEST (ShellCommandLine, SettingsFileInTheConfigurationFolder)
{
    const auto config = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
    EXPECT_EQ (settingsOptions (false).getDefaultFile(), config.getChildFile ("TRILHORA/TRILHORA.settings"));
    // Snapshot runs get a settings file of their own, so they don't write into the user's.
    EXPECT_EQ (settingsOptions (true).getDefaultFile(), config.getChildFile ("TRILHORA/TRILHORA.snapshot.settings"));

    const auto options = settingsOptions (false);
    EXPECT_EQ (options.millisecondsBeforeSaving, 3000);
    EXPECT_EQ (options.storageFormat, juce::PropertiesFile::storeAsXML);
    EXPECT_FALSE (options.commonToAllUsers);
    EXPECT_FALSE (options.ignoreCaseOfKeyNames);
    EXPECT_NE (settingsOptions (false).getDefaultFile().getParentDirectory().getParentDirectory(), juce::File ("~")); // not the home root
}

namespace
{
/** A device type with fixed devices; "Quebrado" cannot be created. */
struct FakeType : public juce::AudioIODeviceType
{
    FakeType (const juce::String& name, juce::StringArray devices) :
        juce::AudioIODeviceType (name), names (devices) {}

    void scanForDevices() override { ++scans; }
    juce::StringArray getDeviceNames (bool wantInputs) const override { return wantInputs ? juce::StringArray() : names; }
    int getDefaultDeviceIndex (bool) const override { return 0; }
    int getIndexOfDevice (juce::AudioIODevice*, bool) const override { return -1; }
    bool hasSeparateInputsAndOutputs() const override { return true; }

    // Gives the caller a new device to own, or null for "Quebrado", which stands for hardware that
    // is listed but can't be opened.
    juce::AudioIODevice* createDevice (const juce::String& output, const juce::String&) override
    {
        if (output == "Quebrado")
            return nullptr;

        // The listing uses just the output channel names. The remaining overrides are there
        // because the base class demands them, and they return plain fixed values.
        struct Device : public juce::AudioIODevice
        {
            Device (const juce::String& n) :
                juce::AudioIODevice (n, "Fake") {}
            juce::StringArray getOutputChannelNames() override { return { "Saida 1", "Saida 2", "Saida 3" }; }
            juce::StringArray getInputChannelNames() override { return {}; }
            juce::Array<double> getAvailableSampleRates() override { return { 48000.0 }; }
            juce::Array<int> getAvailableBufferSizes() override { return { 256 }; }
            int getDefaultBufferSize() override { return 256; }
            juce::String open (const juce::BigInteger&, const juce::BigInteger&, double, int) override { return {}; }
            void close() override {}
            bool isOpen() override { return false; }
            void start (juce::AudioIODeviceCallback*) override {}
            void stop() override {}
            bool isPlaying() override { return false; }
            juce::String getLastError() override { return {}; }
            int getCurrentBufferSizeSamples() override { return 256; }
            double getCurrentSampleRate() override { return 48000.0; }
            int getCurrentBitDepth() override { return 24; }
            juce::BigInteger getActiveOutputChannels() const override { return {}; }
            juce::BigInteger getActiveInputChannels() const override { return {}; }
            int getOutputLatencyInSamples() override { return 0; }
            int getInputLatencyInSamples() override { return 0; }
        };

        return new Device (output);
    }

    juce::StringArray names;
    // Counts scans because JUCE expects a type to be scanned before its device names are asked
    // for.
    int scans = 0;
};
} // namespace

TEST (ShellCommandLine, DeviceListText)
{
    juce::OwnedArray<juce::AudioIODeviceType> types;
    // The array owns both types. This pointer is kept to read the scan counter and is valid as
    // long as the array lives.
    auto* first = new FakeType ("Placa", { juce::String::fromUTF8 (u8"Interface Áudio"), "Quebrado" });
    types.add (first);
    types.add (new FakeType ("Vazio", {}));

    // A device that can be created is listed with its channel count and names, one that can't with
    // its name alone, and a type without devices still gets its heading.
    EXPECT_EQ (describeDeviceTypes (types),
               juce::String::fromUTF8 (u8"== Placa\n  Interface Áudio  ->  3 saidas: Saida 1, Saida 2, Saida 3\n  Quebrado\n== Vazio\n"));
    EXPECT_EQ (first->scans, 1);
}

TEST (ShellCommandLine, TextFilesGetCrLfAndReplaceTheOldOne)
{
    tra::test::TempFolder temp;
    const auto file = temp / "lista.txt";
    // The old text is longer than the new one, so a write that didn't shorten the file would leave
    // a tail behind.
    file.replaceWithText ("antigo antigo antigo antigo");

    // Mixed input: the lone \n must gain a \r, while the existing \r\n must not become \r\r\n.
    ASSERT_TRUE (writeTextCrLf (file, juce::String::fromUTF8 (u8"== Á\n  b\r\n")));
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    EXPECT_EQ (bytes.toString(), juce::String::fromUTF8 (u8"== Á\r\n  b\r\n"));
    EXPECT_NE ((unsigned char) bytes[0], 0xef); // no byte-order mark
    // Just the text file may remain; a temporary file left over from the replacement would raise
    // the count.
    EXPECT_EQ (temp.folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories + juce::File::ignoreHiddenFiles), 1);

    EXPECT_FALSE (writeTextCrLf (temp.folder, "x"));                             // a folder is no file
    EXPECT_FALSE (writeTextCrLf ((temp / "falta").getChildFile ("x.txt"), "x")); // nor a missing folder
}

TEST (ShellImages, WritePngMakesTheFolderAndReplaces)
{
    tra::test::TempFolder temp;
    // Neither folder exists yet, so writePng has to create both levels.
    const auto file = temp.folder.getChildFile ("novo/dentro/a.png");
    juce::Image image (juce::Image::ARGB, 7, 5, true);
    image.setPixelAt (1, 1, juce::Colours::red);

    ASSERT_TRUE (writePng (image, file));
    // The second write must replace this text entirely; anything left in front of the image data
    // would make the load below fail.
    file.replaceWithText ("nao e png");
    ASSERT_TRUE (writePng (image, file));

    auto read = juce::ImageFileFormat::loadFrom (file);
    ASSERT_TRUE (read.isValid());
    EXPECT_EQ (read.getWidth(), 7);
    EXPECT_EQ (read.getPixelAt (1, 1), juce::Colours::red);
    EXPECT_EQ (read.getPixelAt (0, 0).getAlpha(), 0);
    // A null image is refused.
    EXPECT_FALSE (writePng ({}, temp / "vazio.png"));
}

// Sizes follow the width, and the height serves just to centre the block. For 1080 by 1080 the
// logo is 0.46 * 1080 = 496.8 and x is (1080 - 496.8) / 2 = 291.6. With a gap of 54, a word mark
// of 140.4, half a gap of 27 and a tagline of 48.6, the block is 766.8 high and starts at (1080 -
// 766.8) / 2 = 156.6.
TEST (ShellImages, StoreImageLayoutFollowsTheWidth)
{
    struct Case
    {
        int w, h;
        float fraction;
        bool words;
        float logo, x, top, wordmarkY, taglineY, block;
    };
    const Case cases[] = {
        { 300, 300, 0.72f, false, 216.0f, 42.0f, 42.0f, 258.0f, 258.0f, 216.0f },
        { 1080, 1080, 0.46f, true, 496.8f, 291.6f, 156.6f, 707.4f, 874.8f, 766.8f },
        { 720, 1080, 0.62f, true, 446.4f, 136.8f, 226.8f, 709.2f, 820.8f, 626.4f },
    };

    for (const auto& c : cases)
    {
        const auto layout = storeImageLayout (c.w, c.h, c.fraction, c.words, c.words);
        EXPECT_NEAR (layout.logoSize, c.logo, 0.01f) << c.w;
        EXPECT_NEAR (layout.logo.getX(), c.x, 0.01f) << c.w;
        EXPECT_NEAR (layout.top, c.top, 0.01f) << c.w;
        EXPECT_NEAR (layout.logo.getY(), c.top, 0.01f) << c.w;
        EXPECT_NEAR (layout.wordmarkY, c.wordmarkY, 0.01f) << c.w;
        EXPECT_NEAR (layout.taglineY, c.taglineY, 0.01f) << c.w;
        EXPECT_NEAR (layout.blockHeight, c.block, 0.01f) << c.w;
    }

    const auto store = storeImageLayout (1080, 1080, 0.46f, true, true);
    EXPECT_NEAR (store.gap, 54.0f, 0.01f);
    EXPECT_NEAR (store.wordmarkHeight, 140.4f, 0.01f);
    EXPECT_NEAR (store.taglineHeight, 48.6f, 0.01f);
    EXPECT_EQ (storeTopColour(), juce::Colour (0xff191b20));
    EXPECT_EQ (storeBottomColour(), juce::Colour (0xff090b0f));
}

TEST (ShellImages, StoreImagesAreOpaqueAndIconKeepsItsAlpha)
{
    const tra::test::ScopedLookAndFeel laf;
    const auto icon = renderAppIcon (512);
    ASSERT_TRUE (icon.isValid());
    EXPECT_EQ (icon.getPixelAt (0, 0).getAlpha(), 0); // transparent corner
    EXPECT_EQ (icon.getPixelAt (256, 60).getAlpha(), 255);

    const auto store = renderStoreImage (720, 1080, 0.62f, true, true);
    EXPECT_EQ (store.getWidth(), 720);
    EXPECT_EQ (store.getHeight(), 1080);
    EXPECT_EQ (store.getFormat(), juce::Image::RGB);
    EXPECT_FALSE (store.hasAlphaChannel());
    // The logo spans about 227 to 673 vertically, so row 450 crosses it at the centre, while x = 2
    // lies in the plain margin.
    EXPECT_NE (store.getPixelAt (360, 450), store.getPixelAt (2, 450)); // the icon sits in the middle
    // The word mark sits in its box below the logo, the tagline below it; the sides stay plain.
    const auto layout = storeImageLayout (720, 1080, 0.62f, true, true);
    // Counts bright pixels in a band of rows, without the bottom row. It looks at every second
    // column, so the limits below refer to about half the real number of pixels.
    const auto inkIn = [&store] (int top, int bottom)
    {
        int count = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < store.getWidth(); x += 2)
                count += store.getPixelAt (x, y).getBrightness() > 0.45f ? 1 : 0;
        return count;
    };
    EXPECT_GT (inkIn ((int) layout.wordmarkY, (int) (layout.wordmarkY + layout.wordmarkHeight)), 500);
    EXPECT_GT (inkIn ((int) layout.taglineY, (int) (layout.taglineY + layout.taglineHeight)), 100);
    // The 2 pixel margins keep soft edges of the logo and the letters out of bands that must be
    // empty.
    EXPECT_EQ (inkIn ((int) (layout.logo.getBottom() + 2), (int) layout.wordmarkY - 2), 0);
    EXPECT_EQ (inkIn (0, (int) layout.top - 2), 0);
}

// Loading the demo tones changes the song lengths, so they are recorded by song id beforehand and
// put back afterwards. A song without a record gets 0 and doesn't keep the length of its tone.
TEST (ShellSnapshots, DurationsComeBackAndCheckLinesAppendAsCrLf)
{
    Library library;
    library.songs.resize (3);
    library.songs[0].id = "a";
    library.songs[0].durationSec = 95.0;
    library.songs[1].id = "b";
    library.songs[1].durationSec = 242.0;
    const auto durations = recordDurations (library);

    library.songs[0].durationSec = 60.0; // what loading the tones made of it
    library.songs[2].id = "novo";
    library.songs[2].durationSec = 12.0;
    restoreDemoDurations (library, durations);
    EXPECT_EQ (library.songs[0].durationSec, 95.0);
    EXPECT_EQ (library.songs[1].durationSec, 242.0);
    EXPECT_EQ (library.songs[2].durationSec, 0.0) << "a song missing from the map";

    // OK is padded to the width of FAIL, so the messages line up in the report.
    EXPECT_EQ (checkLine (true, "mute pelo celular\n"), "OK   mute pelo celular\n");
    EXPECT_EQ (checkLine (false, "mute pelo celular\n"), "FAIL mute pelo celular\n");
    EXPECT_EQ (rectangleText ({ -8, 0, 1240, 780 }), "-8 0 1240 780");

    tra::test::TempFolder temp;
    const auto file = temp / "remote-checks.txt";
    ASSERT_TRUE (writeTextCrLf (file, "OK   a\nFAIL b\n"));
    // Appending converts the new text alone; the lines already in the file keep their single \r.
    ASSERT_TRUE (appendTextCrLf (file, "OK   c\n"));
    // A missing file is created, but a missing folder, as in the last check, makes the call fail.
    ASSERT_TRUE (appendTextCrLf (temp / "novo.txt", "x\n"));
    EXPECT_EQ (file.loadFileAsString(), "OK   a\r\nFAIL b\r\nOK   c\r\n");
    EXPECT_EQ ((temp / "novo.txt").loadFileAsString(), "x\r\n");
    EXPECT_FALSE (appendTextCrLf ((temp / "falta").getChildFile ("x.txt"), "x\n"));
}
