// The loop session: the library by style, loading by id or name, recorded hits from the engine,
// tempo steps and the automatic save.
#include "TestSupport.h"

#include "groovana/engine/AudioFolder.h"
#include "groovana/rhythm/LoopSession.h"
#include "groovana/rhythm/RhythmFile.h"

#include <gtest/gtest.h>

using namespace groovana;

namespace
{
// Runs a LoopSession on a real DrumEngine over a temporary audio folder, so loops are files on
// disk and results are read from the session, the engine's atomics and the files. The configured
// folder is shared by the library functions and the session, which is why the fixture sets it
// before a test and clears it afterwards. Tests write loops, load one, then call timerCallback by
// hand. Each call stands for one tick, which takes recorded hits and tempo steps from the engine
// and counts down to the save. Ids passed to onLoopChanged collect in changedIds.
struct GroovanaPluginLoopSession : public ::testing::Test
{
    GroovanaPluginLoopSession()
    {
        setConfiguredAudioFolder (tmp.folder.getFullPathName());
        loops.stopTimer(); // the tests tick it themselves
        loops.onLoopChanged = [this] (const juce::String& id)
        { changedIds.add (id); };
    }

    ~GroovanaPluginLoopSession() override
    {
        setConfiguredAudioFolder ({});
    }

    juce::File loopsRoot() const { return tmp.folder.getChildFile ("Loops"); }

    // Returns the file so that a test can read it back later. A failed write is reported with
    // EXPECT, because gtest's ASSERT macros cannot be used in a function that returns a value.
    juce::File writeLoop (const juce::String& category, const juce::String& name, double tempo = 100.0, bool externo = false)
    {
        Rhythm r;
        r.name = name;
        r.category = category;
        r.tempo = tempo;
        r.externo = externo;
        const auto file = loopsRoot().getChildFile (category).getChildFile (name + ".ritmo");
        file.getParentDirectory().createDirectory();
        EXPECT_TRUE (writeRhythmFile (r, file));
        return file;
    }

    static juce::StringArray namesOf (const std::vector<LoopEntry>& entries)
    {
        juce::StringArray names;
        for (const auto& e : entries)
            names.add (e.name);
        return names;
    }

    // Members are destroyed in reverse order. The session goes before the engine it points to, and
    // the temporary folder goes last, so an edit saved at the session's end still has a place to
    // land.
    tra::test::TempFolder tmp;
    DrumEngine engine;
    LoopSession loops { &engine };
    juce::StringArray changedIds;
};
} // namespace

TEST_F (GroovanaPluginLoopSession, CategoriesAreTheFixedSevenThenTheOthersInNaturalOrder)
{
    // "Rock" is already one of the fixed seven and must not appear twice; the hidden ".tmp" must
    // not appear at all.
    for (auto* name : { "Rock", "zouk", "Arrocha", ".tmp" })
        loopsRoot().getChildFile (name).createDirectory();
    loopsRoot().getChildFile ("arquivo.txt").replaceWithText ("not a folder");

    juce::StringArray expected = fixedLoopCategories();
    expected.addArray ({ "Arrocha", "zouk" });
    EXPECT_EQ (listLoopCategories(), expected);
    // The check above compares the function with itself for the first seven names, so their
    // spelling and order are pinned here as text.
    EXPECT_EQ (fixedLoopCategories().joinIntoString ("|"),
               juce::String::fromUTF8 (u8"Forró|Sertanejo|Axé|Rock|Samba e Pagode|Frevo|Reggae"));

    // No "Loops" folder at all: the seven names and an empty library.
    loopsRoot().deleteRecursively();
    EXPECT_EQ (listLoopCategories(), fixedLoopCategories());
    EXPECT_TRUE (scanLoopLibrary().empty());

    // The whole "Loops" folder was deleted above, so this has to create the root as well as the
    // seven folders.
    ensureCategoryFolders();
    for (const auto& category : fixedLoopCategories())
        EXPECT_TRUE (loopCategoryFolder (category).isDirectory()) << category;
}

