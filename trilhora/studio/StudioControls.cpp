// The studio's controls: building and wiring them, the settings they keep, the sub-track
// chooser, the selection label, enabling, the layout, the input meter and the keys.
#include "trilhora/studio/RecordStudio.h"

#include "trilhora/audio/AudioEngine.h"
#include "trilhora/model/Helpers.h"
#include "trilhora/studio/StudioTexts.h"
#include "trilhora/ui/FontShim.h"
#include "trilhora/ui/Palette.h"
#include "trilhora/ui/SettingsKeys.h"

namespace tra
{

namespace
{
// Shared look for the studio's labels: one call sets font, colour and alignment, and makes the
// label ignore the mouse.
void styleLabel (juce::Label& label, float height, bool bold, juce::Colour colour, juce::Justification justification = juce::Justification::centredLeft)
{
    label.setFont (makeFont (height, bold ? juce::Font::bold : juce::Font::plain));
    label.setColour (juce::Label::textColourId, colour);
    label.setJustificationType (justification);
    // Text that is too wide is squeezed to as little as 70% of its width before JUCE shortens it
    // with an ellipsis.
    label.setMinimumHorizontalScale (0.7f);
    // Clicks on a label go to the component behind it, so a label never blocks the studio's own
    // mouse handling.
    label.setInterceptsMouseClicks (false, false);
}

// Caption and tooltip of one edit button, kept as raw UTF-8 literals. They have to go through
// utf8() before they become a juce::String, or the accented letters come out wrong.
struct EditButtonText
{
    const char* text;
    const char* tooltip;
};

// In the order of the edit row; Desfazer and Refazer follow them.
const EditButtonText editButtonTexts[RecordStudio::numEditButtons] = {
    { u8"Silenciar", u8"Deixa o trecho selecionado em silêncio (o resto não sai do lugar)" },
    { u8"Manter só a seleção", u8"Silencia tudo fora da seleção (limpa o começo e o fim da gravação)" },
    { u8"Fade in", u8"Entrada suave ao longo da seleção (antes dela fica em silêncio)" },
    { u8"Fade out", u8"Saída suave ao longo da seleção (depois dela fica em silêncio)" },
    { u8"Volume...", u8"Aumenta ou diminui o volume da seleção (sem seleção: a sub-faixa inteira)" },
    { u8"Normalizar", u8"Ajusta o volume para o pico ficar em -1 dB (sem seleção: a sub-faixa inteira)" },
    { u8"Mover...", u8"Move o trecho selecionado para antes/depois (o lugar antigo fica em silêncio)" },
    { u8"Duplicar no cursor", u8"Copia o trecho selecionado para a posição do cursor (ex.: repetir um refrão)" },
    { u8"●  Regravar seleção", u8"Regrava só o trecho selecionado: começa 1 compasso antes (para entrar no clima) e para sozinho no fim" },
    { u8"Efeitos / EQ...", u8"Equalizador, compressor, reverb, delay... com presets por instrumento (aplicado no arquivo, com prévia)" },
};

// Positions in editButtons, editButtonTexts and the start of editButtonWidths. The enum is
// unscoped so its values work directly as indexes; a new button needs the same position in all of
// them.
enum EditButton
{
    silenceButton = 0,
    keepButton,
    fadeInButton,
    fadeOutButton,
    volumeButton,
    normaliseButton,
    moveButton,
    duplicateButton,
    punchButton,
    effectsButton
};

// Unscaled widths in pixels for the edit buttons, followed by one each for undo and redo. They add
// up to 1212, and with twelve gaps of 6 make the 1284 that resized() divides by, so a changed
// width means a changed divisor there.
const int editButtonWidths[] = { 88, 146, 72, 78, 80, 96, 80, 136, 154, 124, 82, 76 };
} // namespace

//==============================================================================
void RecordStudio::buildControls()
{
    // instrument part
    renderButton.setButtonText (utf8 (u8"Gerar áudio da bateria"));
    renderButton.setTooltip (utf8 (u8"O Groovana toca a bateria MIDI e o TRILHORA grava o som numa sub-faixa WAV \"GROOVANA (GERADA)\".\n"
                                   u8"É ela que toca no Palco (no show não precisa do Groovana aberto). Mudou o MIDI? Gere de novo."));
    renderButton.onClick = [this]
    { renderMidiToAudio(); };
    listenButton.setTooltip (utf8 (u8"O que você ouve aqui no estúdio: a bateria MIDI tocada ao vivo pelo Groovana (para editar) "
                                   u8"ou a sub-faixa com o áudio gerado (como vai tocar no Palco)."));
    listenButton.onClick = [this]
    { toggleListenSource(); };
    drumEditorButton.onClick = [this]
    { openMidiEditor(); };
    instrumentWindowButton.onClick = [this]
    { openInstrument(); };
    instrumentButton.setTooltip (utf8 (u8"Qual instrumento toca o MIDI desta faixa: o Groovana (bateria) ou um instrumento VST3 "
                                       u8"instalado no computador, como o Kontakt (piano, cordas, sopros...)."));
    instrumentButton.onClick = [this]
    { showInstrumentMenu(); };

    for (auto* b : { &renderButton, &listenButton, &drumEditorButton, &instrumentWindowButton, &instrumentButton })
    {
        b->setColour (juce::TextButton::buttonColourId, Palette::accent.withAlpha (0.45f));
        // Added hidden: addChildComponent, unlike addAndMakeVisible, leaves visibility alone.
        // refreshControls() shows the render, listen and drum editor buttons while the MIDI part
        // is chosen.
        addChildComponent (*b);
    }

    // These two sit in the title row and are shown from the start, whichever item is chosen.
    instrumentWindowButton.setVisible (true);
    instrumentButton.setVisible (true);

    // labels
    styleLabel (titleLabel, 22.0f, true, Palette::text);
    styleLabel (keyHintLabel, 13.0f, false, Palette::textMuted);
    styleLabel (latencyLabel, 12.5f, false, Palette::textMuted, juce::Justification::centredRight);
    styleLabel (statusLabel, 14.0f, true, Palette::textMuted);
    styleLabel (timeLabel, 30.0f, true, Palette::text);
    styleLabel (barLabel, 15.0f, true, Palette::cyan);
    styleLabel (selectionLabel, 12.5f, true, Palette::text, juce::Justification::centredRight);
    keyHintLabel.setText (utf8 (u8"R = gravar/parar   Espaço = ouvir/pausar   K = ouvir o click   Home = início   "
                                u8"Botão direito = marcação (clique nela = editar)   M = marcar tocando   "
                                u8"Arraste na onda da gravação = selecionar   Ctrl+roda = zoom   Ctrl+Z / Ctrl+Y = desfazer / refazer"),
                          juce::dontSendNotification);

    // Fixed headings, styled and filled in one loop below. The text of editHeading is just a
    // starting value, as refreshControls() replaces it to suit the chosen item.
    const std::pair<juce::Label*, const char*> headings[] = {
        { &inputHeading, u8"ENTRADA DA INTERFACE" },
        { &recordHeading, u8"GRAVAR / EDITAR" },
        { &clickHeading, u8"METRÔNOMO" },
        { &countInHeading, u8"CONTAGEM" },
        { &monitorHeading, u8"OUVIR O MICROFONE" },
        { &versionsHeading, u8"VERSÕES DESTA SUB-FAIXA (desfazer)" },
        { &tempoHeading, u8"ANDAMENTO (BPM / COMPASSO)" },
        { &levelHeading, u8"NÍVEL DA ENTRADA (evite o vermelho)" },
        { &editHeading, u8"EDITAR A SUB-FAIXA (selecione arrastando na onda da GRAVAÇÃO)" },
    };

    for (auto& [label, text] : headings)
    {
        styleLabel (*label, 11.5f, true, Palette::textMuted);
        label->setText (utf8 (text), juce::dontSendNotification);
    }

    for (auto* l : { &titleLabel, &keyHintLabel, &latencyLabel, &statusLabel, &timeLabel, &barLabel, &inputHeading, &recordHeading, &clickHeading, &countInHeading, &monitorHeading, &versionsHeading, &tempoHeading, &levelHeading, &editHeading, &selectionLabel })
        addAndMakeVisible (*l);

    // boxes
    inputBox.setTextWhenNoChoicesAvailable (utf8 (u8"Nenhuma entrada ativa (veja Configurações)"));
    inputBox.setTextWhenNothingSelected (utf8 (u8"Nenhuma entrada ativa (veja Configurações)"));
    inputBox.onChange = [this]
    { applyInput(); };
    subChooser.onChange = [this]
    { subChooserChanged(); };
    // Item ids are the number of bars plus one, because JUCE keeps id 0 for "nothing selected".
    // countInChanged() and readSettings() convert between the two.
    countInBox.addItem ("Sem contagem", 1);
    countInBox.addItem ("1 compasso", 2);
    countInBox.addItem ("2 compassos", 3);
    countInBox.onChange = [this]
    { countInChanged(); };

    // Ids start at 1 since 0 means no selection, and follow the order of the list: "2/4" is 1,
    // "4/4" is 3 and "12/8" is 8. Reordering the list changes the id of each metre that moves.
    int meterId = 1;

    for (auto* meter : { "2/4", "3/4", "4/4", "5/4", "6/8", "7/8", "9/8", "12/8" })
        meterBox.addItem (meter, meterId++);

    meterBox.onChange = [this]
    { commitTempoFields(); };

    for (auto* box : { &inputBox, &subChooser, &countInBox, &meterBox })
        addAndMakeVisible (*box);

    // tempo fields
    bpmField.setInputRestrictions (0, "0123456789.,");
    bpmField.setTooltip (utf8 (u8"BPM da música (Enter para aplicar). O click e a régua mudam na hora."));
    bpmField.setJustification (juce::Justification::centred);
    // Return and Escape are passed on to the parent after the field has seen them. This is how
    // Escape typed in the field still reaches keyPressed().
    bpmField.setEscapeAndReturnKeysConsumed (false);
    // Applies the typed tempo and then takes the focus out of the field, so that letters work as
    // shortcuts again. Losing the focus fires onFocusLost as well, so commitTempoFields() can run
    // twice for one Return and must give the same result both times.
    bpmField.onReturnKey = [this]
    {
        commitTempoFields();
        grabKeyboardFocus();
    };
    bpmField.onFocusLost = [this]
    { commitTempoFields(); };
    tapButton.setTooltip (utf8 (u8"Bata no ritmo da música (clique aqui ou tecla T, 4 vezes ou mais): o BPM é calculado sozinho."));
    tapButton.setWantsKeyboardFocus (false);
    tapButton.onClick = [this]
    { tapTempo(); };
    nameField.setTextToShowWhenEmpty (utf8 (u8"Nome da sub-faixa"), Palette::textMuted);
    nameField.setEscapeAndReturnKeysConsumed (false);
    addAndMakeVisible (bpmField);
    addAndMakeVisible (tapButton);
    addChildComponent (nameField);

    // click and monitoring
    clickPreviewButton.setButtonText (utf8 (u8"▶ Ouvir"));
    clickPreviewButton.setTooltip (utf8 (u8"Ouve só o click (com a música parada) para acertar o volume, o BPM e o compasso antes de "
                                         u8"gravar. Para sozinho quando você der play ou começar a gravar. (tecla K)"));
    clickPreviewButton.onClick = [this]
    { clickPreviewClicked(); };
    clickToggle.setButtonText ("Click");
    clickToggle.onClick = [this]
    {
        // The engine is told first and regardless of settings(), which can be null; in that case
        // the change still works but is not remembered.
        getEngine().setClickEnabled (clickToggle.getToggleState());

        if (auto* s = settings())
            s->setValue (settingsKeys::studioClick, clickToggle.getToggleState());
    };
    snapToggle.setButtonText (utf8 (u8"Ímã no compasso"));
    snapToggle.setTooltip (utf8 (u8"Ligado: a gravação começa na cabeça do compasso, as marcações vão para o compasso mais "
                                 u8"próximo e a seleção gruda nos tempos."));
    snapToggle.onClick = [this]
    {
        // Only the stored value is written here. The engine is not told, since the toggle itself
        // holds the current state.
        if (auto* s = settings())
            s->setValue (settingsKeys::studioSnap, snapToggle.getToggleState());
    };
    monitorToggle.setButtonText ("Ouvir o microfone pelo programa");
    monitorToggle.setTooltip (utf8 (u8"Liga o microfone/instrumento no fone pelo TRILHORA.\nSe a sua interface tem \"Direct Monitor\", "
                                    u8"prefira ele (sem atraso) e deixe isto desligado.\nCuidado com caixa de som ligada perto do "
                                    u8"microfone (microfonia)."));
    monitorToggle.onClick = [this]
    { monitorChanged(); };

    for (auto* slider : { &clickSlider, &monitorSlider })
    {
        slider->setRange (0.0, 1.5);
        // Puts gain 0.5 at the middle of the travel, so the lower half covers 0 to 0.5 and the
        // upper half 0.5 to 1.5, giving finer control of quiet levels. The skew is worked out from
        // the current range, so setRange must come first.
        slider->setSkewFactorFromMidPoint (0.5);
        slider->setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        addAndMakeVisible (*slider);
    }

    clickSlider.onValueChange = [this]
    {
        getEngine().setClickGain ((float) clickSlider.getValue());

        if (auto* s = settings())
            s->setValue (settingsKeys::studioClickGain, clickSlider.getValue());
    };
    // The slider and the toggle share one handler because the engine takes the monitor state and
    // its gain in a single call.
    monitorSlider.onValueChange = [this]
    { monitorChanged(); };

    for (auto* c : std::initializer_list<juce::Component*> { &clickPreviewButton, &clickToggle, &snapToggle, &monitorToggle })
        addAndMakeVisible (*c);

    // transport and recording
    homeButton.onClick = [this]
    { homeClicked(); };
    playButton.onClick = [this]
    { playClicked(); };
    // Play and pause run the same handler, which picks the action from the current state and not
    // from the button pressed.
    pauseButton.onClick = [this]
    { playClicked(); };
    stopButton.onClick = [this]
    { stopClicked(); };
    addAndMakeVisible (homeButton);
    addAndMakeVisible (playButton);
    // Starts hidden because resized() gives it the same rectangle as playButton; the two are meant
    // to be shown in turn.
    addChildComponent (pauseButton);
    addAndMakeVisible (stopButton);

    recordButton.onClick = [this]
    { toggleRecording(); };
    recordButton.setColour (juce::TextButton::textColourOffId, juce::Colours::white);
    rerecordButton.setButtonText (utf8 (u8"●  Regravar"));
    rerecordButton.setTooltip (utf8 (u8"Grava de novo a sub-faixa INTEIRA (a partir do cursor): a gravação anterior sai.\n"
                                     u8"Ela continua nas versões: Desfazer (Ctrl+Z) volta para ela."));
    rerecordButton.setColour (juce::TextButton::buttonColourId, Palette::red.withAlpha (0.35f));
    rerecordButton.setColour (juce::TextButton::textColourOffId, juce::Colours::white);
    rerecordButton.onClick = [this]
    { startRecording (true); };
    addAndMakeVisible (recordButton);
    addAndMakeVisible (rerecordButton);

    zoomOutButton.setButtonText (utf8 (u8"−"));
    zoomInButton.setTooltip ("Aproximar (Ctrl + roda do mouse)");
    zoomOutButton.setTooltip ("Afastar (Ctrl + roda do mouse)");
    zoomAllButton.setTooltip (utf8 (u8"Ver a música inteira"));
    zoomInButton.onClick = [this]
    { zoomIn(); };
    zoomOutButton.onClick = [this]
    { zoomOut(); };
    zoomAllButton.onClick = [this]
    { timeline.showAll(); };

    for (auto* b : { &zoomInButton, &zoomOutButton, &zoomAllButton })
        addAndMakeVisible (*b);

    // edit row
    const auto captions = audioEditCaptions();

    for (int i = 0; i < numEditButtons; ++i)
    {
        // Captions from audioEditCaptions() win, and the table's text fills in for positions past
        // the end of that list. With 8 captions, buttons 0 to 7 would use them and button 8
        // onwards the table. Tooltips come from the table in both cases.
        auto button = std::make_unique<juce::TextButton> (i < captions.size() ? captions[i] : utf8 (editButtonTexts[i].text));
        button->setTooltip (utf8 (editButtonTexts[i].tooltip));
        button->setWantsKeyboardFocus (false);
        addChildComponent (*button);
        // The vector owns the button from here on, so the pointer must not be moved before
        // addChildComponent has used it. Appending in table order is what makes the enum values
        // valid indexes, and refreshControls() indexes without a bounds check, so buildControls()
        // has to run before it, and just once.
        editButtons.push_back (std::move (button));
    }

    // 89/255 is about 0.35, which matches the tint of the re-record button; both of them replace
    // recorded sound.
    editButtons[punchButton]->setColour (juce::TextButton::buttonColourId, Palette::red.withAlpha (89.0f / 255.0f));
    editButtons[effectsButton]->setColour (juce::TextButton::buttonColourId, Palette::accent.withAlpha (0.45f));
    editButtons[silenceButton]->onClick = [this]
    { runSelectionEdit (AudioEdit::silence); };
    editButtons[keepButton]->onClick = [this]
    { runSelectionEdit (AudioEdit::keepSelection); };
    editButtons[fadeInButton]->onClick = [this]
    { runSelectionEdit (AudioEdit::fadeIn); };
    editButtons[fadeOutButton]->onClick = [this]
    { runSelectionEdit (AudioEdit::fadeOut); };
    editButtons[volumeButton]->onClick = [this]
    { showVolumeMenu(); };
    editButtons[normaliseButton]->onClick = [this]
    { normalise(); };
    editButtons[moveButton]->onClick = [this]
    { showMoveMenu(); };
    editButtons[duplicateButton]->onClick = [this]
    { duplicateAtCursor(); };
    editButtons[punchButton]->onClick = [this]
    { startPunchRecording(); };
    editButtons[effectsButton]->onClick = [this]
    { openEffectsPanel(); };

    undoButton.setTooltip (utf8 (u8"Volta para a versão anterior (Ctrl+Z)"));
    redoButton.setTooltip (utf8 (u8"Avança para a versão seguinte (Ctrl+Y)"));
    undoButton.onClick = [this]
    { undoVersion(); };
    redoButton.onClick = [this]
    { redoVersion(); };
    addAndMakeVisible (undoButton);
    addAndMakeVisible (redoButton);

    // timeline
    timeline.onSeek = [this] (double t)
    {
        // Clicks on the timeline are ignored during a take, so the position cannot jump while
        // audio is being recorded.
        if (! recording)
            getEngine().seek (t);
    };
    // Keeps the label and the selection-dependent buttons in step when the timeline reports a
    // change. Code that changes the selection itself, such as setSelection() or the Escape key,
    // calls refreshSelectionLabel() directly.
    timeline.onSelectionChanged = [this]
    { refreshSelectionLabel(); };
    timeline.snap = [this] (double t)
    { return snapToBeatNearest (t); };
    timeline.onDoubleClickTime = [this] (double t)
    { newMarkerAt (t); };
    timeline.onNewMarkerAt = [this] (double t)
    { newMarkerAt (t); };
    // A click on a marker and a request for its menu lead to the same place, with the marker's
    // index passed through unchanged.
    timeline.onMarkerClicked = [this] (int index)
    { showMarkerMenu (index); };
    timeline.onMarkerMenu = [this] (int index)
    { showMarkerMenu (index); };
    addAndMakeVisible (timeline);

    // versions
    useVersionButton.setButtonText (utf8 (u8"Voltar para esta versão"));
    deleteVersionButton.setButtonText (utf8 (u8"Excluir versão"));
    deleteSubButton.setButtonText (utf8 (u8"Apagar esta gravação"));
    deleteSubButton.setTooltip (utf8 (u8"Não gostou? Apaga esta sub-faixa da faixa (com todas as versões gravadas agora nesta janela)."));
    deleteSubButton.setColour (juce::TextButton::buttonColourId, Palette::red.withAlpha (115.0f / 255.0f));
    deleteSubButton.setColour (juce::TextButton::textColourOffId, juce::Colours::white);
    finishButton.setColour (juce::TextButton::buttonColourId, Palette::accent);
    // JUCE gives -1 when no row is selected, so useVersion() and deleteVersion() can receive -1 as
    // well as a real row.
    useVersionButton.onClick = [this]
    { useVersion (versionsList.getSelectedRow()); };
    deleteVersionButton.onClick = [this]
    { deleteVersion (versionsList.getSelectedRow()); };
    deleteSubButton.onClick = [this]
    { confirmDeleteSub(); };
    finishButton.onClick = [this]
    { finish(); };

    for (auto* c : std::initializer_list<juce::Component*> { &versionsList, &useVersionButton, &deleteVersionButton, &deleteSubButton, &finishButton })
        addAndMakeVisible (*c);

    // A focused JUCE button takes Return as a click, and a focused combo box uses the arrow keys.
    // Keeping the focus off these controls leaves the keys to keyPressed(). The text fields are
    // left out because they need the focus for typing; the tap and edit buttons were already set
    // above.
    for (auto* c : std::initializer_list<juce::Component*> { &inputBox, &subChooser, &countInBox, &meterBox, &clickPreviewButton, &clickToggle, &snapToggle, &monitorToggle, &clickSlider, &monitorSlider, &homeButton, &playButton, &pauseButton, &stopButton, &recordButton, &rerecordButton, &zoomInButton, &zoomOutButton, &zoomAllButton, &undoButton, &redoButton, &useVersionButton, &deleteVersionButton, &deleteSubButton, &finishButton, &renderButton, &listenButton, &drumEditorButton, &instrumentWindowButton, &instrumentButton })
        c->setWantsKeyboardFocus (false);
}

// Loads the stored values into the controls without notifying, so no handler runs: nothing is
// written back and nothing is sent to the engine from here. The combo boxes need their items and
// the sliders their ranges before this is called.
void RecordStudio::readSettings()
{
    auto* s = settings();
    // The three readers return the fallback when there is no settings store, so a first run and a
    // missing store give the same defaults.
    auto intValue = [s] (const char* key, int fallback)
    { return s != nullptr ? s->getIntValue (key, fallback) : fallback; };
    auto boolValue = [s] (const char* key, bool fallback)
    { return s != nullptr ? s->getBoolValue (key, fallback) : fallback; };
    auto doubleValue = [s] (const char* key, double fallback)
    { return s != nullptr ? s->getDoubleValue (key, fallback) : fallback; };

    if (! inputChoices.empty())
    {
        // The stored id may come from a computer with other inputs, so it is limited to the
        // present list and 0 becomes 1. With three inputs, a stored 5 selects 3, and a stored 0 or
        // -2 selects 1.
        const int id = juce::jlimit (0, (int) inputChoices.size(), intValue (settingsKeys::studioInput, 1));
        inputBox.setSelectedId (id >= 1 ? id : 1, juce::dontSendNotification);
    }

    clickToggle.setToggleState (boolValue (settingsKeys::studioClick, true), juce::dontSendNotification);
    // The slider itself limits a stored gain to its range of 0 to 1.5.
    clickSlider.setValue (doubleValue (settingsKeys::studioClickGain, 0.8), juce::dontSendNotification);

    // The setting holds bars, not item ids: 0 selects id 1, 1 selects id 2, 2 or more selects id
    // 3, and a negative value counts as no count-in.
    const int bars = intValue (settingsKeys::studioCountIn, 1);
    countInBox.setSelectedId (bars < 0 ? 1 : juce::jmin (bars + 1, 3), juce::dontSendNotification);

    snapToggle.setToggleState (boolValue (settingsKeys::studioSnap, true), juce::dontSendNotification);
    monitorToggle.setToggleState (boolValue (settingsKeys::studioMonitor, false), juce::dontSendNotification);
    monitorSlider.setValue (doubleValue (settingsKeys::studioMonitorGain, 1.0), juce::dontSendNotification);
}

// Sends the chosen input and the monitor state to the engine. The input box holds ids from 1
// upwards, which stand for positions from 0 in inputChoices.
void RecordStudio::applyInput()
{
    auto& engine = getEngine();
    const int id = inputBox.getSelectedId();

    // Id 0 means nothing is selected. The engine then keeps its present input and the stored
    // choice stays as it was.
    if (id >= 1 && id <= (int) inputChoices.size())
    {
        const auto& choice = inputChoices[(size_t) id - 1];
        // Keeps the values within what a take can use: a negative first channel becomes 0, and the
        // channel count ends up as 1 or 2, so 0 gives mono and 8 gives stereo.
        engine.setRecordInput (juce::jmax (0, choice.firstChannel), choice.numChannels <= 0 ? 1 : juce::jmin (choice.numChannels, 2));

        if (auto* s = settings())
            s->setValue (settingsKeys::studioInput, id);
    }

    // Sent even when no input was chosen, so the engine always has the toggle and gain as they are
    // shown. The slider stops at 1.5, so the limit of 2 is just an outer bound.
    engine.setInputMonitor (monitorToggle.getToggleState(), (float) juce::jlimit (0.0, 2.0, monitorSlider.getValue()));
}

// Runs for both the toggle and the slider. Both values are passed on and stored each time,
// whichever of them changed, and the engine is updated even without a settings store.
void RecordStudio::monitorChanged()
{
    getEngine().setInputMonitor (monitorToggle.getToggleState(), (float) juce::jlimit (0.0, 2.0, monitorSlider.getValue()));

    if (auto* s = settings())
    {
        s->setValue (settingsKeys::studioMonitor, monitorToggle.getToggleState());
        s->setValue (settingsKeys::studioMonitorGain, monitorSlider.getValue());
    }
}

// Turns the item id back into bars: ids 0 and 1 give no count-in, id 2 gives one bar and id 3
// gives two. The setting also stores bars, which is the form readSettings() expects.
void RecordStudio::countInChanged()
{
    const int id = countInBox.getSelectedId();
    getEngine().setCountInBars (id >= 2 ? id - 1 : 0);

    if (auto* s = settings())
        s->setValue (settingsKeys::studioCountIn, juce::jmax (0, id - 1));
}

//==============================================================================
void RecordStudio::fillSubChooser()
{
    // Cleared silently. A notification would run subChooserChanged() with nothing selected, and
    // that would wipe currentItemId before it is used below to find the old choice again.
    subChooser.clear (juce::dontSendNotification);
    subChooser.addItem ("+ Nova sub-faixa (gravar)", newSubItemId);

    const auto& subs = track().subs;

    for (size_t i = 0; i < subs.size(); ++i)
    {
        // A sub-track's id is its index plus 2, even when another one before it is left out for
        // having no name: with names "A", "" and "C" the ids are 2 and 4. subChooserChanged()
        // relies on this to get back to the index, so newSubItemId and midiItemId must stay clear
        // of that range.
        const auto text = toUpperPortuguese (subs[i].name);

        if (text.isNotEmpty())
            subChooser.addItem (text, (int) i + 2);
    }

    subChooser.addSeparator();
    subChooser.addItem (track().plugin.isNotEmpty() ? "MIDI - tocado pelo " + instrumentDisplayName()
                                                    : juce::String ("GROOVANA (MIDI) - tocada pelo Groovana"),
                        midiItemId);

    // 0 stands for "not found", as no item uses it.
    int chosen = 0;

    // Looks up the current item by its identifier and not by its old position, so the choice
    // survives a reordering of the sub-tracks. One whose name is empty has no entry in the box and
    // cannot be chosen.
    if (currentItemId == groovanaTrackId)
        chosen = midiItemId;
    else
        for (size_t i = 0; i < subs.size() && currentItemId.isNotEmpty(); ++i)
            if (subs[i].id == currentItemId && subChooser.indexOfItemId ((int) i + 2) >= 0)
                chosen = (int) i + 2;

    // The item is gone, has no entry, or none was set. The chooser falls back to a new sub-track,
    // and currentItemId must be cleared too, or the box and the rest of the studio would disagree.
    if (chosen == 0)
    {
        chosen = newSubItemId;
        currentItemId.clear();
    }

    // Selected silently, so just the name field is updated here. The controls, the versions list
    // and the layout are left to the caller.
    subChooser.setSelectedId (chosen, juce::dontSendNotification);
    nameField.setVisible (currentItemId.isEmpty());

    // A name the user has typed for a new sub-track survives a refill of the box. It is replaced
    // by the suggestion only when the field is empty or an existing item is chosen, which is when
    // the field is hidden.
    if (nameField.getText().isEmpty() || currentItemId.isNotEmpty())
        nameField.setText (subNameSuggestion(), juce::dontSendNotification);
}

// Track name plus the number of sub-tracks plus one: a track "Voz" with two of them suggests "Voz
// 3". Existing names are not compared. trackIndex must point at a real track.
juce::String RecordStudio::subNameSuggestion() const
{
    const auto& t = song.tracks[(size_t) trackIndex];
    return t.name + " " + juce::String ((int) t.subs.size() + 1);
}

// Runs when the chooser changes, by hand or through selectSub() and selectMidiPart().
// currentItemId is set first because the refreshes that follow all work from it.
void RecordStudio::subChooserChanged()
{
    const int id = subChooser.getSelectedId();
    const auto& subs = track().subs;

    // The MIDI part is tested before the index range. Whatever is neither the MIDI part nor a
    // valid index, including id 0, counts as a new sub-track and leaves currentItemId empty.
    if (id == midiItemId)
        currentItemId = groovanaTrackId;
    else if (id >= 2 && id - 2 < (int) subs.size())
        currentItemId = subs[(size_t) id - 2].id;
    else
        currentItemId.clear();

    nameField.setVisible (currentItemId.isEmpty());
    refreshControls();
    updateVersionsList();
    // The old range belonged to another recording, so it is dropped. An empty range from 0 to 0
    // fails the test in hasSelection(), which turns the selection edits off.
    timeline.setSelection (0.0, 0.0);
    refreshSelectionLabel();
    refreshTimelineData();
    // The layout depends on the item: a new sub-track shares its space with the name field, and
    // the MIDI part has its own row of buttons. This has to come after setVisible on nameField,
    // which resized() reads.
    resized();
}

// A negative index means a new sub-track. The synchronous notification runs subChooserChanged()
// before this returns, so the caller can use currentItemId at once. JUCE sends nothing if the id
// is already selected, and fillSubChooser() must have added the item beforehand.
void RecordStudio::selectSub (int index)
{
    subChooser.setSelectedId (index < 0 ? newSubItemId : index + 2, juce::sendNotificationSync);
}

void RecordStudio::selectMidiPart()
{
    subChooser.setSelectedId (midiItemId, juce::sendNotificationSync);
}

// Null for a new sub-track, for an identifier that is no longer in the track, and for the MIDI
// part as long as no sub-track carries its identifier. The pointer leads into track().subs, so it
// must not be kept while sub-tracks are added or removed.
Sub* RecordStudio::currentSub()
{
    if (currentItemId.isEmpty())
        return nullptr;

    for (auto& sub : track().subs)
        if (sub.id == currentItemId)
            return &sub;

    return nullptr;
}

//==============================================================================
bool RecordStudio::hasSelection() const
{
    // A range has to be longer than 0.005 to count. From 2.000 to 2.004, as a slight slip of the
    // mouse may leave, is no selection, and neither is an empty or reversed range.
    return timeline.getSelectionEnd() > timeline.getSelectionStart() + 0.005;
}

juce::String RecordStudio::selectionText() const
{
    return selectionRangeText (timeline.getSelectionStart(), timeline.getSelectionEnd());
}

void RecordStudio::setSelection (double a, double b)
{
    timeline.setSelection (a, b);
    refreshSelectionLabel();
}

void RecordStudio::refreshSelectionLabel()
{
    selectionLabel.setText (selectionText(), juce::dontSendNotification);
    // The edit buttons depend on whether there is a selection, so a new label text comes with a
    // refresh of the controls.
    refreshControls();
}

// Works out visibility, enabling and texts afresh from currentItemId, recording, the selection and
// the track's plugin, so it can be repeated after any change to them. It moves nothing; when the
// kind of item changes, resized() is needed as well.
void RecordStudio::refreshControls()
{
    const bool midi = currentItemId == groovanaTrackId;
    // checkEditable() is not even called during a take. sel is the stricter condition, which adds
    // a selection to edit.
    const bool edit = ! recording && checkEditable (false);
    const bool sel = edit && hasSelection();
    const bool instrumentTrack = track().plugin.isNotEmpty();

    drumEditorButton.setVisible (midi);
    drumEditorButton.setEnabled (! recording);

    if (instrumentTrack)
    {
        drumEditorButton.setButtonText ("Editar notas (piano roll)...");
        drumEditorButton.setTooltip (utf8 (u8"Abre o piano roll: pôr, mover, apagar, mudar a duração e a força das notas, e quantizar"));
    }
    else
    {
        drumEditorButton.setButtonText ("Editar bateria (MIDI)...");
        drumEditorButton.setTooltip (utf8 (u8"Abre a grade da bateria: pôr, mover e apagar notas, força de cada nota e quantizar"));
    }

    renderButton.setVisible (midi);
    renderButton.setEnabled (! recording);
    listenButton.setVisible (midi);
    listenButton.setEnabled (! recording);
    refreshInstrumentButtons();

    // Hidden for the MIDI part because its own three buttons take the same row in resized().
    for (int i = 0; i < numEditButtons; ++i)
        editButtons[(size_t) i]->setVisible (! midi);

    // These act on the selected range, so they stay off without one.
    for (int i : { silenceButton, keepButton, fadeInButton, fadeOutButton, moveButton, duplicateButton, punchButton })
        editButtons[(size_t) i]->setEnabled (sel);

    // These are on without a selection as well; the volume and normalise tooltips promise that the
    // whole sub-track is then used.
    for (int i : { volumeButton, normaliseButton, effectsButton })
        editButtons[(size_t) i]->setEnabled (edit);

    if (! midi)
        editHeading.setText (utf8 (u8"EDITAR A SUB-FAIXA (selecione arrastando na onda da GRAVAÇÃO)"), juce::dontSendNotification);
    else if (! instrumentTrack)
        editHeading.setText (utf8 (u8"EDITAR A BATERIA (MIDI): notas, força e quantizar na grade"), juce::dontSendNotification);
    else
        editHeading.setText ("MIDI DO " + toUpperPortuguese (instrumentDisplayName()) + utf8 (u8": grave tocando o teclado (R), edite as notas e gere o áudio"),
                             juce::dontSendNotification);

    // inUse is a position in the versions list, and a negative value turns both buttons off. With
    // three versions, position 0 allows redo only, 1 allows both and 2 allows undo only.
    const int inUse = findVersionInUse();
    const auto* list = currentVersions();
    const int rows = list != nullptr ? (int) list->size() : 0;
    undoButton.setVisible (! midi);
    redoButton.setVisible (! midi);
    undoButton.setEnabled (! recording && inUse > 0);
    redoButton.setEnabled (! recording && inUse >= 0 && inUse < rows - 1);

    rerecordButton.setVisible (! midi);
    rerecordButton.setEnabled (edit);

    bool subExists = false;

    // A non-empty currentItemId is not enough to allow deleting, since it can also name the MIDI
    // part or a sub-track that has gone. It has to be found in the track.
    for (const auto& sub : track().subs)
        subExists = subExists || (currentItemId.isNotEmpty() && sub.id == currentItemId);

    deleteSubButton.setVisible (! midi);
    deleteSubButton.setEnabled (! recording && ! midi && subExists);
}

// Locks whatever would change the target, tempo or versions in the middle of a take; the record
// and stop buttons are not in the list, so the take can still be ended. Passing true turns on the
// re-record and delete buttons whatever the item, so refreshControls() has to follow to set them
// properly.
void RecordStudio::setRecordingControlsEnabled (bool enabled)
{
    for (auto* c : std::initializer_list<juce::Component*> { &inputBox, &subChooser, &nameField, &rerecordButton, &useVersionButton, &deleteVersionButton, &deleteSubButton, &tapButton, &bpmField, &meterBox, &countInBox })
        c->setEnabled (enabled);
}

//==============================================================================
void RecordStudio::clickPreviewClicked()
{
    auto& engine = getEngine();

    // The click can be heard alone only while nothing is playing, counting in or recording. The K
    // key comes through here too, so the check cannot be left to the button's enabled state.
    if (engine.isPlaying() || engine.isCountingIn() || recording)
        return;

    engine.setClickAlone (! engine.isClickAlone());
}

// One handler for play and pause: a take is stopped, an idle engine starts, and one that plays or
// counts in is paused. Recording must be tested first, or the engine would be played or paused in
// the middle of a take without stopRecording().
void RecordStudio::playClicked()
{
    auto& engine = getEngine();

    if (recording)
        stopRecording();
    else if (! engine.isPlaying() && ! engine.isCountingIn())
        engine.play();
    else
        engine.pause();
}

// Outside a take this pauses and leaves the position where it is; going back to the start is the
// job of homeClicked().
void RecordStudio::stopClicked()
{
    if (recording)
    {
        stopRecording();
        return;
    }

    getEngine().pause();
}

void RecordStudio::homeClicked()
{
    if (! recording)
        getEngine().seek (0.0);
}

void RecordStudio::zoomIn()
{
    // Zooms towards the selection if there is one, as that is usually what is being worked on, and
    // otherwise towards the play position.
    const double anchor = hasSelection() ? timeline.getSelectionStart() : getEngine().getPosition();
    timeline.zoomAround (1.6, anchor);
}

void RecordStudio::zoomOut()
{
    // 0.625 is 1 / 1.6, so one step out undoes the scale of one step in.
    timeline.zoomAround (0.625, getEngine().getPosition());
}

//==============================================================================
bool RecordStudio::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    const bool plain = ! mods.isAnyModifierKeyDown();
    const int code = key.getKeyCode();
    const auto character = juce::CharacterFunctions::toUpperCase (key.getTextCharacter());
    auto& engine = getEngine();

