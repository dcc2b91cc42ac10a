/*
 * Decodes MP3 streams to 32-bit float through libmpg123 and hands them out as a JUCE reader.
 * createReaderFor limits a new handle to the accepted formats, connects it to the stream by two
 * callbacks, and lets Mpg123Reader::open decide whether the stream is usable. From then on
 * readSamples seeks only when a request does not start where the last one ended, and spreads the
 * interleaved frames over the caller's channels. The handle pulls its bytes from the stream while
 * decoding, so the stream must outlive it.
 */
#include "common/input/Mpg123AudioFormat.h"

#include <mpg123.h>

#include <vector>

namespace common
{

namespace
{
constexpr int mp3Rates[] = { 8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000 };

// libmpg123 reads through these from the JUCE stream the reader owns.
ssize_t readFromStream (void* handle, void* buffer, size_t bytes)
{
    auto* stream = static_cast<juce::InputStream*> (handle);
    // The stream counts in int, so a larger request is cut to 1 GiB. Zero passes through as the
    // end of the file.
    const auto got = stream->read (buffer, (int) juce::jmin (bytes, (size_t) (1 << 30)));
    return got < 0 ? -1 : (ssize_t) got;
}

off_t seekInStream (void* handle, off_t offset, int whence)
{
    auto* stream = static_cast<juce::InputStream*> (handle);
    juce::int64 target = offset;

    // The offset is turned into an absolute position first: -128 from the end of a 1000-byte
    // stream becomes 872.
    if (whence == SEEK_CUR)
        target += stream->getPosition();
    else if (whence == SEEK_END)
        target += stream->getTotalLength();
    else if (whence != SEEK_SET)
        return -1;

    if (target < 0 || ! stream->setPosition (target))
        return -1;

    return (off_t) stream->getPosition();
}

struct Library
{
    Library() { ok = mpg123_init() == MPG123_OK; }
    bool ok = false;
};

bool libraryReady()
{
    // A static local is built once even when several threads arrive together, and a failed
    // initialisation is remembered for later calls.
    static const Library library;
    return library.ok;
}

class Mpg123Reader : public juce::AudioFormatReader
{
public:
    Mpg123Reader (juce::InputStream* stream, mpg123_handle* h) :
        juce::AudioFormatReader (stream, "MP3 file"), handle (h)
    {
    }

    ~Mpg123Reader() override
    {
        // This body runs before the base class deletes the stream, so the decoder is closed while
        // its input still exists.
        mpg123_close (handle);
        mpg123_delete (handle);
    }

    /** Reads the format and the length; false when this is no MP3 stream we can decode. */
    bool open()
    {
        if (mpg123_open_handle (handle, input) != MPG123_OK)
            return false;

        long rate = 0;
        int channels = 0, encoding = 0;

        if (mpg123_getformat (handle, &rate, &channels, &encoding) != MPG123_OK || rate <= 0 || channels < 1 || channels > 2 || encoding != MPG123_ENC_FLOAT_32)
            return false;

        // Keep this format whatever later frames claim.
        mpg123_format_none (handle);
        // readSamples divides byte counts by this channel count, so the format left here must
        // match numChannels below.
        mpg123_format (handle, rate, channels, MPG123_ENC_FLOAT_32);

        // The scan walks through all frames to find the exact length, then returns to where it
        // was, which is why position can start at 0.
        if (mpg123_scan (handle) != MPG123_OK)
            return false;

        const auto length = mpg123_length (handle);

        if (length <= 0)
            return false;

        sampleRate = (double) rate;
        numChannels = (unsigned int) channels;
        bitsPerSample = 32;
        usesFloatingPointData = true;
        lengthInSamples = (juce::int64) length;
        return true;
    }

