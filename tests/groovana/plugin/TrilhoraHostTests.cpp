// The real Groovana.vst3 in Trilhora's drum-machine host: found, accepted as the drum machine,
// driven by a drum part, its state kept as text.
#include "PluginTestSupport.h"

#include "groovana/engine/MachineSettings.h"
#include "groovana/rhythm/RhythmFile.h"
#include "trilhora/audio/AudioEngine.h"
#include "trilhora/audio/GroovanaHost.h"
#include "trilhora/audio/engine/FakeDevice.h"

#include <gtest/gtest.h>

using tra::GroovanaHost;

namespace
{
const juce::String bundlePath (GROOVANA_VST3_BUNDLE);
constexpr double rate = 48000.0;
constexpr int block = 512;

GroovanaHost::Pattern kicksOnEveryBeat (int beats)
{
    std::vector<tra::drums::Event> events;
    for (int b = 0; b < beats; ++b)
    {
        tra::drums::Event e;
        e.time = b;
        e.data = { { 0x99, (std::uint8_t) groovana::pieceTable[0].defaultNote, 110 } };
        e.size = 3;
        events.push_back (e);
    }
    return std::make_shared<const std::vector<tra::drums::Event>> (std::move (events));
}

/** Plays the host forward from song time 0 until sound comes out; the peak heard. */
float playUntilSound (GroovanaHost& host, int maxBlocks = 2000)
{
    std::vector<float> left (block), right (block);
    GroovanaHost::Transport t;
    t.playing = true;
    t.bpm = 240.0;

    for (int i = 0; i < maxBlocks; ++i)
    {
        std::fill (left.begin(), left.end(), 0.0f);
        std::fill (right.begin(), right.end(), 0.0f);
        t.timeSamples = (juce::int64) i * block;
        t.timeSeconds = (double) t.timeSamples / rate;
        host.processBlock (left.data(), right.data(), block, t);

        float peak = 0.0f;
        for (int s = 0; s < block; ++s)
            peak = juce::jmax (peak, std::abs (left[(size_t) s]), std::abs (right[(size_t) s]));
        if (peak > 0.0f)
            return peak;

        tra::test::pumpFor (5); // the kit loads in the background meanwhile
    }
    return 0.0f;
}

struct GroovanaPluginTrilhoraHost : public ::testing::Test
{
    GroovanaPluginTrilhoraHost() { home.writeKit(); }
    groovana::test::TempHome home;
};
} // namespace

TEST_F (GroovanaPluginTrilhoraHost, FindsAndAcceptsTheBundleAsTheDrumMachine)
{
    setenv ("TRILHORA_GROOVANA_VST3", bundlePath.toRawUTF8(), 1);
    EXPECT_EQ (GroovanaHost::findDrumPlugin ({}), juce::File (bundlePath));
    unsetenv ("TRILHORA_GROOVANA_VST3");
    EXPECT_EQ (GroovanaHost::findDrumPlugin (bundlePath), juce::File (bundlePath));

    GroovanaHost host;
    juce::String error;
    ASSERT_TRUE (host.load (bundlePath, rate, block, error, false)) << error;
    EXPECT_TRUE (error.isEmpty());
    EXPECT_TRUE (host.isLoaded());
    EXPECT_TRUE (host.isDrumMachine());
    EXPECT_EQ (host.getPluginName(), "Groovana");
    ASSERT_NE (host.getPlugin(), nullptr);
    EXPECT_TRUE (GroovanaHost::isDrumPlugin (host.getPlugin()->getPluginDescription()));
}

TEST_F (GroovanaPluginTrilhoraHost, DrumPartPlaysTheKitAndStateTextRoundTrips)
{
    GroovanaHost host;
    juce::String error;
    ASSERT_TRUE (host.load (bundlePath, rate, block, error, false)) << error;

    host.setPattern (kicksOnEveryBeat (400));
    const float peak = playUntilSound (host);
    EXPECT_GT (peak, 0.001f) << "the song's kicks play the kit";
    EXPECT_GT (host.getPatternNotesSent(), 0);

    const auto state = host.getPluginStateText();
    ASSERT_TRUE (state.isNotEmpty());

    GroovanaHost other;
    ASSERT_TRUE (other.load (bundlePath, rate, block, error, false)) << error;
    other.setPluginStateText (state);
    EXPECT_TRUE (tra::test::pumpUntil ([&]
                                       { return other.getPluginStateText() == state; },
                                       10000));
}

