#pragma once

// The editor of the selected pad, below the pad grid.
// Includes: juce_gui_basics, our engine's pad channel. Threads: message thread.

#include "groovana/engine/PadChannel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace groovana
{

class PadEditor : public juce::Component
{
public:
    PadEditor();

    std::function<void()> onChange;
    std::function<void (int index)> onFolderChosen;
    std::function<void (int index)> onSampleChosen;
    std::function<void (int delta)> onStepSample;
    std::function<void()> onReplaceSample;
    std::function<void()> onUseKitSound;
    std::function<void()> onPlay;
    std::function<void (bool on)> onLearnNote;
    std::function<void (bool on)> onLearnChoke;

    void refresh();
    void setLearning (bool on);
    void setChokeLearning (bool on);
    void updateChokeButton();

    /** True while the folder box or the sample box shows its list. */
    bool isListOpen() const;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PadEditor)
};

} // namespace groovana
