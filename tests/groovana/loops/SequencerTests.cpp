// The loop sequencer and the metronome, rendered offline.
#include "groovana/drum-engine/EngineTestSupport.h"
#include "groovana/rhythm/RhythmFile.h"

#include <gtest/gtest.h>

#include <thread>

namespace groovana
{
namespace
{

using namespace groovana::test;

constexpr int samplesPerBeat = 24000; // 120 bpm at 48 kHz

// An onset is the first sample above a small threshold after at least 500 quiet samples (a
// hard-panned pad leaks about 1e-17 into the other side; a click crosses zero many times).
std::vector<int> onsets (const juce::AudioBuffer<float>& out, int channel, int offset = 0)
{
    constexpr float threshold = 1.0e-4f;
    std::vector<int> result;
    int lastLoud = -1000;

    for (int n = 0; n < out.getNumSamples(); ++n)
    {
        if (std::abs (out.getSample (channel, n)) > threshold)
        {
            if (n - lastLoud > 500)
                result.push_back (offset + n);

            lastLoud = n;
        }
    }

    return result;
}

struct GroovanaSequencer : ::testing::Test
{
    void SetUp() override
    {
        engine.prepare (48000.0, 512);
        engine.followHostTempo = false;
        engine.loopTempo = 120.0f;

        // Pad 0 sounds on the left only, pad 1 on the right only: short blocks of DC.
        engine.setKit (makeKitForAllPads (makeConstantLayer (0.5f, 100)));
        engine.pads[0].pan = -1.0f;
        engine.pads[1].pan = 1.0f;
    }

    void use (const Rhythm& r) { engine.setRhythm (RhythmData::Ptr (new RhythmData (r))); }

    /** Renders the next samples in odd blocks; onsets are in absolute samples. */
    juce::AudioBuffer<float> play (int samples)
    {
        OfflineRender r { engine };
        r.events = events;
        const auto out = r.run (samples, std::vector<int> { 441, 37, 1000 });
        leftOnsets = onsets (out, 0, rendered);
        rightOnsets = onsets (out, 1, rendered);
        midiOut.clear();

        for (const auto& [at, m] : r.midiOut)
            midiOut.emplace_back (rendered + at, m);

        rendered += samples;
        return out;
    }

