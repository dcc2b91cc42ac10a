/*
 * Turns chart text into lines with a kind each, measures them, splits them over one or two columns
 * and paints them. setChart fills lines and kinds together, and the measuring code indexes both
 * with the same number, so they must stay the same length. Heights and widths follow from the
 * kinds and the font size, and contentSize and paint take the split from the same
 * columnSplitIndex. The setters store a value and repaint but never resize the view, so the owner
 * has to ask contentSize again after a change.
 */
#include "trilhora/cifras/screens/CifraView.h"

#include "trilhora/ui/ChordFont.h"
#include "trilhora/ui/Palette.h"

#include <cmath>

namespace tra
{

CifraView::CifraView() = default;
CifraView::~CifraView() = default;

juce::Colour CifraView::lightenByAThird (juce::Colour c)
{
    // Keeps two thirds of the distance to 255: 0 becomes 85, 100 becomes 255 - 103.33 = 151 after
    // truncation, and 255 stays 255.
    auto channel = [] (juce::uint8 v)
    { return (juce::uint8) (255.0 - (255.0 - (double) v) * 2.0 / 3.0); };

    return juce::Colour (channel (c.getRed()), channel (c.getGreen()), channel (c.getBlue()), c.getAlpha());
}

juce::Colour CifraView::sectionLabelColour()
{
    return lightenByAThird (Palette::accent);
}

void CifraView::setChart (const juce::String& text)
{
    lines.clear();
    lines.addLines (cleanChartText (text));
    kinds.clear();
    kinds.reserve ((size_t) lines.size());

    for (const auto& line : lines)
        kinds.push_back (chartLineKind (line));

    repaint();
}

void CifraView::setFontSize (float size)
{
    fontSize = juce::jlimit (minFontSize, maxFontSize, size);
    repaint();
}

void CifraView::setColumns (int count)
{
    columns = juce::jlimit (1, 2, count);
    repaint();
}

float CifraView::heightOfKind (ChartLineKind kind) const
{
    // At size 20 a full line is 26.4 high and a blank one 15.84.
    const float full = 1.32f * fontSize;
    return kind == ChartLineKind::Blank ? full * 0.6f : full;
}

float CifraView::lineHeight (int index) const
{
    return heightOfKind (kinds[(size_t) index]);
}

// Half-open range: line `to` is not counted, so equal bounds give 0. Both bounds must lie within 0
// and the line count, because the lookup in kinds is unchecked.
float CifraView::sumOfHeights (int from, int to) const
{
    float total = 0.0f;

    for (int i = from; i < to; ++i)
        total += lineHeight (i);

    return total;
}

int CifraView::singleColumnHeight() const
{
    return verticalPadding + (int) std::ceil (sumOfHeights (0, lines.size()));
}

int CifraView::columnWidth() const
{
    // The face is monospaced, so the longest line in characters is also the widest. Trailing
    // spaces are left out or they would widen the column for nothing.
    const float charWidth = chordCharWidth (makeChordFont (fontSize));
    int widest = 20;

    for (const auto& line : lines)
        widest = juce::jmax (widest, line.trimEnd().length());

    return (int) std::ceil ((float) widest * charWidth) + 40;
}

void CifraView::setVisibleHeight (int height)
{
    // Zero means no limit for columnSplitIndex, and negative heights are turned into it.
    visibleHeight = juce::jmax (0, height);
    repaint();
}

bool CifraView::isColumnBreak (int j) const
{
    // A blank line that is not the last one, unless it sits right under a header (which would
    // then stand alone at the foot of the first column).
    if (kinds[(size_t) j] != ChartLineKind::Blank || j >= lines.size() - 1)
        return false;

    // Steps over a run of blank lines, so a header followed by two blanks is still found from the
    // second one.
    int before = j - 1;

    while (before >= 0 && kinds[(size_t) before] == ChartLineKind::Blank)
        --before;

    // A labelled line ending in ']' has its content below it. One such as "[Intro] E  B" ends in a
    // chord, so a break may follow it.
    return ! (before >= 0 && kinds[(size_t) before] == ChartLineKind::LabelledChords && lines[before].trim().endsWithChar (']'));
}

int CifraView::columnSplitIndex() const
{
    const int count = lines.size();
    const int balanced = balancedSplitIndex();

    // The balanced split stands unless its first column, top margin included, is taller than the
    // visible height.
    if (columns < 2 || count == 0 || visibleHeight <= 0 || (float) firstLineY + sumOfHeights (0, balanced) <= (float) visibleHeight)
        return balanced;

    // Halves taller than what is seen at once: the first column takes what is seen, ending at a
    // blank line in its lower half where there is one, and the second column holds the rest.
    const float room = (float) (visibleHeight - firstLineY);
    int fit = 0;

    // Counts the whole lines that fit. With 26.4 high lines and a visible height of 300, room is
    // 284 and fit ends at 10 (264), as an eleventh line would need 290.4.
    for (float running = 0.0f; fit < count && running + lineHeight (fit) <= room; ++fit)
        running += lineHeight (fit);

    // With fit = 10, j runs from 9 down to 5. A break at 7 returns 8, which leaves the blank line
    // at the foot of the first column.
    for (int j = fit - 1; j >= fit / 2; --j)
        if (isColumnBreak (j))
            return j + 1;

    // No blank line to break at: a chord line goes with the lyric under it.
    int split = fit;

    if (split > 1 && split < count && kinds[(size_t) split - 1] == ChartLineKind::ChordLine)
        --split;

    // The first column gets at least one line, even when room is too small for it.
    return juce::jlimit (1, count, split);
}

int CifraView::balancedSplitIndex() const
{
    const int count = lines.size();

    if (columns < 2 || count == 0)
        return count;

    const float total = sumOfHeights (0, count);
    const float half = total / 2.0f;

    int bestBlank = -1;
    float bestDistance = 0.0f;
    float running = 0.0f;

    for (int j = 0; j < count; ++j)
    {
        running += lineHeight (j);

        if (! isColumnBreak (j))
            continue;

        // running already includes the blank line, so this is how far the first column would end
        // from the middle.
        const float distance = std::abs (running - half);

        if (bestBlank < 0 || distance < bestDistance)
        {
            bestBlank = j;
            bestDistance = distance;
        }
    }

    // A break is used only within a quarter of the total from the middle. For a total of 400, one
    // at 290 is taken and one at 310 is not.
    if (bestBlank >= 0 && bestDistance < total / 4.0f)
        return bestBlank + 1;

    running = 0.0f;

    for (int b = 0; b < count; ++b)
    {
        running += lineHeight (b);

        if (running >= half)
            return juce::jmin (count, kinds[(size_t) b] == ChartLineKind::ChordLine ? b + 2 : b + 1);
    }

    return count;
}

juce::Point<int> CifraView::contentSize() const
{
    const int split = columnSplitIndex();
    // With one column the split equals the line count, so the second sum is 0.
    const float tallest = juce::jmax (sumOfHeights (0, split), sumOfHeights (split, lines.size()));
    return { columns * columnWidth(), (int) std::ceil (tallest) + verticalPadding };
}

void CifraView::paint (juce::Graphics& g)
{
    g.fillAll (backgroundColour());

    const auto plain = makeChordFont (fontSize);
    const auto bold = makeChordFont (fontSize, juce::Font::bold);
    const int split = columnSplitIndex();
    const bool twoColumns = columns == 2;

    if (twoColumns)
    {
        g.setColour (dividerColour());
        g.fillRect (juce::Rectangle<float> ((float) (getWidth() / 2), 12.0f, 1.0f, (float) (getHeight() - 24)));
    }

    auto baselineOffset = [] (const juce::Font& font)
    {
        // Scales the ascent to the font's height: with height 20, ascent 15 and descent 5 the
        // baseline lies 15 below the line's top.
        const float ascent = font.getAscent();
        const float descent = font.getDescent();
        return ascent + descent > 0.0f ? font.getHeight() * ascent / (ascent + descent) : font.getHeight();
    };
    const float plainBaseline = baselineOffset (plain);
    const float boldBaseline = baselineOffset (bold);
    const auto labelColour = sectionLabelColour();
    const int clipBottom = g.getClipBounds().getBottom();
    const int clipTop = g.getClipBounds().getY();

    float x = (float) firstColumnX;
    float y = (float) firstLineY;

    for (int i = 0; i < lines.size(); ++i)
    {
        if (twoColumns && i == split)
        {
            x = (float) (getWidth() / 2 + secondColumnOffset);
            y = (float) firstLineY;
        }

        const float height = lineHeight (i);
        const auto kind = kinds[(size_t) i];
        const auto& line = lines[i];

        // Lines outside the area being repainted cost nothing (auto-scroll repaints often).
        if (kind != ChartLineKind::Blank && y + height >= (float) clipTop && y <= (float) clipBottom)
        {
            switch (kind)
            {
                case ChartLineKind::ChordLine:
                    g.setFont (bold);
                    g.setColour (chordColour());
                    g.drawSingleLineText (line, (int) x, (int) (y + boldBaseline));
                    break;

                case ChartLineKind::LabelledChords:
                {
                    // The limit keeps both substrings inside the line whatever column is returned.
                    const int labelLength = juce::jlimit (0, line.length(), chordStartColumn (line));
                    const auto label = line.substring (0, labelLength);
                    g.setFont (bold);
                    g.setColour (labelColour);
                    g.drawSingleLineText (label, (int) x, (int) (y + boldBaseline));
                    g.setColour (chordColour());
                    // The label is measured in the bold face it was drawn with, so the chords
                    // start right where it ends.
                    g.drawSingleLineText (line.substring (labelLength), (int) x + (int) stringWidth (bold, label), (int) (y + boldBaseline));
                    break;
                }

                case ChartLineKind::Tablature:
                case ChartLineKind::Header:
                    g.setFont (plain);
                    g.setColour (dimColour());
                    g.drawSingleLineText (line, (int) x, (int) (y + plainBaseline));
                    break;

                case ChartLineKind::Text:
                case ChartLineKind::Blank:
                    g.setFont (plain);
                    g.setColour (lyricColour());
                    g.drawSingleLineText (line, (int) x, (int) (y + plainBaseline));
                    break;
            }
        }

        // Advances for skipped and blank lines too, or everything below them would move up.
        y += height;
    }
}

} // namespace tra
