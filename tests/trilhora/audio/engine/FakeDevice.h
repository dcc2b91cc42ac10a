// A device that never runs, for driving the engine's callback by hand in tests and benchmarks:
// it only tells the engine its rate, block size and channels. Needs no test framework.
#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

namespace tra::test
{

/** A device that never runs: it only tells the engine its rate, block size and channels. */
class FakeDevice : public juce::AudioIODevice
{
public:
    FakeDevice (int outputs, double rate = 48000.0, int block = 512, int inputs = 0) :
        juce::AudioIODevice ("Fake", "Fake"), numOutputs (outputs), numInputs (inputs), sampleRate (rate), blockSize (block)
    {
        activeOutputs.setRange (0, numOutputs, true);
        activeInputs.setRange (0, numInputs, true);
    }

    juce::StringArray getOutputChannelNames() override { return names ("out", numOutputs); }
    juce::StringArray getInputChannelNames() override { return names ("in", numInputs); }
    juce::Array<double> getAvailableSampleRates() override { return { sampleRate }; }
    juce::Array<int> getAvailableBufferSizes() override { return { blockSize }; }
    int getDefaultBufferSize() override { return blockSize; }
    juce::String open (const juce::BigInteger&, const juce::BigInteger&, double, int) override { return {}; }
    void close() override {}
    bool isOpen() override { return true; }
    void start (juce::AudioIODeviceCallback*) override {}
    void stop() override {}
    bool isPlaying() override { return true; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return blockSize; }
    double getCurrentSampleRate() override { return sampleRate; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return activeOutputs; }
    juce::BigInteger getActiveInputChannels() const override { return activeInputs; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

    int numOutputs, numInputs;
    double sampleRate;
    int blockSize;
    juce::BigInteger activeOutputs, activeInputs;

private:
    static juce::StringArray names (const juce::String& prefix, int count)
    {
        juce::StringArray result;

        for (int i = 0; i < count; ++i)
            result.add (prefix + juce::String (i + 1));

        return result;
    }
};

} // namespace tra::test
