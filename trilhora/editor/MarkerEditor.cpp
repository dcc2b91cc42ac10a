/*
 * Shows a window for editing a song's markers and lyrics and for recording a spoken cue over the
 * playing song. It works on its own copies of the song and its markers: marker and lyric edits
 * reach the caller only through the save callback, while a finished cue take is reported at once
 * through the song callback. The selected marker is held by id, and edits to markers set the dirty
 * flag and usually end in refresh, which sorts the markers and brings list, waveform and fields in
 * line. A timer follows the engine and ends a take when playback stops.
 */
#include "trilhora/editor/MarkerEditor.h"

#include "trilhora/audio/AudioEngine.h"
#include "trilhora/audio/CueGenerator.h"
#include "trilhora/model/Helpers.h"
#include "trilhora/model/Library.h"
#include "trilhora/ui/Dialogs.h"
#include "trilhora/ui/FontShim.h"
#include "trilhora/ui/Palette.h"
#include "trilhora/ui/SettingsKeys.h"
#include "trilhora/ui/TraLookAndFeel.h"

namespace tra
{

namespace
{
// Decoded explicitly as UTF-8, since juce::String's plain char constructor expects ASCII and the
// title has accents.
const juce::String cueTitle = juce::String::fromUTF8 (u8"Gravar regência");

// Decides the check mark on the chords button. Chords made only of spaces count as none, and one
// marker with real chords is enough.
bool hasChords (const std::vector<Marker>& markers)
{
    return std::any_of (markers.begin(), markers.end(), [] (const Marker& m)
                        { return m.chords.trim().isNotEmpty() || m.partChords.trim().isNotEmpty(); });
}

/** A cue file that writeRecordedCue made ("regencia-<id>-<ms>.wav" in the takes' folder). */
bool isWrittenCue (const juce::File& file, const juce::File& folder)
{
    // A file in a subfolder does not match, as the parent must be the folder itself. The id and
    // time parts of the name are not checked, only the prefix and the extension.
    const auto name = file.getFileName();
    return file.getParentDirectory() == folder && name.startsWith ("regencia-") && file.hasFileExtension ("wav");
}

/** The title-bar close is the editor's "Cancelar". */
class MarkerEditorWindow : public juce::DialogWindow
{
public:
    // The two false arguments keep Escape from triggering the close button and keep the
    // constructor from putting the window on the desktop.
    MarkerEditorWindow (MarkerEditor* editor, const juce::String& title) :
        juce::DialogWindow (title, Palette::background, false, false)
    {
        setUsingNativeTitleBar (true);
        // The window takes ownership of the editor, so deleting the window deletes the editor too.
        // The true makes the window fit the size the editor gave itself in its constructor.
        setContentOwned (editor, true);
        setResizable (true, false);
    }

    void closeButtonPressed() override
    {
        // The close button goes through closeEditor, so unsaved edits are asked about first.
        // Leaving the modal state directly is only the fallback for other content.
        if (auto* editor = dynamic_cast<MarkerEditor*> (getContentComponent()))
            editor->closeEditor (false);
        else
            exitModalState (0);
    }

