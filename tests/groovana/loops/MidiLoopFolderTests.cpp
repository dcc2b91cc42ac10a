// Loops read from folders of MIDI files, with fixtures written at run time by JUCE's MidiFile.
#include "groovana/rhythm/MidiLoopFolder.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace groovana
{
namespace
{

// Lets the tests name pads by id, so most expectations hold wherever an id sits in the piece
// table.
int pad (const char* id)
{
    return pieceIndexForId (id);
}

// The note array the importer takes, one entry per pad, filled from the piece table. Tests copy it
// and change an entry to stand for a remapped pad.
std::array<int, numPieces> defaultPadNotes()
{
    std::array<int, numPieces> notes {};

    for (int p = 0; p < numPieces; ++p)
        notes[(size_t) p] = pieceTable[(size_t) p].defaultNote;

    return notes;
}

// Filled by position in the tests, as in { notes, bpm, numerator, denominator, endBeat }, so
// reordering the fields would change what those braces mean. Trailing fields left out keep their
// defaults.
struct MidiFixture
{
    std::vector<std::tuple<double, int, int>> notes; // beat, note, velocity
    double bpm = 0.0;                                // 0: no tempo event
    int numerator = 0, denominator = 0;              // 0: no time signature
    double endBeat = 0.0;                            // end-of-track time (0: after the last note)
    int ticksPerQuarter = 480;
};

// Writes tempo and meter to one track and the notes to a second, so a reader has to combine
// tracks. The ASSERT lines need a void function, and on failure they leave this helper only: the
// calling test carries on.
void writeMidi (const juce::File& file, const MidiFixture& fixture)
{
    const auto q = fixture.ticksPerQuarter;
    juce::MidiMessageSequence meta, notes;

    // MIDI stores tempo as whole microseconds per quarter note, so some tempos are rounded: 120
    // becomes exactly 500000, but 95.5 becomes 628272.
    if (fixture.bpm > 0.0)
        meta.addEvent (juce::MidiMessage::tempoMetaEvent ((int) std::lround (60000000.0 / fixture.bpm)), 0.0);

    if (fixture.numerator > 0)
        meta.addEvent (juce::MidiMessage::timeSignatureMetaEvent (fixture.numerator, fixture.denominator), 0.0);

    double last = 0.0;

    for (const auto& [beat, note, velocity] : fixture.notes)
    {
        // Beats become ticks here: beat 2.25 at 480 ticks per quarter is tick 1080. The note-off
        // follows 10 ticks later.
        notes.addEvent (juce::MidiMessage::noteOn (10, note, (juce::uint8) velocity), beat * q);
        notes.addEvent (juce::MidiMessage::noteOff (10, note), beat * q + 10);
        // Keeps the latest note start, so the notes of a fixture may be listed in any order.
        last = std::max (last, beat);
    }

    // An explicit endBeat puts the end marker past the last hit, which is how a fixture gets
    // trailing silence: 4.1 beats is tick 1968.
    const auto end = (fixture.endBeat > 0.0 ? fixture.endBeat : last) * q;
    meta.addEvent (juce::MidiMessage::endOfTrack(), end);
    notes.addEvent (juce::MidiMessage::endOfTrack(), end);
    notes.updateMatchedPairs();

    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (q);
    midi.addTrack (meta);
    midi.addTrack (notes);
    // The output stream does not create folders, and names such as "Sub/levada 3.mid" need one.
    file.getParentDirectory().createDirectory();
    // FileOutputStream continues at the end of an existing file. Without the delete, a fixture
    // rewritten under the same name would follow the old bytes.
    file.deleteFile();
    juce::FileOutputStream out (file);
    ASSERT_TRUE (out.openedOk());
    ASSERT_TRUE (midi.writeTo (out));
}

// One hit on the first beat. Giving each file its own note lets a test tell from the pad which
// file landed in a part.
MidiFixture simple (int note = 36)
{
    return { { { 0.0, note, 100 } } };
}

// Parts are numbered in one run: grooves 1 to 8 are 0 to 7, fills start at 8 (so "Virada 2" is 8 +
// 2 - 1 = 9), and the ending is 12. A result of -1 means the name gives no valid part.
TEST (GroovanaMidiLoopFolder, FileNamesToParts)
{
    struct Case
    {
        const char* name;
        int part;
        const char* title;
    };
    const Case cases[] = {
        { "Levada 1", 0, "" },
        { "levada 8 - Forte", 7, "Forte" },
        { "levada9", -1, "" },
        { "levada", -1, "" },
        { "Virada 2_rapida", 9, "rapida" },
        { "virada 5", -1, "" },
        { "Final - ending", 12, "ending" },
        { u8"Finalização.lenta", 12, "lenta" },
        { "fim", 12, "" },
        { "  groove  ", -1, "groove" },
        { u8"Percussão levada 2", -1, u8"Percussão levada 2" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Declared inside the loop so that a title left by one case can't satisfy the next.
        juce::String title;
        EXPECT_EQ (partForFileName (juce::String::fromUTF8 (c.name), title), c.part);

        // The title is not checked for names that give neither a part nor an expected title, such
        // as "levada9" or "virada 5".
        if (c.part >= 0 || *c.title != 0)
        {
            EXPECT_EQ (title, juce::String::fromUTF8 (c.title));
        }
    }

    // Cleaning is a separate step: partForFileName returned this same name whole. A leading group
    // word goes, with the punctuation around it, but a later one stays, as the last case shows.
    EXPECT_EQ (cleanPartTitle (juce::String::fromUTF8 (u8"Percussão levada 2")), "levada 2");
    EXPECT_EQ (cleanPartTitle ("(Efeito) - sino."), "sino");
    EXPECT_EQ (cleanPartTitle ("perc groove perc"), "groove perc");
}

// Picks the first number that is a plausible tempo: 3 is passed over for 128, while 29 and 301 are
// both out of range and 300 is still in. Zero means that no tempo was found.
TEST (GroovanaMidiLoopFolder, TempoFromAName)
{
    EXPECT_EQ (bpmFromName ("Samba 3 de 128"), 128.0);
    EXPECT_EQ (bpmFromName ("xote120"), 120.0);
    EXPECT_EQ (bpmFromName ("Forró 29 e 301"), 0.0);
    EXPECT_EQ (bpmFromName ("300"), 300.0);
    // A number too large for an int must be skipped without ending the search, so the 90 after it
    // is still found.
    EXPECT_EQ (bpmFromName ("1000000000000 e 90"), 90.0);
    EXPECT_EQ (bpmFromName (""), 0.0);
}

// The second argument selects the group: 0 for the kit, 1 for percussion, 2 for effects. The same
// note 36 is the bass drum in a kit file and the first percussion pad in a percussion file.
// Effects count up from 36 too, so 47 is the twelfth.
TEST (GroovanaMidiLoopFolder, NotesToPads)
{
    const auto notes = defaultPadNotes();
    EXPECT_EQ (gmNoteToPad (36, 0, notes), pad ("bumbo"));
    EXPECT_EQ (gmNoteToPad (35, 0, notes), pad ("bumbo"));
    EXPECT_EQ (gmNoteToPad (57, 0, notes), pad ("prato_ataque"));
    EXPECT_EQ (gmNoteToPad (59, 0, notes), pad ("prato_conducao"));
    EXPECT_EQ (gmNoteToPad (54, 0, notes), -1);
    EXPECT_EQ (gmNoteToPad (36, 1, notes), pad ("perc1"));
    EXPECT_EQ (gmNoteToPad (47, 2, notes), pad ("fx12"));
    EXPECT_EQ (gmNoteToPad (60, 1, notes), -1);

    // Kit notes are looked up in two ways: the pad's own note, and the General MIDI map. Moving
    // the pad to 60 adds a note for it and does not take 36 away.
    auto moved = notes;
    moved[(size_t) pad ("bumbo")] = 60;
    EXPECT_EQ (gmNoteToPad (60, 0, moved), pad ("bumbo"));
    EXPECT_EQ (gmNoteToPad (36, 0, moved), pad ("bumbo")); // still the GM map
}

TEST (GroovanaMidiLoopFolder, ReadsOneFile)
{
    tra::test::TempFolder temp;
    MidiFixture fixture { { { 0.0, 36, 100 }, { 1.5, 38, 0 }, { 2.25, 42, 64 } }, 95.5, 6, 8, 6.0 };
    writeMidi (temp / "a.mid", fixture);

    MidiLoopInfo info;
    ASSERT_TRUE (readMidiLoopFile (temp / "a.mid", info));
    ASSERT_EQ (info.notes.size(), 2u); // velocity 0 is not a hit
    EXPECT_EQ (info.notes[1].t, 2.25);
    EXPECT_EQ (info.notes[1].note, 42);
    EXPECT_EQ (info.notes[1].velocity, 64);
    // The stored 628272 microseconds work out to about 95.50004 BPM, so this tolerance passes only
    // if the reader rounds the tempo it computes.
    EXPECT_NEAR (info.bpm, 95.5, 1e-9);
    // Bars are counted in quarter notes: 6/8 is 6 * 4 / 8 = 3.
    EXPECT_EQ (info.beatsPerBar, 3);
    EXPECT_EQ (info.length, 6.0);

    // Uneven meters give whole beats: 7/8 is 3.5 and becomes 3, and 1/16 is 0.25 but is raised to
    // 1, so a bar is never empty.
    const std::pair<int, int> meters[] = { { 7, 8 }, { 12, 8 }, { 2, 2 }, { 1, 16 } };
    const int expected[] = { 3, 6, 4, 1 };

    for (int i = 0; i < 4; ++i)
    {
        writeMidi (temp / "m.mid", { { { 0.0, 36, 100 } }, 0.0, meters[i].first, meters[i].second });
        ASSERT_TRUE (readMidiLoopFile (temp / "m.mid", info));
        EXPECT_EQ (info.beatsPerBar, expected[i]) << meters[i].first << "/" << meters[i].second;
        // The same info held 95.5 from the first file, so this also checks that a read clears what
        // the previous one left.
        EXPECT_EQ (info.bpm, 0.0);
    }

    // The denominator's exponent byte is a file's to choose: 33 is no shift to make (it read
    // as 4/2, eight beats, on x86); it counts as the largest denominator there is.
    {
        // Written byte by byte because JUCE's helper derives the exponent from an int denominator,
        // which can't reach 2 to the power 33.
        const juce::uint8 meter[] = { 0xff, 0x58, 0x04, 4, 33, 24, 8 };
        juce::MidiMessageSequence track;
        track.addEvent (juce::MidiMessage (meter, (int) sizeof (meter)), 0.0);
        track.addEvent (juce::MidiMessage::noteOn (10, 36, (juce::uint8) 100), 0.0);
        track.addEvent (juce::MidiMessage::endOfTrack(), 480.0);
        juce::MidiFile midi;
        midi.setTicksPerQuarterNote (480);
        midi.addTrack (track);
        (temp / "odd.mid").deleteFile();
        // The stream closes at the end of this block, so the file is completely written before it
        // is read below.
        juce::FileOutputStream out (temp / "odd.mid");
        ASSERT_TRUE (midi.writeTo (out));
    }
    ASSERT_TRUE (readMidiLoopFile (temp / "odd.mid", info));
    EXPECT_EQ (info.beatsPerBar, 1);

    (temp / "x.mid").replaceWithText ("not midi");
    EXPECT_FALSE (readMidiLoopFile (temp / "x.mid", info));
    EXPECT_FALSE (readMidiLoopFile (temp / "missing.mid", info));

    juce::MidiFile smpte;
    // SMPTE files count time in frames (here 25 per second, with 40 ticks each), which gives no
    // position in beats, so the reader is expected to refuse them.
    smpte.setSmpteTimeFormat (25, 40);
    smpte.addTrack (juce::MidiMessageSequence());
    {
        juce::FileOutputStream out (temp / "smpte.mid");
        smpte.writeTo (out);
    }
    EXPECT_FALSE (readMidiLoopFile (temp / "smpte.mid", info));
}

// Mixes numbered, unnumbered and ignored files in one folder. "levada 9" is dropped and not
// treated as unnumbered: its note 36 must not turn up in any of the free parts. The ".MID" and
// ".midi" files show that case and the longer extension are accepted.
TEST (GroovanaMidiLoopFolder, FolderPartsTitlesAndPlacement)
{
    tra::test::TempFolder temp;
    const auto folder = temp / juce::String::fromUTF8 (u8"Forró Pé de Serra");
    writeMidi (folder.getChildFile ("Levada 1.mid"), { { { 0.0, 36, 100 }, { 1.0, 38, 90 } }, 0.0, 0, 0, 4.0 });
    writeMidi (folder.getChildFile ("levada 2.mid"), simple (42));
    writeMidi (folder.getChildFile ("Virada 1.mid"), simple (48));
    writeMidi (folder.getChildFile ("Final - ending.mid"), simple (49));
    writeMidi (folder.getChildFile ("levada 9.mid"), simple (36));
    writeMidi (folder.getChildFile ("groove.MID"), simple (51));
    writeMidi (folder.getChildFile (juce::String::fromUTF8 (u8"Percussão levada 2.midi")), simple (37));
    writeMidi (folder.getChildFile ("Sub/levada 3.mid"), simple (36)); // subfolders are not read
    (folder.getChildFile ("notas.txt")).replaceWithText ("x");

    Rhythm r;
    ASSERT_TRUE (importMidiLoopFolder (folder, "Nordeste", defaultPadNotes(), r));
    EXPECT_TRUE (r.isMidiFolder);
    EXPECT_EQ (r.name, juce::String::fromUTF8 (u8"Forró Pé de Serra"));
    EXPECT_EQ (r.category, "Nordeste");
    EXPECT_EQ (r.folderPath, folder.getFullPathName());
    // Neither the files, the folder name nor a settings file gives a tempo or a meter, so these
    // are the fallbacks, 100 BPM and four beats.
    EXPECT_EQ (r.tempo, 100.0);
    EXPECT_EQ (r.compasso, 4);

    ASSERT_EQ (r.padroes[0].notas.size(), 2u);
    EXPECT_EQ (r.padroes[0].notas[1].pad, pad ("caixa"));
    EXPECT_EQ (r.padroes[1].notas.at (0).pad, pad ("chimbal"));
    EXPECT_EQ (r.padroes[8].notas.at (0).pad, pad ("tom1"));
    EXPECT_EQ (r.padroes[12].notas.at (0).pad, pad ("prato_ataque"));
    EXPECT_EQ (r.partTitles[12], "ending");

    // Unnumbered files take the lowest free grooves in natural order: "groove" then "Percussão…".
    EXPECT_EQ (r.padroes[2].notas.at (0).pad, pad ("prato_conducao"));
    EXPECT_EQ (r.partTitles[2], "groove");
    EXPECT_EQ (r.padroes[3].notas.at (0).pad, pad ("perc2")); // a percussion file: note 37 is Pad 2
    EXPECT_EQ (r.partTitles[3], "levada 2");

    for (int p : { 4, 5, 6, 7, 9, 10, 11 })
        EXPECT_TRUE (r.padroes[(size_t) p].notas.empty()) << p;

    EXPECT_EQ (partDisplayName (0, true), "Levada 1");
    EXPECT_EQ (r.unmappedNotes, 0);
}

// Unnumbered files may take the eight grooves but not the fills or the ending, so the ninth file
// is left out even though later parts are free.
TEST (GroovanaMidiLoopFolder, NineUnnumberedFilesFillTheGroovesOnly)
{
    tra::test::TempFolder temp;
    const auto folder = temp / "Arrocha";

    for (int i = 1; i <= 9; ++i)
        writeMidi (folder.getChildFile ("parte " + juce::String (i) + ".mid"), simple (35 + i));

    Rhythm r;
    ASSERT_TRUE (importMidiLoopFolder (folder, "", defaultPadNotes(), r));

    for (int g = 0; g < 8; ++g)
    {
        ASSERT_EQ (r.padroes[(size_t) g].notas.size(), 1u) << g;
        EXPECT_EQ (r.partTitles[(size_t) g], "parte " + juce::String (g + 1));
    }

    for (int p = 8; p < LoopParts::count; ++p)
        EXPECT_TRUE (r.padroes[(size_t) p].notas.empty());
}

// The order of preference for the tempo is the settings file, then the MIDI file, then the folder
// name, then 100. A setting of 1000 is held to 300, and settings that don't parse are ignored
// without failing the import.
TEST (GroovanaMidiLoopFolder, TempoAndMeterSources)
{
    tra::test::TempFolder temp;

    struct Case
    {
        const char* folder;
        double fileBpm;
        const char* settings;
        double tempo;
    };
    const Case cases[] = {
        { "Samba 3 de 128", 0.0, nullptr, 128.0 },
        { "Xote 3 de 128", 95.5, nullptr, 95.5 },
        { "Baião 128", 95.5, R"({"bpm": 120})", 120.0 },
        { "Lento", 0.0, R"({"bpm": 1000})", 300.0 },
        { "Quebrado", 0.0, "{ nope", 100.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.folder);
        const auto folder = temp / juce::String::fromUTF8 (c.folder);
        writeMidi (folder.getChildFile ("levada 1.mid"), { { { 0.0, 36, 100 } }, c.fileBpm, 6, 8 });

        if (c.settings != nullptr)
            folder.getChildFile ("ritmo.json").replaceWithText (c.settings);

        Rhythm r;
        ASSERT_TRUE (importMidiLoopFolder (folder, "", defaultPadNotes(), r));
        EXPECT_EQ (r.tempo, c.tempo);
        EXPECT_EQ (r.compasso, 3); // 6/8
    }

    const auto folder = temp / "Config";
    writeMidi (folder.getChildFile ("levada 1.mid"), { { { 0.0, 36, 100 } }, 0.0, 6, 8 });
    // "volumes" uses display names and "volumesPads" uses ids, yet both end up in the per-pad
    // levels. The compasso of 5 has to win over the 3 that the file's 6/8 would give.
    folder.getChildFile ("ritmo.json").replaceWithText (R"({"compasso": 5, "metronomo": true, "metronomoDb": -20, "toca": "bateria", "volumes": {"Bumbo": -3}, "volumesPads": {"caixa": 2}})");
    Rhythm r;
    ASSERT_TRUE (importMidiLoopFolder (folder, "", defaultPadNotes(), r));
    EXPECT_EQ (r.compasso, 5);
    EXPECT_TRUE (r.metronomo);
    EXPECT_EQ (r.metronomoDb, -20.0f);
    EXPECT_EQ (r.toca, Rhythm::tocaKit);
    EXPECT_EQ (r.volumesPads[0], -3.0f);
    EXPECT_EQ (r.volumesPads[1], 2.0f);

    // Levels that would overflow a gain are kept in the pads' range, as in ".ritmo" files.
    folder.getChildFile ("ritmo.json").replaceWithText (R"({"metronomoDb": 1000, "volumesPads": {"caixa": 1e999, "bumbo": 500}})");
    // Imports into the same loop again, so values from the first pass must not survive: caixa goes
    // from 2 to 0. Its 1e999 is beyond a double and counts as 0 dB, whereas the finite 500 is cut
    // to 12.
    ASSERT_TRUE (importMidiLoopFolder (folder, "", defaultPadNotes(), r));
    EXPECT_EQ (r.metronomoDb, 12.0f);
    EXPECT_EQ (r.volumesPads[0], 12.0f);
    EXPECT_EQ (r.volumesPads[1], 0.0f);
}

TEST (GroovanaMidiLoopFolder, BarsFromTheNotesAndTheFileLength)
{
    tra::test::TempFolder temp;
    const auto folder = temp / "Comprimentos";
    // The hit at 7.98 is just inside the second bar of four beats, so the part is two bars and
    // keeps both hits.
    writeMidi (folder.getChildFile ("levada 1.mid"), { { { 0.0, 36, 100 }, { 7.98, 38, 100 } } });
    MidiFixture longFile;

    // One hit at the start of each of 33 bars. A part holds at most 16 bars, so hits from beat 64
    // on are dropped and the last one kept is at beat 60.
    for (int bar = 0; bar < 33; ++bar)
        longFile.notes.push_back ({ bar * 4.0, 36, 100 });

    longFile.endBeat = 33 * 4.0;
    writeMidi (folder.getChildFile ("levada 2.mid"), longFile);
    writeMidi (folder.getChildFile ("levada 3.mid"), { { { 0.0, 36, 100 } }, 0.0, 0, 0, 8.0 }); // length counts
    // The slack is measured in bars: 4.1 beats is 1.025 bars, 0.025 over, so no second bar is
    // added.
    writeMidi (folder.getChildFile ("levada 4.mid"), { { { 0.0, 36, 100 } }, 0.0, 0, 0, 4.1 }); // within the 0.05 slack

    Rhythm r;
    ASSERT_TRUE (importMidiLoopFolder (folder, "", defaultPadNotes(), r));
    EXPECT_EQ (r.padroes[0].compassos, 2);
    EXPECT_EQ (r.padroes[0].notas.size(), 2u);
    EXPECT_EQ (r.padroes[1].compassos, 16);
    EXPECT_EQ (r.padroes[1].notas.size(), 16u);
    EXPECT_LT (r.padroes[1].notas.back().t, 64.0);
    EXPECT_EQ (r.padroes[2].compassos, 2);
    EXPECT_EQ (r.padroes[3].compassos, 1);
    EXPECT_EQ (r.padroes[4].compassos, 1); // no hits: one bar
}

TEST (GroovanaMidiLoopFolder, NotesWithoutAPadAreCounted)
{
    tra::test::TempFolder temp;
    const auto folder = temp / "Contagem";
    writeMidi (folder.getChildFile ("levada 1.mid"), { { { 0.0, 54, 100 }, { 1.0, 36, 100 } } });
    // "perc" at the end of the name still makes this a percussion file, and the number still
    // places it in the second groove.
    writeMidi (folder.getChildFile ("levada 2 perc.mid"), { { { 0.0, 36, 100 }, { 1.0, 40, 100 } } });

    auto notes = defaultPadNotes();
    // Percussion has no second map to fall back on, unlike the kit, so moving this pad leaves 36
    // without one.
    notes[(size_t) pad ("perc1")] = 70; // no percussion pad plays 36 now

    Rhythm r;
    ASSERT_TRUE (importMidiLoopFolder (folder, "", notes, r));
    EXPECT_EQ (r.unmappedNotes, 2); // 54 in the kit file, 36 in the percussion file
    ASSERT_EQ (r.padroes[1].notas.size(), 1u);
    // Note 40 is four above 36, hence the fifth percussion pad; the unmapped hit beside it doesn't
    // stop it from loading.
    EXPECT_EQ (r.padroes[1].notas[0].pad, pad ("perc5"));
}

// A missing folder fails and leaves the loop as it was. An existing folder with no files succeeds
// and replaces the loop with an empty one named after the folder.
TEST (GroovanaMidiLoopFolder, MissingFolderLeavesTheLoop)
{
    tra::test::TempFolder temp;
    Rhythm r;
    r.name = "Antes";
    EXPECT_FALSE (importMidiLoopFolder (temp / "sumiu", "", defaultPadNotes(), r));
    EXPECT_EQ (r.name, "Antes");

    const auto empty = temp / "Vazio";
    empty.createDirectory();
    EXPECT_TRUE (importMidiLoopFolder (empty, "", defaultPadNotes(), r));
    EXPECT_EQ (r.name, "Vazio");
    EXPECT_TRUE (r.usedPads().empty());
}

TEST (GroovanaMidiLoopFolder, SettingsWriterKeepsUnknownMembers)
{
    tra::test::TempFolder temp;
    const auto folder = temp / "Ijexá";
    folder.createDirectory();
    // "autor" is a member the program does not know and must come through unchanged, "bpm" is to
    // be overwritten, and "volumes" is to be removed in favour of "volumesPads".
    folder.getChildFile ("ritmo.json").replaceWithText (juce::String::fromUTF8 (u8R"({"autor": "Zé", "volumes": {"Caixa": -6}, "bpm": 90})"));

    Rhythm r;
    EXPECT_FALSE (writeMidiLoopSettings (r)); // a .ritmo loop

    r.isMidiFolder = true;
    r.folderPath = folder.getFullPathName();
    r.tempo = 104.5;
    r.compasso = 3;
    r.metronomo = true;
    r.toca = Rhythm::tocaPercussion;
    r.volumesPads[2] = -1.5f;
    ASSERT_TRUE (writeMidiLoopSettings (r));

    const auto text = folder.getChildFile ("ritmo.json").loadFileAsString();
    const auto doc = juce::JSON::parse (text);
    EXPECT_EQ (doc["autor"].toString(), juce::String::fromUTF8 (u8"Zé"));
    // The importer reads levels from both members, so an old "volumes" left here could bring back
    // levels the loop no longer has.
    EXPECT_FALSE (doc.hasProperty ("volumes"));
    EXPECT_EQ ((double) doc["bpm"], 104.5);
    EXPECT_EQ ((int) doc["compasso"], 3);
    EXPECT_TRUE ((bool) doc["metronomo"]);
    // Not set above, so this is the loop's default level, written out all the same.
    EXPECT_EQ ((double) doc["metronomoDb"], -6.0);
    EXPECT_EQ (doc["toca"].toString(), "percussao");
    EXPECT_EQ ((double) doc["volumesPads"]["caixa_aro"], -1.5);
    // With the CR LF pairs removed, any line feed still there was a lone one. The next check is
    // needed too, since text on a single line would pass this one.
    EXPECT_EQ (text.replace ("\r\n", "").indexOfChar ('\n'), -1); // CR LF only
    EXPECT_TRUE (text.contains ("\r\n"));
}

} // namespace
} // namespace groovana
