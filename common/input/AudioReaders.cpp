/*
 * Opens audio files through a list of registered formats and checks the header before a caller
 * gets the reader. openAudioReader turns away irregular paths, tries the manager's formats in
 * registration order, and hands the first reader it gets to readerIsSound with the file's size.
 * The code keeps no state of its own.
 */
#include "common/input/AudioReaders.h"
#include "common/input/Mpg123AudioFormat.h"

#include <filesystem>

namespace common
{

void registerAudioFormats (juce::AudioFormatManager& formats)
{
    formats.registerFormat (new juce::WavAudioFormat(), true);
    formats.registerFormat (new juce::AiffAudioFormat(), false);
    formats.registerFormat (new juce::FlacAudioFormat(), false);
    formats.registerFormat (new juce::OggVorbisAudioFormat(), false);
    formats.registerFormat (new Mpg123AudioFormat(), false);
}

bool isRegularFile (const juce::File& file)
{
    std::error_code error;
    return std::filesystem::is_regular_file (std::filesystem::path (file.getFullPathName().toStdString()), error);
}

bool readerIsSound (const juce::AudioFormatReader& reader, juce::int64 sourceBytes)
{
    if (reader.numChannels < 1 || reader.numChannels > (unsigned int) maxAudioFileChannels)
        return false;

    // Written as a negation so that a NaN sample rate is refused too.
    if (! (reader.sampleRate > 0.0) || reader.lengthInSamples < 0 || reader.bitsPerSample <= 0)
        return false;

    // Uncompressed data cannot be longer than the file that holds it; a header that says so
    // sends JUCE's readers into loops over data that is not there.
    const auto& name = reader.getFormatName();

    if (name == juce::WavAudioFormat().getFormatName() || name == juce::AiffAudioFormat().getFormatName())
    {
        // Bits round up to whole bytes: 24-bit stereo takes 2 * 3 = 6 bytes a frame, so 6000 bytes
        // hold at most 1000 frames.
        const auto bytesPerFrame = (juce::int64) reader.numChannels * ((reader.bitsPerSample + 7) / 8);

        // Dividing the file size, rather than multiplying the claimed length, cannot overflow.
        if (reader.lengthInSamples > sourceBytes / juce::jmax ((juce::int64) 1, bytesPerFrame))
            return false;
    }

    return true;
}

std::unique_ptr<juce::AudioFormatReader> openAudioReader (juce::AudioFormatManager& formats,
                                                          const juce::File& file)
{
    if (! isRegularFile (file))
        return nullptr;

    const auto size = file.getSize();

    for (int i = 0; i < formats.getNumKnownFormats(); ++i)
    {
        auto* format = formats.getKnownFormat (i);

        if (! format->canHandleFile (file))
            continue;

        auto stream = file.createInputStream();

        if (stream == nullptr)
            return nullptr;

        // The reader takes over the stream, and true has it deleted on failure, so each format
        // needs a fresh one.
        std::unique_ptr<juce::AudioFormatReader> reader (format->createReaderFor (stream.release(), true));

        // A refused reader ends the search; later formats are not tried.
        if (reader != nullptr)
            return readerIsSound (*reader, size) ? std::move (reader) : nullptr;
    }

    return nullptr;
}

} // namespace common