    // Escape is left unhandled here because MarkerEditor::keyPressed answers it with closeEditor,
    // which can ask before discarding edits.
    bool escapeKeyPressed() override { return false; }
};
} // namespace

// JUCE runs the filter on typed and pasted text before it is inserted. setText bypasses it, which
// is why the code that fills the lyrics fields converts to upper case itself.
juce::String MarkerEditor::UpperFilter::filterNewText (juce::TextEditor&, const juce::String& newInput)
{
    return toUpperPortuguese (newInput);
}

//==============================================================================
MarkerEditor::MarkerEditor (AppContext& c, const Song& s, std::shared_ptr<const std::vector<float>> overview, SaveCallback save, SongCallback songChanged) :
    context (c),
    songId (s.id),
    markers (s.markers),
    onSave (std::move (save)),
    playButton (IconButton::play, Palette::green, utf8 (u8"Ouvir / pausar (barra de espaço; Ctrl+Espaço enquanto digita a letra)")),
    song (s),
    onSongChanged (std::move (songChanged))
{
    auto& engine = *context.engine;

    setLabelFont (titleLabel, 22.0f, 1, Palette::text, juce::Justification::centredLeft);
    titleLabel.setText (utf8 (u8"Marcações e letra"), juce::dontSendNotification);
    setLabelFont (hintLabel, 13.0f, 0, Palette::textMuted, juce::Justification::centredLeft);
    hintLabel.setText (utf8 (u8"1. Ouça e crie as marcações (arraste na onda para ajustar).   2. Cole a letra completa.   3. Escolha a marcação, selecione o trecho e \"Atrelar seleção\" (Ctrl+Enter).   Ctrl+Espaço = play/pause."),
                       juce::dontSendNotification);

    backButton.setTooltip ("Voltar 5 segundos (Ctrl+seta esquerda)");
    forwardButton.setTooltip (utf8 (u8"Avançar 5 segundos (Ctrl+seta direita)"));
    gotoButton.setTooltip (utf8 (u8"Vai para o início da marcação selecionada, para ouvir aquela parte"));
    recordButton.setTooltip (utf8 (u8"Grava a regência pelo microfone enquanto a música toca (só no fone, nunca no PA).\nComece de qualquer ponto: só o trecho gravado é substituído. Pause para terminar a tomada."));

    // A click on one of these leaves the keyboard focus where it was, so typing in a field can go
    // on and the space bar does not press the button.
    for (auto* b : { &backButton, &forwardButton, &gotoButton, &recordButton })
        b->setWantsKeyboardFocus (false);

    setLabelFont (timeLabel, 18.0f, 1, Palette::text, juce::Justification::centredLeft);
    setLabelFont (nowLabel, 15.0f, 1, Palette::cyan, juce::Justification::centredLeft);
    setLabelFont (cueStatus, 13.0f, 1, Palette::textMuted, juce::Justification::centredLeft);

    // The first entry spells out its pair type because the loop deduces the type of the whole list
    // from it; the bare braces after it could not supply one.
    for (auto [label, text] : { std::pair<juce::Label*, const char*> { &textCaption, "TEXTO" }, { &positionCaption, u8"POSIÇÃO (m:ss.s)" }, { &fullLyricsCaption, u8"LETRA COMPLETA  -  cole a música toda, selecione um trecho e clique em \"Atrelar seleção\" (Ctrl+Enter)" } })
    {
        setLabelFont (*label, 12.0f, 1, Palette::textMuted, juce::Justification::centredLeft);
        label->setText (utf8 (text), juce::dontSendNotification);
    }

    setLabelFont (listHeader, 13.0f, 1, Palette::textMuted, juce::Justification::centredLeft);
    setLabelFont (lyricsHeader, 12.0f, 1, Palette::textMuted, juce::Justification::centredLeft);

    nameBox.setEditableText (true);
    nameBox.setTooltip ("Escolha um texto da lista ou digite o seu");
    positionField.setFont (makeFont (16.0f));
    positionField.setIndents (10, 7);
    cursorButton.setTooltip (utf8 (u8"Copia a posição atual da música para o campo"));
    addButton.setColour (juce::TextButton::buttonColourId, Palette::accent);
    updateButton.setTooltip (utf8 (u8"Aplica o texto e a posição na marcação selecionada"));
    deleteButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0x8cef4444));

    list.setModel (this);
    list.setRowHeight (34);
    list.setColour (juce::ListBox::backgroundColourId, Palette::panel);

    for (auto* field : { &fullLyrics, &markerLyrics })
    {
        field->setMultiLine (true, true);
        field->setReturnKeyStartsNewLine (true);
        field->setIndents (10, 8);
        // One filter object serves both fields. The false keeps the text editors from owning it,
        // as each would otherwise delete it.
        field->setInputFilter (&upperFilter, false);
    }

    fullLyrics.setFont (makeFont (16.0f));
    fullLyrics.setTextToShowWhenEmpty (utf8 (u8"Cole aqui a letra inteira da música (Ctrl+V)..."), Palette::textMuted);
    markerLyrics.setFont (makeFont (18.0f));
    markerLyrics.setTextToShowWhenEmpty ("Digite aqui ou atrele um trecho da letra completa acima...", Palette::textMuted);

    attachButton.setColour (juce::TextButton::buttonColourId, Palette::accent);
    // The click must not take the focus from the full lyrics, where the next passage is going to
    // be selected.
    attachButton.setWantsKeyboardFocus (false);
    attachButton.setTooltip (utf8 (u8"Coloca o trecho selecionado na letra completa dentro da marcação escolhida e passa para a próxima marcação"));
    chordsButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0x4c22d3ee));
    chordsButton.setTooltip (utf8 (u8"Coloca as notas (cifra) em cima da letra de cada marcação. No \"Letra no monitor\", botão Mostrar cifra."));
    saveButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0xcc22c55e));

    for (auto* comp : std::initializer_list<juce::Component*> { &titleLabel, &hintLabel, &backButton, &playButton, &forwardButton, &timeLabel, &gotoButton, &recordButton, &nowLabel, &cueStatus, &waveform, &textCaption, &nameBox, &positionCaption, &positionField, &cursorButton, &addButton, &updateButton, &deleteButton, &listHeader, &list, &fullLyricsCaption, &fullLyrics, &attachButton, &lyricsHeader, &markerLyrics, &chordsButton, &saveButton, &cancelButton })
        addAndMakeVisible (comp);

    // Actions
    backButton.onClick = [this]
    { nudge (-5.0); };
    forwardButton.onClick = [this]
    { nudge (5.0); };
    playButton.onClick = [this]
    { togglePlay(); };
    gotoButton.onClick = [this]
    {
        // The id is looked up at the time of the click, because sorting and deleting change the
        // indices. Without a match nothing happens.
        const int i = indexOfMarker (selectedId);

        if (i >= 0)
            context.engine->seek (markers[(size_t) i].time);
    };
    recordButton.onClick = [this]
    { toggleCueRecording(); };

    waveform.onSeek = [this] (double t)
    {
        // A jump in the middle of a take would break the link between the recorded sound and its
        // place in the song, so clicks on the wave are ignored while recording.
        if (recording)
            return;

        context.engine->seek (t);
        // The clicked time also goes into the position field, so that adding a marker next places
        // it there.
        positionField.setText (formatTime (t), false);
    };
    waveform.onMarkerSelected = [this] (const juce::String& id)
    { selectMarker (id); };
    waveform.onMarkerMoved = [this] (const juce::String& id, double t)
    {
        const int i = indexOfMarker (id);

        if (i >= 0)
        {
            markers[(size_t) i].time = t;
            dirty = true;
            refresh();
            // refresh has re-sorted the markers, so i may now belong to another one. A marker
            // dragged from 10 s to 40 s past one at 30 s moves from index 0 to 1; selecting by id
            // still finds it.
            selectMarker (id);
        }
    };

    nameBox.onChange = [this]
    {
        const auto upper = toUpperPortuguese (nameBox.getText());

        // The text is rewritten only when it differs, and without notification, so the handler
        // does not set itself off again.
        if (upper != nameBox.getText())
            nameBox.setText (upper, juce::dontSendNotification);
    };
    positionField.onReturnKey = [this]
    { addMarker(); };
    addButton.onClick = [this]
    { addMarker(); };
    cursorButton.onClick = [this]
    { positionField.setText (formatTime (context.engine->getPosition()), false); };
    updateButton.onClick = [this]
    { updateMarker(); };
    deleteButton.onClick = [this]
    { deleteSelectedMarker(); };
    markerLyrics.onTextChange = [this]
    {
        const int i = indexOfMarker (selectedId);

        if (i < 0)
            return;

        // Lyrics are stored in the marker on each change, so switching markers loses nothing. A
        // full refresh is not needed: times and order stay the same and only this row's lyrics
        // mark can change.
        markers[(size_t) i].lyrics = markerLyrics.getText();
        dirty = true;
        list.repaintRow (i);
        saveButton.setButtonText ("Salvar *");
    };
    fullLyrics.onTextChange = [this]
    {
        // The full text is not copied here; finish reads it from the field when saving.
        dirty = true;
        saveButton.setButtonText ("Salvar *");
    };
    attachButton.onClick = [this]
    { attachSelectedLyrics(); };
    chordsButton.onClick = [this]
    { openChords(); };
    saveButton.onClick = [this]
    { closeEditor (true); };
    cancelButton.onClick = [this]
    { closeEditor (false); };

    // Waveform
    if (overview != nullptr)
        waveform.setPeaks (overview);
    else
    {
        waveform.setStatusText ("calculando a onda sonora...");
        // Without peaks from the caller the editor has them computed by a service of its own,
        // which lives as long as the editor.
        ownWaveformService = std::make_unique<WaveformService> (engine.getFormatManager());
        juce::WeakReference<MarkerEditor> weak (this);
        ownWaveformService->request (song, [weak] (const juce::String&, WaveformOverview peaks)
                                     {
                                         // The peaks arrive later, when the window may already be
                                         // closed; the weak reference keeps a late answer from
                                         // touching a deleted editor.
                                         if (weak == nullptr)
                                             return;

                                         weak->waveform.setPeaks (peaks);
                                         weak->waveform.setStatusText ({});
                                         weak->waveform.repaint(); });
    }

    // Filled without a change message, so loading the lyrics does not mark the editor as changed.
    fullLyrics.setText (toUpperPortuguese (song.lyrics), false);

    const auto names = getMarkerNameSuggestions();

    // Item ids start at 1 because a JUCE ComboBox reserves id 0 for no selection.
    for (int i = 0; i < names.size(); ++i)
        nameBox.addItem (toUpperPortuguese (names[i]), i + 1);

    nameBox.setText ("SOLO", juce::dontSendNotification);
    positionField.setText (formatTime (engine.getPosition()), false);

    // Key listeners are asked before the text field handles a key itself, which lets the Ctrl
    // shortcuts and F5 work while typing. The destructor removes them again.
    positionField.addKeyListener (this);
    fullLyrics.addKeyListener (this);
    markerLyrics.addKeyListener (this);

    updateRecordButton();
    refresh();
    setWantsKeyboardFocus (true);
    setSize (1180, 680);
    // One tick by hand fills in the time, the play button and the wave position when the engine
    // has this song loaded, instead of leaving them blank until the timer's first tick. After that
    // it runs about 30 times a second.
    timerCallback();
    startTimer (33);
}

