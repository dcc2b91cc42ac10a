/*
 * Builds the stage screen of the player and keeps it in step with the audio engine and the song
 * library. User actions go out through callbacks set in the constructor, while playback state
 * comes back by polling the engine in timerCallback. The song on stage is not held here:
 * currentSong looks it up by the engine's song id, and the mixer, header and dialogs work on that
 * library object. rebuildMixer fills two parallel lists, strips and stripKeys, which layoutStrips,
 * the meters and applyRemoteMix read by the same index, so they must change together. Mix edits
 * reach the song in memory and the engine at once through markMixChanged, which does not save the
 * library.
 */
#include "trilhora/live/LiveScreen.h"
#include "common/util/ExactlyEqual.h"
#include "common/util/TypingFocus.h"
#include "trilhora/model/Helpers.h"

#include "trilhora/audio/AudioEngine.h"
#include "trilhora/model/Instruments.h"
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
const juce::Colour darkButton { 0xff1d2230 };
// Fallback frame colour for a track group in layoutStrips, used when the group's track index no
// longer exists in the song.
const juce::Colour slate { 0xff64748b };

} // namespace

// The context pointer is dereferenced at once, so it must not be null. The engine, library and
// settings it gives access to may each be null, which is why the code below tests them before use.
// Controls are first given their stored values without notification, and the engine receives those
// values in one block near the end.
LiveScreen::LiveScreen (AppContext* c) :
    previousButton (IconButton::previous, darkButton, utf8 (u8"Música anterior (seta esquerda)")),
    playButton (IconButton::play, Palette::green, utf8 (u8"Play / Pause (barra de espaço)")),
    stopButton (IconButton::stop, darkButton, utf8 (u8"Parar e voltar ao início (Home)")),
    nextButton (IconButton::next, darkButton, utf8 (u8"Próxima música (seta direita)")),
    editMarkersButton (IconButton::edit, darkButton, utf8 (u8"Editar marcações (Solo, Virada, Entrada...). Atalho: duplo clique na onda")),
    context (*c)
{
    auto* settings = context.getSettings();
    auto* engine = context.engine;

    setLabelFont (navigationLabel, 13.0f, 1, Palette::textMuted, juce::Justification::centredLeft);
    navigationLabel.setText (utf8 (u8"NAVEGAÇÃO DO SHOW"), juce::dontSendNotification);
    addAndMakeVisible (navigationLabel);

    showCombo.onChange = [this]
    { showComboChanged(); };
    addAndMakeVisible (showCombo);

    // The list box keeps a plain pointer to this object as its model, which is why the destructor
    // detaches it again.
    setlistBox.setModel (this);
    setlistBox.setRowHeight (rowHeight);
    setlistBox.setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    addAndMakeVisible (setlistBox);

    setLabelFont (titleLabel, 38.0f, 1, Palette::text, juce::Justification::centredLeft);
    setLabelFont (subtitleLabel, 19.0f, 0, Palette::textMuted, juce::Justification::centredLeft);
    setLabelFont (problemsLabel, 13.0f, 0, Palette::yellow, juce::Justification::centredLeft);
    problemsLabel.setInterceptsMouseClicks (true, false); // its tooltip lists the failing files
    setLabelFont (producerLabel, 15.0f, 0, Palette::cyan, juce::Justification::centredLeft);
    addAndMakeVisible (titleLabel);
    addAndMakeVisible (subtitleLabel);
    addAndMakeVisible (problemsLabel);
    addChildComponent (producerLabel);

    setLabelFont (metronomeLabel, 13.0f, 1, Palette::textMuted, juce::Justification::centredLeft);
    metronomeLabel.setText (utf8 (u8"METRÔNOMO (só músicos)"), juce::dontSendNotification);
    addAndMakeVisible (metronomeLabel);
    addAndMakeVisible (beatIndicator);

    styleToggleButton (clickButton, Palette::cyan);
    // With no settings, or with nothing stored yet, the click starts switched on. The toggle is
    // set without notification, so the engine hears of it only through setClickEnabled further
    // down.
    clickButton.setToggleState (settings == nullptr || settings->getBoolValue (settingsKeys::clickEnabled, true), juce::dontSendNotification);
    clickButton.setTooltip ("Liga/desliga o click (tecla M)");
    clickButton.onClick = [this]
    {
        const bool on = clickButton.getToggleState();

        if (context.engine != nullptr)
            context.engine->setClickEnabled (on);

        if (auto* s = context.getSettings())
            s->setValue (settingsKeys::clickEnabled, on);
    };
    addAndMakeVisible (clickButton);

    // The slider value is a linear gain, not decibels: 1.0 leaves the click as it is and the top
    // value of 1.5 boosts it by about 3.5 dB. An interval of 0 makes the slider continuous.
    clickVolumeSlider.setRange (0.0, 1.5, 0.0);
    clickVolumeSlider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    clickVolumeSlider.setValue (settings != nullptr ? settings->getDoubleValue (settingsKeys::clickVolume, 0.8) : 0.8, juce::dontSendNotification);
    clickVolumeSlider.setColour (juce::Slider::trackColourId, Palette::cyan);
    clickVolumeSlider.setTooltip ("Volume do click");
    clickVolumeSlider.onValueChange = [this]
    {
        const auto value = clickVolumeSlider.getValue();

        if (context.engine != nullptr)
            context.engine->setClickGain ((float) value);

        if (auto* s = context.getSettings())
            s->setValue (settingsKeys::clickVolume, value);
    };
    addAndMakeVisible (clickVolumeSlider);

    countInCombo.addItem ("Sem contagem", 1);
    countInCombo.addItem ("Contagem: 1 compasso", 2);
    countInCombo.addItem ("Contagem: 2 compassos", 3);
    // A combo id of 0 means that nothing is selected in JUCE, so the ids are the number of bars
    // plus one. A stored 1 selects id 2, "1 compasso", and the handler below turns id 2 back into
    // 1 bar.
    countInCombo.setSelectedId ((settings != nullptr ? settings->getIntValue (settingsKeys::countInBars, 1) : 1) + 1, juce::dontSendNotification);
    countInCombo.setTooltip (utf8 (u8"Contagem no click antes da música começar"));
    countInCombo.onChange = [this]
    {
        const int id = countInCombo.getSelectedId();
        // Id 1 (no count-in) and id 0 (nothing selected) both give 0 bars, while id 3 gives 2.
        const int bars = id >= 2 ? id - 1 : 0;

        if (context.engine != nullptr)
            context.engine->setCountInBars (bars);

        if (auto* s = context.getSettings())
            s->setValue (settingsKeys::countInBars, bars);
    };
    addAndMakeVisible (countInCombo);

    setLabelFont (clickRoutingLabel, 12.0f, 0, Palette::textMuted, juce::Justification::centredLeft);
    addAndMakeVisible (clickRoutingLabel);

    previousButton.onClick = [this]
    { previousSong(); };
    playButton.onClick = [this]
    { togglePlayPause(); };
    stopButton.onClick = [this]
    { stopAndRewind(); };
    nextButton.onClick = [this]
    { nextSong(); };

    for (auto* b : { &previousButton, &playButton, &stopButton, &nextButton })
        addAndMakeVisible (*b);

    waveform.setTooltip (utf8 (u8"Clique para ir ao ponto da música. Duplo clique: editar marcações"));
    waveform.onSeek = [this] (double seconds)
    {
        if (context.engine != nullptr)
            context.engine->seek (seconds);
    };
    waveform.onDoubleClick = [this]
    { editMarkers(); };
    addAndMakeVisible (waveform);

    // The service works with the engine's format manager, so without an engine it is not created
    // and waveformService stays null.
    if (engine != nullptr)
        waveformService = std::make_unique<WaveformService> (engine->getFormatManager());

    editMarkersButton.onClick = [this]
    { editMarkers(); };
    addAndMakeVisible (editMarkersButton);

    setLabelFont (elapsedLabel, 26.0f, 1, Palette::text, juce::Justification::centred);
    setLabelFont (remainingLabel, 18.0f, 0, Palette::textMuted, juce::Justification::centredLeft);
    remainingLabel.setMinimumHorizontalScale (0.8f);
    addAndMakeVisible (elapsedLabel);
    addAndMakeVisible (remainingLabel);

    setLabelFont (mixerLabel, 13.0f, 1, Palette::textMuted, juce::Justification::centredLeft);
    mixerLabel.setText (utf8 (u8"MIXER  -  clique no número para abrir as sub-faixas"), juce::dontSendNotification);
    addAndMakeVisible (mixerLabel);

    saveMixButton.setButtonText (saveMixText());
    saveMixButton.setTooltip (utf8 (u8"Grava volumes, mute e solo no template desta música"));
    saveMixButton.onClick = [this]
    { saveMix(); };
    addAndMakeVisible (saveMixButton);

    resetMixButton.setButtonText ("Zerar mix");
    resetMixButton.setTooltip ("Volta todos os volumes para 0 dB e tira mute/solo");
    resetMixButton.onClick = [this]
    { resetMix(); };
    addAndMakeVisible (resetMixButton);

    // The false leaves ownership of stripHolder with this class. With true the viewport would try
    // to delete a member object.
    stripViewport.setViewedComponent (&stripHolder, false);
    stripViewport.setScrollBarsShown (false, true);
    addAndMakeVisible (stripViewport);

    remoteButton.setTooltip ("Controlar o palco pelo celular (mesma rede Wi-Fi, sem internet)");
    remoteButton.onClick = [this]
    {
        if (onRemoteClicked)
            onRemoteClicked();
    };
    addAndMakeVisible (remoteButton);

    lyricsButton.setTooltip (utf8 (u8"Letra da música em tela cheia no 2º monitor/TV ligado ao PC (para o vocalista)"));
    lyricsButton.onClick = [this]
    {
        if (onLyricsClicked)
            onLyricsClicked();
    };
    // Sets the closed look at start. The button's own click only calls the callback, so its text
    // and colour change when setLyricsWindowOpen is called, not when the button is pressed.
    setLyricsWindowOpen (false);
    addAndMakeVisible (lyricsButton);

    masterStrip = std::make_unique<ChannelStrip> ("MASTER\n(PA)", Palette::accent, false, 0, false, true);
    // The master strip takes its start value from the engine, not from the settings, and falls
    // back to a gain of 1.0 without an engine. Its changes go straight to the engine and do not
    // touch the song or mark the mix as changed.
    masterStrip->setValues (engine != nullptr ? engine->getMasterGain() : 1.0f, false, false);
    masterStrip->onVolumeChange = [this] (float gain)
    {
        if (context.engine != nullptr)
            context.engine->setMasterGain (gain);
    };
    masterStrip->onMuteChange = [this] (bool on)
    {
        // Unmuting returns to 0 dB, not to the level before the mute.
        const float gain = on ? 0.0f : 1.0f;

        if (context.engine != nullptr)
            context.engine->setMasterGain (gain);

        // The strip is updated by hand because muting is done through the gain: the fader has to
        // show 0.0 when muted and 1.0 when unmuted.
        masterStrip->setValues (gain, on, false);
    };
    addAndMakeVisible (*masterStrip);

    setLabelFont (hintLabel, 18.0f, 0, Palette::textMuted, juce::Justification::centred);
    hintLabel.setText (utf8 (u8"Escolha um show (ou a biblioteca) na navegação à esquerda para começar."), juce::dontSendNotification);
    addAndMakeVisible (hintLabel);

    setLabelFont (nextHeaderLabel, 13.0f, 1, Palette::cyan, juce::Justification::centredLeft);
    setLabelFont (nextTitleLabel, 24.0f, 1, Palette::text, juce::Justification::centredLeft);
    setLabelFont (nextInfoLabel, 15.0f, 0, Palette::textMuted, juce::Justification::centredLeft);
    nextHeaderLabel.setText (utf8 (u8"PRÓXIMA"), juce::dontSendNotification);
    addAndMakeVisible (nextHeaderLabel);
    addAndMakeVisible (nextTitleLabel);
    addAndMakeVisible (nextInfoLabel);

    loadNowButton.setButtonText ("Carregar agora");
    loadNowButton.onClick = [this]
    { nextSong(); };
    addAndMakeVisible (loadNowButton);

    styleToggleButton (autoPlayButton, Palette::green);
    autoPlayButton.setToggleState (settings == nullptr || settings->getBoolValue (settingsKeys::autoPlayNext, true), juce::dontSendNotification);
    autoPlayButton.setTooltip (utf8 (u8"Ligado: quando a música termina, a próxima começa a tocar sozinha (com a contagem do click, se ativada).\n"
                                     u8"Desligado: a próxima só é carregada e espera o Play."));
    autoPlayButton.onClick = [this]
    {
        if (auto* s = context.getSettings())
            s->setValue (settingsKeys::autoPlayNext, autoPlayButton.getToggleState());
        updateAutoPlayText();
    };
    addAndMakeVisible (autoPlayButton);

    // Hands the restored click settings to the engine, since setting the controls without
    // notification ran none of their handlers. The count-in is read back from the combo, so a
    // stored value with no matching item, such as 7 bars, selects nothing and reaches the engine
    // as 0.
    if (engine != nullptr)
    {
        engine->setClickEnabled (clickButton.getToggleState());
        engine->setClickGain ((float) clickVolumeSlider.getValue());
        const int id = countInCombo.getSelectedId();
        engine->setCountInBars (id == 2 || id == 3 ? id - 1 : 0);
    }

    setRemoteStatus (false, 0, 0);
    updateAutoPlayText();
    updateSongHeader();
    // Comes after the child components have been added. Strips and list rows are created later, so
    // rebuildMixer and resized repeat the call for them.
    disableChildFocus (*this);
    startTimer (timerMs);
}

