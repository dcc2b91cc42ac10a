/*
 * Mixes sampled drum voices, a metronome click and a loop sequencer into the host's buffer, one
 * render call per block. Kits, rhythms, commands and pad triggers are posted from outside and
 * picked up at the start of render, before any sound is made. Render then cuts the block at each
 * MIDI and sequencer event, so a hit starts at its own sample. Voices borrow layers from the
 * current kit, which is why a new kit stops them. At the end publish copies the play state into
 * members for readers outside the audio thread.
 */
#include "groovana/engine/DrumEngine.h"

#include <algorithm>
#include <cmath>

namespace groovana
{

namespace
{
// Decibels to linear gain: 0 gives 1, and -20 gives 10^-1 = 0.1. Levels at or below silentDb give
// exactly 0 rather than a very small gain.
float gainForDb (float db) noexcept
{
    return db > DrumEngine::silentDb ? std::pow (10.0f, db * 0.05f) : 0.0f;
}

int indexOfPiece (const char* id)
{
    const auto index = pieceIndexForId (id);
    jassert (index >= 0);
    return index;
}
} // namespace

DrumEngine::DrumEngine() :
    closedHiHat (indexOfPiece ("chimbal")),
    openHiHat (indexOfPiece ("chimbal_aberto")),
    pedalHiHat (indexOfPiece ("chimbal_pedal"))
{
    for (int i = 0; i < numPieces; ++i)
        pads[(size_t) i].note = pieceTable[(size_t) i].defaultNote;

    for (int i = 0; i < numLoopButtons; ++i)
    {
        // MIDI notes and controllers run from 0 to 127, so -1 matches no incoming message.
        loopButtonNotes[(size_t) i] = -1;
        loopButtonCcs[(size_t) i] = -1;
    }

    mixBuffer.setSize (2, defaultMixBufferSize);
    mixBuffer.clear();
    mixDirtySamples = 0;
    renderedSamples = 0;
    blockSamplePosition = 0;
}

DrumEngine::~DrumEngine() = default;

//==============================================================================
void DrumEngine::prepare (double newSampleRate, int blockSize)
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 48000.0;

    // The mix buffer may be longer than blockSize but never shorter than the default. A host block
    // that still exceeds it is rendered in several chunks, so render has no need to allocate.
    const auto wanted = std::max (blockSize, defaultMixBufferSize);

    if (mixBuffer.getNumSamples() != wanted)
        mixBuffer.setSize (2, wanted);

    // setSize leaves the content undefined, and render clears only the first mixDirtySamples
    // samples. The whole buffer must therefore be zero whenever that count is 0.
    mixBuffer.clear();
    mixDirtySamples = 0;

    // The rate and decay factor of a voice were worked out for the sample rate at its start, so no
    // voice is carried over to a new one.
    for (auto& v : voices)
        v.stop();

    clickEnvelope = 0.0f;
}

int DrumEngine::getNumActiveVoices() const noexcept
{
    return (int) std::count_if (voices.begin(), voices.end(), [] (const Voice& v)
                                { return v.active; });
}

//==============================================================================
void DrumEngine::setKit (Kit::Ptr kit)
{
    // The kit only becomes current when takeOverKit runs at the start of a render call; until then
    // the voices keep playing the present one.
    kitSlots.setPending (std::move (kit));
}

void DrumEngine::setRhythm (RhythmData::Ptr rhythm)
{
    rhythmSlots.setPending (std::move (rhythm));
}

void DrumEngine::freeRetired()
{
    kitSlots.freeRetired();
    rhythmSlots.freeRetired();
}

void DrumEngine::takeOverKit() noexcept
{
    // The voices hold plain pointers into the current kit: stop them all before that kit is
    // retired, so nothing on the audio thread refers to it (or owns any of its layers) any more.
    if (kitSlots.takeOverRealTime())
    {
        for (auto& v : voices)
            v.stop();
    }
}

