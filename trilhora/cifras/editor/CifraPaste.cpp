/*
 * Turns chart text pasted by the user into chords for a song's markers, through a modal window
 * with two pages: a text box, then a review. Parsing the text fills the chart, proposes one choice
 * per marker and builds one row per marker; rows, markers and choices share the same index
 * throughout. Every change on the review page recomputes the whole result on copies and shows its
 * statistics, so the markers and the parsed chart held here stay as they were. Applying runs that
 * same computation once more and hands the new marker list to the callback before the dialog ends;
 * cancelling, Escape and the close button skip the callback.
 */
#include "trilhora/cifras/editor/CifraPaste.h"

#include "common/util/TypingFocus.h"
#include "trilhora/cifras/ChordText.h"
#include "trilhora/model/Helpers.h"
#include "trilhora/ui/ChordFont.h"
#include "trilhora/ui/Dialogs.h"
#include "trilhora/ui/Palette.h"
#include "trilhora/ui/TraLookAndFeel.h"

namespace tra
{

namespace
{
// Fills the key box twice, first as written and then with "m" appended: 14 major keys take IDs 1
// to 14 and 14 minor keys 15 to 28. Sharp and flat spellings are separate items because a chart's
// key is looked up by exact text.
const char* const majorKeys[] = { "C", "C#", "Db", "D", "Eb", "E", "F", "F#", "Gb", "G", "Ab", "A", "Bb", "B" };

// Distance between the tops of two review rows. The labels are 34 high, which leaves a gap of 6.
// Both the row positions and the height of the scrolled holder derive from it.
constexpr int rowPitch = 40;

class PasteWindow : public juce::DialogWindow
{
public:
    PasteWindow (const juce::String& name, std::unique_ptr<CifraPaste> paste) :
        juce::DialogWindow (name, Palette::background, true, false)
    {
        setUsingNativeTitleBar (true);
        // The window becomes the owner of the page and deletes it with itself. From here on the
        // page is reached through getContentComponent().
        setContentOwned (paste.release(), true);
        setResizable (true, false);
        setResizeLimits (820, 560, 2400, 1600);
        centreWithSize (1100, 780);
    }

    void closeButtonPressed() override
    {
        // Closing goes through the page with false, so nothing is delivered and the modal state
        // ends in the same way as for the cancel button.
        if (auto* paste = dynamic_cast<CifraPaste*> (getContentComponent()))
            paste->applyAndClose (false);
    }

    bool escapeKeyPressed() override
    {
        // The base class would merely hide the window on Escape, leaving the page's own closing
        // path unused. Returning true marks the key as handled.
        closeButtonPressed();
        return true;
    }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PasteWindow)
};

/** "[Refrão]  Primeira linha da letra  (4 linhas)", "notas: E  B", "(vazia)". */
juce::String partItemText (const PastedPart& part)
{
    // Lyric lines take precedence over part chords: a part with both shows its first line and line
    // count. "(vazia)" appears only if name, lines and chords are all empty.
    juce::String text;

    if (part.name.isNotEmpty())
        text << "[" << part.name << "]  ";

    if (! part.lines.empty())
    {
        auto first = part.lines.front().lyric.trim();

        // A lyric of up to 38 characters stays whole. One of 50 is cut to 36 plus the ellipsis, 37
        // in all, so the cut never produces a text longer than the limit.
        if (first.length() > 38)
            first = first.substring (0, 36) + utf8 (u8"…");

        const auto count = (int) part.lines.size();
        text << first << "  (" << count << (count == 1 ? " linha)" : " linhas)");
    }
    else if (part.chords.isNotEmpty())
    {
        text << "notas: " << part.chords;
    }

    return text.isEmpty() ? juce::String ("(vazia)") : text;
}
} // namespace

void openPasteDialog (const juce::String& songKey, const std::vector<Marker>& markers, MarkersCallback onApply, const juce::String& initialText, const juce::String& title)
{
    auto paste = std::make_unique<CifraPaste> (songKey, markers, std::move (onApply));
    // Ownership moves from paste to the window and then out of window.release(), so this plain
    // pointer is kept for the steps after the window is shown. It does not own the page.
    auto* content = paste.get();
    auto window = std::make_unique<PasteWindow> (title.isNotEmpty() ? title : juce::String ("Colar cifra"), std::move (paste));
    showModalWindow (window.release());

    if (initialText.isNotEmpty())
    {
        // With text supplied, the user lands directly on the review page. If no chords are found,
        // analyse() shows its message and the paste page stays open with the text in it.
        content->textBox.setText (initialText, true);
        content->analyse();
    }

    // The paste page's box takes Ctrl+V now or when the desktop focuses the window.
    if (! content->isReviewPage())
        common::typingGoesTo (content->textBox);
}

