// Loud PCM fixtures written as exact integers and loud float ones inside and past full scale,
// and sox's own decoding of a WAV as 24-bit integers (ffmpeg's as floats, which it does not
// clip), for checks that audio comes back sample for sample.
#pragma once

#include "TestSupport.h"
#include "common/util/AudioWriter.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

namespace tra::test
{

/** A WAV of bits (16 or 24) whose integer samples are value (channel, index), written as they are. */
inline juce::File writePcmWav (const juce::File& file, int bits, int channels, int numSamples, const std::function<int (int, int)>& value, double rate = 48000.0)
{
    file.deleteFile();
    juce::WavAudioFormat wav;
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    std::unique_ptr<juce::AudioFormatWriter> writer (
        common::createWriterFor (wav, stream.get(), rate, (unsigned int) channels, bits, {}, 0));

    if (writer == nullptr)
        return file;

    stream.release();
    constexpr int chunk = 4096;
    std::vector<std::vector<int>> data ((size_t) channels, std::vector<int> (chunk));
    std::vector<const int*> pointers ((size_t) channels + 1, nullptr);

    for (int c = 0; c < channels; ++c)
        pointers[(size_t) c] = data[(size_t) c].data();

    for (int done = 0; done < numSamples; done += chunk)
    {
        const int n = juce::jmin (chunk, numSamples - done);

        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < n; ++i)
                data[(size_t) c][(size_t) i] = (int) ((juce::uint32) value (c, done + i) << (32 - bits));

        writer->write (pointers.data(), n);
    }

    return file;
}

/** A loud signal in the integers of a bits-deep format: two sines and a little noise near full
    scale, with both extremes of the format reached every few hundred samples. */
inline int loudSample (int bits, int channel, int i)
{
    const int full = 1 << (bits - 1);
    const auto noise = (double) (((juce::uint32) i * 2654435761u + (juce::uint32) channel * 40503u) >> 8) / 16777216.0 - 0.5;
    const double x = 0.8 * std::sin (i * 0.0131 + channel) + 0.17 * std::sin (i * 0.173) + 0.06 * noise;
    auto v = (int) std::lround (x * full);

    if (i % 397 == 0)
        v = full - 1;
    else if (i % 401 == 0)
        v = -full;

    return juce::jlimit (-full, full - 1, v);
}

/** The file's samples as 24-bit integers (frames interleaved), decoded by sox; empty when sox fails. */
inline std::vector<int> soxPcm24 (const juce::File& file)
{
    const auto raw = file.getSiblingFile (file.getFileNameWithoutExtension() + "-sox.raw");
    int exitCode = -1;
    runTool ({ "sox", file.getFullPathName(), "-t", "raw", "-e", "signed-integer", "-b", "24", "-L", raw.getFullPathName() }, &exitCode);

    juce::MemoryBlock bytes;

    if (exitCode != 0 || ! raw.loadFileAsData (bytes))
        return {};

    raw.deleteFile();
    const auto* b = static_cast<const juce::uint8*> (bytes.getData());
    std::vector<int> samples (bytes.getSize() / 3);

    for (size_t i = 0; i < samples.size(); ++i)
    {
        const auto u = (juce::uint32) b[3 * i] | ((juce::uint32) b[3 * i + 1] << 8) | ((juce::uint32) b[3 * i + 2] << 16);
        samples[i] = (int) (u << 8) >> 8;
    }

    return samples;
}

/** The samples of any WAV as 32-bit floats (frames interleaved), decoded by ffmpeg, which keeps
    floats past full scale as they are (sox clips them); empty when ffmpeg fails. */
inline std::vector<float> ffmpegFloats (const juce::File& file)
{
    const auto raw = file.getSiblingFile (file.getFileNameWithoutExtension() + "-ffmpeg.raw");
    int exitCode = -1;
    runTool ({ "ffmpeg", "-v", "error", "-y", "-i", file.getFullPathName(), "-f", "f32le", "-acodec", "pcm_f32le", raw.getFullPathName() }, &exitCode);

    juce::MemoryBlock bytes;

    if (exitCode != 0 || ! raw.loadFileAsData (bytes))
        return {};

    raw.deleteFile();
    std::vector<float> samples (bytes.getSize() / 4);
    std::memcpy (samples.data(), bytes.getData(), samples.size() * 4);
    return samples;
}

