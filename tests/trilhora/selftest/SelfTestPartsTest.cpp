// The tone writer measured by outside tools, the report's result rules, and the private
// temporary folder of a run.
#include "trilhora/selftest/SelfTestFolder.h"
#include "trilhora/selftest/SelfTestReport.h"
#include "trilhora/selftest/SelfTestRunner.h"
#include "trilhora/selftest/ToneWav.h"

#include "TestSupport.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <regex>
#include <sys/stat.h>

using namespace tra;
using tra::test::runTool;

namespace
{
// Gives an empty buffer when the file cannot be read as WAV, so callers assert the sample count
// before looking at samples.
juce::AudioBuffer<float> readWav (const juce::File& file)
{
    // The reader takes over the released stream; the true argument has the stream deleted if no
    // reader can be made.
    std::unique_ptr<juce::AudioFormatReader> reader (juce::WavAudioFormat().createReaderFor (file.createInputStream().release(), true));

    if (reader == nullptr)
        return {};

    juce::AudioBuffer<float> audio ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
    return audio;
}
} // namespace

TEST (SelfTestTone, SteadyToneIsWhatTheFixturesNeed)
{
    tra::test::TempFolder temp;
    const auto file = temp / "Kick.wav";
    // Text is put there first, so the test also shows that the writer replaces an existing file
    // instead of appending to it.
    file.replaceWithText ("an older file of that name");
    ASSERT_TRUE (writeToneWav (file, 2.0, 60.0, false));

    const auto soxi = [&] (const char* option)
    { return runTool ({ "soxi", option, file.getFullPathName() }).trim(); };
    // soxi counts samples per channel: 2.0 s x 44100 = 88200.
    EXPECT_EQ (soxi ("-s"), "88200");
    EXPECT_EQ (soxi ("-c"), "2");
    EXPECT_EQ (soxi ("-b"), "16");
    EXPECT_EQ (soxi ("-r"), "44100");

    // Peak 0.5 within one 16-bit step (sox), both channels equal (left minus right is silent).
    const auto stat = runTool ({ "sox", file.getFullPathName(), "-n", "stat" });
    // Picks the number after the label in sox's report. If sox failed, the label would be missing,
    // the value would read as 0 and the next check would fail.
    const auto peak = stat.fromFirstOccurrenceOf ("Maximum amplitude:", false, false).trim().getDoubleValue();
    EXPECT_NEAR (peak, 0.5, 1.5 / 32768.0) << stat; // sox prints six decimals
    // The remix adds channel 1 to channel 2 turned upside down, so equal channels cancel to
    // exactly zero.
    const auto difference = runTool ({ "sox", file.getFullPathName(), "-n", "remix", "1,2v-1", "stat" });
    EXPECT_TRUE (difference.contains ("Maximum amplitude:     0.000000")) << difference;

    const auto audio = readWav (file);
    ASSERT_EQ (audio.getNumSamples(), 88200);
    // Allows one 16-bit step, plus a little for float rounding.
    EXPECT_NEAR (audio.getMagnitude (0, 0, 88200), 0.5f, 1.0f / 32768.0f + 1.0e-7f);
    // Both channels start at zero, so the tone begins without a jump.
    EXPECT_EQ (audio.getSample (0, 0), 0.0f);
    EXPECT_EQ (audio.getSample (1, 0), 0.0f);
}

