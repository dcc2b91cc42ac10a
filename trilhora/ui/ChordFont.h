/*
    The monospaced font of chord rows, lyrics and chord charts (the chord editor, the chart
    screens and the lyrics monitor). The calls that differ between JUCE 7 and 8 live in FontShim.h.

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

/** Width of one character cell of a monospaced font, measured on the face in use at run time
    (ten digits, divided by ten, so rounding of a single glyph does not count). */
inline float chordCharWidth (const juce::Font& font)
{
    return stringWidth (font, "0000000000") / 10.0f;
}

} // namespace tra