    // While a text field has the focus its keys belong to typing: an R in a name must not start a
    // take. Only a plain Escape goes on to the handling below.
    if ((bpmField.hasKeyboardFocus (true) || nameField.hasKeyboardFocus (true)) && ! (code == juce::KeyPress::escapeKey && plain))
        return false;

    // With Ctrl held, the text character may arrive as a control code instead of a letter: 26 for
    // Ctrl+Z and 25 for Ctrl+Y, their places in the alphabet. The key code is checked in both
    // cases of the letter.
    const bool letterZ = code == 'Z' || code == 'z' || character == 26;
    const bool letterY = code == 'Y' || code == 'y' || character == 25;

    // Ctrl+Shift+Z has to be tested before Ctrl+Z, because the next condition does not look at
    // Shift and would take it as undo.
    if (mods.isCtrlDown() && ((letterZ && mods.isShiftDown()) || letterY))
    {
        redoVersion();
        return true;
    }

    if (mods.isCtrlDown() && letterZ)
    {
        if (! recording && findVersionInUse() > 0)
            undoVersion();

        // The key counts as handled even when there is nothing to undo, so it does not travel on
        // to another component.
        return true;
    }

    // Other combinations are left to whoever else wants them. Shift is not in this test, so
    // Shift+R still works as R below, while Space, Home and Escape ask for no modifier at all.
    if (mods.isCtrlDown() || mods.isAltDown() || mods.isCommandDown())
        return false;

