// Audio fixtures for the drum machine's tests, written at run time with JUCE's WAV writer.
#pragma once

#include "common/util/AudioWriter.h"
#include <juce_audio_formats/juce_audio_formats.h>

namespace groovana::test
{

/** Writes a 16-bit WAV whose channel c holds the constant value (c + 1) / 16 (so a reader can tell
    the channels apart). Returns false when the file could not be written. */
inline bool writeWav (const juce::File& file, juce::int64 numSamples, int numChannels = 1, double sampleRate = 44100.0)
{
    file.getParentDirectory().createDirectory();
    file.deleteFile();

    auto stream = std::make_unique<juce::FileOutputStream> (file);
    if (! stream->openedOk())
        return false;

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (common::createWriterFor (wav, stream.get(), sampleRate, (unsigned int) numChannels, 16, {}, 0));
    if (writer == nullptr)
        return false;

    stream.release(); // the writer owns it now

    juce::AudioBuffer<float> block (numChannels, 8192);
    for (int c = 0; c < numChannels; ++c)
        juce::FloatVectorOperations::fill (block.getWritePointer (c), (float) (c + 1) / 16.0f, block.getNumSamples());

    for (juce::int64 done = 0; done < numSamples;)
    {
        const auto n = (int) juce::jmin ((juce::int64) block.getNumSamples(), numSamples - done);
        if (! writer->writeFromAudioSampleBuffer (block, 0, n))
            return false;
        done += n;
    }

    return true;
}

/** A short mono click, enough to be a playable layer. */
inline bool writeShortWav (const juce::File& file)
{
    return writeWav (file, 441, 1, 44100.0);
}

} // namespace groovana::test
