#include "trilhora/audio/Mp3Encoder.h"

#include <lame.h>

#include <algorithm>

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

struct Mp3Encoder::Stream::State
{
    LameHandle lame;
    juce::File file;
    std::unique_ptr<juce::FileOutputStream> out;
    int channels = 0;
    bool ok = true;
    juce::int64 bytesOut = 0;
    std::vector<unsigned char> mp3;
    std::vector<short> left; // a mono block for the encoder

    static constexpr int chunkFrames = 4096;

    bool emit (int bytes)
    {
        ok = ok && bytes >= 0 && out->write (mp3.data(), (size_t) bytes);
        bytesOut += juce::jmax (0, bytes);
        return ok;
    }

    void fail()
    {
        ok = false;
        out = nullptr;
        file.deleteFile();
    }
};

Mp3Encoder::Stream::Stream() = default;

Mp3Encoder::Stream::~Stream()
{
    if (state != nullptr && state->out != nullptr)
        state->fail(); // never finished: no half file is left behind
}

bool Mp3Encoder::Stream::open (const juce::File& output, int numChannels, int sampleRate)
{
    state = nullptr;

    if (numChannels < 1 || numChannels > 2 || (sampleRate != 32000 && sampleRate != 44100 && sampleRate != 48000))
        return false;

    auto s = std::make_unique<State>();

    if (s->lame.flags == nullptr)
        return false;

    lame_set_num_channels (s->lame.flags, numChannels);
    lame_set_in_samplerate (s->lame.flags, sampleRate);
    lame_set_out_samplerate (s->lame.flags, sampleRate);
    lame_set_VBR (s->lame.flags, vbr_off);
    lame_set_brate (s->lame.flags, bitRateKbps);
    // Joint stereo: each frame carries mid/side or left/right, whichever codes it better, at
    // the same constant rate.
    lame_set_mode (s->lame.flags, numChannels == 1 ? MONO : JOINT_STEREO);
    lame_set_quality (s->lame.flags, 2);
    lame_set_bWriteVbrTag (s->lame.flags, 0); // plain constant-rate frames, no Xing/Info header frame

    if (lame_init_params (s->lame.flags) < 0)
        return false;

    output.deleteFile();
    output.getParentDirectory().createDirectory();
    s->file = output;
    s->out = std::make_unique<juce::FileOutputStream> (output, 65536);

    if (! s->out->openedOk())
    {
        s->fail();
        return false;
    }

    s->channels = numChannels;
    s->mp3.resize ((size_t) (State::chunkFrames * 5 / 4 + 7200));
    s->left.resize ((size_t) State::chunkFrames);
    state = std::move (s);
    return true;
}

bool Mp3Encoder::Stream::write (const juce::int16* interleaved, int numFrames)
{
    if (state == nullptr || state->out == nullptr || ! state->ok)
        return false;

    auto& s = *state;

    for (int first = 0; first < numFrames && s.ok; first += State::chunkFrames)
    {
        const int frames = juce::jmin ((int) State::chunkFrames, numFrames - first);

        if (s.channels > 1)
        {
            // The encoder splits the channels itself, into the same samples as two buffers give.
            s.emit (lame_encode_buffer_interleaved (s.lame.flags, const_cast<short*> (interleaved + (size_t) first * 2), frames,
                                                    s.mp3.data(), (int) s.mp3.size()));
            continue;
        }

        std::copy (interleaved + first, interleaved + first + frames, s.left.begin());
        s.emit (lame_encode_buffer (s.lame.flags, s.left.data(), nullptr, frames, s.mp3.data(), (int) s.mp3.size()));
    }

    if (! s.ok)
        s.fail();

    return s.ok;
}

bool Mp3Encoder::Stream::finish()
{
    if (state == nullptr || state->out == nullptr || ! state->ok)
        return false;

    auto& s = *state;
    s.emit (lame_encode_flush (s.lame.flags, s.mp3.data(), (int) s.mp3.size()));
    s.out->flush();
    s.ok = s.ok && s.out->getStatus().wasOk();
    s.out = nullptr;

    // A full disk can take the last buffered bytes only in part without the stream saying so:
    // the file must hold everything the encoder gave.
    if (! s.ok || s.file.getSize() <= 0 || s.file.getSize() != s.bytesOut)
    {
        s.fail();
        return false;
    }

    return true;
}

bool Mp3Encoder::encodePcm16 (const std::vector<juce::int16>& interleaved,
                              int numChannels,
                              int sampleRate,
                              const juce::File& output)
{
    Stream stream;

    if (! stream.open (output, numChannels, sampleRate))
        return false;

    return stream.write (interleaved.data(), (int) (interleaved.size() / (size_t) numChannels)) && stream.finish();
}

} // namespace tra
