#pragma once

// The Loop tab of the editor: loop chooser, part buttons, recording row and loop volumes.
// Includes: juce_gui_basics, our plug-in processor. Threads: message thread.

#include <juce_gui_basics/juce_gui_basics.h>

namespace groovana
{

class GroovanaProcessor;

class LoopPanel : public juce::Component
{
public:
    explicit LoopPanel (GroovanaProcessor& processor);

private:
    GroovanaProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LoopPanel)
};

} // namespace groovana