void DrumEngine::takeOverRhythm() noexcept
{
    // Without a new rhythm nothing below may run, or a sounding part note would be touched on
    // every block.
    if (! rhythmSlots.takeOverRealTime())
        return;

    const auto* rhythm = rhythmSlots.currentRealTime();

    if (state == statePlaying && rhythm != nullptr && rhythm->externo && part >= 0 && part < LoopParts::count)
    {
        const auto note = rhythm->parts[(size_t) part].nota;
        const auto channel = juce::jlimit (1, 16, rhythm->canal);

        // A part note that is already sounding with the same part, note and channel is left alone,
        // so swapping in an edited rhythm does not retrigger it. If nota 60 on canal 10 becomes
        // 62, the old note is released and the part's note is sent again.
        if (! (externalPart == part && externalNote == (note & 0x7f) && note >= 0 && externalChannel == channel))
        {
            releasePartNote();
            sendPartNote (part);
        }
    }
    else
    {
        releasePartNote();
    }

    // The upcoming hit was found in the previous rhythm, so it has to be looked up again from the
    // current position.
    if (state != stateStopped)
        findNextHit (position, true);
}

//==============================================================================
bool DrumEngine::postPadTrigger (int pad, int velocity, float gain)
{
    // A negative velocity asks for a choke instead of a hit; render makes that distinction when it
    // drains the queue. The result is that of the push.
    return padTriggers.push ({ pad, velocity, gain });
}

void DrumEngine::triggerPadFromUi (int pad, int velocity, float gain)
{
    if (! isValidPad (pad) || velocity <= 0)
        return;

    // The velocity and count are updated here because render handles a queued trigger with
    // recordHit and startVoice, not with triggerPad. Updating them there as well would count the
    // hit twice.
    auto& channel = pads[(size_t) pad];
    channel.lastVelocity = (float) velocity / 127.0f;
    ++channel.triggerCount;
    postPadTrigger (pad, velocity, gain);
}

bool DrumEngine::postCommand (int type, int value)
{
    return commands.push ({ type, value });
}

// The caller's array must have room for maxHits entries; the return value says how many were
// filled, from the front.
int DrumEngine::popRecordedHits (RecordedHit* dest, int maxHits)
{
    int count = 0;
    recordedHits.drainAtMost (maxHits, [&] (const RecordedHit& hit)
                              { dest[count++] = hit; });
    return count;
}