MarkerEditor::~MarkerEditor()
{
    stopTimer();

    if (recording)
    {
        // A take still running when the window goes is dropped, the song left as it was.
        recording = false;
        pauseEngine();
        context.engine->stopRecording();
        // Deleted only after stopRecording, since the engine writes the take into this file while
        // recording.
        takeFile().deleteFile();
    }

    positionField.removeKeyListener (this);
    fullLyrics.removeKeyListener (this);
    markerLyrics.removeKeyListener (this);
    // The list keeps a plain pointer to this editor as its model, so it is detached before the
    // editor is taken apart.
    list.setModel (nullptr);
    ownWaveformService = nullptr;
}

//==============================================================================
int MarkerEditor::indexOfMarker (const juce::String& id) const
{
    // Returns -1 when no marker has the id. An index holds only until the next sort or deletion,
    // so the selection is kept as an id and looked up again when needed.
    for (int i = 0; i < (int) markers.size(); ++i)
        if (markers[(size_t) i].id == id)
            return i;

    return -1;
}

// Call this after a change to the markers' number, order, times or names, or to selectedId. It
// sorts first, so indices taken before the call may no longer be right.
void MarkerEditor::refresh()
{
    // The stable sort keeps markers that compare equal in their present order, so repeated
    // refreshes do not make them swap places.
    std::stable_sort (markers.begin(), markers.end(), markerTimeLess);

    waveform.setMarkers (markers);
    waveform.selectedMarkerId = selectedId;
    waveform.repaint();

    list.updateContent();
    list.repaint();
    listHeader.setText (utf8 (u8"MARCAÇÕES (") + juce::String ((int) markers.size()) + ")", juce::dontSendNotification);

    const int i = indexOfMarker (selectedId);

    // These controls act on the selected marker and are disabled while there is none.
    for (auto* comp : std::initializer_list<juce::Component*> { &updateButton, &deleteButton, &gotoButton, &markerLyrics, &attachButton })
        comp->setEnabled (i >= 0);

    if (i < 0)
    {
        lyricsHeader.setText (markers.empty() ? utf8 (u8"LETRA: primeiro crie uma marcação (Intro, Verso 1, Refrão...)")
                                              : utf8 (u8"LETRA: selecione uma marcação na lista ou na onda"),
                              juce::dontSendNotification);
        markerLyrics.setText ({}, false);
        attachButton.setButtonText (utf8 (u8"Atrelar seleção  ↓  (escolha uma marcação)"));
    }
    else
    {
        const auto& m = markers[(size_t) i];
        const auto text = toUpperPortuguese (m.text);
        // A part runs to the start of the next marker, which relies on the sort above. With
        // markers at 10 s and 45 s, the first is shown as ending at 45 s and the second at the end
        // of the song.
        const auto end = i + 1 < (int) markers.size() ? formatMinutesSeconds (markers[(size_t) i + 1].time) : juce::String ("o fim");
        lyricsHeader.setText (utf8 (u8"LETRA DE: ") + text + "   (" + formatMinutesSeconds (m.time) + utf8 (u8" até ") + end + ")",
                              juce::dontSendNotification);
        const auto lyrics = toUpperPortuguese (m.lyrics);

        // Written without a change message, so merely showing a marker is not an edit. The
        // marker's stored lyrics keep their letter case until the user types in the field.
        if (markerLyrics.getText() != lyrics)
            markerLyrics.setText (lyrics, false);

        attachButton.setButtonText (utf8 (u8"Atrelar seleção  ↓  a: ") + text);

        // The selection stays in view after a re-sort.
        const juce::ScopedValueSetter<bool> guard (selecting, true);

        // selectRow calls back into selectedRowsChanged on this object; the selecting flag makes
        // that call return at once instead of starting another selection.
        if (list.getSelectedRow() != i)
            list.selectRow (i, true, true);

        list.scrollToEnsureRowIsOnscreen (i);
    }

    saveButton.setButtonText (dirty ? "Salvar *" : "Salvar");
    chordsButton.setButtonText (hasChords (markers) ? utf8 (u8"♪ Cifra (notas em cima da letra) ✓") : utf8 (u8"♪ Cifra (notas em cima da letra)..."));
}

