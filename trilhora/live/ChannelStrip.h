/*
    One vertical strip of the stage mixer: a track, a sub-track or the master "MASTER\n(PA)".
    It shows a name, a colour bar, a fader with its dB read-out, a level meter, Mute, Solo and
    "F" (in-ear only), and on a track with sub-tracks the number button that shows or hides them.
    It never touches the song or the engine: it shows what it is given and reports the user's
    changes through its callbacks.

    Includes: the shared widgets. Threads: message thread only.
*/
#pragma once

#include "trilhora/ui/Fader.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tra
{

class ChannelStrip : public juce::Component
{
public:
    ChannelStrip (const juce::String& name, juce::Colour colour, bool isSub, int subCount, bool subsShown, bool isMaster);
    ~ChannelStrip() override;

    std::function<void (float)> onVolumeChange;
    std::function<void (bool)> onMuteChange;
    std::function<void (bool)> onSoloChange;
    std::function<void (bool)> onMonitorChange;
    std::function<void()> onSubsClicked;

    /** Shows the values without firing any callback; does not repaint the strip. */
    void setValues (float volume, bool mute, bool solo);

    /** Feeds the meter one tick: it jumps up at once and falls by 14 % a tick. */
    void setLevel (float target);

    void updateDbLabel();

    /** "-inf" at 0.0005 and below, else 20 log10 (v) (never below -100) with one decimal and " dB". */
    static juce::String dbText (double gain);

    /** Lit part of the meter for a level: -60 dB at the bottom, +3 dB at the top. */
    static float meterFraction (float level) noexcept;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    bool hovered = false;
    juce::String name;
    juce::Colour colour;
    bool isSub = false;
    bool subsShown = false;
    bool isMaster = false;
    int subCount = 0;
    float level = 0.0f; // the level the meter shows

    juce::Rectangle<int> nameArea;
    juce::Rectangle<float> meterArea;

    Fader fader;
    juce::TextButton muteButton { "M" }, soloButton { "S" }, monitorButton { "F" }, subsButton;
    juce::Label dbLabel;

    /** Below this a level draws nothing: it is shown as 0. */
    static constexpr float meterFloor = 0.001f;
    static constexpr float meterDecay = 0.86f;

private:
    void updateHover (const juce::MouseEvent&);

    float decayingLevel = 0.0f; // the meter's falling value, kept below the repaint threshold too

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChannelStrip)
};

} // namespace tra