LiveScreen::~LiveScreen()
{
    // The timer is stopped first so that no callback can reach the strips or the master strip
    // while they are being taken down.
    stopTimer();
    setlistBox.setModel (nullptr);
    strips.clear();
    masterStrip.reset();
    waveformService.reset();
    peaks.reset();
}

// Returns null when there is no library or engine, when the engine has no song loaded, or when
// findSong does not find the id. Callers look the song up again for each action; code that runs
// later, such as a dialog's answer, keeps the id and not this pointer.
Song* LiveScreen::currentSong() const
{
    if (context.library == nullptr || context.engine == nullptr || context.engine->getSongId().isEmpty())
        return nullptr;

    return context.library->findSong (context.engine->getSongId());
}

juce::String LiveScreen::bpmText (double bpm)
{
    // Whole tempos are shown without decimals and others with one: 120.0 gives "120" and 97.5
    // gives "97.5".
    return common::exactlyEqual (bpm, std::floor (bpm)) ? juce::String ((juce::int64) bpm) : juce::String (bpm, 1);
}

//==============================================================================
void LiveScreen::togglePlayPause()
{
    auto* engine = context.engine;

    if (engine == nullptr)
        return;

    // The count-in is treated as playing, so pressing the button during the count stops it instead
    // of asking the engine to play a second time.
    if (engine->isPlaying() || engine->isCountingIn())
        engine->pause();
    else
        engine->play();
}