// Shared by clicks on the list and the wave and by the edits that add or move a marker. The name
// and position fields are filled from the marker because updateMarker later applies both; with an
// unknown id they keep their text and refresh shows the state without a selection.
void MarkerEditor::selectMarker (const juce::String& id)
{
    selectedId = id;
    const int i = indexOfMarker (id);

    if (i >= 0)
    {
        nameBox.setText (toUpperPortuguese (markers[(size_t) i].text), juce::dontSendNotification);
        positionField.setText (formatTime (markers[(size_t) i].time), false);
    }

    refresh();
}

void MarkerEditor::addMarker()
{
    const auto text = toUpperPortuguese (nameBox.getText()).trim();

    if (text.isEmpty())
    {
        showMessageBox (utf8 (u8"Marcações"), utf8 (u8"Escolha ou digite o texto da marcação."));
        return;
    }

    // Only an empty field takes the play position; a typed negative time gives 0.
    const auto typed = positionField.getText().trim();
    const double t = typed.isEmpty() ? context.engine->getPosition() : juce::jmax (0.0, parseTime (typed));

    Marker m;
    m.id = createUniqueId();
    m.text = text;
    m.time = juce::jmax (0.0, t);
    // Appended at the end; the refresh inside selectMarker sorts it into place. Markers with the
    // same name or time are allowed, as each has its own id.
    markers.push_back (m);
    dirty = true;
    selectMarker (m.id);
}

void MarkerEditor::updateMarker()
{
    const int i = indexOfMarker (selectedId);

    if (i < 0)
        return;

    // The two fields are applied separately: an empty name leaves the old name, and a negative
    // parsed time leaves the old time, while the other value still takes effect.
    const auto text = toUpperPortuguese (nameBox.getText()).trim();

    if (text.isNotEmpty())
        markers[(size_t) i].text = text;

    const double t = parseTime (positionField.getText());

    if (t >= 0.0)
        markers[(size_t) i].time = t;

    dirty = true;
    selectMarker (selectedId);
}

void MarkerEditor::deleteSelectedMarker()
{
    const int i = indexOfMarker (selectedId);

    if (i < 0)
        return;

    // The marker's own lyrics and chords go with it, without a question. The full lyrics field is
    // not touched.
    markers.erase (markers.begin() + i);
    // Cleared before the rows are deselected, so that refresh finds no selection and disables the
    // marker controls. The list's own callback then reports row -1, which selectedRowsChanged
    // ignores.
    selectedId = {};
    dirty = true;
    list.deselectAllRows();
    refresh();
}

void MarkerEditor::attachSelectedLyrics()
{
    const auto title = juce::String ("Atrelar letra");
    const int i = indexOfMarker (selectedId);

    if (i < 0)
    {
        showMessageBox (title, markers.empty() ? utf8 (u8"Primeiro crie as marcações (Intro, Verso 1, Refrão...).") : utf8 (u8"Escolha na lista a marcação que vai receber o trecho."));
        return;
    }

    // The highlighted range is read before anything changes, since its end is needed below to
    // place the caret.
    const auto range = fullLyrics.getHighlightedRegion();
    const auto text = fullLyrics.getHighlightedText().trim();

    if (text.isEmpty())
    {
        showMessageBox (title, utf8 (u8"Na LETRA COMPLETA, selecione com o mouse o trecho desta parte e clique de novo em \"Atrelar seleção\"."));
        return;
    }

    // The passage replaces the marker's earlier lyrics; it is not added to them.
    markers[(size_t) i].lyrics = toUpperPortuguese (text);
    dirty = true;
    fullLyrics.setCaretPosition (range.getEnd());
    // Moves on to the following marker so that passages can be attached in song order. With three
    // markers the selection goes from index 0 to 1 to 2, and then stays on the last.
    selectMarker (i + 1 < (int) markers.size() ? markers[(size_t) i + 1].id : selectedId);

    // JUCE expects a component to be showing when it grabs the keyboard focus.
    if (fullLyrics.isShowing())
        fullLyrics.grabKeyboardFocus();
}

