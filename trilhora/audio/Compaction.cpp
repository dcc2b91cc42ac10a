#include "trilhora/audio/Compaction.h"
#include "common/input/AudioReaders.h"
#include "common/util/AudioWriter.h"

#include "trilhora/audio/AudioFileTools.h"
#include "trilhora/audio/Mp3Encoder.h"
#include "trilhora/model/FileIdentity.h"

#include <algorithm>
#include <cstring>

#include <map>
#include <mutex>

namespace tra
{

int mp3SampleRateFor (double sampleRate)
{
    if (sampleRate > 46000.0)
        return 48000;

    if (sampleRate > 40000.0)
        return 44100;

    return 32000;
}

bool needsCompacting (const juce::String& path, bool toMp3)
{
    const auto file = storedPathFile (path);

    if (! file.existsAsFile())
        return false;

    const auto ext = file.getFileExtension().toLowerCase().trimCharactersAtStart (".");

    if (juce::StringArray { "mp3", "ogg", "m4a", "aac", "wma" }.contains (ext))
        return false;

    if (! toMp3 && ext == "flac")
        return false;

    return true;
}

namespace
{
/** 16-bit conversion with triangular dither from a 48-bit LCG that restarts for every
        encoding, so the same audio always gives the same samples, whatever the block sizes. */
class Pcm16Dither
{
public:
    /** Appends frames [first, first + count) of the buffer, interleaved, to out. */
    void convert (const juce::AudioBuffer<float>& buffer, int first, int count, int channels, std::vector<juce::int16>& out)
    {
        const int sourceChannels = buffer.getNumChannels();
        out.resize ((size_t) count * (size_t) channels);

        for (int f = 0; f < count; ++f)
        {
            for (int k = 0; k < channels; ++k)
            {
                const double u1 = draw();
                const double u2 = draw();
                const float sample = buffer.getSample (juce::jmin (k, sourceChannels - 1), first + f);
                const double value = std::round ((double) sample * 32767.0 + u1 - u2); // halves away from zero
                out[(size_t) f * (size_t) channels + (size_t) k] = (juce::int16) juce::jlimit (-32768.0, 32767.0, value);
            }
        }
    }

private:
    double draw()
    {
        constexpr juce::uint64 mask = (((juce::uint64) 1) << 48) - 1;
        state = (state * 25214903917ull + 11ull) & mask;
        const auto u = (double) (juce::uint32) (state >> 16) * (1.0 / 4294967296.0);
        return juce::jmin (u, 0.9999999);
    }

    juce::uint64 state = 1234;
};

std::mutex& delayCacheMutex()
{
    static std::mutex m;
    return m;
}

std::map<int, int>& delayCache()
{
    static std::map<int, int> cache;
    return cache;
}

/** What a checked stream saw: a failed write, seek or flush, and how far the file should reach. */
struct StreamRecord
{
    bool failed = false;
    juce::int64 end = 0;
};

/** A file stream that remembers failures, also those of the FLAC writer while it closes
        (where nobody could see them otherwise). A disk that fills up can also take a write
        only in part, which the file stream does not report: the caller compares the file's
        size with the recorded end. */
class CheckedFileStream final : public juce::OutputStream
{
public:
    CheckedFileStream (std::unique_ptr<juce::FileOutputStream> stream, std::shared_ptr<StreamRecord> streamRecord) :
        inner (std::move (stream)), record (std::move (streamRecord)) {}

    ~CheckedFileStream() override { flush(); }

    void flush() override
    {
        inner->flush();
        note (inner->getStatus().wasOk());
    }

    bool setPosition (juce::int64 position) override { return note (inner->setPosition (position)); }
    juce::int64 getPosition() override { return inner->getPosition(); }

    bool write (const void* data, size_t numBytes) override
    {
        const bool ok = note (inner->write (data, numBytes));
        record->end = juce::jmax (record->end, inner->getPosition());
        return ok;
    }

private:
    bool note (bool ok)
    {
        if (! ok)
            record->failed = true;

        return ok;
    }

