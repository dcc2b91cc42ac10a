// Loops played through the processor as a host plays them, at tempos whose beat is and is not a
// whole number of samples: every hit and click of a long performance (repeats, groove changes at
// a part's end and at an inner bar line, a fill and its return, a tempo change from the phone in
// the middle of a part, "Final") lands once, on the first sample at or after its exact time.
// The exact times come from the test's own tempo map, in double.
#include "PluginTestSupport.h"

#include "common/util/AudioWriter.h"
#include "groovana/plugin/GroovanaProcessor.h"
#include "groovana/rhythm/RhythmFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

using namespace groovana;

namespace
{
// Each pad plays a short constant burst of its own size; sizes are powers of four, so the step
// at an onset tells which pads started on that sample, and how many times each.
constexpr double unit = 1.0 / 256.0;
constexpr int burstSamples = 64;

struct PadCode
{
    int pad;
    int units;
};
const PadCode kick { 0, 1 }, snare { 1, 4 }, tom { 7, 16 }, crash { 10, 64 };

bool writeBurst (const juce::File& file, int units)
{
    file.getParentDirectory().createDirectory();
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    if (! stream->openedOk())
        return false;

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (common::createWriterFor (wav, stream.get(), 48000.0, 1, 16, {}, 0));
    if (writer == nullptr)
        return false;
    stream.release();

    juce::AudioBuffer<float> burst (1, burstSamples);
    juce::FloatVectorOperations::fill (burst.getWritePointer (0), (float) (units * unit), burstSamples);
    return writer->writeFromAudioSampleBuffer (burst, 0, burstSamples);
}

/** Beats and samples under a tempo that changes at chosen samples. */
struct TempoMap
{
    struct Segment
    {
        juce::int64 sample;
        double beat;
        double samplesPerBeat;
    };

    TempoMap (double rate, double bpm) :
        sampleRate (rate), segments { { 0, 0.0, rate * 60.0 / bpm } } {}

    void change (juce::int64 sample, double bpm) { segments.push_back ({ sample, beatAt (sample), sampleRate * 60.0 / bpm }); }

    double beatAt (juce::int64 sample) const
    {
        auto s = segments.front();
        for (const auto& seg : segments)
            if (seg.sample <= sample)
                s = seg;
        return s.beat + (double) (sample - s.sample) / s.samplesPerBeat;
    }

    double sampleAt (double beat) const
    {
        auto s = segments.front();
        for (const auto& seg : segments)
            if (seg.beat <= beat)
                s = seg;
        return (double) s.sample + (beat - s.beat) * s.samplesPerBeat;
    }

    juce::int64 firstSampleAtOrAfter (double beat) const { return (juce::int64) std::ceil (sampleAt (beat) - 1.0e-6); }

