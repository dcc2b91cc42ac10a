#pragma once

// Decoded sample data the audio thread plays: one audio file with its velocity range.
// A layer is created on a loading thread (kit thread, or the message thread for a single custom
// sample), completed, then shared through std::shared_ptr<const SampleLayer> and never changed.
// Includes: juce_core, juce_audio_basics, juce_audio_formats. Threads: loading thread (any but audio).

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <memory>

namespace groovana
{

struct SampleLayer
{
    static constexpr double maxSeconds = 60.0; // longer files are cut
    static constexpr int maxChannels = 2;
    static constexpr double maxSampleRate = 384000.0; // above this a header is damaged, not audio

    juce::AudioBuffer<float> buffer; // 1 or 2 channels
    double sampleRate = 48000.0;     // the file's own rate
    int velMin = 1;
    int velMax = 127;
    juce::String name; // file name with extension
    juce::String path; // full path

    int getNumSamples() const noexcept { return buffer.getNumSamples(); }
    int getNumChannels() const noexcept { return buffer.getNumChannels(); }
    bool answersVelocity (int velocity) const noexcept { return velMin <= velocity && velocity <= velMax; }
};

/** Shared, immutable layer as kits and voices hold it. */
using SampleLayerPtr = std::shared_ptr<const SampleLayer>;

/** Decodes an audio file (WAV, AIFF, FLAC, Ogg Vorbis, MP3) completely into memory: at most 60 s,
    at most the first two channels, no resampling or gain; velocity range 1..127.
    On failure returns nullptr and sets error to "Não foi possível abrir o arquivo de áudio: <name>".
    The result is not shared yet: the caller may still set velMin/velMax before publishing it. */
std::shared_ptr<SampleLayer> loadSampleLayer (const juce::String& path, juce::String& error);

/** "Não foi possível abrir o arquivo de áudio: <file name>" for a path. */
juce::String cannotOpenAudioMessage (const juce::String& path);

} // namespace groovana
