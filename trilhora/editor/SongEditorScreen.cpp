/*
 * Edits one song's template: its fields, its tracks and sub-tracks, and a preview through the
 * shared audio engine. openSong or openSongCopy puts a copy of the song into editedSong, and
 * refreshFromSong fills the controls and builds the rows from it. An edit reported to markChanged
 * starts a countdown that timerCallback turns into a call of saveTemplate, which reads the fields
 * back into editedSong, checks them and writes the copy to the library. The preview shares the
 * engine with other playback, so methods ask isListening before they touch what is sounding. While
 * the controls are being filled, the filling flag keeps their callbacks from counting as user
 * edits.
 */
#include "trilhora/editor/SongEditorScreen.h"

#include "trilhora/audio/AudioEngine.h"
#include "trilhora/audio/TakeFiles.h"
#include "trilhora/editor/EditorRows.h"
#include "trilhora/model/Helpers.h"
#include "trilhora/model/Library.h"
#include "trilhora/ui/Dialogs.h"
#include "trilhora/ui/Fader.h"
#include "trilhora/ui/FontShim.h"
#include "trilhora/ui/Palette.h"
#include "trilhora/ui/TraLookAndFeel.h"
#include "trilhora/ui/UpperCaseFilter.h"

#include <cmath>
#include <tuple>

