// The system's MP3 encoder: constant 320 kbit/s MP3 from interleaved 16-bit PCM at 32000,
// 44100 or 48000 Hz, mono or stereo, with an Info frame first that names the encoder's delay and
// padding, so decoders give back exactly the samples encoded. Backed by LAME. Any thread; each
// call is independent.
#pragma once

#include <juce_core/juce_core.h>
#include <memory>
#include <vector>

namespace tra
{

struct Mp3Encoder
{
    static constexpr int bitRateKbps = 320;

    /** An encoding fed in blocks: open, write any number of times, finish. The file is replaced
        at open; a stream that is not finished, or fails, leaves no file. */
    class Stream
    {
    public:
        Stream();
        ~Stream();

        bool open (const juce::File& output, int numChannels, int sampleRate);
        bool write (const juce::int16* interleaved, int numFrames);
        bool finish();

    private:
        struct State;
        std::unique_ptr<State> state;
    };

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
