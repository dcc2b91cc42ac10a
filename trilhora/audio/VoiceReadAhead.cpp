#include "trilhora/audio/VoiceReadAhead.h"
#include "common/util/ExactlyEqual.h"

#include <cmath>
#include <numeric>

#include <soxr.h>

#if defined(__SSE2__)
    #include <emmintrin.h>
#endif

namespace tra
{

namespace
{
constexpr int minimumRingFrames = 2048;
constexpr int inputCapacity = 8192;    // file frames decoded at most at a time for the resampler
constexpr int discardCapacity = 4096;  // frames resampled at a time before a seek's target
constexpr int resamplerPreroll = 2048; // file frames fed before a seek's target: the filter's history

double rateOf (const juce::AudioFormatReader* reader) noexcept
{
    return reader != nullptr && reader->sampleRate > 0.0 ? reader->sampleRate : 44100.0;
}

juce::int64 lengthAt (juce::int64 fileFrames, double fileRate, double rate) noexcept
{
    return (juce::int64) std::ceil ((double) fileFrames * rate / fileRate);
}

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

/** The producer's resampler from the file's rate to the playing rate, and what it has been fed. */
struct VoiceReadAhead::Resampler
{
    Resampler (double fromRate, double toRate, int numFileChannels) :
        channels (juce::jlimit (1, numChannels, numFileChannels)),
        input (numChannels, inputCapacity),
        output (numChannels, discardCapacity)
    {
        const auto io = soxr_io_spec (SOXR_FLOAT32_S, SOXR_FLOAT32_S);
        const auto quality = soxr_quality_spec (SOXR_HQ, SOXR_LINEAR_PHASE);
        const auto runtime = soxr_runtime_spec (1);
        soxr_error_t error = nullptr;
        soxr = soxr_create (fromRate, toRate, (unsigned) channels, &error, &io, &quality, &runtime);
        jassert (soxr != nullptr && error == nullptr);

        // Whole rates meet every M file frames and L playing frames (147 and 160 from 44.1 to
        // 48 kHz): a start on such a frame puts the output on the playing grid exactly.
        const auto from = (juce::int64) fromRate, to = (juce::int64) toRate;

        if (common::exactlyEqual ((double) from, fromRate) && common::exactlyEqual ((double) to, toRate) && from > 0 && to > 0)
        {
            const auto g = std::gcd (from, to);
            playingPeriod = to / g;
            filePeriod = from / g;
        }

        ratio = toRate / fromRate;
    }

    ~Resampler()
    {
        if (soxr != nullptr)
            soxr_delete (soxr);
    }

    /** Restarts for playing frame target: feeding begins at file frame fileNext, and the
        first discard frames out come before the target. */
    void startAt (juce::int64 target)
    {
        if (! fresh)
            soxr_clear (soxr);

        fresh = true;
        inputOffset = inputCount = 0;

        if (playingPeriod > 0 && filePeriod <= (juce::int64) 1 << 20)
        {
            // floor (target * M / L) without overflow, less the history, down to a meeting frame.
            const auto at = (target / playingPeriod) * filePeriod + (target % playingPeriod) * filePeriod / playingPeriod;
            const auto from = juce::jmax ((juce::int64) 0, at - resamplerPreroll) / filePeriod * filePeriod;
            fileNext = from;
            discard = target - from / filePeriod * playingPeriod;
        }
        else
        {
            const auto from = juce::jmax ((juce::int64) 0, (juce::int64) std::floor ((double) target / ratio) - resamplerPreroll);
            fileNext = from;
            discard = juce::jmax ((juce::int64) 0, (juce::int64) std::llround ((double) target - (double) from * ratio));
        }
    }