void MarkerEditor::openChords()
{
    if (markers.empty())
    {
        showMessageBox ("Cifra", utf8 (u8"Primeiro crie as marcações (Intro, Verso, Refrão, Solo...). A cifra fica em cima da letra de cada uma (e ao lado do nome nas partes sem letra, como Intro e Solo)."));
        return;
    }

    if (! context.openChordEditor)
        return;

    juce::WeakReference<MarkerEditor> weak (this);
    context.openChordEditor (song.title, song.key, markers, [weak] (std::vector<Marker> edited)
                             {
                                 if (weak == nullptr)
                                     return;

                                 for (auto& e : edited)
                                 {
                                     // The edited markers are matched by id, so one deleted in the
                                     // meantime is skipped and none are added. Only chords and
                                     // lyrics are taken over; names and times stay as they are in
                                     // this editor.
                                     const int i = weak->indexOfMarker (e.id);

                                     if (i >= 0)
                                     {
                                         auto& m = weak->markers[(size_t) i];
                                         m.chords = e.chords;
                                         m.partChords = e.partChords;
                                         m.lyrics = e.lyrics;
                                     }
                                 }

                                 // The answer counts as an edit without being compared with the
                                 // old values.
                                 weak->dirty = true;
                                 weak->refresh(); });
}

void MarkerEditor::nudge (double seconds)
{
    auto& engine = *context.engine;

    // The position is left alone during a take and when the engine holds another song, whose
    // length and position would be wrong here.
    if (recording || engine.getSongId() != songId)
        return;

    const double p = engine.getPosition() + seconds;
    // Kept between 0 and a tenth of a second before the end. In a song of 200 s, 198 s plus 5
    // gives 199.9 s, and 3 s minus 5 gives 0. The inner jmax keeps the upper limit from going
    // negative for a length under 0.1 s.
    engine.seek (p < 0.0 ? 0.0 : juce::jmin (p, juce::jmax (0.0, engine.getLength() - 0.1)));
}

void MarkerEditor::pauseEngine()
{
    context.engine->pause();
}

void MarkerEditor::togglePlay()
{
    auto& engine = *context.engine;

    // A running count-in is treated as playing, so a press during it pauses instead of starting
    // again. Pausing during a take also ends the take at the next timer tick.
    if (engine.isPlaying() || engine.isCountingIn())
        pauseEngine();
    else
        engine.play();
}

void MarkerEditor::closeEditor (bool save)
{
    // A running take is completed and kept even when the editor is cancelled; the cue is not part
    // of the edits that cancelling discards.
    if (recording)
        finishCueTake();

    // Saving, or leaving without changes, closes at once; otherwise the user is asked first and
    // the answer comes back later, hence the weak reference.
    if (save || ! dirty)
    {
        finish (save);
        return;
    }

    juce::WeakReference<MarkerEditor> weak (this);
    confirmYesNo (utf8 (u8"Marcações"), utf8 (u8"Descartar as alterações nas marcações?"), [weak]
                  {
                      if (weak != nullptr)
                          weak->finish (false); });
}

void MarkerEditor::finish (bool save)
{
    // The markers go out in time order, because changes to their times end in refresh. Trailing
    // white space is cut from the lyrics and leading space is kept.
    if (save && onSave)
        onSave (markers, fullLyrics.getText().trimEnd());

    finished = true;

    if (auto* window = findParentComponentOfClass<juce::DialogWindow>())
        window->exitModalState (0);
}

//==============================================================================
juce::File MarkerEditor::takeFile()
{
    // The name is fixed, so the next take uses the same file. finishCueTake therefore deletes a
    // take it is done with, or moves it aside when the cue could not be written.
    return getVsFolder().getChildFile ("Regencias").getChildFile ("tomada-em-andamento.wav");
}

void MarkerEditor::updateRecordButton()
{
    recordButton.setButtonText (recording ? utf8 (u8"■  Parar gravação") : utf8 (u8"●  Gravar regência"));
    recordButton.setColour (juce::TextButton::buttonColourId, recording ? Palette::red : juce::Colour (0x59ef4444));

    // Only the red of a running take is set here; finishCueTake chooses the colour for the result
    // itself.
    if (recording)
        cueStatus.setColour (juce::Label::textColourId, Palette::red);
}

void MarkerEditor::toggleCueRecording()
{
    if (recording)
    {
        finishCueTake();
        return;
    }

    auto& engine = *context.engine;

    if (engine.getSongId() != songId || engine.getLength() <= 0.0)
    {
        showMessageBox (cueTitle, utf8 (u8"A música não está carregada para tocar."));
        return;
    }

    auto* settings = context.getSettings();
    // Read again at the start of a take, so a changed setting applies to the next one. Missing
    // settings and negative stored values both give channel 0.
    engine.setRecordInputChannel (juce::jmax (0, settings != nullptr ? settings->getIntValue (settingsKeys::recInputChannel, 0) : 0));

    if (! engine.hasActiveInput())
    {
        showMessageBox (cueTitle, utf8 (u8"Nenhuma entrada de microfone ativa.\n\nEm Configurações > Interface de áudio, escolha a ENTRADA (o canal onde o microfone está ligado) e tente de novo."));
        return;
    }

    if (! engine.hasMonitorOutput())
    {
        // The take starts once the warning has been read.
        juce::WeakReference<MarkerEditor> weak (this);
        showMessageBox (cueTitle, utf8 (u8"Atenção: sem saída de retorno configurada, você não vai ouvir a regência no fone depois de gravar."), [weak]
                        {
                            // A take may have been started while the message was open, so the flag
                            // is checked again.
                            if (weak != nullptr && ! weak->recording)
                                weak->startCueTake(); });
        return;
    }

    startCueTake();
}