//==============================================================================
void DrumEngine::render (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midiIn, juce::MidiBuffer& midiOut)
{
    // 1. Output MIDI of this block.
    midiOut.clear();
    // Set before the hand-overs, since takeOverRhythm may already release or send a part note in
    // this block.
    outMidi = &midiOut;
    blockSamplePosition = 0;

    // 2, 3. Hand-overs.
    takeOverKit();
    takeOverRhythm();

    // 4. Tempo: the bpm is kept in a sane range, the samples per beat follow from it.
    auto bpm = followHostTempo.load() && hostBpm.load() > 0.0 ? hostBpm.load() : loopTempo.load();
    tempoInUse = (float) bpm;

    // NaN fails both comparisons inside jlimit and would pass through it into samplesPerBeat, so
    // it is replaced first.
    if (! std::isfinite (bpm))
        bpm = 100.0;

    // At 48000 Hz a tempo of 120 within the limits gives 48000 * 60 / 120 = 24000 samples per
    // beat.
    samplesPerBeat = sampleRate * 60.0 / juce::jlimit (minBpm, maxBpm, bpm);

    // 5. Commands, 6. pad triggers.
    commands.drain ([this] (const Command& c)
                    { applyCommand (c.type, c.value); });

    padTriggers.drain ([this] (const PadTrigger& t)
                       {
        if (! isValidPad (t.pad))
            return;

        if (t.velocity < 0)
        {
            chokePad (t.pad);
            return;
        }

        recordHit (t.pad, t.velocity);
        startVoice (t.pad, t.velocity, t.gain); });

    // 7. Solo and mute.
    bool anySolo = false;

    for (const auto& p : pads)
        anySolo = anySolo || p.solo.load (std::memory_order_relaxed);

    // Mute wins over solo: a pad with both set stays silent. Once one pad is soloed, every pad
    // without solo is silent too. The result holds for the whole block and steers the fades in
    // renderVoices.
    for (size_t i = 0; i < pads.size(); ++i)
        audible[i] = ! pads[i].mute.load (std::memory_order_relaxed) && (! anySolo || pads[i].solo.load (std::memory_order_relaxed));

    // 8. Levels.
    const auto masterGain = gainForDb (masterDb.load());
    clickLevel = 0.35f * gainForDb (metronomeDb.load());
    metronomeOnInBlock = metronomeOn.load();

    // 9. Chunks of at most the mix buffer's length, split at MIDI and sequencer events.
    const auto numSamples = buffer.getNumSamples();
    const auto chunkCapacity = mixBuffer.getNumSamples();
    auto midiIterator = midiIn.cbegin();
    const auto midiEnd = midiIn.cend();
    float blockPeak = 0.0f;
    bool renderedAnything = false;

    auto* left = mixBuffer.getWritePointer (0);
    auto* right = mixBuffer.getWritePointer (1);

    // With a capacity of 512, a block of 1200 samples runs as 512, 512 and 176. The second
    // condition lets an empty block through once, so that its MIDI events are still handled.
    for (int chunkStart = 0; chunkStart < numSamples || (chunkStart == 0 && midiIterator != midiEnd);)
    {
        const auto chunkLength = std::min (numSamples - chunkStart, chunkCapacity);
        const bool lastChunk = chunkStart + chunkLength >= numSamples;

        if (mixDirtySamples > 0)
        {
            juce::FloatVectorOperations::clear (left, mixDirtySamples);
            juce::FloatVectorOperations::clear (right, mixDirtySamples);
            mixDirtySamples = 0;
        }

        auto eventInChunk = [&]
        {
            // The last chunk accepts every remaining event, even one stamped at or past the end of
            // the block; its position is then clamped to the chunk's end.
            return midiIterator != midiEnd && (lastChunk || (*midiIterator).samplePosition < chunkStart + chunkLength);
        };

        int at = 0;

        // The guard bounds the work when many events fall on one sample, as passes of zero length
        // do not move the position forward. Samples that were not reached stay zero.
        for (int guard = 0; guard < maxSubBlocksPerChunk; ++guard)
        {
            const bool midiLeft = eventInChunk();

            if (at >= chunkLength && ! midiLeft)
                break;

            int end = chunkLength;
            bool endsAtMidi = false;

            if (midiLeft)
            {
                // An event stamped before the current position is handled at that position,
                // because rendered samples cannot be revisited.
                end = juce::jlimit (at, chunkLength, (*midiIterator).samplePosition - chunkStart);
                endsAtMidi = true;
            }

            const auto untilEvent = samplesUntilNextEvent();
            bool endsAtSequencer = false;

            // INT_MAX stands for no event due, and the 64-bit sum keeps a large distance from
            // overflowing. With the position at 100 and MIDI at 300, a step due in 150 ends the
            // stretch at 250 and leaves the MIDI event for a later pass. A step due in 200 meets
            // it at 300, and both are handled there.
            if (untilEvent != INT_MAX && (juce::int64) at + untilEvent <= end)
            {
                endsAtSequencer = true;
                endsAtMidi = endsAtMidi && at + untilEvent == end;
                end = at + untilEvent;
            }

            const auto n = end - at;

            if (n > 0)
            {
                // Both calls add to what is in the mix, so this stretch must have been cleared
                // beforehand.
                renderVoices (left + at, right + at, n);
                renderClick (left + at, right + at, n);
                advanceSequencer (n);
                mixDirtySamples = end;
            }

            at = end;
            // Moved on before the events are handled, so that audioTimeMs called during them gives
            // the event's own time and not the start of the stretch.
            blockSamplePosition = chunkStart + end;

            // On a shared sample the sequencer steps before the MIDI event is handled.
            if (endsAtSequencer)
                sequencerStep();

            if (endsAtMidi)
            {
                const auto event = *midiIterator;
                handleMidi (event.data, event.numBytes);
                ++midiIterator;
            }
        }

        // 10. Master level and peak of the chunk.
        if (chunkLength > 0 && mixDirtySamples > 0)
        {
            // The gain is applied to the mix before the peak is taken, so the meter follows the
            // master level. Both ends of the range count, since the negative side may be the
            // larger one.
            juce::FloatVectorOperations::multiply (left, masterGain, chunkLength);
            juce::FloatVectorOperations::multiply (right, masterGain, chunkLength);
            const auto rangeL = juce::FloatVectorOperations::findMinAndMax (left, chunkLength);
            const auto rangeR = juce::FloatVectorOperations::findMinAndMax (right, chunkLength);
            blockPeak = std::max ({ blockPeak, std::abs (rangeL.getStart()), std::abs (rangeL.getEnd()), std::abs (rangeR.getStart()), std::abs (rangeR.getEnd()) });
            renderedAnything = true;
        }

        // 11. Output.
        const auto numChannels = buffer.getNumChannels();

        if (chunkLength > 0)
        {
            if (numChannels == 1)
            {
                auto* out = buffer.getWritePointer (0, chunkStart);

                if (mixDirtySamples == 0)
                {
                    juce::FloatVectorOperations::clear (out, chunkLength);
                }
                else
                {
                    juce::FloatVectorOperations::copy (out, left, chunkLength);
                    juce::FloatVectorOperations::add (out, right, chunkLength);
                    // Mono output is the average of both sides: 0.6 and 0.2 give 0.4, and a
                    // centred pad keeps its level.
                    juce::FloatVectorOperations::multiply (out, 0.5f, chunkLength);
                }
            }
            else
            {
                for (int ch = 0; ch < numChannels; ++ch)
                {
                    auto* out = buffer.getWritePointer (ch, chunkStart);

                    if (ch < 2 && mixDirtySamples > 0)
                        juce::FloatVectorOperations::copy (out, ch == 0 ? left : right, chunkLength);
                    else
                        juce::FloatVectorOperations::clear (out, chunkLength);
                }
            }
        }

        // An empty chunk cannot advance chunkStart, so the loop has to be left here.
        if (chunkLength <= 0)
            break;

        chunkStart += chunkLength;
    }

    // 12. Publish. The output MIDI stays in midiOut for the host to read after this call.
    if (renderedAnything)
        meterPeak = std::max (meterPeak.load(), blockPeak);

    // The pointer refers to the caller's buffer and must not outlive this call.
    outMidi = nullptr;
    // The block's length is added as the position within the block returns to 0, so audioTimeMs
    // runs on without a jump.
    renderedSamples += numSamples;
    blockSamplePosition = 0;
    publish();
}