//==============================================================================
CifraPaste::CifraPaste (const juce::String& key, std::vector<Marker> songMarkers, MarkersCallback applyCallback) :
    markers (std::move (songMarkers)), onApply (std::move (applyCallback))
{
    // The song key is reduced to the first chord of its harmonic field, without the degree sign. A
    // key that yields no field leaves songKey empty, which switches transposition off in both
    // apply() and refreshSummary().
    const auto field = harmonicField (key);
    songKey = field.isEmpty() ? juce::String() : field[0].removeCharacters (utf8 (u8"°"));

    setLabelFont (titleLabel, 22.0f, juce::Font::bold, Palette::text, juce::Justification::centredLeft);
    setLabelFont (hintLabel, 13.0f, juce::Font::plain, Palette::textMuted, juce::Justification::centredLeft);
    hintLabel.setMinimumHorizontalScale (0.8f);

    textBox.setMultiLine (true, false);
    textBox.setReturnKeyStartsNewLine (true);
    textBox.setScrollbarsShown (true);
    textBox.setFont (makeChordFont (16.0f));
    textBox.setIndents (10, 8);
    textBox.setEscapeAndReturnKeysConsumed (false); // Escape goes on to the window, which closes
    textBox.setTextToShowWhenEmpty (utf8 (u8"Cole aqui a cifra (Ctrl+V)...\n\nExemplo:\nTom: E\n[Intro] E  B  C#m  A\n\n"
                                          u8"E                  B\nA lua quando brilha\nC#m             A\nFalo de amor..."),
                                    Palette::textMuted);
    textBox.onTextChange = [this]
    {
        // The button follows the text only on the paste page. A change notification that arrives
        // after the switch to review, as can happen after setText(), must not alter the apply
        // button.
        if (! page)
            mainButton.setEnabled (textBox.getText().trim().isNotEmpty());
    };

    setLabelFont (summaryLabel, 15.0f, juce::Font::bold, Palette::text, juce::Justification::centredLeft);
    setLabelFont (keyCaption, 13.0f, juce::Font::plain, Palette::textMuted, juce::Justification::centredLeft);
    keyCaption.setText (utf8 (u8"A cifra colada está em"), juce::dontSendNotification);
    setLabelFont (warningLabel, 12.5f, juce::Font::plain, Palette::yellow, juce::Justification::centredLeft);
    warningLabel.setMinimumHorizontalScale (0.7f);
    setLabelFont (columnHeader, 12.0f, juce::Font::bold, Palette::textMuted, juce::Justification::centredLeft);
    columnHeader.setText (utf8 (u8"MARCAÇÃO"), juce::dontSendNotification);

    int id = 1;

    for (const auto* name : majorKeys)
        keyBox.addItem (name, id++);

    for (const auto* name : majorKeys)
        keyBox.addItem (juce::String (name) + "m", id++);

    keyBox.setTextWhenNothingSelected ("escolha");
    keyBox.onChange = [this]
    { refreshSummary(); };
    transposeToggle.onClick = [this]
    { refreshSummary(); };

    mainButton.setColour (juce::TextButton::buttonColourId, Palette::green.withAlpha ((juce::uint8) 204));
    mainButton.onClick = [this]
    {
        // One button serves both pages: it analyses the text on the paste page and delivers the
        // result on the review page.
        if (page)
            applyAndClose (true);
        else
            analyse();
    };
    againButton.onClick = [this]
    { setPage (false); };
    cancelButton.onClick = [this]
    { applyAndClose (false); };

    // False keeps the viewport from deleting rowHolder, which is a member of this class.
    viewport.setViewedComponent (&rowHolder, false);
    viewport.setScrollBarsShown (true, false);

    // The children are added hidden. setPage() below decides which of them are visible, so a
    // control added here also needs a place there.
    for (auto* c : std::initializer_list<juce::Component*> { &titleLabel, &hintLabel, &textBox, &summaryLabel, &keyCaption, &keyBox, &transposeToggle, &warningLabel, &columnHeader, &viewport, &againButton, &mainButton, &cancelButton })
        addChildComponent (c);

    setPage (false);
    setSize (1100, 780);
}

