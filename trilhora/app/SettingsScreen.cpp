/*
 * Lets the user choose the audio device, the PA and monitor outputs, the spoken-cue options and
 * the interface size, and keeps the choices in the settings. The constructor loads the controls
 * without notifications; later changes run their callbacks, which store the value and, where it
 * matters at once, tell the engine. An output choice goes through the settings to
 * applyOutputRouting, which switches on device channels before it sets the engine's outputs.
 * Device changes come back as a change message that saves the device state and refills the output
 * boxes. The engine must exist before the screen and outlive it, as the destructor still uses it.
 */
#include "trilhora/app/SettingsScreen.h"
#include "common/input/OwnerOnlySettings.h"
#include "trilhora/model/Helpers.h"

#include "common/platform/DesktopOpen.h"
#include "trilhora/audio/AudioEngine.h"
#include "trilhora/model/Library.h"
#include "trilhora/ui/Dialogs.h"
#include "trilhora/ui/Palette.h"
#include "trilhora/ui/SettingsKeys.h"
#include "trilhora/ui/TraLookAndFeel.h"
#include "trilhora/update/UpdateCheck.h"

#include <cmath>

namespace tra
{

namespace keys = settingsKeys;

namespace
{
/** The engine records from one channel: the chosen active input. */
void setRecordInputChannel (AudioEngine& engine, int channel)
{
    // A combo box with nothing selected has id 0, which the caller turns into channel -1; the
    // clamp makes that the first channel.
    engine.setRecordInput (juce::jmax (0, channel), 1);
}

// The reverse of levelText, for values typed into the sliders' text boxes. Text without a digit,
// such as "mudo", means silence. The unit is optional and its case is ignored, and a decimal comma
// works like a point: "-6,0 dB" becomes -6.0, then 10^(-6/20), a gain of about 0.501.
double gainFromLevelText (const juce::String& text)
{
    const auto trimmed = text.trim();

    if (! trimmed.containsAnyOf ("0123456789"))
        return 0.0;

    const auto db = trimmed.upToFirstOccurrenceOf ("dB", false, true).trim().replaceCharacter (',', '.').getDoubleValue();
    return std::pow (10.0, db / 20.0);
}

juce::StringArray deviceTypeNames (juce::AudioDeviceManager& manager)
{
    juce::StringArray names;

    for (auto* type : manager.getAvailableDeviceTypes())
        names.add (type->getTypeName());

    return names;
}

/** Moves the top-level window back inside the user area of its display when a new scale pushed it out. */
void keepWindowOnScreen (juce::Component& screen)
{
    auto* top = screen.getTopLevelComponent();

    if (top == nullptr || ! top->isOnDesktop())
        return;

    // A full-screen window gets its bounds from the system, so it is not moved.
    if (auto* window = dynamic_cast<juce::ResizableWindow*> (top))
        if (window->isFullScreen())
            return;

    const auto bounds = top->getScreenBounds();

    if (auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (bounds))
    {
        const auto area = display->userArea;

        // A window that already fits keeps its place. One larger than the area is also shrunk,
        // since constrainedWithin limits the size as well as the position.
        if (! area.contains (bounds))
            top->setBounds (bounds.constrainedWithin (area));
    }
}
} // namespace

//==============================================================================
juce::String SettingsScreen::levelText (double gain, const juce::String& silentText)
{
    // 0.0005 is about -66 dB; from there down the caller's word for silence is shown. Above it,
    // 0.5 gives "-6.0 dB" and 1.0 gives "0.0 dB".
    if (gain <= 0.0005)
        return silentText;

    return juce::String (juce::jmax (-100.0, 20.0 * std::log10 (gain)), 1) + " dB";
}

// The last line depends on the platform: only outside Windows does it name the device types passed
// in, joined with "ou", or ALSA when the list is empty.
juce::String SettingsScreen::routingHelpText (const juce::StringArray& typeNames)
{
    juce::StringArray lines;
    lines.add (utf8 (u8"O metrônomo e as sub-faixas de retorno do VS (CLICK, REGÊNCIA, GUIA, marcadas com \"F\") "
                     u8"vão SOMENTE para a saída do retorno e nunca são somados no PA."));
    lines.add (utf8 (u8"- Interface com 4 saídas ou mais: ex.: 1/2 para o PA e 3/4 para o fone/in-ear."));
    lines.add (utf8 (u8"- Interface com 2 saídas (ex.: mesa USB): escolha \"Split\": a saída R leva a música (mono) "
                     u8"para o PA e a saída L leva click + retorno para o fone."));
    lines.add (utf8 (u8"Sem saída de retorno, o click e as faixas de retorno ficam mudos por segurança."));
    lines.add ({});

#if JUCE_WINDOWS
    juce::ignoreUnused (typeNames);
    lines.add (utf8 (u8"Dica para show: no Windows use o driver ASIO da sua interface (ou WASAPI) com buffer de 256 ou 512 amostras."));
#else
    auto types = typeNames.isEmpty() ? juce::String ("ALSA") : typeNames.joinIntoString (" ou ");
    lines.add (utf8 (u8"Dica para show: use ") + types + utf8 (u8" com buffer de 256 ou 512 amostras."));
#endif

    return lines.joinIntoString ("\n");
}

//==============================================================================
SettingsScreen::SettingsScreen (AppContext& ctx) :
    context (ctx),
    deviceSelector (ctx.engine->getDeviceManager(), 0, 8, 2, 64, false, false, true, false)
{
    using juce::Justification;
    const auto bold = juce::Font::bold;
    const auto plain = juce::Font::plain;

    // Sets text, font, colour and alignment and makes the label visible. It captures this, so it
    // serves only during construction.
    auto initLabel = [this] (juce::Label& label, const juce::String& text, float height, int style, juce::Colour colour, Justification justification)
    {
        label.setText (text, juce::dontSendNotification);
        setLabelFont (label, height, style, colour, justification);
        addAndMakeVisible (label);
    };

    // The selector works directly on the engine's device manager, so a choice made in it needs no
    // callback here: it arrives in changeListenerCallback.
    addAndMakeVisible (deviceSelector);

    initLabel (audioHeading, utf8 (u8"Interface de áudio"), 18.0f, bold, Palette::text, Justification::centredLeft);
    initLabel (outputsHeading, utf8 (u8"Saídas: PA x Metrônomo"), 18.0f, bold, Palette::text, Justification::centredLeft);
    initLabel (showHeading, utf8 (u8"Preferências do show"), 18.0f, bold, Palette::text, Justification::centredLeft);
    initLabel (mainOutCaption, utf8 (u8"SAÍDA PRINCIPAL (PA / mesa de som)"), 13.0f, bold, Palette::textMuted, Justification::centredLeft);
    initLabel (monitorOutCaption, utf8 (u8"SAÍDA DO RETORNO: click, regência e guia (fones / in-ear)"), 13.0f, bold, Palette::textMuted, Justification::centredLeft);
    initLabel (routingHelp, routingHelpText (deviceTypeNames (ctx.engine->getDeviceManager())), 13.5f, plain, Palette::textMuted, Justification::topLeft);
    initLabel (statusLabel, {}, 14.0f, bold, Palette::text, Justification::centredLeft);

    initLabel (libraryLabel, {}, 13.0f, plain, Palette::textMuted, Justification::centredLeft);
    showLibraryPath (ctx.library != nullptr ? ctx.library->file.getFullPathName() : juce::String());

    addAndMakeVisible (mainOutBox);
    addAndMakeVisible (monitorOutBox);

    initLabel (monitorMusicCaption, utf8 (u8"MÚSICA NO FONE (volume da música junto com o click; não altera o PA)"), 13.0f, bold, Palette::textMuted, Justification::centredLeft);
    addAndMakeVisible (monitorMusicSlider);
    addAndMakeVisible (testPaButton);
    addAndMakeVisible (testMonitorButton);

    autoLoadNextToggle.setButtonText (utf8 (u8"Ao terminar a música, carregar a próxima automaticamente"));
    addAndMakeVisible (autoLoadNextToggle);

    initLabel (sizeCaption, "Tamanho da interface:", 14.0f, plain, Palette::text, Justification::centredLeft);
    addAndMakeVisible (sizeBox);
    addAndMakeVisible (openDataFolderButton);

    initLabel (cueHeading, utf8 (u8"Regência"), 18.0f, bold, Palette::text, Justification::centredLeft);
    initLabel (cueHelp,
               utf8 (u8"Gravar regência: Palco > lápis da onda (ou Meus VS's > editar > Marcações e letra) > "
                     u8"\"Gravar regência\". Ligue o microfone dinâmico na interface e marque a entrada acima."),
               12.0f,
               plain,
               Palette::textMuted,
               Justification::topLeft);
    initLabel (voiceVolumeCaption, "Volume da voz", 13.0f, plain, Palette::textMuted, Justification::centredLeft);
    initLabel (recordInputCaption, "Microfone (gravar):", 13.0f, plain, Palette::textMuted, Justification::centredLeft);
    initLabel (recordOffsetCaption, "Ajuste (ms):", 13.0f, plain, Palette::textMuted, Justification::centredLeft);

    // May be null. Each control then starts from its default, the same value that is used when the
    // key is missing. Values are loaded with dontSendNotification so that opening the screen
    // neither writes settings nor calls the engine.
    auto* store = settings();

    // 1. Automatic spoken cues
    autoCueToggle.setButtonText (utf8 (u8"Regência automática: anuncia cada parte 1 compasso antes (só no fone)"));
    autoCueToggle.setToggleState (store != nullptr && store->getBoolValue (keys::autoRegencia, false),
                                  juce::dontSendNotification);
#if JUCE_WINDOWS
    const auto voiceName = utf8 (u8"A voz do Windows");
#else
    const auto voiceName = utf8 (u8"A voz sintetizada do sistema");
#endif
    autoCueToggle.setTooltip (voiceName + utf8 (u8" fala o nome da marcação (Intro, Verso 1, Refrão...) 1 compasso antes "
                                                u8"de cada parte, sem contagem. Sai só no fone/retorno. Não toca nos VS que "
                                                u8"já têm regência (do VS ou gravada)."));
    // The setting is stored whatever follows. Cues are rebuilt at once only for the song loaded in
    // the engine, so nothing more happens when none is loaded, when the library does not know its
    // id or when rebuildCues is not set.
    autoCueToggle.onClick = [this]
    {
        if (auto* s = settings())
            s->setValue (keys::autoRegencia, autoCueToggle.getToggleState());

        if (context.library == nullptr || context.engine == nullptr)
            return;

        const auto loadedId = context.engine->getSongId();

        if (loadedId.isEmpty())
            return;

        if (auto* song = context.library->findSong (loadedId))
            if (context.rebuildCues)
                context.rebuildCues (*song);
    };
    addAndMakeVisible (autoCueToggle);

    // 2. Voice volume
    voiceVolumeSlider.setRange (0.0, 2.0);
    // Must follow setRange, because the skew is worked out from the current range. It puts 0.7 at
    // the middle of the track, where a linear slider would have 1.0, and so gives the quieter
    // levels more travel.
    voiceVolumeSlider.setSkewFactorFromMidPoint (0.7);
    voiceVolumeSlider.setTextBoxStyle (juce::Slider::TextBoxRight, false, 70, 24);
    voiceVolumeSlider.setColour (juce::Slider::trackColourId, Palette::cyan);
    voiceVolumeSlider.textFromValueFunction = [] (double v)
    { return levelText (v, "mudo"); };
    voiceVolumeSlider.valueFromTextFunction = [] (const juce::String& t)
    { return gainFromLevelText (t); };
    voiceVolumeSlider.setValue (store != nullptr ? store->getDoubleValue (keys::autoRegenciaVolume, 1.0) : 1.0,
                                juce::dontSendNotification);
    // A stored 0.0 equals the slider's starting value, so setValue would change nothing and leave
    // the text box as it was. This makes the box use the text function set above.
    voiceVolumeSlider.updateText();
    // Runs for each change during a drag, so the new volume is heard while the slider moves.
    voiceVolumeSlider.onValueChange = [this]
    {
        const auto v = voiceVolumeSlider.getValue();

        if (auto* s = settings())
            s->setValue (keys::autoRegenciaVolume, v);

        context.engine->setAutoRegenciaVolume ((float) v);
    };
    addAndMakeVisible (voiceVolumeSlider);

    // 3. Recording input
    recordInputBox.addItem (utf8 (u8"1ª entrada ativa"), 1);
    recordInputBox.addItem (utf8 (u8"2ª entrada ativa"), 2);
    // Settings and engine count channels from 0, the items from 1, because a combo box uses id 0
    // for no selection. Stored channel 1 therefore selects item 2.
    recordInputBox.setSelectedId ((store != nullptr ? store->getIntValue (keys::recInputChannel, 0) : 0) + 1,
                                  juce::dontSendNotification);
    recordInputBox.setTooltip (utf8 (u8"Em qual entrada ativa (marcada acima, em Entrada) o microfone está ligado"));
    recordInputBox.onChange = [this]
    {
        const auto id = recordInputBox.getSelectedId();

        if (auto* s = settings())
            s->setValue (keys::recInputChannel, id - 1);

        setRecordInputChannel (*context.engine, id - 1);
    };
    addAndMakeVisible (recordInputBox);

    // 4. Recording offset
    recordOffsetEditor.setInputRestrictions (5, "-0123456789");
    recordOffsetEditor.setJustification (juce::Justification::centredLeft);
    recordOffsetEditor.setText (juce::String (store != nullptr ? store->getIntValue (keys::recOffsetMs, 0) : 0), false);
    recordOffsetEditor.setTooltip (utf8 (u8"Correção fina da gravação: se a regência gravada ficar atrasada, use um valor "
                                         u8"negativo (ex.: -20)"));
    recordOffsetEditor.onReturnKey = [this]
    { storeRecordOffset(); };
    // Covers leaving the field without pressing Return; storing the same value twice does no harm.
    recordOffsetEditor.onFocusLost = [this]
    { storeRecordOffset(); };
    addAndMakeVisible (recordOffsetEditor);

    // 5. Output pairs
    mainOutBox.onChange = [this]
    { applyOutputChoice(); };
    // Both boxes share one handler because the two choices have to be checked against each other.
    monitorOutBox.onChange = [this]
    { applyOutputChoice(); };

    // 6. Music in the in-ear mix
    monitorMusicSlider.setRange (0.0, 1.5);
    // As with the voice volume, the skew needs the range first. The middle of the track is 0.5,
    // about -6 dB, and the top, 1.5, is about +3.5 dB.
    monitorMusicSlider.setSkewFactorFromMidPoint (0.5);
    monitorMusicSlider.setDoubleClickReturnValue (true, 0.0);
    monitorMusicSlider.setTextBoxStyle (juce::Slider::TextBoxRight, false, 90, 24);
    monitorMusicSlider.setColour (juce::Slider::trackColourId, Palette::cyan);
    monitorMusicSlider.textFromValueFunction = [] (double v)
    { return levelText (v, utf8 (u8"só click")); };
    monitorMusicSlider.valueFromTextFunction = [] (const juce::String& t)
    { return gainFromLevelText (t); };
    monitorMusicSlider.setValue (store != nullptr ? store->getDoubleValue (keys::monitorMusic, 0.0) : 0.0,
                                 juce::dontSendNotification);
    monitorMusicSlider.updateText();
    monitorMusicSlider.setTooltip (utf8 (u8"Quanto da música vai para o fone/in-ear junto com o click e a guia. Use quando "
                                         u8"o fone estiver ligado direto na saída de retorno (ex.: 3/4 de uma interface de "
                                         u8"4 saídas)."));
    monitorMusicSlider.onValueChange = [this]
    {
        const auto v = monitorMusicSlider.getValue();
        context.engine->setMonitorMusicLevel ((float) v);

        if (auto* s = settings())
            s->setValue (keys::monitorMusic, v);
    };

    // 7, 8. Test tones
    testPaButton.setTooltip (utf8 (u8"Toca um tom contínuo de 2 s SÓ na saída do PA (para conferir os cabos)"));
    testPaButton.setColour (juce::TextButton::buttonColourId, Palette::accent.withAlpha ((juce::uint8) 0x99));
    testPaButton.onClick = [this]
    { context.engine->startTestTone (1); };

    testMonitorButton.setTooltip (utf8 (u8"Toca bips de click por 2 s SÓ na saída do fone/retorno (para conferir os cabos)"));
    testMonitorButton.setColour (juce::TextButton::buttonColourId, Palette::cyan.withAlpha ((juce::uint8) 0x73));
    testMonitorButton.onClick = [this]
    {
        // The tone is started only when the engine has a monitor output; otherwise the user is
        // told to choose a pair or the split mode. Tone 1 is the PA, tone 2 the monitor.
        if (context.engine->hasMonitorOutput())
            context.engine->startTestTone (2);
        else
            showMessageBox ("Testar fone",
                            utf8 (u8"A saída do retorno está desligada. Escolha um par de saídas ou o modo Split."));
    };

    // 9. Next song
    autoLoadNextToggle.setToggleState (store == nullptr || store->getBoolValue (keys::autoLoadNext, true),
                                       juce::dontSendNotification);
    autoLoadNextToggle.onClick = [this]
    {
        if (auto* s = settings())
            s->setValue (keys::autoLoadNext, autoLoadNextToggle.getToggleState());
    };

    // 10. Interface size
    sizeBox.addItem (utf8 (u8"Automático (cabe na tela)"), automaticSizeId);

    // The percentage doubles as the item id, so a chosen size can be stored and selected without a
    // table.
    for (int percent = 100; percent >= 60; percent -= 10)
        sizeBox.addItem (juce::String (percent) + "%", percent);

    // Automatic is stored as 0, which cannot be an item id, hence automaticSizeId in the list. A
    // missing value or one outside 60 to 100 is also shown as automatic.
    const auto storedScale = store != nullptr ? store->getIntValue (keys::uiScale, 0) : 0;
    sizeBox.setSelectedId (storedScale >= 60 && storedScale <= 100 ? storedScale : automaticSizeId,
                           juce::dontSendNotification);
    sizeBox.setTooltip (utf8 (u8"Diminua se a janela do TRILHORA ficar maior que a tela (notebooks ou telas com zoom de "
                              u8"125%/150%)"));
    sizeBox.onChange = [this]
    { interfaceSizeChosen(); };

    // 11. Data folder
    openDataFolderButton.onClick = [this]
    {
        if (context.library == nullptr)
            return;

        const auto folder = context.library->file.getParentDirectory();

        // Where no file manager can be started the path is shown, so the button never does nothing.
        if (folder.getFullPathName().isNotEmpty() && folder.isDirectory() && ! common::openInDesktop (folder.getFullPathName()))
            showMessageBox ("Pasta de dados", juce::String::fromUTF8 (u8"Não foi possível abrir a pasta. Ela fica em:\n\n") + folder.getFullPathName());
    };

    // 12.
    ctx.engine->getDeviceManager().addChangeListener (this);
}

SettingsScreen::~SettingsScreen()
{
    // Undoes the constructor's registration; without it the manager would keep a pointer to a
    // destroyed screen and call it at the next device change.
    context.engine->getDeviceManager().removeChangeListener (this);

    // The field's own focus-loss notification would arrive after it is gone: a value still being typed is stored now.
    if (recordOffsetEditor.hasKeyboardFocus (false))
        storeRecordOffset();
}

// Called on Return, on focus loss and from the destructor. It writes only the setting and does not
// call the engine.
void SettingsScreen::storeRecordOffset()
{
    if (auto* s = settings())
        s->setValue (keys::recOffsetMs, recordOffsetEditor.getText().getIntValue());
}

void SettingsScreen::interfaceSizeChosen()
{
    const auto id = sizeBox.getSelectedId();
    auto* s = settings();

    if (s == nullptr)
        return;

    // Stored and written to disk before the scale changes, because applyUiScale reads the choice
    // back from the settings.
    s->setValue (keys::uiScale, id == automaticSizeId ? 0 : id);
    common::saveSettingsOwnerOnly (*s);

    // Posted so that the combo box finishes its own callback before the new scale resizes the
    // windows. The SafePointer is null if the screen was deleted in the meantime.
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<SettingsScreen> (this)]
                                     {
        if (safe == nullptr)
            return;

        if (auto* store = safe->settings())
            applyUiScale (*store);

        // Has to come after the scaling, since the window bounds and the display's user area are
        // both measured in the new scale.
        keepWindowOnScreen (*safe); });
}