    soxr_t soxr = nullptr;
    bool fresh = true;  // nothing fed since it was made or cleared
    const int channels; // resampled: 1 for a mono file (copied to both), else 2
    juce::int64 playingPeriod = 0, filePeriod = 0;
    double ratio = 1.0;
    juce::AudioBuffer<float> input, output;
    int inputOffset = 0, inputCount = 0; // decoded frames not yet taken by the resampler
    juce::int64 fileNext = 0;            // the file frame decoded next
    juce::int64 discard = 0;             // frames still to drop before the target
};

VoiceReadAhead::VoiceReadAhead (std::unique_ptr<juce::AudioFormatReader> source, int bufferFrames, int urgentFrames, int evenFrames, double rate) :
    reader (std::move (source)),
    fileRate (rateOf (reader.get())),
    fileLength (reader != nullptr ? juce::jmax ((juce::int64) 0, reader->lengthInSamples) : 0),
    playingRate (rate > 0.0 ? rate : fileRate),
    totalLength (lengthAt (fileLength, fileRate, playingRate)),
    ring (numChannels, juce::jmax (minimumRingFrames, bufferFrames)),
    ringFrames (ring.getNumSamples()),
    urgent (juce::jlimit (0, ringFrames, urgentFrames)),
    even (juce::jlimit (urgent, ringFrames, evenFrames))
{
    jassert (reader != nullptr);

    if (! common::exactlyEqual (playingRate, fileRate))
        resampler = std::make_unique<Resampler> (fileRate, playingRate, reader != nullptr ? (int) reader->numChannels : 2);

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

void VoiceReadAhead::setFillLimit (int frames)
{
    const auto previous = fillLimit.exchange (juce::jmax (0, frames));

    if (frames > previous && thread != nullptr)
        thread->moveToFrontOfQueue (this);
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
    lowestLead.store (std::numeric_limits<juce::int64>::max(), std::memory_order_relaxed);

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

void VoiceReadAhead::noteLead (juce::uint64 consumerWord, int n) noexcept
{
    const auto position = positionOf (consumerWord);

    if (position + n >= totalLength)
        return; // the end of the file: nothing left to read ahead

    const auto filled = produced.load (std::memory_order_acquire);
    const auto lead = generationOf (filled) == generationOf (consumerWord) ? positionOf (filled) - position - n : -(juce::int64) n;

    if (lead < lowestLead.load (std::memory_order_relaxed))
        lowestLead.store (lead, std::memory_order_relaxed);
}

VoiceReadAhead::ReadSpan VoiceReadAhead::beginRead (int n) noexcept
{
    const auto word = consumer.load (std::memory_order_relaxed);
    const auto position = positionOf (word);
    const int ready = readableFrames (word, n);
    countMissed (position, n, ready);
    noteLead (word, n);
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
void VoiceReadAhead::prepareToPlay (int samplesPerBlockExpected, double sampleRate)
{
    const double rate = sampleRate > 0.0 ? sampleRate : playingRate;
    const bool newRate = ! common::exactlyEqual (rate, playingRate);

    if (! newRate && 2 * samplesPerBlockExpected <= ringFrames)
        return;

    // Only before the audio thread uses the voice, or under the engine's state lock: the ring
    // is replaced while the producer is off the list, then filled anew from the same time.
    auto* diskThread = thread;

    if (diskThread != nullptr)
        diskThread->removeTimeSliceClient (this);

    const double scale = rate / playingRate;
    const auto position = (juce::int64) ((double) getNextReadPosition() * scale);

    if (newRate)
    {
        auto frames = [scale] (int n)
        { return (int) std::ceil (n * scale); };
        ringFrames = juce::jmax (minimumRingFrames, frames (ringFrames));
        urgent = juce::jlimit (0, ringFrames, frames (urgent));
        even = juce::jlimit (urgent, ringFrames, frames (even));
        playingRate = rate;
        totalLength = lengthAt (fileLength, fileRate, playingRate);
        resampler.reset();

        if (! common::exactlyEqual (playingRate, fileRate))
            resampler = std::make_unique<Resampler> (fileRate, playingRate, (int) reader->numChannels);
    }

    ringFrames = juce::jmax (ringFrames, 2 * samplesPerBlockExpected);
    ring.setSize (numChannels, ringFrames);
    ring.clear();
    takeChannelPointers();
    setNextReadPosition (position);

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

        if (resampler != nullptr)
            resampler->startAt (position);
    }

    const auto buffered = fillEnd - position;
    const auto room = juce::jmin ((juce::int64) ringFrames, (juce::int64) fillLimit.load (std::memory_order_relaxed)) - buffered;
    const auto toEnd = juce::jmax ((juce::int64) 0, totalLength - fillEnd); // nothing to wait for past the end

    if (room <= 0 || (buffered >= even && room < juce::jmin (refillFrames, ringFrames / 4)))
        return idleMs; // held at its limit, or (nearly) full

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

void VoiceReadAhead::readFile (juce::AudioBuffer<float>& destination, int startSample, juce::int64 fileFrame, int count)
{
    const auto inFile = juce::jlimit ((juce::int64) 0, (juce::int64) count, fileLength - fileFrame);

    if (inFile > 0 && ! reader->read (&destination, startSample, (int) inFile, fileFrame, true, true))
        destination.clear (startSample, (int) inFile); // a failed read plays as silence, not as old frames

    if (inFile < count)
        destination.clear (startSample + (int) inFile, count - (int) inFile);
}

void VoiceReadAhead::fill (juce::int64 from, int count)
{
    // The slots of frames from .. from + count lie in at most two spans of the ring; each span
    // is the file's own frames, or what the resampler gives for it.
    auto spans = [this, from, count] (auto&& write)
    {
        for (int done = 0; done < count;)
        {
            const int slot = (int) ((from + done) % ringFrames);
            const int span = juce::jmin (count - done, ringFrames - slot);
            write (slot, from + done, span);
            done += span;
        }
    };

    if (resampler == nullptr)
    {
        spans ([this] (int slot, juce::int64 frame, int span)
               { readFile (ring, slot, frame, span); });
        return;
    }

    auto& r = *resampler;

    if (r.soxr == nullptr)
    {
        spans ([this] (int slot, juce::int64, int span)
               { ring.clear (slot, span); });
        return;
    }

    spans ([this, &r] (int slot, juce::int64, int span)
           {
               for (int made = 0, idle = 0; made < span;)
               {
                   // The frames before the target go to the output buffer and are dropped; the
                   // rest straight into the ring.
                   const bool dropping = r.discard > 0;
                   const int wanted = dropping ? (int) juce::jmin (r.discard, (juce::int64) r.output.getNumSamples()) : span - made;

                   if (r.inputCount == 0)
                   {
                       // About what the frames wanted take, so that a start decodes no more
                       // of each file than its first frames need.
                       const int frames = juce::jlimit (256, inputCapacity, (int) std::ceil (wanted / r.ratio) + 32);
                       readFile (r.input, 0, r.fileNext, frames);
                       r.fileNext += frames;
                       r.inputOffset = 0;
                       r.inputCount = frames;
                   }

                   const void* in[numChannels] = { r.input.getReadPointer (0, r.inputOffset), r.input.getReadPointer (1, r.inputOffset) };
                   void* out[numChannels];

                   for (int c = 0; c < numChannels; ++c)
                       out[c] = dropping ? r.output.getWritePointer (c) : ring.getWritePointer (c, slot + made);

                   size_t used = 0, got = 0;
                   r.fresh = false;
                   const auto error = soxr_process (r.soxr, in, (size_t) r.inputCount, &used, out, (size_t) wanted, &got);
                   r.inputOffset += (int) used;
                   r.inputCount -= (int) used;

                   if (dropping)
                       r.discard -= (juce::int64) got;
                   else
                   {
                       if (r.channels == 1)
                           ring.copyFrom (1, slot + made, ring, 0, slot + made, (int) got);

                       made += (int) got;
                   }

                   // A resampler that takes and gives nothing (it failed) plays silence from here.
                   if (error != nullptr || (used == 0 && got == 0 && ++idle > 2))
                   {
                       ring.clear (slot + made, span - made);
                       break;
                   }

                   if (used > 0 || got > 0)
                       idle = 0;
               } });
}

} // namespace tra