    bool readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer, juce::int64 startSampleInFile, int numSamples) override
    {
        // This zeroes what lies past the end and lowers numSamples: with a length of 1000, a
        // request for 300 from 900 gets 200 zeros and leaves 100 to decode. A start at or past the
        // end leaves zero or less, caught next.
        clearSamplesBeyondAvailableLength (destChannels, numDestChannels, startOffsetInDestBuffer, startSampleInFile, numSamples, lengthInSamples);

        if (numSamples <= 0)
            return true;

        if (startSampleInFile != position)
        {
            const auto at = mpg123_seek (handle, (off_t) startSampleInFile, SEEK_SET);

            if (at < 0)
            {
                clear (destChannels, numDestChannels, startOffsetInDestBuffer, numSamples);
                // No valid start equals -1, so the next request has to seek again.
                position = -1;
                return false;
            }

            position = (juce::int64) at;
        }

        const auto channels = (int) numChannels;
        int written = 0;

        while (written < numSamples)
        {
            // Blocks of at most 4096 frames keep scratch small, 8192 floats in stereo.
            const auto wanted = juce::jmin (numSamples - written, 4096);
            scratch.resize ((size_t) (wanted * channels));
            size_t bytes = 0;
            const auto result = mpg123_read (handle, scratch.data(), scratch.size() * sizeof (float), &bytes);
            // One frame is a sample for each channel: 4096 bytes of stereo float are 512 frames.
            const auto frames = (int) (bytes / (sizeof (float) * (size_t) channels));

            for (int c = 0; c < numDestChannels; ++c)
            {
                // The interface declares int pointers, but usesFloatingPointData makes their
                // contents float. A null channel is one the caller does not want.
                if (auto* dest = reinterpret_cast<float*> (destChannels[c]))
                {
                    // Destinations beyond the file's channels repeat its last one, so a mono file
                    // fills both sides of a stereo buffer.
                    const auto source = juce::jmin (c, channels - 1);

                    for (int i = 0; i < frames; ++i)
                        dest[startOffsetInDestBuffer + written + i] = scratch[(size_t) (i * channels + source)];
                }
            }

            written += frames;
            position += frames;

            // This test comes after the copy, so frames delivered together with an end or error
            // result are kept.
            if (frames == 0 || (result != MPG123_OK && result != MPG123_NEW_FORMAT))
                break;
        }

        // What the decoder did not deliver becomes silence and the read still succeeds; only a
        // failed seek returns false.
        if (written < numSamples)
            clear (destChannels, numDestChannels, startOffsetInDestBuffer + written, numSamples - written);

        return true;
    }

private:
    static void clear (int* const* destChannels, int numDestChannels, int offset, int count)
    {
        for (int c = 0; c < numDestChannels; ++c)
            if (destChannels[c] != nullptr)
                juce::FloatVectorOperations::clear (reinterpret_cast<float*> (destChannels[c]) + offset, count);
    }

    mpg123_handle* handle;
    // The frame the decoder delivers next, or -1 when that is unknown.
    juce::int64 position = 0;
    std::vector<float> scratch;
};
} // namespace

Mpg123AudioFormat::Mpg123AudioFormat() :
    juce::AudioFormat ("MP3 file", ".mp3")
{
}

Mpg123AudioFormat::~Mpg123AudioFormat() = default;

juce::Array<int> Mpg123AudioFormat::getPossibleSampleRates()
{
    return juce::Array<int> (mp3Rates, (int) std::size (mp3Rates));
}

juce::Array<int> Mpg123AudioFormat::getPossibleBitDepths()
{
    return { 32 };
}

juce::AudioFormatReader* Mpg123AudioFormat::createReaderFor (juce::InputStream* sourceStream,
                                                             bool deleteStreamIfOpeningFails)
{
    // Only for failures before a reader exists; afterwards the reader owns the stream, and
    // deleting it here as well would free it twice.
    const auto refuse = [&]() -> juce::AudioFormatReader*
    {
        if (deleteStreamIfOpeningFails)
            delete sourceStream;

        return nullptr;
    };

    if (sourceStream == nullptr || ! libraryReady())
        return refuse();

    int error = MPG123_OK;
    auto* handle = mpg123_new (nullptr, &error);

    if (handle == nullptr)
        return refuse();

    mpg123_param (handle, MPG123_FLAGS, MPG123_QUIET | MPG123_GAPLESS, 0.0);
    // Clearing the defaults first leaves float as the only encoding, which open insists on.
    mpg123_format_none (handle);

    for (auto rate : mp3Rates)
        mpg123_format (handle, rate, MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);

    // No cleanup callback is given, because the stream belongs to the JUCE reader and not to the
    // decoder.
    if (mpg123_replace_reader_handle (handle, readFromStream, seekInStream, nullptr) != MPG123_OK)
    {
        mpg123_delete (handle);
        return refuse();
    }

    auto reader = std::make_unique<Mpg123Reader> (sourceStream, handle);

    if (reader->open())
        return reader.release();

    // The reader owns the stream from its construction; hand it back when the caller keeps it.
    if (! deleteStreamIfOpeningFails)
    {
        // The base destructor deletes input, so it is cleared before the reader goes out of scope.
        // The rewind lets the caller try the stream again from its start.
        reader->input = nullptr;
        sourceStream->setPosition (0);
    }

    return nullptr;
}

#if JUCE_MAJOR_VERSION > 8 || (JUCE_MAJOR_VERSION == 8 && (JUCE_MINOR_VERSION > 0 || JUCE_BUILDNUMBER >= 9))
std::unique_ptr<juce::AudioFormatWriter> Mpg123AudioFormat::createWriterFor (std::unique_ptr<juce::OutputStream>&,
                                                                             const juce::AudioFormatWriterOptions&)
{
    return nullptr;
}
#else
juce::AudioFormatWriter* Mpg123AudioFormat::createWriterFor (juce::OutputStream*, double, unsigned int, int, const juce::StringPairArray&, int)
{
    return nullptr;
}
#endif

} // namespace common
