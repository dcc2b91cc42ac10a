#pragma once

// The master level meter of the editor's header: a rounded bar from -48 dB (empty) to 0 dB
// (full), green, orange above -6 dB and red above -0.5 dB, falling by 0.88 per refresh.
// Includes: juce_gui_basics. Threads: message thread.

#include <juce_gui_basics/juce_gui_basics.h>

namespace groovana
{

class LevelMeter : public juce::Component
{
public:
    static constexpr float fallFactor = 0.88f;
    static constexpr float repaintThreshold = 0.0005f;

    LevelMeter() = default;

    /** New level = max(level × 0.88, peak); repaints when it moved by more than 0.0005. */
    void setLevel (float peak);
    float getLevel() const noexcept { return level; }

    void paint (juce::Graphics& g) override;

private:
    float level = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LevelMeter)
};

} // namespace groovana
