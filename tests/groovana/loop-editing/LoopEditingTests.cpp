// Editing the loop in use: settings, part edits and undo, recording on the pads, the save, and
// creating, renaming and deleting loops (deleted loops land in the desktop's trash).
#include "TestSupport.h"
#include "common/util/ExactlyEqual.h"

#include "groovana/engine/AudioFolder.h"
#include "groovana/rhythm/LoopSession.h"
#include "groovana/rhythm/RhythmFile.h"

#include <gtest/gtest.h>

using namespace groovana;

namespace
{
// Accented texts have to pass through here, because juce::String's constructor from const char*
// expects plain ASCII.
juce::String utf8 (const char* text)
{
    return juce::String::fromUTF8 (text);
}

// Counts change messages. JUCE delivers them through the message loop, so the count moves only
// while a test pumps messages.
struct ChangeCounter : public juce::ChangeListener
{
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
    int count = 0;
};

// Writes a one-track MIDI file with a kick note on each given beat. The list must not be empty and
// its last beat must be the latest, because the end of the track is taken from beats.back(). A
// failed assertion leaves only this helper, not the test that called it.
void writeMidiFile (const juce::File& file, const std::vector<double>& beats)
{
    constexpr int q = 480;
    juce::MidiMessageSequence track;
    for (auto beat : beats)
    {
        // Beats become ticks at 480 per beat, so beat 2 lands on tick 960. Each note lasts 10
        // ticks.
        track.addEvent (juce::MidiMessage::noteOn (10, 36, (juce::uint8) 100), beat * q);
        track.addEvent (juce::MidiMessage::noteOff (10, 36), beat * q + 10);
    }
    track.addEvent (juce::MidiMessage::endOfTrack(), beats.back() * q + 10);
    track.updateMatchedPairs();

    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (q);
    midi.addTrack (track);
    file.getParentDirectory().createDirectory();
    juce::FileOutputStream out (file);
    ASSERT_TRUE (out.openedOk());
    ASSERT_TRUE (midi.writeTo (out));
}

// The audio folder sits inside the test process's own home folder, so deletions use the home
// trash (XDG_DATA_HOME/Trash) whatever file systems the machine has.
struct GroovanaLoopEdit : public ::testing::Test
{
    // The session member already exists when this body runs. The folder is configured before any
    // test loads a loop, so paths like "Rock/A.ritmo" resolve inside root.
    GroovanaLoopEdit()
    {
        root.createDirectory();
        setConfiguredAudioFolder (root.getChildFile ("Audios").getFullPathName());
        loops.stopTimer(); // the tests tick it themselves
        // Collects the reported loop ids, so tests can check which loop was announced last.
        loops.onLoopChanged = [this] (const juce::String& id)
        { changedIds.add (id); };
    }

    // The order matters: the pending save needs the configured folder, and root may be deleted
    // only after that save has landed in it.
    ~GroovanaLoopEdit() override
    {
        loops.saveLoop(); // a pending save must not land in the default folder when the session ends
        setConfiguredAudioFolder ({});
        root.deleteRecursively();
    }

    juce::File loopsRoot() const { return root.getChildFile ("Audios/Loops"); }

    // Puts a loop on disk without going through the session, which learns of it only by loading.
    // The hits go into part 0, and the meter stays at its default, which the tests below treat as
    // 4 beats.
    juce::File writeLoop (const juce::String& category, const juce::String& name, std::vector<RhythmHit> hits = {}, bool externo = false)
    {
        Rhythm r;
        r.name = name;
        r.category = category;
        r.tempo = 120.0;
        r.externo = externo;
        r.padroes[0].notas = std::move (hits);
        const auto file = loopsRoot().getChildFile (category).getChildFile (name + ".ritmo");
        file.getParentDirectory().createDirectory();
        EXPECT_TRUE (writeRhythmFile (r, file));
        return file;
    }

    // Makes a MIDI-loop folder whose "Levada 1.mid" fills part 0. Six hits, one per beat, need two
    // bars in 4/4.
    juce::File writeMidiLoop (const juce::String& category, const juce::String& name)
    {
        const auto folder = loopsRoot().getChildFile (category).getChildFile (name);
        writeMidiFile (folder.getChildFile ("Levada 1.mid"), { 0.0, 1.0, 2.0, 3.0, 4.0, 5.0 });
        return folder;
    }

    // Reads the loop back from disk, so a check made with it concerns what was saved and not what
    // the session holds in memory.
    static Rhythm readLoop (const juce::File& file)
    {
        Rhythm r;
        EXPECT_TRUE (loadRhythmFile (file, r)) << file.getFullPathName();
        return r;
    }

    // Keeps the stored order, so comparing the result also checks that the hits are sorted.
    static std::vector<double> timesOf (const RhythmPart& part)
    {
        std::vector<double> times;
        for (const auto& h : part.notas)
            times.push_back (h.t);
        return times;
    }

    // The index is not checked, so callers must stay within 0 to 12.
    const RhythmPart& part (int index) const { return loops.getRhythm().padroes[(size_t) index]; }

    // Takes the place of the timer stopped in the constructor. Each call moves the save countdown
    // one step, which makes the delay exact and independent of real time.
    void tick (int n)
    {
        for (int i = 0; i < n; ++i)
            loops.timerCallback();
    }

    static juce::File trashFolder()
    {
        return juce::File (juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {})).getChildFile ("Trash");
    }

