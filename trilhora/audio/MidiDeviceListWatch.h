// MidiDeviceListWatch: tells its owner when the system's list of MIDI inputs changes (a
// keyboard plugged in or pulled out). The framework we build on has no change notification
// for the MIDI device list on every version, so the list is looked at on a timer and compared
// with the one seen last.
//
// Includes: juce_events. Threads: message thread only (created, destroyed and called there).
#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace tra
{

class MidiDeviceListWatch : private juce::Timer
{
public:
    static constexpr int checkIntervalMs = 1000;

    /** listNow gives the identifiers of the inputs as they are now; onChange runs after each
        change. The list of the moment of construction counts as seen. */
    MidiDeviceListWatch (std::function<juce::StringArray()> listNow, std::function<void()> onChange, int intervalMs = checkIntervalMs) :
        list (std::move (listNow)), changed (std::move (onChange))
    {
        seen = list();
        startTimer (intervalMs);
    }

    ~MidiDeviceListWatch() override { stopTimer(); }

private:
    void timerCallback() override
    {
        auto now = list();

        if (now == seen)
            return;

        seen = std::move (now);
        changed();
    }

    std::function<juce::StringArray()> list;
    std::function<void()> changed;
    juce::StringArray seen;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiDeviceListWatch)
};

} // namespace tra
