#pragma once

// The beat-grid editor of a loop part, opened from the loop panel in a window of its own. This
// form shows which part it is on; the grid itself comes with the grid editor.
// Includes: juce_gui_basics. Threads: message thread.

#include <juce_gui_basics/juce_gui_basics.h>

namespace groovana
{

class GroovanaProcessor;

class LoopGridEditor : public juce::Component
{
public:
    explicit LoopGridEditor (GroovanaProcessor& processor);

    void selectPart (int part);
    int getPart() const noexcept { return part; }

    void paint (juce::Graphics& g) override;

private:
    GroovanaProcessor& processor;
    int part = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LoopGridEditor)
};

} // namespace groovana
