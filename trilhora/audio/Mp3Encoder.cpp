#include "trilhora/audio/Mp3Encoder.h"

#include <lame.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace tra
{

namespace
{
struct LameHandle
{
    LameHandle() :
        flags (lame_init()) {}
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

// The encoder runs on a thread of its own, so that reading and converting the next blocks (the
// caller's work) overlaps with encoding the last ones. It takes the blocks in order, one lame
// call per block as a caller's thread would make them, so the bytes do not depend on it.
struct Mp3Encoder::Stream::State
{
    LameHandle lame;
    juce::File file;
    std::unique_ptr<juce::FileOutputStream> out;
    int channels = 0;
    std::atomic<bool> ok { true };
    juce::int64 bytesOut = 0;
    std::vector<unsigned char> mp3;

    static constexpr int chunkFrames = 4096;
    static constexpr size_t maxPending = 8; // blocks waiting for the encoder

    std::thread encoder;
    std::mutex lock;
    std::condition_variable changed;
    std::deque<std::vector<short>> pending; // interleaved blocks, oldest first
    std::vector<std::vector<short>> spare;  // blocks the encoder is done with, for reuse
    bool closing = false;

    ~State() { stopEncoder(); }

    bool emit (int bytes)
    {
        ok = ok && bytes >= 0 && out->write (mp3.data(), (size_t) bytes);
        bytesOut += juce::jmax (0, bytes);
        return ok;
    }

    void encode (std::vector<short>& block)
    {
        const int frames = (int) (block.size() / (size_t) channels);

        if (channels > 1) // the encoder splits the channels itself, into the same samples
            emit (lame_encode_buffer_interleaved (lame.flags, block.data(), frames, mp3.data(), (int) mp3.size()));
        else
            emit (lame_encode_buffer (lame.flags, block.data(), nullptr, frames, mp3.data(), (int) mp3.size()));
    }

    void encodeLoop()
    {
        for (;;)
        {
            std::vector<short> block;
            {
                std::unique_lock<std::mutex> l (lock);
                changed.wait (l, [this]
                              { return closing || ! pending.empty(); });

                if (pending.empty())
                    return;

                block = std::move (pending.front());
                pending.pop_front();
            }
            changed.notify_all();

            if (ok)
                encode (block);

            const std::lock_guard<std::mutex> l (lock);
            spare.push_back (std::move (block));
        }
    }

    void startEncoder()
    {
        encoder = std::thread ([this]
                               { encodeLoop(); });
    }

    /** Lets the encoder finish the blocks handed to it and waits for it. */
    void stopEncoder()
    {
        {
            const std::lock_guard<std::mutex> l (lock);
            closing = true;
        }
        changed.notify_all();

        if (encoder.joinable())
            encoder.join();
    }

    /** Hands numFrames interleaved frames to the encoder, waiting while it is behind. */
    bool hand (const short* interleaved, int numFrames)
    {
        std::vector<short> block;
        {
            std::unique_lock<std::mutex> l (lock);
            changed.wait (l, [this]
                          { return pending.size() < maxPending || ! ok; });

            if (! spare.empty())
            {
                block = std::move (spare.back());
                spare.pop_back();
            }
        }

        if (! ok)
            return false;

        block.assign (interleaved, interleaved + (size_t) numFrames * (size_t) channels);
        {
            const std::lock_guard<std::mutex> l (lock);
            pending.push_back (std::move (block));
        }
        changed.notify_all();
        return true;
    }

    void fail()
    {
        stopEncoder();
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
    // An Info frame first (the Xing header of a constant-rate file, with LAME's extension): it
    // carries the encoder's delay and padding, so a decoder gives back exactly the samples
    // encoded, from the first one. Its content is written when the stream is finished.
    lame_set_bWriteVbrTag (s->lame.flags, 1);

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
    s->startEncoder();
    state = std::move (s);
    return true;
}

bool Mp3Encoder::Stream::write (const juce::int16* interleaved, int numFrames)
{
    if (state == nullptr || state->out == nullptr || ! state->ok)
        return false;

    auto& s = *state;

    for (int first = 0; first < numFrames && s.ok; first += State::chunkFrames)
        s.hand (interleaved + (size_t) first * (size_t) s.channels, juce::jmin ((int) State::chunkFrames, numFrames - first));

    if (! s.ok)
        s.fail();

    return s.ok;
}

bool Mp3Encoder::Stream::finish()
{
    if (state == nullptr || state->out == nullptr || ! state->ok)
        return false;

    auto& s = *state;
    s.stopEncoder(); // every block handed over is encoded
    s.ok = s.ok && s.emit (lame_encode_flush (s.lame.flags, s.mp3.data(), (int) s.mp3.size()));

    // The Info frame, now that the length and padding are known, over the one reserved at the
    // start of the file (the same size).
    if (s.ok)
    {
        const auto tagBytes = lame_get_lametag_frame (s.lame.flags, s.mp3.data(), s.mp3.size());
        s.ok = tagBytes > 0 && tagBytes <= s.mp3.size() && (juce::int64) tagBytes <= s.bytesOut && s.out->setPosition (0) && s.out->write (s.mp3.data(), tagBytes);
    }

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
