#include "trilhora/audio/VoiceReadAhead.h"
#include "common/util/ExactlyEqual.h"

#include <cmath>

#if defined(__SSE2__)
    #include <emmintrin.h>
#endif

namespace tra
{

namespace
{
constexpr int minimumRingFrames = 2048;

/** Mixes and meters in one pass over the frames: dest[i] += source[i] * gain (with Ramp, gain
    = start + (first + i) * step; without it, start), and returns the largest |source[i]|.
    Without Add only the meter runs. The same arithmetic as the scalar ramp, lane by lane, so
    the result does not depend on where the vector part ends. */
template <bool Ramp, bool Add>
float mixAndMeter (float* dest, const float* source, int n, float start, float step, int first) noexcept
{
    int i = 0;
    float peak = 0.0f;

#if defined(__SSE2__)
    const __m128 absMask = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
    const __m128 start4 = _mm_set1_ps (start);
    const __m128 step4 = _mm_set1_ps (step);
    const __m128 four = _mm_set1_ps (4.0f);
    __m128 index = _mm_setr_ps ((float) first, (float) (first + 1), (float) (first + 2), (float) (first + 3));
    __m128 peak4 = _mm_setzero_ps();

    for (; i + 4 <= n; i += 4)
    {
        const __m128 s = _mm_loadu_ps (source + i);
        peak4 = _mm_max_ps (peak4, _mm_and_ps (s, absMask));

        if constexpr (Add)
        {
            const __m128 gain = Ramp ? _mm_add_ps (start4, _mm_mul_ps (index, step4)) : start4;
            _mm_storeu_ps (dest + i, _mm_add_ps (_mm_loadu_ps (dest + i), _mm_mul_ps (s, gain)));
        }

        if constexpr (Ramp)
            index = _mm_add_ps (index, four);
    }

    alignas (16) float lanes[4];
    _mm_store_ps (lanes, peak4);
    peak = juce::jmax (juce::jmax (lanes[0], lanes[1]), juce::jmax (lanes[2], lanes[3]));
#endif

    for (; i < n; ++i)
    {
        const float s = source[i];
        peak = juce::jmax (peak, std::abs (s));

        if constexpr (Add)
            dest[i] += s * (Ramp ? start + (float) (first + i) * step : start);
    }

    return peak;
}
} // namespace

VoiceReadAhead::VoiceReadAhead (std::unique_ptr<juce::AudioFormatReader> source, int bufferFrames, int urgentFrames, int evenFrames) :
    reader (std::move (source)),
    totalLength (reader != nullptr ? juce::jmax ((juce::int64) 0, reader->lengthInSamples) : 0),
    ring (numChannels, juce::jmax (minimumRingFrames, bufferFrames)),
    ringFrames (ring.getNumSamples()),
    urgent (juce::jlimit (0, ringFrames, urgentFrames)),
    even (juce::jlimit (urgent, ringFrames, evenFrames))
{
    jassert (reader != nullptr);
    // Not cleared: no slot is read before the producer has written it, and leaving the pages
    // untouched keeps opening a song from touching every voice's three seconds at once (the
    // disk thread touches them as it fills).
    takeChannelPointers();
}

void VoiceReadAhead::takeChannelPointers() noexcept
{
    for (int c = 0; c < numChannels; ++c)
        channelData[c] = ring.getReadPointer (c);
}

VoiceReadAhead::~VoiceReadAhead()
{
    // Waits for a slice in progress: the ring and the reader outlive the producer's last use.
    if (thread != nullptr)
        thread->removeTimeSliceClient (this);
}

void VoiceReadAhead::start (juce::TimeSliceThread& diskThread)
{
    jassert (thread == nullptr || thread == &diskThread);
    thread = &diskThread;
    thread->addTimeSliceClient (this);
}

//==============================================================================
juce::int64 VoiceReadAhead::getNextReadPosition() const noexcept
{
    return positionOf (consumer.load (std::memory_order_acquire));
}

void VoiceReadAhead::setNextReadPosition (juce::int64 position)
{
    position = juce::jlimit ((juce::int64) 0, (juce::int64) positionMask, position);
    const auto word = consumer.load (std::memory_order_relaxed);
    consumer.store (pack (generationOf (word) + 1, position), std::memory_order_release);

    if (thread != nullptr)
        thread->moveToFrontOfQueue (this);
}

int VoiceReadAhead::readableFrames (juce::uint64 consumerWord, int wanted) const noexcept
{
    const auto filled = produced.load (std::memory_order_acquire);

    if (generationOf (filled) != generationOf (consumerWord))
        return 0;

    const auto available = positionOf (filled) - positionOf (consumerWord);
    return (int) juce::jlimit ((juce::int64) 0, (juce::int64) wanted, available);
}

void VoiceReadAhead::countMissed (juce::int64 position, int n, int ready) noexcept
{
    const auto inFile = juce::jlimit ((juce::int64) 0, (juce::int64) n, totalLength - position);

    if (inFile > ready)
        missedFrames.fetch_add (inFile - ready, std::memory_order_relaxed);
}

VoiceReadAhead::ReadSpan VoiceReadAhead::beginRead (int n) noexcept
{
    const auto word = consumer.load (std::memory_order_relaxed);
    const auto position = positionOf (word);
    const int ready = readableFrames (word, n);
    countMissed (position, n, ready);
    const int slot = (int) (position % ringFrames);
    return { word, position, ready, slot, juce::jmin (ready, ringFrames - slot) };
}

void VoiceReadAhead::getNextAudioBlock (const juce::AudioSourceChannelInfo& info)
{
    const int n = info.numSamples;

    if (n <= 0)
        return;

    const auto [word, position, ready, slot, first] = beginRead (n);
    const int channels = info.buffer->getNumChannels();

    for (int c = 0; c < channels; ++c)
    {
        float* out = info.buffer->getWritePointer (c, info.startSample);
        const float* in = channelData[juce::jmin (c, numChannels - 1)];

        if (first > 0)
            juce::FloatVectorOperations::copy (out, in + slot, first);

        if (ready > first)
            juce::FloatVectorOperations::copy (out + first, in, ready - first);

        if (n > ready)
            juce::FloatVectorOperations::clear (out + ready, n - ready);
    }

    consumer.store (pack (generationOf (word), position + n), std::memory_order_release);
}

float VoiceReadAhead::addNextFrames (float* left, float* right, int n, float startGain, float endGain) noexcept
{
    if (n <= 0)
        return 0.0f;

    const auto [word, position, ready, slot, first] = beginRead (n);
    const float step = (endGain - startGain) / (float) n;
    const bool flat = common::exactlyEqual (startGain, endGain);
    float peak = 0.0f;
    float* outs[numChannels] = { left, right };

    // The frames wrap round the end of the ring in at most two spans; the second continues
    // the ramp where the first stopped.
    auto span = [&] (float* out, const float* in, int count, int done)
    {
        if (count <= 0)
            return;

        float p;

        if (! flat)
            p = mixAndMeter<true, true> (out + done, in, count, startGain, step, done);
        else if (! common::exactlyEqual (startGain, 0.0f))
            p = mixAndMeter<false, true> (out + done, in, count, startGain, 0.0f, 0);
        else
            p = mixAndMeter<false, false> (out + done, in, count, 0.0f, 0.0f, 0);

        peak = juce::jmax (peak, p);
    };

    for (int c = 0; c < numChannels; ++c)
    {
        span (outs[c], channelData[c] + slot, first, 0);
        span (outs[c], channelData[c], ready - first, first);
    }

    consumer.store (pack (generationOf (word), position + n), std::memory_order_release);
    return peak;
}

//==============================================================================
juce::int64 VoiceReadAhead::getBufferedFrames() const noexcept
{
    const auto word = consumer.load (std::memory_order_acquire);
    return readableFrames (word, ringFrames);
}

bool VoiceReadAhead::waitUntilBuffered (int numFrames, int timeoutMs)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax (0, timeoutMs);
    const int wanted = juce::jlimit (0, ringFrames, numFrames);

