/*
 * Edits the emphasis regions of one sub-track directly inside the caller's Song, which is borrowed
 * from open() until close(). Each access goes through regions(), which finds the vector again from
 * the song pointer and two indices, so there is no second copy to keep in step. Typed fields and
 * sliders write through applyFields(), while mouse drags change the region in WaveView and are
 * published on release; both paths end in handOver(), which gives the engine a snapshot and then
 * calls onChange. The selected index ties the list, the fields and the waveform together, and the
 * listUpdating and fieldsUpdating flags stop programmatic updates from coming back as user edits.
 */
#include "trilhora/editor/RegionEditor.h"
#include "common/util/ExactlyEqual.h"

#include "trilhora/audio/AudioEngine.h"
#include "trilhora/model/Helpers.h"
#include "trilhora/model/Instruments.h"
#include "trilhora/ui/Dialogs.h"
#include "trilhora/ui/FontShim.h"
#include "trilhora/ui/Palette.h"
#include "trilhora/ui/TraLookAndFeel.h"
#include "trilhora/ui/UpperCaseFilter.h"

#include <cmath>

namespace tra
{

namespace
{
const juce::Colour gridColour { 0xff262c3b };

// A gain of exactly 0 dB counts as a boost and is yellow; only negative gains are red.
juce::Colour regionColour (const Region& r)
{
    return r.gainDb >= 0.0f ? Palette::yellow : Palette::red;
}

// Lets keyPressed() ignore combinations such as Ctrl+Space or Shift+Delete, so they stay available
// to other key handlers.
bool isPlainKey (const juce::KeyPress& key)
{
    const auto m = key.getModifiers();
    return ! m.isShiftDown() && ! m.isCtrlDown() && ! m.isAltDown() && ! m.isCommandDown();
}
} // namespace

//==============================================================================
RegionEditor::RegionEditor (AppContext& c) :
    context (c),
    thumbnail (512, c.engine->getFormatManager(), thumbnailCache),
    doneButton (IconButton::back, Palette::accent, utf8 (u8"Volta para o template. Lembre de clicar em \"Salvar template\" para gravar as regiões no preset.")),
    listenButton (IconButton::play, Palette::green, utf8 (u8"Ouve esta sub-faixa a partir do cursor (Espaço). A prévia sai na saída principal.")),
    wave (*this),
    playRegionButton (IconButton::play, Palette::control, utf8 (u8"Toca a partir de 2 s antes da região")),
    deleteButton (IconButton::remove, Palette::control, {})
{
    setLabelFont (titleLabel, 24.0f, 1, Palette::text, juce::Justification::centredLeft);
    setLabelFont (fileLabel, 13.0f, 0, Palette::textMuted, juce::Justification::centredLeft);
    setLabelFont (hintLabel, 13.0f, 0, Palette::textMuted, juce::Justification::centredLeft);
    hintLabel.setText (utf8 (u8"Arraste na forma de onda para marcar um trecho (solo, efeito). Arraste as bordas para ajustar ou o meio para mover. Roda = rolar, Ctrl + roda = zoom, duplo clique = ouvir dali, Delete = excluir região."),
                       juce::dontSendNotification);

    for (auto [label, text] : { std::pair<juce::Label*, const char*> { &selectedCaption, u8"REGIÃO SELECIONADA" },
                                { &listCaption, u8"REGIÕES DESTA SUB-FAIXA" } })
    {
        setLabelFont (*label, 13.0f, 1, Palette::textMuted, juce::Justification::centredLeft);
        label->setText (utf8 (text), juce::dontSendNotification);
    }

    for (auto [label, text] : { std::pair<juce::Label*, const char*> { &nameCaption, "NOME" }, { &startCaption, u8"INÍCIO (m:ss.s)" }, { &endCaption, "FIM (m:ss.s)" }, { &gainCaption, u8"GANHO NA REGIÃO" }, { &fadeCaption, u8"FADE (entrada/saída)" } })
    {
        setLabelFont (*label, 12.0f, 1, Palette::textMuted, juce::Justification::centredLeft);
        label->setText (utf8 (text), juce::dontSendNotification);
    }

    doneButton.setLabel ("Concluir");
    listenButton.setLabel ("Ouvir");
    playRegionButton.setLabel (utf8 (u8"Ouvir região"));
    deleteButton.setLabel (utf8 (u8"Excluir região"));

    snapButton.setButtonText ("Encaixar no tempo (BPM)");
    // Snapping starts switched on. The state is set silently because onClick has nothing to do at
    // this point.
    snapButton.setToggleState (true, juce::dontSendNotification);
    snapButton.setTooltip (utf8 (u8"As bordas das regiões encaixam nos tempos da música, de acordo com o BPM"));
    showAllButton.setButtonText ("Ver tudo");

    for (auto* field : { &nameField, &startField, &endField })
    {
        field->setFont (makeFont (15.0f));
        field->setIndents (10, 7);
    }

    installUpperCaseFilter (nameField);
    // The filter admits both the point and the comma as decimal mark, next to the colon between
    // minutes and seconds. It limits characters only; whether the times make sense is checked in
    // applyFields().
    startField.setInputRestrictions (10, "0123456789:.,");
    endField.setInputRestrictions (10, "0123456789:.,");

    // The lower end, -30 dB, is also the value gainFromText() returns for "mudo", so the two must
    // change together.
    gainSlider.setRange (-30.0, 12.0, 0.5);
    gainSlider.setColour (juce::Slider::trackColourId, Palette::yellow);
    // Besides a double click, a single click with Alt held returns the slider to 0 dB.
    gainSlider.setDoubleClickReturnValue (true, 0.0, juce::ModifierKeys::altModifier);
    gainSlider.textFromValueFunction = [] (double v)
    { return gainText (v); };
    gainSlider.valueFromTextFunction = [] (const juce::String& t)
    { return gainFromText (t); };
    gainSlider.setTextBoxStyle (juce::Slider::TextBoxRight, false, 80, 24);

    fadeSlider.setRange (0.0, 2000.0, 10.0);
    fadeSlider.setColour (juce::Slider::trackColourId, Palette::cyan);
    fadeSlider.setDoubleClickReturnValue (true, 80.0, juce::ModifierKeys::altModifier);
    fadeSlider.textFromValueFunction = [] (double v)
    { return juce::String (juce::roundToInt (v)) + " ms"; };
    // getIntValue() reads the leading digits and ignores the rest, so the "120 ms" produced above
    // is read back as 120.
    fadeSlider.valueFromTextFunction = [] (const juce::String& t)
    { return (double) t.trim().getIntValue(); };
    fadeSlider.setTextBoxStyle (juce::Slider::TextBoxRight, false, 80, 24);

    setLabelFont (noSelectionLabel, 14.0f, 0, Palette::textMuted, juce::Justification::centred);
    noSelectionLabel.setText (utf8 (u8"Nenhuma região selecionada.\nArraste na forma de onda para criar uma."), juce::dontSendNotification);

    list.setModel (this);
    list.setRowHeight (44);
    list.setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);

