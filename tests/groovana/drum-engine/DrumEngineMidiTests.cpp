// MIDI input of the drum engine: sections, loop buttons, chokes and the hi-hat pedal model.
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

namespace groovana
{
namespace
{

using namespace groovana::test;

// A 48 kHz engine with a sounding layer on every pad. The counters add up over a whole test, so
// later checks in a test include the earlier hits.
struct GroovanaDrumEngineMidi : ::testing::Test
{
    void SetUp() override
    {
        engine.prepare (48000.0, 512);
        engine.setKit (makeKitForAllPads (makeConstantLayer (0.5f, 48000)));
        renderSilence (engine, 480000); // ten seconds in
    }

    void send (const juce::MidiMessage& m) { engine.handleMidi (m); }
    /** Lets audio time pass: the pedal is timed in rendered samples. */
    void advanceMs (double ms) { renderSilence (engine, (int) std::lround (ms * 48.0)); }
    void cc (int controller, int value) { send (juce::MidiMessage::controllerEvent (10, controller, value)); }
    void noteOn (int note, int velocity = 100) { send (juce::MidiMessage::noteOn (10, note, (juce::uint8) velocity)); }

    int triggers (const char* id) { return engine.pads[(size_t) pieceIndexForId (id)].triggerCount.load(); }

    DrumEngine engine;
};

TEST_F (GroovanaDrumEngineMidi, NotesPlayTheSectionShown)
{
    struct Case
    {
        int section;
        const char* played;
    };
    // One note, 42, is sent in all cases, and the section alone decides which pad it reaches. A
    // fresh engine for each case lets the counts start at 0.
    const Case cases[] = { { 0, "chimbal" }, { 1, "perc7" }, { 2, "fx7" } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.section);
        DrumEngine e;
        e.section = c.section;
        e.handleMidi (juce::MidiMessage::noteOn (10, 42, (juce::uint8) 100));

        // The open hi-hat is in the list because an open pedal redirects note 42 to it. Here no
        // pedal message has come, so it must stay at 0.
        for (const char* id : { "chimbal", "perc7", "fx7", "chimbal_aberto" })
            EXPECT_EQ (e.pads[(size_t) pieceIndexForId (id)].triggerCount.load(), std::strcmp (id, c.played) == 0 ? 1 : 0) << id;
    }