//==============================================================================
namespace
{
/** Starts of the sounds in a channel: the first sample above a floor after a silence. */
std::vector<juce::int64> onsets (const std::vector<float>& samples, juce::int64 firstSample = 0)
{
    std::vector<juce::int64> starts;
    juce::int64 last = -100000;

    for (size_t i = 0; i < samples.size(); ++i)
    {
        if (std::abs (samples[i]) > 1.0e-4f)
        {
            if ((juce::int64) i - last > 2000)
                starts.push_back (firstSample + (juce::int64) i);

            last = (juce::int64) i;
        }
    }

    return starts;
}

/** The render's onsets in [from, to), and whether every live one there is among them. */
juce::String compareOnsets (const std::vector<juce::int64>& live, const std::vector<juce::int64>& render, juce::int64 from, juce::int64 to)
{
    std::vector<juce::int64> wanted, heard;
    std::copy_if (render.begin(), render.end(), std::back_inserter (wanted), [&] (auto x)
                  { return x >= from && x < to; });
    std::copy_if (live.begin(), live.end(), std::back_inserter (heard), [&] (auto x)
                  { return x >= from && x < to; });

    if (wanted.empty())
        return "the render has no hit there";

    if (heard.size() != wanted.size())
    {
        juce::String text;
        text << (int) heard.size() << " hits heard, the render has " << (int) wanted.size() << ":";

        for (size_t i = 0; i < juce::jmax (heard.size(), wanted.size()); ++i)
            text << " " << (i < heard.size() ? juce::String (heard[i]) : "-") << "/" << (i < wanted.size() ? juce::String (wanted[i]) : "-");

        return text;
    }

    for (size_t i = 0; i < heard.size(); ++i)
        if (std::abs (heard[i] - wanted[i]) > 1)
            return "hit at " + juce::String (heard[i]) + ", the render's at " + juce::String (wanted[i]);

    return {};
}
} // namespace