    for (auto* comp : std::initializer_list<juce::Component*> { &titleLabel, &fileLabel, &hintLabel, &selectedCaption, &listCaption, &doneButton, &listenButton, &snapButton, &showAllButton, &wave, &nameCaption, &startCaption, &endCaption, &gainCaption, &fadeCaption, &nameField, &startField, &endField, &gainSlider, &fadeSlider, &playRegionButton, &deleteButton, &noSelectionLabel, &list })
        addAndMakeVisible (comp);

    doneButton.onClick = [this]
    { close(); };
    listenButton.onClick = [this]
    { togglePreview(); };
    showAllButton.onClick = [this]
    { showAll(); };
    playRegionButton.onClick = [this]
    { previewRegion(); };
    deleteButton.onClick = [this]
    { deleteSelected(); };
    // Toggling the snap affects later drags only; regions already placed keep their times.
    snapButton.onClick = [this]
    { wave.repaint(); };

    // The name is stored at each keystroke. fillFields() writes this field without notification,
    // so showing another region does not trigger a store.
    nameField.onTextChange = [this]
    { applyFields(); };

    // Times are committed on Return or when the field loses focus, because a half-typed time is
    // often a valid but wrong one. After a focus loss fillFields() also rewrites the text from the
    // stored region, so a rejected entry reverts to the last good time.
    for (auto* field : { &startField, &endField })
    {
        field->onReturnKey = [this]
        {
            applyFields();
            fillFields();
        };
        field->onFocusLost = field->onReturnKey;
    }

    gainSlider.onValueChange = [this]
    { applyFields(); };
    fadeSlider.onValueChange = [this]
    { applyFields(); };

    // The thumbnail reads its file in the background and announces progress through this listener,
    // which refits and repaints the view.
    thumbnail.addChangeListener (this);
    setWantsKeyboardFocus (true);
    // Visibility doubles as the "editor is open" flag for close() and the destructor, so the
    // component has to start hidden.
    setVisible (false);
}

// The list and the thumbnail hold pointers back to this object and are detached before the members
// go. The engine is touched only if the editor is still open, since close() has already stopped
// the preview otherwise; the engine must therefore outlive an open editor.
RegionEditor::~RegionEditor()
{
    list.setModel (nullptr);
    thumbnail.removeChangeListener (this);
    stopTimer();

    if (isVisible())
        context.engine->stopPreview();
}

//==============================================================================
std::vector<Region>& RegionEditor::regions()
{
    static std::vector<Region> empty;
    empty.clear();

    // Both indices are checked at each call because the song's tracks and subs may have changed
    // since open(). Callers should not keep the returned reference beyond the current operation.
    if (song != nullptr && juce::isPositiveAndBelow (trackIndex, (int) song->tracks.size()))
    {
        auto& track = song->tracks[(size_t) trackIndex];

        if (juce::isPositiveAndBelow (subIndex, (int) track.subs.size()))
            return track.subs[(size_t) subIndex].regions;
    }

    return empty;
}

// Read-only counterpart of regions() with the same checks; it returns nullptr when the song or
// either index is not valid.
const Sub* RegionEditor::getSub() const
{
    if (song != nullptr && juce::isPositiveAndBelow (trackIndex, (int) song->tracks.size()))
    {
        auto& track = song->tracks[(size_t) trackIndex];

        if (juce::isPositiveAndBelow (subIndex, (int) track.subs.size()))
            return &track.subs[(size_t) subIndex];
    }

    return nullptr;
}

// The thumbnail's length wins once it is known, and the song's duration fills in until then or
// when there is no file. The floor of 1 second keeps the view length above zero, which xOf() needs
// because it divides by it.
double RegionEditor::getTotalLength() const
{
    double total = thumbnail.getTotalLength();

    if (total <= 0.0 && song != nullptr)
        total = song->durationSec;

    return juce::jmax (1.0, total);
}

