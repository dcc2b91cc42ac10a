/*
    The monospaced font of chord rows and lyrics, and text measuring, in one place: the font API
    of JUCE 8 (FontOptions, GlyphArrangement::getStringWidth) differs from JUCE 7's.

    Chords stand over syllables by character column, so the face must be truly monospaced:
    DejaVu Sans Mono when the system has it, else the platform's default monospaced face.

    Includes: juce_graphics. Threads: message thread.
*/
#pragma once

#include <juce_graphics/juce_graphics.h>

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
   #if JUCE_MAJOR_VERSION >= 8
    return juce::Font (juce::FontOptions (chordTypefaceName(), height, styleFlags));
   #else
    return juce::Font (chordTypefaceName(), height, styleFlags);
   #endif
}

/** Advance width of a line of text in the font. */
inline float textAdvanceWidth (const juce::Font& font, const juce::String& text)
{
   #if JUCE_MAJOR_VERSION >= 8
    return juce::GlyphArrangement::getStringWidth (font, text);
   #else
    return font.getStringWidthFloat (text);
   #endif
}

} // namespace tra