// Reloads the music level from the settings and the output boxes from the engine. The other
// controls keep what the constructor loaded or the user set since.
void SettingsScreen::refresh()
{
    auto* s = settings();
    monitorMusicSlider.setValue (s != nullptr ? s->getDoubleValue (keys::monitorMusic, 0.0) : 0.0,
                                 juce::dontSendNotification);
    monitorMusicSlider.updateText();
    refreshOutputChoices();
}

void SettingsScreen::refreshOutputChoices()
{
    auto& engine = *context.engine;
    const auto names = engine.getOutputPairNames();

    // Cleared and refilled without notifications; otherwise applyOutputChoice would run on
    // half-filled boxes and store the result.
    mainOutBox.clear (juce::dontSendNotification);
    monitorOutBox.clear (juce::dontSendNotification);

    monitorOutBox.addItem (utf8 (u8"Desligado (sem click/retorno no áudio)"), monitorOffId);
    monitorOutBox.addItem (utf8 (u8"Split no par principal: L = click + retorno (fone)  |  R = música mono (PA)"),
                           monitorSplitId);

    // Pair k starts at channel 2k and has id k + 1 in the main box and k + 2 in the monitor box,
    // where lower ids are left for "off". An unnamed pair is skipped but still counted, so the ids
    // of later pairs keep matching their channels.
    for (int k = 0; k < names.size(); ++k)
    {
        if (names[k].isEmpty())
            continue;

        mainOutBox.addItem (names[k], k + 1);
        monitorOutBox.addItem (names[k], k + 2);
    }

    // Shows what the engine really uses, not what is stored. Main channel 2 gives 2 / 2 + 1, id 2,
    // the second pair.
    mainOutBox.setSelectedId (engine.getMainOut() / 2 + 1, juce::dontSendNotification);

    const auto click = engine.getClickOut();
    // -2 stands for split and any other negative value for off. Click channel 2 gives 2 / 2 + 2,
    // id 3, which applyOutputChoice turns back into 2 * 3 - 4 = 2.
    monitorOutBox.setSelectedId (click == -2 ? monitorSplitId : click < 0 ? monitorOffId
                                                                          : click / 2 + 2,
                                 juce::dontSendNotification);

    updateOutputStatus();
}