// Rounds to the nearest beat of a grid that begins at the click offset, not at zero. With 120 BPM
// and an offset of 100 ms a beat is 0.5 s, so 1.30 s gives (1.30 - 0.10) / 0.5 = 2.4, rounds to 2
// beats and returns 1.10 s. The result is kept inside the file. With the button off, no song or no
// BPM, the time comes back unchanged.
double RegionEditor::snap (double t) const
{
    if (! snapButton.getToggleState() || song == nullptr || song->bpm <= 0.0)
        return t;

    const double beat = 60.0 / song->bpm;
    const double offset = song->clickOffsetMs / 1000.0;
    const double snapped = std::round ((t - offset) / beat) * beat + offset; // std::round: half away from zero
    return juce::jlimit (0.0, getTotalLength(), snapped);
}

juce::String RegionEditor::gainText (double gainDb)
{
    return formatDecibels ((float) gainDb);
}

// Accepts what a user may type as well as the slider's own text: "-3,5 dB" becomes "-3.5 dB" and
// is read as -3.5, the unit being ignored. Text that holds no number gives 0 dB.
double RegionEditor::gainFromText (const juce::String& text)
{
    if (text.containsIgnoreCase ("mudo"))
        return -30.0;

    return text.trim().replaceCharacter (',', '.').getDoubleValue();
}

//==============================================================================
void RegionEditor::open (Song* newSong, int t, int s, std::function<void()> changed, std::function<void()> closed)
{
    // The song is not copied: edits land in it at once, so the caller must keep it alive and in
    // place until close() has run.
    song = newSong;
    trackIndex = t;
    subIndex = s;
    onChange = std::move (changed);
    onClose = std::move (closed);
    // Indices and cursor from the previous sub-track mean nothing here, so both are reset before
    // anything reads them.
    selected = -1;
    cursor = 0.0;

    const auto* sub = getSub();
    juce::String trackName = song != nullptr && juce::isPositiveAndBelow (t, (int) song->tracks.size()) ? song->tracks[(size_t) t].name : juce::String();
    titleLabel.setText (utf8 (u8"Regiões de ênfase:  ") + trackName + "  /  " + (sub != nullptr ? sub->name : juce::String()),
                        juce::dontSendNotification);
    fileLabel.setText (sub != nullptr && sub->file.isNotEmpty() ? sub->file : juce::String ("(sem arquivo)"), juce::dontSendNotification);

    // juce::File expects an absolute path, so a relative or empty one is turned into an empty
    // File, which then fails existsAsFile().
    const juce::File file = sub != nullptr && juce::File::isAbsolutePath (sub->file) ? juce::File (sub->file) : juce::File();

    // The thumbnail takes ownership of the new source. Clearing it in the other case keeps the
    // previous sub-track's waveform from staying on screen.
    if (file.existsAsFile())
        thumbnail.setSource (new juce::FileInputSource (file));
    else
        thumbnail.clear();

    // This puts the stored regions in start order. It must come after the song and indices are
    // set, and showAll() after the thumbnail has its source, since the total length depends on it.
    sortAndReselect();
    showAll();
    list.updateContent();
    fillFields();

    // About 30 ticks a second, enough for a smooth play head.
    startTimer (33);
    setVisible (true);
    toFront (true);

    // JUCE requires a component to be on screen before it may take the keyboard focus.
    if (isShowing())
        grabKeyboardFocus();
}

// Returning early when hidden means onClose runs once for each open(), even if the button and
// Escape both ask for it.
void RegionEditor::close()
{
    if (! isVisible())
        return;

    context.engine->stopPreview();
    stopTimer();
    setVisible (false);
    thumbnail.clear();
    // With the pointer cleared, regions() yields the empty vector, so a late paint or list query
    // no longer reaches the caller's song.
    song = nullptr;
    trackIndex = -1;
    // The callback is copied to a local and called last, because it may call open() again and
    // thereby replace onClose while it is still running.
    auto callback = onClose;

    if (callback)
        callback();
}

void RegionEditor::showAll()
{
    wave.viewStart = 0.0;
    wave.visibleLength = getTotalLength();
    wave.repaint();
}

void RegionEditor::changeListenerCallback (juce::ChangeBroadcaster*)
{
    const double total = getTotalLength();

    // Refits the view as the length becomes known, for instance from the song's 180 s to a file of
    // 183.2 s. A view scrolled away from the start is left where the user put it.
    if (common::exactlyEqual (wave.viewStart, 0.0) && (wave.visibleLength < minimumZoomSeconds || std::abs (wave.visibleLength - total) > 0.5))
        showAll();

    wave.repaint();
}

void RegionEditor::selectRegion (int index)
{
    auto& list_ = regions();

    // An index out of range is treated as "nothing selected", so callers can pass -1 or a stale
    // row.
    if (! juce::isPositiveAndBelow (index, (int) list_.size()))
        index = -1;

    selected = index;
    {
        // Selecting a row makes the list call selectedRowsChanged() immediately; the guard keeps
        // that from entering this method again.
        const juce::ScopedValueSetter<bool> guard (listUpdating, true);

        if (index >= 0)
            list.selectRow (index);
        else
            list.deselectAllRows();
    }

    fillFields();
    wave.repaint();
}

// Sorting moves regions to other indices, so the selection is remembered by id and looked up again
// afterwards. Two regions with the same start keep their relative order because the sort is
// stable. A region with an empty id cannot be found again and loses the selection.
void RegionEditor::sortAndReselect()
{
    auto& list_ = regions();
    const auto id = juce::isPositiveAndBelow (selected, (int) list_.size()) ? list_[(size_t) selected].id : juce::String();
    std::stable_sort (list_.begin(), list_.end(), [] (const Region& a, const Region& b)
                      { return a.start < b.start; });

    selected = -1;

    for (int i = 0; i < (int) list_.size(); ++i)
        if (id.isNotEmpty() && list_[(size_t) i].id == id)
            selected = i;

    list.updateContent();
    {
        const juce::ScopedValueSetter<bool> guard (listUpdating, true);

        if (selected >= 0)
            list.selectRow (selected);
        else
            list.deselectAllRows();
    }

    fillFields();
    wave.repaint();
}

