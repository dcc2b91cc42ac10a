/*
 * Lists the library's charts and lets one at a time be viewed, edited, transposed, linked to a
 * song and saved. The open chart is a working copy, editedChart, whose newest state lives in the
 * editors until readFields collects it; the library changes only on saving, deleting or carrying
 * chords to a song. Opening another chart goes through confirmDiscardThen, then openChart, then
 * showChartInFields, which refills all the fields. The updating flag marks changes made by the
 * code itself, so the handlers that check it do not take them for user edits. currentKey is the
 * key the chart text stands in, and it must move together with that text or the next applyKeyField
 * would transpose again.
 */
#include "trilhora/cifras/screens/CifrasScreen.h"

#include "trilhora/cifras/ChordText.h"
#include "trilhora/model/Helpers.h"
#include "trilhora/model/Library.h"
#include "trilhora/ui/ChordFont.h"
#include "trilhora/ui/Dialogs.h"
#include "trilhora/ui/Palette.h"
#include "trilhora/ui/SettingsKeys.h"
#include "trilhora/ui/TraLookAndFeel.h"
#include "trilhora/ui/UpperCaseFilter.h"

#include <algorithm>

namespace tra
{

namespace
{
const juce::Colour neutral { 0xff262c3b };
const juce::Colour listBackground { 0xff151922 };

juce::String quoted (const juce::String& text)
{
    return "\"" + text + "\"";
}

bool naturalLess (const juce::String& a, const juce::String& b)
{
    // Compares runs of digits as numbers and ignores case, so "Song 2" comes before "song 10".
    return a.compareNatural (b, false) < 0;
}

void setEditorFont (juce::TextEditor& editor, const juce::Font& font)
{
    editor.setFont (font);
    // setFont alone affects only text added later; this call changes what is already in the
    // editor.
    editor.applyFontToAllText (font);
    editor.setIndents (10, 7);
}
} // namespace

juce::String CifrasScreen::KeyFilter::filterNewText (juce::TextEditor&, const juce::String& newInput)
{
    // Dropped characters simply vanish from what is typed or pasted: "E7" leaves "E" and "A minor"
    // leaves "Am". The lower-case b serves both as a note and as the flat sign.
    return newInput.retainCharacters ("ABCDEFGabcdefg#mM");
}

// The context pointer is dereferenced at once, so it must not be null.
CifrasScreen::CifrasScreen (AppContext* c) :
    context (*c)
{
    setLabelFont (titleLabel, 13.0f, juce::Font::bold, Palette::textMuted, juce::Justification::centredLeft);

    newButton.setColour (juce::TextButton::buttonColourId, Palette::accent);
    // Goes through the discard question first, because newChart overwrites editedChart without
    // asking.
    newButton.onClick = [this]
    { confirmDiscardThen ([this]
                          { newChart(); }); };

    searchEditor.setTextToShowWhenEmpty ("Procurar cifra ou artista...", Palette::textMuted);
    setEditorFont (searchEditor, makeFont (15.0f));
    searchEditor.onTextChange = [this]
    { refreshList(); };

    list.setModel (this);
    list.setRowHeight (52);
    list.setColour (juce::ListBox::backgroundColourId, listBackground);

    setLabelFont (hintLabel, 16.0f, juce::Font::plain, Palette::textMuted, juce::Justification::centred);
    hintLabel.setText (utf8 (u8"Escolha uma cifra na lista ou clique em \"+ Nova cifra\".\n\nDá para colar a cifra de um site "
                             u8"(Cifra Club, por exemplo): as notas ficam em cima da letra, e você pode transpor o tom e "
                             u8"vincular a cifra a um VS."),
                       juce::dontSendNotification);

    const std::pair<juce::Label*, const char*> captions[] = { { &nameLabel, u8"NOME DA MÚSICA" }, { &artistLabel, u8"ARTISTA" }, { &keyLabel, u8"TOM" }, { &vsLabel, u8"VS VINCULADO" }, { &transposeLabel, u8"TRANSPOR" } };

    for (auto& [label, text] : captions)
    {
        setLabelFont (*label, 12.0f, juce::Font::bold, Palette::textMuted, juce::Justification::centredLeft);
        label->setText (utf8 (text), juce::dontSendNotification);
    }

    setEditorFont (nameEditor, makeFont (16.0f, juce::Font::bold));
    installUpperCaseFilter (nameEditor, 120);
    // The check keeps text written by the code from marking the chart as changed.
    nameEditor.onTextChange = [this]
    { if (! updating) setDirty (true); };

    setEditorFont (artistEditor, makeFont (16.0f));
    installUpperCaseFilter (artistEditor, 120);
    artistEditor.onTextChange = [this]
    { if (! updating) setDirty (true); };

    setEditorFont (keyEditor, makeFont (16.0f));
    // False leaves ownership with the screen. The filter is a member, so the editor must not
    // delete it.
    keyEditor.setInputFilter (&keyFilter, false);
    keyEditor.setTooltip (utf8 (u8"Tom da cifra: só a nota (ex.: E, C#, Bb, F#m). Ao trocar o tom (Enter), todas as notas "
                                u8"da cifra mudam junto"));
    keyEditor.onTextChange = [this]
    { keyTextChanged(); };
    keyEditor.onReturnKey = [this]
    { applyKeyField(); };
    // Enter followed by a loss of focus calls this twice. The second call finds the key equal to
    // currentKey and changes nothing.
    keyEditor.onFocusLost = [this]
    { applyKeyField(); };

    vsCombo.setTextWhenNothingSelected ("Nenhum");
    vsCombo.setTooltip (utf8 (u8"VS de Meus VS's que corresponde a esta cifra"));
    vsCombo.onChange = [this]
    { vsChanged(); };

    carryButton.setButtonText (utf8 (u8"Levar para as marcações do VS..."));
    carryButton.setTooltip (utf8 (u8"Coloca as notas desta cifra em cima da letra das marcações do VS vinculado (com uma tela "
                                  u8"para conferir antes)"));
    carryButton.setColour (juce::TextButton::buttonColourId, Palette::cyan.withAlpha ((juce::uint8) 76));
    carryButton.onClick = [this]
    { carryToSong(); };

    downButton.setButtonText (utf8 (u8"−½"));
    downButton.setTooltip ("Descer meio tom (todas as notas e o tom)");
    downButton.onClick = [this]
    { transposeBy (-1); };
    upButton.setButtonText (utf8 (u8"+½"));
    upButton.setTooltip ("Subir meio tom (todas as notas e o tom)");
    upButton.onClick = [this]
    { transposeBy (1); };
    smallerButton.setTooltip ("Letra menor");
    smallerButton.onClick = [this]
    { changeFontSize (-2.0f); };
    largerButton.setTooltip ("Letra maior");
    largerButton.onClick = [this]
    { changeFontSize (2.0f); };
    modeButton.onClick = [this]
    { setViewMode (! editMode); };

    for (auto* b : { &downButton, &upButton, &smallerButton, &largerButton, &modeButton })
        b->setColour (juce::TextButton::buttonColourId, neutral);

    fullScreenButton.setColour (juce::TextButton::buttonColourId, Palette::cyan.withAlpha ((juce::uint8) 76));
    fullScreenButton.setTooltip (utf8 (u8"Mostra a cifra na tela inteira (2 colunas quando é grande). Esc fecha"));
    fullScreenButton.onClick = [this]
    { openFullScreen(); };
    saveButton.setColour (juce::TextButton::buttonColourId, Palette::green.withAlpha ((juce::uint8) 204));
    saveButton.onClick = [this]
    { saveChart(); };
    deleteButton.setColour (juce::TextButton::buttonColourId, Palette::red.withAlpha ((juce::uint8) 140));
    deleteButton.onClick = [this]
    { deleteOrDiscard(); };

    chartEditor.setMultiLine (true, false);
    chartEditor.setReturnKeyStartsNewLine (true);
    chartEditor.setScrollbarsShown (true);
    // The same fixed size is used again in setColouredText. The two letter size buttons change the
    // view, not this editor.
    chartEditor.setFont (makeChordFont (17.0f));
    chartEditor.setIndents (12, 10);
    chartEditor.setTextToShowWhenEmpty (utf8 (u8"Cole aqui a cifra copiada de um site (Ctrl+V) ou digite, com as notas na "
                                              u8"linha de cima da letra:\n\nTom: E\n\n[Intro] E  B  C#m  A\n\n[Primeira Parte]\n"
                                              u8"E                  B\nA lua quando brilha\nC#m             A\nFalo de amor..."),
                                        Palette::textMuted);
    chartEditor.onTextChange = [this]
    { chartTextChanged(); };
    // Normalising waits until the editor loses focus, so lines are not rewritten under the caret
    // while someone types.
    chartEditor.onFocusLost = [this]
    { normaliseEditedText(); };

    // setFontSize limits the stored value to 12 to 48, so an odd value in the settings cannot
    // produce an unusable view.
    view.setFontSize ((float) (settings() != nullptr ? settings()->getDoubleValue (settingsKeys::cifraFontSize, 20.0) : 20.0));
    // False because the view is a member of the screen; the viewport must not delete it.
    viewport.setViewedComponent (&view, false);
    viewport.setScrollBarsShown (true, true);

    for (auto* comp : std::initializer_list<juce::Component*> { &titleLabel, &newButton, &searchEditor, &list, &hintLabel })
        addAndMakeVisible (comp);

    // Added without being made visible. showChartInFields and setViewMode decide which of them are
    // seen.
    for (auto* comp : std::initializer_list<juce::Component*> { &nameLabel, &artistLabel, &keyLabel, &vsLabel, &nameEditor, &artistEditor, &keyEditor, &vsCombo, &carryButton, &transposeLabel, &downButton, &upButton, &smallerButton, &largerButton, &modeButton, &fullScreenButton, &saveButton, &deleteButton, &chartEditor, &viewport })
        addChildComponent (comp);

    showChartInFields();
}

CifrasScreen::~CifrasScreen()
{
    fullScreenWindow.reset();
    // The list calls back into this screen as its model, so it is detached before the members are
    // destroyed.
    list.setModel (nullptr);
}

//==============================================================================
void CifrasScreen::refresh()
{
    auto* library = context.library;

    // The fields are the working copy: what was typed before the screen was left is kept, not
    // replaced by the copy last read.
    applyKeyField();
    // Comes after applyKeyField, so a key typed but not yet confirmed has already transposed the
    // text that is read here. Without this read, showChartInFields below would overwrite unsaved
    // typing with old values.
    readFields();

    // A saved chart that has disappeared from the library is closed. A new one is not in the
    // library yet, so it is exempt.
    if (library != nullptr && chartOpen && ! isNew && library->findCifra (editedChart.id) == nullptr)
        closeChart();

    if (library != nullptr && chartOpen && editedChart.songId.isNotEmpty() && library->findSong (editedChart.songId) == nullptr)
        editedChart.songId = {};

    refreshList();
    showChartInFields();
}

// Resets only the state. The widgets still show the old chart until showChartInFields runs, so
// callers have to follow up with it.
void CifrasScreen::closeChart()
{
    unsavedEdits = false;
    chartOpen = false;
    isNew = false;
    editedChart = {};
}

void CifrasScreen::refreshList()
{
    // The query, titles and artists are all put in upper case before comparing, so the search
    // ignores case. An empty query matches every chart.
    const auto query = toUpperPortuguese (searchEditor.getText().trim());
    // These pointers point into library->cifras and serve only within this call. What outlives it
    // is rowIds, which holds ids and so stays usable when the library's vector is changed.
    std::vector<const Cifra*> shown;
    const auto* library = context.library;

    if (library != nullptr)
        for (const auto& chart : library->cifras)
            if (query.isEmpty() || toUpperPortuguese (chart.title).contains (query) || toUpperPortuguese (chart.artist).contains (query))
                shown.push_back (&chart);

    // Stable, so charts with equal titles keep their library order and do not swap places between
    // refreshes.
    std::stable_sort (shown.begin(), shown.end(), [] (const Cifra* a, const Cifra* b)
                      { return naturalLess (a->title, b->title); });

    rowIds.clear();

    for (const auto* chart : shown)
        rowIds.push_back (chart->id);

    {
        // Changing the selection calls selectedRowsChanged, which would treat it as a click and
        // try to open a chart. The flag makes it return at once.
        const juce::ScopedValueSetter<bool> guard (updating, true);
        list.updateContent();
        list.deselectAllRows();

        if (chartOpen)
            for (size_t i = 0; i < rowIds.size(); ++i)
                if (rowIds[i] == editedChart.id)
                {
                    list.selectRow ((int) i, true, true);
                    list.scrollToEnsureRowIsOnscreen ((int) i); // the open chart stays in view
                }
    }

    // The count is that of the whole library, not of the rows left by the search.
    titleLabel.setText ("CIFRAS  (" + juce::String (library != nullptr ? (int) library->cifras.size() : 0) + ")",
                        juce::dontSendNotification);
    list.repaint();
}

int CifrasScreen::getNumRows()
{
    return (int) rowIds.size();
}

void CifrasScreen::paintListBoxItem (int row, juce::Graphics& g, int w, int h, bool selected)
{
    if (row < 0 || row >= (int) rowIds.size() || context.library == nullptr)
        return;

    // Looked up by id on each paint, so a row whose chart has left the library since the last
    // refreshList draws nothing.
    const auto* chart = context.library->findCifra (rowIds[(size_t) row]);

    if (chart == nullptr)
        return;

    if (selected)
    {
        g.setColour (Palette::accent.withAlpha ((juce::uint8) 89));
        g.fillRoundedRectangle (juce::Rectangle<float> (4.0f, 2.0f, (float) w - 8.0f, (float) h - 4.0f), 6.0f);
    }

    auto text = juce::Rectangle<int> (14, 4, w - 28, h - 8);

    // The badge needs a song that still exists, since a stored chart may keep the id of a deleted
    // one. Its space is taken from the right first, so that the title and artist are cut off
    // before it.
    if (chart->songId.isNotEmpty() && context.library->findSong (chart->songId) != nullptr)
    {
        auto slice = text.removeFromRight (juce::jmin (34, text.getWidth()));
        const auto badge = slice.withSizeKeepingCentre (34, 20).toFloat();
        g.setColour (Palette::cyan.withAlpha ((juce::uint8) 64));
        g.fillRoundedRectangle (badge, 4.0f);
        g.setColour (Palette::cyan);
        g.setFont (makeFont (11.0f, juce::Font::bold));
        g.drawText ("VS", badge, juce::Justification::centred, false);
        text.removeFromRight (juce::jmin (6, text.getWidth()));
    }

    auto top = text.removeFromTop (text.getHeight() / 2);
    g.setColour (Palette::text);
    g.setFont (makeFont (15.0f, juce::Font::bold));
    g.drawText (chart->title.isNotEmpty() ? toUpperPortuguese (chart->title) : juce::String ("(SEM NOME)"), top, juce::Justification::bottomLeft, true);

    juce::String second = chart->artist;

    // Gives "ARTIST  ·  Tom E" with both values, and just "Tom E" without an artist.
    if (chart->key.isNotEmpty())
        second << (chart->artist.isNotEmpty() ? utf8 (u8"  ·  ") : juce::String()) << "Tom " << chart->key;

    g.setColour (Palette::textMuted);
    g.setFont (makeFont (12.5f));
    g.drawText (second, text, juce::Justification::topLeft, true);
}

void CifrasScreen::selectedRowsChanged (int row)
{
    // A row of -1 means that nothing is selected. The flag covers selections made by refreshList.
    if (updating || row < 0 || row >= (int) rowIds.size())
        return;

    // A copy, because rowIds may be rebuilt before the discard question is answered.
    const auto id = rowIds[(size_t) row];

    if (chartOpen && id == editedChart.id)
        return;

    confirmDiscardThen ([this, id]
                        { openChart (id); });

    // The list has already moved its highlight to the clicked row. This runs once the click is
    // handled and puts the highlight back on the open chart. If there were no unsaved edits,
    // openChart has already run, the flag is false and nothing happens.
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<CifrasScreen> (this)]
                                     {
        // The question is open or was answered "Não": the open chart stays selected.
        if (safe != nullptr && safe->unsavedEdits)
            safe->refreshList(); });
}