    // -1 means that no note has arrived yet.
    EXPECT_EQ (engine.lastNote.load(), -1);
    noteOn (38, 77);
    EXPECT_EQ (engine.lastNote.load(), 38);
    EXPECT_EQ (engine.lastNoteVelocity.load(), 77);
    // Note 38 belongs to pad 1, and the pad keeps the velocity as a fraction: 77 / 127 is about
    // 0.606.
    EXPECT_NEAR (engine.pads[1].lastVelocity.load(), 77.0f / 127.0f, 1e-6);
}

TEST_F (GroovanaDrumEngineMidi, NoteOffsAndZeroVelocityPlayNothing)
{
    send (juce::MidiMessage::noteOff (10, 36));
    // In MIDI a note-on with velocity 0 means note-off, so it must not play the pad. Both messages
    // still raise noteCount, while velocityCount leaves them out.
    noteOn (36, 0);
    EXPECT_EQ (triggers ("bumbo"), 0);
    EXPECT_EQ (engine.noteCount.load(), 2);
    EXPECT_EQ (engine.velocityCount.load(), 0);
}

TEST_F (GroovanaDrumEngineMidi, LoopButtonNoteWinsOverThePad)
{
    engine.loopButtonNotes[DrumEngine::tempoUpButton] = 36;
    noteOn (36);
    EXPECT_EQ (engine.tempoNudge.load(), 1);
    EXPECT_EQ (triggers ("bumbo"), 0);

    engine.loopButtonNotes[DrumEngine::tempoDownButton] = 36; // the first slot in order wins
    engine.loopButtonNotes[DrumEngine::tempoUpButton] = -1;
    noteOn (36);
    // The down button takes back the step that the up button added: 1 - 1 = 0.
    EXPECT_EQ (engine.tempoNudge.load(), 0);
}

TEST_F (GroovanaDrumEngineMidi, LoopButtonOnAControllerActsOnARiseThrough64)
{
    struct Case
    {
        std::vector<int> values;
        int actions;
    };
    // Only the step from below 64 to 64 or more acts. 100, 110 crosses once and then stays above;
    // 100, 0, 100 falls back in between and so acts twice; 63, 64 just crosses, and 10, 63 does
    // not reach it.
    const Case cases[] = { { { 100, 110 }, 1 }, { { 100, 0, 100 }, 2 }, { { 63, 64 }, 1 }, { { 10, 63 }, 0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.values.size());
        DrumEngine e;
        e.loopButtonCcs[DrumEngine::tempoUpButton] = 20;

        for (auto v : c.values)
            e.handleMidi (juce::MidiMessage::controllerEvent (10, 20, v));

        EXPECT_EQ (e.tempoNudge.load(), c.actions);
        EXPECT_EQ (e.lastCc.load(), 20);
        // Values that trigger no action are counted too.
        EXPECT_EQ (e.ccCount.load(), (int) c.values.size());
    }
}

TEST_F (GroovanaDrumEngineMidi, ChokeNoteAndPolyAftertouch)
{
    // Pad 10 is the crash that note 49 plays; note 60 is set to silence it.
    engine.pads[10].chokeNote = 60;
    noteOn (49); // crash
    renderSilence (engine, 10);
    ASSERT_EQ (engine.getNumActiveVoices(), 1);
    noteOn (60);
    EXPECT_LT (engine.getVoice (0).decayFactor, 1.0f);

    // The crash is still fading after these few samples and keeps voice 0, so the new hit is found
    // in voice 1.
    noteOn (38);
    renderSilence (engine, 10);
    send (juce::MidiMessage::aftertouchChange (10, 38, 0));
    EXPECT_EQ (engine.getVoice (1).decayFactor, 1.0f); // pressure 0 chokes nothing
    send (juce::MidiMessage::aftertouchChange (10, 38, 50));
    EXPECT_LT (engine.getVoice (1).decayFactor, 1.0f);
}

TEST_F (GroovanaDrumEngineMidi, PedalHysteresis)
{
    struct Step
    {
        int value;
        bool closed;
    };
    // The pedal closes at 64 and opens at 57; in between it keeps its state. So 60 and 58 stay
    // closed after 70, while 63 stays open after 57. One shared threshold would make a pedal
    // resting near it flicker.
    const Step steps[] = { { 0, false }, { 70, true }, { 60, true }, { 58, true }, { 57, false }, { 63, false }, { 64, true } };

    for (const auto& s : steps)
    {
        SCOPED_TRACE (s.value);
        cc (4, s.value);
        EXPECT_EQ (engine.pedalClosed.load(), s.closed);
        EXPECT_EQ (engine.pedalPosition.load(), s.value);
    }

    // All seven messages count, including those that leave the pedal open or closed as it was.
    EXPECT_EQ (engine.pedalEventCount.load(), 7);
}

TEST_F (GroovanaDrumEngineMidi, InvertedPedalAndNoteSource)
{
    engine.pedalInvert = true;
    cc (4, 127); // reads as 0: open
    EXPECT_FALSE (engine.pedalClosed.load());
    EXPECT_EQ (engine.pedalPosition.load(), 0);

    engine.pedalInvert = false;
    // From here note 44 is the pedal: note-on closes it and note-off opens it.
    engine.pedalSource = 1;
    engine.pedalNumber = 44;
    noteOn (44);
    EXPECT_TRUE (engine.pedalClosed.load());
    EXPECT_EQ (triggers ("chimbal_pedal"), 1); // fast close from a lift at 0 ms apart
    send (juce::MidiMessage::noteOff (10, 44));
    EXPECT_FALSE (engine.pedalClosed.load());
    cc (4, 0); // the controller no longer moves the pedal
    EXPECT_EQ (engine.pedalPosition.load(), 0);
    // The position would be 0 either way, so this count is what shows that the last controller was
    // ignored. The three events are the inverted controller, the note-on and the note-off.
    EXPECT_EQ (engine.pedalEventCount.load(), 3);
}

TEST_F (GroovanaDrumEngineMidi, ChickVelocityFollowsTheClosingSpeed)
{
    struct Case
    {
        int closeSound;
        double ms;
        int velocity;
    };
    // With close sound 0 the velocity falls as the closing gets slower: 127 at 10 ms, 118 at 40
    // ms, 26 at 149 ms and silence from 150 ms. Close sound 1 gives 100 even at 400 ms, and 2 is
    // silent even at 10 ms.
    const Case cases[] = { { 0, 40.0, 118 }, { 0, 10.0, 127 }, { 0, 149.0, 26 }, { 0, 150.0, 0 }, { 0, 400.0, 0 }, { 1, 400.0, 100 }, { 2, 10.0, 0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.ms);
        SCOPED_TRACE (c.closeSound);
        engine.pedalCloseSound = c.closeSound;
        // The engine is shared by all cases, so each one compares with the totals it started from.
        const auto before = triggers ("chimbal_pedal");
        const auto chicks = engine.chickCount.load();

        // 30 is also under the opening threshold, so the 70 below is a new closing, timed from
        // this lift.
        cc (4, 30); // lifted (≤ 44)
        advanceMs (c.ms);
        cc (4, 70);

        EXPECT_EQ (engine.lastChickVelocity.load(), c.velocity);
        EXPECT_EQ (engine.lastCloseMs.load(), (int) c.ms);
        // A closing counts here even when its velocity is 0 and no pad sounds.
        EXPECT_EQ (engine.chickCount.load(), chicks + 1);
        EXPECT_EQ (triggers ("chimbal_pedal"), before + (c.velocity > 0 ? 1 : 0));
        advanceMs (1000.0);
    }
}

TEST_F (GroovanaDrumEngineMidi, PedalSoundsOnlyInTheKitSectionAndWhenEnabled)
{
    engine.section = 1;
    cc (4, 30);
    advanceMs (40.0);
    cc (4, 70);
    // The closing is still measured outside the kit section (118 for 40 ms); only the pad stays
    // silent.
    EXPECT_EQ (engine.lastChickVelocity.load(), 118);
    EXPECT_EQ (triggers ("chimbal_pedal"), 0);

    engine.section = 0;
    engine.pedalEnabled = false;
    cc (4, 30);
    advanceMs (40.0);
    cc (4, 70);
    EXPECT_EQ (triggers ("chimbal_pedal"), 0);
}

TEST_F (GroovanaDrumEngineMidi, ClosedHiHatNoteWithThePedalOpenPlaysTheOpenHiHat)
{
    cc (4, 0);
    noteOn (42);
    EXPECT_EQ (triggers ("chimbal_aberto"), 1);
    EXPECT_EQ (triggers ("chimbal"), 0);

    cc (4, 127);
    noteOn (42);
    EXPECT_EQ (triggers ("chimbal"), 1);

    // With the pedal disabled, position 0 no longer redirects note 42, so the closed hi-hat gets
    // its second hit.
    engine.pedalEnabled = false;
    cc (4, 0);
    noteOn (42);
    EXPECT_EQ (triggers ("chimbal"), 2);
}

TEST_F (GroovanaDrumEngineMidi, NothingIsPassedThrough)
{
    OfflineRender r { engine };
    r.events = { { 5, juce::MidiMessage::noteOn (10, 36, (juce::uint8) 100) },
                 { 6, juce::MidiMessage::controllerEvent (1, 7, 100) },
                 { 7, juce::MidiMessage::pitchWheel (1, 100) } };
    r.run (128, 128);
    EXPECT_TRUE (r.midiOut.empty());
    // The note did reach its pad, so the empty MIDI output does not come from events that were
    // lost on the way in.
    EXPECT_EQ (triggers ("bumbo"), 1);
}

} // namespace
} // namespace groovana