// Publishes a finished change. Call it after the vector and the selection are consistent, since
// onChange runs outside code that may read the song.
void RegionEditor::handOver()
{
    // The engine receives its own immutable copy, so later edits to the song's vector do not alter
    // what it holds until the next handOver().
    context.engine->setPreviewRegions (std::make_shared<const std::vector<Region>> (regions()));
    list.updateContent();
    list.repaint();
    wave.repaint();

    if (onChange)
        onChange();
}

void RegionEditor::fillFields()
{
    // While the flag is set applyFields() returns at once, so values being shown are not read back
    // into the region half way through.
    const juce::ScopedValueSetter<bool> guard (fieldsUpdating, true);
    auto& list_ = regions();
    const bool has = juce::isPositiveAndBelow (selected, (int) list_.size());

    for (auto* comp : std::initializer_list<juce::Component*> { &nameCaption, &startCaption, &endCaption, &gainCaption, &fadeCaption, &nameField, &startField, &endField, &gainSlider, &fadeSlider, &playRegionButton, &deleteButton })
        comp->setVisible (has);

    noSelectionLabel.setVisible (! has);

    if (has)
    {
        const auto& r = list_[(size_t) selected];
        // A field with the focus is left alone, because replacing its text would move the caret
        // and disturb typing. The text is compared first so an unchanged field is not rewritten
        // during a drag.
        auto setIfFree = [] (juce::TextEditor& field, const juce::String& text)
        {
            if (! field.hasKeyboardFocus (true) && field.getText() != text)
                field.setText (text, false);
        };

        setIfFree (nameField, toUpperPortuguese (r.name));
        setIfFree (startField, formatTime (r.start));
        setIfFree (endField, formatTime (r.end));
        gainSlider.setValue (r.gainDb, juce::dontSendNotification);
        fadeSlider.setValue (r.fadeMs, juce::dontSendNotification);
    }

    repaint();
}

// Reads all the fields into the selected region, whichever of them changed, and publishes the
// result.
void RegionEditor::applyFields()
{
    auto& list_ = regions();

    if (fieldsUpdating || ! juce::isPositiveAndBelow (selected, (int) list_.size()))
        return;

    auto& r = list_[(size_t) selected];
    r.name = nameField.getText();
    const double s = parseTime (startField.getText());
    const double e = parseTime (endField.getText());

    // Start and end are taken only as a pair and only when they form a non-empty range. From 0:20
    // to 0:10, for example, both old times stay, while the name, gain and fade are still stored.
    if (s >= 0.0 && s < e)
    {
        r.start = s;
        r.end = e;
    }

    r.gainDb = (float) gainSlider.getValue();
    r.fadeMs = fadeSlider.getValue();
    handOver();
}

void RegionEditor::deleteSelected()
{
    auto& list_ = regions();

    if (! juce::isPositiveAndBelow (selected, (int) list_.size()))
        return;

    list_.erase (list_.begin() + selected);
    list.updateContent();
    // The index is dropped before publishing; otherwise it would now point at the region that
    // followed the deleted one.
    selectRegion (-1);
    handOver();
}

//==============================================================================
void RegionEditor::previewFrom (double t)
{
    cursor = t;
    const auto* sub = getSub();
    const juce::File file = sub != nullptr && juce::File::isAbsolutePath (sub->file) ? juce::File (sub->file) : juce::File();

    // A sub-track without an absolute path passes an empty File here, and a false result is
    // reported to the user. The cursor has moved by then either way.
    if (! context.engine->startPreview (file, t, regions()))
        showMessageBox (utf8 (u8"Prévia"), utf8 (u8"Não foi possível abrir o arquivo de áudio desta sub-faixa."));

    wave.repaint();
}

// Stopping does not move the cursor, so pressing Space again starts from the same place.
void RegionEditor::togglePreview()
{
    if (context.engine->isPreviewPlaying())
        context.engine->stopPreview();
    else
        previewFrom (cursor);

    refreshListenButton();
}

void RegionEditor::previewRegion()
{
    auto& list_ = regions();

    // Two seconds of lead-in, cut off at the start of the file: a region at 14 s plays from 12 s,
    // one at 1.5 s from 0.
    if (juce::isPositiveAndBelow (selected, (int) list_.size()))
        previewFrom (juce::jmax (list_[(size_t) selected].start - 2.0, 0.0));
}

void RegionEditor::refreshListenButton()
{
    const bool playing = context.engine->isPreviewPlaying();

    // The timer calls this on every tick, so the button is touched only when the state differs
    // from the one shown. This also catches a preview that ended by itself.
    if (playing != previewShown || listenButton.getLabel().isEmpty())
    {
        previewShown = playing;
        listenButton.setLabel (playing ? "Parar" : "Ouvir");
        listenButton.setIcon (playing ? IconButton::stop : IconButton::play, playing ? Palette::amber : Palette::green);
    }
}

void RegionEditor::timerCallback()
{
    refreshListenButton();

    // The play head is drawn in WaveView::paint(), so the wave has to be repainted on each tick
    // while it moves.
    if (context.engine->isPreviewPlaying())
        wave.repaint();
}