//==============================================================================
void CifrasScreen::confirmDiscardThen (std::function<void()> action)
{
    // With nothing to lose the action runs before this method returns. Otherwise it runs later,
    // from the answer, so callers must not count on it having happened.
    if (! unsavedEdits)
    {
        action();
        return;
    }

    const auto title = editedChart.title.isNotEmpty() ? editedChart.title : juce::String ("cifra nova");
    confirmYesNo ("Cifras", utf8 (u8"Descartar as alterações em ") + quoted (title) + "?", [safe = juce::Component::SafePointer<CifrasScreen> (this), action]
                  {
                      // Tested before the action runs, because the actions passed in capture a
                      // plain `this` that is invalid once the screen is gone.
                      if (safe == nullptr)
                          return;

                      safe->unsavedEdits = false;
                      action(); });
}

void CifrasScreen::newChart()
{
    editedChart = {};
    // The id is fixed now, but the chart enters the library only at its first save. Until then no
    // row matches it and isNew stays true.
    editedChart.id = createUniqueId();
    chartOpen = true;
    isNew = true;
    unsavedEdits = false;
    editMode = true;
    showChartInFields();
    refreshList();

    // Comes after showChartInFields, which makes the editor visible; a component that is not
    // showing cannot take the focus.
    if (chartEditor.isShowing())
        chartEditor.grabKeyboardFocus();
}