void SettingsScreen::applyOutputChoice()
{
    const auto a = mainOutBox.getSelectedId();
    const auto b = monitorOutBox.getSelectedId();
    // Ids back to first channels: main id 2 gives channel 2, and no selection (id 0) gives -2,
    // clamped to 0.
    const auto main = juce::jmax (0, 2 * a - 2);
    // Split is tested first, so monitorSplitId must differ from every pair id, and monitorOffId
    // must stay at 1 or below to be read as off.
    const auto click = b == monitorSplitId ? -2 : b <= 1 ? -1
                                                         : 2 * b - 4;

    // Both values are even first channels, so two pairs are either equal or do not overlap, and
    // this one comparison is enough. Split shares the main pair on purpose; its -2 does not reach
    // the test.
    if (click >= 0 && click == main)
    {
        showMessageBox (utf8 (u8"Saída do metrônomo"),
                        utf8 (u8"O click não pode usar a mesma saída do PA. Escolha outro par de saídas."));
        // Nothing has been stored yet, so refilling from the engine puts both boxes back to the
        // routing in use.
        refreshOutputChoices();
        return;
    }

    if (auto* s = settings())
    {
        s->setValue (keys::mainOut, main);
        s->setValue (keys::clickOut, click);
    }

    // Takes the routing from the settings, not from the boxes, so it must come after the two
    // setValue calls.
    applyOutputRouting (context);
    updateOutputStatus();
}

