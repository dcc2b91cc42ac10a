// VoiceReadAhead: the read-ahead of one song voice. A ring of decoded stereo frames at the rate
// the voice plays at (the device's) that the disk thread fills from the file's reader, through
// a resampler when the file has another rate, and the audio thread reads, with no lock and no
// allocation on the audio side.
//
// Threads: one producer (the disk thread, through useTimeSlice) and one consumer. The consumer
// is the audio thread while it renders; seeks come from the message thread while the audio
// thread is kept out (the engine's state lock), so at any time exactly one thread consumes.
// Positions are in frames at the playing rate.
//
// Resampling (libsoxr, linear phase, 20-bit quality: images and aliases some 120 dB down, flat
// to 91 % of the lower rate's Nyquist frequency) runs on the producer's side. Frame p of the
// voice is the file at time p / playing rate exactly: the resampler's own delay is taken out,
// and after a seek it starts a little before the target, on a sample where the two rates meet,
// so that the frames from the target on are those of playing through.
//
// How the two sides agree without a lock: the ring slot of frame q is q mod size. The
// consumer publishes where it reads next together with a seek generation; the producer
// publishes, with the generation it filled for, the end of the frames it has written. The
// consumer reads only frames below that end of its own generation; the producer writes frame q
// only while q is less than one ring length past the consumer's position, so no slot is ever
// written while it may be read. A seek starts a new generation: nothing buffered before it is
// read again, and the voice is silent until the producer has filled from the new position.
// When the consumer outruns the producer, the frames missing are silence and the producer
// picks up at the consumer's position: the voice stays in time.
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <limits>
#include <memory>

namespace tra
{

class VoiceReadAhead : public juce::AudioSource, private juce::TimeSliceClient
{
public:
    static constexpr int numChannels = 2;
    static constexpr int maxChunkFrames = 32768; // what one slice reads once the first frames are in
    static constexpr int idleMs = 20;            // the next look when the ring is (nearly) full
    static constexpr int refillFrames = 8192;    // the room that makes a full ring worth topping up

    /** A ring of bufferFrames (at least 2048) stereo frames over the reader, which it owns,
        played at playingRate (0: the file's own rate; frame counts are at that rate).
        Until it holds urgentFrames from the consumer's position (after the start and after
        every seek), each of its time slices reads just that far and hands the disk thread on
        at once, so that every voice of a song gets its first frames before any fills further.
        Then, until it holds evenFrames, each slice reads at most urgentFrames more and hands
        on again, so the voices of a song that started playing on their first frames rise
        together, the emptiest first, before any reads its big chunks. */
    VoiceReadAhead (std::unique_ptr<juce::AudioFormatReader> reader, int bufferFrames, int urgentFrames, int evenFrames = 0, double playingRate = 0.0);
    ~VoiceReadAhead() override;

    /** Registers with the disk thread, which starts filling from the current position. */
    void start (juce::TimeSliceThread& thread);

    /** The disk thread reads at most this many frames ahead of the consumer (no limit at
        first); raising it calls the disk thread to this voice at once. Any thread. */
    void setFillLimit (int frames);

    /** The file's length in frames at the playing rate. */
    juce::int64 getTotalLength() const noexcept { return totalLength; }
    int getBufferFrames() const noexcept { return ringFrames; }
    double getPlayingRate() const noexcept { return playingRate; }

    //==============================================================================
    // Consumer side. While the audio thread may render, only the audio thread calls these.

    /** The next frame the consumer reads. */
    juce::int64 getNextReadPosition() const noexcept;

    /** Jumps to a position (below 0 gives 0); what was buffered is dropped. */
    void setNextReadPosition (juce::int64 position);

    /** Copies the next frames into the buffer (silence for frames not buffered yet) and moves
        on by info.numSamples. */
    void getNextAudioBlock (const juce::AudioSourceChannelInfo& info) override;

    /** Adds the next numFrames into left and right with a gain going from startGain to
        endGain (frame i at startGain + i * (endGain - startGain) / numFrames), moves on, and
        returns the peak of the frames read (before the gain). Frames not buffered add nothing. */
    float addNextFrames (float* left, float* right, int numFrames, float startGain, float endGain) noexcept;