TEST_F (GroovanaPluginLoopSession, LibraryListsCategoriesInOrderAndLoopsNaturally)
{
    // Written out of order on purpose: numbers compare by value and case is ignored, giving 1, 2,
    // 3, 10. Plain text order would put "Samba 10" before "samba 2".
    writeLoop ("Samba e Pagode", "Samba 10");
    writeLoop ("Samba e Pagode", "samba 2", 100.0, true);
    writeLoop ("Samba e Pagode", "Samba 1");
    // A visible folder inside a category counts as a loop of MIDI files. The hidden folder and the
    // .txt file below must be left out.
    loopsRoot().getChildFile ("Samba e Pagode/Samba 3 midi").createDirectory();
    loopsRoot().getChildFile ("Samba e Pagode/.escondida").createDirectory();
    loopsRoot().getChildFile ("Samba e Pagode/notas.txt").replaceWithText ("x");
    loopsRoot().getChildFile ("Samba e Pagode/Quebrado.ritmo").replaceWithText ("{ isto nao e json");
    // "Rock" comes before "Samba e Pagode" in the fixed list, so its loop leads although it is
    // written later. "Arrocha" is not a fixed category and comes last despite its letter.
    writeLoop ("Rock", "Pop");
    writeLoop ("Arrocha", "Lento");

    const auto library = scanLoopLibrary();
    EXPECT_EQ (namesOf (library).joinIntoString ("|"), "Pop|Quebrado|Samba 1|samba 2|Samba 3 midi|Samba 10|Lento");

    // Stops the test here on a wrong count, since the lines below index up to entry 6.
    ASSERT_EQ (library.size(), 7u);
    // An id is the path below "Loops" with forward slashes. A file keeps its extension, while a
    // MIDI folder has none.
    EXPECT_EQ (library[0].id, "Rock/Pop.ritmo");
    EXPECT_EQ (library[1].id, "Samba e Pagode/Quebrado.ritmo");
    EXPECT_FALSE (library[1].externo) << "unreadable loops are still listed";
    EXPECT_TRUE (library[3].externo);
    EXPECT_EQ (library[4].id, "Samba e Pagode/Samba 3 midi");
    EXPECT_TRUE (library[4].isMidiFolder);
    EXPECT_EQ (library[6].category, "Arrocha");
}

TEST_F (GroovanaPluginLoopSession, LoadsByIdThenByBareNameThenTheFirstLoop)
{
    // Each loop has its own tempo, so the tempo check also proves which of the two files named Pop
    // was read.
    writeLoop ("Rock", "Pop", 131.0);
    writeLoop ("Reggae", "Pop", 77.0);
    writeLoop (juce::String::fromUTF8 (u8"Forró"), "Xote", 90.0);
    loopsRoot().getChildFile (juce::String::fromUTF8 (u8"Axé/Pop")).createDirectory(); // a MIDI-loop folder named Pop

    struct Case
    {
        const char* argument;
        const char* expectedId;
        double tempo;
    };
    // Library order is Forró, Axé, Rock, Reggae. Bare "Pop" therefore passes over the Axé folder
    // and stops at Rock before Reggae, while an unknown id or an empty one falls back to Forró's
    // Xote.
    for (const auto& c : { Case { "Reggae/Pop.ritmo", "Reggae/Pop.ritmo", 77.0 },
                           Case { "Pop", "Rock/Pop.ritmo", 131.0 }, // first .ritmo named Pop, never the folder
                           Case { "Rock/Nada", u8"Forró/Xote.ritmo", 90.0 },
                           Case { "", u8"Forró/Xote.ritmo", 90.0 } })
    {
        SCOPED_TRACE (c.argument);
        loops.loadLoop (juce::String::fromUTF8 (c.argument));
        EXPECT_EQ (loops.loopFilePath(), juce::String::fromUTF8 (c.expectedId));
        EXPECT_EQ (changedIds.strings.getLast(), juce::String::fromUTF8 (c.expectedId));
        EXPECT_DOUBLE_EQ (loops.getRhythm().tempo, c.tempo);
        EXPECT_DOUBLE_EQ (engine.loopTempo.load(), c.tempo) << "published to the engine";
    }

    // Bare "Pop" skipped this folder, but its full id loads it.
    loops.loadLoop (juce::String::fromUTF8 (u8"Axé/Pop"));
    EXPECT_TRUE (loops.getRhythm().isMidiFolder);
    EXPECT_EQ (loops.loopFilePath(), juce::String::fromUTF8 (u8"Axé/Pop"));

    // An empty library: no loop, an empty id.
    loopsRoot().deleteRecursively();
    loops.loadLoop ("Rock/Pop.ritmo");
    EXPECT_TRUE (loops.getRhythm().name.isEmpty());
    // The callback fires even when nothing could be loaded, with an empty id.
    EXPECT_EQ (changedIds.strings.getLast(), juce::String());
}