void SettingsScreen::showLibraryPath (const juce::String& path)
{
    libraryLabel.setText ("Biblioteca salva em: " + path, juce::dontSendNotification);
}

void SettingsScreen::updateOutputStatus()
{
    auto& engine = *context.engine;

    // The order decides the message: a missing device comes before any routing text, and split is
    // asked before the general monitor case so that it gets its own explanation of left and right.
    if (engine.getDeviceManager().getCurrentAudioDevice() == nullptr)
    {
        statusLabel.setColour (juce::Label::textColourId, Palette::red);
        statusLabel.setText (utf8 (u8"Nenhuma interface de áudio ativa."), juce::dontSendNotification);
    }
    else if (engine.isSplitMode())
    {
        statusLabel.setColour (juce::Label::textColourId, Palette::green);
        statusLabel.setText (utf8 (u8"Split: R = PA (música, sem click)  |  L = fone (click + retorno)."),
                             juce::dontSendNotification);
    }
    else if (engine.hasMonitorOutput())
    {
        statusLabel.setColour (juce::Label::textColourId, Palette::green);
        statusLabel.setText (utf8 (u8"OK: click e retorno saem separados do PA."), juce::dontSendNotification);
    }
    else
    {
        statusLabel.setColour (juce::Label::textColourId, Palette::yellow);
        statusLabel.setText (utf8 (u8"Click e retorno mudos: sem saída própria (use Split numa interface de 2 saídas)."),
                             juce::dontSendNotification);
    }
}

