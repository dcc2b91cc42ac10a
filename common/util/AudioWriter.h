/*
    Making an audio file writer the same way under JUCE 7 and JUCE 8: from JUCE 8.0.9 the call with
    loose arguments is deprecated in favour of AudioFormatWriterOptions.

    Includes: juce_audio_formats. Threads: any.
*/
#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

namespace common
{

/** The writer for the stream, or nullptr. As JUCE's older call: on success the writer owns the
    stream; on failure the caller still does. */
inline juce::AudioFormatWriter* createWriterFor (juce::AudioFormat& format, juce::OutputStream* stream, double sampleRate, unsigned int numChannels, int bitsPerSample, const juce::StringPairArray& metadata, int qualityOptionIndex)
{
#if JUCE_MAJOR_VERSION > 8 || (JUCE_MAJOR_VERSION == 8 && (JUCE_MINOR_VERSION > 0 || JUCE_BUILDNUMBER >= 9))
    std::unordered_map<juce::String, juce::String> values;

    for (const auto& key : metadata.getAllKeys())
        values[key] = metadata[key];

    const auto options = juce::AudioFormatWriterOptions()
                             .withSampleRate (sampleRate)
                             .withNumChannels ((int) numChannels)
                             .withBitsPerSample (bitsPerSample)
                             .withMetadataValues (values)
                             .withQualityOptionIndex (qualityOptionIndex);
    std::unique_ptr<juce::OutputStream> owned (stream);
    auto writer = format.createWriterFor (owned, options);

    if (writer == nullptr)
        owned.release(); // still the caller's

    return writer.release();
#else
    return format.createWriterFor (stream, sampleRate, numChannels, bitsPerSample, metadata, qualityOptionIndex);
#endif
}

} // namespace common