    if (code == juce::KeyPress::spaceKey && plain)
    {
        if (recording)
            stopRecording();
        else
            engine.togglePlay();

        return true;
    }

    if (code == juce::KeyPress::homeKey && plain)
    {
        homeClicked();
        return true;
    }

    // Each press does the first thing that applies: stop the take, else drop the selection, else
    // finish. A selection therefore takes one extra Escape before the studio closes.
    if (code == juce::KeyPress::escapeKey && plain)
    {
        if (recording)
            stopRecording();
        else if (hasSelection())
        {
            timeline.clearSelection();
            refreshSelectionLabel();
        }
        else
            finish();

        return true;
    }

    // The character was turned to upper case above, so t and T are the same with or without Caps
    // Lock.
    switch (character)
    {
        case 'T':
            if (! recording)
                tapTempo();
            return true;

        case 'K':
            clickPreviewClicked();
            return true;

        case 'M':
        {
            // The position is read at the moment of the key press. Playback may go on while the
            // text is being chosen, and the marker must land where M was pressed.
            const double at = engine.getPosition();
            auto flag = alive;
            chooseMarkerText ([this, flag, at] (const juce::String& text)
                              {
                                  // The text can arrive later, when the studio may already be
                                  // gone, so the flag is checked before anything of the studio is
                                  // touched.
                                  if (flag->load())
                                      addMarker (at, text); },
                              {});
            return true;
        }

        case 'R':
            toggleRecording();
            return true;

        default:
            break;
    }