void LiveScreen::stopAndRewind()
{
    if (auto* engine = context.engine)
    {
        // The pause comes before the seek, so the rewind happens with playback already halted.
        engine->pause();
        engine->seek (0.0);
    }
}

// Runs on the message thread at the rate set by timerMs. It copies the engine's state into the
// controls and avoids work where nothing changed: the play icon and the beat display are only
// touched when their values differ from the last tick.
void LiveScreen::timerCallback()
{
    auto* engine = context.engine;

    if (engine == nullptr)
        return;

    // The position is only asked for once the engine has a sample rate; until then the screen
    // shows the start of the song.
    const double pos = engine->getSampleRate() > 0.0 ? engine->getPosition() : 0.0;
    const double len = engine->getLength();
    waveform.setPosition (pos, len);

    elapsedLabel.setText (formatMinutesSeconds (juce::jmax (0.0, pos)), juce::dontSendNotification);
    // Shows the total length and then the time left. At 75 seconds into a song of 200 seconds the
    // second figure stands for 125 seconds, and it is held at zero if the position runs past the
    // end.
    remainingLabel.setText ("/ " + formatMinutesSeconds (juce::jmax (0.0, len)) + "    -" + formatMinutesSeconds (juce::jmax (0.0, len - pos)),
                            juce::dontSendNotification);

    const bool active = engine->isPlaying() || engine->isCountingIn();

    // The count-in counts as active here too, so the pause icon appears as soon as the count
    // starts and matches what togglePlayPause will do.
    if (active != wasActive)
    {
        wasActive = active;
        playButton.setIcon (active ? IconButton::pause : IconButton::play, active ? Palette::amber : Palette::green);
    }

    playButton.setEnabled (len > 0.0);

    const int beat = engine->getBeatIndex();
    const int bpb = engine->getBeatsPerBar();
    const bool countingIn = engine->isCountingIn();

    // beatsPerBar is compared as well as the beat, because a tempo edit or a new song can change
    // the number of beats while the beat index stays the same.
    if (beat != beatIndicator.beat || bpb != beatIndicator.beatsPerBar || countingIn != beatIndicator.countingIn)
    {
        beatIndicator.beat = beat;
        beatIndicator.beatsPerBar = bpb;
        beatIndicator.countingIn = countingIn;
        beatIndicator.repaint();
    }

    for (int i = 0; i < strips.size(); ++i)
    {
        // stripKeys holds (track, sub) for the strip at the same index, with sub -1 meaning the
        // track itself. A key of (2, -1) reads the meter of track 2, and (2, 0) reads that of its
        // first sub.
        const auto [t, s] = stripKeys[(size_t) i];
        strips[i]->setLevel (s < 0 ? engine->getTrackLevel (t) : engine->getSubLevel (t, s));
    }

    if (masterStrip != nullptr)
        masterStrip->setLevel (engine->getOutputLevel());

    // The end of the song is noticed by polling, so moving on happens here on the message thread,
    // up to about one timer period after the engine reports it.
    if (engine->takeReachedEnd())
        advanceAfterSongEnd();
}