bool RegionEditor::keyPressed (const juce::KeyPress& key)
{
    // Keys typed into a field belong to the field.
    if (auto* focused = juce::Component::getCurrentlyFocusedComponent())
        if (dynamic_cast<juce::TextEditor*> (focused) != nullptr && isParentOf (focused))
            return false;

    if (! isPlainKey (key))
        return false;

    const int code = key.getKeyCode();

    if (code == juce::KeyPress::deleteKey || code == juce::KeyPress::backspaceKey)
    {
        deleteSelected();
        return true;
    }

    if (code == juce::KeyPress::spaceKey)
    {
        togglePreview();
        return true;
    }

    if (code == juce::KeyPress::escapeKey)
    {
        close();
        return true;
    }

    return false;
}

//==============================================================================
int RegionEditor::getNumRows()
{
    return (int) regions().size();
}

void RegionEditor::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool isSelected)
{
    auto& list_ = regions();

    // The list may ask for rows past the end, and for a row that has just been deleted.
    if (! juce::isPositiveAndBelow (row, (int) list_.size()))
        return;

    const auto& r = list_[(size_t) row];
    g.setColour (isSelected ? Palette::accent.withAlpha ((juce::uint8) 89) : Palette::control);
    g.fillRoundedRectangle (4.0f, 2.0f, (float) width - 8.0f, (float) height - 4.0f, 8.0f);
    g.setColour (regionColour (r));
    g.fillRoundedRectangle (4.0f, 2.0f, (float) juce::jmin (width - 8, 6), (float) height - 4.0f, 3.0f);

    g.setColour (Palette::text);
    g.setFont (makeFont (14.0f, juce::Font::bold));
    g.drawText (r.name, 20, 6, width - 28, height / 2 - 6, juce::Justification::bottomLeft, true);
    g.setColour (Palette::textMuted);
    g.setFont (makeFont (12.5f));
    g.drawText (formatTime (r.start) + "  -  " + formatTime (r.end) + "     " + formatDecibels (r.gainDb), 20, height / 2, width - 28, height / 2 - 2, juce::Justification::topLeft, true);
}

void RegionEditor::selectedRowsChanged (int row)
{
    // Only a selection made by the user gets through; an empty selection arrives as -1 and clears
    // the editor's own.
    if (! listUpdating)
        selectRegion (row);
}

//==============================================================================
juce::Colour RegionEditor::waveColour() const
{
    if (song == nullptr || ! juce::isPositiveAndBelow (trackIndex, (int) song->tracks.size()))
        return Palette::accent;

    const auto& instrument = song->tracks[(size_t) trackIndex].instrument;
    const int index = categoryIndex (instrument);
    const auto& table = getInstrumentKeywordTable();
    return juce::isPositiveAndBelow (index, (int) table.size()) ? juce::Colour (table[(size_t) index].colour) : juce::Colour (0xff64748b);
}

void RegionEditor::paint (juce::Graphics& g)
{
    g.fillAll (Palette::background);
    g.setColour (Palette::panel);
    g.fillRoundedRectangle (getLocalBounds().reduced (12).toFloat(), 12.0f);
    g.setColour (Palette::control);
    g.fillRoundedRectangle (selectedPanel.toFloat(), 12.0f);
    g.fillRoundedRectangle (listPanel.toFloat(), 12.0f);
}

void RegionEditor::resized()
{
    auto area = getLocalBounds().withTrimmedLeft (34).withTrimmedRight (34).withTrimmedTop (28).withTrimmedBottom (20);

    // Buttons are cut from both ends of the row and the title takes what is left. Each width is
    // limited to the space remaining, so a narrow window shrinks the buttons instead of making
    // them overlap.
    auto top = area.removeFromTop (42);
    doneButton.setBounds (top.removeFromLeft (juce::jmin (150, top.getWidth())));
    top.removeFromLeft (16);
    listenButton.setBounds (top.removeFromRight (juce::jmin (130, top.getWidth())));
    top.removeFromRight (8);
    showAllButton.setBounds (top.removeFromRight (juce::jmin (100, top.getWidth())).withTrimmedTop (3).withTrimmedBottom (3));
    top.removeFromRight (8);
    snapButton.setBounds (top.removeFromRight (juce::jmin (230, top.getWidth())));
    titleLabel.setBounds (top);

    fileLabel.setBounds (area.removeFromTop (22));
    hintLabel.setBounds (area.removeFromTop (22));
    area.removeFromTop (10);

    // Half of what remains, at most 300 px; never so little that the region's buttons fall off.
    auto bottom = area.removeFromBottom (juce::jmin (300, juce::jmax (area.getHeight() / 2, 280), area.getHeight()));
    // The bottom block taken above is 300 px when 700 remain, 280 when 500 remain and all of it
    // when only 200 do; the waveform gets the rest.
    area.removeFromBottom (14);
    wave.setBounds (area);

    listPanel = bottom.removeFromRight (juce::jmin (400, bottom.getWidth()));
    bottom.removeFromRight (14);
    selectedPanel = bottom;

    auto inner = listPanel.reduced (14, 0).withTrimmedTop (12).withTrimmedBottom (12);
    listCaption.setBounds (inner.removeFromTop (20));
    inner.removeFromTop (6);
    list.setBounds (inner);

    auto panel = selectedPanel.reduced (18, 0).withTrimmedTop (12).withTrimmedBottom (12);
    selectedCaption.setBounds (panel.removeFromTop (20));
    // This label shares its space with the fields below; fillFields() shows one or the other.
    noSelectionLabel.setBounds (panel);
    panel.removeFromTop (6);

    auto captions = panel.removeFromTop (18);
    auto fields = panel.removeFromTop (36);
    // The 284 px are two time fields of 130 and two gaps of 12. A panel 500 px wide gives the name
    // 216 and leaves exactly 130 for the end field.
    const int nameWidth = juce::jmax (60, panel.getWidth() - 284);
    nameCaption.setBounds (captions.removeFromLeft (nameWidth));
    nameField.setBounds (fields.removeFromLeft (nameWidth));
    captions.removeFromLeft (12);
    fields.removeFromLeft (12);
    startCaption.setBounds (captions.removeFromLeft (130));
    startField.setBounds (fields.removeFromLeft (130));
    captions.removeFromLeft (12);
    fields.removeFromLeft (12);
    endCaption.setBounds (captions);
    endField.setBounds (fields);

    panel.removeFromTop (12);
    gainCaption.setBounds (panel.removeFromTop (18));
    gainSlider.setBounds (panel.removeFromTop (32));
    panel.removeFromTop (8);
    fadeCaption.setBounds (panel.removeFromTop (18));
    fadeSlider.setBounds (panel.removeFromTop (32));
    panel.removeFromTop (12);
    auto buttons = panel.removeFromTop (40);
    playRegionButton.setBounds (buttons.removeFromLeft (juce::jmin (180, buttons.getWidth())));
    buttons.removeFromLeft (10);
    deleteButton.setBounds (buttons.removeFromLeft (juce::jmin (180, buttons.getWidth())));
}

