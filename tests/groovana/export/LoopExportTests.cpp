// Loop export: file layout, render lengths, the common peak, MIDI bytes and the error texts.
#include "EngineTestSupport.h"
#include "TestSupport.h"
#include "groovana/rhythm/LoopExport.h"

#include <gtest/gtest.h>

namespace groovana
{
namespace
{
// Loop shared by the tests below: five hits in part 0 and one in part 8. A hit is its time in
// beats, its pad and its velocity. The hit at 2.5 stands after the one at 3.0, so the list is not
// in time order, and its pad 12 is a percussion pad.
Rhythm oneBarLoop()
{
    Rhythm r;
    r.name = "Meu Loop";
    r.compasso = 4;
    // Four beats at 120 BPM last 2 s, or 96000 samples at 48000 Hz, the length the WAV test
    // expects.
    r.tempo = 120.0;
    r.padroes[0].compassos = 1;
    r.padroes[0].notas = { { 0.0, 0, 100 }, { 1.0, 1, 110 }, { 2.0, 0, 100 }, { 3.0, 1, 90 }, { 2.5, 12, 80 } };
    r.padroes[8].compassos = 1;
    // 0.01 beat before the end of the bar, so the sound runs past it and a MIDI note has to be cut
    // short.
    r.padroes[8].notas = { { 3.99, 1, 127 } };
    r.volumesPads.fill (0.0f);
    return r;
}

// Runs a command and trims its output, so that a result like "48000" can be compared without the
// line break at its end.
juce::String tool (const juce::StringArray& args)
{
    return tra::test::runTool (args).trim();
}

struct LoopExport : ::testing::Test
{
    LoopExport()
    {
        // Every pad plays the same constant signal of 0.5, so the level of overlapping hits
        // depends on how many there are and not on the shape of a sample.
        kit = test::makeKitForAllPads (test::makeConstantLayer (0.5f, 2400));
        // The WAV test expects this same 48000 Hz in the exported files.
        engine.prepare (48000.0, 512);
    }