//==============================================================================
void LiveScreen::updateClickRouting()
{
    auto* engine = context.engine;

    if (engine == nullptr)
        return;

    const auto routing = engine->getRouting();

    // The label names an output in two cases: in split mode, where the click's channel is taken
    // from the main output, and when a monitor channel is set, where it comes from the click
    // output. In other cases it shows the yellow warning text.
    if (routing.splitMode || routing.monitorLeft >= 0)
    {
        const auto names = engine->getOutputPairNames();
        const int firstClickChannel = routing.splitMode ? engine->getMainOut() : engine->getClickOut();
        // Output names are listed per stereo pair, so a zero-based channel is halved to find its
        // entry: channels 2 and 3 both belong to pair 1. A pair beyond the list leaves the name
        // empty.
        const int pair = firstClickChannel / 2;
        auto pairName = juce::isPositiveAndBelow (pair, names.size()) ? names[pair] : juce::String();

        // Cuts a bracketed suffix from the name, so "Out 3-4 (Device)" becomes "Out 3-4" once it
        // is trimmed.
        if (pairName.containsChar ('('))
            pairName = pairName.upToFirstOccurrenceOf ("(", false, false);

        clickRoutingLabel.setColour (juce::Label::textColourId, Palette::textMuted);
        clickRoutingLabel.setText ("Click em: " + pairName.trim() + utf8 (u8"   |   PA não recebe o click"), juce::dontSendNotification);
    }
    else
    {
        clickRoutingLabel.setColour (juce::Label::textColourId, Palette::yellow);
        clickRoutingLabel.setText (utf8 (u8"Click sem saída própria (desligado para não ir ao PA). Ver Configurações."), juce::dontSendNotification);
    }
}

// The button has three looks: off, waiting with nobody connected, and connected. With 1 admin and
// 3 band members it reads "Celular: 1  |  Banda: 3"; the band part is left out when that count is
// 0.
void LiveScreen::setRemoteStatus (bool running, int admins, int band)
{
    juce::String text;
    juce::Colour colour = darkButton;

    if (! running)
    {
        text = "Celular: desligado";
    }
    else if (admins + band > 0)
    {
        text = "Celular: " + juce::String (admins);

        if (band > 0)
            text << "  |  Banda: " << band;

        colour = Palette::green.withAlpha ((juce::uint8) 115);
    }
    else
    {
        text = "Celular: aguardando";
        colour = Palette::cyan.withAlpha ((juce::uint8) 64);
    }

    if (remoteButton.getButtonText() != text)
        remoteButton.setButtonText (text);

    // Called on every tick of the remote's timer: repaint only on a change.
    if (remoteButton.findColour (juce::TextButton::buttonColourId) != colour)
        remoteButton.setColour (juce::TextButton::buttonColourId, colour);
}

void LiveScreen::setLyricsWindowOpen (bool open)
{
    lyricsButton.setButtonText (open ? "Letra: aberta" : "Letra no monitor");
    lyricsButton.setColour (juce::TextButton::buttonColourId, open ? Palette::accent.withAlpha ((juce::uint8) 140) : darkButton);
}

void LiveScreen::updateAutoPlayText()
{
    // The text follows the toggle state, so this has to be called after each change of the button.
    // The next-song panel is refreshed along with it.
    autoPlayButton.setButtonText (autoPlayButton.getToggleState() ? "Tocar em seguida: SIM" : utf8 (u8"Tocar em seguida: NÃO"));
    updateNextSongPanel();
}

//==============================================================================
void LiveScreen::updateSongHeader()
{
    infoChips.clear();

    if (auto* song = currentSong())
    {
        titleLabel.setText (song->title, juce::dontSendNotification);
        subtitleLabel.setText (song->style.isNotEmpty() ? song->artist + "   -   " + song->style : song->artist, juce::dontSendNotification);
        producerLabel.setText ("Produzido por " + song->producer, juce::dontSendNotification);
        producerLabel.setVisible (song->producer.isNotEmpty());

        // The tempo chip has to stay first: layoutSubtitle measures infoChips[0] for the clickable
        // area, and paint gives index 0 the accent colour.
        infoChips.add (bpmText (song->bpm) + " BPM");
        infoChips.add (song->getTimeSignatureText());

        if (song->key.isNotEmpty())
            infoChips.add ("Tom " + song->key);

        // The block name and position are added only when the current index points into the list.
        // Index 2 in a list of 12 shows "Música 3 de 12".
        if (juce::isPositiveAndBelow (currentIndex, (int) entries.size()))
        {
            const auto& block = entries[(size_t) currentIndex].blockName;

            if (block.isNotEmpty())
                infoChips.add (block);

            infoChips.add (utf8 (u8"Música ") + juce::String (currentIndex + 1) + " de " + juce::String ((int) entries.size()));
        }
    }
    else
    {
        titleLabel.setText (utf8 (u8"Nenhuma música carregada"), juce::dontSendNotification);
        subtitleLabel.setText ({}, juce::dontSendNotification);
        producerLabel.setVisible (false);
    }

    // The new texts have new widths, so the subtitle row and the clickable tempo chip must be
    // measured again before the repaint.
    layoutSubtitle();
    repaint();
}

void LiveScreen::layoutSubtitle()
{
    // Rebuilds the full row from the two labels and the title's left edge and width. The labels
    // were narrowed by the previous call, so splitting their current bounds directly would shrink
    // the row a little more with each song.
    auto row = subtitleLabel.getBounds().getUnion (producerLabel.getBounds()).withX (titleLabel.getX()).withWidth (titleLabel.getWidth());

    if (producerLabel.isVisible())
    {
        const auto border = subtitleLabel.getBorderSize();
        const int textWidth = (int) std::ceil (stringWidth (subtitleLabel.getFont(), subtitleLabel.getText())) + border.getLeftAndRight() + 4;
        // The artist text gets the width it needs, but at most half the row, so the producer stays
        // visible. In a row of 600, a text needing 250 leaves 336 for the producer after the gap
        // of 14; a text needing 400 is cut to 300 and leaves 286.
        subtitleLabel.setBounds (row.removeFromLeft (juce::jmin (textWidth, row.getWidth() / 2)));
        row.removeFromLeft (14);
        producerLabel.setBounds (row);
    }
    else
    {
        subtitleLabel.setBounds (row);
    }

    // The chips, left to right, and the one that opens the metronome dialog.
    bpmChipBounds = {};

    if (! infoChips.isEmpty() && ! chipsArea.isEmpty())
    {
        const auto font = makeFont (14.0f, juce::Font::bold);
        int x = chipsArea.getX();
        // The font and the 24 pixels of padding must match those in paint, or the clickable area
        // would not line up with the chip that is drawn. Without chips the bounds stay empty and
        // contain no point, so clicks do nothing.
        const int firstWidth = (int) std::ceil (stringWidth (font, infoChips[0])) + 24;
        bpmChipBounds = { x, chipsArea.getY(), firstWidth, chipsArea.getHeight() };
    }
}

