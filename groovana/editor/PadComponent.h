#pragma once

// One tile of the editor's pad grid: the pad's number in its group, the name of its sound, its
// MIDI note, a disc that lights up on every hit, "M" and "S" toggles and the selection border.
// A click (any button) selects and plays the pad. The window's 16 ms timer drives the flash and
// mirrors the channel's note, mute and solo, whoever changed them.
// Includes: juce_gui_basics, our engine's pad channel. Threads: message thread.

#include "groovana/engine/PadChannel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace groovana
{

class PadComponent : public juce::Component
{
public:
    static constexpr int clickVelocity = 110;

    PadComponent (int padIndex, PadChannel& channel);
    ~PadComponent() override;

    std::function<void (int pad)> onSelect;
    std::function<void (int pad, int velocity)> onTrigger;
    std::function<void()> onMuteSoloChanged;

    /** One timer tick: flash decay or a new hit's flash, and the mirror of note, mute and solo. */
    void refresh();
    void setSelected (bool shouldBeSelected);
    void setPadName (const juce::String& name);

    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    int getPadIndex() const noexcept { return padIndex; }
    bool isSelected() const noexcept { return selected; }
    const juce::String& getPadName() const noexcept { return padName; }
    float getFlash() const noexcept { return flash; }
    juce::TextButton& getMuteButton() noexcept { return muteButton; }
    juce::TextButton& getSoloButton() noexcept { return soloButton; }

    /** The card (the tile inset by 6) and the disc in it. */
    juce::Rectangle<float> cardBounds() const;
    juce::Rectangle<float> discBounds() const;

    /** 1 + the number of pieces before this one in the table that share its group. */
    static int numberInGroup (int pad);

private:
    const int padIndex;
    PadChannel* channel;
    const juce::uint32 colour;
    juce::String padName;
    bool selected = false;
    float flash = 0.0f;
    int lastHitCount = 0;
    int lastNote = -1;
    juce::TextButton muteButton { "M" }, soloButton { "S" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PadComponent)
};

} // namespace groovana