    // The trash entry whose .trashinfo names the original path (several tests may share one
    // process, and so one trash, when the executable is run by hand).
    static juce::File trashedCopyOf (const juce::File& original)
    {
        // The Path line is percent-encoded, so it is decoded before the comparison. Removing
        // ".trashinfo" from the entry's name leaves the name under "files", for example
        // "Apagar.ritmo". With no match an empty File comes back, and checks that it exists then
        // fail.
        for (const auto& info : trashFolder().getChildFile ("info").findChildFiles (juce::File::findFiles, false, "*.trashinfo"))
        {
            const auto text = info.loadFileAsString();
            const auto path = juce::URL::removeEscapeChars (text.fromFirstOccurrenceOf ("Path=", false, false).upToFirstOccurrenceOf ("\n", false, false).trim());
            if (text.startsWith ("[Trash Info]") && path == original.getFullPathName())
                return trashFolder().getChildFile ("files").getChildFile (info.getFileNameWithoutExtension());
        }
        return {};
    }

    // The random part of the name keeps tests that run at the same time in one home folder apart.
    juce::File root = juce::File::getSpecialLocation (juce::File::userHomeDirectory)
                          .getChildFile ("loop-editing-" + juce::Uuid().toString().substring (0, 8));
    // Must be declared before loops, which keeps a pointer to it: members are destroyed in reverse
    // order, so the engine outlives the session.
    DrumEngine engine;
    LoopSession loops { &engine };
    juce::StringArray changedIds;
};
} // namespace