void CifrasScreen::openChart (const juce::String& id)
{
    const auto* stored = context.library != nullptr ? context.library->findCifra (id) : nullptr;

    if (stored == nullptr)
        return;

    // A copy, so edits leave the library untouched until saveChart writes them back.
    editedChart = *stored;

    if (editedChart.songId.isNotEmpty() && context.library->findSong (editedChart.songId) == nullptr)
        editedChart.songId = {}; // the linked VS was deleted: the link is dropped here, not in the library

    chartOpen = true;
    isNew = false;
    unsavedEdits = false;
    // A chart without text opens in the editor, since there would be nothing to view. The flags
    // are set before showChartInFields because it reads them.
    editMode = editedChart.text.trim().isEmpty();
    showChartInFields();
    refreshList();
}

void CifrasScreen::showChartInFields()
{
    const juce::ScopedValueSetter<bool> guard (updating, true);
    hintLabel.setVisible (! chartOpen);

    for (auto* c : std::initializer_list<juce::Component*> { &nameLabel, &artistLabel, &keyLabel, &vsLabel, &nameEditor, &artistEditor, &keyEditor, &vsCombo, &carryButton, &transposeLabel, &downButton, &upButton, &modeButton, &saveButton, &deleteButton })
        c->setVisible (chartOpen);

    if (! chartOpen)
    {
        for (auto* c : std::initializer_list<juce::Component*> { &fullScreenButton, &chartEditor, &viewport, &smallerButton, &largerButton })
            c->setVisible (false);

        for (auto* e : { &nameEditor, &artistEditor, &keyEditor })
            e->setText ({}, false);

        setColouredText ({});
        view.setChart ({});

        // Called directly because opening or closing a chart does not change the screen's size, so
        // no layout would follow by itself.
        resized();
        return;
    }

    nameEditor.setText (toUpperPortuguese (editedChart.title), false);
    artistEditor.setText (toUpperPortuguese (editedChart.artist), false);
    keyEditor.setText (keyNameOfChord (editedChart.key), false);
    // The baseline for applyKeyField. It is read back from the field after the key name is
    // normalised, so merely opening a chart never counts as a change of key.
    currentKey = keyEditor.getText();
    // setColouredText restores the caret position it finds, so this makes the chart start at the
    // top instead of at the previous chart's caret.
    chartEditor.setCaretPosition (0);
    setColouredText (normaliseChartText (editedChart.text));
    fullScreenButton.setVisible (true);
    fillVsCombo();
    deleteButton.setButtonText (isNew ? "Descartar" : "Excluir");
    // Passes the flag's own value, which only brings the save button's caption up to date. That
    // way refresh() keeps edits marked as unsaved.
    setDirty (unsavedEdits);
    // Last, because in view mode it copies the text from the editor filled above and fills empty
    // header fields from it.
    setViewMode (editMode);
}