// Runs for choices in the device selector and also after applyOutputRouting has changed the
// device's channels, since the manager reports both with the same message.
void SettingsScreen::changeListenerCallback (juce::ChangeBroadcaster*)
{
    auto& engine = *context.engine;
    auto& manager = engine.getDeviceManager();

    if (auto* s = settings())
    {
        // The manager returns null while no device setup has been chosen explicitly; the state
        // stored earlier is then left as it is.
        if (auto state = manager.createStateXml())
            s->setValue (keys::audioDevice, state.get());

        common::saveSettingsOwnerOnly (*s);
    }

    // Hands the engine its own output choice again, now for the device that has just changed. The
    // stored mainOut and clickOut are not touched.
    engine.setOutputs (engine.getMainOut(), engine.getClickOut());
    refreshOutputChoices();
}

// Draws the two rectangles that resized computed, so the backgrounds follow the same layout as the
// controls.
void SettingsScreen::paint (juce::Graphics& g)
{
    drawPanel (g, panelLeft.toFloat(), Palette::panel, 12.0f);
    drawPanel (g, panelRight.toFloat(), Palette::panel, 12.0f);
}

void SettingsScreen::resized()
{
    auto area = getLocalBounds().reduced (12);
    area.setSize (juce::jmax (0, getWidth() - 24), juce::jmax (0, getHeight() - 24));

    const auto w = area.getWidth();
    // Half the width less half of the 12 px gap: a 1440 px wide screen leaves 1416, which gives
    // two panels of 702.
    panelLeft = area.removeFromLeft (juce::jmin (w, w / 2 - 6));
    area.removeFromLeft (12);
    panelRight = area;

    auto contentOf = [] (juce::Rectangle<int> panel)
    {
        return juce::Rectangle<int> (panel.getX() + 20, panel.getY() + 16, juce::jmax (0, panel.getWidth() - 40), juce::jmax (0, panel.getHeight() - 32));
    };

    // Left panel: the device selector above the spoken-cue block.
    {
        auto c = contentOf (panelLeft);
        audioHeading.setBounds (c.removeFromTop (30));
        c.removeFromTop (8);

        // The cue block is cut from the bottom first and the selector gets what remains. Its rows
        // and gaps use 132 of the 190 px, which leaves 58 for the help text. In a short panel the
        // block keeps its height and the selector shrinks.
        auto block = c.removeFromBottom (juce::jmin (190, c.getHeight()));
        cueHeading.setBounds (block.removeFromTop (28));
        autoCueToggle.setBounds (block.removeFromTop (28));

        auto voiceRow = block.removeFromTop (30);
        voiceVolumeCaption.setBounds (voiceRow.removeFromLeft (110));
        voiceVolumeSlider.setBounds (voiceRow.removeFromLeft (320));
        block.removeFromTop (8);

        auto inputRow = block.removeFromTop (32);
        recordInputCaption.setBounds (inputRow.removeFromLeft (140));
        recordInputBox.setBounds (inputRow.removeFromLeft (170));
        inputRow.removeFromLeft (14);
        recordOffsetCaption.setBounds (inputRow.removeFromLeft (90));
        recordOffsetEditor.setBounds (inputRow.removeFromLeft (70));
        block.removeFromTop (6);
        cueHelp.setBounds (block);

        c.removeFromBottom (juce::jmin (8, c.getHeight()));
        deviceSelector.setBounds (c);
    }

    // Right panel: outputs, test tones, status, help and show preferences.
    {
        auto c = contentOf (panelRight);
        // Calls whose result is ignored are the gaps between rows. removeFromTop never takes more
        // than is left, so in a short panel the lowest controls end up with no height. All rows
        // together need 668 px of content, a screen 724 px high with its margins.
        auto take = [&c] (int height)
        { return c.removeFromTop (height); };

        outputsHeading.setBounds (take (30));
        take (10);
        mainOutCaption.setBounds (take (20));
        mainOutBox.setBounds (take (36));
        take (14);
        monitorOutCaption.setBounds (take (20));
        monitorOutBox.setBounds (take (36));
        take (12);
        monitorMusicCaption.setBounds (take (20));
        monitorMusicSlider.setBounds (take (30));
        take (10);

        auto testRow = take (34);
        testPaButton.setBounds (testRow.removeFromLeft (150));
        testRow.removeFromLeft (10);
        testMonitorButton.setBounds (testRow.removeFromLeft (150));
        take (10);

        statusLabel.setBounds (take (24));
        take (6);
        routingHelp.setBounds (take (150));
        take (12);
        showHeading.setBounds (take (30));
        take (6);
        autoLoadNextToggle.setBounds (take (30));
        take (8);

        auto sizeRow = take (32);
        sizeCaption.setBounds (sizeRow.removeFromLeft (170));
        sizeBox.setBounds (sizeRow.removeFromLeft (260));
        take (12);

        libraryLabel.setBounds (take (40));
        openDataFolderButton.setBounds (take (36).removeFromLeft (220));
    }
}