//==============================================================================
TEST_F (GroovanaLoopEdit, SettingsAreClampedPublishedAndSavedASecondLater)
{
    const auto file = writeLoop ("Rock", "Ajustes", {}, true); // external loops store every setting
    loops.loadLoop ("Rock/Ajustes.ritmo");

    // One edit and a predicate for its result. The same predicate is applied to the session, to
    // the file before the delay and to the file after it.
    struct Case
    {
        const char* what;
        std::function<void()> edit;
        std::function<bool (const Rhythm&)> holds;
    };
    // The order of the cases matters. Every edit must change the value the previous cases left in
    // the file, or the check that nothing was written early would fail: channel 0 -> 1, for
    // example, follows the case that stored 16.
    const Case cases[] = {
        { "tempo 25 -> 30", [&]
          { loops.setTempo (25.0); },
          [] (const Rhythm& r)
          { return common::exactlyEqual (r.tempo, 30.0); } },
        { "tempo 400 -> 300", [&]
          { loops.setTempo (400.0); },
          [] (const Rhythm& r)
          { return common::exactlyEqual (r.tempo, 300.0); } },
        { "beats 1 -> 2", [&]
          { loops.setBeatsPerBar (1); },
          [] (const Rhythm& r)
          { return r.compasso == 2; } },
        { "beats 9 -> 7", [&]
          { loops.setBeatsPerBar (9); },
          [] (const Rhythm& r)
          { return r.compasso == 7; } },
        { "metronome on", [&]
          { loops.setMetronome (true); },
          [] (const Rhythm& r)
          { return r.metronomo; } },
        { "metronome -70 dB, no clamp", [&]
          { loops.setMetronomeLevel (-70.0f); },
          [] (const Rhythm& r)
          { return common::exactlyEqual (r.metronomoDb, -70.0f); } },
        { "percussion only", [&]
          { loops.setPlayFilter (Rhythm::tocaPercussion); },
          [] (const Rhythm& r)
          { return r.toca == Rhythm::tocaPercussion; } },
        { "pad 3 at -12 dB", [&]
          { loops.setPadVolume (3, -12.0f); },
          [] (const Rhythm& r)
          { return common::exactlyEqual (r.volumesPads[3], -12.0f); } },
        { "channel 20 -> 16", [&]
          { loops.setChannel (20); },
          [] (const Rhythm& r)
          { return r.canal == 16; } },
        { "channel 0 -> 1", [&]
          { loops.setChannel (0); },
          [] (const Rhythm& r)
          { return r.canal == 1; } },
        { "fill on the beat", [&]
          { loops.setFillWaitsForBar (false); },
          [] (const Rhythm& r)
          { return ! r.viradaEspera; } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        loops.saveLoop(); // nothing pending before the edit
        c.edit();
        EXPECT_TRUE (c.holds (loops.getRhythm()));
        // The countdown starts at its full length with the edit and is counted down by the ticks
        // below.
        EXPECT_EQ (loops.getSaveCountdown(), LoopSession::saveDelayTicks);

        // One tick short of the delay, so the file must still hold the old value. The single tick
        // after it has to write.
        tick (LoopSession::saveDelayTicks - 1);
        EXPECT_FALSE (c.holds (readLoop (file))) << "not written before the delay";
        tick (1);
        EXPECT_TRUE (c.holds (readLoop (file))) << "written about a second after the edit";
    }

    // The edits also reached the engine, and as the clamped value: 300 and not 400.
    EXPECT_DOUBLE_EQ (engine.loopTempo.load(), 300.0);
    EXPECT_TRUE (engine.metronomeOn.load());
    EXPECT_FLOAT_EQ (engine.metronomeDb.load(), -70.0f);
}

TEST_F (GroovanaLoopEdit, FewerBeatsPerBarDropHitsBeyondTheBarsWithoutMovingTheOthers)
{
    writeLoop ("Rock", "Compasso", { { 0.0, 0, 100 }, { 1.0, 1, 100 }, { 2.0, 0, 100 }, { 3.5, 2, 100 } });
    loops.loadLoop ("Rock/Compasso.ritmo");
    // Two bars of 4 beats make room for hits up to beat 8, so all three hits of the next line are
    // accepted.
    loops.setPartBars (1, 2);
    loops.setPartHits (1, { { 0.5, 0, 90 }, { 5.5, 1, 90 }, { 6.5, 2, 90 } });
    ASSERT_EQ (timesOf (part (1)).size(), 3u);

    loops.setBeatsPerBar (3);
    EXPECT_EQ (loops.getRhythm().compasso, 3);
    // One bar of 3 beats ends at beat 3, so the hit at 3.5 goes.
    EXPECT_EQ (timesOf (part (0)), (std::vector<double> { 0.0, 1.0, 2.0 }));
    EXPECT_EQ (part (0).compassos, 1);
    // Hit times count beats from the start of the part, not from their bar. 5.5 stays 5.5 although
    // the second bar now starts at beat 3 instead of 4, and 6.5 lies beyond the 6 beats left.
    EXPECT_EQ (timesOf (part (1)), (std::vector<double> { 0.5, 5.5 })) << "two bars of 3 beats: 6 beats";
    EXPECT_EQ (part (1).compassos, 2);
}

TEST_F (GroovanaLoopEdit, PartBarsAreClampedAndCutTheHits)
{
    writeLoop ("Rock", "Barras", { { 0.0, 0, 100 }, { 3.5, 1, 100 } });
    loops.loadLoop ("Rock/Barras.ritmo");

    loops.setPartBars (0, 20);
    EXPECT_EQ (part (0).compassos, 16);
    loops.setPartBars (0, 0);
    EXPECT_EQ (part (0).compassos, 1);
    // Growing to 16 bars and shrinking to 1 costs nothing here, because both hits lie in the first
    // bar.
    EXPECT_EQ (timesOf (part (0)), (std::vector<double> { 0.0, 3.5 }));

    loops.setPartHits (0, {});
    loops.setPartBars (0, 2);
    loops.setPartHits (0, { { 1.0, 0, 100 }, { 4.0, 1, 100 }, { 7.9, 2, 100 } });
    loops.setPartBars (0, 1);
    // One bar ends at beat 4 and the end is not part of it, so the hit at exactly 4.0 is dropped
    // along with 7.9.
    EXPECT_EQ (timesOf (part (0)), (std::vector<double> { 1.0 }));
}

TEST_F (GroovanaLoopEdit, BeatGridResultIsFilteredClampedAndSorted)
{
    writeLoop ("Rock", "Grade");
    loops.loadLoop ("Rock/Grade.ritmo");

    // One bar of 4/4: L = 4.
    loops.setPartHits (2, { { 4.0, 0, 100 }, { 1.0, 36, 100 }, { 2.0, 5, 0 }, { -0.5, 1, 100 }, { 1.0, -1, 100 }, { 0.5, 7, 300 }, { 3.9999995, 3, 100 }, { std::nan (""), 4, 100 } });
    ASSERT_EQ (part (2).notas.size(), 2u);
    EXPECT_DOUBLE_EQ (part (2).notas[0].t, 0.5);
    EXPECT_EQ (part (2).notas[0].v, 127);
    EXPECT_DOUBLE_EQ (part (2).notas[1].t, 2.0);
    EXPECT_EQ (part (2).notas[1].pad, 5);
    EXPECT_EQ (part (2).notas[1].v, 1) << "velocity 0 becomes 1";
    EXPECT_EQ (loops.getSaveCountdown(), LoopSession::saveDelayTicks);
}

TEST_F (GroovanaLoopEdit, EditsTheKindOfLoopDoesNotAllowAndIndexesOutOfRangeDoNothing)
{
    writeLoop ("Rock", "Bateria", { { 0.0, 0, 100 } });
    writeLoop ("Rock", "Teclado", {}, true);
    writeMidiLoop ("Rock", "Midi");

    const std::vector<RhythmHit> hits { { 1.0, 1, 100 } };

    struct Case
    {
        const char* loop;
        const char* what;
        std::function<void()> edit;
    };
    // Three kinds of loop with different limits: a MIDI-loop folder takes no part edits, an
    // external-instrument loop takes part notes but no hits or recording, and a drum loop takes
    // hits but no part notes. Part indexes end at 12 and pads at 35, so 13, 36 and -1 are the
    // nearest values outside.
    const Case cases[] = {
        { "Rock/Midi", "hits on a MIDI-loop folder", [&]
          { loops.setPartHits (0, hits); } },
        { "Rock/Midi", "bars on a MIDI-loop folder", [&]
          { loops.setPartBars (0, 4); } },
        { "Rock/Midi", "clear on a MIDI-loop folder", [&]
          { loops.clearPart (0); } },
        { "Rock/Midi", "note on a MIDI-loop folder", [&]
          { loops.setPartNote (0, 60); } },
        { "Rock/Midi", "recording on a MIDI-loop folder", [&]
          { loops.toggleRecording(); } },
        { "Rock/Teclado.ritmo", "hits on an external-instrument loop", [&]
          { loops.setPartHits (0, hits); } },
        { "Rock/Teclado.ritmo", "recording on an external-instrument loop", [&]
          { loops.toggleRecording(); } },
        { "Rock/Teclado.ritmo", "note of part 13", [&]
          { loops.setPartNote (13, 60); } },
        { "Rock/Teclado.ritmo", "note of part -1", [&]
          { loops.setPartNote (-1, 60); } },
        { "Rock/Bateria.ritmo", "note on a drum loop", [&]
          { loops.setPartNote (0, 60); } },
        { "Rock/Bateria.ritmo", "hits of part 13", [&]
          { loops.setPartHits (13, hits); } },
        { "Rock/Bateria.ritmo", "hits of part -1", [&]
          { loops.setPartHits (-1, hits); } },
        { "Rock/Bateria.ritmo", "bars of part 13", [&]
          { loops.setPartBars (13, 2); } },
        { "Rock/Bateria.ritmo", "bars of part -1", [&]
          { loops.setPartBars (-1, 2); } },
        { "Rock/Bateria.ritmo", "clear part 13", [&]
          { loops.clearPart (13); } },
        { "Rock/Bateria.ritmo", "clear part -1", [&]
          { loops.clearPart (-1); } },
        { "Rock/Bateria.ritmo", "volume of pad 36", [&]
          { loops.setPadVolume (36, -3.0f); } },
        { "Rock/Bateria.ritmo", "volume of pad -1", [&]
          { loops.setPadVolume (-1, -3.0f); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Loading again for each case clears whatever an earlier one might have left behind.
        loops.loadLoop (c.loop);
        // Without this, a failed load would let every check for "nothing changed" pass for the
        // wrong reason.
        ASSERT_EQ (loops.loopFilePath(), c.loop);
        // A copy of the whole loop as data, so a change in any field it contains is noticed. The
        // part's note is kept separately, and that check holds even if the data form leaves the
        // note out.
        const auto before = rhythmToVar (loops.getRhythm());
        const auto notes = part (0).nota;

        c.edit();
        // Commands to the engine take effect while it renders, so one block has to run before the
        // play state can show whether a record command was sent.
        engine.prepare (48000.0, 256);
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer out;
        engine.render (buffer, {}, out);

        EXPECT_EQ (juce::JSON::toString (rhythmToVar (loops.getRhythm())), juce::JSON::toString (before));
        EXPECT_EQ (part (0).nota, notes);
        // -1 means that no save is pending.
        EXPECT_EQ (loops.getSaveCountdown(), -1) << "nothing to save";
        EXPECT_FALSE (loops.canUndo());
        EXPECT_FALSE (loops.isRecordRequested());
        EXPECT_EQ (engine.playState.load(), DrumEngine::stateStopped) << "no record command";
    }
}

TEST_F (GroovanaLoopEdit, PartNoteOfAnExternalLoopIsClamped)
{
    writeLoop ("Rock", "Teclado", {}, true);
    loops.loadLoop ("Rock/Teclado.ritmo");

    loops.setPartNote (3, 200);
    EXPECT_EQ (part (3).nota, 127);
    // The lower limit of a part note is -1, not 0. Part 12 is also the last valid index.
    loops.setPartNote (12, -5);
    EXPECT_EQ (part (12).nota, -1);
    loops.setPartNote (0, 64);
    EXPECT_EQ (part (0).nota, 64);
    EXPECT_EQ (loops.getSaveCountdown(), LoopSession::saveDelayTicks);
}

TEST_F (GroovanaLoopEdit, SelectingAPartOnlyBroadcasts)
{
    writeLoop ("Rock", "Partes");
    loops.loadLoop ("Rock/Partes.ritmo");
    // Lets the change message of the load go out first. Otherwise it could arrive later and be
    // counted as the one from selectPart.
    tra::test::pumpFor (50);

    ChangeCounter counter;
    loops.addChangeListener (&counter);
    loops.selectPart (13);
    // An index beyond the ends moves to the nearest part, unlike the editing calls, which ignore
    // such an index.
    EXPECT_EQ (loops.getSelectedPart(), 12);
    loops.selectPart (-4);
    EXPECT_EQ (loops.getSelectedPart(), 0);
    // The broadcast arrives asynchronously, so the test has to run the message loop until it does.
    EXPECT_TRUE (tra::test::pumpUntil ([&]
                                       { return counter.count > 0; }));
    EXPECT_EQ (loops.getSaveCountdown(), -1) << "writes nothing";
    // The counter is a local variable and ends before the session does, so it must be removed
    // here.
    loops.removeChangeListener (&counter);
}

TEST_F (GroovanaLoopEdit, ClearAndUndoRestoreOnePart)
{
    writeLoop ("Rock", "Desfazer", { { 0.0, 0, 100 }, { 2.0, 1, 90 } });
    loops.loadLoop ("Rock/Desfazer.ritmo");
    EXPECT_FALSE (loops.canUndo());

    loops.undoLastChange();
    EXPECT_EQ (loops.getSaveCountdown(), -1) << "nothing to undo: nothing happens";

    // Done before the clear, so the undo copy holds two bars. That is the number expected back
    // below, not the one bar of the file.
    loops.setPartBars (0, 2);
    loops.clearPart (0);
    EXPECT_TRUE (part (0).notas.empty());
    EXPECT_TRUE (loops.canUndo());

    loops.setPartBars (0, 3); // later edits of the part are undone as well
    loops.undoLastChange();
    // Undo puts back the whole part as it was at the clear, both hits and bar count, and so
    // discards the later change to 3 bars.
    EXPECT_EQ (timesOf (part (0)), (std::vector<double> { 0.0, 2.0 }));
    EXPECT_EQ (part (0).compassos, 2);
    EXPECT_FALSE (loops.canUndo());

    // setPartHits makes no undo copy of its own. The old copy was used up above, so the undo that
    // follows leaves the part empty.
    loops.setPartHits (0, {});
    loops.undoLastChange();
    EXPECT_TRUE (part (0).notas.empty()) << "only one undo";

    loops.clearPart (0);
    loops.loadLoop ("Rock/Desfazer.ritmo");
    EXPECT_FALSE (loops.canUndo()) << "a load forgets the undo copy";
}

TEST_F (GroovanaLoopEdit, RecordingToggleSendsRecordThenStopAndATakeCanBeUndone)
{
    writeLoop ("Rock", "Gravar", { { 0.0, 0, 100 } });
    loops.loadLoop ("Rock/Gravar.ritmo");
    loops.selectPart (1);
    loops.setRecordQuantize (2);

    constexpr int block = 480;
    // 60 / 120 = 0.5 s per beat, times 48000 samples per second.
    constexpr int samplesPerBeat = 24000; // 120 bpm at 48 kHz
    engine.prepare (48000.0, block);
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer out;
    // Renders whole blocks until the given number of samples is reached. kickAt counts from the
    // start of this call, and the default of -1 falls in no block, so no note is sent.
    auto render = [&] (int samples, int kickAt = -1)
    {
        for (int start = 0; start < samples; start += block)
        {
            juce::MidiBuffer in;
            // MIDI events carry their position within the block, so the start of the block is
            // subtracted. The note is the first piece's default, which the engine takes as the
            // kick.
            if (kickAt >= start && kickAt < start + block)
                in.addEvent (juce::MidiMessage::noteOn (10, pieceTable[0].defaultNote, (juce::uint8) 100), kickAt - start);
            engine.render (buffer, in, out);
        }
    };

    // Twice before the engine reports recording: record into part 1, then stop recording.
    loops.toggleRecording();
    EXPECT_TRUE (loops.isRecordRequested());
    EXPECT_TRUE (loops.canUndo());
    EXPECT_EQ (loops.getSaveCountdown(), -1) << "the start arms no save";
    // The record command is carried out by the next rendered block, which starts the count-in.
    render (block);
    EXPECT_EQ (engine.playState.load(), DrumEngine::stateCountIn);
    EXPECT_TRUE (engine.recording.load());
    loops.toggleRecording();
    EXPECT_FALSE (loops.isRecordRequested());
    render (block);
    EXPECT_EQ (engine.playState.load(), DrumEngine::stateStopped);
    EXPECT_FALSE (engine.recording.load());

    // A take: one bar of count-in, a kick at beat 1 of part 1, stop; undo brings part 1 back.
    loops.setPartHits (1, { { 3.0, 2, 70 } });
    loops.toggleRecording();
    // Six beats: four of count-in and two of the part. The kick comes 5 beats after the start,
    // which is 5 - 4 = beat 1 of the part.
    render (4 * samplesPerBeat + 2 * samplesPerBeat, 5 * samplesPerBeat);
    // Stands for the session's timer, which takes the recorded hit from the engine into the loop
    // and drops the request flag.
    loops.timerCallback();
    EXPECT_FALSE (loops.isRecordRequested()) << "the engine reported the recording";
    // The take is added to the hit that was already there and does not replace it.
    EXPECT_EQ (timesOf (part (1)), (std::vector<double> { 1.0, 3.0 }));
    loops.toggleRecording();
    render (block);
    EXPECT_FALSE (engine.recording.load());

    loops.undoLastChange();
    // Only the recorded part goes back to its state before the take; part 0 never changed.
    EXPECT_EQ (timesOf (part (1)), (std::vector<double> { 3.0 }));
    EXPECT_EQ (timesOf (part (0)), (std::vector<double> { 0.0 }));
}

TEST_F (GroovanaLoopEdit, ReloadDropsUnsavedEdits)
{
    const auto file = writeLoop ("Rock", "Recarregar");
    loops.loadLoop ("Rock/Recarregar.ritmo");
    // Kept to show that the reload does not write: with a save in between, the time of the file
    // could change even if its content looked right.
    const auto modified = file.getLastModificationTime();

    loops.setTempo (150.0);
    loops.reloadCurrentLoop();
    EXPECT_DOUBLE_EQ (loops.getRhythm().tempo, 120.0);
    EXPECT_EQ (loops.loopFilePath(), "Rock/Recarregar.ritmo");
    // The pending save has to be cancelled too, or the dropped tempo would still reach the file a
    // moment later.
    EXPECT_EQ (loops.getSaveCountdown(), -1);
    EXPECT_DOUBLE_EQ (readLoop (file).tempo, 120.0);
    EXPECT_EQ (file.getLastModificationTime(), modified);
}

TEST_F (GroovanaLoopEdit, BeatsPerBarOfAMidiLoopFolderGoIntoItsSettingsAndRebuildTheParts)
{
    const auto folder = writeMidiLoop ("Rock", "Midi");
    loops.loadLoop ("Rock/Midi");
    ASSERT_TRUE (loops.getRhythm().isMidiFolder);
    ASSERT_EQ (loops.getRhythm().compasso, 4);
    // Six beats of notes fill one bar of 4 and part of a second, so the part has two bars.
    ASSERT_EQ (part (0).compassos, 2);

    loops.setTempo (90.0); // pending, written together with the meter
    loops.setBeatsPerBar (3);
    EXPECT_EQ (loops.getRhythm().compasso, 3);
    EXPECT_EQ (loops.loopFilePath(), "Rock/Midi");
    // Two bars of 3 beats are exactly 6 beats, so all six hits survive.
    EXPECT_EQ (timesOf (part (0)), (std::vector<double> { 0.0, 1.0, 2.0, 3.0, 4.0, 5.0 })) << "rebuilt from the file";
    EXPECT_EQ (part (0).compassos, 2);
    // The parts are built again from the file, and the tempo still comes back as 90 because it was
    // saved together with the meter.
    EXPECT_DOUBLE_EQ (loops.getRhythm().tempo, 90.0);

    const auto settings = juce::JSON::parse (folder.getChildFile ("ritmo.json").loadFileAsString());
    EXPECT_EQ ((int) settings["compasso"], 3);
    // The settings of a MIDI-loop folder stay inside it; no loop file of the same name may appear
    // beside it.
    EXPECT_FALSE (loopsRoot().getChildFile ("Rock/Midi.ritmo").exists());
}

//==============================================================================
TEST_F (GroovanaLoopEdit, CreateLoopTrimsTheNameTakesTheCurrentSettingsAndLoadsIt)
{
    writeLoop ("Rock", "Base");
    loops.loadLoop ("Rock/Base.ritmo");
    // These edits are still unsaved when createLoop runs. They have to reach both the new loop and
    // the file of the old one.
    loops.setTempo (133.0);
    loops.setBeatsPerBar (3);
    loops.setMetronome (true);
    loops.setMetronomeLevel (-9.0f);
    // Set to something other than the default, so the check further down can tell that the filter
    // is not carried over.
    loops.setPlayFilter (Rhythm::tocaKit);

    ASSERT_TRUE (loops.createLoop ("Rock", "  Meu Loop  "));
    const auto file = loopsRoot().getChildFile ("Rock/Meu Loop.ritmo");
    ASSERT_TRUE (file.existsAsFile());
    const auto created = readLoop (file);
    EXPECT_DOUBLE_EQ (created.tempo, 133.0);
    EXPECT_EQ (created.compasso, 3);
    EXPECT_TRUE (created.metronomo);
    EXPECT_FLOAT_EQ (created.metronomoDb, -9.0f);
    EXPECT_EQ (created.toca, Rhythm::tocaAll) << "everything else starts from the defaults";
    EXPECT_FALSE (created.externo);
    EXPECT_EQ (loops.loopFilePath(), "Rock/Meu Loop.ritmo");
    EXPECT_EQ (changedIds.strings.getLast(), "Rock/Meu Loop.ritmo");
    EXPECT_DOUBLE_EQ (readLoop (loopsRoot().getChildFile ("Rock/Base.ritmo")).tempo, 133.0) << "the previous loop's edits were saved";

    // A new category folder is made; an external-instrument loop is marked as such.
    ASSERT_TRUE (loops.createLoop (utf8 (u8"Arrocha"), "Teclas", true));
    EXPECT_TRUE (readLoop (loopsRoot().getChildFile ("Arrocha/Teclas.ritmo")).externo);
    EXPECT_TRUE (loops.getRhythm().externo);

    // Taken names and missing texts fail with nothing written.
    writeMidiLoop ("Rock", "Pasta");
    // A loop file, a MIDI-loop folder, a blank name and an empty category. The folder counts as
    // taken although its path has no ".ritmo" ending.
    for (const auto& [category, name] : std::vector<std::pair<juce::String, juce::String>> {
             { "Rock", "Meu Loop" }, { "Rock", "Pasta" }, { "Rock", "   " }, { "", "Novo" } })
    {
        SCOPED_TRACE (category + " / " + name);
        EXPECT_FALSE (loops.createLoop (category, name));
        // A failed call must leave the current loop loaded.
        EXPECT_EQ (loops.loopFilePath(), "Arrocha/Teclas.ritmo");
    }
    EXPECT_DOUBLE_EQ (readLoop (file).tempo, 133.0) << "the existing loop was not replaced";
    // With an empty category the file would have landed directly in the loops folder.
    EXPECT_FALSE (loopsRoot().getChildFile ("Novo.ritmo").exists());
}

TEST_F (GroovanaLoopEdit, NamesFromCallersCannotLeaveTheLoopsFolder)
{
    writeLoop ("Rock", "Base");
    loops.loadLoop ("Rock/Base.ritmo");
    const auto audios = root.getChildFile ("Audios");

    // Lists whatever was created in a wrong place. The first search finds any file or folder under
    // root outside the loops folder; the second finds loop files in the rest of the home folder,
    // leaving out the trash.
    auto filesOutsideLoops = [&]
    {
        juce::StringArray found;
        for (const auto& f : root.findChildFiles (juce::File::findFilesAndDirectories, true, "*"))
            if (! f.isAChildOf (loopsRoot()) && f != loopsRoot() && f != audios)
                found.add (f.getFullPathName());
        for (const auto& f : juce::File::getSpecialLocation (juce::File::userHomeDirectory).findChildFiles (juce::File::findFiles, true, "*.ritmo"))
            if (! f.isAChildOf (loopsRoot()) && ! f.isAChildOf (trashFolder()))
                found.add (f.getFullPathName());
        return found;
    };

    // Separators, dot names, an empty text, climbing paths with both kinds of slash, a drive
    // letter and an absolute path. Each is refused for creating and for renaming, and the current
    // loop stays where it is.
    const char* categories[] = { "/", "..", ".", "", "../Fora", "Rock/../..", "a/b", "..\\Fora", "C:", "/tmp" };
    for (auto* category : categories)
    {
        SCOPED_TRACE (category);
        EXPECT_FALSE (loops.createLoop (category, "Fuga"));
        EXPECT_FALSE (loops.renameCurrentLoop (category, "Fuga").isEmpty());
        EXPECT_EQ (loops.loopFilePath(), "Rock/Base.ritmo");
        EXPECT_TRUE (loopsRoot().getChildFile ("Rock/Base.ritmo").existsAsFile());
    }
    EXPECT_EQ (loops.renameCurrentLoop ("..", "Fuga"), utf8 (u8"Nome de categoria inválido."));

    // Names are trimmed before they are judged, so "  ..  " is the same as ".." and fails too.
    for (auto* name : { "..", ".", "/", "  .  ", "  ..  " })
    {
        SCOPED_TRACE (name);
        EXPECT_FALSE (loops.createLoop ("Rock", name));
        EXPECT_FALSE (loops.renameCurrentLoop ("Rock", name).isEmpty());
        EXPECT_TRUE (loopsRoot().getChildFile ("Rock/Base.ritmo").existsAsFile());
    }
    EXPECT_EQ (loops.renameCurrentLoop ("Rock", ".."), utf8 (u8"Nome de loop inválido."));

    // Separators inside a name are removed; a leading "~" stays a plain name inside its category.
    ASSERT_TRUE (loops.createLoop ("Rock", "../Fora/x"));
    EXPECT_TRUE (loopsRoot().getChildFile ("Rock/..Forax.ritmo").existsAsFile());
    ASSERT_TRUE (loops.createLoop ("~", "~casa"));
    // juce::File takes a path that begins with "~" as the home folder. The leading "./" makes this
    // check look inside the loops folder instead.
    EXPECT_TRUE (loopsRoot().getChildFile ("./~/~casa.ritmo").existsAsFile());
    EXPECT_EQ (loops.loopFilePath(), "~/~casa.ritmo");
    // Saving builds the path once more from the loop's id, so this shows that it also stays in the
    // category called "~".
    loops.setTempo (77.0);
    loops.saveLoop();
    EXPECT_DOUBLE_EQ (readLoop (loopsRoot().getChildFile ("./~/~casa.ritmo")).tempo, 77.0);

    EXPECT_TRUE (filesOutsideLoops().isEmpty()) << filesOutsideLoops().joinIntoString ("\n");
}

//==============================================================================
TEST_F (GroovanaLoopEdit, RenameMovesTheLoopAndReloadsIt)
{
    const auto pop = writeLoop ("Rock", "pop");
    loops.loadLoop ("Rock/pop.ritmo");
    loops.setTempo (141.0); // pending: saved before the move

    EXPECT_EQ (loops.renameCurrentLoop ("Rock", "pop"), "") << "same name and category";
    EXPECT_TRUE (pop.existsAsFile());
    // The earlier edit is still waiting with its full countdown: renaming to the same name returns
    // before it saves anything.
    EXPECT_EQ (loops.getSaveCountdown(), LoopSession::saveDelayTicks) << "nothing happened";

    // The new name is trimmed to "Pop". It differs from "pop" only in the capital letter, and the
    // file still has to change its name.
    EXPECT_EQ (loops.renameCurrentLoop ("Rock", "  Pop "), "") << "a change of letter case is a rename";
    const auto renamed = loopsRoot().getChildFile ("Rock/Pop.ritmo");
    EXPECT_TRUE (renamed.existsAsFile());
    EXPECT_FALSE (pop.existsAsFile());
    EXPECT_EQ (loops.loopFilePath(), "Rock/Pop.ritmo");
    EXPECT_EQ (changedIds.strings.getLast(), "Rock/Pop.ritmo");
    EXPECT_DOUBLE_EQ (readLoop (renamed).tempo, 141.0);

    // Into a category that has no folder yet.
    EXPECT_EQ (loops.renameCurrentLoop ("Brega", "Pop Brega"), "");
    EXPECT_TRUE (loopsRoot().getChildFile ("Brega/Pop Brega.ritmo").existsAsFile());
    EXPECT_FALSE (renamed.exists());
    EXPECT_EQ (loops.loopFilePath(), "Brega/Pop Brega.ritmo");
    EXPECT_DOUBLE_EQ (loops.getRhythm().tempo, 141.0);

    // A MIDI-loop folder moves whole, with its settings.
    const auto folder = writeMidiLoop ("Rock", "Midi");
    loops.loadLoop ("Rock/Midi");
    // Still unsaved when the rename begins. It has to be written into the folder first, or the
    // reload below would not bring back 88.
    loops.setTempo (88.0);
    EXPECT_EQ (loops.renameCurrentLoop ("Reggae", "Midi Novo"), "");
    const auto moved = loopsRoot().getChildFile ("Reggae/Midi Novo");
    EXPECT_TRUE (moved.getChildFile ("Levada 1.mid").existsAsFile());
    EXPECT_FALSE (folder.exists());
    EXPECT_TRUE (loops.getRhythm().isMidiFolder);
    EXPECT_EQ (loops.loopFilePath(), "Reggae/Midi Novo");
    EXPECT_DOUBLE_EQ (loops.getRhythm().tempo, 88.0);
}

TEST_F (GroovanaLoopEdit, RenameErrorsGiveTheirTextsAndMoveNothing)
{
    const auto alreadyInRock = utf8 (u8"Já existe um loop com esse nome em Rock.");
    const auto a = writeLoop ("Rock", "A", { { 0.0, 0, 100 } });
    const auto b = writeLoop ("Rock", "B", { { 1.0, 1, 100 }, { 2.0, 1, 100 } });
    writeMidiLoop ("Rock", "Pasta");

    // Nothing has been loaded yet, so there is no current loop to rename.
    EXPECT_EQ (loops.renameCurrentLoop ("Rock", "X"), utf8 (u8"Nenhum loop escolhido.")) << "empty library";

    loops.loadLoop ("Rock/A.ritmo");
    EXPECT_EQ (loops.renameCurrentLoop ("Rock", "  "), utf8 (u8"Digite o nome do loop."));
    EXPECT_EQ (loops.renameCurrentLoop ("", "X"), utf8 (u8"Escolha a categoria."));
    // Loop files and MIDI-loop folders share one set of names within a category, so both of these
    // are refused.
    EXPECT_EQ (loops.renameCurrentLoop ("Rock", "B"), alreadyInRock) << "a loop file";
    EXPECT_EQ (loops.renameCurrentLoop ("Rock", "Pasta"), alreadyInRock) << "a MIDI-loop folder";
    EXPECT_EQ (readLoop (b).padroes[0].notas.size(), 2u) << "B untouched";
    EXPECT_TRUE (a.existsAsFile());

    // A MIDI-loop folder renamed onto a loop file's name.
    loops.loadLoop ("Rock/Pasta");
    // "Pasta" is a folder and "A.ritmo" a file, so moving the folder to "Rock/A" would succeed on
    // disk. The name check has to look for both kinds.
    EXPECT_EQ (loops.renameCurrentLoop ("Rock", "A"), alreadyInRock);
    EXPECT_TRUE (loopsRoot().getChildFile ("Rock/Pasta").isDirectory());

    // Names differing only by case are two loops on this file system: neither replaces the other.
    const auto lower = writeLoop ("Rock", "b", { { 3.0, 2, 100 } });
    loops.loadLoop ("Rock/b.ritmo");
    // Differs only in case, like pop to Pop above, but here "B" exists as a loop of its own and
    // would be overwritten. This part relies on a file system that tells the two names apart.
    EXPECT_EQ (loops.renameCurrentLoop ("Rock", "B"), alreadyInRock);
    EXPECT_EQ (readLoop (b).padroes[0].notas.size(), 2u);
    EXPECT_EQ (readLoop (lower).padroes[0].notas.size(), 1u);

    // The file vanished behind the session's back.
    loops.loadLoop ("Rock/A.ritmo");
    // The session still has the loop open, so the failure appears only when the move is tried. The
    // message then ends with the full old path.
    ASSERT_TRUE (a.deleteFile());
    EXPECT_EQ (loops.renameCurrentLoop ("Rock", "Novo"),
               utf8 (u8"Não foi possível mudar o arquivo (está aberto em outro programa?):\n") + a.getFullPathName());
    EXPECT_FALSE (loopsRoot().getChildFile ("Rock/Novo.ritmo").exists());
}

//==============================================================================
TEST_F (GroovanaLoopEdit, DeletedLoopGoesToTheTrashAndTheNextOfItsCategoryLoads)
{
    const auto doomed = writeLoop ("Rock", "Apagar");
    writeLoop ("Rock", "Depois");
    writeLoop ("Reggae", "Unico");
    writeLoop (utf8 (u8"Forró"), "Primeiro");

    loops.loadLoop ("Rock/Apagar.ritmo");
    // Leaves a save pending, which must be neither written before the deletion nor carried out
    // afterwards, when it would bring the file back.
    loops.setTempo (200.0); // dropped with the loop
    ASSERT_TRUE (loops.deleteCurrentLoop());
    EXPECT_FALSE (doomed.exists());
    const auto trashed = trashedCopyOf (doomed);
    ASSERT_TRUE (trashed.existsAsFile()) << "in the trash with its .trashinfo";
    EXPECT_DOUBLE_EQ (readLoop (trashed).tempo, 120.0) << "the pending edit was not written";
    // "Depois" is the remaining loop of the same category, so it is preferred to loops in other
    // categories.
    EXPECT_EQ (loops.loopFilePath(), "Rock/Depois.ritmo");
    EXPECT_EQ (loops.getSaveCountdown(), -1);

    // The only loop of a category: the library's first loop follows.
    loops.loadLoop ("Reggae/Unico.ritmo");
    ASSERT_TRUE (loops.deleteCurrentLoop());
    // Reggae has no loop left. "Forró" comes before "Rock" in the library, so its loop is the one
    // loaded.
    EXPECT_EQ (loops.loopFilePath(), utf8 (u8"Forró/Primeiro.ritmo"));

    // A MIDI-loop folder goes whole.
    const auto folder = writeMidiLoop ("Rock", "Midi");
    loops.loadLoop ("Rock/Midi");
    ASSERT_TRUE (loops.deleteCurrentLoop());
    EXPECT_FALSE (folder.exists());
    // The folder is looked up in the trash by its original path and must still contain its MIDI
    // file.
    EXPECT_TRUE (trashedCopyOf (folder).getChildFile ("Levada 1.mid").existsAsFile());
    EXPECT_EQ (loops.loopFilePath(), "Rock/Depois.ritmo");
}

TEST_F (GroovanaLoopEdit, DeletingStopsTheLoopAndFailsWithoutALoopOrATrash)
{
    EXPECT_FALSE (loops.deleteCurrentLoop()) << "no loop loaded";

    const auto file = writeLoop ("Rock", "Fica", { { 0.0, 0, 100 } });
    loops.loadLoop ("Rock/Fica.ritmo");
    engine.prepare (48000.0, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer out;
    // The press only posts a command, so the block rendered next is what actually starts the loop.
    ASSERT_TRUE (engine.postPress (0));
    engine.render (buffer, {}, out);
    // The loop has to be playing here, or the check for a stop at the end would prove nothing.
    ASSERT_NE (engine.playState.load(), DrumEngine::stateStopped);

    // No trash can be made: a plain file stands where the trash folder goes.
    const auto trash = trashFolder();
    const auto aside = trash.getSiblingFile ("Trash-aside");
    // An existing trash is moved aside and not deleted, because other tests in the same process
    // may have put loops in it.
    if (trash.exists())
    {
        ASSERT_TRUE (trash.moveFileTo (aside));
    }
    // The data folder may not exist yet, and the file that blocks the trash needs it.
    ASSERT_TRUE (trash.getParentDirectory().createDirectory());
    ASSERT_TRUE (trash.replaceWithText ("not a folder"));

    loops.setTempo (99.0);
    EXPECT_FALSE (loops.deleteCurrentLoop());
    EXPECT_TRUE (file.existsAsFile());
    EXPECT_EQ (loops.loopFilePath(), "Rock/Fica.ritmo");
    // The failed deletion must not cancel the save, since the loop and its edit both remain.
    EXPECT_GT (loops.getSaveCountdown(), 0) << "the loop stays, and so does its pending edit";
    // A full delay is enough whatever was left of the countdown, so the edit must be on disk
    // afterwards.
    tick (LoopSession::saveDelayTicks);
    EXPECT_DOUBLE_EQ (readLoop (file).tempo, 99.0);

    engine.render (buffer, {}, out);
    // Playback stops even though the deletion failed. It takes this rendered block for the command
    // to show in the play state.
    EXPECT_EQ (engine.playState.load(), DrumEngine::stateStopped) << "the stop command was sent";

    // The blocking file goes first, so that the trash set aside can move back to its place.
    trash.deleteFile();
    if (aside.exists())
        aside.moveFileTo (trash);
}