    return false;
}

//==============================================================================
void RecordStudio::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff0c0e13));
    paintMeter (g);
}

void RecordStudio::paintMeter (juce::Graphics& g)
{
    // meterArea is set by resized(), so there is nothing to draw before the first layout.
    if (meterArea.isEmpty())
        return;

    const auto levels = getEngine().getInputLevels();
    const bool stereo = getEngine().getRecordChannels() >= 2;
    const int bars = stereo ? 2 : 1;
    // Two bars share the height with a gap of 4: the 26 pixels set in resized() give 11 each in
    // stereo, or one bar of 26 in mono.
    const float barHeight = stereo ? ((float) meterArea.getHeight() - 4.0f) / 2.0f : (float) meterArea.getHeight();

    for (int i = 0; i < bars; ++i)
    {
        const auto r = juce::Rectangle<float> ((float) meterArea.getX(), (float) meterArea.getY() + (float) i * (barHeight + 4.0f), (float) meterArea.getWidth(), barHeight);
        g.setColour (juce::Colour (0xff1d2230));
        g.fillRoundedRectangle (r, 4.0f);

        // The square root lifts low levels so they can be seen: 0.25 fills half the bar. Negative
        // values are raised to 0 first, as their root would not be a number. The colour limits
        // apply after the root, so yellow starts above a level of about 0.56 and red above about
        // 0.90.
        const float v = juce::jlimit (0.0f, 1.0f, std::sqrt (juce::jmax (0.0f, i == 0 ? levels.first : levels.second)));
        const auto colour = v > 0.95f ? juce::Colour (0xffef4444) : v > 0.75f ? juce::Colour (0xfffbbf24)
                                                                              : juce::Colour (0xff22c55e);

        if (v > 0.0f)
        {
            g.setColour (colour);
            g.fillRoundedRectangle (r.withWidth (r.getWidth() * v), 4.0f);
        }
    }
}