void CifrasScreen::fillVsCombo()
{
    const juce::ScopedValueSetter<bool> guard (updating, true);
    vsCombo.clear (juce::dontSendNotification);
    // Runs parallel to the combo: id 1 is "no VS" and the song at index i has id i + 2. vsChanged
    // relies on the same offset.
    vsSongIds.clear();
    vsCombo.addItem ("Nenhum VS", 1);

    if (context.library != nullptr)
    {
        std::vector<const Song*> songs;

        for (const auto& song : context.library->songs)
            songs.push_back (&song);

        std::stable_sort (songs.begin(), songs.end(), [] (const Song* a, const Song* b)
                          { return naturalLess (a->title, b->title); });

        for (const auto* song : songs)
        {
            vsSongIds.add (song->id);
            // The id has just been added, so size() is 1 for the first song and its item id
            // becomes 2.
            vsCombo.addItem (song->title + (song->artist.isNotEmpty() ? "  -  " + song->artist : juce::String()), vsSongIds.size() + 1);
        }
    }

    const int index = editedChart.songId.isNotEmpty() ? vsSongIds.indexOf (editedChart.songId) : -1;
    // A link whose song is not in the list gives index -1 and shows as item 1.
    vsCombo.setSelectedId (index >= 0 ? index + 2 : 1, juce::dontSendNotification);
    updateCarryButton();
}

void CifrasScreen::updateCarryButton()
{
    carryButton.setEnabled (editedChart.songId.isNotEmpty());
}

void CifrasScreen::vsChanged()
{
    if (updating)
        return;

    const int id = vsCombo.getSelectedId();
    // Ids 0 (nothing selected) and 1 both clear the link. Id 2 reads vsSongIds[0].
    editedChart.songId = id < 2 ? juce::String() : vsSongIds[id - 2];
    setDirty (true);
    updateCarryButton();
}