double DrumEngine::audioTimeMs() const noexcept
{
    return (double) (renderedSamples + blockSamplePosition) * 1000.0 / sampleRate;
}

// While stopped, the current part is published as -1. Without a rhythm or a valid part the length
// falls back to 4 beats.
void DrumEngine::publish() noexcept
{
    const auto* rhythm = rhythmSlots.currentRealTime();
    playState = state;
    currentPart = state == stateStopped ? -1 : part;
    nextPart = computeNextPart();
    recording = isRecording;
    beatPosition = (float) position;
    partLengthBeats = rhythm != nullptr && part >= 0 && part < LoopParts::count ? (float) rhythm->partLengthBeats (part) : 4.0f;
}

//==============================================================================
void DrumEngine::startVoice (int pad, int velocity, float gain) noexcept
{
    const auto* kit = kitSlots.currentRealTime();

    if (kit == nullptr || ! isValidPad (pad))
        return;

    const auto& piece = pieceTable[(size_t) pad];

    // A hi-hat piece quickly silences the other pieces of its group (closed, open, pedal).
    if (piece.hiHatGroup > 0)
    {
        // A per-sample factor with a time constant of 12 ms: the envelope falls to about 37% in
        // 576 samples at 48000 Hz. Taking the minimum below never slows a voice that already
        // decays faster.
        const auto fast = (float) std::exp (-1.0 / (sampleRate * 0.012));

        for (auto& v : voices)
            if (v.active && v.pad != pad && pieceTable[(size_t) v.pad].hiHatGroup == piece.hiHatGroup)
                v.decayFactor = std::min (v.decayFactor, fast);
    }

    // Layer: round robin over the layers whose range holds the velocity, else the nearest range.
    const auto& layers = kit->piece (pad).layers;
    const SampleLayer* chosen = nullptr;
    int matching = 0;

    for (const auto& layer : layers)
        if (layer != nullptr && layer->answersVelocity (velocity))
            ++matching;

    if (matching > 0)
    {
        // Each pad has one counter for all velocities. With 3 matching layers and the counter at
        // 7, the layer with index 1 among the matching ones plays. The unsigned remainder stays
        // valid when the counter wraps.
        const auto wanted = (int) (roundRobin[(size_t) pad]++ % (juce::uint32) matching);
        int seen = 0;

        for (const auto& layer : layers)
        {
            if (layer != nullptr && layer->answersVelocity (velocity))
            {
                if (seen == wanted)
                {
                    chosen = layer.get();
                    break;
                }

                ++seen;
            }
        }
    }
    else
    {
        // Starts above any distance between MIDI velocities. For velocity 50, the ranges 60 to 90
        // and 1 to 45 lie 10 and 5 away, so the second is chosen; on a tie the earlier layer
        // stays.
        int best = 1000;

        for (const auto& layer : layers)
        {
            if (layer == nullptr)
                continue;

            const auto distance = velocity < layer->velMin ? layer->velMin - velocity : velocity - layer->velMax;

            if (distance < best)
            {
                best = distance;
                chosen = layer.get();
            }
        }
    }

    // renderVoices interpolates between a sample and its successor, so a layer needs at least two
    // samples.
    if (chosen == nullptr || chosen->getNumSamples() < 2 || chosen->getNumChannels() < 1)
        return;

    // Voice slot: this pad's oldest when it has 8 sounding, else a free one, else the oldest of all.
    Voice* freeVoice = nullptr;
    Voice* oldest = nullptr;
    Voice* oldestOfPad = nullptr;
    int onPad = 0;

    for (auto& v : voices)
    {
        if (! v.active)
        {
            if (freeVoice == nullptr)
                freeVoice = &v;

            continue;
        }

        if (oldest == nullptr || v.age < oldest->age)
            oldest = &v;

        if (v.pad == pad)
        {
            ++onPad;

            if (oldestOfPad == nullptr || v.age < oldestOfPad->age)
                oldestOfPad = &v;
        }
    }

    auto* voice = onPad >= maxVoicesPerPad ? oldestOfPad : (freeVoice != nullptr ? freeVoice : oldest);

    if (voice == nullptr)
        return;

    const auto& channel = pads[(size_t) pad];
    // The dynamics value is an exponent: velocity 64 gives about 0.50 with 1 and about 0.25 with
    // 2, while 0 makes every velocity equally loud.
    const auto velocityGain = std::pow ((float) velocity / 127.0f, channel.dynamics.load (std::memory_order_relaxed));
    const auto w = velocityGain * gain * gainForDb (channel.volumeDb.load (std::memory_order_relaxed));
    const auto pan = juce::jlimit (-1.0f, 1.0f, channel.pan.load (std::memory_order_relaxed));
    // Maps pan from -1..1 to an angle of 0 to 90 degrees. Cosine and sine keep the summed power
    // constant, and the factor sqrt2 makes the centre exactly 1 on both sides; hard left gives
    // about 1.41 and 0.
    const auto angle = (pan + 1.0f) * juce::MathConstants<float>::pi * 0.25f;
    const auto decay = channel.decay.load (std::memory_order_relaxed);

    voice->layer = chosen;
    voice->pad = pad;
    voice->gainL = std::cos (angle) * w * juce::MathConstants<float>::sqrt2;
    voice->gainR = std::sin (angle) * w * juce::MathConstants<float>::sqrt2;
    // Source samples to advance per output sample. A 44100 Hz layer in a 48000 Hz engine moves by
    // 0.91875, and a pitch of 12 semitones doubles that to 1.8375.
    voice->rate = std::pow (2.0, (double) channel.pitch.load (std::memory_order_relaxed) / 12.0) * chosen->sampleRate / sampleRate;
    voice->position = 0.0;
    voice->envelope = 1.0f;
    voice->fade = 1.0f;
    // The counter only rises here, so the lowest age marks the oldest voice when a slot has to be
    // reused.
    voice->age = ++voiceCounter;
    voice->active = true;
    // The time constant is 0.03 s * 100^decay: 30 ms at 0, 300 ms at 0.5. From 0.999 up the factor
    // is 1 and the sample plays to its end.
    voice->decayFactor = decay >= 0.999f ? 1.0f
                                         : (float) std::exp (-1.0 / (std::pow (100.0, (double) decay) * 0.03 * sampleRate));
}

