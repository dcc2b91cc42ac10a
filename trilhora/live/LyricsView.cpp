/*
 * Shows a song's lyrics with chords above the words, scrolls them to follow the current part, and
 * adds an optional side panel of three editable texts and a pop-up message. Data enters through
 * setState, which turns the state into lines; layoutLines wraps these into boxes and pieces,
 * updateScrollTarget picks an offset, timerCallback eases scrollY towards it, and paint draws the
 * result. The vectors lines, lineBoxes and linePieces run in parallel, so a change of lines, font
 * size, chord visibility or width must be followed by layoutLines and then updateScrollTarget.
 * Panel texts are read straight from the stored state, and an edit leaves through onPanelEdit.
 */
#include "trilhora/live/LyricsView.h"
#include "trilhora/model/Helpers.h"

#include "trilhora/cifras/ChordLines.h"
#include "trilhora/ui/FontShim.h"
#include "trilhora/ui/Palette.h"
#include "trilhora/ui/SettingsKeys.h"
#include "trilhora/ui/TextsDialog.h"
#include "trilhora/ui/TraLookAndFeel.h"

#include <cmath>

namespace tra
{

namespace
{
// Colours are written as ARGB: the leading d9 is an alpha of 217/255, about 85% opaque, while the
// ff ones are solid.
const juce::Colour buttonColour { 0xd91d2230 };
const juce::Colour oddPartColour { 0xffffd84d };
const juce::Colour hintColour { 0xff5b6478 };
const juce::Colour fieldFill { 0xff151922 };
const juce::Colour fieldHoverFill { 0xff1c2130 };

constexpr int margin = 28;
constexpr int bottomBarHeight = 44;

/** The three side-panel fields: title and colour. */
juce::String fieldTitle (int field)
{
    switch (field)
    {
        case LyricsView::BandNotes:
            return utf8 (u8"OBSERVAÇÕES DA BANDA");
        case LyricsView::AudienceNotices:
            return utf8 (u8"AVISOS AO PÚBLICO");
        default:
            return "AGRADECIMENTOS";
    }
}

juce::Colour fieldColour (int field)
{
    switch (field)
    {
        case LyricsView::BandNotes:
            return Palette::cyan;
        case LyricsView::AudienceNotices:
            return Palette::yellow;
        default:
            return Palette::green;
    }
}

juce::String trimEnd (const juce::String& s)
{
    return s.trimEnd();
}

/** Text of a property, "" when absent. */
juce::String textOf (const juce::var& object, const char* key)
{
    // A song, show or next entry that is null or missing ends here as "", so callers can chain
    // lookups without checking each level.
    if (! object.isObject())
        return {};

    // Undefined is tested as well as void because its toString gives a word rather than an empty
    // string. Numbers come back as text, so an id of 12 reads "12".
    const auto value = object.getProperty (key, {});
    return value.isVoid() || value.isUndefined() ? juce::String() : value.toString();
}
} // namespace

// Without a settings store the members keep their default values and the setters skip saving, so
// the view also works with a null store. The pointer is kept and used later by the setters, so a
// store that is given must outlive the view.
LyricsView::LyricsView (juce::PropertiesFile* store) :
    settings (store)
{
    if (settings != nullptr)
    {
        showChords = settings->getBoolValue (settingsKeys::lyricsChords, true);
        // The stored size is clamped on reading too, so a value saved outside the limits cannot
        // reach the layout.
        fontSize = juce::jlimit (minFontSize, maxFontSize, (float) settings->getDoubleValue (settingsKeys::lyricsFontSize, defaultFontSize));
        panelShown = settings->getBoolValue (settingsKeys::lyricsPanel, true);
    }

    smallerButton.setTooltip ("Diminuir a letra");
    smallerButton.onClick = [this]
    { changeFontSize (-4.0f); };
    largerButton.setTooltip ("Aumentar a letra");
    largerButton.onClick = [this]
    { changeFontSize (4.0f); };
    chordsButton.onClick = [this]
    { setShowChords (! showChords); };
    panelButton.onClick = [this]
    { togglePanel(); };
    fullScreenButton.setTooltip ("Tela cheia (tecla F11). ESC sai da tela cheia");
    fullScreenButton.onClick = [this]
    {
        // The callbacks are optional, and calling an empty std::function would throw.
        if (onToggleFullScreen)
            onToggleFullScreen();
    };
    closeButton.setTooltip ("Fechar a janela da letra");
    closeButton.onClick = [this]
    {
        if (onClose)
            onClose();
    };

    for (auto* b : { &smallerButton, &largerButton, &chordsButton, &panelButton, &fullScreenButton, &closeButton })
    {
        b->setColour (juce::TextButton::buttonColourId, buttonColour);
        // Clicking a button leaves the keyboard focus where it was, so a button cannot swallow
        // keys such as the ones for full screen.
        b->setWantsKeyboardFocus (false);
        b->setMouseClickGrabsKeyboardFocus (false);
        addAndMakeVisible (*b);
    }

    updateChordsButton();
    updatePanelButton();
    // From here on the timer drives both the smooth scrolling and the end of a message.
    startTimer (timerMs);
}

LyricsView::~LyricsView()
{
    // Stopped first, because timerCallback reads members that are about to be destroyed.
    stopTimer();
}

//==============================================================================
juce::String LyricsView::foldPartName (const juce::String& name)
{
    // Folds accents, case and outer spaces, so "REFRÃO" and " refrao " compare equal. The two
    // tables are paired position by position and must keep the same length; a letter added to one
    // needs its partner at the same place in the other.
    static const juce::String from = utf8 (u8"áàâãäéèêëíìîïóòôõöúùûüçÁÀÂÃÄÉÈÊËÍÌÎÏÓÒÔÕÖÚÙÛÜÇ");
    static const juce::String to = "aaaaaeeeeiiiiooooouuuucaaaaaeeeeiiiiooooouuuuc";
    return name.trim().replaceCharacters (from, to).toLowerCase();
}

// Finds the part a marker refers to, where occurrence counts from 1 among the parts that match.
// Returns -1 when there is no marker, no part or no match.
int LyricsView::findPartIndex (const juce::StringArray& names, const juce::String& markerName, int occurrence)
{
    if (markerName.isEmpty() || names.isEmpty())
        return -1;

    const auto marker = foldPartName (markerName);
    juce::Array<int> exact, prefix;

    for (int i = 0; i < names.size(); ++i)
    {
        const auto part = foldPartName (names[i]);

        if (part == marker)
            exact.add (i);
        else if (part.startsWith (marker) || marker.startsWith (part))
            prefix.add (i);
    }

    // Prefix matches count only when no name is equal. With parts "Refrão 2" and "Refrão", marker
    // "refrao" yields just the second one.
    const auto& matches = exact.isEmpty() ? prefix : exact;

    if (matches.isEmpty())
        return -1;

    // An occurrence below 1 counts as the first, and one past the end as the last. With matches at
    // parts 1 and 3, occurrence 5 becomes min(5, 2) - 1 = 1, which is part 3.
    const int n = juce::jmax (1, occurrence);
    return matches[juce::jmin (n, matches.size()) - 1];
}

// Splits plain lyrics at lines such as "[Refrão]", which become headers and open a new part. Lines
// before the first header keep part -1, and no line from this source carries chords.
std::vector<LyricsView::LyricLine> LyricsView::partsFromLyrics (const juce::String& lyrics, juce::StringArray& names)
{
    names.clear();
    std::vector<LyricLine> result;
    juce::StringArray textLines;
    textLines.addLines (lyrics);
    int part = -1;

    for (auto line : textLines)
    {
        line = trimEnd (line);
        const auto trimmed = line.trim();

        // The length test leaves "[]" as an ordinary text line, since it holds no name.
        if (trimmed.startsWithChar ('[') && trimmed.endsWithChar (']') && trimmed.length() > 2)
        {
            names.add (trimmed.substring (1, trimmed.length() - 1).trim());
            part = names.size() - 1;
            result.push_back ({ true, names[part], part, {} });
            continue;
        }

        result.push_back ({ false, line, part, {} });
    }

    return result;
}

// Builds one header per array element, so a part's index in names equals its index in the array;
// setState relies on this when it takes partIdx as it comes. Anything but an array gives no lines
// and no names.
std::vector<LyricsView::LyricLine> LyricsView::partsFromJson (const juce::var& parts, juce::StringArray& names)
{
    names.clear();
    std::vector<LyricLine> result;

    if (! parts.isArray())
        return result;

    for (int i = 0; i < parts.size(); ++i)
    {
        const auto& part = parts[i];
        names.add (textOf (part, "n"));
        result.push_back ({ true, names[i], i, textOf (part, "pc").trim() });

        juce::StringArray lyricLines, chordLines;
        lyricLines.addLines (textOf (part, "l"));
        chordLines.addLines (textOf (part, "c"));

        // An empty "l" still splits into no lines: a part sung without lyrics has only its header.
        if (textOf (part, "l").isEmpty())
            lyricLines.clear();

        // Chords pair with lyrics by line number. Only the ends are trimmed, because leading
        // spaces in a chord line set the chord columns. A lyric line without a partner gets no
        // chords, and chord lines beyond the last lyric line are dropped.
        for (int j = 0; j < lyricLines.size(); ++j)
            result.push_back ({ false, trimEnd (lyricLines[j]), i, j < chordLines.size() ? trimEnd (chordLines[j]) : juce::String() });
    }

    return result;
}

// Alternates by part so neighbours stand apart: parts 0 and 2 are white, 1 and 3 yellow. Lines
// before the first part (-1) are white.
juce::Colour LyricsView::partColour (int partIndex)
{
    return partIndex >= 0 && partIndex % 2 == 1 ? oddPartColour : juce::Colours::white;
}

//==============================================================================
std::vector<LyricsView::Piece> LyricsView::wrapLyricLine (const juce::String& text, const juce::String& chordLine, const juce::Font& lyricsFont, float width, const juce::Font& chordFont, bool withChords)
{
    // Wraps one line greedily into pieces, hangs each chord on the piece that holds its column,
    // then stacks the pieces. Pieces store character offsets into text instead of copies, so they
    // are valid only with the same text.
    std::vector<Piece> pieces;
    const int n = text.length();
    auto widthOf = [&] (int from, int to)
    { return stringWidth (lyricsFont, text.substring (from, to)); };

    if (n == 0)
    {
        // Even an empty text gets one piece, since the chord step below indexes pieces without
        // checking for none.
        pieces.push_back ({});
    }
    else
    {
        int start = 0;

        while (start < n)
        {
            // The rest fits, so it becomes the last piece.
            if (widthOf (start, n) <= width)
            {
                pieces.push_back ({ start, n, 0.0f, 0.0f, {} });
                break;
            }

            int breakAt = -1;

            for (int i = start + 1; i < n; ++i)
            {
                if (text[i] != ' ')
                    continue;

                if (widthOf (start, i) > width)
                    break;

                // Keeps the last space at which the text so far still fits; the scan stops at the
                // first one that is too wide.
                breakAt = i;
            }

            // A single word wider than the line is cut between characters. At least one character
            // is taken even if it does not fit, otherwise start would not advance and the loop
            // would never end.
            if (breakAt < 0)
            {
                breakAt = start + 1;

                while (breakAt < n && widthOf (start, breakAt + 1) <= width)
                    ++breakAt;
            }

            pieces.push_back ({ start, breakAt, 0.0f, 0.0f, {} });
            start = breakAt;

            // Spaces at the break are skipped so a continued row starts with a word. A chord above
            // them stays with the row before, as the next piece starts after its column.
            while (start < n && text[start] == ' ')
                ++start;
        }
    }

    if (withChords && chordLine.trim().isNotEmpty())
    {
        const float aWidth = stringWidth (lyricsFont, "A");
        const float gap = 0.3f * chordFont.getHeight();

        for (const auto& chord : splitChordColumns (chordLine))
        {
            size_t p = 0;

            // Ends on the last piece that starts at or before the chord's column.
            for (size_t i = 0; i < pieces.size(); ++i)
                if (pieces[i].start <= chord.column)
                    p = i;

            auto& piece = pieces[p];
            const int upTo = juce::jmin (chord.column, n);
            float x = upTo > piece.start ? widthOf (piece.start, upTo) : 0.0f;

            // Past the end of the text there is nothing to measure, so each further column counts
            // as the width of an "A". With 10 characters and a chord at column 13, x is the last
            // piece's width plus three of those.
            if (chord.column > n)
                x += (float) (chord.column - n) * aWidth;

            if (! piece.chords.empty())
            {
                const auto& before = piece.chords.back();
                // Chords over short syllables would overlap, so each starts no earlier than the
                // previous one's end plus a gap. With the previous chord at x 40, 30 wide, and a
                // chord font 20 high, the next starts at 76 or later.
                x = juce::jmax (x, before.x + stringWidth (chordFont, before.text) + gap);
            }

            piece.chords.push_back ({ x, chord.text });
        }
    }

    float y = 0.0f;

    for (auto& piece : pieces)
    {
        // Only a piece that has chords reserves a chord row. y points at the top of the words,
        // below that row, while height covers both. With words 40 high and chords 25, a first
        // piece with chords gets y 25 and height 65, and a second without them gets y 65 and
        // height 40.
        const float chordRow = withChords && ! piece.chords.empty() ? chordFont.getHeight() : 0.0f;
        piece.height = lyricsFont.getHeight() + chordRow;
        piece.y = y + chordRow;
        y += piece.height;
    }

    return pieces;
}

//==============================================================================
void LyricsView::setState (const juce::var& newState, const juce::var& messages)
{
    // Copying a juce::var shares the object behind it, so paint reads the same song and show
    // objects the caller holds.
    state = newState;
    const auto song = state.getProperty ("song", {});
    const auto id = textOf (song, "id");
    const auto parts = state.getProperty ("parts", {});
    const bool fromParts = parts.isArray() && parts.size() > 0;
    // The parts come from the song's markers: their whole text is the identity, so an edited or
    // added marker lays the lines out again.
    const auto lyrics = fromParts ? juce::JSON::toString (parts, true) : textOf (song, "lyrics");

    // A state that changes only the position or the marker skips this block and keeps the existing
    // lines and layout.
    if (id != songId || lyrics != lyricsText || fromParts != linesFromParts)
    {
        const bool otherSong = id != songId;
        songId = id;
        lyricsText = lyrics;
        linesFromParts = fromParts;
        lines = fromParts ? partsFromJson (parts, partNames) : partsFromLyrics (lyrics, partNames);
        hasChords = false;

        // Looks at the line chords and at the header's own chords alike; the result only chooses
        // the button's tooltip.
        for (const auto& line : lines)
            hasChords = hasChords || line.chords.trim().isNotEmpty();

        updateChordsButton();

        // Another song starts at the top, while edited lyrics of the same song keep the reader's
        // place.
        if (otherSong)
            scrollY = 0.0f;

        layoutLines();
    }
    if (fromParts)
    {
        // A missing or out-of-range partIdx becomes -1, meaning no current part: nothing is dimmed
        // and the scroll is not tied to a header.
        currentPart = (int) state.getProperty ("partIdx", -1);

        if (! juce::isPositiveAndBelow (currentPart, partNames.size()))
            currentPart = -1;
    }
    else
    {
        currentPart = findPartIndex (partNames, textOf (state, "marker"), (int) state.getProperty ("markerN", 0));
    }

    if (messages.isArray() && messages.size() > 0)
    {
        const auto& last = messages[messages.size() - 1];
        const auto id64 = (juce::int64) last.getProperty ("id", -1);

        // While lastMessageId is negative the message is only recorded, so one already in the list
        // when the view opens does not pop up. If the first list ends with id 7, nothing shows; a
        // later list ending with 8 shows that message. Of several new ones only the last appears.
        if (lastMessageId >= 0 && id64 > lastMessageId)
        {
            messageText = textOf (last, "text");
            messageFrom = textOf (last, "from");
            messageUntil = clock() + messageMs;
        }

        lastMessageId = juce::jmax (lastMessageId, id64);
    }

    // After the first call the id is at least 0 even with an empty list, so a message with id 1
    // that arrives later counts as new.
    if (lastMessageId < 0)
        lastMessageId = 0;

    updateScrollTarget();
    repaint();
}

// Aims at the current part's header or, for lyrics without any parts, at a point in proportion to
// the playing position. With parts but no current one the target stays as it was. It reads
// lineBoxes, contentHeight and the height of lyricsArea, so the layout has to be up to date.
void LyricsView::updateScrollTarget()
{
    if (currentPart >= 0)
    {
        for (size_t i = 0; i < lines.size(); ++i)
        {
            if (lines[i].isHeader && lines[i].partIndex == currentPart && i < lineBoxes.size())
            {
                // Places the header 12% below the top edge, which leaves some of the previous part
                // visible. In an area 500 high, a header at 800 gives a target of 740.
                scrollTarget = juce::jmax (0.0f, lineBoxes[i].y - 0.12f * (float) lyricsArea.getHeight());
                break;
            }
        }
    }
    else if (partNames.isEmpty())
    {
        // With pos 60, len 240, content 2000 high and an area of 500, the target is 0.25 * (2000 -
        // 300) = 425. A len of 0 keeps the view at the top instead of dividing by zero.
        const double len = (double) state.getProperty ("len", 0);
        const double pos = (double) state.getProperty ("pos", 0);
        scrollTarget = len > 0.0 ? (float) (pos / len) * juce::jmax (0.0f, contentHeight - 0.6f * (float) lyricsArea.getHeight())
                                 : 0.0f;
    }
}

void LyricsView::setShowChords (bool shouldShow)
{
    showChords = shouldShow;

    if (settings != nullptr)
        settings->setValue (settingsKeys::lyricsChords, showChords);

    updateChordsButton();
    // Chord rows change the line heights, which moves the part headers, so both the layout and the
    // target are computed again.
    layoutLines();
    updateScrollTarget();
    repaint();
}

void LyricsView::updateChordsButton()
{
    chordsButton.setButtonText (showChords ? "Ocultar cifra" : "Mostrar cifra");
    chordsButton.setTooltip (hasChords ? "Mostra as notas (cifra) em cima da letra"
                                       : utf8 (u8"Esta música ainda não tem cifra (Meus VS's > editar > Cifra)"));
}

void LyricsView::updatePanelButton()
{
    panelButton.setTooltip (panelShown ? utf8 (u8"Esconder o painel. Dois cliques num campo do painel para escrever.")
                                       : utf8 (u8"Mostrar o painel (observações, avisos, agradecimentos)"));
}

void LyricsView::changeFontSize (float delta)
{
    // At either limit the size stays put, but the steps after it still run.
    fontSize = juce::jlimit (minFontSize, maxFontSize, fontSize + delta);

    if (settings != nullptr)
        settings->setValue (settingsKeys::lyricsFontSize, (double) fontSize);

    layoutLines();
    updateScrollTarget();
    repaint();
}

void LyricsView::togglePanel()
{
    panelShown = ! panelShown;

    if (settings != nullptr)
        settings->setValue (settingsKeys::lyricsPanel, panelShown);

    updatePanelButton();
    // The panel takes width from the lyrics, so resized recomputes the field areas and the wrap
    // width, and with them the layout and the scroll.
    resized();
    repaint();
}

//==============================================================================
void LyricsView::resized()
{
    // Cuts the window from the outside in: header on top, buttons at the bottom, and what remains
    // for lyrics and panel. The order matters, because each step takes its strip from what the
    // previous one left.
    auto area = getLocalBounds();
    auto inner = area.reduced (margin, 0);
    inner.removeFromTop (18);
    headerArea = inner.removeFromTop (84);
    {
        auto header = headerArea;
        titleArea = header.removeFromTop (44);
        subArea = header.removeFromTop (28);
    }

    buttonArea = inner.removeFromBottom (bottomBarHeight).reduced (0, 6);
    {
        auto row = buttonArea;

        // Buttons are placed from the right edge inwards, so the first in this list ends up
        // rightmost.
        for (auto* b : { &closeButton, &fullScreenButton, &panelButton, &chordsButton, &largerButton, &smallerButton })
        {
            const int w = b == &chordsButton ? 130 : b == &fullScreenButton                  ? 110
                                                 : b == &smallerButton || b == &largerButton ? 52
                                                                                             : 86;
            b->setBounds (row.removeFromRight (w));
            row.removeFromRight (8);
        }
    }

    inner.removeFromBottom (6);
    lyricsArea = inner;
    panelArea = {};

    // Cleared first, so a hidden panel leaves empty rectangles that getFieldBounds returns as they
    // are.
    for (auto& f : fieldAreas)
        f = {};

    int wrapWidth = lyricsArea.getWidth();

    if (panelShown)
    {
        // About 30% of the inner width, within 260 to 520. A window 1000 wide gives (1000 - 56) *
        // 0.3 = 283, and the lyrics wrap at 944 - 283 - 24 = 637.
        const int panelWidth = juce::jlimit (260, 520, (int) (0.3f * (float) (getWidth() - 2 * margin)));
        panelArea = lyricsArea.withLeft (lyricsArea.getRight() - panelWidth);
        wrapWidth = lyricsArea.getWidth() - panelWidth - 24;

        // The 24 accounts for the two gaps of 12 between the three fields.
        const int fieldHeight = (panelArea.getHeight() - 24) / 3;
        auto column = panelArea;

        for (int i = 0; i < 3; ++i)
        {
            fieldAreas[i] = column.removeFromTop (fieldHeight);
            column.removeFromTop (12);
        }
    }

    // Has to be set before layoutLines, which wraps to it. The floor of 100 keeps a very narrow
    // window from wrapping at zero or less.
    textWidth = juce::jmax (100, wrapWidth);
    layoutLines();
    updateScrollTarget();
    scrollY = scrollTarget; // a new size keeps the current part in view at once
}

// Computes each line's box in content coordinates, with 0 at the top of the lyrics and no
// scrolling applied. Each branch adds one entry to lineBoxes and one to linePieces, so index i
// means the same line in all three vectors; a new branch must do the same.
void LyricsView::layoutLines()
{
    const auto lyricsFont = makeFont (fontSize, juce::Font::bold);
    const auto chordFont = makeFont (0.62f * fontSize, juce::Font::bold);
    const float width = (float) juce::jmax (100, textWidth);
    float y = 0.0f;

    lineBoxes.clear();
    linePieces.clear();

    for (const auto& line : lines)
    {
        if (line.isHeader)
        {
            // Spacing follows the font size. At size 40 a header starts 14 below the previous
            // line, is 24.8 high and leaves 4.8 under it, 43.6 in all.
            const float top = y + 0.35f * fontSize;
            const float h = 0.62f * fontSize;
            lineBoxes.push_back ({ top, width, h });
            linePieces.emplace_back();
            y = top + h + 0.12f * fontSize;
        }
        else if (line.text.trim().isEmpty())
        {
            lineBoxes.push_back ({ y, width, 0.45f * fontSize });
            linePieces.emplace_back();
            y += 0.45f * fontSize;
        }
        else
        {
            auto pieces = wrapLyricLine (line.text, line.chords, lyricsFont, width, chordFont, showChords);
            float h = 0.12f * fontSize;

            for (const auto& piece : pieces)
                h += piece.height;

            lineBoxes.push_back ({ y, width, h });
            linePieces.push_back (std::move (pieces));
            y += h;
        }
    }

    contentHeight = y;
}

//==============================================================================
void LyricsView::timerCallback()
{
    // Each tick covers 15% of the remaining distance, so 100 pixels become 85, then 72.25. Within
    // half a pixel it stops, which ends the repaints while the text stands still.
    if (std::abs (scrollY - scrollTarget) > 0.5f)
    {
        scrollY += 0.15f * (scrollTarget - scrollY);
        repaint (lyricsArea);
    }

    // Zero means no message is showing; paint tests the same value.
    if (messageUntil != 0 && clock() >= messageUntil)
    {
        messageUntil = 0;
        repaint();
    }
}

// Moves only the target and lets the timer glide there. Scrolling stops when 100 units of content
// are left. With a current part, or with no parts at all, the next setState computes the target
// again and replaces the position chosen here.
void LyricsView::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    scrollTarget -= wheel.deltaY * 300.0f;
    scrollTarget = scrollTarget < 0.0f ? 0.0f : juce::jmin (scrollTarget, juce::jmax (0.0f, contentHeight - 100.0f));
}