    //==============================================================================
    // Any thread

    /** Waits until the next numFrames from the consumer's position are buffered, or lie past
        the end of the file, calling the disk thread to this voice first; false when the time
        ran out first. Never on the audio thread. */
    bool waitUntilBuffered (int numFrames, int timeoutMs);

    /** The frames buffered from the consumer's position on (0 right after a seek). */
    juce::int64 getBufferedFrames() const noexcept;

    /** Frames of the file that the consumer found missing and played as silence. */
    juce::int64 getMissedFrames() const noexcept { return missedFrames.load (std::memory_order_relaxed); }

    /** The fewest frames the ring still held past a block when the consumer read it, since
        the start or the last seek: how far ahead the disk thread stayed at its closest
        (negative when it fell behind; the largest int64 before the first read). */
    juce::int64 getLowestLead() const noexcept { return lowestLead.load (std::memory_order_relaxed); }

    //==============================================================================
    /** The audio source interface: sampleRate is the rate to play at (0 keeps the current
        one). A new rate resamples the file to it, the ring and the fill levels keeping their
        length in time; the ring also grows when a block of samplesPerBlockExpected would not
        fit twice. Either drops what the ring held. */
    void prepareToPlay (int samplesPerBlockExpected, double sampleRate) override;
    void releaseResources() override {}

private:
    // Generation and position share one 64-bit word so that each side reads both at once.
    static constexpr int positionBits = 48;
    static constexpr juce::uint64 positionMask = (((juce::uint64) 1) << positionBits) - 1;

    static juce::uint64 pack (juce::uint64 generation, juce::int64 position) noexcept
    {
        return (generation << positionBits) | ((juce::uint64) position & positionMask);
    }
    static juce::uint64 generationOf (juce::uint64 word) noexcept { return word >> positionBits; }
    static juce::int64 positionOf (juce::uint64 word) noexcept { return (juce::int64) (word & positionMask); }

    /** The frames from position that the consumer may read now (at most wanted). */
    int readableFrames (juce::uint64 consumerWord, int wanted) const noexcept;

    /** Consumer: counts the file's frames of a block of n from position beyond the ready ones. */
    void countMissed (juce::int64 position, int n, int ready) noexcept;

    /** Where the audio thread's next n frames lie: the consumer word, its position, how many
        frames are ready, the ring slot of the first and how many lie before the ring's end.
        Counts the frames that are not ready as missed. */
    struct ReadSpan
    {
        juce::uint64 word;
        juce::int64 position;
        int ready, slot, first;
    };

    ReadSpan beginRead (int n) noexcept;
    void noteLead (juce::uint64 consumerWord, int n) noexcept;

    int useTimeSlice() override;
    void fill (juce::int64 from, int numFrames);
    void takeChannelPointers() noexcept;

    /** The file's frames (silence past its end or where a read fails) into a buffer. */
    void readFile (juce::AudioBuffer<float>& destination, int startSample, juce::int64 fileFrame, int numFrames);

    struct Resampler;

    std::unique_ptr<juce::AudioFormatReader> reader; // the producer's alone once started
    const double fileRate;
    const juce::int64 fileLength;
    double playingRate;
    juce::int64 totalLength;                  // at the playing rate; changes with it, before the audio thread reads
    std::unique_ptr<Resampler> resampler;     // the producer's; none at the file's own rate
    juce::AudioBuffer<float> ring;            // written by the producer only
    const float* channelData[numChannels] {}; // the consumer reads the ring through these
    int ringFrames;
    int urgent;
    int even;
    juce::TimeSliceThread* thread = nullptr;

    std::atomic<juce::uint64> consumer { 0 }; // generation and next read position
    std::atomic<juce::uint64> produced { 0 }; // generation and end of the frames written
    juce::uint64 fillGeneration = 0;          // producer only
    juce::int64 fillEnd = 0;                  // producer only
    std::atomic<juce::int64> missedFrames { 0 };
    std::atomic<int> fillLimit { std::numeric_limits<int>::max() };
    std::atomic<juce::int64> lowestLead { std::numeric_limits<juce::int64>::max() };

    juce::WaitableEvent filledEvent;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VoiceReadAhead)
};

} // namespace tra
