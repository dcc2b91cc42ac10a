// The lyrics view: parts from lyrics or from the band state, which part is current, band
// messages on an injected clock, wrapping with chords, font size steps and the side panel.
#include "trilhora/live/LyricsView.h"

#include "trilhora/ui/FontShim.h"
#include "trilhora/ui/SettingsKeys.h"
#include "trilhora/ui/TextsDialog.h"

#include "trilhora/ui/UiTestSupport.h"

#include <gtest/gtest.h>

namespace tra::test
{

namespace
{
juce::var parse (const juce::String& json)
{
    // Malformed text yields a void value rather than an error, so a slip in a test's JSON shows up
    // only as failed expectations further on.
    return juce::JSON::parse (json);
}

juce::String u8s (const char* text)
{
    // The accented literals are UTF-8 bytes, which juce::String's plain char constructor does not
    // decode, hence the explicit conversion.
    return juce::String::fromUTF8 (text);
}

// Builds a band message list as the view receives it; the id is what separates a new message from
// one already seen.
juce::var messages (std::initializer_list<int> ids)
{
    juce::Array<juce::var> list;

    for (int id : ids)
        list.add (parse ("{\"id\":" + juce::String (id) + ",\"text\":\"Recado " + juce::String (id) + "\",\"from\":\"Ana\"}"));

    return list;
}
} // namespace

TEST (LyricsView, FindPartIndex)
{
    juce::StringArray lyricsNames;
    // Three headers are recognised, and "[ Refrão ]" loses its inner spaces. The empty "[]" and
    // the unclosed "[x" stay ordinary lines of the part they follow, the third one, whose index is
    // 2.
    const auto lines = LyricsView::partsFromLyrics (u8s (u8"[Refrão]\nla\n[Verso]\nlo\n[ Refrão ]\nla\n[]\n[x"), lyricsNames);
    EXPECT_EQ (lyricsNames, juce::StringArray (u8s (u8"Refrão"), "Verso", u8s (u8"Refrão")));
    EXPECT_EQ (lines.back().text, "[x");
    EXPECT_FALSE (lines.back().isHeader);
    EXPECT_FALSE (lines[lines.size() - 2].isHeader); // "[]"
    EXPECT_EQ (lines.back().partIndex, 2);

    struct Case
    {
        juce::StringArray names;
        juce::String marker;
        // occurrence counts from 1 while expected is an index from 0, with -1 for no match.
        int occurrence, expected;
    };

    // Names match without regard to case or accents, and the occurrence picks among equal names:
    // the second "Refrao" is index 2. When there are fewer matches than asked for, the last one is
    // taken, so the third "Verso" among "Verso 1" and "Verso 2" gives 1.
    const Case cases[] = {
        { lyricsNames, "Refrao", 2, 2 },
        { lyricsNames, u8s (u8"REFRÃO"), 1, 0 },
        { lyricsNames, "Refrao", 0, 0 }, // below 1 counts as 1
        { { "Verso 1", "Verso 2", "Ponte" }, "Verso", 3, 1 },
        { { "Verso 1", "Verso", "Verso 2" }, "Verso", 1, 1 }, // an exact match wins over prefixes
        { { "Intro", "Ponte" }, "Solo", 1, -1 },
        { { "Intro" }, "", 1, -1 },
        { {}, "Intro", 1, -1 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (LyricsView::findPartIndex (c.names, c.marker, c.occurrence), c.expected) << c.marker << " " << c.occurrence;
}

TEST (LyricsView, CurrentPartFromStateAndUnknownMarker)
{
    ScopedLookAndFeel lf;
    TempSettings settings;
    LyricsView view (&settings.user());
    view.setSize (1200, 760);

    // The marker comes without its accent and still finds the second header. That part begins
    // below the first, so the scroll target has to leave 0.
    view.setState (parse (u8s (u8R"({"song":{"id":"a","title":"A","lyrics":"[Verso]\num\n[Refrão]\ndois"},"marker":"Refrao","markerN":1,"len":100,"pos":10})")), {});
    EXPECT_EQ (view.getCurrentPart(), 1);
    EXPECT_GT (view.getScrollTarget(), 0.0f);

    view.setState (parse (R"({"song":{"id":"a","title":"A","lyrics":"[Verso]\num"},"marker":"Solo","markerN":1})"), {});
    // A marker that names no part clears the current part instead of keeping the 1 from the state
    // before.
    EXPECT_EQ (view.getCurrentPart(), -1);

    // Lines from "parts" take the current part from "partIdx", with the part's chords on its lines.
    view.setState (parse (R"({"song":{"id":"b"},"parts":[{"n":"Intro","l":"","pc":"G D"},{"n":"Verso","l":"uma linha\noutra","c":"G   D\nEm"}],"partIdx":1})"), {});
    EXPECT_EQ (view.getCurrentPart(), 1);
    // A part gives one header line plus one line per row of text: Intro's header, Verso's header,
    // then its two rows. Intro has no text, so its chords sit on the header at index 0; "Em"
    // belongs to the last row, index 3.
    ASSERT_EQ (view.getLines().size(), 4u);
    EXPECT_EQ (view.getLines()[0].chords, "G D");
    EXPECT_EQ (view.getLines()[3].chords, "Em");
    EXPECT_EQ (view.chordsButton.getTooltip(), "Mostra as notas (cifra) em cima da letra");
}

TEST (LyricsView, BandMessagesShowOnceForTenSeconds)
{
    ScopedLookAndFeel lf;
    // The view also works without a settings store.
    LyricsView view (nullptr);
    juce::int64 now = 1000000;
    // The clock reads now by reference, so adding to now moves the view's time without waiting.
    view.clock = [&]
    { return now; };
    const auto state = parse (R"({"song":{"id":"a","title":"A"}})");

    // Messages that come with the first state count as already seen, so opening the view does not
    // replay old ones.
    view.setState (state, messages ({ 1, 2, 3 }));
    EXPECT_TRUE (view.getShownMessage().isEmpty());

    // Of these ids only 4 was not in the previous list, so it is the one shown.
    view.setState (state, messages ({ 2, 3, 4 }));
    EXPECT_EQ (view.getShownMessage(), "Recado 4");

    now += 9999;
    // The timer is called by hand because no message loop runs here. The message is still up after
    // 9999 ms and gone at 10001 ms.
    view.timerCallback();
    EXPECT_EQ (view.getShownMessage(), "Recado 4");
    now += 2;
    view.timerCallback();
    EXPECT_TRUE (view.getShownMessage().isEmpty());

    // An expired message that is still in the list must not come back.
    view.setState (state, messages ({ 3, 4 }));
    EXPECT_TRUE (view.getShownMessage().isEmpty());

    // A first state without messages: the next message is new.
    LyricsView fresh (nullptr);
    fresh.clock = view.clock;
    fresh.setState (state, {});
    fresh.setState (state, messages ({ 1 }));
    EXPECT_EQ (fresh.getShownMessage(), "Recado 1");
}

TEST (LyricsView, WrappingAndChordPlacement)
{
    ScopedLookAndFeel lf;
    const auto lyricsFont = makeFont (46.0f, juce::Font::bold);
    // The chord font is 0.62 of the lyric size, and the least gap between two chords is 0.3 of the
    // chord font's height. Both repeat the view's own proportions and have to change along with
    // them.
    const auto chordFont = makeFont (0.62f * 46.0f, juce::Font::bold);
    const float gap = 0.3f * chordFont.getHeight();

    // Adjacent chord columns never overlap.
    const auto tight = LyricsView::wrapLyricLine ("abcdefgh", "C#m7(b5)Dm7 E", lyricsFont, 2000.0f, chordFont, true);
    ASSERT_EQ (tight.size(), 1u);
    const auto& chords = tight[0].chords;
    ASSERT_GE (chords.size(), 2u);

    // A chord may not start before the end of the previous one plus the gap; the 0.01 allows for
    // float rounding.
    for (size_t i = 1; i < chords.size(); ++i)
        EXPECT_GE (chords[i].x + 0.01f, chords[i - 1].x + stringWidth (chordFont, chords[i - 1].text) + gap);

    // A word wider than the width breaks between characters, each row within the width.
    const juce::String word = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    const float width = stringWidth (lyricsFont, "ABCDEFG");
    const auto pieces = LyricsView::wrapLyricLine (word, {}, lyricsFont, width, chordFont, true);
    ASSERT_GT (pieces.size(), 2u);
    // end is exclusive, so each row must start exactly where the last one ended. Together with the
    // final check this shows that no character is lost or drawn twice.
    int covered = 0;

    for (const auto& p : pieces)
    {
        EXPECT_EQ (p.start, covered);
        EXPECT_LE (stringWidth (lyricsFont, word.substring (p.start, p.end)), width);
        covered = p.end;
    }

    EXPECT_EQ (covered, word.length());

    // Words wrap at spaces; the chord follows its column onto the second row.
    const auto twoRows = LyricsView::wrapLyricLine ("AAAA BBBB", "     G", lyricsFont, stringWidth (lyricsFont, "AAAA BB"), chordFont, true);
    ASSERT_EQ (twoRows.size(), 2u);
    EXPECT_EQ (twoRows[1].start, 5);
    ASSERT_EQ (twoRows[1].chords.size(), 1u);
    EXPECT_FLOAT_EQ (twoRows[1].chords[0].x, 0.0f);
    EXPECT_TRUE (twoRows[0].chords.empty());
    // Only a row that carries chords grows by the chord font's height.
    EXPECT_FLOAT_EQ (twoRows[0].height, lyricsFont.getHeight());
    EXPECT_FLOAT_EQ (twoRows[1].height, lyricsFont.getHeight() + chordFont.getHeight());

    // Past the line's end a chord moves one "A" width per extra column.
    const float aWidth = stringWidth (lyricsFont, "A");
    const auto past = LyricsView::wrapLyricLine ("la", "     E", lyricsFont, 2000.0f, chordFont, true);
    ASSERT_EQ (past[0].chords.size(), 1u);
    // "la" covers columns 0 and 1, so a chord in column 5 lies three columns past the end: the
    // width of "la" plus three "A" widths.
    EXPECT_NEAR (past[0].chords[0].x, stringWidth (lyricsFont, "la") + 3.0f * aWidth, 0.01);

    // Chords hidden: none placed and no chord row.
    const auto hidden = LyricsView::wrapLyricLine ("la", "G", lyricsFont, 2000.0f, chordFont, false);
    EXPECT_TRUE (hidden[0].chords.empty());
    // An empty line still gives one row, so blank lines keep their place in the text.
    EXPECT_EQ (LyricsView::wrapLyricLine ({}, {}, lyricsFont, 100.0f, chordFont, true).size(), 1u);
}

TEST (LyricsView, FontSizeStepsAndIsStored)
{
    ScopedLookAndFeel lf;
    TempSettings settings;
    {
        // The inner scope destroys this view before the store is read and a second view is opened
        // on it.
        LyricsView view (&settings.user());
        EXPECT_FLOAT_EQ (view.getFontSize(), 46.0f);

        // A click takes 4 off the size, down to a floor of 22, where a further click changes
        // nothing.
        for (float expected : { 42.0f, 38.0f, 34.0f, 30.0f, 26.0f, 22.0f, 22.0f })
        {
            view.smallerButton.triggerClick();
            pumpFor (5);
            EXPECT_FLOAT_EQ (view.getFontSize(), expected);
        }

        // Going from 22 to the ceiling of 110 takes 22 clicks, so 30 run into the limit. They are
        // only queued here and take effect in the pump below.
        for (int i = 0; i < 30; ++i)
            view.largerButton.triggerClick();

        pumpFor (20);
        EXPECT_FLOAT_EQ (view.getFontSize(), 110.0f);
        // One step back from the ceiling leaves 106, a value that is neither a limit nor the
        // default, so finding it again shows that it was stored.
        view.smallerButton.triggerClick();
        pumpFor (20);
    }

    EXPECT_DOUBLE_EQ (settings.user().getDoubleValue (settingsKeys::lyricsFontSize, 0.0), 106.0);
    LyricsView again (&settings.user());
    EXPECT_FLOAT_EQ (again.getFontSize(), 106.0f);
}

TEST (LyricsView, SidePanelEditsAndHints)
{
    ScopedLookAndFeel lf;
    TempSettings settings;
    LyricsView view (&settings.user());
    view.setSize (1200, 760);
    juce::Component::SafePointer<LyricsView> safe (&view);

    std::vector<std::pair<int, juce::String>> edits;
    view.onPanelEdit = [&] (LyricsView::PanelField field, const juce::String& text)
    { edits.emplace_back ((int) field, text); };

    // The state has a song but no show. The notices and thanks belong to a show and only hint at
    // loading one, while the band notes belong to the song and can be edited.
    view.setState (parse (R"({"song":{"id":"a","title":"Primeira","notes":"antes"}})"), {});
    EXPECT_EQ (view.getPanelHint (LyricsView::AudienceNotices), "carregue um show no Palco");
    EXPECT_EQ (view.getPanelHint (LyricsView::Thanks), "carregue um show no Palco");
    EXPECT_EQ (view.getPanelHint (LyricsView::BandNotes), "2 cliques para escrever");

    EXPECT_FALSE (view.editField (LyricsView::AudienceNotices));
    EXPECT_EQ (findOnDesktop<juce::DialogWindow>(), nullptr);

    ASSERT_TRUE (view.editField (LyricsView::BandNotes));
    // The dialog is waited for with the message loop running rather than expected right after
    // editField returns.
    ASSERT_TRUE (pumpUntil ([]
                            { return findOnDesktop<juce::DialogWindow>() != nullptr; }));
    auto* dialog = findOnDesktop<juce::DialogWindow>();
    EXPECT_EQ (dialog->getName(), u8s (u8"Observações da banda - Primeira"));
    auto* texts = findChild<TextsDialog> (*dialog);
    ASSERT_NE (texts, nullptr);
    EXPECT_EQ (texts->getEditor (0).getText().toLowerCase(), "antes");
    texts->getEditor (0).setText (u8s (u8"Refrão final 2x"));
    // Saving closes the dialog, so neither dialog nor texts may be used after the wait that
    // follows.
    texts->getSaveButton().triggerClick();
    pumpUntil ([]
               { return findOnDesktop<juce::DialogWindow>() == nullptr; });

    ASSERT_EQ (edits.size(), 1u);
    EXPECT_EQ (edits[0].first, (int) LyricsView::BandNotes);
    EXPECT_EQ (edits[0].second, u8s (u8"Refrão final 2x"));

    // Hover hint on the panel and hiding the panel.
    const auto field = view.getFieldBounds (LyricsView::Thanks);
    EXPECT_EQ (view.fieldAt (field.getCentre()), (int) LyricsView::Thanks);
    view.panelButton.triggerClick();
    pumpFor (20);
    EXPECT_FALSE (view.isPanelShown());
    EXPECT_EQ (view.fieldAt (field.getCentre()), -1);
    // The fallback is true, so a false here can only come from a stored value.
    EXPECT_FALSE (settings.user().getBoolValue (settingsKeys::lyricsPanel, true));
    EXPECT_EQ (view.panelButton.getTooltip(), u8s (u8"Mostrar o painel (observações, avisos, agradecimentos)"));
}

} // namespace tra::test