TEST_F (GroovanaPluginLoopSession, SelectedPartFollowsTheKindOfLoop)
{
    writeLoop ("Rock", "Bateria");
    writeLoop ("Rock", "Teclado", 100.0, true);

    loops.setSelectedPartIndex (5);
    loops.loadLoop ("Rock/Bateria.ritmo");
    EXPECT_EQ (loops.getSelectedPart(), 0) << "part F is not a drum-loop part";

    // Set again because loading the drum loop has just moved the selection back to 0.
    loops.setSelectedPartIndex (5);
    loops.loadLoop ("Rock/Teclado.ritmo");
    EXPECT_EQ (loops.getSelectedPart(), 5) << "an external-instrument loop keeps it";

    // A damaged file loads as a default loop with the entry's name.
    loopsRoot().getChildFile ("Rock/Quebrado.ritmo").replaceWithText ("[]");
    loops.loadLoop ("Rock/Quebrado.ritmo");
    EXPECT_EQ (loops.getRhythm().name, "Quebrado");
    EXPECT_EQ (loops.getRhythm().category, "Rock");
    EXPECT_DOUBLE_EQ (loops.getRhythm().tempo, Rhythm().tempo);
}

TEST_F (GroovanaPluginLoopSession, RecordedHitsAreQuantisedWrappedAndMerged)
{
    writeLoop ("Rock", "Gravar", 120.0);
    loops.loadLoop ("Rock/Gravar.ritmo");
    // The count-in length and the wrap point below both assume four beats to the bar.
    ASSERT_EQ (loops.getRhythm().compasso, 4);
    loops.setRecordQuantize (2); // sixteenths

    constexpr double rate = 48000.0;
    constexpr int block = 480;
    const int samplesPerBeat = 24000; // 120 bpm
    engine.prepare (rate, block);
    ASSERT_TRUE (engine.postRecord (0));

    // Count-in of one bar starts at beat -4: a kick at -0.03 (3.97 into the loop), then two kicks
    // of one grid point while recording, and a snare off the grid.
    const int countIn = 4 * samplesPerBeat;
    struct Hit
    {
        int sample;
        int note;
        int velocity;
    };
    // Not in time order: the kick at 0.97 plays before the one at 1.05. Both round to beat 1.0 on
    // the quarter-beat grid, so the later, softer hit (60) must not replace the louder one (110).
    // The snare at 2.4 is nearer to 2.5 than to 2.25.
    const Hit hits[] = { { countIn - (int) (0.03 * samplesPerBeat), pieceTable[0].defaultNote, 90 },
                         { countIn + (int) (1.05 * samplesPerBeat), pieceTable[0].defaultNote, 60 },
                         { countIn + (int) (0.97 * samplesPerBeat), pieceTable[0].defaultNote, 110 },
                         { countIn + (int) (2.4 * samplesPerBeat), pieceTable[1].defaultNote, 80 } };

    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer out;
    // 96000 samples of count-in plus 72000 of loop make 350 whole blocks. Playback stops at beat
    // 3, before the bar repeats.
    const int total = countIn + 3 * samplesPerBeat;
    for (int start = 0; start < total; start += block)
    {
        juce::MidiBuffer in;
        for (const auto& h : hits)
            if (h.sample >= start && h.sample < start + block)
                in.addEvent (juce::MidiMessage::noteOn (10, h.note, (juce::uint8) h.velocity), h.sample - start);
        engine.render (buffer, in, out);
    }
    ASSERT_TRUE (engine.recording.load());

    // One tick is enough to bring the hits from the engine into the rhythm.
    loops.timerCallback();
    const auto& part = loops.getRhythm().padroes[0];
    ASSERT_EQ (part.notas.size(), 3u);
    EXPECT_DOUBLE_EQ (part.notas[0].t, 0.0) << "3.97 rounds to 4.0 and wraps to the start";
    EXPECT_EQ (part.notas[0].v, 90);
    EXPECT_DOUBLE_EQ (part.notas[1].t, 1.0);
    EXPECT_EQ (part.notas[1].v, 110) << "two kicks on one grid point keep the louder";
    EXPECT_EQ (part.notas[1].pad, 0);
    EXPECT_DOUBLE_EQ (part.notas[2].t, 2.5);
    EXPECT_EQ (part.notas[2].pad, 1);
    EXPECT_EQ (loops.getSaveCountdown(), LoopSession::saveDelayTicks - 1) << "the arming tick counts";
}