// Cuts the window into rows from top to bottom, so the order of the blocks is the order on screen.
// The result also depends on currentItemId and on whether nameField is visible, so it must run
// again when either changes, not just on a new size.
void RecordStudio::resized()
{
    const int W = getWidth();
    const int H = getHeight();
    const int w = W - 40;
    const bool midi = currentItemId == groovanaTrackId;
    // Margins of 20 at the sides and 14 above and below. The height is kept from going negative in
    // a very small window.
    auto area = juce::Rectangle<int> (20, 14, w, juce::jmax (0, H - 14 - 14));

    // Hands out the next strip and shrinks area by the same amount. When the height runs out,
    // later rows become shorter and then empty instead of running past the bottom.
    auto take = [&area] (int height)
    { return area.removeFromTop (juce::jmin (height, area.getHeight())); };

    // row 1: title, instrument buttons, latency
    {
        auto row = take (30);
        // Between 200 and 480 wide: a w of 900 gives 200, 1000 gives 240 and 1284 gives 480.
        latencyLabel.setBounds (row.removeFromRight (juce::jlimit (200, 480, w - 760)));
        row.removeFromRight (12);
        // The buttons take at most a quarter and then a third of what is left, so the title keeps
        // some room. At a w of 1284 they get 198 and 195, and the title 379.
        instrumentWindowButton.setBounds (row.removeFromRight (juce::jmin (230, row.getWidth() / 4)));
        row.removeFromRight (8);
        instrumentButton.setBounds (row.removeFromRight (juce::jmin (220, row.getWidth() / 3)));
        row.removeFromRight (12);
        titleLabel.setBounds (row);
    }

    keyHintLabel.setBounds (take (20));
    take (10);

    // rows 3-4: headings and the first controls
    {
        auto headings = take (18);
        auto row = take (34);
        // What remains after the input (300), the click (280), the count-in (150) and three gaps
        // of 14, up to 400. A w of 1000 gives 228; from 772 down it is 0.
        const int subWidth = juce::jmin (400, juce::jmax (0, row.getWidth() - 300 - 280 - 150 - 42));

        inputHeading.setBounds (headings.removeFromLeft (300));
        inputBox.setBounds (row.removeFromLeft (300).reduced (0, 2));
        headings.removeFromLeft (14);
        row.removeFromLeft (14);

        recordHeading.setBounds (headings.removeFromLeft (subWidth));
        auto subArea = row.removeFromLeft (subWidth);

        // A new sub-track needs a name, so chooser and name share the space: of 400 the chooser
        // takes 220 and the name 172 after a gap of 8.
        if (nameField.isVisible())
        {
            subChooser.setBounds (subArea.removeFromLeft (juce::jmin (220, subArea.getWidth())).reduced (0, 2));
            subArea.removeFromLeft (8);
            nameField.setBounds (subArea.reduced (0, 2));
        }
        else
            subChooser.setBounds (subArea.reduced (0, 2));

        headings.removeFromLeft (14);
        row.removeFromLeft (14);

        // 164 holds back the count-in box (150) and the gap before it (14).
        const int clickWidth = juce::jmin (280, row.getWidth() - 164);
        clickHeading.setBounds (headings.removeFromLeft (clickWidth));
        auto clickArea = row.removeFromLeft (clickWidth);
        clickToggle.setBounds (clickArea.removeFromLeft (62));
        clickArea.removeFromLeft (6);
        clickPreviewButton.setBounds (clickArea.removeFromLeft (86).reduced (0, 2));
        clickArea.removeFromLeft (8);
        clickSlider.setBounds (clickArea);
        headings.removeFromLeft (14);
        row.removeFromLeft (14);

        countInHeading.setBounds (headings.removeFromLeft (juce::jmin (150, headings.getWidth())));
        countInBox.setBounds (row.removeFromLeft (juce::jmin (150, row.getWidth())).reduced (0, 2));
    }

    take (6);

    // rows 5-6: level meter, monitoring, tempo
    {
        auto headings = take (18);
        auto row = take (34);

        levelHeading.setBounds (headings.removeFromLeft (300));
        // Kept as a member because the meter is no component of its own; paintMeter() draws
        // straight into this rectangle.
        meterArea = row.removeFromLeft (300).withSizeKeepingCentre (300, 26);
        headings.removeFromLeft (14);
        row.removeFromLeft (14);

        // At most 430, after holding back 270 for the tempo fields and 174 towards the snap toggle
        // and its gap. The toggle takes what is then left, up to 160.
        const int monitorWidth = juce::jmin (430, juce::jmax (0, row.getWidth() - 270 - 174));
        monitorHeading.setBounds (headings.removeFromLeft (monitorWidth));
        auto monitorArea = row.removeFromLeft (monitorWidth);
        monitorToggle.setBounds (monitorArea.removeFromLeft (juce::jmin (280, monitorArea.getWidth())));
        monitorArea.removeFromLeft (8);
        monitorSlider.setBounds (monitorArea);
        headings.removeFromLeft (14);
        row.removeFromLeft (14);

        tempoHeading.setBounds (headings.removeFromLeft (juce::jmin (270, headings.getWidth())));
        auto tempoArea = row.removeFromLeft (juce::jmin (270, row.getWidth()));
        bpmField.setBounds (tempoArea.removeFromLeft (78).reduced (0, 2));
        tempoArea.removeFromLeft (6);
        meterBox.setBounds (tempoArea.removeFromLeft (92).reduced (0, 2));
        tempoArea.removeFromLeft (6);
        tapButton.setBounds (tempoArea.reduced (0, 2));
        row.removeFromLeft (14);
        snapToggle.setBounds (row.removeFromLeft (juce::jmin (160, row.getWidth())));
    }

    take (12);

    // row 7: transport, record, time and bar, status, zoom
    {
        auto row = take (56);
        homeButton.setBounds (row.removeFromLeft (50));
        row.removeFromLeft (8);
        // One rectangle for both buttons, so switching between play and pause needs no new layout.
        auto playArea = row.removeFromLeft (58);
        playButton.setBounds (playArea);
        pauseButton.setBounds (playArea);
        row.removeFromLeft (8);
        stopButton.setBounds (row.removeFromLeft (50));
        row.removeFromLeft (16);
        recordButton.setBounds (row.removeFromLeft (180));
        row.removeFromLeft (8);
        rerecordButton.setBounds (row.removeFromLeft (130));
        row.removeFromLeft (16);

        // The zoom buttons are cut from the right before the labels are placed, so the status text
        // takes up the slack. At a w of 1284 there are 598 left: 150 for the time, 280 for the bar
        // and 168 for the status.
        auto zoom = row.removeFromRight (40 + 6 + 40 + 6 + 70);
        zoomInButton.setBounds (zoom.removeFromLeft (40).reduced (0, 10));
        zoom.removeFromLeft (6);
        zoomOutButton.setBounds (zoom.removeFromLeft (40).reduced (0, 10));
        zoom.removeFromLeft (6);
        zoomAllButton.setBounds (zoom.reduced (0, 10));

        timeLabel.setBounds (row.removeFromLeft (juce::jmin (150, row.getWidth())));
        barLabel.setBounds (row.removeFromLeft (juce::jmin (280, row.getWidth())));
        statusLabel.setBounds (row);
    }

    take (8);

    // row 8: last heading and the selection label
    {
        auto row = take (18);
        selectionLabel.setBounds (row.removeFromRight (300));
        editHeading.setBounds (row);
    }

    // row 9: the edit buttons, or the MIDI part's buttons
    {
        auto row = take (32);

        if (! midi)
        {
            // Shrinks the row to fit but never enlarges it. At a w of 642 the scale is 0.5, so a
            // width of 88 becomes 44 and the gap 3.
            const float scale = juce::jmin (1.0f, (float) w / 1284.0f);
            // Kept as a float and rounded per button, so rounding errors do not add up along the
            // row.
            float x = (float) row.getX();
            std::vector<juce::Component*> buttons;

            for (auto& b : editButtons)
                buttons.push_back (b.get());

            // Undo and redo must come last and in this order, to match the final two entries of
            // editButtonWidths.
            buttons.push_back (&undoButton);
            buttons.push_back (&redoButton);

            for (size_t i = 0; i < buttons.size(); ++i)
            {
                const float width = (float) editButtonWidths[i] * scale;
                buttons[i]->setBounds (juce::roundToInt (x), row.getY(), juce::roundToInt (width), row.getHeight());
                x += width + 6.0f * scale;
            }
        }
        else
        {
            // Fixed places that do not scale with the window: each button starts 12 after the one
            // before it ends, 20 + 240 + 12 = 272 and 272 + 230 + 12 = 514.
            drumEditorButton.setBounds (20, row.getY(), 240, row.getHeight());
            renderButton.setBounds (272, row.getY(), 230, row.getHeight());
            listenButton.setBounds (514, row.getY(), 300, row.getHeight());
        }
    }

    take (10);

    // row 10: timeline above the versions area
    {
        // A third of the remaining height, up to 128: 300 gives 100, and 600 gives 128. It is cut
        // from the bottom first so the timeline gets all the rest.
        const int versionsHeight = juce::jmin (128, juce::jmax (0, area.getHeight() / 3));
        auto versionsArea = area.removeFromBottom (versionsHeight);
        area.removeFromBottom (10);
        timeline.setBounds (area);

        // The heading is taken before the columns are split off, so it spans the full width above
        // the list and the buttons.
        versionsHeading.setBounds (versionsArea.removeFromTop (18));
        auto finishArea = versionsArea.removeFromRight (220);
        finishButton.setBounds (finishArea.removeFromBottom (juce::jmin (46, finishArea.getHeight())));
        versionsArea.removeFromRight (10);
        auto column = versionsArea.removeFromRight (210);
        versionsArea.removeFromRight (10);
        versionsList.setBounds (versionsArea);

        for (auto* b : { &useVersionButton, &deleteVersionButton, &deleteSubButton })
        {
            // At the full 128 the column is 110 high and holds three buttons of 30 with gaps of 5.
            // When it is lower the last ones shrink first: a height of 82 leaves 12 for the delete
            // button.
            b->setBounds (column.removeFromTop (juce::jmin (30, column.getHeight())));
            column.removeFromTop (juce::jmin (5, column.getHeight()));
        }
    }
}

} // namespace tra