namespace tra
{

namespace
{
// Accepts a decimal comma as well as a point, so "92,5" and "92.5" both give 92.5. Text that
// doesn't start with a number gives 0, which canAutoSave and saveTemplate then reject as a tempo,
// while a click offset of 0 is valid.
double readNumber (const juce::String& text)
{
    return text.trim().replaceCharacter (',', '.').getDoubleValue();
}

/** beatsPerBar / beatUnit of a meter text; values below 2 become 1. */
std::pair<int, int> parseMeter (const juce::String& text)
{
    // "6/8" gives { 6, 8 }. Without a slash the whole text is the beat count and the unit starts
    // at 0, so "3" gives { 3, 1 }; neither part can come out as zero or negative.
    const int slash = text.indexOfChar ('/');
    int beats = (slash < 0 ? text : text.substring (0, slash)).trim().getIntValue();
    int unit = slash < 0 ? 0 : text.substring (slash + 1).trim().getIntValue();
    return { beats < 2 ? 1 : beats, unit < 2 ? 1 : unit };
}

/** The form of the ids createUniqueId makes: 32 lower-case hexadecimal digits. */
bool isGeneratedId (const juce::String& id)
{
    // discardNewSong relies on this test before it deletes a folder. The digits and length leave
    // no room for a separator, a dot or an empty name, so a matching id is a single plain folder
    // name.
    return id.length() == 32 && id.containsOnly ("0123456789abcdef");
}

// The order is fixed by resized(), which places captions by index: 0 to 3 above name, artist,
// producer and style, 4 to 7 above key, tempo, meter and click offset. Adding or moving an entry
// means changing the layout loops too.
const char* const captionTexts[] = { u8"MÚSICA", u8"ARTISTA / BANDA", u8"PRODUZIDO POR", u8"ESTILO", u8"TOM", u8"BPM (FIXO)", u8"COMPASSO", u8"AJUSTE DO CLICK (ms)" };
} // namespace

//==============================================================================
SongEditorScreen::SongEditorScreen (AppContext* c) :
    context (*c),
    backButton (IconButton::back, Palette::control, {}),
    saveButton (IconButton::save, Palette::accent, utf8 (u8"O template também é salvo sozinho a cada alteração (e logo depois de cada gravação).")),
    listenButton (IconButton::play, Palette::green, utf8 (u8"Ouvir o template: tudo o que já foi gravado/adicionado (barra de espaço)")),
    stopButton (IconButton::stop, Palette::control, utf8 (u8"Parar e voltar ao início")),
    addTrackButton (IconButton::add, Palette::control, {}),
    addFilesButton (IconButton::folder, Palette::accent.withAlpha ((juce::uint8) 204), utf8 (u8"Escolha vários mp3/wav: eles são separados por instrumento automaticamente pelo nome do arquivo")),
    organiseButton (IconButton::settings, Palette::control, utf8 (u8"Separa de novo todas as sub-faixas por instrumento, pelo nome dos arquivos (mantém volumes e regiões)")),
    compactButton (IconButton::save, Palette::control, utf8 (u8"Converte os áudios desta música para FLAC (sem perda, cerca de metade do tamanho) ou MP3 320 kbps (o menor)")),
    regionEditor (context)
{
    setLabelFont (titleLabel, 26.0f, 1, Palette::text, juce::Justification::centredLeft);
    setLabelFont (descriptionLabel, 14.0f, 0, Palette::textMuted, juce::Justification::centredLeft);
    descriptionLabel.setText (utf8 (u8"Template do usuário: separe as faixas por instrumento. Cada faixa pode ter várias sub-faixas (arquivos mp3/wav) com volume, mute e solo próprios. O andamento é fixo. Tudo é salvo automaticamente."),
                              juce::dontSendNotification);
    setLabelFont (statusLabel, 14.0f, 1, Palette::green, juce::Justification::centredRight);
    setLabelFont (positionLabel, 14.0f, 1, Palette::text, juce::Justification::centredLeft);
    setLabelFont (musiciansLabel, 12.0f, 1, Palette::textMuted, juce::Justification::bottomLeft);
    musiciansLabel.setText (utf8 (u8"TELA DOS MÚSICOS / VOCALISTA"), juce::dontSendNotification);
    setLabelFont (tracksLabel, 13.0f, 1, Palette::textMuted, juce::Justification::centredLeft);
    tracksLabel.setText ("FAIXAS POR INSTRUMENTO", juce::dontSendNotification);
    setLabelFont (emptyHint, 16.0f, 0, Palette::textMuted, juce::Justification::centred);
    emptyHint.setText (utf8 (u8"Nenhuma faixa ainda. Clique em \"Adicionar arquivos\" para escolher os mp3/wav da música,\nou em \"Faixa (instrumento)\" e depois em \"● Gravar\" para gravar direto no TRILHORA (defina o BPM e o compasso antes: o click da gravação usa eles)."),
                       juce::dontSendNotification);

    backButton.setLabel ("Voltar");
    saveButton.setLabel ("Salvar template");
    addTrackButton.setLabel ("Faixa (instrumento)");
    addFilesButton.setLabel ("Adicionar arquivos");
    organiseButton.setLabel ("Organizar");
    compactButton.setLabel ("Compactar VS");

    discardButton.setButtonText ("Descartar");
    discardButton.setColour (juce::TextButton::buttonColourId, Palette::accent.withAlpha (0.45f));
    discardButton.setColour (juce::TextButton::textColourOffId, juce::Colours::white);
    discardButton.setTooltip (utf8 (u8"Desistiu desta música nova? Apaga o template e sai.\nSó aparece enquanto a música não tem nenhuma faixa (nada gravado é perdido)."));

    for (auto* text : captionTexts)
    {
        auto label = std::make_unique<juce::Label>();
        setLabelFont (*label, 12.0f, 1, Palette::textMuted, juce::Justification::bottomLeft);
        label->setText (utf8 (text), juce::dontSendNotification);
        captions.push_back (std::move (label));
    }

    setupTextField (nameEditor, utf8 (u8"Nome da música"));
    nameEditor.setFont (makeFont (17.0f, juce::Font::bold));
    installUpperCaseFilter (nameEditor);
    setupTextField (artistField, "Artista ou banda");
    installUpperCaseFilter (artistField);
    setupTextField (producerField, "Produtor do VS (opcional)");
    producerField.setTooltip (utf8 (u8"Aparece no Palco abaixo do título: \"Produzido por ...\". "));
    installUpperCaseFilter (producerField);
    setupTextField (keyField, "Ex.: G, Am");
    setupTextField (bpmField, "120");
    // Both comma and point are let through because readNumber understands either. The range isn't
    // enforced while typing: a half-typed "1" has to be possible on the way to "120".
    bpmField.setInputRestrictions (6, "0123456789.,");
    setupTextField (clickOffsetField, "0");
    clickOffsetField.setInputRestrictions (7, "-0123456789.,");
    clickOffsetField.setTooltip (utf8 (u8"Use se o 1º tempo da música não começa exatamente no início do áudio (positivo = atrasa o click)"));

    // Item ids start at 1, so an id is the list index plus one and 0 means nothing selected.
    // refreshFromSong, showTempoAndMeter and saveTemplate all convert on that basis.
    styleBox.addItemList (getStyleList(), 1);
    styleBox.setTextWhenNothingSelected (utf8 (u8"Escolha o estilo (obrigatório)"));
    meterBox.addItemList (getMeterList(), 1);

    markersButton.setTooltip (utf8 (u8"Ouça a música, crie/ajuste as marcações e digite a letra de cada uma no lugar certo (tela do vocalista)."));
    markersButton.setColour (juce::TextButton::buttonColourId, Palette::accent.withAlpha ((juce::uint8) 140));
    notesButton.setTooltip (utf8 (u8"Observações da banda: aparecem no celular de todos os músicos"));
    chordsButton.setTooltip (utf8 (u8"Notas (cifra) em cima da letra de cada marcação. No \"Letra no monitor\", botão Mostrar cifra."));
    chordsButton.setColour (juce::TextButton::buttonColourId, Palette::accent.withAlpha ((juce::uint8) 64));

    for (auto* comp : std::initializer_list<juce::Component*> { &titleLabel, &descriptionLabel, &statusLabel, &backButton, &saveButton })
        addAndMakeVisible (comp);

    // Added hidden: rebuildRows decides when it shows, and resized() reserves room for it just
    // while it is visible.
    addChildComponent (discardButton);

    for (auto* comp : std::initializer_list<juce::Component*> { &listenButton, &stopButton, &positionLabel })
        addAndMakeVisible (comp);

    for (auto& caption : captions)
        addAndMakeVisible (*caption);

    // Tab goes through the fields in screen order.
    int order = 1;

    for (auto* comp : std::initializer_list<juce::Component*> { &nameEditor, &artistField, &producerField, &styleBox, &keyField, &bpmField, &meterBox, &clickOffsetField })
    {
        // Numbering starts at 1 because JUCE reads a focus order of 0 as "no explicit order".
        comp->setExplicitFocusOrder (order++);
        addAndMakeVisible (comp);
    }

    for (auto* comp : std::initializer_list<juce::Component*> { &musiciansLabel, &markersButton, &chordsButton, &notesButton, &tracksLabel, &addTrackButton, &addFilesButton, &organiseButton, &compactButton, &viewport })
        addAndMakeVisible (comp);

    addChildComponent (emptyHint);
    addChildComponent (regionEditor);
    // The false leaves ownership of rowsContent with this screen; the viewport must not delete it.
    viewport.setViewedComponent (&rowsContent, false);
    viewport.setScrollBarsShown (true, false);

    // The callbacks are in place before the first fill, which is why refreshFromSong has to hold
    // the filling flag while it writes to the controls.
    wireControls();
    setWantsKeyboardFocus (true);
    startTimer (tickMs);
    refreshFromSong();
    // refreshFromSong has just written a title for the still blank editedSong. Clearing it
    // afterwards leaves the heading empty until openSong or openSongCopy supplies a song.
    titleLabel.setText ({}, juce::dontSendNotification);
}

SongEditorScreen::~SongEditorScreen()
{
    // The timer stops before anything is torn down. The rows were built with a reference to this
    // screen, so they are destroyed here, while its other members still exist.
    stopTimer();
    rows.clear();
}

void SongEditorScreen::wireControls()
{
    backButton.onClick = [this]
    { confirmLeave(); };
    saveButton.onClick = [this]
    { saveTemplate (false); };
    discardButton.onClick = [this]
    { discard(); };
    listenButton.onClick = [this]
    { toggleListen(); };
    stopButton.onClick = [this]
    { stopListening(); };
    addTrackButton.onClick = [this]
    { addTrack(); };
    addFilesButton.onClick = [this]
    { addFiles (-1); };
    organiseButton.onClick = [this]
    { confirmOrganise(); };
    compactButton.onClick = [this]
    { openCompactDialog(); };
    markersButton.onClick = [this]
    { openMarkers(); };
    chordsButton.onClick = [this]
    { openChords(); };
    notesButton.onClick = [this]
    { openBandNotes(); };

    // These fields just mark the song as changed. Their text is not copied into editedSong on each
    // keystroke; applyTempoFields and saveTemplate collect it when it is needed.
    for (auto* field : { &nameEditor, &artistField, &producerField, &bpmField, &clickOffsetField })
        field->onTextChange = [this]
        {
            if (! filling)
                markChanged();
        };

    keyField.onTextChange = [this]
    {
        if (filling)
            return;

        // Capitalises the first character and leaves the rest alone, so "am" becomes "Am" and a
        // minor key keeps its small "m".
        const auto text = keyField.getText();
        const auto upper = text.substring (0, 1).toUpperCase() + text.substring (1);

        if (upper != text)
        {
            // Replacing the text can move the caret, so it is remembered and put back; otherwise
            // typing in the middle of the field would jump. The guard ends with this block, and
            // markChanged below still runs for the user's edit.
            const auto caret = keyField.getCaretPosition();
            const juce::ScopedValueSetter<bool> guard (filling, true);
            keyField.setText (upper, juce::dontSendNotification);
            keyField.setCaretPosition (caret);
        }

        markChanged();
    };

    styleBox.onChange = [this]
    {
        if (! filling)
            markChanged();
    };
    meterBox.onChange = [this]
    {
        if (filling)
            return;

        // Records that the meter shown is one the user picked. Without this flag applyTempoFields
        // and saveTemplate leave beatsPerBar and beatUnit as they are in the song.
        meterChosen = true;
        markChanged();
    };
}

//==============================================================================
juce::StringArray SongEditorScreen::getStyleList()
{
    juce::StringArray styles;

    // Names are upper-cased here because the stored style is upper-cased before it is looked up,
    // and indexOf compares case. saveTemplate also looks up "OUTROS" by that exact text, so the
    // entry has to stay in the list.
    for (auto* name : { "Arrocha", u8"Axé", "Brega", "Country", u8"Eletrônico", u8"Forró", "Frevo", "Funk", "Gospel", "Internacional", "MPB", "Pagode", "Piseiro", "Pop", "Reggae", "Rock", "Samba", "Sertanejo", "Swingueira", "Outros" })
        styles.add (toUpperPortuguese (utf8 (name)));

    return styles;
}

juce::StringArray SongEditorScreen::getMeterList()
{
    // Each entry must be written as getTimeSignatureText writes it, or showTempoAndMeter won't
    // find the song's meter, and as beats, slash, unit, which is what parseMeter splits.
    return { "2/4", "3/4", "4/4", "5/4", "6/8", "7/8", "9/8", "12/8" };
}

juce::String SongEditorScreen::formatBpm (double bpm)
{
    // A whole tempo is shown without decimals and others with two: 120.0 gives "120", 92.5 gives
    // "92.50". The small tolerance lets a value that is off by a rounding error still count as
    // whole.
    return std::abs (bpm - std::round (bpm)) < 1.0e-9 ? juce::String ((juce::int64) std::round (bpm)) : juce::String (bpm, 2);
}

void SongEditorScreen::setupTextField (juce::TextEditor& field, const juce::String& emptyText)
{
    field.setFont (makeFont (15.0f));
    field.setIndents (10, 8);
    field.setTextToShowWhenEmpty (emptyText, Palette::textMuted);
}

juce::String SongEditorScreen::gainToText (double gain)
{
    return faderDbText (gain);
}

double SongEditorScreen::textToGain (const juce::String& text)
{
    // Turns decibels into a linear factor: "-6 dB" gives 10^(-6/20), about 0.501, and "0 dB" gives
    // 1.0. The unit is optional and may be in any case, and a decimal comma is accepted. "-inf"
    // and values of -100 dB or less give 0, full silence.
    const auto db = text.upToFirstOccurrenceOf ("dB", false, true).trim().replaceCharacter (',', '.').getDoubleValue();

    if (text.trim().startsWithIgnoreCase ("-inf"))
        return 0.0;

    return db > -100.0 ? std::pow (10.0, db / 20.0) : 0.0;
}

void SongEditorScreen::setupRowFader (Fader& fader, juce::Colour colour)
{
    fader.setSliderStyle (juce::Slider::LinearHorizontal);
    fader.setTextBoxStyle (juce::Slider::TextBoxRight, false, 64, 22);
    // The value is a linear gain, not decibels: 1.0 is unchanged level and the top, 1.5, is about
    // +3.5 dB. The skew puts 0.5, about -6 dB, at the middle of the travel, which leaves more room
    // for fine moves at low levels.
    fader.setRange (0.0, 1.5, 0.0);
    fader.setSkewFactorFromMidPoint (0.5);
    fader.setDoubleClickReturnValue (true, 1.0);
    fader.setColour (juce::Slider::trackColourId, colour);
    fader.textFromValueFunction = [] (double v)
    { return gainToText (v); };
    fader.valueFromTextFunction = [] (const juce::String& t)
    { return textToGain (t); };
    // The text box was filled before the two conversion functions were set; this redraws it in
    // decibels.
    fader.updateText();
}

//==============================================================================
void SongEditorScreen::openSong (const juce::String& id)
{
    // The song is edited as a copy, so the library entry stays as it was until saveTemplate writes
    // back. An empty or unknown id, or no library at all, starts a blank song with a fresh id.
    if (auto* found = context.library != nullptr && id.isNotEmpty() ? context.library->findSong (id) : nullptr)
    {
        editedSong = *found;
        isNewSong = discardOffered = false;
    }
    else
    {
        editedSong = Song();
        editedSong.id = createUniqueId();
        editedSong.created = true;
        // The two flags start equal but part later: saveTemplate clears isNewSong, while
        // discardOffered stays set so a new song that was auto-saved can still be discarded as
        // long as it has no tracks.
        isNewSong = discardOffered = true;
    }

    refreshFromSong();
}

void SongEditorScreen::openSongCopy (const Song& song)
{
    editedSong = song;
    // The song counts as new when the library has no entry with its id. Unlike openSong, this
    // takes the content from the caller, even if a stored song has the same id.
    isNewSong = discardOffered = context.library == nullptr || context.library->findSong (song.id) == nullptr;
    refreshFromSong();
    // Must come after refreshFromSong, which clears the changed flag and the countdown. Set again
    // here, they make the copy save itself even if the user touches nothing.
    unsavedChanges = true;
    autoSaveCountdown = autoSaveTicks;
}

void SongEditorScreen::refreshFromSong()
{
    // The region editor works in place on editedSong through track and sub-track indices, which
    // mean nothing for a different song, so it can't stay open across the change.
    regionEditor.close();
    const juce::ScopedValueSetter<bool> guard (filling, true);

    titleLabel.setText (! isNewSong ? "Editar template" : editedSong.created ? "Criar VS"
                                                                             : "Importar VS",
                        juce::dontSendNotification);
    updateNoteButtons();

    nameEditor.setText (toUpperPortuguese (editedSong.title), juce::dontSendNotification);
    artistField.setText (toUpperPortuguese (editedSong.artist), juce::dontSendNotification);
    producerField.setText (toUpperPortuguese (editedSong.producer), juce::dontSendNotification);
    keyField.setText (editedSong.key.substring (0, 1).toUpperCase() + editedSong.key.substring (1), juce::dontSendNotification);

    engineStale = true;
    // Cleared before rebuildRows runs below: with the flag set and the engine still running this
    // song, isListening would be true and rebuildRows would reload and restart the engine.
    listening = false;
    autoSaveCountdown = -1;

    showTempoAndMeter();
    clickOffsetField.setText (juce::String ((juce::int64) std::round (editedSong.clickOffsetMs)), juce::dontSendNotification);

    // A stored style that isn't in the list gives -1 and so id 0, shown as not chosen;
    // editedSong.style itself is untouched. An "Axé" stored in mixed case still matches, since
    // both sides are upper-cased.
    const int style = getStyleList().indexOf (toUpperPortuguese (editedSong.style.trim()));
    styleBox.setSelectedId (style >= 0 ? style + 1 : 0, juce::dontSendNotification);

    statusLabel.setText ({}, juce::dontSendNotification);
    unsavedChanges = false;
    rebuildRows();
    viewport.setViewPosition (0, 0);
    updatePlayState();
}

void SongEditorScreen::showTempoAndMeter()
{
    // When called from refreshFromSong this guard is nested. It restores the previous value, true,
    // and not plain false, so the rest of the outer fill stays protected.
    const juce::ScopedValueSetter<bool> guard (filling, true);
    bpmField.setText (formatBpm (editedSong.bpm), juce::dontSendNotification);

    // A meter outside the list shows as "4/4" but stays in the song until the user picks one.
    const auto meters = getMeterList();
    // "3/4" is index 1, so id 2 is selected and meterChosen becomes true. A "7/4" isn't listed:
    // the box shows "4/4" at id 3, meterChosen is false, and a later save keeps 7 and 4 in the
    // song.
    const int meter = meters.indexOf (editedSong.getTimeSignatureText());
    meterBox.setSelectedId ((meter >= 0 ? meter : meters.indexOf ("4/4")) + 1, juce::dontSendNotification);
    meterChosen = meter >= 0;
}

void SongEditorScreen::updateNoteButtons()
{
    const auto& markers = editedSong.markers;

    if (markers.empty())
        markersButton.setButtonText (utf8 (u8"Marcações e letra (ouvindo)..."));
    else
    {
        int withLyrics = 0;

        for (auto& m : markers)
            withLyrics += m.lyrics.trim().isNotEmpty() ? 1 : 0;

        markersButton.setButtonText (utf8 (u8"Marcações e letra  (") + juce::String ((int) markers.size()) + " marc. / letra em " + juce::String (withLyrics) + ")");
    }

    notesButton.setButtonText (editedSong.notes.isNotEmpty() ? utf8 (u8"Observações da banda ✓") : utf8 (u8"Observações da banda..."));

    const bool hasChords = std::any_of (markers.begin(), markers.end(), [] (const Marker& m)
                                        { return m.chords.trim().isNotEmpty() || m.partChords.trim().isNotEmpty(); });
    chordsButton.setButtonText (hasChords ? utf8 (u8"Cifra ✓") : utf8 (u8"Cifra..."));
}

void SongEditorScreen::markChanged()
{
    // Every call restarts the countdown, so a run of edits leads to one save after the last of
    // them and not to one per keystroke. While the preview runs the engine gets the new mix at
    // once, without a reload or a jump in position.
    unsavedChanges = true;
    statusLabel.setText ({}, juce::dontSendNotification);
    autoSaveCountdown = autoSaveTicks;

    if (isListening())
        context.engine->updateMix (editedSong);
}

void SongEditorScreen::applyTempoFields()
{
    // The tempo is clamped here because the engine may be loaded while the field is half typed:
    // "1" or an empty field gives 20, "999" gives 400. saveTemplate takes the unclamped number
    // instead, so that it can refuse it.
    editedSong.bpm = juce::jlimit (20.0, 400.0, readNumber (bpmField.getText()));
    editedSong.clickOffsetMs = readNumber (clickOffsetField.getText());

    if (meterChosen)
        std::tie (editedSong.beatsPerBar, editedSong.beatUnit) = parseMeter (meterBox.getText());

    editedSong.title = nameEditor.getText().trim();
}

//==============================================================================
void SongEditorScreen::scheduleRebuildRows()
{
    // rebuildRows destroys all row components, so running it directly inside a row's own callback
    // would delete the object whose code is executing. Posting it lets that callback finish first;
    // the safe pointer covers the screen being deleted before the message arrives.
    juce::Component::SafePointer<SongEditorScreen> safe (this);
    juce::MessageManager::callAsync ([safe]
                                     {
                                         if (safe != nullptr)
                                             safe->rebuildRows(); });
}

void SongEditorScreen::rebuildRows()
{
    // Rows address their track and sub-track by index, so they are thrown away and rebuilt when
    // the structure changes. The scroll position is read first because the content is about to be
    // emptied and resized.
    const int scroll = viewport.getViewPositionY();
    rows.clear();

    for (int t = 0; t < (int) editedSong.tracks.size(); ++t)
    {
        rows.push_back (std::make_unique<TrackRow> (*this, t));

        // Sub-rows follow their track row directly; layoutRows stacks in vector order. Two tracks
        // with two and one sub-tracks give five rows: track 0, its two, track 1, its one.
        for (int s = 0; s < (int) editedSong.tracks[(size_t) t].subs.size(); ++s)
            rows.push_back (std::make_unique<SubRow> (*this, t, s));
    }

    for (auto& row : rows)
        rowsContent.addAndMakeVisible (*row);

    emptyHint.setVisible (editedSong.tracks.empty());
    layoutRows();
    // Has to follow layoutRows: the viewport limits the position to the content's size, which is
    // not right until the new rows are laid out.
    viewport.setViewPosition (0, scroll);

    const bool showDiscard = discardOffered && editedSong.tracks.empty();

    // The discard button takes space from the top row, so the screen is laid out again, but just
    // when its visibility flips.
    if (showDiscard != discardButton.isVisible())
    {
        discardButton.setVisible (showDiscard);
        resized();
    }

    // Makes the next toggleListen reload the song. If the preview is running, the block below
    // reloads at once and clears the flag again.
    engineStale = true;

    if (isListening())
    {
        // The position is read before loadSong and restored after it, so a change of rows doesn't
        // send the preview back to the start. Tempo fields are applied first so that the engine
        // gets what is on screen. With no audio left the length is 0 and playback isn't resumed.
        const auto position = context.engine->getPosition();
        applyTempoFields();
        context.engine->loadSong (editedSong);
        context.engine->seek (position);
        engineStale = false;

        if (context.engine->getLength() > 0.0)
            context.engine->play();
    }
}

void SongEditorScreen::layoutRows()
{
    // The rows never get narrower than minimumContentWidth, even when the viewport is; the visible
    // width already excludes the scroll bar.
    const int width = juce::jmax (viewport.getMaximumVisibleWidth(), minimumContentWidth);
    int y = 0;

    for (auto& row : rows)
    {
        const bool isTrack = dynamic_cast<TrackRow*> (row.get()) != nullptr;

        // The gap separates tracks and is skipped above the first. One track with two sub-tracks
        // followed by an empty track needs 2 × trackRowHeight + 2 × subRowHeight + trackRowGap,
        // plus the 10 pixels added at the end.
        if (isTrack && y > 0)
            y += trackRowGap;

        const int h = isTrack ? trackRowHeight : subRowHeight;
        row->setBounds (0, y, width, h);
        y += h;
    }

    rowsContent.setSize (width, y + 10);
}

//==============================================================================
bool SongEditorScreen::playingAnotherSong() const
{
    auto& engine = *context.engine;
    // A count-in is treated as playing, since the song is about to sound. A stopped engine that
    // merely has another song loaded doesn't count.
    return (engine.isPlaying() || engine.isCountingIn()) && engine.getSongId() != editedSong.id;
}

bool SongEditorScreen::isListening() const
{
    auto& engine = *context.engine;
    // The listening flag alone isn't enough: it stays set after a pause or stop so that the
    // preview can resume. It means the preview was started from this screen; this test adds that
    // the engine still holds this song and is running.
    return listening && engine.getSongId() == editedSong.id && (engine.isPlaying() || engine.isCountingIn());
}

void SongEditorScreen::pauseEngine()
{
    context.engine->pause();
}

void SongEditorScreen::loadIntoEngine (double startSeconds)
{
    auto& engine = *context.engine;
    // Loading comes before seeking because the start is compared with the new length. A start at
    // or past the end, for instance after the longest file was removed, falls back to 0.
    engine.loadSong (editedSong);
    engine.seek (startSeconds < engine.getLength() ? startSeconds : 0.0);
    engineStale = false;

    if (context.songChanged)
        context.songChanged (editedSong.id);
}

void SongEditorScreen::toggleListen()
{
    auto& engine = *context.engine;

    if (isListening())
    {
        pauseEngine();
    }
    else if (engine.isPlaying() || engine.isCountingIn())
    {
        // Reached when the engine is running but not as this screen's preview. That playback is
        // left untouched, and nothing in this screen changes.
        showMessageBox ("Ouvir", utf8 (u8"Há uma música tocando no Palco. Pare a música para ouvir esta."));
        return;
    }
    else
    {
        applyTempoFields();
        const bool holdsThis = engine.getSongId() == editedSong.id;

        // Reloads if the rows changed, if the preview wasn't started here, or if the engine now
        // holds another song. Paused at 0:42 and then edited, the same song is reloaded and
        // continues from 0:42; in the other cases it starts at 0. With none of these it simply
        // resumes.
        if (engineStale || ! listening || ! holdsThis)
            loadIntoEngine (listening && holdsThis ? engine.getPosition() : 0.0);

        listening = true;

        if (engine.getLength() > 0.0)
            engine.play();
        else
            showMessageBox ("Ouvir", utf8 (u8"Este template ainda não tem áudio. Grave ou adicione arquivos nas faixas."));
    }

    updatePlayState();
}

void SongEditorScreen::stopListening()
{
    auto& engine = *context.engine;

    // Guards playback this screen didn't start: stop has no effect on it. The listening flag stays
    // set, so the next toggleListen can play from the start without reloading, and a paused
    // preview is rewound as well.
    if (listening && engine.getSongId() == editedSong.id)
    {
        pauseEngine();
        engine.seek (0.0);
    }

    updatePlayState();
}

void SongEditorScreen::updatePlayState()
{
    const bool active = isListening();

    // This runs on every timer tick, so the icon and the text are compared first and written just
    // when they differ.
    if (listenButton.getIcon() != (active ? IconButton::pause : IconButton::play))
        listenButton.setIcon (active ? IconButton::pause : IconButton::play, active ? Palette::amber : Palette::green);

    auto& engine = *context.engine;
    juce::String text;

    if (listening && engine.getSongId() == editedSong.id && engine.getLength() > 0.0)
        text = formatMinutesSeconds (engine.getPosition()) + " / " + formatMinutesSeconds (engine.getLength());

    if (positionLabel.getText() != text)
        positionLabel.setText (text, juce::dontSendNotification);
}

//==============================================================================
bool SongEditorScreen::canAutoSave() const
{
    // Both ends of the range are allowed. Beyond a valid tempo, a song needs a name or some
    // content, a sub-track or a MIDI entry, so a blank new song or one with nothing but empty
    // tracks isn't put in the library by itself.
    const double bpm = readNumber (bpmField.getText());

    if (bpm < 20.0 || bpm > 400.0)
        return false;

    if (nameEditor.getText().trim().isNotEmpty())
        return true;

    return std::any_of (editedSong.tracks.begin(), editedSong.tracks.end(), [] (const Track& t)
                        { return ! t.subs.empty() || t.midi.isNotEmpty(); });
}

bool SongEditorScreen::saveTemplate (bool automatic)
{
    const juce::ScopedValueSetter<bool> guard (filling, true);

    // An unnamed song that already has content gets a placeholder with day, month and time, so
    // recorded work is saved without asking. A manual save skips this and reports the missing name
    // instead.
    if (automatic && nameEditor.getText().trim().isEmpty() && canAutoSave())
        nameEditor.setText (toUpperPortuguese ("SEM NOME " + clock().formatted ("%d-%m %H:%M")), juce::dontSendNotification);

    // The fields go into editedSong before they are checked. If the save is then refused,
    // editedSong still holds the typed values, including a tempo outside the range.
    editedSong.title = nameEditor.getText().trim();
    editedSong.artist = artistField.getText().trim();
    editedSong.producer = producerField.getText().trim();

    // A stored style outside the list (an older library, a package) shows as not chosen but stays in
    // the song until the user picks one, like an unlisted meter.
    const bool keepStoredStyle = styleBox.getSelectedId() == 0 && editedSong.style.trim().isNotEmpty();

    // An automatic save can't ask, so a missing style becomes "OUTROS". This is skipped when the
    // song carries an unlisted style, which the next step leaves in place.
    if (automatic && styleBox.getSelectedId() == 0 && ! keepStoredStyle && canAutoSave())
        styleBox.setSelectedId (getStyleList().indexOf ("OUTROS") + 1, juce::dontSendNotification);

    if (! keepStoredStyle)
        editedSong.style = styleBox.getSelectedId() > 0 ? styleBox.getText().trim() : juce::String();
    editedSong.key = keyField.getText().trim();
    editedSong.bpm = readNumber (bpmField.getText());
    editedSong.clickOffsetMs = readNumber (clickOffsetField.getText());

    if (meterChosen)
        std::tie (editedSong.beatsPerBar, editedSong.beatUnit) = parseMeter (meterBox.getText());

    juce::String problem;

    // The first problem found is the one reported. An automatic save fails silently here, and
    // unsavedChanges stays set so that confirmLeave still knows about it.
    if (editedSong.title.isEmpty())
        problem = utf8 (u8"Informe o nome da música.");
    else if (editedSong.style.isEmpty())
        problem = utf8 (u8"Escolha o estilo da música.\n\nSe não souber qual é, escolha \"OUTROS\".");
    else if (editedSong.bpm < 20.0 || editedSong.bpm > 400.0)
        problem = "Informe um BPM entre 20 e 400.";

    if (problem.isNotEmpty())
    {
        if (! automatic)
            showMessageBox ("Salvar", problem);
        return false;
    }

    if (context.library == nullptr)
        return false;

    auto& library = *context.library;

    if (auto* existing = library.findSong (editedSong.id))
    {
        // The duration in the library wins over the one in this copy, which may date from when the
        // song was opened; the rest of the entry is replaced as a whole.
        editedSong.durationSec = existing->durationSec;
        *existing = editedSong;
    }
    else
    {
        library.songs.push_back (editedSong);
    }

    // By now the library in memory already holds the song; just writing it out failed.
    // unsavedChanges stays true, so another attempt can come with the next edit, on leaving or
    // when the screen is hidden.
    if (! library.save())
    {
        if (! automatic)
            showMessageBox ("Salvar", utf8 (u8"Não foi possível gravar a biblioteca em:\n") + library.file.getFullPathName());
        else
            statusLabel.setText (utf8 (u8"Não foi possível salvar!"), juce::dontSendNotification);
        return false;
    }

    isNewSong = false;
    unsavedChanges = false;
    autoSaveCountdown = -1;
    titleLabel.setText ("Editar template", juce::dontSendNotification);
    statusLabel.setText (automatic ? "Salvo automaticamente" : "Template salvo!", juce::dontSendNotification);

    if (context.songChanged)
        context.songChanged (editedSong.id);

    return true;
}

void SongEditorScreen::confirmLeave()
{
    // The pause must come before the flag is cleared, because isListening depends on it; the other
    // way round the preview would go on sounding.
    if (isListening())
        pauseEngine();

    listening = false;

    if (unsavedChanges)
    {
        if (canAutoSave())
            saveTemplate (true);

        // Tested again because saveTemplate clears the flag only when it succeeds.
        if (unsavedChanges)
        {
            if (nameEditor.getText().trim().isEmpty() && editedSong.tracks.empty() && discardOffered)
            {
                unsavedChanges = false; // a new song nobody filled in
            }
            else
            {
                // The question is answered later, so this method returns without leaving and the
                // callback finishes the job. The safe pointer covers a screen deleted while the
                // dialog is open.
                juce::Component::SafePointer<SongEditorScreen> safe (this);
                confirmYesNo (utf8 (u8"Alterações não salvas"),
                              utf8 (u8"Este template não pôde ser salvo (confira o nome da música, o estilo e o BPM).\n\nSair sem salvar?"),
                              [safe]
                              {
                                  if (safe == nullptr)
                                      return;

                                  // Cleared before leaving, or visibilityChanged could still try
                                  // to save the changes when the screen is hidden.
                                  safe->unsavedChanges = false;
                                  safe->autoSaveCountdown = -1;

                                  if (safe->onLeaveConfirmed)
                                      safe->onLeaveConfirmed();
                              });
                return;
            }
        }
    }

    autoSaveCountdown = -1;

    if (onLeaveConfirmed)
        onLeaveConfirmed();
}

void SongEditorScreen::discard()
{
    if (! discardOffered || ! editedSong.tracks.empty())
        return;

    const auto title = nameEditor.getText().trim();
    // An automatic save may already have stored the new song. In that case, or when a title was
    // typed, the user is asked first; a blank song that was never stored goes without a question.
    const bool inLibrary = context.library != nullptr && context.library->findSong (editedSong.id) != nullptr;

    if (! inLibrary && title.isEmpty())
    {
        discardNewSong();
        return;
    }

    auto text = utf8 (u8"Descartar esta música nova");

    if (title.isNotEmpty())
        text << " (\"" << title << "\")";

    text << utf8 (u8"?\n\nO template é apagado.");

    juce::Component::SafePointer<SongEditorScreen> safe (this);
    confirmYesNo ("Descartar", text, [safe]
                  {
                      if (safe != nullptr)
                          safe->discardNewSong(); });
}

void SongEditorScreen::discardNewSong()
{
    // Checked again because this may run from a dialog answered some time after discard() was
    // called. A song that has gained a track by then is kept.
    if (! editedSong.tracks.empty())
        return;

    stopListening();
    auto& engine = *context.engine;

    // stopListening leaves playback alone that wasn't started here, so this song may still be
    // sounding; it is unloaded just when it isn't.
    if (engine.getSongId() == editedSong.id && ! engine.isPlaying())
        engine.unloadSong();

    if (context.library != nullptr)
    {
        auto& songs = context.library->songs;
        // The count before and after tells whether an entry was removed, so a song that was never
        // stored causes no write to disk.
        const auto before = songs.size();
        songs.erase (std::remove_if (songs.begin(), songs.end(), [this] (const Song& s)
                                     { return s.id == editedSong.id; }),
                     songs.end());

        if (songs.size() != before)
            context.library->save();
    }

    // Only a folder named by a generated id, directly inside "Gravações", is ever deleted: any
    // other id could name the VS folder, "Gravações" itself or something outside them.
    if (isGeneratedId (editedSong.id))
    {
        const auto folder = recordingsFolder (editedSong.id);
        const auto root = getVsFolder().getChildFile (utf8 (u8"Gravações"));

        if (folder.getParentDirectory() == root && folder.getFileName() == editedSong.id && folder.isDirectory())
            folder.deleteRecursively();
    }

    // Must be cleared before leaving: with the flag set and a name typed, hiding the screen would
    // auto-save the discarded song back into the library.
    unsavedChanges = false;
    autoSaveCountdown = -1;

    if (onLeaveConfirmed)
        onLeaveConfirmed();
}

//==============================================================================
void SongEditorScreen::timerCallback()
{
    updatePlayState();

    // The countdown rests at -1, and the first test keeps it from being decremented there. Set to
    // autoSaveTicks, it reaches 0 on that many ticks later, about autoSaveTicks × tickMs
    // milliseconds after the last edit.
    if (autoSaveCountdown > 0 && --autoSaveCountdown == 0)
    {
        autoSaveCountdown = -1;

        if (unsavedChanges && canAutoSave())
            saveTemplate (true);
    }
}

bool SongEditorScreen::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();

