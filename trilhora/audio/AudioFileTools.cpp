/*
 * Reads an audio file of limited length whole into memory, picks the sample format for a result
 * made from it, writes results as WAV and resamples buffers. writeWav24 goes through
 * writeResultWav, which drives one ResultWavWriter: construct, write blocks, then finish, without
 * which the destructor deletes the file. A failed write is remembered in ok, so later writes
 * refuse and finish reports failure.
 */
#include "trilhora/audio/AudioFileTools.h"
#include "common/input/AudioReaders.h"
#include "common/util/AudioWriter.h"

#include <cmath>
#include <vector>

namespace tra
{

int pcm24Sample (float sample) noexcept
{
    // Scaling by a power of two in double is exact, so the only rounding is the one below: 0.5
    // gives 4194304, and a 16-bit value k, read as k / 32768, gives k × 256.
    const double scaled = (double) sample * 8388608.0;

    // NaN compares false with both limits, so it would pass through jlimit and make the cast to
    // int undefined.
    if (std::isnan (scaled))
        return 0;

    // Limited before the cast, so infinities are covered too; 1.0 scales to 8388608 and becomes
    // 8388607.
    return (int) std::nearbyint (juce::jlimit (-8388608.0, 8388607.0, scaled));
}

std::unique_ptr<juce::AudioBuffer<float>> readAudioFileToBuffer (juce::AudioFormatManager& formats,
                                                                 const juce::File& file,
                                                                 double& sampleRateOut,
                                                                 bool* floatingPointOut)
{
    auto reader = common::openAudioReader (formats, file);

    if (reader == nullptr)
        return nullptr;

    const auto length = reader->lengthInSamples;
    const auto rate = reader->sampleRate;

    // The limit also keeps the int casts below in range: at 48 kHz it is 48000 × 60 × 40 =
    // 115200000 frames.
    if (length <= 0 || rate <= 0.0 || length > (juce::int64) (rate * 60.0 * maxWholeFileMinutes))
        return nullptr;

    // Set before the samples are read, so a failed read returns null with both outputs already
    // changed.
    sampleRateOut = rate;

    if (floatingPointOut != nullptr)
        *floatingPointOut = reader->usesFloatingPointData;

    const int channels = juce::jlimit (1, 2, (int) reader->numChannels);
    auto buffer = std::make_unique<juce::AudioBuffer<float>> (channels, (int) length);
    buffer->clear();

    if (! reader->read (buffer.get(), 0, (int) length, 0, true, channels > 1))
        return nullptr;

    return buffer;
}

// Exactly 1.0 still counts as 24-bit: it loses a single step there, not an audible peak.
ResultFormat resultFormatFor (bool floatingPointSource, const juce::AudioBuffer<float>& source)
{
    if (floatingPointSource)
        for (int c = 0; c < source.getNumChannels(); ++c)
            if (source.getMagnitude (c, 0, source.getNumSamples()) > 1.0f)
                return ResultFormat::float32;

    return ResultFormat::pcm24;
}

ResultFormat resultFormatFor (juce::AudioFormatReader& source)
{
    if (! source.usesFloatingPointData || source.numChannels < 1 || source.lengthInSamples <= 0)
        return ResultFormat::pcm24;

    // One range per channel, as readMaxLevels fills numChannels entries; the guard above keeps the
    // list from being empty.
    std::vector<juce::Range<float>> levels (source.numChannels);
    source.readMaxLevels (0, source.lengthInSamples, levels.data(), (int) source.numChannels);

    for (const auto& level : levels)
        if (level.getStart() < -1.0f || level.getEnd() > 1.0f)
            return ResultFormat::float32;

    return ResultFormat::pcm24;
}

// Members are initialised in declaration order, so channels must stay declared before the vectors
// sized from it. The extra null entry ends each pointer list, which the framework's writer walks
// until it meets a null.
ResultWavWriter::ResultWavWriter (const juce::File& fileToWrite, double sampleRate, int numChannels, ResultFormat resultFormat) :
    file (fileToWrite),
    channels (juce::jmax (1, numChannels)),
    format (resultFormat),
    words ((size_t) channels, std::vector<int> ((size_t) chunk, 0)),
    pointers ((size_t) channels + 1, nullptr),
    floatPointers ((size_t) channels + 1, nullptr),
    silence ((size_t) chunk, 0.0f)
{
    // These pointers stay valid because words is never resized after construction.
    for (size_t c = 0; c < words.size(); ++c)
        pointers[c] = words[c].data();

    file.getParentDirectory().createDirectory();
    // A FileOutputStream opens an existing file at its end, so old content would stay in front of
    // the new WAV.
    file.deleteFile();

    auto output = std::make_unique<juce::FileOutputStream> (file, 32768);

    if (! output->openedOk())
        return;

    juce::WavAudioFormat wav;
    writer.reset (common::createWriterFor (wav, output.get(), sampleRate, (unsigned int) channels, format == ResultFormat::float32 ? 32 : 24, {}, 0));

    // The stream still belongs to output here; it is closed before the file is deleted.
    if (writer == nullptr)
    {
        output.reset();
        file.deleteFile();
        return;
    }

    stream = output.release(); // the writer owns it now
}

ResultWavWriter::~ResultWavWriter()
{
    if (! finished)
    {
        writer.reset();
        file.deleteFile();
    }
}

bool ResultWavWriter::write (const juce::AudioBuffer<float>& buffer, int start, int numSamples)
{
    if (writer == nullptr || finished || ! ok)
        return false;

    const int sourceChannels = buffer.getNumChannels();

    // Float samples go as they are; a channel past the buffer's is silent.
    if (format == ResultFormat::float32)
    {
        for (int done = 0; ok && done < numSamples; done += chunk)
        {
            // 10000 samples go out as 4096, 4096 and 1808, so n never exceeds the length of
            // silence or of a words row.
            const int n = juce::jmin (chunk, numSamples - done);

            for (int c = 0; c < channels; ++c)
                floatPointers[(size_t) c] = c < sourceChannels ? buffer.getReadPointer (c, start + done) : silence.data();

            ok = writer->writeFromFloatArrays (floatPointers.data(), channels, n);
            frames += n;
        }

        return ok;
    }

    // The conversion is ours, not the writer's: the writer scales floats to 32 bits and keeps
    // the top 24, which lowers every positive sample of half scale or more by one step on each
    // read and write. Here a sample read from a 16- or 24-bit file comes back as the same integer.
    for (int done = 0; ok && done < numSamples; done += chunk)
    {
        const int n = juce::jmin (chunk, numSamples - done);

        for (int c = 0; c < channels; ++c)
        {
            auto* out = words[(size_t) c].data();

            if (c >= sourceChannels)
            {
                // The row may still hold samples from an earlier, wider buffer.
                std::fill (out, out + n, 0);
                continue;
            }

            const auto* in = buffer.getReadPointer (c, start + done);

            // The writer takes integers left-aligned in 32 bits, hence × 256: 4194304 becomes
            // 1073741824, and the lowest value, -8388608, lands exactly on the int minimum.
            for (int i = 0; i < n; ++i)
                out[i] = pcm24Sample (in[i]) * 256;
        }

        ok = writer->write (pointers.data(), n);
        frames += n;
    }

    return ok;
}

bool ResultWavWriter::finish()
{
    // A second call returns false even when the first succeeded.
    if (writer == nullptr || finished)
        return false;

    // The last buffered bytes only reach the disk on the flush: a disk that fills up there
    // must not pass for a written file.
    stream->flush();
    ok = ok && stream->getStatus().wasOk();
    // Destroying the writer completes the header and closes the file, so the size is checked after
    // it. It also destroys the stream, whose status therefore has to be read before.
    writer.reset();
    // A short file shows up here even if no call reported an error: 1000 stereo frames need at
    // least 1000 × 2 × 3 + 44 = 6044 bytes in 24-bit, 8044 in float. A longer header is accepted.
    ok = ok && file.getSize() >= frames * channels * (format == ResultFormat::float32 ? 4 : 3) + 44;
    finished = true;

    if (! ok)
        file.deleteFile();

    return ok;
}

bool writeResultWav (const juce::AudioBuffer<float>& buffer, double sampleRate, const juce::File& file, ResultFormat format)
{
    ResultWavWriter writer (file, sampleRate, buffer.getNumChannels(), format);
    // Stops at the first failure, and the writer's destructor then removes the file. A buffer
    // without channels gives a WAV with one silent channel.
    return writer.isOpen() && writer.write (buffer, 0, buffer.getNumSamples()) && writer.finish();
}

bool writeWav24 (const juce::AudioBuffer<float>& buffer, double sampleRate, const juce::File& file)
{
    return writeResultWav (buffer, sampleRate, file, ResultFormat::pcm24);
}

namespace
{
// The framework's Lagrange interpolator reads five samples around its position, two ahead.
constexpr int lagrangeLookAhead = 2;
} // namespace

// At ratio 1.0 each output takes one input sample, so two discarded outputs put input[0] and
// input[1] into the history. The caller must go on from input plus the returned count.
int alignLagrangeStart (juce::LagrangeInterpolator& interpolator, const float* input)
{
    float discarded[lagrangeLookAhead];
    return interpolator.process (1.0, input, discarded, lagrangeLookAhead);
}

std::unique_ptr<juce::AudioBuffer<float>> resampleBuffer (const juce::AudioBuffer<float>& source,
                                                          double fromRate,
                                                          double toRate)
{
    const int inLength = source.getNumSamples();
    // Both rates must be above zero, as each is a divisor. 1000 samples from 96 kHz to 48 kHz give
    // 500 + 1 = 501, with a ratio of 2 and 1012 input samples after padding.
    const int outLength = (int) ((double) inLength * toRate / fromRate) + 1;
    const int channels = source.getNumChannels();
    auto out = std::make_unique<juce::AudioBuffer<float>> (channels, outLength);
    out->clear();

    const double ratio = fromRate / toRate;
    // The interpolator reads ahead of its output; pad the input with zeros past its end.
    const int padded = (int) std::ceil (outLength * ratio) + 8 + lagrangeLookAhead;
    std::vector<float> input ((size_t) juce::jmax (padded, inLength), 0.0f);

    for (int c = 0; c < channels; ++c)
    {
        std::fill (input.begin(), input.end(), 0.0f);
        std::copy (source.getReadPointer (c), source.getReadPointer (c) + inLength, input.begin());

        // The history belongs to one signal, so each channel starts with a fresh interpolator.
        juce::LagrangeInterpolator interpolator;
        interpolator.reset();
        const int used = alignLagrangeStart (interpolator, input.data());
        // Starting at input.data() again would feed the two priming samples twice and shift the
        // output.
        interpolator.process (ratio, input.data() + used, out->getWritePointer (c), outLength);
    }

    return out;
}

} // namespace tra
