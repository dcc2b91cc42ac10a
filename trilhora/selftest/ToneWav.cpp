/*
 * Computes a whole sine tone in memory, then writes it through a JUCE WAV writer. The writer has
 * to be destroyed before returning, since that completes the header. Zero frames still give a
 * valid, empty WAV.
 */
#include "trilhora/selftest/ToneWav.h"
#include "common/util/AudioWriter.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>

namespace tra
{

bool writeToneWav (const juce::File& file, double seconds, double frequencyHz, bool modulated)
{
    constexpr double rate = 44100.0;
    const auto frames = (int) (seconds * rate);
    juce::AudioBuffer<float> tone (2, juce::jmax (0, frames));

    for (int i = 0; i < frames; ++i)
    {
        const auto t = i / rate;
        // The swell is (0.2 to 1.0) times (0 to 0.5), plus 0.25, so it stays between 0.25 and
        // 0.75.
        const auto envelope = modulated ? (0.6 + 0.4 * std::sin (7.0 * t)) * ((std::sin (0.9 * t) + 1.0) * 0.25) + 0.25
                                        : 0.5;
        const auto s = (float) (std::sin (2.0 * juce::MathConstants<double>::pi * frequencyHz * t) * envelope);
        tone.setSample (0, i, s);
        tone.setSample (1, i, s);
    }

    // A FileOutputStream on an existing file appends, so old content must go first.
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (file, 32768);

    if (! stream->openedOk())
        return false;

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (common::createWriterFor (wav, stream.get(), rate, 2, 16, {}, 0));

    if (writer == nullptr)
        return false;

    stream.release(); // the writer owns it now
    const auto written = frames == 0 || writer->writeFromAudioSampleBuffer (tone, 0, frames);
    writer.reset(); // finishes the header
    return written;
}

} // namespace tra