    // Space with Shift, Ctrl or Alt isn't taken. A focused text field uses the key itself, so
    // typing a space in a name doesn't start the preview.
    if (key.getKeyCode() == juce::KeyPress::spaceKey && ! mods.isShiftDown() && ! mods.isCtrlDown() && ! mods.isAltDown())
    {
        toggleListen();
        return true;
    }

    return false;
}

void SongEditorScreen::visibilityChanged()
{
    // Just hiding matters here. It covers ways out that bypass confirmLeave: the preview is paused
    // while isListening can still see it, and what can be saved is saved without a dialog.
    if (isVisible())
        return;

    regionEditor.close();

    if (isListening())
        pauseEngine();

    listening = false;

    if (unsavedChanges && canAutoSave())
        saveTemplate (true);

    autoSaveCountdown = -1;
}

//==============================================================================
void SongEditorScreen::paint (juce::Graphics& g)
{
    drawPanel (g, getLocalBounds().reduced (12).toFloat(), Palette::panel, 12.0f);
}

void SongEditorScreen::resized()
{
    auto area = getLocalBounds().withTrimmedLeft (34).withTrimmedRight (34).withTrimmedTop (28);

    auto top = area.removeFromTop (42);
    backButton.setBounds (top.removeFromLeft (juce::jmin (120, top.getWidth())));
    top.removeFromLeft (16);

    if (discardButton.isVisible())
    {
        discardButton.setBounds (top.removeFromLeft (juce::jmin (120, top.getWidth())));
        top.removeFromLeft (16);
    }

    saveButton.setBounds (top.removeFromRight (juce::jmin (200, top.getWidth())));
    top.removeFromRight (12);
    statusLabel.setBounds (top.removeFromRight (juce::jmin (160, top.getWidth())));
    titleLabel.setBounds (top);

    descriptionLabel.setBounds (area.removeFromTop (28));
    area.removeFromTop (12);

    // First caption and field row: title, artist, producer, style.
    auto captionRow = area.removeFromTop (18);
    auto fieldRow = area.removeFromTop (40);
    // The 36 are three gaps of 12. With 1202 pixels the first three columns get 291 each, and the
    // style box takes what is left, 293, so rounding leaves no gap at the right edge.
    const int w = (area.getWidth() - 36) / 4;
    juce::Component* firstRow[] = { &nameEditor, &artistField, &producerField };

    for (int i = 0; i < 3; ++i)
    {
        captions[(size_t) i]->setBounds (captionRow.removeFromLeft (w));
        firstRow[i]->setBounds (fieldRow.removeFromLeft (w));
        captionRow.removeFromLeft (12);
        fieldRow.removeFromLeft (12);
    }

    captions[3]->setBounds (captionRow);
    styleBox.setBounds (fieldRow);

    area.removeFromTop (12);
    captionRow = area.removeFromTop (18);
    fieldRow = area.removeFromTop (40);
    juce::Component* secondRow[] = { &keyField, &bpmField, &meterBox, &clickOffsetField };
    const int widths[] = { 120, 120, 120, 170 };

    for (int i = 0; i < 4; ++i)
    {
        // The second row uses captions 4 to 7. Its widths are fixed, 530 plus four gaps of 12, and
        // the remainder goes to the musicians label and the three note buttons.
        captions[(size_t) i + 4]->setBounds (captionRow.removeFromLeft (widths[i]));
        secondRow[i]->setBounds (fieldRow.removeFromLeft (widths[i]));
        captionRow.removeFromLeft (12);
        fieldRow.removeFromLeft (12);
    }

    musiciansLabel.setBounds (captionRow);
    // On a narrow screen the three note buttons share the room in proportion.
    const double noteScale = juce::jlimit (0.0, 1.0, (fieldRow.getWidth() - 16) / (330.0 + 230.0 + 120.0));
    // The 16 are the two gaps of 8. From 696 pixels on, the scale is 1 and the buttons have full
    // width; at 356 it is 340 / 680 = 0.5, giving 165, 115 and 60.
    markersButton.setBounds (fieldRow.removeFromLeft (juce::jmin ((int) (330 * noteScale), fieldRow.getWidth())));
    fieldRow.removeFromLeft (8);
    notesButton.setBounds (fieldRow.removeFromLeft (juce::jmin ((int) (230 * noteScale), fieldRow.getWidth())));
    fieldRow.removeFromLeft (8);
    chordsButton.setBounds (fieldRow.removeFromLeft (juce::jmin ((int) (120 * noteScale), fieldRow.getWidth())));

    area.removeFromTop (20);
    auto toolRow = area.removeFromTop (40);
    // The four buttons give up width before the transport does: listen and stop keep their size.
    const int transportWidth = 46 + 6 + 40 + 10 + 120;
    // The transport needs 222 and the gaps 32, and the buttons' full widths add up to 750. From
    // 1004 pixels on nothing shrinks; at 629 the factor is 375 / 750 = 0.5. Narrower than 254 it
    // is 0 and the four buttons vanish.
    const double squeeze = juce::jlimit (0.0, 1.0, (toolRow.getWidth() - transportWidth - 32) / (210.0 + 210.0 + 150.0 + 180.0));

    for (auto [button, width] : { std::pair<juce::Component*, int> { &addFilesButton, 210 }, { &addTrackButton, 210 }, { &organiseButton, 150 }, { &compactButton, 180 } })
    {
        // Taken from the right, so the first entry in the list ends up rightmost.
        button->setBounds (toolRow.removeFromRight (juce::jmin ((int) (width * squeeze), toolRow.getWidth())));
        toolRow.removeFromRight (8);
    }

    // Half of the remainder at most: with 222 left the label takes 111, which still leaves room
    // for the 102 that the two transport buttons and their gaps need. The position text gets the
    // rest.
    tracksLabel.setBounds (toolRow.removeFromLeft (juce::jmin (200, toolRow.getWidth() / 2)));
    listenButton.setBounds (toolRow.removeFromLeft (46));
    toolRow.removeFromLeft (6);
    stopButton.setBounds (toolRow.removeFromLeft (40));
    toolRow.removeFromLeft (10);
    positionLabel.setBounds (toolRow);

    area.removeFromTop (10);
    area.removeFromBottom (20);
    viewport.setBounds (area);
    emptyHint.setBounds (area);
    // Needs the viewport's new bounds, since the row width is derived from them.
    layoutRows();
    // The region editor covers the whole screen, not just the row area, so while it is visible it
    // lies over the other controls.
    regionEditor.setBounds (getLocalBounds());
}

} // namespace tra