//==============================================================================
RegionEditor::WaveView::WaveView (RegionEditor& o) :
    owner (o)
{
    setOpaque (false);
}

// Leaves 30 px on top for the bar numbers and 6 px below, so a height of 200 gives a wave from 30
// to 194.
juce::Rectangle<float> RegionEditor::WaveView::waveArea() const
{
    return { 0.0f, 30.0f, (float) getWidth(), juce::jmax (0.0f, (float) getHeight() - 36.0f) };
}

// With a width of 1000 px and a view of 20 s starting at 10 s, x = 250 gives 15 s. The result is
// limited to the file because a drag continues to report positions outside the component.
double RegionEditor::WaveView::timeAt (float x) const
{
    const double t = viewStart + x / juce::jmax (getWidth(), 1) * visibleLength;
    return juce::jlimit (0.0, owner.getTotalLength(), t);
}

// Inverse of timeAt() but without limits: times outside the view give a negative x or one beyond
// the width, which paint() relies on for partly visible regions.
float RegionEditor::WaveView::xOf (double seconds) const
{
    return (float) ((seconds - viewStart) / visibleLength * getWidth());
}

// Decides what a press at x would grab. The selected region is tried first, so it wins where
// regions overlap, and all edges are tried before any interior, so an edge lying inside another
// region can still be caught.
std::pair<RegionEditor::WaveView::DragMode, int> RegionEditor::WaveView::hitTest (float x) const
{
    auto& list = owner.regions();
    std::vector<int> order;

    if (juce::isPositiveAndBelow (owner.selected, (int) list.size()))
        order.push_back (owner.selected);

    for (int i = 0; i < (int) list.size(); ++i)
        if (i != owner.selected)
            order.push_back (i);

    for (int i : order)
    {
        const auto& r = list[(size_t) i];

        // The 6 px reach applies on both sides of an edge, and the start is tested before the end.
        // In a region from x = 100 to 108, a press at 104 therefore takes the left edge.
        if (std::abs (xOf (r.start) - x) <= 6.0f)
            return { leftEdge, i };

        if (std::abs (xOf (r.end) - x) <= 6.0f)
            return { rightEdge, i };
    }

    for (int i : order)
    {
        const auto& r = list[(size_t) i];

        if (xOf (r.start) < x && x < xOf (r.end))
            return { move, i };
    }

    return { create, -1 };
}

void RegionEditor::WaveView::mouseMove (const juce::MouseEvent& e)
{
    const auto kind = hitTest (e.position.x).first;
    setMouseCursor (kind == leftEdge || kind == rightEdge ? juce::MouseCursor::LeftRightResizeCursor
                    : kind == move                        ? juce::MouseCursor::DraggingHandCursor
                                                          : juce::MouseCursor::IBeamCursor);
}

void RegionEditor::WaveView::mouseDown (const juce::MouseEvent& e)
{
    press (e.position.x, e.mods.isRightButtonDown());
}

void RegionEditor::WaveView::mouseDrag (const juce::MouseEvent& e)
{
    dragTo (e.position.x, (float) e.getMouseDownX());
}

void RegionEditor::WaveView::mouseUp (const juce::MouseEvent&)
{
    release();
}

void RegionEditor::WaveView::mouseDoubleClick (const juce::MouseEvent& e)
{
    owner.previewFrom (timeAt (e.position.x));
}

void RegionEditor::WaveView::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheelDetails)
{
    // Uses whichever axis moved more, so a horizontal swipe and an ordinary wheel both work.
    const float d = std::abs (wheelDetails.deltaX) > std::abs (wheelDetails.deltaY) ? wheelDetails.deltaX : wheelDetails.deltaY;
    wheel (e.position.x, d, e.mods.isCtrlDown() || e.mods.isCommandDown());
}

