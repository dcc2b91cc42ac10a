#include "trilhora/audio/Mp3Encoder.h"

#include <lame.h>

namespace tra
{

namespace
{
    struct LameHandle
    {
        LameHandle() : flags (lame_init()) {}
        ~LameHandle()
        {
            if (flags != nullptr)
                lame_close (flags);
        }

        lame_global_flags* flags;
    };
} // namespace

bool Mp3Encoder::isAvailable()
{
    LameHandle lame;
    return lame.flags != nullptr;
}

bool Mp3Encoder::encodePcm16 (const std::vector<juce::int16>& interleaved,
                              int numChannels,
                              int sampleRate,
                              const juce::File& output)
{
    if (numChannels < 1 || numChannels > 2 || (sampleRate != 32000 && sampleRate != 44100 && sampleRate != 48000))
        return false;

    LameHandle lame;

    if (lame.flags == nullptr)
        return false;

    lame_set_num_channels (lame.flags, numChannels);
    lame_set_in_samplerate (lame.flags, sampleRate);
    lame_set_out_samplerate (lame.flags, sampleRate);
    lame_set_VBR (lame.flags, vbr_off);
    lame_set_brate (lame.flags, bitRateKbps);
    lame_set_mode (lame.flags, numChannels == 1 ? MONO : STEREO);
    lame_set_quality (lame.flags, 2);
    lame_set_bWriteVbrTag (lame.flags, 0); // plain constant-rate frames, no Xing/Info header frame

    if (lame_init_params (lame.flags) < 0)
        return false;

    output.deleteFile();
    output.getParentDirectory().createDirectory();

    bool ok = true;
    juce::int64 bytesOut = 0;

    {
        juce::FileOutputStream out (output, 65536);

        if (! out.openedOk())
            return false;

        constexpr int chunkFrames = 4096;
        const int totalFrames = (int) (interleaved.size() / (size_t) numChannels);
        std::vector<unsigned char> mp3 ((size_t) (chunkFrames * 5 / 4 + 7200));
        std::vector<short> left ((size_t) chunkFrames), right ((size_t) chunkFrames);

        for (int first = 0; first < totalFrames && ok; first += chunkFrames)
        {
            const int frames = juce::jmin (chunkFrames, totalFrames - first);

            for (int i = 0; i < frames; ++i)
            {
                left[(size_t) i] = interleaved[(size_t) ((first + i) * numChannels)];
                right[(size_t) i] = numChannels > 1 ? interleaved[(size_t) ((first + i) * numChannels + 1)] : left[(size_t) i];
            }

            const int bytes = lame_encode_buffer (lame.flags,
                                                  left.data(),
                                                  numChannels > 1 ? right.data() : nullptr,
                                                  frames,
                                                  mp3.data(),
                                                  (int) mp3.size());
            ok = bytes >= 0 && out.write (mp3.data(), (size_t) bytes);
            bytesOut += juce::jmax (0, bytes);
        }

        if (ok)
        {
            const int bytes = lame_encode_flush (lame.flags, mp3.data(), (int) mp3.size());
            ok = bytes >= 0 && out.write (mp3.data(), (size_t) bytes);
            bytesOut += juce::jmax (0, bytes);
        }

        out.flush();
        ok = ok && out.getStatus().wasOk();
    }

    // A full disk can take the last buffered bytes only in part without the stream saying so:
    // the file must hold everything the encoder gave.
    if (! ok || output.getSize() <= 0 || output.getSize() != bytesOut)
    {
        output.deleteFile();
        return false;
    }

    return true;
}

} // namespace tra