CifraPaste::~CifraPaste()
{
    // Destroying the rows first takes their components out of rowHolder while it still exists,
    // independent of the order in which the members are declared.
    rows.clear();
}

// Switches pages by changing visibility and texts; the pasted text, chart and choices are kept, so
// going back shows the same text for editing. The warning text must be set before calling this,
// because its visibility depends on it.
void CifraPaste::setPage (bool review)
{
    page = review;
    titleLabel.setText (review ? "Conferir antes de aplicar" : "Colar cifra de um site", juce::dontSendNotification);
    hintLabel.setText (review ? utf8 (u8"Escolha o que cada marcação recebe. As marcações com letra recebem as notas em cima das "
                                      u8"mesmas palavras; as sem letra podem receber uma parte inteira (letra + notas) ou só as "
                                      u8"notas (Intro, Solo).")
                              : utf8 (u8"No site (Cifra Club, por exemplo), selecione a cifra inteira com o mouse (do \"Tom:\" até "
                                      u8"o fim), copie com Ctrl+C e cole aqui com Ctrl+V. As notas precisam estar na linha de "
                                      u8"cima da letra."),
                       juce::dontSendNotification);

    titleLabel.setVisible (true);
    hintLabel.setVisible (true);
    mainButton.setVisible (true);
    cancelButton.setVisible (true);
    textBox.setVisible (! review);

    for (auto* c : std::initializer_list<juce::Component*> { &summaryLabel, &keyCaption, &keyBox, &transposeToggle, &columnHeader, &viewport, &againButton })
        c->setVisible (review);

    warningLabel.setVisible (review && warningLabel.getText().isNotEmpty());
    mainButton.setButtonText (review ? "Aplicar na cifra" : "Continuar");
    mainButton.setEnabled (review || textBox.getText().trim().isNotEmpty());

    // During construction the box is not on screen and cannot take the focus, so this acts when
    // the user comes back from the review page.
    if (! review && textBox.isShowing())
        textBox.grabKeyboardFocus();

    // The size has not changed, but the layout has: the warning line takes up height only while it
    // is visible.
    resized();
    repaint();
}

// Parses the text box and prepares the review page. Returns false, without switching pages, when
// neither a lyric line nor a part carries chords; text with lyrics alone is therefore refused.
bool CifraPaste::analyse()
{
    chart = parsePastedChart (textBox.getText());

    int linesWithChords = 0, partsWithChords = 0;

    for (const auto& part : chart.parts)
    {
        for (const auto& line : part.lines)
            if (line.chords.isNotEmpty())
                ++linesWithChords;

        if (part.chords.isNotEmpty())
            ++partsWithChords;
    }

    if (linesWithChords == 0 && partsWithChords == 0)
    {
        showMessageBox ("Colar cifra", utf8 (u8"Não encontrei notas nesse texto.\n\nCopie a cifra com as notas na linha de cima da "
                                             u8"letra, por exemplo:\n\nE                  B\nA lua quando brilha"));
        return false;
    }

    // The summary counts only lyric lines with chords. A chart of three chord-only parts passes
    // the check above and reads "3 partes, 0 linhas de letra com notas".
    const auto numParts = (int) chart.parts.size();
    juce::String summary;
    summary << numParts << (numParts == 1 ? " parte, " : " partes, ") << linesWithChords
            << (linesWithChords == 1 ? " linha de letra com notas" : " linhas de letra com notas");

    if (chart.capo.isNotEmpty())
        summary << utf8 (u8"   ·   ") << chart.capo;

    summaryLabel.setText (summary, juce::dontSendNotification);

    // Clears the key of an earlier paste, so a chart without a key shows "escolha" instead.
    // Notifications stay off here and below because onChange would refresh the summary while
    // choices and rows still belong to the previous chart.
    keyBox.setSelectedId (0, juce::dontSendNotification);

    if (chart.key.isNotEmpty())
    {
        int found = 0;

        for (int i = 0; i < keyBox.getNumItems(); ++i)
            if (keyBox.getItemText (i) == chart.key)
                found = keyBox.getItemId (i);

        // A key not in the list is added with an ID clear of the existing ones: with 28 items it
        // gets 128, and the next unknown key gets 129. Added items stay in the box, so pasting the
        // same key again finds it by its text.
        if (found == 0)
        {
            found = keyBox.getNumItems() + 100;
            keyBox.addItem (chart.key, found);
        }

        keyBox.setSelectedId (found, juce::dontSendNotification);
    }

    keyCaption.setText (chart.keyGuessed ? utf8 (u8"A cifra colada está em (provável)") : utf8 (u8"A cifra colada está em"),
                        juce::dontSendNotification);
    // Each analysis starts with transposition ticked. refreshSummary() may disable the toggle but
    // leaves the tick alone, so apply() has to check the keys itself.
    transposeToggle.setToggleState (true, juce::dontSendNotification);
    warningLabel.setText (chart.shortenedChords.isEmpty()
                              ? juce::String()
                              : "Notas encurtadas para caber em 7 caracteres (confira depois): " + chart.shortenedChords.joinIntoString ("   "),
                          juce::dontSendNotification);

    // The order matters: the rows read choices to select their items, setPage() lays out the page
    // with those rows, and refreshSummary() writes into their result labels.
    choices = findPastedPart (markers, chart);
    rebuildRows();
    setPage (true);
    refreshSummary();
    return true;
}