void CifrasScreen::keyTextChanged()
{
    if (updating)
        return;

    const auto text = keyEditor.getText();
    const auto key = keyNameOfChord (text);

    // The field is rewritten only when normalising changes it, so the caret does not jump on every
    // keystroke. currentKey stays as it is here: on the way to "F#m" the field passes through "F",
    // and that must not transpose the chart.
    if (key != text)
    {
        const juce::ScopedValueSetter<bool> guard (updating, true);
        keyEditor.setText (key, false);
        keyEditor.moveCaretToEnd();
    }

    setDirty (true);
}

void CifrasScreen::applyKeyField()
{
    if (! chartOpen)
        return;

    const auto newKey = keyNameOfChord (keyEditor.getText());

    if (keyEditor.getText() != newKey)
    {
        const juce::ScopedValueSetter<bool> guard (updating, true);
        keyEditor.setText (newKey, false);
    }

    // Makes repeated calls harmless, which lets saving, viewing, refreshing and transposing all
    // start with this method.
    if (newKey == currentKey)
        return;

    // The text moves only when both the old and the new key have a harmonic field. Otherwise, as
    // when a first key is entered for a chart without a valid one, the new key is just recorded
    // below and the chords stay. With E as currentKey and G typed, an E chord becomes G.
    if (! harmonicField (newKey).isEmpty() && ! harmonicField (currentKey).isEmpty())
    {
        // Two names at interval 0 leave the text and its spelling alone. Sharps or flats are
        // chosen by the new key.
        if (const int n = keyInterval (currentKey, newKey); n != 0)
        {
            const juce::ScopedValueSetter<bool> guard (updating, true);
            const auto text = transposeChart (normaliseChartText (chartEditor.getText()), n, keyUsesFlats (newKey));
            setColouredText (text);
        }

        view.setChart (chartEditor.getText());
        fitChartView();
        setDirty (true);
    }

    // Set in every case that gets this far, so the next call measures from the key now shown.
    currentKey = newKey;
}

void CifrasScreen::transposeBy (int n)
{
    if (! chartOpen)
        return;

    // The order matters: a pending key change is applied to the text first, then loose typing is
    // normalised, and only then does readFields copy the result into editedChart, which is
    // transposed below.
    applyKeyField();
    normaliseEditedText();
    readFields();

    // A key written in the chart ("Tom:") counts; one guessed from the first chord does not.
    juce::String key = editedChart.key;

    if (key.isEmpty())
        if (const auto parsed = parsePastedChart (editedChart.text); ! parsed.keyGuessed)
            key = parsed.key;

    const auto newKey = transposeKey (key, n);
    // With a known key, its own spelling decides. Without one the direction does: down gives
    // flats, up gives sharps.
    const bool flats = newKey.isNotEmpty() ? keyUsesFlats (newKey) : n < 0;
    editedChart.text = transposeChart (editedChart.text, n, flats);

    {
        const juce::ScopedValueSetter<bool> guard (updating, true);
        setColouredText (editedChart.text);

        if (newKey.isNotEmpty())
            keyEditor.setText (newKey, false);

        // The text has already been moved, so the baseline moves with it. Otherwise the key field
        // losing focus would transpose the chart a second time.
        currentKey = keyEditor.getText();
    }

    view.setChart (editedChart.text);
    fitChartView();
    setDirty (true);
}

void CifrasScreen::chartTextChanged()
{
    if (updating)
        return;

    const auto text = chartEditor.getText();

    // TextEditor reports changes through a posted message, so the report of a fill by
    // setColouredText can arrive after updating has been reset. Comparing the text filters those
    // out.
    if (text == lastAppliedText)
        return;

    setDirty (true);
    const int n = text.length();

    // Growth is measured since the last report or fill: from 120 to 170 characters is 50 and
    // counts as a paste, while ordinary typing adds one or a few at a time. Deletions give a
    // negative number.
    if (n - lastTextLength > 40) // a paste or a large insertion
    {
        // Deferred so the editor finishes its own change before its whole content is replaced. The
        // screen may be gone by then, hence the SafePointer.
        juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<CifrasScreen> (this)]
                                         {
            if (safe == nullptr)
                return;

            safe->normaliseEditedText();
            safe->fillHeaderFields();
            juce::String title, artist, key;
            keyFromChartText (safe->chartEditor.getText(), title, artist, key);

            // Unlike fillHeaderFields, this replaces a key that is already in the field, since
            // pasted text brings its own. currentKey is set with it because the text is already in
            // that key and must not be transposed into it.
            if (key.isNotEmpty())
            {
                const juce::ScopedValueSetter<bool> guard (safe->updating, true);
                safe->keyEditor.setText (key, false);
                safe->currentKey = key;
            } });
    }

    lastTextLength = n;
}

void CifrasScreen::normaliseEditedText()
{
    // Text that is still what was last applied is skipped, so calls before saving, viewing or
    // transposing do not needlessly refill the editor.
    if (chartOpen && chartEditor.getText() != lastAppliedText)
        setColouredText (normaliseChartText (chartEditor.getText()));
}

