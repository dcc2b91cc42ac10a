#pragma once

// The drum machine editor's colours (ARGB) and its one way of making fonts: the font API of
// JUCE 8 differs from JUCE 7's, so every font of the editor is made through editorFont.
// Includes: juce_graphics. Threads: message thread.

#include <juce_graphics/juce_graphics.h>

namespace groovana
{

struct EditorColours
{
    static constexpr juce::uint32 background = 0xff111317; // window background
    static constexpr juce::uint32 band = 0xff1a1d23;       // header and status bands, panels, dialogs
    static constexpr juce::uint32 control = 0xff242931;    // buttons, combo boxes, text editors, knob cap
    static constexpr juce::uint32 line = 0xff2e343e;       // separators, outlines, tracks
    static constexpr juce::uint32 text = 0xffe8ecf1;       // bright text
    static constexpr juce::uint32 dimText = 0xff8a93a0;
    static constexpr juce::uint32 warning = 0xfff7c548;
    static constexpr juce::uint32 accent = 0xffff7a1a;
    static constexpr juce::uint32 active = 0xff3ddc97;
    static constexpr juce::uint32 clip = 0xffe5484d;
    static constexpr juce::uint32 black = 0xff000000; // text on the accent
};

inline juce::Colour editorColour (juce::uint32 argb)
{
    return juce::Colour (argb);
}

/** The default sans-serif typeface at this height and style (juce::Font::plain, bold...). */
inline juce::Font editorFont (float height, int styleFlags = juce::Font::plain)
{
#if JUCE_MAJOR_VERSION >= 8
    return juce::Font (juce::FontOptions (height, styleFlags));
#else
    return juce::Font (height, styleFlags);
#endif
}

/** Advance width of the text in the font. */
inline float editorTextWidth (const juce::Font& font, const juce::String& text)
{
#if JUCE_MAJOR_VERSION >= 8
    return juce::GlyphArrangement::getStringWidth (font, text);
#else
    return font.getStringWidthFloat (text);
#endif
}

} // namespace groovana