    for (bool called = false;; called = true)
    {
        const auto word = consumer.load (std::memory_order_acquire);

        if (positionOf (word) >= totalLength || readableFrames (word, wanted) >= wanted)
            return true;

        if (! called && thread != nullptr)
            thread->moveToFrontOfQueue (this);

        const auto now = juce::Time::getMillisecondCounter();

        if (now >= deadline)
            return false;

        filledEvent.wait ((int) juce::jmin ((juce::uint32) 50, deadline - now));
    }
}

//==============================================================================
void VoiceReadAhead::prepareToPlay (int samplesPerBlockExpected, double)
{
    if (2 * samplesPerBlockExpected <= ringFrames)
        return;

    // Only before the audio thread uses the voice, or under the engine's state lock: the ring
    // is replaced while the producer is off the list, then filled anew from the same position.
    auto* diskThread = thread;

    if (diskThread != nullptr)
        diskThread->removeTimeSliceClient (this);

    ring.setSize (numChannels, 2 * samplesPerBlockExpected);
    ring.clear();
    ringFrames = ring.getNumSamples();
    takeChannelPointers();
    setNextReadPosition (getNextReadPosition());

    if (diskThread != nullptr)
        diskThread->addTimeSliceClient (this);
}

int VoiceReadAhead::useTimeSlice()
{
    const auto word = consumer.load (std::memory_order_acquire);
    const auto generation = generationOf (word);
    const auto position = positionOf (word);

    if (generation != fillGeneration || fillEnd < position)
    {
        // A seek, or the consumer ran past what was buffered: fill from where it reads.
        fillGeneration = generation;
        fillEnd = position;
        produced.store (pack (fillGeneration, fillEnd), std::memory_order_release);
    }

    const auto buffered = fillEnd - position;
    const auto room = ringFrames - buffered;
    const auto toEnd = juce::jmax ((juce::int64) 0, totalLength - fillEnd); // nothing to wait for past the end

    if (buffered >= even && room < juce::jmin (refillFrames, ringFrames / 4))
        return idleMs;

    juce::int64 wanted;

    if (buffered < urgent)
        wanted = urgent - buffered;
    else if (buffered < even)
        wanted = juce::jmin ((juce::int64) juce::jmax (1, urgent), even - buffered);
    else
        wanted = juce::jmin (room, (juce::int64) maxChunkFrames);

    const int count = (int) juce::jmin (wanted, room);

    if (count <= 0)
        return idleMs;

    fill (fillEnd, count);
    fillEnd += count;
    produced.store (pack (fillGeneration, fillEnd), std::memory_order_release);
    filledEvent.signal();

    // A voice still short of its even level (named "now" on the thread's list, after those
    // named earlier) comes before one that goes on filling (named a millisecond later); a
    // voice whose file is read to its end has nothing urgent left.
    if (fillEnd - position < even && toEnd > count)
        return 0;

    return room > count ? 1 : idleMs;
}

void VoiceReadAhead::fill (juce::int64 from, int count)
{
    // The slots of frames from .. from + count, in at most two spans of the ring.
    for (int done = 0; done < count;)
    {
        const auto frame = from + done;
        const int slot = (int) (frame % ringFrames);
        const int span = juce::jmin (count - done, ringFrames - slot);
        const auto inFile = juce::jlimit ((juce::int64) 0, (juce::int64) span, totalLength - frame);

        if (inFile > 0 && ! reader->read (&ring, slot, (int) inFile, frame, true, true))
            ring.clear (slot, (int) inFile); // a failed read plays as silence, not as old frames

        if (inFile < span)
            ring.clear (slot + (int) inFile, span - (int) inFile);

        done += span;
    }
}

} // namespace tra
