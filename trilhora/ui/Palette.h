/*
    The fourteen colours of Trilhora's dark style. Plain constants: readable from any thread.

    Includes: juce_graphics.
*/
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tra
{

struct Palette
{
    static inline const juce::Colour background { 0xff0c0e13 }; // windows, dialogs, slider grooves
    static inline const juce::Colour panel { 0xff151922 };      // panels, menus, lists, alerts
    static inline const juce::Colour control { 0xff1d2230 };    // buttons, fields, combo boxes
    static inline const juce::Colour raised { 0xff262c3b };     // scroll-bar thumbs, highlighted cells
    static inline const juce::Colour border { 0xff2c3344 };     // outlines
    static inline const juce::Colour text { 0xffeef1f7 };
    static inline const juce::Colour textMuted { 0xff8b94a8 }; // captions, hints
    static inline const juce::Colour accent { 0xff7c5cff };    // violet: selection, focus, "on"
    static inline const juce::Colour cyan { 0xff22d3ee };      // caret, ticks, links, in-ear toggles
    static inline const juce::Colour sky { 0xff38bdf8 };       // Solo on
    static inline const juce::Colour amber { 0xfff59e0b };     // Mute on
    static inline const juce::Colour yellow { 0xfffbbf24 };    // warnings
    static inline const juce::Colour green { 0xff22c55e };     // play, good status
    static inline const juce::Colour red { 0xffef4444 };       // errors

    /** The pressed form of a colour: each channel 255 - (255 - c) * 0.8. */
    static juce::Colour pressed (juce::Colour c) noexcept { return c.brighter (0.25f); }

    /** The hovered form of a colour: each channel 255 - (255 - c) / 1.12. */
    static juce::Colour hovered (juce::Colour c) noexcept { return c.brighter (0.12f); }

    /** A button's fill for its state: disabled ones fade to disabledAlpha of their alpha and never
        brighten; otherwise pressed, then hovered, brightens. */
    static juce::Colour forButtonState (juce::Colour c, bool enabled, bool down, bool highlighted, float disabledAlpha) noexcept
    {
        if (! enabled)
            return c.withMultipliedAlpha (disabledAlpha);

        return down ? pressed (c) : highlighted ? hovered (c)
                                                : c;
    }
};

} // namespace tra