void MarkerEditor::startCueTake()
{
    auto& engine = *context.engine;
    // The muting is done on a copy given to the engine: the earlier cue stays silent while the new
    // one is spoken, and the song keeps its own mute flags.
    auto muted = song;

    for (auto& track : muted.tracks)
        for (auto& sub : track.subs)
            if (toUpperPortuguese (sub.name) == recordedCueSubName())
                sub.mute = true;

    engine.updateMix (muted);

    if (! engine.startRecording (takeFile(), true))
    {
        // The muted copy is already in use at this point, so the real mix has to be put back when
        // recording fails to start.
        engine.updateMix (song);
        showMessageBox (cueTitle, utf8 (u8"Não foi possível começar a gravação (verifique a pasta dos VS e a interface de áudio)."));
        return;
    }

    recording = true;
    cueStatus.setText ("GRAVANDO a partir de " + formatMinutesSeconds (engine.getPosition()) + "... fale no microfone. Pause para terminar.",
                       juce::dontSendNotification);
    updateRecordButton();

    // Playback has to be under way by the next timer tick, or timerCallback would take the stopped
    // song as the end of the take. A song already playing just carries on, and the take begins
    // from there.
    if (! engine.isPlaying())
        engine.play();
}

void MarkerEditor::finishCueTake()
{
    // The record button, closing the editor and the timer all lead here, so a call without a
    // running take does nothing.
    if (! recording)
        return;

    auto& engine = *context.engine;
    // Cleared before the engine is touched, so a repeated call returns at once, and
    // updateRecordButton below shows the idle state.
    recording = false;
    pauseEngine();
    auto take = engine.stopRecording();
    updateRecordButton();
    cueStatus.setColour (juce::Label::textColourId, Palette::textMuted);
    const auto scratch = takeFile();

    if (! take.valid)
    {
        engine.updateMix (song);
        cueStatus.setText (utf8 (u8"Nada gravado (a música precisa tocar durante a gravação)."), juce::dontSendNotification);
        scratch.deleteFile();
        return;
    }

    auto* settings = context.getSettings();
    const double offsetMs = settings != nullptr ? settings->getDoubleValue (settingsKeys::recOffsetMs, 0.0) : 0.0;
    // The configured offset in milliseconds shifts the take against the song. A raw start of 12.0
    // s with an offset of -80 ms gives 11.92 s, and a raw start of 0.05 s gives 0 instead of a
    // negative time.
    take.start = juce::jmax (0.0, take.rawStart + offsetMs / 1000.0);

    // Read before setRecordedCue puts the new path into the song, because the old cue is needed
    // both for writing the new one and for the clean-up below.
    const auto oldCue = findRecordedCueFile (song);
    const auto takePath = juce::File (take.file.isNotEmpty() ? take.file : scratch.getFullPathName());
    take.file = takePath.getFullPathName();
    const auto newPath = writeRecordedCue (oldCue, take, takePath.getParentDirectory(), songId);

    if (newPath.isEmpty())
    {
        // Keep the take where the next one cannot overwrite it.
        takePath.moveFileTo (takePath.getParentDirectory().getNonexistentChildFile ("tomada-nao-salva", ".wav", false));
        engine.updateMix (song);
        showMessageBox (cueTitle, utf8 (u8"Não foi possível salvar a gravação."));
        return;
    }

    // The take may go only now that the new cue has been written.
    takePath.deleteFile();
    setRecordedCue (song, newPath);
    // The song now refers to another file, so it is loaded anew rather than only remixed. The seek
    // then puts playback at the start of the take, ready to be heard.
    engine.loadSong (song);
    engine.seek (take.start);

    // juce::File expects an absolute path, so others are left out, and a new cue with the same
    // path as the old one must not be deleted.
    if (oldCue.isNotEmpty() && juce::File::isAbsolutePath (oldCue) && oldCue != newPath)
    {
        const juce::File old (oldCue);

        // Only a cue this flow wrote goes: never a user's file nor a compacted cue.
        if (old.existsAsFile() && isWrittenCue (old, takePath.getParentDirectory()))
            old.deleteFile();
    }

    // Told at once and not on saving, since the old cue file may already be gone and the owner
    // must have the new path.
    if (onSongChanged)
        onSongChanged (song);

    cueStatus.setColour (juce::Label::textColourId, Palette::green);
    cueStatus.setText ("Gravado: " + formatMinutesSeconds (take.start) + " a " + formatMinutesSeconds (take.start + take.length) + utf8 (u8" ✓  (sai só no fone). Para regravar um trecho, volte e grave de novo."),
                       juce::dontSendNotification);
}

//==============================================================================
void MarkerEditor::timerCallback()
{
    auto& engine = *context.engine;

    // Pausing is how a take ends: once the engine neither plays nor counts in, or no longer
    // records, the take is finished here, whichever control stopped it.
    if (recording && (! engine.isRecording() || ! (engine.isPlaying() || engine.isCountingIn())))
        finishCueTake();

    // Only the meter is repainted. This comes before the song check, so the microphone level stays
    // live even when the engine holds another song.
    repaint (meterArea);

    if (engine.getSongId() != songId)
        return;

    const double position = engine.getPosition();
    waveform.setPosition (position, engine.getLength());
    timeLabel.setText (formatTime (position) + "  /  " + formatMinutesSeconds (engine.getLength()), juce::dontSendNotification);

    const bool playing = engine.isPlaying() || engine.isCountingIn();

    // The icon is set only when something differs. Comparing the colour as well corrects a button
    // that does not match the shownPlaying flag.
    if (playing != shownPlaying || playButton.getBaseColour() != (playing ? Palette::amber : Palette::green))
    {
        shownPlaying = playing;
        playButton.setIcon (playing ? IconButton::pause : IconButton::play, playing ? Palette::amber : Palette::green);
    }

    juce::String now;

    // The last match wins, which works because the markers are sorted by time. The 0.05 s margin
    // covers positions just short of a start: with markers at 10 s and 30 s, 29.96 s already shows
    // the second. Before the first marker the label is empty.
    for (auto& m : markers)
        if (m.time <= position + 0.05)
            now = m.text;

    nowLabel.setText (now.isNotEmpty() ? "TOCANDO AGORA: " + toUpperPortuguese (now) : juce::String(), juce::dontSendNotification);
}