void LiveScreen::mouseMove (const juce::MouseEvent& e)
{
    // The chips are drawn in paint and are not components of their own, so the hand cursor and the
    // click are worked out here from bpmChipBounds.
    setMouseCursor (bpmChipBounds.contains (e.getPosition()) ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
}

void LiveScreen::mouseUp (const juce::MouseEvent& e)
{
    if (bpmChipBounds.contains (e.getPosition()) && currentSong() != nullptr)
        showMetronomeDialog();
}

void LiveScreen::showMetronomeDialog()
{
    auto* song = currentSong();

    if (song == nullptr)
        return;

    // A result of 0 or less is treated as no tempo found in the file names. It selects the other
    // message and leaves out the button that would use the file's tempo.
    const double fileBpm = detectSongBpm (*song);
    auto message = utf8 (u8"Andamento do metrônomo (click) desta música.");

    if (fileBpm > 0.0)
        message << "\nLido do arquivo: " << bpmText (fileBpm) << " BPM";
    else
        message << utf8 (u8"\nNão foi encontrado BPM no nome dos arquivos (ex.: \"CLICK 156bpm\").");

    auto* window = new juce::AlertWindow (utf8 (u8"Metrônomo"), message, juce::MessageBoxIconType::NoIcon, this);
    // The field shows up to two decimals where the chip shows one. A tempo of 97.26 reads "97.3"
    // on the chip but "97.26" here, so pressing Salvar without typing does not round it to the
    // chip's value.
    window->addTextEditor ("bpm", common::exactlyEqual (song->bpm, std::floor (song->bpm)) ? juce::String ((juce::int64) song->bpm) : juce::String (song->bpm, 2), "BPM:");
    window->addTextEditor ("bpb", juce::String (song->beatsPerBar), "Tempos por compasso:");
    window->addButton ("Salvar", 1, juce::KeyPress (juce::KeyPress::returnKey));

    if (fileBpm > 0.0)
        window->addButton ("Usar o do arquivo", 2);

    window->addButton ("Cancelar", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    // The dialog does not block, so by the time it is answered this screen may be gone or another
    // song may be on stage. The callback therefore holds a SafePointer and the song's id, not the
    // Song pointer.
    juce::Component::SafePointer<LiveScreen> safe (this);
    const auto songId = song->id;
    // The final true makes JUCE delete the window after it is dismissed. The callback runs before
    // that deletion, which is why it can still read the two text fields through the window
    // pointer.
    window->enterModalState (true, juce::ModalCallbackFunction::create ([safe, songId, fileBpm, window] (int result)
                                                                        {
        if (safe != nullptr)
            safe->applyMetronomeDialog (result, songId, window->getTextEditorContents ("bpm"), window->getTextEditorContents ("bpb"), fileBpm); }),
                             true);

    // The BPM field takes the typing with its value selected, so a tempo typed at once replaces
    // it; Tab goes on to the beats per bar.
    common::typingGoesToFields (*window);
}

// Result 0 cancels, 1 takes the typed tempo and 2 takes the file's tempo. The beats per bar are
// read from their field for both 1 and 2.
void LiveScreen::applyMetronomeDialog (int result, const juce::String& songId, const juce::String& bpmTextIn, const juce::String& bpbText, double fileBpm)
{
    if (result == 0 || context.library == nullptr)
        return;

    auto* song = context.library->findSong (songId);

    if (song == nullptr)
        return;

    // A decimal comma is accepted, so "97,5" becomes 97.5. Text that is not a number gives 0 and
    // is turned away by the range check below.
    const double bpm = result == 2 ? fileBpm : bpmTextIn.trim().replaceCharacter (',', '.').getDoubleValue();
    const int bpb = bpbText.trim().getIntValue();

    // Written as a negated range so that NaN, for which both comparisons are false, is rejected as
    // well. Nothing in the song has been changed at this point.
    if (! (bpm >= 30.0 && bpm <= 300.0))
    {
        showMessageBox (utf8 (u8"Metrônomo"), utf8 (u8"BPM inválido. Use um valor entre 30 e 300."));
        return;
    }

    song->bpm = bpm;

    // A value outside 1 to 16 is ignored without a message: the old beats per bar stay, and the
    // new tempo is still saved.
    if (bpb >= 1 && bpb <= 16)
        song->beatsPerBar = bpb;

    // The edited song may no longer be the one on stage. In that case only the library is updated,
    // and the tempo of the song now loaded is left alone.
    if (context.engine != nullptr && context.engine->getSongId() == song->id)
        context.engine->setTempo (song->bpm, song->beatsPerBar, song->clickOffsetMs);

    context.library->save();
    updateSongHeader();
    updateNextSongPanel();
}

//==============================================================================
void LiveScreen::editMarkers()
{
    auto* song = currentSong();

    if (song == nullptr)
        return;

    // A loaded song with a length of 0 has no timeline to place markers on, so the editor is not
    // opened.
    if (context.engine == nullptr || context.engine->getLength() <= 0.0)
    {
        showMessageBox (utf8 (u8"Marcações"), utf8 (u8"Esta música não tem áudio carregado."));
        return;
    }

    if (! context.openMarkerEditor)
        return;

    juce::Component::SafePointer<LiveScreen> safe (this);
    const auto songId = song->id;

    // Both answers write into the library song, save it and tell the program the stage song changed.
    auto store = [safe, songId] (const std::function<void (Song&)>& change, bool tracksChanged)
    {
        // The editor may answer long after it was opened, so the screen, the library and the song
        // are all checked again here. The song is found by id because the earlier pointer may no
        // longer be valid.
        if (safe == nullptr || safe->context.library == nullptr)
            return;

        auto* target = safe->context.library->findSong (songId);

        if (target == nullptr)
            return;

        // The change is applied right here, before store returns. That is what lets the lambdas
        // below capture their arguments by reference and move the marker list out of them. Sorting
        // follows the change and comes before the save, so the library stores the markers in
        // order.
        change (*target);
        target->sortMarkers();
        safe->context.library->save();
        safe->waveform.setMarkers (target->markers);

        if (tracksChanged && safe->context.engine != nullptr && safe->context.engine->getSongId() == songId)
            safe->songToReloadId = songId; // the new cue file reaches the engine at the next reload

        // The strips were built from the old track list and are tied to it by index, so they are
        // rebuilt after the song has been replaced or edited.
        safe->rebuildMixer();

        if (safe->context.rebuildCues)
            safe->context.rebuildCues (*target);
    };

    // The editor gets two ways to answer. The first brings only markers and lyrics and leaves the
    // tracks alone; the second brings a whole changed song, including its tracks, and also marks
    // the song for reloading if it is still on stage.
    context.openMarkerEditor (
        *song, peaks, [store] (std::vector<Marker> markers, juce::String lyrics)
        { store ([&] (Song& s)
                 {
                                           s.markers = std::move (markers);
                                           s.lyrics = lyrics; },
                 false); },
        [store] (const Song& changed)
        {
            // A recorded cue replaced the old cue file: the library takes the
            // new track list too, or it would point at a deleted file.
            store ([&] (Song& s)
                   {
                                             s.markers = changed.markers;
                                             s.lyrics = changed.lyrics;
                                             s.tracks = changed.tracks; },
                   true);
        });
}

//==============================================================================
void LiveScreen::rebuildMixer()
{
    // Strips, keys and group frames are cleared together because they describe the same layout.
    // They are refilled track by track, with the subs straight after their track when it is
    // expanded. An expanded track 0 with two subs and a closed track 1 give the keys (0,-1),
    // (0,0), (0,1), (1,-1).
    strips.clear();
    stripKeys.clear();
    stripHolder.groups.clear();

    auto* song = currentSong();
    hintLabel.setVisible (song == nullptr);

    // With no song the waveform is emptied too, so nothing of the previous song stays on screen,
    // and the layout runs on an empty list.
    if (song == nullptr)
    {
        waveform.setRegionSpans ({});
        waveform.setMarkers ({});
        waveform.setPeaks (nullptr);
        layoutStrips();
        return;
    }

    juce::Component::SafePointer<LiveScreen> safe (this);

    for (int t = 0; t < (int) song->tracks.size(); ++t)
    {
        const auto& track = song->tracks[(size_t) t];
        const juce::Colour colour (getCategoryColour (track.instrument));
        auto* strip = strips.add (std::make_unique<ChannelStrip> (track.name, colour, false, (int) track.subs.size(), track.expanded, false));
        stripKeys.emplace_back (t, -1);
        strip->setValues (track.volume, track.mute, track.solo);

        // The callbacks keep the track's index instead of a reference, and look up the song and
        // check the range on each use. Library edits can replace the track list while the strips
        // still exist, and a stored reference would then dangle.
        auto withTrack = [this, t] (const std::function<void (Track&)>& change)
        {
            if (auto* s = currentSong(); s != nullptr && juce::isPositiveAndBelow (t, (int) s->tracks.size()))
            {
                change (s->tracks[(size_t) t]);
                markMixChanged();
            }
        };
        strip->onVolumeChange = [withTrack] (float v)
        { withTrack ([v] (Track& tr)
                     { tr.volume = v; }); };
        strip->onMuteChange = [withTrack] (bool on)
        { withTrack ([on] (Track& tr)
                     { tr.mute = on; }); };
        strip->onSoloChange = [withTrack] (bool on)
        { withTrack ([on] (Track& tr)
                     { tr.solo = on; }); };
        strip->onSubsClicked = [this, safe, t]
        {
            // Opening or closing a track changes only the view, so it goes into the song in memory
            // without marking the mix as changed.
            if (auto* s = currentSong(); s != nullptr && juce::isPositiveAndBelow (t, (int) s->tracks.size()))
                s->tracks[(size_t) t].expanded = ! s->tracks[(size_t) t].expanded;

            // rebuildMixer deletes the very strip whose callback is running, so it is postponed
            // until this call has returned. The SafePointer covers the case where the screen is
            // destroyed before the message arrives.
            juce::MessageManager::callAsync ([safe]
                                             {
                if (safe != nullptr)
                    safe->rebuildMixer(); });
        };
        stripHolder.addAndMakeVisible (strip);

        if (! track.expanded)
            continue;

        for (int s = 0; s < (int) track.subs.size(); ++s)
        {
            const auto& sub = track.subs[(size_t) s];
            auto* subStrip = strips.add (std::make_unique<ChannelStrip> (sub.name, colour, true, 0, false, false));
            stripKeys.emplace_back (t, s);
            subStrip->setValues (sub.volume, sub.mute, sub.solo);
            // setValues carries volume, mute and solo only, so the monitor button is set
            // separately, and without notification so that filling the strip does not count as an
            // edit.
            subStrip->monitorButton.setToggleState (sub.monitor, juce::dontSendNotification);

            auto withSub = [this, t, s] (const std::function<void (Sub&)>& change)
            {
                // Both indexes are checked, the track first, since the sub list can only be
                // reached through a valid track.
                if (auto* song2 = currentSong(); song2 != nullptr && juce::isPositiveAndBelow (t, (int) song2->tracks.size()) && juce::isPositiveAndBelow (s, (int) song2->tracks[(size_t) t].subs.size()))
                {
                    change (song2->tracks[(size_t) t].subs[(size_t) s]);
                    markMixChanged();
                }
            };
            subStrip->onVolumeChange = [withSub] (float v)
            { withSub ([v] (Sub& x)
                       { x.volume = v; }); };
            subStrip->onMuteChange = [withSub] (bool on)
            { withSub ([on] (Sub& x)
                       { x.mute = on; }); };
            subStrip->onSoloChange = [withSub] (bool on)
            { withSub ([on] (Sub& x)
                       { x.solo = on; }); };
            subStrip->onMonitorChange = [withSub] (bool on)
            { withSub ([on] (Sub& x)
                       { x.monitor = on; }); };
            stripHolder.addAndMakeVisible (subStrip);
        }
    }

    disableChildFocus (stripHolder);
    layoutStrips();
}

void LiveScreen::layoutStrips()
{
    // Leaves room for the horizontal scroll bar and never goes below 100, which keeps the reduced
    // heights below positive even before the viewport has a size.
    const int h = juce::jmax (100, stripViewport.getHeight() - stripViewport.getScrollBarThickness() - 2);
    auto* song = currentSong();
    stripHolder.groups.clear();
    int x = 0;
    size_t i = 0;

    while (i < stripKeys.size())
    {
        const int t = stripKeys[i].first;
        auto* strip = strips[(int) i];
        // A strip opens a group when the next key belongs to the same track and is a sub. A track
        // that is expanded but has no subs is therefore laid out like a closed one.
        const bool grouped = i + 1 < stripKeys.size() && stripKeys[i + 1].first == t && stripKeys[i + 1].second >= 0;

        if (! grouped)
        {
            strip->setBounds (x, 0, trackStripWidth, h);
            x += trackStripWidth;
            ++i;
            continue;
        }

        const int groupX = x;
        // A group has a margin of 5 around its strips. With track width W and two subs of width S,
        // starting at x = 0, the track sits at 5, the subs at 5+W and 5+W+S, the frame is 10+W+2S
        // wide, and the next strip starts 13 further on.
        strip->setBounds (x + 5, 5, trackStripWidth, h - 10);
        x += 5 + trackStripWidth;
        ++i;

        while (i < stripKeys.size() && stripKeys[i].first == t && stripKeys[i].second >= 0)
        {
            // Subs start lower than their track but end level with it: 34 + (h - 39) and 5 + (h -
            // 10) both come to h - 5.
            strips[(int) i]->setBounds (x, 34, subStripWidth, h - 39);
            x += subStripWidth;
            ++i;
        }

        x += 5;
        const auto colour = song != nullptr && juce::isPositiveAndBelow (t, (int) song->tracks.size())
                                ? juce::Colour (getCategoryColour (song->tracks[(size_t) t].instrument))
                                : slate;
        stripHolder.groups.push_back ({ { groupX, 0, x - groupX, h }, colour });
        x += 13;
    }

    // Expanding or collapsing a track keeps the mixer where it was scrolled to.
    const auto scroll = stripViewport.getViewPositionX();
    stripHolder.setSize (juce::jmax (10, x), h);
    // The old scroll position is kept within the new content. With 1500 pixels of strips and 900
    // visible the limit is 600, so a position of 800 left over from a wider mixer becomes 600.
    stripViewport.setViewPosition (juce::jlimit (0, juce::jmax (0, stripHolder.getWidth() - stripViewport.getMaximumVisibleWidth()), scroll), 0);
    stripHolder.repaint();
}

// Called after a value in the current song has been edited. The engine gets the whole song, so the
// change is heard at once, while the star on the save button shows that it has not been stored.
void LiveScreen::markMixChanged()
{
    auto* song = currentSong();

    if (song == nullptr)
        return;

    if (context.engine != nullptr)
        context.engine->updateMix (*song);

    // The button is restyled only on the first edit; later ones, such as the many steps of a fader
    // drag, find the flag already set.
    if (! mixChanged)
    {
        mixChanged = true;
        saveMixButton.setColour (juce::TextButton::buttonColourId, Palette::accent.withAlpha ((juce::uint8) 140));
        saveMixButton.setButtonText (saveMixText() + " *");
    }

    for (auto* strip : strips)
        strip->repaint();
}

void LiveScreen::resetMix()
{
    auto* song = currentSong();

    if (song == nullptr)
        return;

    for (auto& track : song->tracks)
    {
        // A volume of 1.0 is 0 dB. The monitor flags of the subs and the master gain are not part
        // of the reset and keep their values.
        track.volume = 1.0f;
        track.mute = track.solo = false;

        for (auto& sub : track.subs)
        {
            sub.volume = 1.0f;
            sub.mute = sub.solo = false;
        }
    }

    markMixChanged();
    // The strips hold their own copy of the values on display, so they are rebuilt to show the
    // reset ones.
    rebuildMixer();
}

// Copies the mix from the song into the strips already on screen. It does not rebuild them, send
// anything to the engine or mark the mix as changed; it expects the song to hold the new values
// already.
void LiveScreen::applyRemoteMix()
{
    auto* song = currentSong();

    if (song == nullptr)
        return;

    for (int i = 0; i < strips.size(); ++i)
    {
        const auto [t, s] = stripKeys[(size_t) i];

        // A key that no longer fits the song's tracks or subs is skipped, because the strips may
        // date from before the track list changed.
        if (! juce::isPositiveAndBelow (t, (int) song->tracks.size()))
            continue;

        const auto& track = song->tracks[(size_t) t];

        if (s < 0)
        {
            strips[i]->setValues (track.volume, track.mute, track.solo);
        }
        else if (juce::isPositiveAndBelow (s, (int) track.subs.size()))
        {
            const auto& sub = track.subs[(size_t) s];
            strips[i]->setValues (sub.volume, sub.mute, sub.solo);
            strips[i]->monitorButton.setToggleState (sub.monitor, juce::dontSendNotification);
        }

        strips[i]->repaint();
    }
}

//==============================================================================
void LiveScreen::paint (juce::Graphics& g)
{
    g.fillAll (Palette::background);

    for (auto area : { navArea, headerArea, nextPanelArea, mixerArea })
        if (! area.isEmpty())
            drawPanel (g, area.toFloat(), Palette::panel, 12.0f);

    // Chips: the bpm one first (it opens the metronome dialog), then the others.
    const auto font = makeFont (14.0f, juce::Font::bold);
    g.setFont (font);
    int x = chipsArea.getX();

    for (int i = 0; i < infoChips.size(); ++i)
    {
        // This width must stay the same as the one in layoutSubtitle. A text 70 pixels wide gives
        // a chip of 94, and the next one starts 8 pixels after it.
        const int w = (int) std::ceil (stringWidth (font, infoChips[i])) + 24;

        // Drawing stops at the first chip that does not fit, so later ones are dropped even if
        // they are narrower. The tempo, being first, is the last to go.
        if (x + w > chipsArea.getRight())
            break;

        const juce::Rectangle<int> chip (x, chipsArea.getY(), w, chipsArea.getHeight());
        g.setColour (i == 0 ? Palette::accent.withAlpha ((juce::uint8) 90) : Palette::raised);
        g.fillRoundedRectangle (chip.toFloat(), 8.0f);
        g.setColour (Palette::text);
        g.drawText (infoChips[i], chip, juce::Justification::centred, false);
        x += w + 8;
    }
}

void LiveScreen::resized()
{
    // The layout is made by cutting pieces off one rectangle, so the order of the cuts decides who
    // gets the space. Navigation, header, transport and waveform take their sizes first and the
    // mixer receives what is left.
    auto area = getLocalBounds().reduced (12);
    const bool compact = getHeight() < 700;

    // A fifth of the width, kept between 240 and 320: a window 1000 wide gives 240, one of 1400
    // gives 280, and from 1600 on it stays at 320.
    navArea = area.removeFromLeft (juce::jlimit (240, 320, getWidth() / 5));
    area.removeFromLeft (12);
    {
        auto nav = navArea.reduced (12);
        navigationLabel.setBounds (nav.removeFromTop (20));
        nav.removeFromTop (6);
        showCombo.setBounds (nav.removeFromTop (32));
        nav.removeFromTop (8);
        // The two buttons are cut from the bottom before the list is placed, so the setlist takes
        // up the remaining height.
        lyricsButton.setBounds (nav.removeFromBottom (36));
        nav.removeFromBottom (6);
        remoteButton.setBounds (nav.removeFromBottom (36));
        nav.removeFromBottom (8);
        setlistBox.setBounds (nav);
        disableChildFocus (setlistBox); // rows made for the new height leave the keys to the stage
    }

    auto top = area.removeFromTop (compact ? 140 : 152);
    nextPanelArea = top.removeFromRight (juce::jlimit (300, 420, area.getWidth() / 3));
    top.removeFromRight (12);
    headerArea = top;
    {
        auto header = headerArea.reduced (14, 8);
        titleLabel.setBounds (header.removeFromTop (compact ? 42 : 48));
        const auto subtitleRow = header.removeFromTop (26);
        subtitleLabel.setBounds (subtitleRow);
        // The producer starts with no width and the subtitle with the full row; layoutSubtitle
        // then splits the row according to the texts.
        producerLabel.setBounds (subtitleRow.withWidth (0));
        header.removeFromTop (6);
        chipsArea = header.removeFromTop (28).withTrimmedLeft (4);
        problemsLabel.setBounds (header.removeFromTop (20));

        auto next = nextPanelArea.reduced (14, 10);
        nextHeaderLabel.setBounds (next.removeFromTop (20));
        nextTitleLabel.setBounds (next.removeFromTop (32));
        nextInfoLabel.setBounds (next.removeFromTop (22));
        auto buttons = next.removeFromBottom (34);
        loadNowButton.setBounds (buttons.removeFromLeft (140));
        buttons.removeFromLeft (8);
        autoPlayButton.setBounds (buttons);
    }
    // Has to run after the title, subtitle and chipsArea have been set, because it works out the
    // label split and the clickable tempo chip from them.
    layoutSubtitle();

    area.removeFromTop (10);
    // The metronome's share is the width beyond 560, held between 320 and 470. A transport 900
    // wide gives it 340, one of 1200 gives 470, and one of 700 still gives 320, leaving 380 for
    // the buttons and times.
    auto transport = area.removeFromTop (compact ? 84 : 100);
    {
        // The transport keeps room for its buttons and both times; the metronome takes the rest.
        auto metronome = transport.removeFromRight (juce::jlimit (320, 470, transport.getWidth() - 560));
        metronomeLabel.setBounds (metronome.removeFromTop (18));
        metronome.removeFromTop (2);
        auto beats = metronome.removeFromTop (24);
        beatIndicator.setBounds (beats.removeFromLeft (juce::jmin (beats.getWidth(), 16 * 32)));
        metronome.removeFromTop (4);
        clickRoutingLabel.setBounds (metronome.removeFromBottom (16));
        auto row = metronome.reduced (0, 1);
        clickButton.setBounds (row.removeFromLeft (84));
        row.removeFromLeft (8);
        countInCombo.setBounds (row.removeFromRight (metronome.getWidth() < 400 ? 168 : 190));
        row.removeFromRight (8);
        // The slider comes last in its row and takes the width left between the click button and
        // the count-in combo.
        clickVolumeSlider.setBounds (row);

        auto buttons = transport.withSizeKeepingCentre (transport.getWidth(), juce::jmin (56, transport.getHeight()));
        for (auto* b : { &previousButton, &playButton, &stopButton, &nextButton })
        {
            b->setBounds (buttons.removeFromLeft (b == &playButton ? 84 : 64));
            buttons.removeFromLeft (8);
        }
        buttons.removeFromLeft (8);
        elapsedLabel.setBounds (buttons.removeFromLeft (104));
        remainingLabel.setBounds (buttons.removeFromLeft (220));
    }

    area.removeFromTop (10);
    auto wave = area.removeFromTop (compact ? 86 : 110);
    editMarkersButton.setBounds (wave.removeFromRight (52).withSizeKeepingCentre (48, 48));
    wave.removeFromRight (8);
    waveform.setBounds (wave);

    area.removeFromTop (10);
    mixerArea = area;
    {
        auto mixer = mixerArea.reduced (10, 8);
        auto head = mixer.removeFromTop (30);
        resetMixButton.setBounds (head.removeFromRight (120));
        head.removeFromRight (8);
        saveMixButton.setBounds (head.removeFromRight (220));
        mixerLabel.setBounds (head);
        mixer.removeFromTop (6);
        // masterStrip is used without a null check: the constructor creates it and only the
        // destructor releases it.
        masterStrip->setBounds (mixer.removeFromRight (trackStripWidth));
        mixer.removeFromRight (10);
        stripViewport.setBounds (mixer);
        // The hint covers the same area as the strips. The two do not compete, because
        // rebuildMixer shows the hint only when there is no song and so no strips.
        hintLabel.setBounds (mixer);
    }

    // Comes last because the strip heights and the scroll limit are taken from the size the
    // viewport was given above.
    layoutStrips();
}

} // namespace tra