// Replaces the editor's content line by line, because an inserted piece takes the text colour set
// at that moment. It finishes by recording what was applied, which is how chartTextChanged and
// normaliseEditedText recognise text that did not come from the user.
void CifrasScreen::setColouredText (const juce::String& text)
{
    const juce::ScopedValueSetter<bool> guard (updating, true);
    const int caret = chartEditor.getCaretPosition();

    // Read-only while filling, so the lines do not land in the undo history.
    const bool wasReadOnly = chartEditor.isReadOnly();
    chartEditor.setReadOnly (true);
    chartEditor.clear();
    chartEditor.setFont (makeChordFont (17.0f));

    juce::StringArray lines;
    lines.addLines (text);

    for (int i = 0; i < lines.size(); ++i)
    {
        juce::Colour colour = Palette::text;

        switch (chartLineKind (lines[i]))
        {
            case ChartLineKind::ChordLine:
                colour = Palette::cyan;
                break;
            case ChartLineKind::LabelledChords:
                colour = CifraView::sectionLabelColour();
                break;
            case ChartLineKind::Tablature:
            case ChartLineKind::Header:
                colour = Palette::textMuted;
                break;
            case ChartLineKind::Blank:
            case ChartLineKind::Text:
                break;
        }

        chartEditor.setColour (juce::TextEditor::textColourId, colour);
        // The last line gets no line break, or the text would grow by an empty line on each fill.
        chartEditor.insertTextAtCaret (i + 1 < lines.size() ? lines[i] + "\n" : lines[i]);
    }

    // Back to the ordinary colour, or text typed next would take that of the chart's last line.
    chartEditor.setColour (juce::TextEditor::textColourId, Palette::text);
    chartEditor.setReadOnly (wasReadOnly);
    // Read back from the editor instead of copied from the argument, so later comparisons set
    // editor text against editor text even if it altered something on insertion.
    lastAppliedText = chartEditor.getText();
    lastTextLength = lastAppliedText.length();
    // The caret keeps its character position, not its place in the words, and is limited in case
    // the new text is shorter.
    chartEditor.setCaretPosition (juce::jmin (caret, lastTextLength));
}

void CifrasScreen::fillHeaderFields()
{
    juce::String title, artist, key;
    keyFromChartText (chartEditor.getText(), title, artist, key);
    const juce::ScopedValueSetter<bool> guard (updating, true);

    // Fields that already hold something are left alone, so what the user typed wins over what the
    // chart says.
    if (nameEditor.getText().trim().isEmpty() && title.isNotEmpty())
        nameEditor.setText (toUpperPortuguese (title), false);

    if (artistEditor.getText().trim().isEmpty() && artist.isNotEmpty())
        artistEditor.setText (toUpperPortuguese (artist), false);

    if (keyEditor.getText().trim().isEmpty() && key.isNotEmpty())
    {
        keyEditor.setText (key, false);
        // The key was found in the text itself, so the text is already in it. Leaving currentKey
        // empty would make the next applyKeyField see a change.
        currentKey = key;
    }
}

void CifrasScreen::readFields()
{
    if (! chartOpen)
        return;

    editedChart.title = nameEditor.getText().trim();
    editedChart.artist = artistEditor.getText().trim();
    editedChart.key = keyEditor.getText().trim();
    // Only the end is trimmed. Spaces at the start place the first chord over its syllable and
    // must survive.
    editedChart.text = chartEditor.getText().trimEnd();
}

void CifrasScreen::setViewMode (bool shouldEdit)
{
    // Recorded even with no chart open, but the widgets are switched only when there is one.
    editMode = shouldEdit;

    if (! chartOpen)
        return;

    if (! editMode)
    {
        // The view shows a copy of the editor's text, so a pending key, loose typing and empty
        // header fields are settled before that copy is made.
        applyKeyField();
        normaliseEditedText();
        fillHeaderFields();
        view.setChart (chartEditor.getText());
        fitChartView();
    }

    chartEditor.setVisible (editMode);
    viewport.setVisible (! editMode);
    smallerButton.setVisible (! editMode);
    largerButton.setVisible (! editMode);
    modeButton.setButtonText (editMode ? "Ver cifra" : "Editar texto");
    modeButton.setTooltip (editMode ? "Mostra a cifra com as notas coloridas" : "Edita o texto da cifra (ou cola outra)");
    // The letter size buttons take up room only in view mode, so the toolbar has to be laid out
    // again.
    resized();
}

void CifrasScreen::fitChartView()
{
    const auto content = view.contentSize();
    // The view is at least as large as the visible area, so its background leaves no gaps. Content
    // of 300 by 900 in a visible area of 600 by 500 gives 600 by 900, which scrolls only
    // vertically.
    view.setSize (juce::jmax (content.x, viewport.getMaximumVisibleWidth()), juce::jmax (content.y, viewport.getMaximumVisibleHeight()));
}

void CifrasScreen::changeFontSize (float delta)
{
    view.setFontSize (view.getFontSize() + delta);

    // The size is read back from the view, so the limited value is stored: at 48 the larger button
    // stores 48, not 50.
    if (settings() != nullptr)
        settings()->setValue (settingsKeys::cifraFontSize, (double) view.getFontSize());

    fitChartView();
}

void CifrasScreen::setDirty (bool dirty)
{
    unsavedEdits = dirty;
    saveButton.setButtonText (dirty ? "Salvar *" : "Salvar");
}