bool MarkerEditor::textFieldHasFocus() const
{
    // The true also counts focus in a child component, needed for the combo box, whose text is
    // edited in an inner component.
    return positionField.hasKeyboardFocus (true) || fullLyrics.hasKeyboardFocus (true) || markerLyrics.hasKeyboardFocus (true) || nameBox.hasKeyboardFocus (true);
}

// Shared by both keyPressed methods. It takes only Ctrl combinations and a plain F5, which do not
// type text, so it can also run while a field has the focus; the plain space bar is handled
// elsewhere.
bool MarkerEditor::handleTransportKey (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    const int code = key.getKeyCode();

    if ((code == juce::KeyPress::spaceKey && mods.isCtrlDown()) || (code == juce::KeyPress::F5Key && ! mods.isShiftDown() && ! mods.isCtrlDown() && ! mods.isAltDown()))
    {
        togglePlay();
        return true;
    }

    if (mods.isCtrlDown() && (code == juce::KeyPress::leftKey || code == juce::KeyPress::rightKey))
    {
        nudge (code == juce::KeyPress::leftKey ? -5.0 : 5.0);
        return true;
    }

    return false;
}

bool MarkerEditor::keyPressed (const juce::KeyPress& key, juce::Component* origin)
{
    // Handled before the text field sees it, and only for the full lyrics, where the passage is
    // selected. Returning true stops the key from going further.
    if (origin == &fullLyrics && key.getKeyCode() == juce::KeyPress::returnKey && key.getModifiers().isCtrlDown())
    {
        attachSelectedLyrics();
        return true;
    }

    return handleTransportKey (key);
}

bool MarkerEditor::keyPressed (const juce::KeyPress& key)
{
    if (handleTransportKey (key))
        return true;

    const auto mods = key.getModifiers();

    // Other combinations with a modifier are passed on, so the plain keys below react only without
    // one.
    if (mods.isAnyModifierKeyDown())
        return false;

    const int code = key.getKeyCode();

    // Space and Delete are editing keys in a text field, so they control playback and markers only
    // while none has the focus.
    if (code == juce::KeyPress::spaceKey && ! textFieldHasFocus())
    {
        context.engine->togglePlay();
        return true;
    }

    if (code == juce::KeyPress::deleteKey && ! textFieldHasFocus())
    {
        deleteSelectedMarker();
        return true;
    }

    if (code == juce::KeyPress::escapeKey)
    {
        closeEditor (false);
        return true;
    }

    return false;
}

//==============================================================================
int MarkerEditor::getNumRows()
{
    return (int) markers.size();
}

void MarkerEditor::paintListBoxItem (int row, juce::Graphics& g, int w, int h, bool isSelected)
{
    // The list may paint a row before it has learned of a deletion, so the index is checked
    // against the current markers.
    if (! juce::isPositiveAndBelow (row, (int) markers.size()))
        return;

    const auto& m = markers[(size_t) row];

    if (isSelected)
    {
        g.setColour (juce::Colour (0x597c5cff));
        g.fillRoundedRectangle (4.0f, 2.0f, (float) w - 8.0f, (float) h - 4.0f, 6.0f);
    }

    g.setColour (Palette::yellow);
    g.fillRect (8, 8, 3, h - 16);

    g.setFont (makeFont (14.0f, juce::Font::bold));
    g.setColour (Palette::textMuted);
    g.drawText (formatTime (m.time), 24, 0, 80, h, juce::Justification::centredLeft);
    g.setColour (Palette::text);
    // The name gets what is left between the time column and the lyrics mark. At a width of 360
    // that is 360 - 114 - 76 = 170 pixels, and never less than 0.
    g.drawText (m.text, 114, 0, juce::jmax (0, w - 114 - 76), h, juce::Justification::centredLeft, true);

    const bool hasLyrics = m.lyrics.trim().isNotEmpty();
    g.setFont (makeFont (11.5f, hasLyrics ? juce::Font::bold : juce::Font::plain));
    g.setColour (hasLyrics ? Palette::green : Palette::textMuted);
    g.drawText (hasLyrics ? utf8 (u8"letra ✓") : juce::String ("sem letra"), w - 70, 0, 64, h, juce::Justification::centredRight);
}

void MarkerEditor::listBoxItemDoubleClicked (int row, const juce::MouseEvent&)
{
    if (juce::isPositiveAndBelow (row, (int) markers.size()))
        context.engine->seek (markers[(size_t) row].time);
}

void MarkerEditor::selectedRowsChanged (int row)
{
    // Ignores the echo of refresh's own selectRow and the row -1 that the list reports when
    // nothing is selected.
    if (selecting || ! juce::isPositiveAndBelow (row, (int) markers.size()))
        return;

    // Picking the marker that is already selected does nothing, so a name or position typed but
    // not yet applied is not overwritten.
    if (markers[(size_t) row].id != selectedId)
        selectMarker (markers[(size_t) row].id);
}

//==============================================================================
void MarkerEditor::paint (juce::Graphics& g)
{
    g.fillAll (Palette::background);

    if (meterArea.isEmpty())
        return;

    const auto area = meterArea.toFloat();
    g.setColour (Palette::control);
    g.fillRoundedRectangle (area, 4.0f);

    const auto levels = context.engine->getInputLevels();
    // The square root of the louder channel makes quiet input easier to see: a level of 0.25 fills
    // half the bar. The bar turns yellow above a level of 0.49 and red above about 0.85.
    const float m = juce::jlimit (0.0f, 1.0f, std::sqrt (juce::jmax (levels.first, levels.second)));
    g.setColour (m > 0.92f ? Palette::red : m > 0.7f ? Palette::yellow
                                                     : Palette::green);
    g.fillRoundedRectangle (area.withWidth (area.getWidth() * m), 4.0f);

    g.setColour (Palette::textMuted);
    g.setFont (makeFont (10.5f, juce::Font::bold));
    g.drawText ("MIC", area.withTrimmedLeft (6.0f), juce::Justification::centredLeft);
}

