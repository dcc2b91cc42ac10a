/*
    The monospaced font of chord rows and lyrics. The calls that differ between JUCE 7 and 8
    live in trilhora/app/FontShim.h.

    Chords stand over syllables by character column, so the face must be truly monospaced:
    DejaVu Sans Mono when the system has it, else the platform's default monospaced face.

    Includes: juce_graphics. Threads: message thread.
*/
#pragma once

#include "trilhora/ui/FontShim.h"

namespace tra
{

/** Name of the monospaced typeface used for chords and lyrics. */
inline const juce::String& chordTypefaceName()
{
    static const juce::String name = []
    {
        const juce::String preferred ("DejaVu Sans Mono");
        return juce::Font::findAllTypefaceNames().contains (preferred) ? preferred
                                                                       : juce::Font::getDefaultMonospacedFontName();
    }();
    return name;
}

/** The chord font at this height and style (juce::Font::plain, bold). */
inline juce::Font makeChordFont (float height, int styleFlags = juce::Font::plain)
{
    return makeFont (chordTypefaceName(), height, styleFlags);
}

/** Advance width of a line of text in the font. */
inline float textAdvanceWidth (const juce::Font& font, const juce::String& text)
{
    return stringWidth (font, text);
}

} // namespace tra
