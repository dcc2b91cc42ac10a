/*
    The chart view: a chord chart drawn as typed or pasted (chord lines over lyric lines,
    section headers, tablature, header lines), in a monospaced face so chords stay over their
    syllables, one colour per kind of line, in one or two columns. It never edits the text; the
    owner sizes it (at least contentSize()) and puts it in a viewport when it must scroll.

    The measuring functions are public so other screens (the lyrics monitor, the stage) can lay
    out a chart the same way.

    Includes: juce_gui_basics, the chord-text engine, the app's chord font. Threads: message thread.
*/
#pragma once

#include "trilhora/cifras/ChordLines.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace tra
{

class CifraView : public juce::Component
{
public:
    static constexpr float minFontSize = 12.0f;
    static constexpr float maxFontSize = 48.0f;
    static constexpr int verticalPadding = 36; // 16 above the first line, the rest below the last
    static constexpr int firstLineY = 16;
    static constexpr int firstColumnX = 20;
    static constexpr int secondColumnOffset = 24;

    CifraView();
    ~CifraView() override;

    /** Cleans the text, splits it into lines and classifies each once; repaints. */
    void setChart (const juce::String& text);

    void setFontSize (float size);
    float getFontSize() const noexcept { return fontSize; }

    void setColumns (int count);
    int getColumns() const noexcept { return columns; }

    int getNumLines() const noexcept { return lines.size(); }
    const juce::StringArray& getLines() const noexcept { return lines; }
    ChartLineKind getKind (int index) const noexcept { return kinds[(size_t) index]; }

    /** 1.32 × font size; a blank line 0.6 of that. */
    float lineHeight (int index) const;

    /** 36 + every line's height, rounded up. */
    int singleColumnHeight() const;

    /** The width one column needs: the longest line (at least 20 characters) plus 40. */
    int columnWidth() const;

    /** The height of what the owner shows of the view at once (its viewport), 0 when it shows
        all of it. Two columns are read down the first, then from the top of the second: the
        first column never runs past this height, or its foot would be scrolled past unread. */
    void setVisibleHeight (int height);

    /** Index of the first line of the second column (the line count with one column). */
    int columnSplitIndex() const;

    /** Width and height the view needs with its current columns. */
    juce::Point<int> contentSize() const;

    void paint (juce::Graphics&) override;

    /** Colours of the kinds of lines. */
    static juce::Colour backgroundColour() { return juce::Colour (0xff151922); }
    static juce::Colour chordColour() { return juce::Colour (0xff22d3ee); }
    static juce::Colour lyricColour() { return juce::Colour (0xffeef1f7); }
    static juce::Colour dimColour() { return juce::Colour (0xff8b94a8); }
    static juce::Colour dividerColour() { return juce::Colour (0xff2c3344); }

    /** The label of a section line: the violet accent a third of the way to white (#A792FF). */
    static juce::Colour sectionLabelColour();

    /** Moves each of red, green and blue a third of the way to white (truncated); alpha kept. */
    static juce::Colour lightenByAThird (juce::Colour c);

private:
    float heightOfKind (ChartLineKind kind) const;
    float sumOfHeights (int from, int to) const;
    bool isColumnBreak (int blankIndex) const;
    int balancedSplitIndex() const;

    juce::StringArray lines;
    std::vector<ChartLineKind> kinds;
    float fontSize = 20.0f;
    int columns = 1;
    int visibleHeight = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CifraView)
};

} // namespace tra