// Replaces all review rows to match the current chart. Needs one entry in choices per marker, as
// it indexes that list without a check.
void CifraPaste::rebuildRows()
{
    rows.clear();

    for (size_t m = 0; m < markers.size(); ++m)
    {
        const auto& marker = markers[m];
        const bool hasLyrics = marker.lyrics.trim().isNotEmpty();
        auto row = std::make_unique<PasteRow>();

        setLabelFont (row->name, 14.0f, juce::Font::bold, Palette::text, juce::Justification::centredLeft);
        row->name.setText (toUpperPortuguese (marker.text) + (hasLyrics ? juce::String() : juce::String ("   (sem letra)")),
                           juce::dontSendNotification);
        setLabelFont (row->result, 13.0f, juce::Font::plain, Palette::textMuted, juce::Justification::centredLeft);

        row->choice.addItem (utf8 (u8"Não mudar"), 1);

        if (hasLyrics)
            row->choice.addItem ("Notas pela letra (acha cada linha na cifra)", 2);

        row->choice.addSeparator();

        // Item IDs encode the choice: 1 changes nothing, 2 matches by lyrics, and part k has ID k
        // + 10. Part 3 is thus item 13, and the handler below subtracts 10 to get 3 back. Only
        // markers with lyrics are offered item 2.
        for (size_t k = 0; k < chart.parts.size(); ++k)
            row->choice.addItem ((hasLyrics ? "Notas de: " : "") + partItemText (chart.parts[k]), (int) k + 10);

        const int choice = choices[m];
        row->choice.setSelectedId (choice == PasteChoiceNone ? 1 : choice == PasteChoiceByLyrics ? 2
                                                                                                 : choice + 10,
                                   juce::dontSendNotification);
        // The captured box address stays valid when the vector grows, because each row is held by
        // a unique_ptr. The index m stays valid because markers is not reordered while the rows
        // exist.
        row->choice.onChange = [this, m, box = &row->choice]
        {
            const int id = box->getSelectedId();
            choices[m] = id == 1 ? PasteChoiceNone : id == 2 ? PasteChoiceByLyrics
                                                             : id - 10;
            refreshSummary();
        };

        rowHolder.addAndMakeVisible (row->name);
        rowHolder.addAndMakeVisible (row->choice);
        rowHolder.addAndMakeVisible (row->result);
        rows.push_back (std::move (row));
    }

    // New rows have no bounds yet, and rowHolder needs its height for the new number of rows.
    resized();
}

