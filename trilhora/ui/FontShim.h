/*
    Font construction and text measuring in one place: the font API of JUCE 8 differs from
    JUCE 7's (FontOptions, deprecated measuring calls), so every font of the program is made here.

    Includes: juce_graphics. Threads: message thread.
*/
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tra
{

/** A plain font object of the default sans-serif typeface at this height and style
    (juce::Font::plain, bold, italic), without any metrics adjustment. */
inline juce::Font makeFont (float height, int styleFlags = juce::Font::plain)
{
#if JUCE_MAJOR_VERSION >= 8
    return juce::Font (juce::FontOptions (height, styleFlags));
#else
    return juce::Font (height, styleFlags);
#endif
}

/** A font of the named typeface at this height and style. */
inline juce::Font makeFont (const juce::String& typefaceName, float height, int styleFlags = juce::Font::plain)
{
#if JUCE_MAJOR_VERSION >= 8
    return juce::Font (juce::FontOptions (typefaceName, height, styleFlags));
#else
    return juce::Font (typefaceName, height, styleFlags);
#endif
}

/** Advance width of the text in the font (what labels are sized by). */
inline float stringWidth (const juce::Font& font, const juce::String& text)
{
#if JUCE_MAJOR_VERSION >= 8
    return juce::GlyphArrangement::getStringWidth (font, text);
#else
    return font.getStringWidthFloat (text);
#endif
}

/** Width of the bounding box of the laid-out glyphs of the text (0 for an empty text). */
inline float measureGlyphWidth (const juce::Font& font, const juce::String& text)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);
    return glyphs.getBoundingBox (0, -1, true).getWidth();
}

/** The glyph numbers the font uses for the text, one per character (0 is the missing-glyph box). */
inline juce::Array<int> glyphNumbers (const juce::Font& font, const juce::String& text)
{
    juce::Array<int> glyphs;
#if JUCE_MAJOR_VERSION >= 8
    // The typeface's own glyph for each character, before any shaping (as JUCE 7 reports it).
    if (auto typeface = font.getTypefacePtr())
        for (auto c : text)
            glyphs.add ((int) typeface->getNominalGlyphForCodepoint (c).value_or (0));
#else
    juce::Array<float> offsets;
    font.getGlyphPositions (text, glyphs, offsets);
#endif
    return glyphs;
}

/** Name of the real typeface behind the default sans-serif font (e.g. "DejaVu Sans"). */
inline juce::String defaultTypefaceName()
{
    auto font = makeFont (14.0f);
    auto* typeface = font.getTypefacePtr().get();
    return typeface != nullptr ? typeface->getName() : juce::String();
}

} // namespace tra