//==============================================================================
void applyOutputRouting (AppContext& context)
{
    // Brings the stored routing to the device and the engine. It needs no screen, only a context
    // whose engine is set; settings and device may both be missing.
    auto& engine = *context.engine;
    auto& manager = engine.getDeviceManager();
    auto* device = manager.getCurrentAudioDevice();
    auto* s = context.getSettings();

    // Without a device two outputs are assumed, which leads to the cautious default below.
    const auto n = device != nullptr ? device->getOutputChannelNames().size() : 2;
    const auto main = s != nullptr ? s->getIntValue (keys::mainOut, 0) : 0;
    // When nothing is stored, the click goes to channels 2 and 3 (outputs 3/4) on a device with
    // four or more outputs. With fewer it stays off, so that it cannot land on the PA pair.
    const auto click = s != nullptr ? s->getIntValue (keys::clickOut, n < 4 ? -1 : 2) : (n < 4 ? -1 : 2);

    if (device != nullptr)
    {
        auto setup = manager.getAudioDeviceSetup();
        auto channels = setup.outputChannels;

        // Ignores channels the device does not have. It only switches channels on: those already
        // active stay active, even if the routing no longer uses them.
        auto enable = [&channels, n] (int channel)
        {
            if (channel >= 0 && channel < n)
                channels.setBit (channel);
        };

        enable (main);
        enable (main + 1);

        // A negative click (off or split) names no channel: nothing of the monitor pair is switched on.
        if (click >= 0)
        {
            enable (click);
            enable (click + 1);
        }

        // Applying a setup restarts the device and interrupts the sound, so it is done only when a
        // needed channel was off.
        if (channels != setup.outputChannels)
        {
            setup.outputChannels = channels;
            // While this flag is set the manager replaces the channel mask with its own default,
            // and the one built above would be lost.
            setup.useDefaultOutputChannels = false;
            // The true marks the setup as the user's choice, so that createStateXml includes it
            // when the change message arrives.
            manager.setAudioDeviceSetup (setup, true);
        }
    }

    // Comes after the device setup, so the channels are already switched on when the engine starts
    // to use them. Off (-1) and split (-2) are passed on unchanged.
    engine.setOutputs (main, click);
    engine.setMonitorMusicLevel (s != nullptr ? (float) s->getDoubleValue (keys::monitorMusic, 0.0) : 0.0f);
}

