// Shared pieces of the engine suites: a fake audio device, WAV fixtures written at run time,
// songs built from them, and a rig that drives the engine's callback with plain buffers.
#pragma once

#include "common/util/AudioWriter.h"
#include "trilhora/audio/AudioEngine.h"

#include "FakeDevice.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace tra::test
{

/** Writes a 32-bit float WAV whose samples come from value (channel, index). */
inline juce::File writeWav (const juce::File& file, int channels, double rate, int numSamples, const std::function<float (int, int)>& value)
{
    juce::AudioBuffer<float> buffer (channels, numSamples);

    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (c, i, value (c, i));

    file.deleteFile();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::OutputStream> stream (file.createOutputStream().release());
    std::unique_ptr<juce::AudioFormatWriter> writer (common::createWriterFor (wav, stream.get(), rate, (unsigned int) channels, 32, {}, 0));

    if (writer == nullptr)
    {
        ADD_FAILURE() << "could not write " << file.getFullPathName();
        return file;
    }

    stream.release();
    writer->writeFromAudioSampleBuffer (buffer, 0, numSamples);
    return file;
}

/** A stereo file holding constant values: left and right. */
inline juce::File writeConstantWav (const juce::File& file, float left, float right, int numSamples, double rate = 48000.0)
{
    return writeWav (file, 2, rate, numSamples, [=] (int c, int)
                     { return c == 0 ? left : right; });
}

inline Sub makeSub (const juce::String& name, const juce::File& file)
{
    Sub sub;
    sub.id = name.toLowerCase();
    sub.name = name;
    sub.file = file.getFullPathName();
    return sub;
}

inline Track makeTrack (const juce::String& name, std::vector<Sub> subs)
{
    Track track;
    track.id = name.toLowerCase();
    track.name = name;
    track.subs = std::move (subs);
    return track;
}

inline Song makeSong (std::vector<Track> tracks, double bpm = 120.0, int beatsPerBar = 4)
{
    Song song;
    song.id = "song";
    song.title = "Teste";
    song.bpm = bpm;
    song.beatsPerBar = beatsPerBar;
    song.tracks = std::move (tracks);
    return song;
}

/** An engine started on a fake device; render() drives its callback like a device would. */
struct EngineRig
{
    explicit EngineRig (int outputs = 4, double rate = 48000.0, int block = 512) :
        device (outputs, rate, block)
    {
        engine.setCountInBars (0);
        engine.audioDeviceAboutToStart (&device);
    }

    ~EngineRig() { engine.audioDeviceStopped(); }

    /** Renders numSamples in device-sized blocks; returns every output channel. */
    juce::AudioBuffer<float> render (int numSamples, int block = -1)
    {
        block = block > 0 ? block : device.blockSize;
        juce::AudioBuffer<float> out (device.numOutputs, numSamples);
        out.clear();

        for (int done = 0; done < numSamples; done += block)
        {
            const int n = juce::jmin (block, numSamples - done);
            engine.waitForReadAhead (n, 2000);
            renderBlock (out, done, n);
        }

        return out;
    }

    void renderBlock (juce::AudioBuffer<float>& out, int offset, int n)
    {
        std::vector<float*> outputs ((size_t) out.getNumChannels());

        for (int c = 0; c < out.getNumChannels(); ++c)
            outputs[(size_t) c] = out.getWritePointer (c, offset);

        engine.audioDeviceIOCallbackWithContext (nullptr, 0, outputs.data(), (int) outputs.size(), n, {});
    }

    FakeDevice device;
    AudioEngine engine;
};

inline float peak (const juce::AudioBuffer<float>& b, int channel, int start = 0, int num = -1)
{
    num = num < 0 ? b.getNumSamples() - start : num;
    return num > 0 ? b.getMagnitude (channel, start, num) : 0.0f;
}

/** Index of the first sample whose magnitude exceeds threshold, or -1. */
inline int firstAbove (const juce::AudioBuffer<float>& b, int channel, float threshold, int from = 0)
{
    for (int i = from; i < b.getNumSamples(); ++i)
        if (std::abs (b.getSample (channel, i)) > threshold)
            return i;

    return -1;
}

} // namespace tra::test