//==============================================================================
int LyricsView::fieldAt (juce::Point<int> position) const
{
    // The index found here is also used as the PanelField value, so the order of fieldAreas has to
    // match that enum. -1 stands for no field.
    if (! panelShown)
        return -1;

    for (int i = 0; i < 3; ++i)
        if (fieldAreas[i].contains (position))
            return i;

    return -1;
}

juce::Rectangle<int> LyricsView::getFieldBounds (int field) const
{
    return juce::isPositiveAndBelow (field, 3) ? fieldAreas[field] : juce::Rectangle<int>();
}

// Notes belong to the song and the other two texts to the show, so a field can be edited only
// while its owner is loaded.
bool LyricsView::isFieldEditable (int field) const
{
    if (field == BandNotes)
        return state.getProperty ("song", {}).isObject();

    if (field == AudienceNotices || field == Thanks)
        return state.getProperty ("show", {}).isObject();

    return false;
}

juce::String LyricsView::getPanelHint (int field) const
{
    if (isFieldEditable (field))
        return "2 cliques para escrever";

    return field == BandNotes ? utf8 (u8"carregue uma música no Palco") : utf8 (u8"carregue um show no Palco");
}

juce::String LyricsView::fieldText (int field) const
{
    if (field == BandNotes)
        return textOf (state.getProperty ("song", {}), "notes");

    return textOf (state.getProperty ("show", {}), field == AudienceNotices ? "notices" : "thanks");
}