void RegionEditor::WaveView::press (float x, bool rightButton)
{
    changed = false;

    // A right press sets the mode to none, which makes dragTo() and release() leave the regions
    // alone.
    if (rightButton)
    {
        dragMode = none;
        return;
    }

    const double t = timeAt (x);
    const auto [kind, index] = hitTest (x);
    dragMode = kind;

    if (kind == create)
    {
        // The anchor is snapped because it becomes an edge of the new region; the play cursor
        // stays exactly where the user clicked. No region exists yet, so a plain click only moves
        // the cursor and clears the selection.
        anchor = owner.snap (t);
        creatingIndex = -1;
        owner.cursor = t;
        owner.selectRegion (-1);
    }
    else
    {
        owner.selectRegion (index);
        // Distance from the region's start to the pointer, used when moving. Grabbing a region
        // that starts at 10 s at 12 s gives 2 s, so dragging to 15 s puts the start at 13 s before
        // snapping and the region does not jump.
        grabOffset = t - owner.regions()[(size_t) index].start;
    }

    repaint();
}

void RegionEditor::WaveView::dragTo (float x, float pressX)
{
    if (dragMode == none || owner.song == nullptr)
        return;

    auto& list = owner.regions();
    const double t = timeAt (x);

    if (dragMode == create)
    {
        if (creatingIndex < 0)
        {
            // Up to 4 px of movement still counts as a click, so an unsteady hand does not create
            // regions.
            if (std::abs (x - pressX) <= 4.0f)
                return;

            Region r;
            r.id = createUniqueId();
            r.name = juce::String::fromUTF8 (u8"Ênfase ") + juce::String ((int) list.size() + 1);
            r.gainDb = 3.0f;
            r.fadeMs = 80.0;
            r.start = r.end = anchor;
            list.push_back (r);
            // The new region stays at the end of the vector until release(), because sorting
            // during the drag would make this index point to another region.
            creatingIndex = (int) list.size() - 1;
            owner.list.updateContent();
            owner.selectRegion (creatingIndex);
        }

        // The reference is taken after push_back(), which may have moved the elements.
        auto& r = list[(size_t) creatingIndex];
        const double s = owner.snap (t);
        // The anchor may become either edge: with an anchor at 4.0 s, dragging back to 2.5 s gives
        // 2.5 to 4.0 s.
        r.start = juce::jmin (s, anchor);
        r.end = juce::jmax (s, anchor);
        changed = true;
    }
    else if (juce::isPositiveAndBelow (owner.selected, (int) list.size()))
    {
        auto& r = list[(size_t) owner.selected];

        // Each edge stops minimumLength short of the other, so dragging past it cannot turn the
        // region inside out.
        if (dragMode == leftEdge)
            r.start = juce::jmin (r.end - minimumLength, owner.snap (t));
        else if (dragMode == rightEdge)
            r.end = juce::jmax (r.start + minimumLength, owner.snap (t));
        else if (dragMode == move)
        {
            // Only the start is snapped and the length is carried over, so the end may fall
            // between beats. In a file of 180 s, a 10 s region dragged to 175 s stops at 170 s;
            // one longer than the file is held at 0.
            const double length = r.end - r.start;
            const double target = owner.snap (t - grabOffset);
            r.start = target < 0.0 ? 0.0 : juce::jmin (target, juce::jmax (owner.getTotalLength() - length, 0.0));
            r.end = r.start + length;
        }

        changed = true;
    }

    // The fields follow the drag live, but the engine and onChange hear of it only on release().
    owner.fillFields();
    repaint();
}

void RegionEditor::WaveView::release()
{
    if (dragMode == create && creatingIndex >= 0)
    {
        auto& list = owner.regions();

        // Snapping can bring both edges onto the same beat even after a visible drag; such a new
        // region is removed again instead of being kept with no useful length.
        if (juce::isPositiveAndBelow (creatingIndex, (int) list.size()) && list[(size_t) creatingIndex].end - list[(size_t) creatingIndex].start < minimumLength)
        {
            list.erase (list.begin() + creatingIndex);
            owner.list.updateContent();
            owner.selectRegion (-1);
            changed = true;
        }
    }

    if (changed)
    {
        // Sorting comes first so that the engine and onChange receive the regions in start order.
        owner.sortAndReselect();
        owner.handOver();
    }

    changed = false;
    creatingIndex = -1;
    dragMode = none;
}

void RegionEditor::WaveView::wheel (float x, float d, bool zoom)
{
    const double total = owner.getTotalLength();

    if (zoom)
    {
        // The time under the pointer is taken before the length changes, because timeAt() depends
        // on it.
        const double under = timeAt (x);
        const double fraction = x / juce::jmax (getWidth(), 1);
        // A file shorter than the zoom floor shows whole; the range never inverts.
        const double lower = juce::jmin (minimumZoomSeconds, total);
        // A wheel step of 0.25 multiplies the length by 0.8, so 60 s become 48 s; -0.25 gives 75
        // s. With the pointer in the middle at 30 s, the next line sets the start to 30 - 0.5 * 48
        // = 6 s, and 30 s stays under the pointer.
        visibleLength = juce::jlimit (lower, total, visibleLength * std::pow (0.8, 4.0 * d));
        viewStart = under - fraction * visibleLength;
    }
    else
    {
        // Scrolls a quarter of the visible length per unit, so the movement looks the same at
        // every zoom; a positive delta goes towards the start.
        viewStart -= d * visibleLength * 0.25;
    }

    // Applies after zooming as well, since zooming out near either end would otherwise show time
    // outside the file.
    viewStart = juce::jlimit (0.0, juce::jmax (total - visibleLength, 0.0), viewStart);
    repaint();
}