    std::unique_ptr<juce::FileOutputStream> inner;
    std::shared_ptr<StreamRecord> record;
};

/** A float sample as the nearest 24-bit value, clipped, left-aligned in 32 bits as the
        framework's integer writers take it. */
int floatTo24BitLeftAligned (float sample)
{
    constexpr double scale = 8388608.0; // 2^23
    const auto value = juce::jlimit (-scale, scale - 1.0, std::round ((double) sample * scale));
    return (int) value * 256;
}

juce::File firstFreeName (const juce::File& folder, const juce::String& stem, const juce::String& extension)
{
    auto candidate = folder.getChildFile (stem + extension);

    for (int n = 2; candidate.exists(); ++n)
        candidate = folder.getChildFile (stem + "(" + juce::String (n) + ")" + extension);

    return candidate;
}
} // namespace

bool encodeMp3Buffer (const juce::AudioBuffer<float>& buffer, int sampleRate, const juce::File& output)
{
    if (buffer.getNumChannels() < 1)
        return false;

    const int channels = juce::jlimit (1, 2, buffer.getNumChannels());
    std::vector<juce::int16> pcm;
    Pcm16Dither().convert (buffer, 0, buffer.getNumSamples(), channels, pcm);
    return Mp3Encoder::encodePcm16 (pcm, channels, sampleRate, output);
}

int measureMp3EncoderDelay (juce::AudioFormatManager& formats, double sampleRate, int numChannels)
{
    const int rate = mp3SampleRateFor (sampleRate);
    const int key = numChannels + 10 * rate;

    std::lock_guard<std::mutex> lock (delayCacheMutex());

    if (auto found = delayCache().find (key); found != delayCache().end())
        return found->second;

    juce::AudioBuffer<float> pulse (juce::jmax (1, numChannels), rate);
    pulse.clear();

    for (int c = 0; c < pulse.getNumChannels(); ++c)
        for (int j = 0; j < 48; ++j)
            pulse.setSample (c, rate / 2 + j, 0.8f * std::sin ((float) j * juce::MathConstants<float>::pi / 48.0f));

    // A private probe file: never a fixed name in the shared temporary folder.
    juce::TemporaryFile probe (".mp3");
    bool measured = false;
    int delay = 0;

    if (encodeMp3Buffer (pulse, rate, probe.getFile()))
    {
        double readRate = 0.0;

        if (auto decoded = readAudioFileToBuffer (formats, probe.getFile(), readRate))
        {
            const float* data = decoded->getReadPointer (0);
            int peakIndex = 0;
            float peak = -1.0f;

            for (int i = 0; i < decoded->getNumSamples(); ++i)
            {
                if (std::abs (data[i]) > peak)
                {
                    peak = std::abs (data[i]);
                    peakIndex = i;
                }
            }

            if (peak > 0.1f)
            {
                delay = peakIndex - rate / 2 - 24;
                measured = true;
            }
        }
    }

    probe.getFile().deleteFile();

    if (measured)
        delayCache()[key] = delay;

    return delay;
}

namespace
{
/** The file's first two channels (or its only one) in blocks, at the MP3 rate: read,
        resampled with one Lagrange interpolator per channel that carries over from block to
        block (primed with its look-ahead, zeros after the end, as for a whole buffer) for as long
        as the file lasts, a measured encoder delay dropped from the start or silence put before
        it. Memory stays a few blocks whatever the file's length. */
class Mp3Source
{
public:
    Mp3Source (juce::AudioFormatReader& fileReader, int mp3Rate, int encoderDelay) :
        reader (fileReader),
        channels (juce::jlimit (1, 2, (int) fileReader.numChannels)),
        ratio (fileReader.sampleRate / mp3Rate),
        resampling (std::abs (fileReader.sampleRate - mp3Rate) > 1.0),
        inputLength (fileReader.lengthInSamples),
        input (channels, 1 << 17),
        interpolators ((size_t) channels)
    {
        // As long as the file lasts: the samples of the MP3 rate whose time lies inside it.
        const auto resampledLength = resampling ? (juce::int64) std::ceil ((double) inputLength * mp3Rate / fileReader.sampleRate - 1.0e-9) : inputLength;
        // A delay as long as the file is not dropped: the whole file is encoded as it is.
        toDrop = encoderDelay > 0 && encoderDelay < resampledLength ? encoderDelay : 0;
        leadingSilence = encoderDelay < 0 ? -encoderDelay : 0;
        remaining = resampledLength - toDrop + leadingSilence;
    }

