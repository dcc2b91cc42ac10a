/*
    The row of numbered beat dots of the stage's metronome group: the current beat lit (cyan on
    the first beat of the bar, violet on the others, yellow while counting in). The screen writes
    the three members from its timer and repaints it when they change.

    Includes: juce_gui_basics. Threads: message thread only.
*/
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tra
{

class BeatIndicator : public juce::Component
{
public:
    BeatIndicator();
    ~BeatIndicator() override;

    void paint (juce::Graphics&) override;

    /** How many dots are drawn for a bar of this many beats (1..16). */
    static int dotCount (int beatsPerBar) noexcept { return juce::jlimit (1, 16, beatsPerBar); }

    int beat = -1; // index in the bar from 0; -1 none
    int beatsPerBar = 4;
    bool countingIn = false;

    static constexpr float gap = 8.0f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BeatIndicator)
};

} // namespace tra
