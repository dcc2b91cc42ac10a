// Pieces of the recording suites: a fake device with inputs and latencies, a rig that drives
// the engine's callback with input buffers made in code, and readers for the take files.
#pragma once

#include "../engine/EngineTestSupport.h"

#include <functional>

namespace tra::test
{

/** A fake device that reports input and output latencies. */
class LatencyDevice : public FakeDevice
{
public:
    LatencyDevice (int outputs, int inputs, int block = 512, int outLatency = 0, int inLatency = 0, double rate = 48000.0) :
        FakeDevice (outputs, rate, block, inputs), outputLatency (outLatency), inputLatency (inLatency)
    {
    }

    int getOutputLatencyInSamples() override { return outputLatency; }
    int getInputLatencyInSamples() override { return inputLatency; }

    int outputLatency, inputLatency;
};

/** input (channel, sample index counted from the first rendered sample) -> value. */
using InputSignal = std::function<float (int, juce::int64)>;

/** An engine started on a LatencyDevice, in studio mode (it plays without a song, no count-in),
    with the monitor pair on outputs 2-3. */
struct RecordingRig
{
    explicit RecordingRig (int inputs, int block = 512, int outLatency = 0, int inLatency = 0, int outputs = 4) :
        device (outputs, inputs, block, outLatency, inLatency)
    {
        engine.setCountInBars (0);
        engine.setStudioMode (true);
        engine.audioDeviceAboutToStart (&device);
        engine.setOutputs (0, 2);
    }

    ~RecordingRig()
    {
        engine.stopRecording();
        engine.audioDeviceStopped();
    }

    /** Renders numSamples in blocks of block samples (the device's by default), feeding every
        device input from signal; returns the outputs. */
    juce::AudioBuffer<float> render (int numSamples, const InputSignal& signal, int block = -1)
    {
        block = block > 0 ? block : device.blockSize;
        juce::AudioBuffer<float> out (device.numOutputs, numSamples);
        out.clear();
        juce::AudioBuffer<float> in (juce::jmax (1, device.numInputs), block);

        for (int done = 0; done < numSamples; done += block)
        {
            const int n = juce::jmin (block, numSamples - done);

            for (int c = 0; c < device.numInputs; ++c)
                for (int i = 0; i < n; ++i)
                    in.setSample (c, i, signal (c, rendered + i));

            std::vector<const float*> inputs ((size_t) device.numInputs);
            std::vector<float*> outputs ((size_t) device.numOutputs);

            for (int c = 0; c < device.numInputs; ++c)
                inputs[(size_t) c] = in.getReadPointer (c);

            for (int c = 0; c < device.numOutputs; ++c)
                outputs[(size_t) c] = out.getWritePointer (c, done);

            engine.audioDeviceIOCallbackWithContext (inputs.data(), device.numInputs, outputs.data(), device.numOutputs, n, {});
            rendered += n;
        }

        return out;
    }

    LatencyDevice device;
    AudioEngine engine;
    juce::int64 rendered = 0;
};

/** A value exact in 24-bit PCM for every (channel, index), never 0. */
inline float exact24 (int channel, juce::int64 index)
{
    const auto step = (int) ((index * 7 + channel * 1000) % 60000) + 1;
    return (float) (step * 64) / 8388608.0f;
}

/** The whole take file, or an empty buffer when it cannot be read. */
inline juce::AudioBuffer<float> readTake (const juce::File& file, double* rate = nullptr, int* bits = nullptr)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));

    if (reader == nullptr)
        return {};

    juce::AudioBuffer<float> buffer ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&buffer, 0, (int) reader->lengthInSamples, 0, true, true);

    if (rate != nullptr)
        *rate = reader->sampleRate;

    if (bits != nullptr)
        *bits = (int) reader->bitsPerSample;

    return buffer;
}

/** One value of soxi for a file ("-c" channels, "-b" bits, "-r" rate, "-s" samples). */
inline juce::String soxi (const juce::String& option, const juce::File& file)
{
    return runTool ({ "soxi", option, file.getFullPathName() }).trim();
}

} // namespace tra::test