    DrumEngine engine;
    Kit::Ptr kit;
    tra::test::TempFolder temp;
};
} // namespace

TEST_F (LoopExport, NamesAndPartsWithHits)
{
    auto r = oneBarLoop();
    r.partTitles[9] = "  Samba ";
    EXPECT_EQ (exportFileName (r, 0), "Levada 1");
    // Index 9 is the second fill, since the fills start at index 8. The spaces around the title
    // are trimmed, and an untitled part such as index 0 gets only its number.
    EXPECT_EQ (exportFileName (r, 9), "Virada 2 - Samba");
    // 120.5 becomes 120 while 121.5 below becomes 122. Rounding halves up would give 121 for the
    // first one.
    EXPECT_EQ (exportFolderName (r, 120.5), "Meu Loop (120 BPM)") << "ties to even";
    EXPECT_EQ (bpmLabel (121.5), "122 BPM");
    EXPECT_EQ (partsWithHits (r), (std::vector<int> { 0, 8 }));
    // An external-instrument loop has no parts to export even though its hits are still there.
    r.externo = true;
    EXPECT_TRUE (partsWithHits (r).empty());
}

TEST_F (LoopExport, ErrorTexts)
{
    juce::StringArray written;
    Rhythm effectsOnly;
    effectsOnly.toca = Rhythm::tocaKit;
    // Pad 30 is an effect, and the play filter lets only the kit through, so part 0 counts as
    // having no hits.
    effectsOnly.padroes[0].notas = { { 0.0, 30, 100 } };
    ExportOptions options;
    options.parts = { 0 };

    EXPECT_EQ (exportLoop (options, effectsOnly, 120, engine, kit.get(), temp.folder, written),
               juce::String::fromUTF8 (u8"Nenhuma parte com batidas para exportar."));
    EXPECT_EQ (exportLoop (options, oneBarLoop(), 120, engine, nullptr, temp.folder, written),
               juce::String::fromUTF8 (u8"O kit ainda está carregando. Espere um pouco e tente de novo."));

    options.wav = false;
    EXPECT_EQ (exportLoop (options, oneBarLoop(), 120, engine, nullptr, temp / "midi-only", written), "") << "MIDI needs no kit";
    // Valid indexes run from 0 to 12, so all three are skipped and the result is the same as for
    // an empty choice.
    options.parts = { -1, 13, 99 };
    EXPECT_EQ (exportLoop (options, oneBarLoop(), 120, engine, nullptr, temp.folder, written),
               juce::String::fromUTF8 (u8"Nenhuma parte com batidas para exportar."))
        << "indexes out of range do nothing";

    // A plain file stands where the export folder should go, so the folder cannot be created.
    const auto blocker = temp / "file";
    blocker.replaceWithText ("x");
    options.parts = { 0 };
    EXPECT_TRUE (exportLoop (options, oneBarLoop(), 120, engine, nullptr, blocker, written)
                     .startsWith (juce::String::fromUTF8 (u8"Não foi possível criar a pasta ")));
}

TEST_F (LoopExport, WavFilesAreOneBarAtTheRateAndDepthWithTheCommonPeak)
{
    ExportOptions options;
    // With MIDI off, the list of written files holds just the two WAVs, in the order of the parts.
    options.midi = false;
    options.parts = { 0, 8 };
    juce::StringArray written;
    ASSERT_EQ (exportLoop (options, oneBarLoop(), 120.0, engine, kit.get(), temp.folder, written), "");
    ASSERT_EQ (written.size(), 2);

    const juce::File groove (written[0]);
    EXPECT_EQ (groove.getFileName(), "Meu Loop - 120 BPM - Levada 1.wav");
    EXPECT_EQ (groove.getParentDirectory().getFileName(), "WAV");
    EXPECT_EQ (tool ({ "soxi", "-r", groove.getFullPathName() }), "48000");
    EXPECT_EQ (tool ({ "soxi", "-b", groove.getFullPathName() }), "24");
    EXPECT_EQ (tool ({ "soxi", "-c", groove.getFullPathName() }), "2");
    // 4 beats x 0.5 s x 48000 = 96000: the groove is exactly one bar, with no tail, so it can be
    // repeated without a gap.
    EXPECT_EQ (tool ({ "soxi", "-s", groove.getFullPathName() }), "96000");

    // The fill may ring on after its bar, so its length is only bounded: at least the bar and at
    // most 384000 samples, or 8 s, more.
    const auto fillSamples = tool ({ "soxi", "-s", written[1] }).getLargeIntValue();
    EXPECT_GE (fillSamples, 96000);
    EXPECT_LE (fillSamples, 96000 + 384000);

    // Overlapping hits of 0.5 add up above full scale: the common peak comes down to -0.3 dBFS.
    auto loud = oneBarLoop();
    loud.padroes[0].notas = { { 0.0, 0, 127 }, { 0.0, 1, 127 }, { 0.0, 2, 127 } };
    options.parts = { 0 };
    // written[0] is read below and has to be the new file, not one from the first export.
    written.clear();
    const auto loudFolder = temp / "loud";
    ASSERT_EQ (exportLoop (options, loud, 120.0, engine, kit.get(), loudFolder, written), "");
    const auto stats = tra::test::runTool ({ "sox", written[0], "-n", "stats" });
    juce::String peakDb;

    // The line holds one number per column after "dB", the overall value first, so the text up to
    // the first space is the peak of the whole file. Without such a line peakDb stays empty, reads
    // as 0 and fails the check.
    for (auto& line : juce::StringArray::fromLines (stats))
        if (line.startsWith ("Pk lev dB"))
            peakDb = line.fromFirstOccurrenceOf ("dB", false, false).trim().upToFirstOccurrenceOf (" ", false, false);

    EXPECT_NEAR (peakDb.getDoubleValue(), -0.30, 0.01) << stats;
}

TEST_F (LoopExport, MidiFilesReadBackWithMido)
{
    ExportOptions options;
    options.wav = false;
    options.parts = { 0, 8 };
    juce::StringArray written;
    // The tempo argument of 90 decides, not the 120 stored in the loop, and MIDI alone needs no
    // kit.
    ASSERT_EQ (exportLoop (options, oneBarLoop(), 90.0, engine, nullptr, temp.folder, written), "");
    // Part 0 gives two files, kit and percussion, part 8 gives one, and the settings file comes
    // last.
    ASSERT_EQ (written.size(), 4) << written.joinIntoString ("\n");
    EXPECT_EQ (juce::File (written[0]).getFileName(), "Levada 1.mid");
    EXPECT_EQ (juce::File (written[1]).getFileName(), juce::String::fromUTF8 (u8"Levada 1 - Percussão.mid"));
    EXPECT_EQ (juce::File (written[2]).getFileName(), "Virada 1.mid");
    EXPECT_EQ (juce::File (written[3]), (temp / "MIDI").getChildFile ("ritmo.json"));
    EXPECT_TRUE (juce::File (written[3]).existsAsFile());

    // MIDI messages carry the time since the previous message, so the script adds them up and
    // prints absolute ticks.
    const auto script = temp / "read.py";
    script.replaceWithText ("import mido, sys\n"
                            "m = mido.MidiFile(sys.argv[1])\n"
                            "print('type', m.type, 'ppq', m.ticks_per_beat)\n"
                            "t = 0\n"
                            "for msg in m.tracks[0]:\n"
                            "    t += msg.time\n"
                            "    if msg.type == 'set_tempo': print('tempo', msg.tempo)\n"
                            "    if msg.type == 'time_signature': print('meter', msg.numerator, msg.denominator)\n"
                            "    if msg.type in ('note_on', 'note_off'): print(msg.type, msg.channel, msg.note, t)\n");
    const auto groove = tool ({ tra::test::systemPython(), script.getFullPathName(), written[0] });
    EXPECT_TRUE (groove.contains ("type 1 ppq 960")) << groove;
    // A MIDI tempo is in microseconds per beat: 60000000 / 90 = 666666.67, rounded to 666667.
    EXPECT_TRUE (groove.contains ("tempo 666667")) << groove;
    EXPECT_TRUE (groove.contains ("meter 4 4")) << groove;
    // mido counts channels from 0, so 9 is MIDI channel 10. The line break in the pattern keeps a
    // tick such as 960 from matching 9600.
    EXPECT_TRUE (groove.contains ("note_on 9 36 0\n")) << groove;
    EXPECT_TRUE (groove.contains ("note_on 9 38 960\n")) << groove;
    EXPECT_TRUE (groove.contains ("note_off 9 38 1080\n")) << groove;
    // The percussion hit at beat 2.5 would fall on tick 2.5 x 960 = 2400.
    EXPECT_FALSE (groove.contains ("note_on 9 36 2400")) << "the percussion hit is in its own file";

    const auto fill = tool ({ tra::test::systemPython(), script.getFullPathName(), written[2] });
    // 3.99 x 960 = 3830.4, which gives tick 3830.
    EXPECT_TRUE (fill.contains ("note_on 9 38 3830\n")) << fill;
    // A full note of 120 ticks would end at 3950, beyond the part's 4 x 960 = 3840 ticks.
    EXPECT_TRUE (fill.endsWith ("note_off 9 38 3840")) << "cut at the end of the part: " << fill;
}

} // namespace groovana