    double sampleRate;
    std::vector<Segment> segments;
};

enum Part
{
    grooveA = 0,
    grooveB = 1,
    fill1 = 8,
    ending = 12
};

/** One part as it sounds: from its start (a global beat), its hits from `from` up to `until`. */
struct Played
{
    int part;
    double start, from, until;
};

struct Action
{
    juce::int64 sample;
    int part;     // pressed, or -1
    double tempo; // set from the phone when above 0
};

struct Row
{
    double rate, bpm;
    int beatsPerBar;
    const char* tempoCommand;
    double newBpm;
};

void PrintTo (const Row& row, std::ostream* out)
{
    *out << row.rate << " Hz, " << row.bpm << " bpm, " << row.beatsPerBar << " beats, then " << row.tempoCommand;
}

struct GroovanaLoopTiming : public ::testing::TestWithParam<Row>
{
    test::TempHome home;
};

Rhythm makeLoop (const Row& row)
{
    const double n = row.beatsPerBar;
    Rhythm r;
    r.name = "Tempo";
    r.category = "Pop";
    r.tempo = row.bpm;
    r.compasso = row.beatsPerBar;
    r.metronomo = true;

    auto add = [&] (int part, double t, PadCode pad)
    { r.padroes[(size_t) part].notas.push_back ({ t, pad.pad, 127 }); };

    // A: one bar, with a triplet and a hit less than a sample before its end.
    for (auto [t, pad] : { std::pair { 0.0, kick }, { 0.5, tom }, { 1.0, snare }, { 2.0 + 1.0 / 3.0, kick }, { n - 1.75, tom }, { n - 0.25, snare }, { n - 1.0e-5, crash } })
        add (grooveA, t, pad);

    // B: two bars; a change at its inner bar line never plays its hit on that line.
    r.padroes[grooveB].compassos = 2;
    for (auto [t, pad] : { std::pair { 0.0, kick }, { 0.0, crash }, { 0.75, snare }, { n, kick }, { n + 1.5, tom }, { 2.0 * n - 0.5, snare } })
        add (grooveB, t, pad);

    for (auto [t, pad] : { std::pair { 0.0, snare }, { 1.0, tom }, { 2.0, snare }, { 2.5, tom }, { n - 0.5, snare } })
        add (fill1, t, pad);

    for (auto [t, pad] : { std::pair { 0.0, crash }, { 0.0, kick }, { 1.0, snare } })
        add (ending, t, pad);

    for (auto& part : r.padroes)
        std::stable_sort (part.notas.begin(), part.notas.end(), [] (const RhythmHit& a, const RhythmHit& b)
                          { return a.t < b.t; });
    return r;
}

TEST_P (GroovanaLoopTiming, EveryHitAndClickOnItsSampleThroughALongPerformance)
{
    const auto row = GetParam();
    const double n = row.beatsPerBar;

    for (auto pad : { kick, snare, tom, crash })
        ASSERT_TRUE (writeBurst (home.audioFolder().getChildFile ("Acustico").getChildFile (pieceTable[(size_t) pad.pad].folder).getChildFile ("som.wav"), pad.units));

    const auto loop = makeLoop (row);
    ASSERT_TRUE (writeRhythmFile (loop, home.audioFolder().getChildFile ("Loops/Pop/Tempo.ritmo")));

    auto p = std::make_unique<GroovanaProcessor>();
    ASSERT_TRUE (tra::test::pumpUntil ([&]
                                       { return ! p->getSession().isLoading() && ! p->getSession().isKitThreadBusy() && p->getSession().getCurrentKit() != nullptr; },
                                       20000));
    ASSERT_EQ (p->getLoopSession().loopFilePath(), "Pop/Tempo.ritmo");
    auto& engine = p->getEngine();
    engine.followHostTempo = false; // the loop's own tempo under a host at 120 bpm

    // Pads hard left: the left channel minus the right one is the pads, the right one the click.
    for (auto pad : { kick, snare, tom, crash })
        engine.pads[(size_t) pad.pad].pan = -1.0f;

    // The performance, bar by bar, with what the test expects to hear.
    TempoMap tempo (row.rate, row.bpm);
    std::vector<Action> actions;
    std::vector<Played> played;
    auto press = [&] (double beat, int part)
    { actions.push_back ({ (juce::int64) std::floor (tempo.sampleAt (beat)), part, 0.0 }); };
    auto play = [&] (int part, int bar, int bars)
    { played.push_back ({ part, bar * n, 0.0, bars * n }); };

    actions.push_back ({ 0, grooveA, 0.0 });
    for (int bar = 0; bar < 50; ++bar)
        play (grooveA, bar, 1);
    press (20 * n + 1.3, grooveB); // and taken back: A repeats
    press (20 * n + 1.7, grooveA);
    press (49 * n + 1.3, grooveB); // at A's end
    play (grooveB, 50, 2);
    play (grooveB, 52, 1); // cut at its inner bar line
    press (52 * n + 1.3, grooveA);

    int bar = 53;
    for (int change = 0; change < 20; ++change, bar += 2)
    {
        if (change == 10)
        {
            // The tempo from the phone in the middle of A's bar.
            const auto at = (juce::int64) std::floor (tempo.sampleAt (bar * n + 0.6));
            actions.push_back ({ at, -1, row.newBpm });
            tempo.change (at, row.newBpm);
        }

        play (grooveA, bar, 1);
        press (bar * n + 1.3, grooveB);
        play (grooveB, bar + 1, 1);
        press ((bar + 1) * n + 1.3, grooveA); // at B's inner bar line
    }

    play (grooveA, bar, 1);
    press (bar * n + 1.3, grooveB);
    play (grooveB, bar + 1, 2);

    // The fill, pressed 1.4 beats into B's second bar, enters there and returns to B.
    const auto fillPress = (juce::int64) std::floor (tempo.sampleAt ((bar + 4) * n + 1.4));
    actions.push_back ({ fillPress, fill1, 0.0 });
    const auto entry = tempo.beatAt (fillPress) - (bar + 4) * n;
    played.push_back ({ grooveB, (bar + 3) * n, 0.0, n + entry });
    played.push_back ({ fill1, (bar + 4) * n, entry, n });
    play (grooveB, bar + 5, 2);
    play (grooveB, bar + 7, 1);
    press ((bar + 7) * n + 1.3, ending);
    play (ending, bar + 8, 1);
    const auto endBeat = (bar + 9) * n;

    std::sort (actions.begin(), actions.end(), [] (const Action& a, const Action& b)
               { return a.sample < b.sample; });

    std::map<juce::int64, int> expectedHits; // sample -> the sum of the pads' units
    for (const auto& pl : played)
        for (const auto& hit : loop.padroes[(size_t) pl.part].notas)
            if (hit.t >= pl.from - 1.0e-7 && hit.t < pl.until - 1.0e-7)
                for (auto pad : { kick, snare, tom, crash })
                    if (pad.pad == hit.pad)
                        expectedHits[tempo.firstSampleAtOrAfter (pl.start + hit.t)] += pad.units;

    std::vector<std::pair<juce::int64, bool>> expectedClicks; // the click's first audible sample, accent
    for (int beat = 0; beat < (int) std::lround (endBeat); ++beat)
        expectedClicks.push_back ({ tempo.firstSampleAtOrAfter (beat) + 1, beat % row.beatsPerBar == 0 });

    // Blocks of changing sizes that also end one sample before, on and one after part changes.
    std::vector<juce::int64> cuts;
    for (size_t i = 1; i < played.size(); ++i)
        cuts.push_back (tempo.firstSampleAtOrAfter (played[i].start) + (juce::int64) (i % 3) - 1);
    std::sort (cuts.begin(), cuts.end());

    const auto total = tempo.firstSampleAtOrAfter (endBeat + 2.0 * n);
    constexpr int maxBlock = 4096;
    p->prepareToPlay (row.rate, maxBlock);
    test::FixedPlayHead head;
    head.info.setBpm (120.0);
    head.info.setTimeSignature (juce::AudioPlayHead::TimeSignature { row.beatsPerBar, row.beatsPerBar == 6 ? 8 : 4 });
    head.info.setIsPlaying (true);
    p->setPlayHead (&head);

    juce::AudioBuffer<float> buffer (2, maxBlock);
    juce::MidiBuffer midi;
    midi.ensureSize (4096);
    const int sizes[] = { 512, 441, 37, 1000, 1, 4096, 256, 2047 };
    size_t nextAction = 0, nextCut = 0, block = 0;
    std::map<juce::int64, int> hits;
    std::vector<std::pair<juce::int64, bool>> clicks;
    const auto clickLevel = 0.35f * std::pow (10.0f, -6.0f / 20.0f);
    float previousPads = 0.0f;
    juce::int64 lastLoudClick = -100000, clickPeakUntil = -1;
    float clickPeak = 0.0f;
    auto finishClick = [&]
    {
        if (! clicks.empty())
            clicks.back().second = clickPeak > 0.8f * clickLevel;
    };

    for (juce::int64 done = 0; done < total;)
    {
        for (; nextAction < actions.size() && actions[nextAction].sample == done; ++nextAction)
        {
            if (actions[nextAction].part >= 0)
                ASSERT_TRUE (engine.postPress (actions[nextAction].part));
            else
            {
                p->getRemote().handleCommand (juce::JSON::parse (row.tempoCommand));
                engine.freeRetired(); // as the processor's timer does
            }
        }

        while (nextCut < cuts.size() && cuts[nextCut] <= done)
            ++nextCut;

        auto size = (juce::int64) sizes[block++ % std::size (sizes)];
        size = std::min ({ size, total - done, nextAction < actions.size() ? actions[nextAction].sample - done : size, nextCut < cuts.size() ? cuts[nextCut] - done : size });
        buffer.setSize (2, (int) size, false, false, true);
        midi.clear();
        head.info.setPpqPosition ((double) done / row.rate * 2.0);
        p->processBlock (buffer, midi);

        for (int i = 0; i < (int) size; ++i)
        {
            const auto at = done + i;
            const auto right = buffer.getSample (1, i);
            const auto pads = buffer.getSample (0, i) - right;

            if (pads - previousPads > (float) (unit / 2))
                hits[at] += (int) std::lround ((pads - previousPads) / std::sqrt (2.0) / unit);
            previousPads = pads;

            if (std::abs (right) > 1.0e-4f)
            {
                if (at - lastLoudClick > 1000)
                {
                    finishClick();
                    clicks.push_back ({ at, false });
                    clickPeak = 0.0f;
                    clickPeakUntil = at + 200;
                }
                lastLoudClick = at;
            }

            if (at < clickPeakUntil)
                clickPeak = std::max (clickPeak, std::abs (right));
        }

        done += size;
    }
    finishClick();

    // Missing, doubled and late hits, with the beat each was due on.
    std::vector<std::string> wrong;
    for (const auto& [at, units] : expectedHits)
        if (hits.count (at) == 0 || hits[at] != units)
            wrong.push_back ("sample " + std::to_string (at) + " (beat " + std::to_string (tempo.beatAt (at)) + "): expected pads " + std::to_string (units) + ", heard " + std::to_string (hits.count (at) != 0 ? hits[at] : 0));
    for (const auto& [at, units] : hits)
        if (expectedHits.count (at) == 0)
            wrong.push_back ("sample " + std::to_string (at) + " (beat " + std::to_string (tempo.beatAt (at)) + "): unexpected pads " + std::to_string (units));

    EXPECT_TRUE (wrong.empty()) << wrong.size() << " wrong of " << expectedHits.size() << " hit samples; first: " << wrong.front();
    EXPECT_EQ (clicks, expectedClicks);
    EXPECT_EQ (engine.playState.load(), DrumEngine::stateStopped) << "Final ended the loop";
    EXPECT_EQ (engine.tempoInUse.load(), (float) row.newBpm);

    p->setPlayHead (nullptr);
}

// 120 bpm is 24000 samples a beat at 48 kHz and 22050 at 44.1 kHz; the others are not whole.
const Row rows[] = {
    { 48000.0, 120.0, 4, R"({"c":"tempo","v":100})", 100.0 },
    { 48000.0, 97.3, 3, R"({"c":"tempo","v":100})", 100.0 },
    { 48000.0, 97.3, 5, R"({"c":"tempo","d":-20})", 77.0 },
    { 48000.0, 110.0, 7, R"({"c":"tempo","v":100})", 100.0 },
    { 48000.0, 140.0, 6, R"({"c":"tempo","d":-20})", 120.0 },
    { 48000.0, 70.0, 3, R"({"c":"tempo","v":100})", 100.0 },
    { 48000.0, 120.0, 5, R"({"c":"tempo","v":97.3})", 97.3 },
    { 44100.0, 110.0, 4, R"({"c":"tempo","v":100})", 100.0 },
    { 44100.0, 120.0, 3, R"({"c":"tempo","d":-20})", 100.0 },
    { 44100.0, 97.3, 6, R"({"c":"tempo","v":100})", 100.0 },
    { 44100.0, 140.0, 7, R"({"c":"tempo","v":110})", 110.0 },
    { 44100.0, 97.3, 4, R"({"c":"tempo","d":-20})", 77.0 },
};
INSTANTIATE_TEST_SUITE_P (Tempos, GroovanaLoopTiming, ::testing::ValuesIn (rows), [] (const ::testing::TestParamInfo<Row>& row)
                          { return (juce::String ((int) row.param.rate) + "Hz_" + juce::String (row.param.bpm).replaceCharacter ('.', '_') + "bpm_" + juce::String (row.param.beatsPerBar) + "beats")
                                .toStdString(); });

} // namespace
