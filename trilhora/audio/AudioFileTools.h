// Whole-file audio helpers shared by the studio's take files and the compaction encoders:
// read a file into memory (at most 40 minutes, 1-2 channels), write 24-bit WAV, resample.
// Message thread or worker threads; never the audio thread.
#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <memory>

namespace tra
{

/** Longest file read whole into memory, in minutes. */
static constexpr int maxWholeFileMinutes = 40;

/** Reads a whole file (its first two channels) from sample 0; null when it cannot be opened,
    is empty, has no rate, or is longer than 40 minutes. sampleRateOut receives the file's rate. */
std::unique_ptr<juce::AudioBuffer<float>> readAudioFileToBuffer (juce::AudioFormatManager& formats,
                                                                 const juce::File& file,
                                                                 double& sampleRateOut);

/** Writes every channel of the buffer as 24-bit PCM WAV (no metadata), replacing the file. */
bool writeWav24 (const juce::AudioBuffer<float>& buffer, double sampleRate, const juce::File& file);

/** Resamples with 4th-order Lagrange interpolation: output length = (int) (length × to ÷ from) + 1. */
std::unique_ptr<juce::AudioBuffer<float>> resampleBuffer (const juce::AudioBuffer<float>& source,
                                                          double fromRate,
                                                          double toRate);

} // namespace tra
