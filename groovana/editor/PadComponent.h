#pragma once

// One pad tile of the editor's pad grid.
// Includes: juce_gui_basics, our engine's pad channel. Threads: message thread.

#include "groovana/engine/PadChannel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace groovana
{

class PadComponent : public juce::Component
{
public:
    PadComponent (int padIndex, PadChannel& channel);

    std::function<void (int pad)> onSelect;
    std::function<void (int pad, int velocity)> onTrigger;
    std::function<void()> onMuteSoloChanged;

    /** Called by the window's timer: follows the channel's trigger counter, note, mute and solo. */
    void refresh();
    void setSelected (bool shouldBeSelected);
    void setPadName (const juce::String& name);

    int getPadIndex() const noexcept { return padIndex; }
    bool isSelected() const noexcept { return selected; }
    const juce::String& getPadName() const noexcept { return padName; }

private:
    const int padIndex;
    PadChannel& channel;
    bool selected = false;
    juce::String padName;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PadComponent)
};

} // namespace groovana