void MarkerEditor::resized()
{
    auto area = getLocalBounds().reduced (20, 16);
    titleLabel.setBounds (area.removeFromTop (30));
    hintLabel.setBounds (area.removeFromTop (22));
    area.removeFromTop (10);

    auto row = area.removeFromTop (44);
    backButton.setBounds (row.removeFromLeft (64).withSizeKeepingCentre (64, 36));
    row.removeFromLeft (6);
    playButton.setBounds (row.removeFromLeft (52));
    row.removeFromLeft (6);
    forwardButton.setBounds (row.removeFromLeft (64).withSizeKeepingCentre (64, 36));
    row.removeFromLeft (12);
    timeLabel.setBounds (row.removeFromLeft (220));
    gotoButton.setBounds (row.removeFromLeft (170).withSizeKeepingCentre (170, 36));
    row.removeFromLeft (16);
    recordButton.setBounds (row.removeFromLeft (180).withSizeKeepingCentre (180, 36));
    row.removeFromLeft (8);
    // Kept as a member because paint draws the meter there and timerCallback repaints just this
    // area.
    meterArea = row.removeFromLeft (110).withSizeKeepingCentre (110, 16);
    row.removeFromLeft (16);
    nowLabel.setBounds (row);

    cueStatus.setBounds (area.removeFromTop (20));
    area.removeFromTop (4);

    // The button row is taken off first, so the wave's share below is worked out from the height
    // that really remains.
    auto bottom = area.removeFromBottom (40);
    area.removeFromBottom (10);
    // The wave gets a third of the height within limits: 300 pixels left gives 150, 600 gives 200
    // and 900 gives 240.
    waveform.setBounds (area.removeFromTop (juce::jlimit (150, 240, area.getHeight() / 3)));
    area.removeFromTop (14);

    chordsButton.setBounds (bottom.removeFromLeft (juce::jmin (300, bottom.getWidth())));
    saveButton.setBounds (bottom.removeFromRight (150));
    bottom.removeFromRight (10);
    cancelButton.setBounds (bottom.removeFromRight (130));

    auto left = area.removeFromLeft (360);
    area.removeFromLeft (16);
    // The list is at most 360 wide and otherwise shares the space evenly with the lyrics. At an
    // editor width of 1180 there are 764 pixels left, giving 360 for the list and 388 for the
    // lyrics; at 1000 both get 284.
    auto middle = area.removeFromLeft (juce::jmin (360, area.getWidth() / 2 - 8));
    area.removeFromLeft (16);
    auto right = area;

    textCaption.setBounds (left.removeFromTop (18));
    nameBox.setBounds (left.removeFromTop (36));
    left.removeFromTop (10);
    positionCaption.setBounds (left.removeFromTop (18));
    auto positionRow = left.removeFromTop (36);
    cursorButton.setBounds (positionRow.removeFromRight (120));
    positionRow.removeFromRight (8);
    positionField.setBounds (positionRow);
    left.removeFromTop (14);
    addButton.setBounds (left.removeFromTop (38));
    left.removeFromTop (8);
    auto pair = left.removeFromTop (34);
    updateButton.setBounds (pair.removeFromLeft ((pair.getWidth() - 8) / 2));
    pair.removeFromLeft (8);
    deleteButton.setBounds (pair);

    listHeader.setBounds (middle.removeFromTop (18));
    list.setBounds (middle);

    const int columnHeight = right.getHeight();
    // The caption takes the lines it needs where the column is too narrow for one, instead of being
    // cut (a tenth more than its width, for the words that wrap early).
    const auto captionWidth = stringWidth (fullLyricsCaption.getFont(), fullLyricsCaption.getText());
    // With a column 388 wide, a caption of 600 pixels gives 660 / 380, so two lines and a height
    // of 30.
    const int captionLines = juce::jlimit (1, 3, (int) std::ceil (captionWidth * 1.1f / (float) juce::jmax (1, right.getWidth() - 8)));
    const int captionHeight = captionLines == 1 ? 18 : captionLines * 14 + 2;
    fullLyricsCaption.setBounds (right.removeFromTop (captionHeight));
    // Extra caption height is taken from this field, so everything below it stays in place. In a
    // column 400 high with a one-line caption the field gets 179 pixels and the marker's lyrics
    // 139; a two-line caption makes this field 12 shorter and leaves the other unchanged.
    fullLyrics.setBounds (right.removeFromTop ((columnHeight - 82) / 2 + 20 - (captionHeight - 18)));
    right.removeFromTop (6);
    attachButton.setBounds (right.removeFromTop (34).withSizeKeepingCentre (juce::jmin (420, right.getWidth()), 34));
    right.removeFromTop (6);
    lyricsHeader.setBounds (right.removeFromTop (18));
    markerLyrics.setBounds (right);
}

//==============================================================================
void openMarkerEditor (AppContext& context, const Song& song, std::shared_ptr<const std::vector<float>> overview, MarkerEditor::SaveCallback onSave, MarkerEditor::SongCallback onSongChanged)
{
    // The editor passes into the window's ownership in the next step and must not be deleted
    // separately.
    auto* editor = new MarkerEditor (context, song, std::move (overview), std::move (onSave), std::move (onSongChanged));
    auto* window = new MarkerEditorWindow (editor, juce::String::fromUTF8 (u8"Marcações e letra - ") + song.title);
    window->setResizeLimits (1000, 640, 2400, 1400);
    // Replaces the size the window took from the editor, and lies within the resize limits set
    // just before.
    window->centreWithSize (1320, 800);
    showModalWindow (window);
}

} // namespace tra