// Does not stop the voices but shortens their decay to a time constant of 40 ms; renderVoices
// frees them once the envelope is below 0.0001, after roughly 370 ms from full level.
void DrumEngine::chokePad (int pad) noexcept
{
    const auto fast = (float) std::exp (-1.0 / (sampleRate * 0.04));

    for (auto& v : voices)
        if (v.active && v.pad == pad)
            v.decayFactor = std::min (v.decayFactor, fast);
}

void DrumEngine::renderVoices (float* left, float* right, int numSamples) noexcept
{
    // A full fade in or out takes 256 samples, about 5 ms at 48000 Hz, so changing mute or solo
    // does not cut the waveform abruptly.
    constexpr float fadeStep = 1.0f / 256.0f;

    for (auto& v : voices)
    {
        if (! v.active)
            continue;

        const auto* layer = v.layer;
        const auto length = layer->getNumSamples();
        const auto* srcL = layer->buffer.getReadPointer (0);
        const auto* srcR = layer->getNumChannels() > 1 ? layer->buffer.getReadPointer (1) : srcL;
        const bool isAudible = audible[(size_t) v.pad];

        auto pos = v.position;
        auto envelope = v.envelope;
        auto fade = v.fade;
        const auto rate = v.rate;
        const auto decayFactor = v.decayFactor;
        const auto gainL = v.gainL;
        const auto gainR = v.gainR;
        bool ended = false;

        for (int s = 0; s < numSamples; ++s)
        {
            const auto i = (int) pos;

            // Checked before reading, because the interpolation below also needs sample i + 1.
            if (i + 1 >= length || envelope < 0.0001f)
            {
                ended = true;
                break;
            }

            const auto frac = (float) (pos - (double) i);
            // Linear interpolation: at position 10.25, between the values 0.2 and 0.6, the result
            // is 0.3.
            const auto sampleL = srcL[i] + frac * (srcL[i + 1] - srcL[i]);
            const auto sampleR = srcR[i] + frac * (srcR[i + 1] - srcR[i]);

            fade = isAudible ? std::min (1.0f, fade + fadeStep) : std::max (0.0f, fade - fadeStep);

            const auto amplitude = fade * envelope;
            left[s] += sampleL * gainL * amplitude;
            right[s] += sampleR * gainR * amplitude;

            // The position also advances while the pad is inaudible, so an unmuted voice comes
            // back where it would have been.
            pos += rate;
            envelope *= decayFactor;
        }

        if (ended)
        {
            v.stop();
            continue;
        }

        // Written back so that the next stretch, which may be only a few samples long, continues
        // exactly here.
        v.position = pos;
        v.envelope = envelope;
        v.fade = fade;
    }
}

// Records and starts the hit at once, without the queue, so the voice sounds from the sample that
// render has reached.
void DrumEngine::triggerPad (int pad, int velocity) noexcept
{
    if (! isValidPad (pad))
        return;

    auto& channel = pads[(size_t) pad];
    channel.lastVelocity = (float) velocity / 127.0f;
    ++channel.triggerCount;
    recordHit (pad, velocity);
    startVoice (pad, velocity, 1.0f);
}

bool DrumEngine::padInSection (int pad) const noexcept
{
    return groupOfPad (pad) == section.load (std::memory_order_relaxed);
}

} // namespace groovana