// The user area is given in units of the current scale; multiplying by that scale turns it back
// into units at scale 1, so the result does not depend on the scale already set. For 1366 x 728 at
// scale 1 the width allows 1.14 and the height (728 - 40) / 740 = 0.93, so 0.93 is used. The
// result stays between 0.55 and 1.
float automaticUiScale (juce::Rectangle<int> userArea, float currentScale)
{
    const auto W = (float) userArea.getWidth();
    const auto H = (float) userArea.getHeight();
    const auto scale = juce::jmin (1.0f, W * currentScale / 1200.0f, (H * currentScale - 40.0f) / 740.0f);
    return juce::jmax (0.55f, scale);
}

float applyUiScale (juce::PropertiesFile& settings)
{
    const auto v = settings.getIntValue (keys::uiScale, 0);
    auto& desktop = juce::Desktop::getInstance();
    const auto current = desktop.getGlobalScaleFactor();
    float scale = 1.0f;

    // 80 becomes 0.8. Anything outside 50 to 100, including the 0 stored for automatic, is worked
    // out from the primary display; if there is none, the scale is 1.
    if (v >= 50 && v <= 100)
        scale = (float) v / 100.0f;
    else if (auto* display = desktop.getDisplays().getPrimaryDisplay())
        scale = automaticUiScale (display->userArea, current);

    // Skips differences that are only float rounding, so calling this again with the same settings
    // does not lay out every window anew.
    if (std::abs (scale - current) > 0.001f)
    {
        desktop.setGlobalScaleFactor (scale); // also refreshes the display list
    }

    return scale;
}

} // namespace tra
