#include "trilhora/audio/Compaction.h"
#include "common/input/AudioReaders.h"

#include "trilhora/audio/AudioFileTools.h"
#include "trilhora/audio/Mp3Encoder.h"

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
    if (path.isEmpty() || ! juce::File::isAbsolutePath (path))
        return false;

    const juce::File file (path);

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
        encoding, so the same buffer always gives the same samples. */
    std::vector<juce::int16> toDitheredPcm16 (const juce::AudioBuffer<float>& buffer, int channels)
    {
        const int frames = buffer.getNumSamples();
        const int sourceChannels = buffer.getNumChannels();
        std::vector<juce::int16> out ((size_t) frames * (size_t) channels);
        juce::uint64 state = 1234;
        constexpr juce::uint64 mask = (((juce::uint64) 1) << 48) - 1;

        auto draw = [&state]
        {
            state = (state * 25214903917ull + 11ull) & mask;
            const auto u = (double) (juce::uint32) (state >> 16) * (1.0 / 4294967296.0);
            return juce::jmin (u, 0.9999999);
        };

        for (int f = 0; f < frames; ++f)
        {
            for (int k = 0; k < channels; ++k)
            {
                const double u1 = draw();
                const double u2 = draw();
                const float sample = buffer.getSample (juce::jmin (k, sourceChannels - 1), f);
                const double value = std::round ((double) sample * 32767.0 + u1 - u2); // halves away from zero
                out[(size_t) f * (size_t) channels + (size_t) k] = (juce::int16) juce::jlimit (-32768.0, 32767.0, value);
            }
        }

        return out;
    }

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
    const auto pcm = toDitheredPcm16 (buffer, channels);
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

bool encodeMp3File (juce::AudioFormatManager& formats, const juce::File& input, const juce::File& output)
{
    double fileRate = 48000.0;
    auto buffer = readAudioFileToBuffer (formats, input, fileRate);

    if (buffer == nullptr)
        return false;

    const int rate = mp3SampleRateFor (fileRate);

    if (std::abs (fileRate - rate) > 1.0)
        buffer = resampleBuffer (*buffer, fileRate, rate);

    const int delay = measureMp3EncoderDelay (formats, rate, buffer->getNumChannels());
    const int length = buffer->getNumSamples();

    if (delay > 0 && delay < length)
    {
        juce::AudioBuffer<float> trimmed (buffer->getNumChannels(), length - delay);

        for (int c = 0; c < trimmed.getNumChannels(); ++c)
            trimmed.copyFrom (c, 0, *buffer, c, delay, length - delay);

        return encodeMp3Buffer (trimmed, rate, output);
    }

    if (delay < 0)
    {
        juce::AudioBuffer<float> padded (buffer->getNumChannels(), length - delay);
        padded.clear();

        for (int c = 0; c < padded.getNumChannels(); ++c)
            padded.copyFrom (c, -delay, *buffer, c, 0, length);

        return encodeMp3Buffer (padded, rate, output);
    }

    return encodeMp3Buffer (*buffer, rate, output);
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
    std::unique_ptr<juce::AudioFormatWriter> writer (flac.createWriterFor (checked.get(), reader->sampleRate,
                                                                          (unsigned int) channels, bits, {}, 5));
    if (writer == nullptr)
    {
        checked.reset();
        output.deleteFile();
        return false;
    }

    checked.release(); // owned by the writer

    // Copy in blocks, taking only the first two channels of a wider file.
    constexpr int blockSize = 65536;
    juce::AudioBuffer<float> block ((int) reader->numChannels, blockSize);
    bool ok = true;

    for (juce::int64 pos = 0; pos < reader->lengthInSamples && ok; pos += blockSize)
    {
        const int n = (int) juce::jmin ((juce::int64) blockSize, reader->lengthInSamples - pos);
        ok = reader->read (&block, 0, n, pos, true, true);

        juce::AudioBuffer<float> firstChannels (block.getArrayOfWritePointers(), channels, n);
        ok = ok && writer->writeFromAudioSampleBuffer (firstChannels, 0, n);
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
            if (needsCompacting (sub.file, toMp3) && ! paths.contains (sub.file))
                paths.add (sub.file);

    const int n = paths.size();

    for (int i = 0; i < n; ++i)
    {
        if (progress && ! progress ((double) i / (double) n))
        {
            result.cancelled = true;
            break;
        }

        const juce::File input (paths[i]);
        const auto output = firstFreeName (targetFolder, input.getFileNameWithoutExtension(), toMp3 ? ".mp3" : ".flac");
        const bool ok = toMp3 ? encodeMp3File (formats, input, output)
                              : writeFlacFile (formats, input, output);

        if (ok)
        {
            ++result.converted;
            result.bytesBefore += juce::jmax ((juce::int64) 0, input.getSize());
            result.bytesAfter += juce::jmax ((juce::int64) 0, output.getSize());
            result.files.emplace_back (input.getFullPathName(), output.getFullPathName());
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