// Paints from back to front: bar grid, waveform, regions, then cursor and play head, so the
// position lines stay visible over the regions.
void RegionEditor::WaveView::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    g.setColour (Palette::background);
    g.fillRoundedRectangle (bounds, 10.0f);

    const auto area = waveArea();
    const float waveTop = area.getY(), waveBottom = area.getBottom();
    const auto* song = owner.song;

    // Bars and beats
    if (song != nullptr && song->bpm > 0.0 && visibleLength > 0.0)
    {
        const double beat = 60.0 / song->bpm;
        // A bar has at least one beat, which keeps a song with no valid meter from giving a zero
        // bar length and a division by zero below.
        const double bar = juce::jmax (song->beatsPerBar, 1) * beat;
        const double offset = song->clickOffsetMs / 1000.0;
        const double pxPerSecond = getWidth() / visibleLength;
        // Numbers bars so that labels stand at least 44 px apart. Bars of 2 s at 10 px per second
        // are 20 px wide, 44 / 20 = 2.2 rounds up to 3, and bars 1, 4, 7 and so on are labelled.
        const int step = juce::jmax (1, (int) std::ceil (44.0 / (bar * pxPerSecond)));
        const bool beatsShown = beat * pxPerSecond > 14.0;
        const double end = viewStart + visibleLength;

        // Begins with the bar that contains the left edge of the view, but not before the first
        // bar at the click offset.
        for (int index = juce::jmax (0, (int) std::floor ((viewStart - offset) / bar)); offset + index * bar < end; ++index)
        {
            const double t = offset + index * bar;
            const float x = xOf (t);
            const bool labelled = index % step == 0;

            if (beatsShown)
            {
                g.setColour (Palette::control);

                for (int b = 1; b < juce::jmax (song->beatsPerBar, 1); ++b)
                    g.fillRect (xOf (t + b * beat), waveTop, 1.0f, waveBottom - waveTop);
            }

            // The bar line itself is off screen, but its beats, already drawn above, may be
            // visible; this test must stay after them.
            if (t < viewStart)
                continue;

            g.setColour (labelled ? gridColour.brighter (0.15f) : gridColour.withAlpha ((juce::uint8) 153));
            g.fillRect (x, labelled ? 8.0f : 16.0f, 1.0f, waveBottom - (labelled ? 8.0f : 16.0f));

            if (labelled)
            {
                g.setColour (Palette::textMuted);
                g.setFont (makeFont (11.0f, juce::Font::bold));
                g.drawText (juce::String (index + 1), juce::Rectangle<float> (x + 3.0f, 4.0f, 40.0f, 14.0f), juce::Justification::centredLeft);
            }
        }
    }

    // The waveform
    if (owner.thumbnail.getTotalLength() > 0.0)
    {
        g.setColour (owner.waveColour().withAlpha ((juce::uint8) 217));
        owner.thumbnail.drawChannels (g, area.toNearestInt(), viewStart, viewStart + visibleLength, 1.0f);
    }
    else
    {
        const auto* sub = owner.getSub();
        // A length of zero can mean a file still loading or no file at all, so the disk is asked
        // to choose the message.
        const bool exists = sub != nullptr && juce::File::isAbsolutePath (sub->file) && juce::File (sub->file).existsAsFile();
        g.setColour (Palette::textMuted);
        g.setFont (makeFont (15.0f));
        g.drawText (exists ? juce::String ("Carregando forma de onda...") : juce::String::fromUTF8 (u8"Arquivo de áudio não encontrado"),
                    area,
                    juce::Justification::centred);
    }

    // Regions
    auto& list = owner.regions();

    for (int i = 0; i < (int) list.size(); ++i)
    {
        const auto& r = list[(size_t) i];

        // A region that merely reaches into the view is still drawn.
        if (r.end < viewStart || r.start > viewStart + visibleLength)
            continue;

        const bool isSelected = i == owner.selected;
        const auto colour = regionColour (r);
        const float x1 = xOf (r.start), x2 = xOf (r.end);
        // At least 2 px, so a short region remains visible when zoomed far out.
        const float width = juce::jmax (2.0f, x2 - x1);

        g.setColour (colour.withAlpha (isSelected ? 0.3f : 0.16f));
        g.fillRect (x1, waveTop, width, waveBottom - waveTop);

        const float edge = isSelected ? 3.0f : 2.0f;
        g.setColour (colour.withAlpha (isSelected ? (juce::uint8) 255 : (juce::uint8) 178));
        g.fillRect (x1, waveTop, edge, waveBottom - waveTop);
        g.fillRect (x1 + width - edge, waveTop, edge, waveBottom - waveTop);

        // The tag leaves 6 px on each side and is dropped when the region is 12 px wide or less;
        // longer names are cut with an ellipsis.
        const float tagWidth = juce::jmin (width - 12.0f, 180.0f);

        if (tagWidth > 0.0f)
        {
            const float tagHeight = juce::jmin (waveBottom - waveTop, 20.0f) - 4.0f;
            const juce::Rectangle<float> tag (x1 + 6.0f, 32.0f, tagWidth, tagHeight);
            g.setColour (colour.withAlpha ((juce::uint8) 230));
            g.fillRoundedRectangle (tag, 4.0f);
            g.setColour (juce::Colours::black);
            g.setFont (makeFont (11.5f, juce::Font::bold));
            g.drawText (r.name + "  " + formatDecibels (r.gainDb), tag.withTrimmedLeft (4.0f), juce::Justification::centredLeft, true);
        }
    }

    // Cursor and play head
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 191));
    g.fillRect (xOf (owner.cursor), waveTop, 1.0f, waveBottom - waveTop);

    if (owner.context.engine->isPreviewPlaying())
    {
        g.setColour (Palette::cyan);
        g.fillRect (xOf (owner.context.engine->getPreviewPosition()), waveTop, 2.0f, waveBottom - waveTop);
    }
}

} // namespace tra