    /** Fills up to block.getNumSamples() frames; 0 at the end, -1 when the file cannot be read. */
    int next (juce::AudioBuffer<float>& block)
    {
        while (toDrop > 0)
        {
            const auto n = (int) juce::jmin ((juce::int64) block.getNumSamples(), toDrop);

            if (! produce (block, n))
                return -1;

            toDrop -= n;
        }

        const auto wanted = (int) juce::jmin ((juce::int64) block.getNumSamples(), remaining);

        if (wanted <= 0)
            return 0;

        const auto silent = (int) juce::jmin ((juce::int64) wanted, leadingSilence);
        block.clear (0, silent);
        leadingSilence -= silent;

        if (silent < wanted)
        {
            juce::AudioBuffer<float> rest (block.getArrayOfWritePointers(), channels, silent, wanted - silent);

            if (! produce (rest, wanted - silent))
                return -1;
        }

        remaining -= wanted;
        return wanted;
    }

private:
    /** numFrames frames of the resampled (or plain) file into the start of out. */
    bool produce (juce::AudioBuffer<float>& out, int numFrames)
    {
        if (! resampling)
            return read (out, 0, numFrames);

        // Enough input for what the interpolators will consume, read ahead of them (and, the
        // first time, the look-ahead they are primed with).
        const auto needed = (int) std::ceil (numFrames * ratio) + 8 + (primed ? 0 : 4);

        if (available < needed)
        {
            if (consumedStart > 0)
            {
                for (int c = 0; c < channels; ++c)
                    std::memmove (input.getWritePointer (c), input.getReadPointer (c, consumedStart), sizeof (float) * (size_t) available);

                consumedStart = 0;
            }

            if (input.getNumSamples() < needed)
                input.setSize (channels, needed, true);

            if (! read (input, available, needed - available))
                return false;

            available = needed;
        }

        if (! primed)
        {
            int used = 0;

            for (int c = 0; c < channels; ++c)
                used = alignLagrangeStart (interpolators[(size_t) c], input.getReadPointer (c, consumedStart));

            consumedStart += used;
            available -= used;
            primed = true;
        }

        int used = 0;

        for (int c = 0; c < channels; ++c)
            used = interpolators[(size_t) c].process (ratio, input.getReadPointer (c, consumedStart), out.getWritePointer (c), numFrames);

        consumedStart += used;
        available -= used;
        return true;
    }

    /** Frames of the file from the read position, zeros past its end. */
    bool read (juce::AudioBuffer<float>& into, int at, int numFrames)
    {
        const auto fromFile = (int) juce::jlimit ((juce::int64) 0, (juce::int64) numFrames, inputLength - readPosition);
        into.clear (at, numFrames);

        if (fromFile > 0 && ! reader.read (&into, at, fromFile, readPosition, true, channels > 1))
            return false;

        readPosition += numFrames;
        return true;
    }

