// The system's MP3 encoder: constant 320 kbit/s MP3 from interleaved 16-bit PCM at 32000,
// 44100 or 48000 Hz, mono or stereo. Backed by LAME. Any thread; each call is independent.
#pragma once

#include <juce_core/juce_core.h>
#include <vector>

namespace tra
{

struct Mp3Encoder
{
    static constexpr int bitRateKbps = 320;

    /** Encodes interleaved 16-bit samples into the file (replacing it). False when the encoder
        refuses the format or writing fails; a failed file is deleted. */
    static bool encodePcm16 (const std::vector<juce::int16>& interleaved,
                             int numChannels,
                             int sampleRate,
                             const juce::File& output);

    /** Whether an MP3 encoder is present on this system. */
    static bool isAvailable();
};

} // namespace tra