TEST (SelfTestTone, ModulatedToneStaysWithinItsEnvelopeAndAMissingFolderFails)
{
    tra::test::TempFolder temp;
    const auto file = temp / "demo.wav";
    ASSERT_TRUE (writeToneWav (file, 12.0, 220.0, true));

    const auto audio = readWav (file);
    ASSERT_EQ (audio.getNumSamples(), 12 * 44100);
    // The upper limit is 0.75 plus one 16-bit step for rounding. The windows below are 2205
    // samples, 50 ms at 44100 Hz, or 11 full cycles of 220 Hz, so each one contains the tone's
    // crests.
    EXPECT_LE (audio.getMagnitude (0, 0, audio.getNumSamples()), 0.75f + 1.0f / 32768.0f);

    // The envelope never drops below 0.25: every 50 ms window of a 220 Hz tone reaches it.
    for (int start = 0; start + 2205 <= audio.getNumSamples(); start += 2205)
        EXPECT_GE (audio.getMagnitude (0, start, 2205), 0.245f) << start;

    // The parent folder does not exist: the writer must return false and must not create it.
    EXPECT_FALSE (writeToneWav ((temp / "nada").getChildFile ("x.wav"), 1.0, 60.0, false));
    EXPECT_FALSE ((temp / "nada").exists());
}

TEST (SelfTestReportLines, ResultIsOkOnlyWhenNoCheckFailed)
{
    struct Case
    {
        std::vector<bool> checks;
        bool ok;
    };
    // The failure sits first, in the middle and last, so a later pass must not bring the result
    // back to OK. The empty row fixes that a run without checks counts as OK.
    const Case cases[] = {
        { { true, true, true }, true },
        { { false, true, true }, false },
        { { true, false, true }, false },
        { { true, true, false }, false },
        { {}, true },
    };

    for (const auto& c : cases)
    {
        // Starts true and is handed to the report, which turns it false at a failed check; the
        // test reads the result here, not from the report.
        bool overall = true;
        SelfTestReport report (overall);
        juce::String expected;

        for (size_t i = 0; i < c.checks.size(); ++i)
        {
            report.recordCheck (c.checks[i], "verifica " + juce::String ((int) i) + " ");
            report.addInformation ("nota");
            // For a passing first check this builds "OK   verifica 0 " with its trailing space
            // kept, then the note indented by five spaces.
            expected << (c.checks[i] ? "OK   verifica " : "FAIL verifica ") << (int) i << " \n     nota\n";
        }

        EXPECT_EQ (overall, c.ok);
        EXPECT_EQ (report.getText(), expected);
        EXPECT_EQ (report.finalText(), expected + (c.ok ? "RESULTADO: OK\n" : "RESULTADO: FALHOU\n"));
    }
}

TEST (SelfTestFolders, EachRunHasAPrivateFolderAndRemovesOnlyIt)
{
    // Both folders exist at the same time, so their names must differ.
    const auto a = createSelfTestFolder();
    const auto b = createSelfTestFolder();
    ASSERT_TRUE (a.isDirectory());
    ASSERT_TRUE (b.isDirectory());
    EXPECT_NE (a, b);
    EXPECT_TRUE (a.getFileName().startsWith ("trilhora-selftest"));
    EXPECT_EQ (a.getParentDirectory(), juce::File::getSpecialLocation (juce::File::tempDirectory));

    struct stat info
    {
    };
    ASSERT_EQ (::stat (a.getFullPathName().toRawUTF8(), &info), 0);
    // The mask drops the file type bits and leaves the permissions; 0700 gives access to the owner
    // alone.
    EXPECT_EQ (info.st_mode & 0777, 0700u);

    // What a link inside points at survives the removal.
    tra::test::TempFolder outside;
    const auto precious = outside / "precious.txt";
    precious.replaceWithText ("keep");
    // The link inside the run's folder points at a whole folder outside it, so a removal that
    // followed links would delete precious.txt.
    ASSERT_TRUE (outside.folder.createSymbolicLink (a.getChildFile ("link"), false));
    a.getChildFile ("sub").createDirectory();
    // A file in a subfolder makes the removal go down a level; deleting just an empty folder would
    // not be enough.
    a.getChildFile ("sub/take.wav").replaceWithText ("x");

    EXPECT_TRUE (removeSelfTestFolder (a));
    EXPECT_FALSE (a.exists());
    EXPECT_TRUE (precious.existsAsFile());
    EXPECT_TRUE (b.isDirectory()) << "another run's folder stays";
    EXPECT_TRUE (removeSelfTestFolder (b));
}