/** The codec of a file's first audio stream as ffprobe names it ("pcm_s24le", "pcm_f32le"). */
inline juce::String ffprobeCodec (const juce::File& file)
{
    return runTool ({ "ffprobe", "-v", "error", "-select_streams", "a:0", "-show_entries", "stream=codec_name", "-of", "default=nw=1:nk=1", file.getFullPathName() }).trim();
}

/** The formats of the loud fixtures: 16- and 24-bit PCM, and 32-bit float with peaks just under
    full scale or of 1.4 (past it, as float stems from other programs have). */
enum class LoudFormat
{
    pcm16,
    pcm24,
    floatInside,
    floatPast
};

inline const LoudFormat allLoudFormats[] { LoudFormat::pcm16, LoudFormat::pcm24, LoudFormat::floatInside, LoudFormat::floatPast };

inline juce::String loudFormatName (LoudFormat format)
{
    switch (format)
    {
        case LoudFormat::pcm16:
            return "16-bit";
        case LoudFormat::pcm24:
            return "24-bit";
        case LoudFormat::floatInside:
            return "float within full scale";
        case LoudFormat::floatPast:
            return "float past full scale";
    }

    return {};
}

/** A loud fixture: loudSample for PCM; for float the 24-bit shape moved off the 24-bit grid and
    scaled to peaks of 0.9999 or 1.4. */
inline juce::File writeLoudWav (const juce::File& file, LoudFormat format, int channels, int numSamples)
{
    if (format == LoudFormat::pcm16 || format == LoudFormat::pcm24)
    {
        const int bits = format == LoudFormat::pcm16 ? 16 : 24;
        return writePcmWav (file, bits, channels, numSamples, [bits] (int c, int i)
                            { return loudSample (bits, c, i); });
    }

    const double peak = format == LoudFormat::floatPast ? 1.4 : 0.9999;
    juce::AudioBuffer<float> buffer (channels, numSamples);

    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (c, i, (float) ((loudSample (24, c, i) + 0.37) / 8388608.0 * peak));

    file.deleteFile();
    juce::WavAudioFormat wav;
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    std::unique_ptr<juce::AudioFormatWriter> writer (common::createWriterFor (wav, stream.get(), 48000.0, (unsigned int) channels, 32, {}, 0));

    if (writer != nullptr)
    {
        stream.release();
        writer->writeFromAudioSampleBuffer (buffer, 0, numSamples);
    }

    return file;
}

/** A file's samples as an independent tool reads them, for a source of the format and for what
    the studio made of it: sox's 24-bit integers (as floats) for PCM, ffmpeg's floats for float. */
inline std::vector<float> loudSamples (const juce::File& file, LoudFormat format)
{
    if (format == LoudFormat::floatInside || format == LoudFormat::floatPast)
        return ffmpegFloats (file);

    std::vector<float> samples;

    for (const int v : soxPcm24 (file))
        samples.push_back ((float) v / 8388608.0f);

    return samples;
}

/** How far a sample outside an edit may move: not at all from a PCM source; from a float source
    one 24-bit step, the rounding of a 24-bit result (past full scale: nothing is clipped). */
inline float allowedChange (LoudFormat format)
{
    return format == LoudFormat::floatInside || format == LoudFormat::floatPast ? 1.0f / 8388608.0f : 0.0f;
}

/** The MD5 of frames [from, from + count) of the file as sox decodes them to 24-bit integers
    (count < 0: to the end), for files too long to hold. */
inline juce::String soxRangeDigest (const juce::File& file, juce::int64 from, juce::int64 count = -1)
{
    auto command = "sox '" + file.getFullPathName() + "' -t raw -e signed-integer -b 24 -L - trim " + juce::String (from) + "s";

    if (count >= 0)
        command << " " << count << "s";

    return runTool ({ "bash", "-c", "set -o pipefail; " + command + " | md5sum | cut -d' ' -f1" }).trim();
}

} // namespace tra::test