//==============================================================================
bool CifrasScreen::saveChart()
{
    // True means that nothing is left to save, which holds with no chart open. False means that
    // the chart was not stored and the edits are still on the screen.
    if (! chartOpen)
        return true;

    // The same settling steps as before viewing, with readFields last so that editedChart receives
    // their results.
    applyKeyField();
    normaliseEditedText();
    fillHeaderFields();
    readFields();

    if (editedChart.title.isEmpty())
    {
        showMessageBox ("Cifras", utf8 (u8"Dê um nome para a cifra (NOME DA MÚSICA) antes de salvar."));

        if (nameEditor.isShowing())
            nameEditor.grabKeyboardFocus();

        return false;
    }

    auto* library = context.library;

    if (library == nullptr)
        return false;

    editedChart.updated = juce::Time::currentTimeMillis();

    // A full copy of the charts, taken before the change, so a failed save can be undone in
    // memory.
    const auto before = library->cifras;

    // The id decides: a known one is overwritten in place, an unknown one is appended.
    if (auto* stored = library->findCifra (editedChart.id))
        *stored = editedChart;
    else
        library->cifras.push_back (editedChart);

    if (! library->save())
    {
        // The file still holds the old state: so does memory, or a chart discarded later would
        // come back with the next save of anything else. The edits stay on the screen.
        library->cifras = before;
        showMessageBox ("Cifras", utf8 (u8"Não foi possível salvar a cifra (biblioteca: ") + library->file.getFullPathName() + ").");
        return false;
    }

    // Remembered before the flag is cleared, since the offer to link a song further down is made
    // only on a chart's first save.
    const bool wasNew = isNew;
    isNew = false;
    setDirty (false);
    deleteButton.setButtonText ("Excluir");
    refreshList();

    if (! editMode)
    {
        view.setChart (editedChart.text);
        fitChartView();
    }

    if (wasNew && editedChart.songId.isEmpty())
    {
        for (const auto& song : library->songs)
        {
            if (song.title.trim().equalsIgnoreCase (editedChart.title))
            {
                // Copied because the answer comes later, when the reference into library->songs
                // may no longer hold. The break below ends the search at the first song with this
                // title, so one question at most is asked.
                const auto songId = song.id;
                confirmYesNo ("Cifras", utf8 (u8"Há um VS com o mesmo nome (") + quoted (song.title) + "). Vincular esta cifra a ele?", [safe = juce::Component::SafePointer<CifrasScreen> (this), songId]
                              {
                                  if (safe == nullptr)
                                      return;

                                  safe->editedChart.songId = songId;
                                  safe->fillVsCombo();
                                  // Saves again to store the link. isNew is false by now, so this
                                  // second save does not ask again.
                                  safe->saveChart(); });
                break;
            }
        }
    }

    return true;
}

void CifrasScreen::discardChanges()
{
    if (! unsavedEdits)
        return;

    // Asks nothing and drops the edits at once. A new chart is closed, while a saved one is copied
    // again from the library, without its link if that song is gone.
    unsavedEdits = false;

    if (isNew)
    {
        closeChart();
    }
    else if (const auto* stored = context.library != nullptr ? context.library->findCifra (editedChart.id) : nullptr)
    {
        editedChart = *stored;

        if (editedChart.songId.isNotEmpty() && context.library->findSong (editedChart.songId) == nullptr)
            editedChart.songId = {};
    }

    showChartInFields();
}

void CifrasScreen::deleteOrDiscard()
{
    if (! chartOpen)
        return;

    if (isNew)
    {
        // A new chart is not in the library, so there is nothing to erase or save. The question
        // appears only if something was edited.
        confirmDiscardThen ([this]
                            {
            closeChart();
            showChartInFields();
            refreshList(); });
        return;
    }

    confirmYesNo ("Excluir cifra",
                  "Excluir a cifra " + quoted (editedChart.title) + utf8 (u8"?\n\nO VS vinculado não é apagado (as notas que já foram levadas para as marcações continuam lá)."),
                  [safe = juce::Component::SafePointer<CifrasScreen> (this)]
                  {
                      if (safe == nullptr || safe->context.library == nullptr)
                          return;

                      auto& library = *safe->context.library;
                      // Kept so the list of charts can be put back whole, in its old order, if
                      // saving fails.
                      const auto before = library.cifras;
                      const auto id = safe->editedChart.id;
                      library.cifras.erase (std::remove_if (library.cifras.begin(), library.cifras.end(), [&id] (const Cifra& c)
                                                            { return c.id == id; }),
                                            library.cifras.end());

                      if (! library.save())
                      {
                          // The file still holds the chart: keep it in memory too, open as it was.
                          library.cifras = before;
                          showMessageBox ("Cifras", utf8 (u8"Não foi possível salvar a cifra (biblioteca: ") + library.file.getFullPathName() + ").");
                          return;
                      }

                      // Reached only after a successful save. The state is reset first, then the
                      // fields and the list are redrawn from it.
                      safe->closeChart();
                      safe->showChartInFields();
                      safe->refreshList();
                  });
}

void CifrasScreen::carryToSong()
{
    // Takes the text from the editor, so edits that have not been saved are carried over too.
    readFields();
    auto* library = context.library;
    const Song* song = library != nullptr && editedChart.songId.isNotEmpty() ? library->findSong (editedChart.songId) : nullptr;

    if (song == nullptr)
    {
        showMessageBox ("Cifras", "Escolha primeiro o VS vinculado.");
        return;
    }

    if (song->markers.empty())
    {
        showMessageBox ("Cifras", "O VS " + quoted (song->title) + utf8 (u8" ainda não tem marcações.\n\nEm Meus VS's, edite o VS e crie as marcações (Intro, "
                                                                         u8"Verso, Refrão, Solo...) em \"Marcações e letra\". Depois volte aqui e leve a "
                                                                         u8"cifra para elas."));
        return;
    }

    if (editedChart.text.trim().isEmpty())
    {
        showMessageBox ("Cifras", utf8 (u8"A cifra está vazia."));
        return;
    }

    if (! context.openPasteDialog)
        return;

    // Only the id is kept. The library can change while the dialog is open, so the song is looked
    // up again when the result arrives.
    const auto songId = song->id;
    context.openPasteDialog (
        song->key, song->markers, [safe = juce::Component::SafePointer<CifrasScreen> (this), songId] (std::vector<Marker> result)
        {
                                 if (safe == nullptr || safe->context.library == nullptr)
                                     return;

                                 auto& lib = *safe->context.library;
                                 auto* target = lib.findSong (songId);

                                 if (target == nullptr)
                                     return;

                                 // Results are matched to the song's present markers by id.
                                 // Chords, part chords and lyrics are copied and the marker's
                                 // other values stay; a result whose marker no longer exists is
                                 // ignored.
                                 for (const auto& changed : result)
                                     for (auto& marker : target->markers)
                                         if (marker.id == changed.id)
                                         {
                                             marker.chords = changed.chords;
                                             marker.partChords = changed.partChords;
                                             marker.lyrics = changed.lyrics;
                                         }

                                 if (! lib.save())
                                 {
                                     showMessageBox ("Cifras", utf8 (u8"Não foi possível salvar o VS."));
                                     return;
                                 }

                                 // Tells the rest of the program only after the save has
                                 // succeeded. The callback is optional.
                                 if (safe->context.songChanged)
                                     safe->context.songChanged (songId);

                                 showMessageBox ("Cifras", utf8 (u8"Pronto! As notas foram para as marcações de ") + quoted (target->title)
                                                               + utf8 (u8".\n\nNo Palco, abra \"Letra no monitor\" e clique em "
                                                                       u8"\"Mostrar cifra\" para ver.")); },
        editedChart.text,
        "Levar a cifra para o VS " + quoted (song->title));
}

