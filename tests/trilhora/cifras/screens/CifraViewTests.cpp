// The chart view: sizes, where the second column starts, colours of the kinds of lines.
#include "CifrasScreensTestSupport.h"

#include "trilhora/cifras/screens/CifraView.h"
#include "trilhora/ui/ChordFont.h"

#include <cmath>

namespace tra
{
using namespace tra::test;

namespace
{
float charWidthAt (float size)
{
    return chordCharWidth (makeChordFont (size));
}

/** Counts pixels of the area within tolerance of the colour. */
int countNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance = 6)
{
    int count = 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (colourDistance (image.getPixelAt (x, y), colour) <= tolerance)
                ++count;

    return count;
}
} // namespace

TEST (CifraView, EmptyChartIsThirtySixHighAndTwentyCharactersWideAndPaintsOnlyTheBackground)
{
    ScopedLookAndFeel lookAndFeel;
    CifraView view;
    EXPECT_EQ (view.getFontSize(), 20.0f);
    EXPECT_EQ (view.getColumns(), 1);

    view.setChart ({});
    EXPECT_EQ (view.contentSize(), juce::Point<int> ((int) std::ceil (20.0f * charWidthAt (20.0f)) + 40, 36));
    EXPECT_EQ (view.singleColumnHeight(), 36);

    view.setSize (300, 120);
    const auto image = snapshot (view);
    EXPECT_EQ (countNear (image, image.getBounds(), CifraView::backgroundColour(), 0), 300 * 120);
}

TEST (CifraView, HeightsWidthsAndFontLimits)
{
    CifraView view;
    view.setChart ("Tom: E\n\nE   B\nA lua quando brilha sobre o mar azul  ");
    // Four lines, one blank.
    ASSERT_EQ (view.getNumLines(), 4);
    EXPECT_FLOAT_EQ (view.lineHeight (0), 26.4f);
    EXPECT_FLOAT_EQ (view.lineHeight (1), 26.4f * 0.6f);
    EXPECT_EQ (view.singleColumnHeight(), 36 + (int) std::ceil (3 * 26.4f + 26.4f * 0.6f));
    // The widest line counts without its trailing blanks.
    EXPECT_EQ (view.columnWidth(), (int) std::ceil (36.0f * charWidthAt (20.0f)) + 40);

    view.setColumns (2);
    EXPECT_EQ (view.contentSize().x, 2 * view.columnWidth());

    const std::pair<float, float> sizes[] = { { 60.0f, 48.0f }, { 8.0f, 12.0f }, { 26.0f, 26.0f } };

    for (auto [asked, used] : sizes)
    {
        view.setFontSize (asked);
        EXPECT_EQ (view.getFontSize(), used) << asked;
    }

    view.setColumns (5);
    EXPECT_EQ (view.getColumns(), 2);
    view.setColumns (0);
    EXPECT_EQ (view.getColumns(), 1);
}

TEST (CifraView, SecondColumnStartsAtABlankLineNearTheMiddleButNeverUnderAHeader)
{
    struct Case
    {
        const char* name;
        juce::StringArray lines;
        int split;
    };

    const Case cases[] = {
        // The blank line right after "[Refrão]" would leave the header alone at the foot of
        // column 1: the blank line after the part wins although it lies further from the middle.
        { "header then blank",
          { "[Intro] E  B", "lua", utf8 (u8"[Refrão]"), "", "E   B", "canta", "", "A  B", "fim", "fim" },
          7 },
        // A blank line near the middle.
        { "blank at the middle", { "E", "um", "E", "dois", "", "E", "tres", "E", "quatro" }, 5 },
        // No blank lines: the line that reaches half the height, and a chord line there keeps
        // its lyric line in the first column.
        { "middle is a chord line", { "um", "dois", "E  B", "tres", "quatro", "cinco" }, 4 },
        { "middle is a lyric line", { "um", "dois", "tres", "quatro", "cinco", "seis" }, 3 },
        // A blank line too far from the middle (more than a quarter of the height) is not used.
        { "blank too far", { "um", "", "dois", "tres", "quatro", "cinco", "seis", "sete", "oito", "nove" }, 6 },
        // The last line being blank is never a break.
        { "last blank", { "um", "dois", "" }, 2 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        CifraView view;
        view.setChart (c.lines.joinIntoString ("\n"));
        EXPECT_EQ (view.columnSplitIndex(), view.getNumLines()); // one column: everything in the first

        view.setColumns (2);
        EXPECT_EQ (view.columnSplitIndex(), c.split);
    }
}

TEST (CifraView, LabelInLightVioletChordsInCyanLyricsInTextColour)
{
    ScopedLookAndFeel lookAndFeel;
    EXPECT_EQ (CifraView::sectionLabelColour(), juce::Colour (0xffa792ff));

    CifraView view;
    view.setChart ("Intro: E  B  C#m  A\nA lua quando brilha");
    view.setSize (view.contentSize().x, view.contentSize().y);
    const auto image = snapshot (view);
    savePng (image, "cifra-view-label-line");

    const float cw = charWidthAt (20.0f);
    const int lineTop = CifraView::firstLineY;
    const int lineHeight = (int) view.lineHeight (0);
    const auto label = juce::Rectangle<int> (CifraView::firstColumnX, lineTop, (int) (6 * cw), lineHeight);
    const auto chords = juce::Rectangle<int> (CifraView::firstColumnX + (int) (7 * cw), lineTop, (int) (12 * cw), lineHeight);
    const auto lyric = juce::Rectangle<int> (CifraView::firstColumnX, lineTop + lineHeight + 1, (int) (19 * cw), lineHeight - 1);

    EXPECT_GT (countNear (image, label, juce::Colour (0xffa792ff)), 10);
    EXPECT_EQ (countNear (image, label, CifraView::chordColour()), 0);
    EXPECT_GT (countNear (image, chords, CifraView::chordColour()), 10);
    EXPECT_EQ (countNear (image, chords, juce::Colour (0xffa792ff)), 0);
    EXPECT_GT (countNear (image, lyric, CifraView::lyricColour()), 10);
    EXPECT_EQ (countNear (image, lyric, CifraView::chordColour()), 0);
}

TEST (CifraView, TwoColumnsDrawADividerAndStartTheSecondColumnAtTheTop)
{
    ScopedLookAndFeel lookAndFeel;
    CifraView view;
    view.setChart (utf8 (u8"[Verso]\nE        B\nA lua quando brilha\n\n[Refrão]\nC#m     A\nFalo de amor"));
    view.setColumns (2);
    ASSERT_EQ (view.columnSplitIndex(), 4);
    view.setSize (view.contentSize().x, view.contentSize().y);
    const auto image = snapshot (view);
    savePng (image, "cifra-view-two-columns");

    const int middle = view.getWidth() / 2;
    EXPECT_COLOUR_NEAR (image.getPixelAt (middle, view.getHeight() / 2), CifraView::dividerColour(), 2);
    // The second column's first line, "[Refrão]", is drawn at the top.
    const auto secondTop = juce::Rectangle<int> (middle + CifraView::secondColumnOffset, CifraView::firstLineY, middle - CifraView::secondColumnOffset, (int) view.lineHeight (0));
    EXPECT_GT (countNear (image, secondTop, CifraView::sectionLabelColour()), 10);
}

} // namespace tra
