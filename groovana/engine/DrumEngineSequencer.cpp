// The drum engine's loop sequencer (grooves, fills, the ending, count-in and recording, the
// external-instrument note) and the metronome click. Audio thread only.
#include "groovana/engine/DrumEngine.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace groovana
{

namespace
{
// Rounding tolerance, in samples where distances to events are compared and in beats where the
// next click is chosen.
constexpr double epsilon = 1.0e-6;

int beatsPerBarOf (const RhythmData& rhythm) noexcept
{
    // The bar length is used as a divisor in % and fmod, so it must never be zero.
    return std::max (1, rhythm.compasso);
}
} // namespace

//==============================================================================
void DrumEngine::applyCommand (int type, int value) noexcept
{
    // Stop is handled before the rhythm is fetched, so it works with no rhythm loaded.
    if (type == commandStop)
    {
        releasePartNote();
        stopSequencer();
        return;
    }

    const auto* rhythm = rhythmSlots.currentRealTime();

    if (rhythm == nullptr)
        return;

    if (type == commandRecord)
    {
        if (value < 0 || value >= LoopParts::count)
            return;

        // The reset has to come first because it clears isRecording and the state, which are set
        // again just below.
        stopSequencer();
        part = value;
        isRecording = true;
        state = stateCountIn;
        // Beat 0 is the downbeat of the part, so a bar of 4 counts in from -4.
        position = nextClickBeat = -(double) beatsPerBarOf (*rhythm);
        return;
    }

    if (type == commandStopRecording)
    {
        if (! isRecording)
            return;

        isRecording = false;

        // A recorded groove keeps looping as normal playback; a count-in, a fill or the ending has
        // nothing to loop, so it stops.
        if (state == stateCountIn || ! LoopParts::isGroove (part))
            stopSequencer();

        return;
    }

    if (type == commandPress)
        pressPart (value);
}

void DrumEngine::pressPart (int value) noexcept
{
    const auto* rhythm = rhythmSlots.currentRealTime();

    if (rhythm == nullptr || isRecording || value < 0 || value >= LoopParts::count || ! rhythm->partHasContent (value))
        return;

    const auto bpb = beatsPerBarOf (*rhythm);
    const auto returnAfterFill = [&]
    {
        // A fill pressed with no groove running leads into the last groove started, if that has
        // content; otherwise -1 ends playback after the fill.
        return LoopParts::isFill (value) && rhythm->partHasContent (lastGroove) ? lastGroove : -1;
    };

    if (state == stateWaiting)
    {
        // Pressing another part while waiting swaps the part but keeps the bar line already aimed
        // at.
        part = value;
        returnGroove = returnAfterFill();
        return;
    }

    if (state == stateStopped)
    {
        endingRequested = false;
        queuedGroove = -1;
        pendingFill = -1;
        returnGroove = returnAfterFill();

        if (rhythm->externo && hostPlaying.load())
        {
            // An external instrument joins on the host's next bar line.
            const auto qnpb = hostQuarterNotesPerBar.load();
            const auto bar = qnpb > 0.0 ? qnpb : (double) bpb;
            const auto x = blockSamplePosition / samplesPerBeat + hostPpq.load();
            // With a bar of 4 and the host at 5.5, 2.5 beats remain, or 72000 samples at 28800 per
            // beat. Exactly on a line fmod gives 0 and a whole bar remains, which the next line
            // turns into an immediate start.
            const auto remaining = bar - std::fmod (std::max (x, 0.0), bar);
            startDelay = remaining >= bar - 0.0001 ? 0.0 : remaining * samplesPerBeat;

            if (startDelay >= 1.0)
            {
                part = value;
                state = stateWaiting;
                return;
            }

            startDelay = 0.0;
        }

        startPart (value, 0.0);
        return;
    }

    if (LoopParts::isGroove (part))
    {
        if (LoopParts::isGroove (value))
        {
            // Pressing the groove that is already playing cancels a queued change.
            queuedGroove = value == part ? -1 : value;
        }
        else if (LoopParts::isFill (value))
        {
            // The fill returns to the queued groove if there is one, so a change requested before
            // the fill still takes place after it.
            returnGroove = queuedGroove >= 0 ? queuedGroove : part;
            queuedGroove = -1;

            if (rhythm->externo)
                pendingFill = value;
            else
                startPart (value, std::fmod (std::max (position, 0.0), (double) bpb));
        }
        else
        {
            endingRequested = true;
        }
    }
    else if (LoopParts::isFill (part))
    {
        if (LoopParts::isGroove (value))
            returnGroove = value;
        else if (value == LoopParts::ending)
            endingRequested = true;
    }
}

void DrumEngine::startPart (int newPart, double beat) noexcept
{
    startPart (newPart, beat, beat);
}

void DrumEngine::startPart (int newPart, double beat, double firstBeat) noexcept
{
    const auto* rhythm = rhythmSlots.currentRealTime();

    if (rhythm == nullptr || newPart < 0 || newPart >= LoopParts::count)
    {
        stopSequencer();
        return;
    }

    if (rhythm->externo)
        sendPartNote (newPart);

    // A part that follows another starts a little past its line (the sub-block ends on the first
    // sample at or after it): what lies between the line and the position is due at this sample.
    position = beat;
    // The part must be set before findNextHit, which searches the hits of the current part.
    part = newPart;
    state = statePlaying;
    // The next click is the first whole beat from firstBeat on: 0 gives 0 and 1.5 gives 2. The
    // small subtraction keeps a beat that rounding pushed just above a whole number.
    nextClickBeat = std::ceil (firstBeat - 1.0e-7);
    findNextHit (firstBeat, false);

    if (LoopParts::isGroove (newPart))
        lastGroove = newPart;
}

// Clears all pending requests but keeps part and lastGroove; the latter lets a fill pressed later
// find its way back to a groove. Calling it when already stopped does no harm, as the external
// note is released only once.
void DrumEngine::stopSequencer() noexcept
{
    releasePartNote();
    queuedGroove = -1;
    state = stateStopped;
    isRecording = false;
    endingRequested = false;
    startDelay = 0.0;
    returnGroove = -1;
    pendingFill = -1;
}

void DrumEngine::findNextHit (double beat, bool strictlyAfter) noexcept
{
    nextHit = 0;
    const auto* rhythm = rhythmSlots.currentRealTime();

    if (rhythm == nullptr || part < 0 || part >= LoopParts::count)
        return;

    const auto& hits = rhythm->parts[(size_t) part].notas;

    // The scan stops at the first hit that is not passed over, so it relies on hits sorted by
    // time. The tolerance keeps a hit that lies on the beat despite rounding.
    while (nextHit < hits.size() && (strictlyAfter ? hits[nextHit].t <= beat + 1.0e-7 : hits[nextHit].t < beat - 1.0e-7))
        ++nextHit;
}

bool DrumEngine::clickWanted() const noexcept
{
    // Count-in and recording click even when the metronome is switched off.
    return state == stateCountIn || isRecording || (state == statePlaying && metronomeOnInBlock);
}

//==============================================================================
int DrumEngine::samplesUntilNextEvent() const noexcept
{
    const auto* rhythm = rhythmSlots.currentRealTime();

    if (state == stateStopped || rhythm == nullptr)
        return INT_MAX;

    if (state == stateWaiting)
        return startDelay <= 0.0 ? 0 : (int) std::ceil (startDelay - epsilon);

    double target = 0.0;

    if (state == stateCountIn)
    {
        target = nextClickBeat < 0.0 ? nextClickBeat : 0.0;
    }
    else
    {
        const auto bpb = (double) beatsPerBarOf (*rhythm);
        const auto& hits = rhythm->parts[(size_t) part].notas;
        const auto twoSamples = 2.0 / samplesPerBeat;

        target = rhythm->partLengthBeats (part);

        if (nextHit < hits.size())
            target = std::min (target, hits[nextHit].t);

        if (clickWanted())
            target = std::min (target, nextClickBeat);

        // Stepping back two samples keeps a line that was only just passed as the target. At 28800
        // samples per beat and a bar of 4, position 4.00003 still aims at 4 and gives 0, instead
        // of waiting for 8.
        if (LoopParts::isGroove (part) && ! isRecording && (queuedGroove >= 0 || endingRequested))
            target = std::min (target, std::ceil ((position - twoSamples) / bpb) * bpb);

        if (pendingFill >= 0)
        {
            const auto q = rhythm->viradaEspera ? bpb : 1.0;
            target = std::min (target, std::ceil ((position - twoSamples) / q) * q);
        }
    }

    const auto d = (target - position) * samplesPerBeat;
    // The tolerance stops a distance of 100.0000001 from becoming 101, and the cap keeps the
    // conversion to int in range.
    return d <= 0.0 ? 0 : (int) std::min (std::ceil (d - epsilon), 1.0e9);
}

// Must stay in step with the rounding in samplesUntilNextEvent; with a stricter test, a sub-block
// could end at an event that sequencerStep then refuses to handle.
bool DrumEngine::isDue (double beat) const noexcept
{
    // The same rule as the sub-block's end: due on the first sample at or after the beat.
    return (beat - position) * samplesPerBeat <= epsilon;
}

// Waiting is counted in samples and playing in beats. The position is not wrapped here;
// sequencerStep does that when it starts the next part.
void DrumEngine::advanceSequencer (int numSamples) noexcept
{
    if (state == stateWaiting)
        startDelay -= numSamples;
    else if (state != stateStopped)
        position += numSamples / samplesPerBeat;
}

// The blocks run in a fixed order: a change of part comes before the hits and the click, so the
// first hits and click of a new part sound on the same sample as the change.
void DrumEngine::sequencerStep() noexcept
{
    const auto* rhythm = rhythmSlots.currentRealTime();

    if (rhythm == nullptr)
        return;

    const auto bpb = beatsPerBarOf (*rhythm);
    const auto twoSamples = 2.0 / samplesPerBeat;

    // Waiting for the host's bar line.
    if (state == stateWaiting && startDelay <= 0.5)
    {
        startDelay = 0.0;
        startPart (part, 0.0);
    }

    // Count-in clicks, then the part.
    if (state == stateCountIn)
    {
        if (isDue (nextClickBeat) && nextClickBeat < 0.0)
        {
            // In a bar of 4 the clicks at -4, -3, -2 and -1 give 0, 1, 2 and 3, so only the first
            // is accented.
            startClick ((bpb + (int) std::round (nextClickBeat)) % bpb == 0);
            nextClickBeat += 1.0;
        }

        if (isDue (0.0))
            startPart (part, std::max (position, 0.0), 0.0);
    }

    if (state != statePlaying)
        return;

    // End of the part: what follows it.
    const auto length = rhythm->partLengthBeats (part);

    if (isDue (length))
    {
        // Remaining hits of the old part are played first, because startPart moves nextHit to the
        // new part.
        playHitsDueBefore (*rhythm, length);
        int next = -1;

        // The order sets the priority: recording repeats its part, the ending leads to a stop, and
        // a pending fill goes before a requested ending, which in turn goes before a queued
        // groove.
        if (isRecording)
            next = part;
        else if (part == LoopParts::ending)
            next = -1;
        else if (pendingFill >= 0)
            next = pendingFill;
        else if (endingRequested)
            next = LoopParts::ending;
        else if (LoopParts::isGroove (part))
            next = queuedGroove >= 0 ? queuedGroove : part;
        else
            next = returnGroove;

        // While recording, an empty part may repeat, since its hits are still being played in. A
        // part of zero length never follows, as it would end again at once.
        const bool playable = next >= 0 && next < LoopParts::count && rhythm->partLengthBeats (next) > 0.0 && (isRecording || rhythm->partHasContent (next));

        if (! playable || length <= 0.0)
        {
            stopSequencer();
            return;
        }

        if (next == LoopParts::ending)
            endingRequested = false;

        if (next == pendingFill)
            pendingFill = -1;

        queuedGroove = -1;
        startPart (next, std::max (position - length, 0.0), 0.0); // the overshoot carries over
    }

    // A fill of an external loop waits for the next bar (or beat).
    if (pendingFill >= 0)
    {
        const auto q = rhythm->viradaEspera ? (double) bpb : 1.0;
        const auto m = std::fmod (position, q);

        // Both sides of the line count, as a hit close to it may have ended the sub-block a sample
        // early.
        if (m < twoSamples || m > q - twoSamples)
        {
            const auto line = std::round (position / q) * q;
            // A fill that waits only for the beat joins mid-bar: at position 5.00001 in a bar of 4
            // the line is 5, from is 1, and the fill starts at 1.00001 with its hits from beat 1
            // on.
            const auto from = rhythm->viradaEspera ? 0.0 : std::fmod (std::round (position), (double) bpb);
            const auto fill = pendingFill;
            pendingFill = -1;
            playHitsDueBefore (*rhythm, line);
            startPart (fill, from + position - line, from);
        }
    }

    // A groove change or the ending starts at the bar line.
    if (LoopParts::isGroove (part) && ! isRecording && (queuedGroove >= 0 || endingRequested))
    {
        const auto m = std::fmod (position, (double) bpb);

        if (m < twoSamples || m > bpb - twoSamples)
        {
            // The distance from the bar line carries over (past it, or just before it when a hit
            // close to the line ended the sub-block), so the loop stays on its grid.
            const auto line = std::round (position / bpb) * bpb;
            // The ending wins over a queued groove, and both requests are dropped. A groove of
            // several bars is left at its next bar line, not at its end.
            const auto next = endingRequested ? LoopParts::ending : queuedGroove;
            endingRequested = false;
            queuedGroove = -1;
            playHitsDueBefore (*rhythm, line);
            startPart (next, position - line, 0.0);
        }
    }

    // Hits due now.
    playHitsDueBefore (*rhythm, std::numeric_limits<double>::infinity());

    // Metronome.
    if (clickWanted() && isDue (nextClickBeat))
    {
        startClick ((int) std::round (nextClickBeat) % bpb == 0);
        // Taken from the position, so 3.00001 gives 4, and beats missed while the click was off
        // are skipped instead of clicked one after another.
        nextClickBeat = std::floor (position + epsilon) + 1.0;
    }
}

void DrumEngine::playHitsDueBefore (const RhythmData& rhythm, double limit) noexcept
{
    // Hits at the limit or after it belong to what starts there.
    const auto& hits = rhythm.parts[(size_t) part].notas;

    while (nextHit < hits.size() && isDue (hits[nextHit].t) && hits[nextHit].t < limit - 1.0e-7)
    {
        // The index moves on before the pad is checked, so a hit with an invalid pad is passed
        // over and cannot hold up the ones behind it.
        const auto& hit = hits[nextHit++];

        if (! isValidPad (hit.pad))
            continue;

        auto& channel = pads[(size_t) hit.pad];
        channel.lastVelocity = (float) hit.v / 127.0f;
        ++channel.triggerCount;
        startVoice (hit.pad, hit.v, rhythm.padGains[(size_t) hit.pad]);
    }
}

// Returns -1 when no change is due: stopped, recording, in the ending, or in a groove with nothing
// requested.
int DrumEngine::computeNextPart() const noexcept
{
    if (state == stateStopped || isRecording)
        return -1;

    if (endingRequested)
        return LoopParts::ending;

    if (pendingFill >= 0)
        return pendingFill;

    if (queuedGroove >= 0)
        return queuedGroove;

    if (LoopParts::isFill (part))
        return returnGroove;

    return -1;
}

//==============================================================================
void DrumEngine::recordHit (int pad, int velocity) noexcept
{
    const auto* rhythm = rhythmSlots.currentRealTime();

    if (! isRecording || rhythm == nullptr || part < 0 || part >= LoopParts::count)
        return;

    auto beat = position;

    if (state == stateCountIn)
    {
        // Hits just before the downbeat belong to the end of the loop.
        if (beat < -0.5)
            return;

        // A hit at -0.2 before a part of 8 beats is stored at 7.8, so it leads into the downbeat
        // on each repeat.
        beat += rhythm->partLengthBeats (part);
    }

    recordedHits.pushSingleWriter ({ part, 1, beat, pad, velocity });
}

//==============================================================================
void DrumEngine::sendPartNote (int newPart) noexcept
{
    const auto* rhythm = rhythmSlots.currentRealTime();

    if (rhythm == nullptr || newPart < 0 || newPart >= LoopParts::count)
        return;

    const auto note = rhythm->parts[(size_t) newPart].nota;

    // A groove that repeats keeps its note held, so the external instrument is not retriggered at
    // every loop.
    if (newPart == externalPart && note == externalNote)
        return;

    releasePartNote();

    if (note < 0)
        return;

    const auto channel = juce::jlimit (1, 16, rhythm->canal);
    const auto velocity = (juce::uint8) juce::jlimit (1, 127, rhythm->forca);
    addOutputMidi (juce::MidiMessage::noteOn (channel, note & 0x7f, velocity));
    externalNote = note & 0x7f;
    // The channel is remembered so that the note-off goes where the note-on went, even if the
    // rhythm's channel has changed since.
    externalChannel = channel;
    externalPart = newPart;
}

void DrumEngine::releasePartNote() noexcept
{
    if (externalNote >= 0)
        addOutputMidi (juce::MidiMessage::noteOff (externalChannel, externalNote, (juce::uint8) 0));

    externalNote = -1;
    externalPart = -1;
}

void DrumEngine::addOutputMidi (const juce::MidiMessage& message) noexcept
{
    if (outMidi != nullptr)
        outMidi->addEvent (message, blockSamplePosition);
}

//==============================================================================
void DrumEngine::startClick (bool accent) noexcept
{
    clickPhase = 0.0;
    clickPhaseStep = juce::MathConstants<double>::twoPi * (accent ? 1760.0 : 1320.0) / sampleRate;
    clickEnvelope = accent ? 1.0f : 0.65f;
    clickEnvelopeFactor = (float) std::exp (-1.0 / (sampleRate * 0.018));
}

void DrumEngine::renderClick (float* left, float* right, int numSamples) noexcept
{
    // Phase and envelope carry over between calls, so a click split across sub-blocks continues
    // without a break. Below 0.0001 it counts as finished, about 166 ms after an accented start,
    // and further calls add nothing.
    for (int s = 0; s < numSamples && clickEnvelope > 0.0001f; ++s)
    {
        const auto sample = (float) std::sin (clickPhase) * clickEnvelope * clickLevel;
        left[s] += sample;
        right[s] += sample;
        clickEnvelope *= clickEnvelopeFactor;
        clickPhase += clickPhaseStep;
    }
}

} // namespace groovana