    DrumEngine engine;
    int rendered = 0;
    std::vector<std::pair<int, juce::MidiMessage>> events; // relative to the next play()
    std::vector<int> leftOnsets, rightOnsets;
    std::vector<std::pair<int, juce::MidiMessage>> midiOut;
};

TEST_F (GroovanaSequencer, HitsLandOnTheirBeatSample)
{
    Rhythm r;
    r.padroes[0].notas = { { 0.0, 0, 100 }, { 0.5, 0, 100 }, { 1.0, 0, 100 }, { 2.25, 0, 100 }, { 3.75, 0, 100 } };
    use (r);
    engine.postPress (0);
    play (2 * 4 * samplesPerBeat);

    std::vector<int> expected;

    for (int bar = 0; bar < 2; ++bar)
        for (double t : { 0.0, 0.5, 1.0, 2.25, 3.75 })
            expected.push_back ((int) std::lround ((bar * 4 + t) * samplesPerBeat));

    EXPECT_EQ (leftOnsets, expected);
    EXPECT_EQ (engine.playState.load(), DrumEngine::statePlaying);
    EXPECT_EQ (engine.currentPart.load(), 0);
    EXPECT_EQ (engine.partLengthBeats.load(), 4.0f);
}

TEST_F (GroovanaSequencer, SameSamplesInOneBlockAsInMany)
{
    Rhythm r;
    r.metronomo = true;
    r.padroes[0].notas = { { 0.0, 0, 100 }, { 0.33, 1, 90 }, { 1.7, 0, 60 } };
    auto renderWith = [&] (std::vector<int> blocks)
    {
        DrumEngine e;
        e.prepare (44100.0, 512);
        e.followHostTempo = false;
        e.loopTempo = 133.0f;
        e.metronomeOn = true;
        e.setKit (makeKitForAllPads (makeSineLayer (300.0, 5000)));
        e.setRhythm (RhythmData::Ptr (new RhythmData (r)));
        e.postPress (0);
        OfflineRender o { e };
        return o.run (30000, blocks);
    };

    const auto whole = renderWith ({ 30000 });
    const auto pieces = renderWith ({ 7, 128, 999, 4097 });

    for (int ch = 0; ch < 2; ++ch)
        for (int n = 0; n < 30000; ++n)
            ASSERT_EQ (whole.getSample (ch, n), pieces.getSample (ch, n)) << ch << " " << n;
}

TEST_F (GroovanaSequencer, FinalStartsAtTheNextBarLineAndStopsAtItsEnd)
{
    Rhythm r;
    r.padroes[0].notas = { { 0.0, 0, 100 } };
    r.padroes[12].notas = { { 0.0, 1, 100 } };
    use (r);
    engine.postPress (0);
    play (36000); // beat 1.5
    engine.postPress (12);
    play (1);
    EXPECT_EQ (engine.nextPart.load(), 12);
    play (200000);

    EXPECT_EQ (rightOnsets, std::vector<int> { 4 * samplesPerBeat });
    EXPECT_TRUE (leftOnsets.empty()); // no second groove bar
    EXPECT_EQ (engine.playState.load(), DrumEngine::stateStopped);
    EXPECT_EQ (engine.currentPart.load(), -1);
}

TEST_F (GroovanaSequencer, FillStartsAtTheSameBeatAndTheGrooveReturns)
{
    Rhythm r;
    r.padroes[0].notas = { { 0.0, 0, 100 }, { 2.0, 0, 100 } };
    r.padroes[8].notas = { { 0.0, 1, 100 }, { 1.0, 1, 100 }, { 2.0, 1, 100 }, { 3.0, 1, 100 } };
    use (r);
    engine.postPress (0);
    play (132000); // beat 5.5: 1.5 into the second bar
    engine.postPress (8);
    play (120000);

    // The fill is entered at 1.5: its hits at 2 and 3 play, then the groove returns at the bar.
    EXPECT_EQ (rightOnsets, (std::vector<int> { 6 * samplesPerBeat, 7 * samplesPerBeat }));
    EXPECT_EQ (leftOnsets, (std::vector<int> { 8 * samplesPerBeat, 10 * samplesPerBeat }));
    EXPECT_EQ (engine.currentPart.load(), 0);
}

TEST_F (GroovanaSequencer, GrooveChangesAtTheBarAndPressingTheCurrentOneCancels)
{
    Rhythm r;
    r.padroes[0].notas = { { 0.0, 0, 100 } };
    r.padroes[1].notas = { { 0.0, 1, 100 } };
    use (r);
    engine.postPress (0);
    play (10000);
    engine.postPress (1);
    play (10000);
    EXPECT_EQ (engine.nextPart.load(), 1);
    engine.postPress (0);
    play (10000);
    EXPECT_EQ (engine.nextPart.load(), -1);
    play (100000);
    EXPECT_TRUE (rightOnsets.empty());

    engine.postPress (1);
    play (200000);
    EXPECT_EQ (rightOnsets.front(), 2 * 4 * samplesPerBeat);
    EXPECT_EQ (engine.currentPart.load(), 1);
}

TEST_F (GroovanaSequencer, PartsWithoutContentAreNotPlayed)
{
    Rhythm r;
    r.padroes[0].notas = { { 0.0, 0, 100 } };
    use (r);
    engine.postPress (3);
    play (1000);
    EXPECT_EQ (engine.playState.load(), DrumEngine::stateStopped);
    engine.postPress (0);
    engine.postPress (9); // an empty fill
    play (1000);
    EXPECT_EQ (engine.currentPart.load(), 0);
    engine.postStop();
    play (1000);
    EXPECT_EQ (engine.playState.load(), DrumEngine::stateStopped);
}

TEST_F (GroovanaSequencer, CountInClicksThenRecordsHits)
{
    Rhythm r;
    r.padroes[0].compassos = 2;
    use (r);
    engine.pads[0].pan = 0.0f;
    engine.postRecord (0);
    events = { { (int) std::lround (3.4 * samplesPerBeat), juce::MidiMessage::noteOn (10, 36, (juce::uint8) 90) },  // beat -0.6
               { (int) std::lround (3.7 * samplesPerBeat), juce::MidiMessage::noteOn (10, 38, (juce::uint8) 100) }, // beat -0.3
               { 5 * samplesPerBeat, juce::MidiMessage::noteOn (10, 42, (juce::uint8) 80) } };                      // beat 1
    engine.setKit (makeKit ({}));                                                                                   // no sounds: only the click is heard
    const auto out = play (6 * samplesPerBeat);

    // A click starts at phase 0: its first sample is silent, the sound begins one sample later.
    EXPECT_EQ (leftOnsets, (std::vector<int> { 1, 24001, 48001, 72001, 96001, 120001 }));

    auto peakAfter = [&] (int at)
    { return out.getMagnitude (0, at, 200); };
    const auto level = 0.35f * std::pow (10.0f, -6.0f / 20.0f);
    EXPECT_NEAR (peakAfter (0), level, level * 0.02); // accent on -4
    EXPECT_NEAR (peakAfter (24000), level * 0.65f, level * 0.02);
    EXPECT_NEAR (peakAfter (96000), level, level * 0.02); // bar line while recording
    EXPECT_TRUE (engine.recording.load());

    DrumEngine::RecordedHit hits[8];
    const auto count = engine.popRecordedHits (hits, 8);
    ASSERT_EQ (count, 2);
    EXPECT_NEAR (hits[0].beat, 7.7, 1e-9);
    EXPECT_EQ (hits[0].pad, 1);
    EXPECT_EQ (hits[0].velocity, 100);
    EXPECT_EQ (hits[0].part, 0);
    EXPECT_EQ (hits[0].kind, 1);
    EXPECT_NEAR (hits[1].beat, 1.0, 1e-9);
    EXPECT_EQ (hits[1].pad, 3);

    // Recording a groove repeats it; stopping the recording keeps the groove playing.
    events.clear();
    play (8 * samplesPerBeat);
    EXPECT_EQ (engine.currentPart.load(), 0);
    engine.postStopRecording();
    play (100);
    EXPECT_FALSE (engine.recording.load());
    EXPECT_EQ (engine.playState.load(), DrumEngine::statePlaying);
    play (8 * samplesPerBeat);
    EXPECT_EQ (engine.playState.load(), DrumEngine::stateStopped); // the part is still empty: it does not repeat
}

TEST_F (GroovanaSequencer, AfterTheCountInTheDownbeatAndItsAccentSoundOnTheirSamples)
{
    // Whole and fractional samples per beat: the count-in may end past beat 0 by part of a sample.
    struct Case
    {
        double rate, bpm;
    };

    for (const auto c : { Case { 48000.0, 120.0 }, Case { 48000.0, 97.3 }, Case { 48000.0, 110.0 }, Case { 44100.0, 110.0 }, Case { 44100.0, 140.0 } })
    {
        SCOPED_TRACE (juce::String (c.rate) + " Hz, " + juce::String (c.bpm) + " bpm");
        DrumEngine e;
        e.prepare (c.rate, 512);
        e.followHostTempo = false;
        e.loopTempo = c.bpm;
        e.setKit (makeKitForAllPads (makeConstantLayer (0.5f, 100)));
        e.pads[0].pan = -1.0f; // the hits on the left only; the click on both sides
        Rhythm r;
        r.padroes[0].notas = { { 0.0, 0, 127 }, { 1.5, 0, 127 } };
        e.setRhythm (RhythmData::Ptr (new RhythmData (r)));
        e.postRecord (0);

        const auto spb = c.rate * 60.0 / c.bpm;
        auto sampleOf = [&] (double beat) // beat 0 is one bar after the start
        { return (int) std::ceil ((beat + 4.0) * spb - 1.0e-6); };
        OfflineRender o { e };
        const auto out = o.run (sampleOf (7.75), std::vector<int> { 441, 37, 1000 });

        juce::AudioBuffer<float> pads (1, out.getNumSamples());
        pads.copyFrom (0, 0, out, 0, 0, out.getNumSamples());
        pads.addFrom (0, 0, out, 1, 0, out.getNumSamples(), -1.0f);
        EXPECT_EQ (onsets (pads, 0), (std::vector<int> { sampleOf (0.0), sampleOf (1.5), sampleOf (4.0), sampleOf (5.5) }));

        // A click's first sample is silent; the accent is the louder one, on every bar line.
        std::vector<int> clicks, accents, heardAccents;
        for (int beat = -4; beat < 8; ++beat)
        {
            clicks.push_back (sampleOf (beat) + 1);
            if ((beat + 4) % 4 == 0)
                accents.push_back (sampleOf (beat) + 1);
        }

        const auto heard = onsets (out, 1);
        EXPECT_EQ (heard, clicks);
        const auto level = 0.35f * std::pow (10.0f, -6.0f / 20.0f);
        for (const auto at : heard)
            if (out.getMagnitude (1, at, 200) > 0.8f * level)
                heardAccents.push_back (at);
        EXPECT_EQ (heardAccents, accents);
    }
}

TEST_F (GroovanaSequencer, StopRecordingInTheCountInOrOnAFillStops)
{
    Rhythm r;
    r.padroes[0].notas = { { 0.0, 0, 100 } };
    r.padroes[8].notas = { { 0.0, 0, 100 } };
    use (r);

    for (int part : { 0, 8 })
    {
        SCOPED_TRACE (part);
        engine.postRecord (part);
        play (part == 0 ? 1000 : 5 * samplesPerBeat);
        engine.postStopRecording();
        play (100);
        EXPECT_EQ (engine.playState.load(), DrumEngine::stateStopped);
    }

    engine.postRecord (0);
    play (5 * samplesPerBeat);
    engine.postStopRecording();
    play (100);
    EXPECT_EQ (engine.playState.load(), DrumEngine::statePlaying);
}

TEST_F (GroovanaSequencer, LevelsFromALoopFileCannotMakeTheOutputInfinite)
{
    const auto r = rhythmFromVar (juce::JSON::parse (R"({"metronomoDb": 1000, "volumesPads": {"bumbo": 1000},
        "padroes": {"A": {"notas": [{"t": 0, "pad": "bumbo"}, {"t": 0.5, "pad": "bumbo"}]}}})"));
    use (r);
    engine.metronomeDb = r.metronomoDb; // as the loop session publishes it
    engine.metronomeOn = true;
    engine.postPress (0);
    const auto out = play (samplesPerBeat);

    bool allFinite = true;
    for (int c = 0; c < out.getNumChannels(); ++c)
        for (int n = 0; n < out.getNumSamples(); ++n)
            allFinite = allFinite && std::isfinite (out.getSample (c, n));

    EXPECT_TRUE (allFinite);
    EXPECT_EQ (leftOnsets.size(), 2u) << "the hits and the click still sound";
}

TEST_F (GroovanaSequencer, MetronomeClicksEveryBeatWhenOn)
{
    Rhythm r;
    r.compasso = 3;
    r.padroes[0].notas = { { 0.5, 0, 100 } };
    use (r);
    engine.setKit (makeKit ({}));
    engine.metronomeOn = true;
    engine.postPress (0);
    const auto out = play (4 * samplesPerBeat);
    EXPECT_EQ (leftOnsets, (std::vector<int> { 1, 24001, 48001, 72001 }));
    EXPECT_GT (out.getMagnitude (0, 72000, 200), out.getMagnitude (0, 24000, 200)); // bar accent

    // Pitch of the click from its zero crossings over 1000 samples: 1760 Hz accented, 1320 Hz not.
    auto crossings = [&] (int from)
    {
        int count = 0;

        for (int n = from + 2; n < from + 1001; ++n)
            count += (out.getSample (0, n - 1) < 0.0f) != (out.getSample (0, n) < 0.0f) ? 1 : 0;

        return count;
    };

    EXPECT_NEAR (crossings (72000), 2.0 * 1760.0 * 1000.0 / 48000.0, 2.0);
    EXPECT_NEAR (crossings (24000), 2.0 * 1320.0 * 1000.0 / 48000.0, 2.0);

    engine.metronomeOn = false;
    play (4 * samplesPerBeat);
    EXPECT_EQ (leftOnsets.size(), 1u); // the last click of the previous render may still ring
}

TEST_F (GroovanaSequencer, ExternalLoopWaitsForTheHostsBar)
{
    Rhythm r;
    r.externo = true;
    r.canal = 3;
    r.forca = 200; // clamped by the reader; the engine sends at most 127
    r.padroes[0].nota = 60;
    r.padroes[8].nota = 61;
    use (r);
    engine.hostPlaying = true;
    engine.hostPpq = 5.0;
    engine.hostQuarterNotesPerBar = 4.0;
    engine.postPress (0);
    play (1);
    EXPECT_EQ (engine.playState.load(), DrumEngine::stateWaiting);
    play (4 * samplesPerBeat);

    ASSERT_EQ (midiOut.size(), 1u);
    EXPECT_EQ (midiOut[0].first, 3 * samplesPerBeat);
    EXPECT_TRUE (midiOut[0].second.isNoteOn());
    EXPECT_EQ (midiOut[0].second.getChannel(), 3);
    EXPECT_EQ (midiOut[0].second.getNoteNumber(), 60);
    EXPECT_EQ (midiOut[0].second.getVelocity(), 127);

    // A fill of an external loop waits for the bar; its note replaces the groove's.
    engine.postPress (8);
    play (4 * samplesPerBeat);
    ASSERT_EQ (midiOut.size(), 2u);
    EXPECT_TRUE (midiOut[0].second.isNoteOff());
    EXPECT_EQ (midiOut[0].second.getNoteNumber(), 60);
    EXPECT_EQ (midiOut[1].second.getNoteNumber(), 61);
    EXPECT_EQ (midiOut[1].first, 7 * samplesPerBeat); // the groove started at 3 beats, its next bar
}

TEST_F (GroovanaSequencer, ExternalFillsAtTheBarKeepTheLoopOnItsGrid)
{
    // At 97.3 bpm a bar line falls between samples: each fill starts on the first sample at or
    // after the groove's inner bar line, and after many fills the notes are still on their samples.
    Rhythm r;
    r.externo = true;
    r.padroes[0].nota = 60;
    r.padroes[0].compassos = 2;
    r.padroes[8].nota = 61;
    use (r);
    engine.loopTempo = 97.3;
    const auto spb = 48000.0 * 60.0 / 97.3;
    auto barSample = [&] (int bar)
    { return (int) std::ceil (bar * 4 * spb - 1.0e-6); };

    std::vector<std::pair<int, int>> expected { { 0, 60 } }, heard; // sample, note
    auto listen = [&] (int untilSample)
    {
        play (untilSample - rendered);
        for (const auto& [at, m] : midiOut)
            if (m.isNoteOn())
                heard.push_back ({ at, m.getNoteNumber() });
    };

    engine.postPress (0);
    for (int bar = 0; bar < 24; bar += 2)
    {
        // Pressed in the groove's first bar, the fill plays its second one, then the groove again.
        listen ((int) std::floor ((bar * 4 + 2.5) * spb));
        engine.postPress (8);
        expected.push_back ({ barSample (bar + 1), 61 });
        expected.push_back ({ barSample (bar + 2), 60 });
    }

    listen (barSample (25));
    EXPECT_EQ (heard, expected);
}

TEST_F (GroovanaSequencer, NewRhythmWhilePlayingKeepsTheStateAndFindsTheNextHit)
{
    Rhythm r;
    r.padroes[0].notas = { { 0.0, 0, 100 }, { 2.0, 0, 100 } };
    use (r);
    engine.postPress (0);
    play (30000); // beat 1.25

    Rhythm edited = r;
    edited.padroes[0].notas = { { 0.0, 1, 100 }, { 1.0, 1, 100 }, { 3.0, 1, 100 } };
    use (edited);
    play (4 * samplesPerBeat);
    EXPECT_TRUE (leftOnsets.empty() || leftOnsets.front() >= 4 * samplesPerBeat);
    EXPECT_EQ (rightOnsets, (std::vector<int> { 3 * samplesPerBeat, 4 * samplesPerBeat, 5 * samplesPerBeat }));
    EXPECT_EQ (engine.playState.load(), DrumEngine::statePlaying);
    EXPECT_TRUE (engine.hasRetiredRhythm());
    engine.freeRetired();
    EXPECT_FALSE (engine.hasRetiredRhythm());
}

TEST_F (GroovanaSequencer, SwappingRhythmsWhileRenderingOnAnotherThread)
{
    std::atomic<bool> done { false };
    std::thread audio ([&]
                       {
        juce::AudioBuffer<float> block (2, 128);
        juce::MidiBuffer in, out;
        out.ensureSize (4096);

        while (! done)
        {
            engine.postPress (0);
            engine.render (block, in, out);
        } });

    for (int i = 0; i < 300; ++i)
    {
        Rhythm r;
        r.compasso = 2 + i % 6;
        r.padroes[0].compassos = 1 + i % 3;

        for (int h = 0; h < 20; ++h)
            r.padroes[0].notas.push_back ({ h * 0.25, h % 36, 100 });

        use (r);
        engine.freeRetired();
        std::this_thread::sleep_for (std::chrono::microseconds (100));
    }

    done = true;
    audio.join();
    engine.freeRetired();
    SUCCEED();
}

} // namespace
} // namespace groovana