// Acceptance: in the studio, a drum part whose loop button (note 60, groove A) is pressed at
// beat 0 and again at bar 5. A pause stops the loop at once (no hit while paused); a stop and a
// play from 0 play what "Gerar áudio da bateria" renders, on its samples; after a seek to mid-
// bar while playing the loop is silent until the part's next loop button and then plays the
// render's hits again. At 97.3 bpm, where a beat is no whole number of samples.
TEST_F (GroovanaPluginTrilhoraHost, TheStudiosDrumLoopStopsAndJumpsWithTheSong)
{
    groovana::Rhythm r;
    r.name = "Batida";
    r.category = "Teste";
    r.padroes[0].notas = { { 0.0, 0, 110 }, { 1.5, 1, 100 }, { 2.0, 0, 110 }, { 3.25, 1, 90 } };
    ASSERT_TRUE (groovana::writeRhythmFile (r, home.audioFolder().getChildFile ("Loops/Teste/Batida.ritmo")));

    groovana::MachineSettings machine;
    machine.loopButtonNotes[0] = 60;
    ASSERT_TRUE (groovana::writeMachineSettings (machine));

    constexpr double bpm = 97.3;
    const double beat = rate * 60.0 / bpm;
    std::vector<tra::drums::Event> part;

    for (const double at : { 0.0, 16.0 })
        part.push_back (tra::drums::makeEvent (juce::MidiMessage::noteOn (10, 60, (juce::uint8) 100), at));

    tra::AudioEngine engine;
    tra::test::FakeDevice device (2, rate, block);
    engine.setCountInBars (0);
    engine.audioDeviceAboutToStart (&device);
    engine.setStudioMode (true);
    engine.setOutputs (0, -1);
    engine.setClickEnabled (false);
    engine.setTempo (bpm, 4, 0.0);
    juce::String error;
    ASSERT_TRUE (engine.loadDrumHost (juce::File (bundlePath), error, false)) << error;
    auto* host = engine.getDrumHost();
    host->setPattern (std::make_shared<const std::vector<tra::drums::Event>> (part));

    // "Gerar áudio da bateria": 30 s of the part, once the kit has loaded in the background.
    tra::test::TempFolder temp;
    const auto file = temp / "GROOVANA-GERADA-v1.wav";
    GroovanaHost::Transport t;
    t.bpm = bpm;

    // The kit's sounds load one after another: the render counts once two in a row agree (on a
    // busy computer the first that sounds may still lack a pad).
    const auto renderOnsets = [&]
    {
        std::vector<juce::int64> hits;

        if (host->renderToWav (part, t, 30.0, file, nullptr) > 0.0f)
        {
            juce::WavAudioFormat wav;

            if (std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true)); reader != nullptr)
            {
                std::vector<float> rendered ((size_t) reader->lengthInSamples);
                float* channels[] = { rendered.data() };
                reader->read (channels, 1, 0, (int) rendered.size());
                hits = onsets (rendered);
            }
        }

        return hits;
    };
    std::vector<juce::int64> render, previous;

    for (int attempt = 0; attempt < 80; ++attempt)
    {
        render = renderOnsets();

        if (! render.empty() && render == previous)
            break;

        previous = render;
        tra::test::pumpFor (250);
    }

    ASSERT_FALSE (render.empty()) << "the drum machine never sounded";
    ASSERT_EQ (render, previous) << "the kit never finished loading";
    ASSERT_GT (render.size(), 20u);

    // The studio's device, driven block by block: what the PA gives out, by song sample.
    std::vector<float> heard;
    juce::int64 heardFrom = 0;
    auto play = [&] (double seconds)
    {
        heard.clear();
        heardFrom = engine.getPositionSamples();
        juce::AudioBuffer<float> out (2, block);

        for (int done = 0; done < (int) (seconds * rate); done += block)
        {
            float* outputs[] = { out.getWritePointer (0), out.getWritePointer (1) };
            engine.audioDeviceIOCallbackWithContext (nullptr, 0, outputs, 2, block, {});
            heard.insert (heard.end(), out.getReadPointer (0), out.getReadPointer (0) + block);
        }

        return onsets (heard, heardFrom);
    };

    engine.play();
    auto live = play (10.0);
    EXPECT_EQ (compareOnsets (live, render, 0, (juce::int64) (10.0 * rate)), juce::String()) << "first play from 0";

    engine.pause();
    const auto pauseAt = engine.getPositionSamples();
    live = play (2.0);
    EXPECT_TRUE (live.empty() || live.front() < pauseAt + 2 * block) << live.size() << " hits while paused";
    EXPECT_LE (live.size(), 1u) << "hits while paused";

    engine.stop();
    engine.play();
    live = play (10.0);
    EXPECT_EQ (compareOnsets (live, render, 0, (juce::int64) (10.0 * rate)), juce::String()) << "play from 0 after the stop";

    // A seek to the middle of bar 3 while playing: silence until beat 16, then the render.
    engine.seek (10.5 * 60.0 / bpm);
    const auto seekAt = engine.getPositionSamples();
    live = play (14.0);
    const auto barFive = (juce::int64) (16.0 * beat);
    EXPECT_EQ (std::count_if (live.begin(), live.end(), [&] (auto x)
                              { return x < barFive; }),
               0)
        << "hits between the seek and the next loop button";
    EXPECT_TRUE (std::any_of (live.begin(), live.end(), [&] (auto x)
                              { return std::abs (x - barFive) <= 1; }))
        << "the loop button starts the loop on its beat";
    EXPECT_EQ (compareOnsets (live, render, barFive + 2, seekAt + (juce::int64) (14.0 * rate)), juce::String()) << "after the loop button";

    engine.stop();
    engine.unloadDrumHost();
    engine.audioDeviceStopped();
}