    juce::AudioFormatReader& reader;
    const int channels;
    const double ratio;
    const bool resampling;
    const juce::int64 inputLength;
    juce::int64 readPosition = 0, toDrop = 0, leadingSilence = 0, remaining = 0;
    juce::AudioBuffer<float> input;
    int consumedStart = 0, available = 0;
    bool primed = false;
    std::vector<juce::LagrangeInterpolator> interpolators;
};
} // namespace

bool encodeMp3File (juce::AudioFormatManager& formats, const juce::File& input, const juce::File& output)
{
    auto reader = common::openAudioReader (formats, input);

    if (reader == nullptr || reader->lengthInSamples <= 0 || reader->sampleRate <= 0.0 || reader->numChannels < 1)
        return false;

    const int rate = mp3SampleRateFor (reader->sampleRate);
    const int channels = juce::jlimit (1, 2, (int) reader->numChannels);
    Mp3Source source (*reader, rate, measureMp3EncoderDelay (formats, rate, channels));

    Mp3Encoder::Stream stream;

    if (! stream.open (output, channels, rate))
        return false;

    // Blocks of a few seconds: the encoder sees the same samples as from one whole buffer.
    constexpr int blockFrames = 1 << 16;
    juce::AudioBuffer<float> block (channels, blockFrames);
    std::vector<juce::int16> pcm;
    Pcm16Dither dither;

    for (;;)
    {
        const auto frames = source.next (block);

        if (frames < 0)
            return false; // the stream deletes its unfinished file

        if (frames == 0)
            break;

        dither.convert (block, 0, frames, channels, pcm);

        if (! stream.write (pcm.data(), frames))
            return false;
    }

    return stream.finish();
}

bool writeFlacFile (juce::AudioFormatManager& formats, const juce::File& input, const juce::File& output)
{
    auto reader = common::openAudioReader (formats, input);

    if (reader == nullptr || reader->lengthInSamples <= 0)
        return false;

    output.deleteFile();
    output.getParentDirectory().createDirectory();

    auto stream = std::make_unique<juce::FileOutputStream> (output, 32768);

    if (! stream->openedOk())
        return false;

    const int channels = juce::jlimit (1, 2, (int) reader->numChannels);
    const int bits = reader->bitsPerSample <= 16 ? 16 : 24;

    auto streamRecord = std::make_shared<StreamRecord>();
    auto checked = std::make_unique<CheckedFileStream> (std::move (stream), streamRecord);

    juce::FlacAudioFormat flac;
    std::unique_ptr<juce::AudioFormatWriter> writer (common::createWriterFor (flac, checked.get(), reader->sampleRate, (unsigned int) channels, bits, {}, 5));
    if (writer == nullptr)
    {
        checked.reset();
        output.deleteFile();
        return false;
    }

    checked.release(); // owned by the writer

    // Copy the integer samples in blocks, taking only the first two channels of a wider file.
    // The reader gives them left-aligned in 32 bits and the writer takes them so: a 16- or
    // 24-bit source comes back bit for bit (a float path would round some values down).
    // A float source is rounded to the nearest 24-bit step, clipped to the 24-bit range.
    constexpr int blockSize = 65536;
    const bool floatSource = reader->usesFloatingPointData;
    std::vector<std::vector<int>> samples ((size_t) channels, std::vector<int> ((size_t) blockSize));
    int* destinations[2] = { samples[0].data(), samples[(size_t) channels - 1].data() };
    bool ok = true;

    for (juce::int64 pos = 0; pos < reader->lengthInSamples && ok; pos += blockSize)
    {
        const int n = (int) juce::jmin ((juce::int64) blockSize, reader->lengthInSamples - pos);
        ok = reader->read (destinations, channels, pos, n, false);

        if (floatSource)
            for (int c = 0; c < channels; ++c)
                for (auto& value : samples[(size_t) c])
                {
                    float sample;
                    std::memcpy (&sample, &value, sizeof (sample)); // the reader stores a float source's samples as they are
                    value = floatTo24BitLeftAligned (sample);
                }

        const int* sources[3] = { destinations[0], channels > 1 ? destinations[1] : nullptr, nullptr };
        ok = ok && writer->write (sources, n);
    }

    writer.reset(); // finishes the stream and closes the file
    ok = ok && ! streamRecord->failed && output.getSize() >= streamRecord->end;

    if (! ok)
        output.deleteFile();

    return ok;
}

compact::Result compactLibrary (juce::AudioFormatManager& formats,
                                const Song& song,
                                bool toMp3,
                                const juce::File& targetFolder,
                                const std::function<bool (double)>& progress)
{
    compact::Result result;
    juce::StringArray paths;

    for (const auto& track : song.tracks)
        for (const auto& sub : track.subs)
            if (needsCompacting (sub.file, toMp3) && std::none_of (paths.begin(), paths.end(), [&sub] (const juce::String& p)
                                                                   { return isSameFile (p, sub.file); }))
                paths.add (sub.file);

    const int n = paths.size();

    for (int i = 0; i < n; ++i)
    {
        if (progress && ! progress ((double) i / (double) n))
        {
            result.cancelled = true;
            break;
        }

        const auto input = storedPathFile (paths[i]);
        const auto output = firstFreeName (targetFolder, input.getFileNameWithoutExtension(), toMp3 ? ".mp3" : ".flac");
        const bool ok = toMp3 ? encodeMp3File (formats, input, output)
                              : writeFlacFile (formats, input, output);

        if (ok)
        {
            ++result.converted;
            result.bytesBefore += juce::jmax ((juce::int64) 0, input.getSize());
            result.bytesAfter += juce::jmax ((juce::int64) 0, output.getSize());
            result.files.emplace_back (paths[i], output.getFullPathName());
        }
        else
        {
            ++result.failed;
        }
    }

    if (progress)
        progress (1.0);

    return result;
}

} // namespace tra