// Computes the edited markers without changing this object, so it serves as both the preview and
// the final result. Pass stats to receive one set of figures per marker for the preview.
std::vector<Marker> CifraPaste::apply (std::vector<PasteMarkerStats>* stats) const
{
    auto result = markers;
    // Transposing a copy keeps the chart in its pasted key. Trying several keys in a row therefore
    // starts from the original chords each time instead of adding up the intervals.
    auto pasted = chart;
    const auto chosenKey = keyBox.getText();
    int n = 0;

    // The toggle alone is not enough, since it can be ticked while disabled. Without a song key or
    // a recognised pasted key n stays 0 and the chords are applied as pasted.
    if (transposeToggle.getToggleState() && songKey.isNotEmpty() && ! harmonicField (chosenKey).isEmpty())
        n = keyInterval (chosenKey, songKey);

    // Sharps or flats are chosen by the song's key, the one the chords end up in, and not by the
    // pasted key.
    if (n != 0)
        transposePastedChart (pasted, n, keyUsesFlats (songKey));

    auto filled = applyPastedChart (result, pasted, choices);

    if (stats != nullptr)
        *stats = std::move (filled);

    return result;
}

// Runs after each change of key, toggle or choice. It first words the toggle for the current pair
// of keys, then performs a trial apply() and describes the outcome in each row.
void CifraPaste::refreshSummary()
{
    const auto chosenKey = keyBox.getText();

    if (songKey.isEmpty())
    {
        transposeToggle.setButtonText (utf8 (u8"A música não tem tom cadastrado: as notas ficam como foram coladas"));
        transposeToggle.setEnabled (false);
    }
    else if (harmonicField (chosenKey).isEmpty())
    {
        transposeToggle.setButtonText ("Escolha o tom da cifra colada para poder transpor");
        transposeToggle.setEnabled (false);
    }
    else if (const int t = keyInterval (chosenKey, songKey); t == 0)
    {
        transposeToggle.setButtonText (utf8 (u8"Mesmo tom da música (") + songKey + utf8 (u8"): não precisa transpor"));
        transposeToggle.setEnabled (false);
    }
    else
    {
        transposeToggle.setButtonText (utf8 (u8"Transpor para ") + songKey + utf8 (u8" (tom da música):  ") + (t > 0 ? "+" : "") + juce::String (t) + (std::abs (t) == 1 ? " semitom" : " semitons"));
        transposeToggle.setEnabled (true);
    }

    std::vector<PasteMarkerStats> stats;
    const auto result = apply (&stats);

    for (size_t m = 0; m < rows.size() && m < stats.size(); ++m)
    {
        const auto& s = stats[m];
        juce::String text;
        auto colour = Palette::textMuted;

        // The order of the tests matters. A whole part or its chords are reported before line
        // matching, and a marker with no lyric lines is caught before "not found" could be shown
        // for it. With 4 lyric lines, 0 matches give red, 3 give the yellow "notas em 3 de 4
        // linhas", and 4 give green. The comma joins text and colour into one statement, so both
        // belong to the same branch.
        if (choices[m] == PasteChoiceNone)
            text = utf8 (u8"não muda");
        else if (s.partLines >= 1)
            text = "letra + notas (" + juce::String (s.partLines) + (s.partLines == 1 ? " linha)" : " linhas)"), colour = Palette::green;
        else if (s.partChordsSet)
            text = "notas: " + result[m].partChords, colour = Palette::green;
        else if (s.lyricLines < 1)
            text = "nada a aplicar";
        else if (s.matchedLines == 0)
            text = utf8 (u8"letra não encontrada na cifra colada (fica como está)"), colour = Palette::red;
        else if (s.matchedLines == s.lyricLines && s.lyricLines == 1)
            text = "notas na linha", colour = Palette::green;
        else if (s.matchedLines == s.lyricLines)
            text = "notas em todas as " + juce::String (s.lyricLines) + " linhas", colour = Palette::green;
        else
            text = "notas em " + juce::String (s.matchedLines) + " de " + juce::String (s.lyricLines) + utf8 (u8" linhas (as outras ficam como estão)"),
            colour = Palette::yellow;

        rows[m]->result.setText (text, juce::dontSendNotification);
        rows[m]->result.setColour (juce::Label::textColourId, colour);
    }
}

// Delivers the result if asked to and if there is a callback, then ends the dialog either way.
void CifraPaste::applyAndClose (bool deliver)
{
    if (deliver && onApply)
    {
        // Calling a copy keeps the running function object alive even if onApply were changed
        // during the call.
        auto callback = onApply;
        callback (apply());
    }

    endDialog();
}