TEST_F (GroovanaPluginLoopSession, TempoStepsApplyUnlessTheHostTempoIsFollowed)
{
    writeLoop ("Rock", "Passos", 120.4);
    loops.loadLoop ("Passos");

    engine.followHostTempo.store (true);
    engine.hostBpm.store (0.0); // the host gives no tempo: the steps count
    engine.tempoNudge.store (3);
    loops.timerCallback();
    // 120.4 plus three steps gives 123.0, not 123.4: stepping lands on whole tempos.
    EXPECT_DOUBLE_EQ (loops.getRhythm().tempo, 123.0);
    EXPECT_EQ (engine.tempoNudge.load(), 0);

    engine.hostBpm.store (95.0);
    // Discarded steps must still be cleared, or they would take effect once the host's tempo is no
    // longer followed.
    engine.tempoNudge.store (-2);
    loops.timerCallback();
    EXPECT_DOUBLE_EQ (loops.getRhythm().tempo, 123.0) << "following the host: steps discarded";
    EXPECT_EQ (engine.tempoNudge.load(), 0);

    engine.followHostTempo.store (false);
    // 123 - 200 would be negative, so the result stops at the lower limit.
    engine.tempoNudge.store (-200);
    loops.timerCallback();
    EXPECT_DOUBLE_EQ (loops.getRhythm().tempo, Rhythm::minTempo);
}

TEST_F (GroovanaPluginLoopSession, SavesThirtyTicksAfterTheLastEdit)
{
    const auto file = writeLoop ("Rock", "Salvar", 100.0);
    loops.loadLoop ("Rock/Salvar.ritmo");

    auto savedTempo = [&]
    {
        Rhythm r;
        // -1 marks a file that cannot be read, so it is not mistaken for one that still holds the
        // old tempo.
        return loadRhythmFile (file, r) ? r.tempo : -1.0;
    };

    loops.setTempo (140.0);
    for (int i = 0; i < 20; ++i)
        loops.timerCallback();

    // If the count did not start again, the 20 ticks above would add to the ones below and the
    // file would be written too early.
    loops.setTempo (150.0); // a new edit starts the count again
    for (int i = 0; i < LoopSession::saveDelayTicks - 1; ++i)
        loops.timerCallback();
    EXPECT_DOUBLE_EQ (savedTempo(), 100.0);

    loops.timerCallback();
    EXPECT_DOUBLE_EQ (savedTempo(), 150.0);
    // -1 means that no save is pending.
    EXPECT_EQ (loops.getSaveCountdown(), -1);

    // Loading another loop writes pending edits first; so does the end of the session.
    writeLoop ("Rock", "Outro");
    loops.setTempo (160.0);
    // No tick runs after the edit, so only the load itself can have written 160 to the first file.
    loops.loadLoop ("Rock/Outro.ritmo");
    EXPECT_DOUBLE_EQ (savedTempo(), 160.0);
}

TEST_F (GroovanaPluginLoopSession, PendingEditIsSavedWhenTheSessionEnds)
{
    const auto file = writeLoop ("Rock", "Fim", 100.0);
    {
        LoopSession other (&engine);
        // With the timer stopped and no tick called, the save can only come from the destructor at
        // the closing brace. The file is read after that.
        other.stopTimer();
        other.loadLoop ("Rock/Fim.ritmo");
        other.setTempo (111.0);
    }
    Rhythm r;
    ASSERT_TRUE (loadRhythmFile (file, r));
    EXPECT_DOUBLE_EQ (r.tempo, 111.0);
}
