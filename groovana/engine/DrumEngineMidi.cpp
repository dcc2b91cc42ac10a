// MIDI input of the drum engine: pads by section, chokes, loop buttons and the hi-hat pedal.
#include "groovana/engine/DrumEngine.h"

#include <cmath>

namespace groovana
{

void DrumEngine::handleMidi (const juce::MidiMessage& message) noexcept
{
    handleMidi (message.getRawData(), message.getRawDataSize());
}

// Messages shorter than three bytes are dropped and the channel is ignored. A note-on goes to the
// first taker in order: the pedal, then one loop button, then the pads of the section. A
// controller can serve several loop buttons and the pedal at once.
void DrumEngine::handleMidi (const juce::uint8* data, int numBytes) noexcept
{
    if (data == nullptr || numBytes < 3)
        return;

    const auto kind = data[0] & 0xf0;
    const int number = data[1] & 0x7f;
    const int value = data[2] & 0x7f;

    if (kind == 0xa0)
    {
        // Polyphonic aftertouch chokes the pads of the section playing that note.
        if (value == 0)
            return;

        for (int pad = 0; pad < numPieces; ++pad)
            if (padInSection (pad) && pads[(size_t) pad].note.load (std::memory_order_relaxed) == number)
                chokePad (pad);

        return;
    }

    if (kind == 0xb0)
    {
        lastCc = number;
        ++ccCount;

        for (int slot = 0; slot < numLoopButtons; ++slot)
        {
            if (loopButtonCcs[(size_t) slot].load (std::memory_order_relaxed) != number)
                continue;

            // A press is the rise from below 64 to 64 or more, so the values 0, 70, 90 press once,
            // and the controller must fall below 64 before it can press again.
            if (value >= 64 && lastCcValue[(size_t) slot] < 64)
                performLoopButton (slot);

            lastCcValue[(size_t) slot] = value;
        }

        if (pedalSource.load() != 1 && number == pedalNumber.load())
            updatePedal (value);

        return;
    }

    if (kind != 0x80 && kind != 0x90)
        return;

    const bool isNoteOn = kind == 0x90 && value > 0;
    lastNote = number;
    ++noteCount;

    // This comes before the note-off exit because the pedal needs its release too: note-on gives
    // 127, note-off or velocity 0 gives 0.
    if (pedalSource.load() == 1 && number == pedalNumber.load())
    {
        updatePedal (isNoteOn ? 127 : 0);
        return;
    }

    if (! isNoteOn)
        return;

    for (int slot = 0; slot < numLoopButtons; ++slot)
    {
        if (loopButtonNotes[(size_t) slot].load (std::memory_order_relaxed) == number)
        {
            performLoopButton (slot);
            return;
        }
    }

    lastNoteVelocity = value;
    ++velocityCount;

    // Chokes get a pass of their own before the triggers; in a single pass, a pad started by this
    // note could be cut off by the same note.
    for (int pad = 0; pad < numPieces; ++pad)
        if (padInSection (pad) && pads[(size_t) pad].chokeNote.load (std::memory_order_relaxed) == number)
            chokePad (pad);

    for (int pad = 0; pad < numPieces; ++pad)
    {
        if (! padInSection (pad) || pads[(size_t) pad].note.load (std::memory_order_relaxed) != number)
            continue;

        const bool playOpen = pad == closedHiHat && pedalEnabled.load() && ! pedalClosed.load();
        triggerPad (playOpen ? openHiHat : pad, value);
    }
}

void DrumEngine::performLoopButton (int slot) noexcept
{
    if (slot == tempoDownButton)
        --tempoNudge;
    else if (slot == tempoUpButton)
        ++tempoNudge;
    else if (slot == stopButton)
        applyCommand (commandStop, 0);
    else if (slot >= 0 && slot < LoopParts::count)
        applyCommand (commandPress, slot);
}

void DrumEngine::updatePedal (int value) noexcept
{
    if (pedalInvert.load())
        value = 127 - value;

    value = juce::jlimit (0, 127, value);
    pedalPosition = value;
    ++pedalEventCount;

    // Hysteresis around the threshold: a closed pedal opens only a little below it.
    const auto threshold = pedalThreshold.load();
    const bool wasClosed = pedalClosed.load();
    // With a threshold of 64 the pedal closes at 64 and stays closed down to 58, so jitter around
    // 64 gives no repeated closes. The minimum of 1 lets a value of 0 open a closed pedal even
    // when the threshold is very low.
    const bool closed = wasClosed ? value >= std::max (threshold - 6, 1) : value >= threshold;
    pedalClosed = closed;

    // The lift point marks the start of a stroke; the closing speed is measured from it.
    const auto liftPoint = threshold >= 21 ? threshold - 20 : 0;
    const auto now = audioTimeMs();

    if (value <= liftPoint)
    {
        pedalLifted = true;
        liftTime = now;
    }
    else
    {
        pedalLifted = false;
    }

    if (wasClosed || ! closed)
        return;

    // A pedal that closes from halfway, without first reaching the lift point, is timed from an
    // older lift and so counts as slow.
    const auto interval = pedalLifted ? 0.0 : now - liftTime;
    int velocity = 0;

    switch (pedalCloseSound.load())
    {
        case 1:
            velocity = 100;
            break;

        case 2:
            velocity = 0;
            break;

        default:
        {
            const auto fastMs = std::max (pedalFastMs.load(), 40);

            if (interval < fastMs)
            {
                // With pedalFastMs at 150, a close within 30 ms gives 127 and one of 90 ms gives
                // 76; from 150 ms on, velocity stays 0 and the close is silent. The floor of 40
                // above keeps the divisor at 10 or more.
                const auto raw = 127.0 - (std::max (interval, 30.0) - 30.0) * 102.0 / (fastMs - 30);
                velocity = juce::jlimit (25, 127, (int) std::nearbyint (raw));
            }

            break;
        }
    }

    lastCloseMs = (int) juce::jlimit (0.0, (double) INT_MAX, interval);
    lastChickVelocity = velocity;
    ++chickCount;

    if (velocity > 0 && pedalEnabled.load() && section.load() == PieceGroup::kit)
        triggerPad (pedalHiHat, velocity);
}

} // namespace groovana