void CifraPaste::endDialog()
{
    // Does nothing when the page is not inside a dialog window.
    if (auto* window = findParentComponentOfClass<juce::DialogWindow>())
        window->exitModalState (0);
}

void CifraPaste::paint (juce::Graphics& g)
{
    g.fillAll (Palette::background);

    // The first column's heading is a label; the other two are drawn here from positions set in
    // resized(). The check for rows also protects rows.front(). Row positions are relative to
    // rowHolder, hence the added viewport.getX(); this holds because the viewport has no
    // horizontal scrollbar.
    if (page && ! rows.empty())
    {
        const auto line = columnHeader.getBounds();
        g.setColour (Palette::textMuted);
        g.setFont (makeFont (12.0f, juce::Font::bold));
        g.drawText (utf8 (u8"O QUE ELA RECEBE DA CIFRA COLADA"), viewport.getX() + 270, line.getY(), 400, line.getHeight(), juce::Justification::centredLeft, false);
        g.drawText ("RESULTADO", viewport.getX() + rows.front()->result.getX(), line.getY(), 200, line.getHeight(), juce::Justification::centredLeft, false);
    }
}

void CifraPaste::resized()
{
    auto area = getLocalBounds().withTrimmedLeft (20).withTrimmedRight (20).withTrimmedTop (14).withTrimmedBottom (14);
    titleLabel.setBounds (area.removeFromTop (juce::jmin (30, area.getHeight())));
    hintLabel.setBounds (area.removeFromTop (juce::jmin (36, area.getHeight())));
    area.removeFromTop (juce::jmin (8, area.getHeight()));

    auto bottom = area.removeFromBottom (juce::jmin (40, area.getHeight()));
    mainButton.setBounds (bottom.removeFromRight (juce::jmin (170, bottom.getWidth())));
    bottom.removeFromRight (juce::jmin (10, bottom.getWidth()));
    cancelButton.setBounds (bottom.removeFromRight (juce::jmin (130, bottom.getWidth())));
    againButton.setBounds (bottom.removeFromLeft (juce::jmin (160, bottom.getWidth())));
    area.removeFromBottom (juce::jmin (10, area.getHeight()));

    // The text box gets the whole middle area, and the review controls below divide up the same
    // area. They can overlap because setPage() never shows both sets together.
    textBox.setBounds (area);

    summaryLabel.setBounds (area.removeFromTop (24));
    area.removeFromTop (6);
    auto keyRow = area.removeFromTop (32);
    keyCaption.setBounds (keyRow.removeFromLeft (juce::jmin (250, keyRow.getWidth())));
    keyBox.setBounds (keyRow.removeFromLeft (juce::jmin (110, keyRow.getWidth())).withTrimmedTop (1).withTrimmedBottom (1));
    keyRow.removeFromLeft (juce::jmin (20, keyRow.getWidth()));
    transposeToggle.setBounds (keyRow);
    area.removeFromTop (6);

    if (warningLabel.isVisible())
    {
        warningLabel.setBounds (area.removeFromTop (22));
        area.removeFromTop (4);
    }

    area.removeFromTop (juce::jmin (6, area.getHeight()));
    columnHeader.setBounds (area.removeFromTop (juce::jmin (18, area.getHeight())).withWidth (250));
    viewport.setBounds (area);

    // With a visible width of 1060 the choice box is 500 wide, the result starts at 270 + 500 + 12
    // = 782 and is 262 wide. Below 860 the choice box stops shrinking at 300 and the result column
    // gives way, down to 100.
    const int w = viewport.getMaximumVisibleWidth();
    const int choiceWidth = juce::jmax (w - 560, 300);

    for (size_t i = 0; i < rows.size(); ++i)
    {
        const int y = 4 + rowPitch * (int) i;
        rows[i]->name.setBounds (4, y, 260, 34);
        // The 270 here is repeated in paint() for the heading above this column, so both must
        // change together.
        rows[i]->choice.setBounds (270, y + 2, choiceWidth, 30);
        const int resultX = 270 + choiceWidth + 12;
        rows[i]->result.setBounds (resultX, y, juce::jmax (w - resultX - 16, 100), 34);
    }

    // The height drives the vertical scrolling: three rows need 3 * 40 + 10 = 130.
    rowHolder.setSize (w, rowPitch * (int) rows.size() + 10);
}

} // namespace tra
