// Compacting a VS: converting a song's audio files to MP3 (320 kbit/s) or FLAC.
// Runs on the caller's worker thread; nothing here touches the song or deletes a file:
// the caller applies the returned (source, new) pairs.
#pragma once

#include "trilhora/model/Song.h"

#include <functional>
#include <juce_audio_formats/juce_audio_formats.h>
#include <utility>
#include <vector>

namespace tra
{

namespace compact
{
struct Result
{
    bool cancelled = false;
    int converted = 0;
    int failed = 0;
    juce::int64 bytesBefore = 0;
    juce::int64 bytesAfter = 0;
    std::vector<std::pair<juce::String, juce::String>> files;
};
} // namespace compact

/** The MP3 rate for a source rate: 48000 above 46000, 44100 above 40000, else 32000. */
int mp3SampleRateFor (double sampleRate);

/** Whether a sub-track file is converted for the target (true = MP3, false = FLAC). */
bool needsCompacting (const juce::String& path, bool toMp3);

/** Encodes the buffer's first two channels (or its only one) as 16-bit dithered PCM into
    a 320 kbit/s MP3 file; sampleRate must be 32000, 44100 or 48000. */
bool encodeMp3Buffer (const juce::AudioBuffer<float>& buffer, int sampleRate, const juce::File& output);

/** The MP3 encoder's delay in samples for a rate and channel count, measured once per process
    with a pulse. 0 when the measurement failed (a failure is not remembered, so a later call
    measures again). */
int measureMp3EncoderDelay (juce::AudioFormatManager& formats, double sampleRate, int numChannels);

/** Reads, resamples to the MP3 rate and delay-compensates a file, then encodes it. */
bool encodeMp3File (juce::AudioFormatManager& formats, const juce::File& input, const juce::File& output);

/** Re-encodes a file as FLAC: 16 bits when the source has 16 or fewer, else 24; at most 2 channels. */
bool writeFlacFile (juce::AudioFormatManager& formats, const juce::File& input, const juce::File& output);

/** Converts the song's qualifying files into the target folder. The progress callback gets
    0..1 and returns false to stop (checked between files). */
compact::Result compactLibrary (juce::AudioFormatManager& formats,
                                const Song& song,
                                bool toMp3,
                                const juce::File& targetFolder,
                                const std::function<bool (double)>& progress);

} // namespace tra