void LyricsView::mouseMove (const juce::MouseEvent& e)
{
    // The event is converted to this view's coordinates, since fieldAreas are stored in them.
    const int field = fieldAt (e.getEventRelativeTo (this).getPosition());

    // Cursor and panel are touched only when the pointer crosses into another field, not on each
    // move.
    if (field != hoverField)
    {
        hoverField = field;
        setMouseCursor (field >= 0 && isFieldEditable (field) ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
        repaint (panelArea);
    }
}

void LyricsView::mouseExit (const juce::MouseEvent&)
{
    hoverField = -1;
    setMouseCursor (juce::MouseCursor::NormalCursor);
    repaint (panelArea);
}

void LyricsView::mouseDoubleClick (const juce::MouseEvent& e)
{
    // Outside the fields fieldAt gives -1, which editField turns down.
    editField (fieldAt (e.getEventRelativeTo (this).getPosition()));
}

// Opens the text dialog for one field and returns true, or returns false without opening anything
// if the number is not a field or its song or show is not loaded. The state is not written here;
// the panel shows the new text once the state contains it.
bool LyricsView::editField (int field)
{
    if (! juce::isPositiveAndBelow (field, 3) || ! isFieldEditable (field))
        return false;

    const auto song = state.getProperty ("song", {});
    const auto show = state.getProperty ("show", {});
    juce::String title;
    TextsDialog::Field entry;

    if (field == BandNotes)
    {
        title = utf8 (u8"Observações da banda - ") + textOf (song, "title");
        entry = { utf8 (u8"OBSERVAÇÕES DA BANDA (todos os músicos veem)"), utf8 (u8"Ex.: Intro só teclado. Refrão final 2x. Baixo entra no 2º verso."), textOf (song, "notes"), 1.0f };
    }
    else if (field == AudienceNotices)
    {
        title = utf8 (u8"Avisos ao público - ") + textOf (show, "name");
        entry = { "AVISOS PARA O PÚBLICO", utf8 (u8"Ex.: Próximo show dia 10 na praça. Siga a banda no Instagram @..."), textOf (show, "notices"), 1.0f };
    }
    else
    {
        title = "Agradecimentos - " + textOf (show, "name");
        entry = { "AGRADECIMENTOS", "Ex.: Prefeitura, equipe de som, patrocinadores...", textOf (show, "thanks"), 1.0f };
    }

    // The dialog's callback may run after this view is gone; the SafePointer is null by then and
    // the text is dropped.
    juce::Component::SafePointer<LyricsView> safe (this);
    const auto which = (PanelField) field;

    showTextsDialog (
        title, { entry }, [safe, which] (const juce::StringArray& texts)
        {
        if (safe != nullptr && safe->onPanelEdit)
            safe->onPanelEdit (which, texts[0]); },
        820,
        420,
        this);
    return true;
}

//==============================================================================
void LyricsView::paint (juce::Graphics& g)
{
    g.fillAll (Palette::background);
    paintHeader (g);
    paintLines (g);

    if (panelShown)
        paintPanel (g);

    // Drawn last so that it covers lyrics and panel.
    if (messageUntil != 0)
        paintMessage (g);
}

void LyricsView::paintHeader (juce::Graphics& g)
{
    const auto song = state.getProperty ("song", {});
    const auto nextTitle = textOf (state.getProperty ("next", {}), "title");
    auto title = titleArea;
    auto sub = subArea;

    if (nextTitle.isNotEmpty())
    {
        // The next song takes the right third of the header, and the title is shortened to end 12
        // pixels before it so the two cannot overlap.
        auto right = headerArea.withLeft (headerArea.getRight() - headerArea.getWidth() / 3).withHeight (titleArea.getHeight());
        title.setRight (right.getX() - 12);
        g.setColour (Palette::textMuted);
        g.setFont (makeFont (20.0f, juce::Font::bold));
        g.drawFittedText (utf8 (u8"PRÓXIMA: ") + nextTitle, right, juce::Justification::centredRight, 1, 0.8f);
    }

    g.setColour (juce::Colours::white);
    g.setFont (makeFont (34.0f, juce::Font::bold));
    g.drawFittedText (song.isObject() ? textOf (song, "title") : utf8 (u8"Aguardando música..."), title, juce::Justification::centredLeft, 1, 0.8f);

    if (! song.isObject())
        return;

    auto line = textOf (song, "artist");
    const auto key = textOf (song, "key");

    if (key.isNotEmpty())
        line << utf8 (u8"   ·   Tom ") << key;

    line << utf8 (u8"   ·   ") << formatMinutesSeconds ((double) state.getProperty ("pos", 0)) << " / "
         << formatMinutesSeconds ((double) state.getProperty ("len", 0));

    g.setColour (Palette::textMuted);
    g.setFont (makeFont (19.0f));
    g.drawFittedText (line, sub, juce::Justification::centredLeft, 1, 0.8f);
}

void LyricsView::paintLines (juce::Graphics& g)
{
    // Restores the clip region on leaving, including the early return below, so the panel and the
    // message are not cut to the lyrics area.
    juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (lyricsArea);

    if (lines.empty())
    {
        g.setColour (hintColour);
        g.setFont (makeFont (30.0f));
        // No lines can mean a song without lyrics or no song at all, and each case gets its own
        // hint.
        const auto text = state.getProperty ("song", {}).isObject()
                              ? utf8 (u8"Esta música ainda não tem letra.\nMarque a música no Palco e depois cadastre a letra de cada marcação\n"
                                      u8"em Meus VS's > editar > \"Letra (por marcação)\".")
                              : utf8 (u8"A letra aparece aqui quando uma música for carregada no Palco.");
        g.drawFittedText (text, lyricsArea.withWidth (textWidth), juce::Justification::centred, 4, 0.8f);
        return;
    }

    // These fonts must match those in layoutLines, because the chord positions and row heights
    // were measured with them.
    const auto lyricsFont = makeFont (fontSize, juce::Font::bold);
    const auto chordFont = makeFont (0.62f * fontSize, juce::Font::bold);
    const auto headerFont = makeFont (0.5f * fontSize, juce::Font::bold);
    const float left = (float) lyricsArea.getX();
    const float top = (float) lyricsArea.getY() - scrollY;
    const auto chordColour = Palette::cyan;

    for (size_t i = 0; i < lines.size() && i < lineBoxes.size(); ++i)
    {
        const auto& line = lines[i];
        const auto& box = lineBoxes[i];
        const juce::Rectangle<float> shown (left, top + box.y, box.width, box.height);

        // A line scrolled partly past the top is not drawn at all: the top shows whole lines only.
        if (! shown.intersects (lyricsArea.toFloat()) || shown.getY() < (float) lyricsArea.getY() - 0.5f)
            continue;

        // Dimming needs a current part; without one, all lines show at full strength. Lines before
        // the first header have part -1, so they dim as soon as any part is current.
        const bool dimmed = currentPart >= 0 && line.partIndex != currentPart;
        const auto base = partColour (line.partIndex);
        const float textAlpha = dimmed ? 0.35f : 1.0f;
        const float chordAlpha = dimmed ? 0.3f : 1.0f;

        if (line.isHeader)
        {
            const bool isCurrent = currentPart >= 0 && line.partIndex == currentPart;
            g.setColour (isCurrent ? Palette::accent : base.withMultipliedAlpha (textAlpha));
            g.setFont (headerFont);
            g.drawText (line.text, shown, juce::Justification::centredLeft, false);

            if (showChords && line.chords.isNotEmpty())
            {
                // The part's own chords follow its name on the same row, after a gap of 0.6 of the
                // font size.
                const float x = shown.getX() + stringWidth (headerFont, line.text) + 0.6f * fontSize;
                g.setColour (chordColour.withMultipliedAlpha (chordAlpha));
                g.setFont (chordFont);
                g.drawText (line.chords, juce::Rectangle<float> (x, shown.getY(), juce::jmax (0.0f, shown.getRight() - x), shown.getHeight()), juce::Justification::centredLeft, false);
            }

            continue;
        }

        for (const auto& piece : linePieces[i])
        {
            const float rowY = shown.getY() + piece.y;

            g.setFont (chordFont);
            g.setColour (chordColour.withMultipliedAlpha (chordAlpha));

            for (const auto& chord : piece.chords)
                g.drawSingleLineText (chord.text, juce::roundToInt (left + chord.x), juce::roundToInt (rowY - chordFont.getDescent()));

            g.setFont (lyricsFont);
            g.setColour (base.withMultipliedAlpha (textAlpha));
            g.drawSingleLineText (line.text.substring (piece.start, piece.end), juce::roundToInt (left), juce::roundToInt (rowY + lyricsFont.getAscent()));
        }
    }
}

void LyricsView::paintPanel (juce::Graphics& g)
{
    for (int i = 0; i < 3; ++i)
    {
        const auto area = fieldAreas[i];

        // Fields with no area, as in a window too low for the panel, are skipped.
        if (area.isEmpty())
            continue;

        const bool hovered = hoverField == i;
        const auto colour = fieldColour (i);
        const auto box = area.toFloat();

        g.setColour (hovered ? fieldHoverFill : fieldFill);
        g.fillRoundedRectangle (box, 12.0f);

        if (hovered)
        {
            g.setColour (colour.withAlpha ((juce::uint8) 0x99));
            g.drawRoundedRectangle (box.reduced (0.75f), 12.0f, 1.5f);
        }

        {
            juce::Graphics::ScopedSaveState saved (g);
            g.reduceClipRegion (area);
            g.setColour (colour);
            g.fillRect (area.withWidth (5));
        }

        auto inner = area.reduced (18, 12);
        auto titleRow = inner.removeFromTop (22);
        g.setColour (colour);
        g.setFont (makeFont (15.0f, juce::Font::bold));
        g.drawText (fieldTitle (i), titleRow, juce::Justification::centredLeft, true);

        // The hint shares the title's row at the right and appears only under the pointer; it says
        // how to edit, or what to load first.
        if (hovered)
        {
            g.setColour (Palette::textMuted);
            g.setFont (makeFont (13.0f));
            g.drawText (getPanelHint (i), titleRow, juce::Justification::centredRight, true);
        }

        inner.removeFromTop (6);
        const auto text = fieldText (i);
        g.setColour (text.isEmpty() ? hintColour : Palette::text);
        g.setFont (makeFont (22.0f));
        g.drawFittedText (text.isEmpty() ? juce::String ("-") : text, inner, juce::Justification::topLeft, 40, 0.85f);
    }
}

void LyricsView::paintMessage (juce::Graphics& g)
{
    g.fillAll (Palette::background.withAlpha ((juce::uint8) 0x99));
    const auto bounds = getLocalBounds();
    // Leaves a tenth of the width and a quarter of the height on each side, so a 1000 by 600 view
    // gets a box of 800 by 300.
    const auto box = bounds.reduced (bounds.getWidth() / 10, bounds.getHeight() / 4);
    g.setColour (fieldColour (AudienceNotices));
    g.fillRoundedRectangle (box.toFloat(), 24.0f);

    auto inner = box.reduced (30, 0);
    auto titleStrip = inner.removeFromTop (juce::jmin (70, inner.getHeight()));
    g.setColour (Palette::background);
    g.setFont (makeFont (26.0f, juce::Font::bold));
    g.drawText ("RECADO" + (messageFrom.isNotEmpty() ? utf8 (u8"  ·  ") + messageFrom : juce::String()), titleStrip, juce::Justification::bottomLeft, true);

    inner.removeFromBottom (20);
    // The text grows with the box up to 90. In a box 300 high, 300 - 70 - 20 = 210 remain, which
    // gives a size of 84.
    g.setFont (makeFont (juce::jmin (90.0f, 0.4f * (float) inner.getHeight()), juce::Font::bold));
    g.drawFittedText (messageText, inner, juce::Justification::centred, 3, 0.8f);
}

} // namespace tra
