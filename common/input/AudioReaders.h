// The one way both programs open audio files. Every reader goes through openAudioReader,
// which refuses what would hang or exhaust a reader: anything but a regular file (a FIFO
// blocks the opening thread), more channels than any real file has, and an uncompressed
// file whose header promises more sample frames than the file holds.
#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace common
{

/** More channels than this is no file of ours: refused. */
constexpr int maxAudioFileChannels = 64;

/** Registers WAV (the default), AIFF, FLAC, Ogg Vorbis and MP3 (libmpg123) with the manager. */
void registerAudioFormats (juce::AudioFormatManager& formats);

/** A reader for the file by the first registered format that handles its extension and opens
    it, or null: missing, not a regular file, no format can read it, or a header refused by
    readerIsSound. */
std::unique_ptr<juce::AudioFormatReader> openAudioReader (juce::AudioFormatManager& formats,
                                                          const juce::File& file);

/** The header checks of openAudioReader, for a reader made some other way: channels within
    1..maxAudioFileChannels, a positive sample rate, a length that is not negative, and for
    WAV and AIFF readers frames x bytes per frame no larger than sourceBytes. */
bool readerIsSound (const juce::AudioFormatReader& reader, juce::int64 sourceBytes);

/** True when the path names a regular file (after following links). */
bool isRegularFile (const juce::File& file);

} // namespace common
