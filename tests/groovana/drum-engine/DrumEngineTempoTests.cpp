// Tempo choice and the external-instrument notes of the drum engine's output MIDI.
#include "EngineTestSupport.h"
#include "common/util/ExactlyEqual.h"

#include <gtest/gtest.h>

namespace groovana
{
namespace
{

using namespace groovana::test;

// Drives a DrumEngine block by block without an audio device, and checks where a tempo puts a hit
// and which MIDI the host receives. Kit and rhythm go in first, then a queued press or stop shows
// its effect in the render that follows. The helper here scans channel 0 for the first value that
// is not exactly zero; silence gives -1, which matches no expected position.
int firstSoundingSample (const juce::AudioBuffer<float>& out)
{
    for (int n = 0; n < out.getNumSamples(); ++n)
        if (! common::exactlyEqual (out.getSample (0, n), 0.0f))
            return n;

    return -1;
}

TEST (GroovanaDrumEngineTempo, BpmIsClampedNotTheSamplesPerBeat)
{
    struct Case
    {
        float loopTempo;
        double hostBpm;
        bool follow;
        int hitSample;
        float inUse;
    };
    // The last two rows tell playing speed from reported tempo: 1000 bpm plays at 400, so the hit
    // lands at 60 * 48000 / 400 = 7200, while tempoInUse still reads 1000.
    const Case cases[] = {
        { 120.0f, 0.0, true, 24000, 120.0f },   // no host tempo: the loop's
        { 120.0f, 90.0, false, 24000, 120.0f }, // host tempo ignored
        { 100.0f, 150.0, true, 19200, 150.0f }, // host tempo followed
        { 1000.0f, 0.0, true, 7200, 1000.0f },  // 400 bpm at most
        { 5.0f, 0.0, true, 144000, 5.0f },      // 20 bpm at least
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.loopTempo);
        DrumEngine engine;
        engine.prepare (48000.0, 512);
        engine.setKit (makeKit ({ { 0, { makeConstantLayer (0.5f) } } }));
        Rhythm rhythm;
        // A single hit at beat 1 makes its sample position equal the samples per beat.
        rhythm.padroes[0].notas = { { 1.0, 0, 127 } };
        engine.setRhythm (RhythmData::Ptr (new RhythmData (rhythm)));
        engine.loopTempo = c.loopTempo;
        engine.hostBpm = c.hostBpm;
        engine.followHostTempo = c.follow;
        engine.postPress (0);

        OfflineRender r { engine };
        // The length reaches past the slowest hit at 144000, and 441 divides none of the
        // positions, so each hit starts inside a block.
        const auto out = r.run (150000, 441);
        EXPECT_EQ (firstSoundingSample (out), c.hitSample);
        EXPECT_EQ (engine.tempoInUse.load(), c.inUse);
    }
}

TEST (GroovanaDrumEngineTempo, ExternalNotesStayInTheOutputForTheHost)
{
    DrumEngine engine;
    engine.prepare (48000.0, 256);
    Rhythm rhythm;
    rhythm.externo = true;
    rhythm.canal = 10;
    rhythm.forca = 90;
    rhythm.padroes[0].nota = 60;
    rhythm.padroes[1].nota = 62;
    engine.setRhythm (RhythmData::Ptr (new RhythmData (rhythm)));

    juce::AudioBuffer<float> block (2, 256);
    juce::MidiBuffer in, out;
    out.ensureSize (4096);

    auto eventsOf = [] (const juce::MidiBuffer& b)
    {
        std::vector<juce::MidiMessage> list;

        for (const auto meta : b)
            list.push_back (meta.getMessage());

        return list;
    };

    engine.postPress (0);
    engine.render (block, in, out);
    auto events = eventsOf (out); // what the host reads after the call
    ASSERT_EQ (events.size(), 1u);
    EXPECT_TRUE (events[0].isNoteOn());
    EXPECT_EQ (events[0].getChannel(), 10);
    EXPECT_EQ (events[0].getNoteNumber(), 60);
    EXPECT_EQ (events[0].getVelocity(), 90);

    // The test does not clear out itself, so an empty result means render dropped the earlier
    // note-on.
    engine.render (block, in, out);
    EXPECT_TRUE (eventsOf (out).empty()); // the next block starts clean

    engine.postStop();
    engine.render (block, in, out);
    events = eventsOf (out);
    ASSERT_EQ (events.size(), 1u);
    EXPECT_TRUE (events[0].isNoteOff());
    EXPECT_EQ (events[0].getNoteNumber(), 60);
}

} // namespace
} // namespace groovana