void CifrasScreen::openFullScreen()
{
    if (! chartOpen)
        return;

    applyKeyField();
    normaliseEditedText();

    if (chartEditor.getText().trim().isEmpty())
    {
        showMessageBox ("Cifras", utf8 (u8"A cifra está vazia."));
        return;
    }

    fullScreenWindow.reset();
    // Receives the text as it stands in the editor, saved or not. The window is given that text
    // once here, so later edits need a new call.
    fullScreenWindow = openChartWindow (nameEditor.getText(), keyEditor.getText(), chartEditor.getText(), settings(), [safe = juce::Component::SafePointer<CifrasScreen> (this)]
                                        {
                                            if (safe != nullptr)
                                                safe->fullScreenWindow.reset(); });
}

//==============================================================================
void CifrasScreen::paint (juce::Graphics& g)
{
    g.fillAll (Palette::background);
}

void CifrasScreen::resized()
{
    // Each remove call cuts a strip off the remaining rectangle, so the order of these calls is
    // the layout.
    auto area = getLocalBounds().withTrimmedLeft (20).withTrimmedRight (20).withTrimmedTop (16).withTrimmedBottom (16);
    auto left = area.removeFromLeft (juce::jmin (330, area.getWidth()));
    titleLabel.setBounds (left.removeFromTop (20));
    left.removeFromTop (4);
    newButton.setBounds (left.removeFromTop (38));
    left.removeFromTop (8);
    searchEditor.setBounds (left.removeFromTop (34));
    left.removeFromTop (8);
    list.setBounds (left);

    area.removeFromLeft (juce::jmin (20, area.getWidth()));
    hintLabel.setBounds (area.withSizeKeepingCentre (juce::jmin (560, area.getWidth()), juce::jmin (200, area.getHeight())));

    if (! chartOpen)
        return;

    const int w = area.getWidth();
    const int artistWidth = juce::jmax (160, w / 4);
    // The 114 is two gaps of 12 and 90 for the key field, which takes what is left. At w = 900 the
    // artist gets 225, the name 561 and the key 90.
    const int nameWidth = juce::jmax (0, w - artistWidth - 114);

    auto labels = area.removeFromTop (18);
    auto editors = area.removeFromTop (36);
    nameLabel.setBounds (labels.removeFromLeft (nameWidth));
    nameEditor.setBounds (editors.removeFromLeft (nameWidth));
    labels.removeFromLeft (12);
    editors.removeFromLeft (12);
    artistLabel.setBounds (labels.removeFromLeft (artistWidth));
    artistEditor.setBounds (editors.removeFromLeft (artistWidth));
    labels.removeFromLeft (12);
    editors.removeFromLeft (12);
    keyLabel.setBounds (labels);
    keyEditor.setBounds (editors);

    area.removeFromTop (10);
    vsLabel.setBounds (area.removeFromTop (18));
    auto vsRow = area.removeFromTop (34);
    // Taken from the right before the combo is placed, so the combo absorbs any change in width.
    carryButton.setBounds (vsRow.removeFromRight (280));
    vsRow.removeFromRight (10);
    vsCombo.setBounds (vsRow);

    area.removeFromTop (12);
    auto tools = area.removeFromTop (36);
    transposeLabel.setBounds (tools.removeFromLeft (80));
    downButton.setBounds (tools.removeFromLeft (48));
    tools.removeFromLeft (6);
    upButton.setBounds (tools.removeFromLeft (48));
    tools.removeFromLeft (20);

    // In edit mode these buttons are hidden and reserve no room, so the mode button moves left.
    if (! editMode)
    {
        smallerButton.setBounds (tools.removeFromLeft (44));
        tools.removeFromLeft (6);
        largerButton.setBounds (tools.removeFromLeft (44));
        tools.removeFromLeft (20);
    }

    modeButton.setBounds (tools.removeFromLeft (130));
    tools.removeFromLeft (6);
    fullScreenButton.setBounds (tools.removeFromLeft (120));
    deleteButton.setBounds (tools.removeFromRight (110));
    tools.removeFromRight (10);
    saveButton.setBounds (tools.removeFromRight (130));

    area.removeFromTop (10);
    // The editor and the viewport share one area, as setViewMode shows one or the other.
    chartEditor.setBounds (area);
    viewport.setBounds (area);
    // Must follow viewport.setBounds, because the view's minimum size comes from the viewport's
    // new visible area.
    fitChartView();
}

} // namespace tra
