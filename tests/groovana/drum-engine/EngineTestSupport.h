// Offline render harness for the drum engine: layers made in code, kits, and block-by-block
// renders with MIDI at chosen samples. No audio device.
#pragma once

#include "groovana/engine/DrumEngine.h"

#include <cmath>
#include <functional>
#include <vector>

namespace groovana::test
{

/** A layer whose sample n is fn (channel, n). */
inline std::shared_ptr<SampleLayer> makeLayer (int numSamples, int channels, const std::function<float (int, int)>& fn, int velMin = 1, int velMax = 127, double rate = 48000.0)
{
    auto layer = std::make_shared<SampleLayer>();
    layer->buffer.setSize (channels, numSamples);

    for (int ch = 0; ch < channels; ++ch)
        for (int n = 0; n < numSamples; ++n)
            layer->buffer.setSample (ch, n, fn (ch, n));

    layer->sampleRate = rate;
    layer->velMin = velMin;
    layer->velMax = velMax;
    return layer;
}

inline std::shared_ptr<SampleLayer> makeConstantLayer (float value, int numSamples = 48000, int velMin = 1, int velMax = 127)
{
    return makeLayer (
        numSamples, 1, [value] (int, int)
        { return value; },
        velMin,
        velMax);
}

inline std::shared_ptr<SampleLayer> makeSineLayer (double hz, int numSamples, double rate = 48000.0)
{
    return makeLayer (
        numSamples, 2, [=] (int ch, int n)
        { return (float) (std::sin (2.0 * juce::MathConstants<double>::pi * hz * n / rate) * (ch == 0 ? 0.8 : 0.5)); },
        1,
        127,
        rate);
}

/** A kit in which every listed pad has the given layers. */
inline Kit::Ptr makeKit (const std::vector<std::pair<int, std::vector<SampleLayerPtr>>>& padLayers)
{
    Kit::Ptr kit (new Kit());

    for (const auto& [pad, layers] : padLayers)
        kit->piece (pad).layers = layers;

    return kit;
}

inline Kit::Ptr makeKitForAllPads (const SampleLayerPtr& layer)
{
    Kit::Ptr kit (new Kit());

    for (int pad = 0; pad < numPieces; ++pad)
        kit->piece (pad).layers = { layer };

    return kit;
}

/** Renders total samples in blocks of the given sizes (cycled); MIDI events are given in absolute
    samples and land in the block that holds them. Returns the output (channels × total). */
struct OfflineRender
{
    explicit OfflineRender (DrumEngine& engineToRender, int numChannels = 2) :
        engine (engineToRender), channels (numChannels) {}

    DrumEngine& engine;
    int channels = 2;
    std::vector<std::pair<int, juce::MidiMessage>> events;
    juce::MidiBuffer lastMidiOut;
    std::vector<std::pair<int, juce::MidiMessage>> midiOut; // absolute positions

    juce::AudioBuffer<float> run (int total, const std::vector<int>& blockSizes)
    {
        juce::AudioBuffer<float> out (channels, total);
        out.clear();
        juce::MidiBuffer in, outMidi;
        outMidi.ensureSize (4096);
        int done = 0;
        size_t blockIndex = 0;

        while (done < total)
        {
            const auto n = std::min (blockSizes[blockIndex++ % blockSizes.size()], total - done);
            juce::AudioBuffer<float> block (channels, n);
            block.clear();
            in.clear();

            for (const auto& [at, message] : events)
                if (at >= done && at < done + n)
                    in.addEvent (message, at - done);

            engine.render (block, in, outMidi);

            for (const auto meta : outMidi)
                midiOut.emplace_back (done + meta.samplePosition, meta.getMessage());

            for (int ch = 0; ch < channels; ++ch)
                out.copyFrom (ch, done, block, ch, 0, n);

            done += n;
        }

        return out;
    }

    juce::AudioBuffer<float> run (int total, int blockSize) { return run (total, std::vector<int> { blockSize }); }
};

inline void renderSilence (DrumEngine& engine, int samples, int blockSize = 128)
{
    OfflineRender r { engine };
    r.run (samples, blockSize);
}

inline float peakOf (const juce::AudioBuffer<float>& b, int channel)
{
    return b.getMagnitude (channel, 0, b.getNumSamples());
}

} // namespace groovana::test
