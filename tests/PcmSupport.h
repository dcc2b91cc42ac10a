// Loud PCM fixtures written as exact integers, and sox's own decoding of a WAV as 24-bit
// integers, for checks that audio comes back sample for sample.
#pragma once

#include "TestSupport.h"
#include "common/util/AudioWriter.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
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
