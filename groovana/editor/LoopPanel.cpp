/*
 * Builds the loop tab: a chooser, tempo and meter controls, a grid of part buttons, a recording or
 * external-instrument row, and volume sliders. User actions go to the loop session or, as posted
 * commands, to the drum engine, and the resulting state is read back rather than assumed. Change
 * messages from the loop session and the session run a full rebuild, which sets visibility before
 * it lays out. A timer polls the engine's atomics for playback, recording and MIDI learn, then
 * refreshes the buttons and the status strip. Values read back are set without notification, so
 * the control callbacks do not fire again.
 */
#include "groovana/editor/LoopPanel.h"
#include "groovana/editor/LayoutSlices.h"

#include "groovana/editor/EditorPalette.h"
#include "groovana/editor/LoopGridEditor.h"
#include "groovana/editor/MainComponent.h"
#include "groovana/editor/StandaloneHost.h"
#include "groovana/engine/DrumEngine.h"
#include "groovana/engine/Session.h"
#include "groovana/plugin/GroovanaProcessor.h"
#include "groovana/rhythm/LoopExport.h"

#include <cmath>

namespace groovana
{

namespace
{
using E = EditorColours;

// The captions hold accents and symbols, and juce::String built straight from a char pointer
// expects plain ASCII, so such text has to be decoded explicitly.
juce::String utf8 (const char* text)
{
    return juce::String::fromUTF8 (text);
}
juce::String sep()
{
    return statusSeparator();
}

/** Note names with sharps and middle C as C3 (note 36 is C1). */
juce::String noteName (int note)
{
    return juce::MidiMessage::getMidiNoteName (note, true, true, 3);
}

// Shrinks each channel's distance from white by the factor 0.7692308 and keeps alpha. A channel of
// 105 is 150 away from 255; that becomes 115, giving 140. A channel of 255 stays put, so the
// result is never darker.
juce::Colour lighter (juce::Colour c)
{
    const auto lift = [] (juce::uint8 v)
    { return (juce::uint8) (255 - (int) ((255 - v) * 0.7692308)); };
    return juce::Colour (lift (c.getRed()), lift (c.getGreen()), lift (c.getBlue()), c.getAlpha());
}

// A control without keyboard focus does not pull the keys towards itself when clicked, which
// matters in a panel whose STOP tooltip offers the space bar as a shortcut.
void noFocus (juce::Component& c)
{
    c.setWantsKeyboardFocus (false);
}

// Shared by the pad sliders and the metronome slider so that they have the same range and text.
// The double-click value is left to the caller because it differs: 0 dB for pads, -6 dB for the
// metronome.
void setUpVolumeSlider (juce::Slider& slider)
{
    slider.setSliderStyle (juce::Slider::LinearVertical);
    slider.textFromValueFunction = &LoopPanel::volumeText;
    slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 70, 18);
    slider.setRange (-30.0, 6.0, 0.1);
    slider.setWantsKeyboardFocus (false);
}
} // namespace

//==============================================================================
LoopButton::LoopButton (int s) :
    slot (s)
{
    setWantsKeyboardFocus (false);
}

// Rebuilds set the labels again each time, so equal texts return early and cost no repaint.
void LoopButton::setLabels (const juce::String& newLabel, const juce::String& newSubLabel)
{
    if (newLabel == label && newSubLabel == subLabel)
        return;

    label = newLabel;
    subLabel = newSubLabel;
    repaint();
}

// Called for each timer tick, so it compares the new state with the stored one and repaints on a
// difference. The blink phase comes from the global millisecond counter, not from a counter per
// button, which makes all blinking buttons flash in step: a quotient of 8 gives phase 1, a
// quotient of 9 gives 0.
void LoopButton::setState (bool hasContent, bool isPlayingNow, bool isBlinking, bool isSelectedNow, bool isRecordingNow, const juce::String& text)
{
    const int phase = (juce::Time::getMillisecondCounter() / (juce::uint32) blinkMs) % 2 == 0 ? 1 : 0;
    // The phase counts as a change just while blinking; otherwise idle buttons would repaint at
    // each phase flip without looking any different.
    const bool changed = hasContent != content || isPlayingNow != playing || isBlinking != blinking || isSelectedNow != selected || isRecordingNow != recording || text != stateText || (isBlinking && phase != blinkPhase);

    content = hasContent;
    playing = isPlayingNow;
    blinking = isBlinking;
    selected = isSelectedNow;
    recording = isRecordingNow;
    stateText = text;
    blinkPhase = phase;

    if (changed)
        repaint();
}

// The stop slot is given no content by refreshButtons, so it is exempted here; without that it
// would read "vazio" instead of showing its MIDI assignment.
juce::String LoopButton::bottomLine() const
{
    return content || slot == stopSlot ? stateText : juce::String ("vazio");
}

// Reacts to the press, not the release, so a part is triggered the moment the mouse goes down.
// Either callback may be unset, in which case the press does nothing.
void LoopButton::mouseDown (const juce::MouseEvent& event)
{
    if (event.mods.isRightButtonDown())
    {
        if (onRightClick != nullptr)
            onRightClick();
    }
    else if (onClick != nullptr)
    {
        onClick();
    }
}

// Layers from back to front: fill, outline, bottom line, sub-label, main label. Each text strip is
// cut off the body before the next is placed, so the main label is centred in whatever height
// remains.
void LoopButton::paint (juce::Graphics& g)
{
    const bool isStop = slot == stopSlot;
    auto body = getLocalBounds().reduced (4);
    // Copied before the strips are cut from the body, because the background and outline need the
    // full rectangle.
    const auto bodyF = body.toFloat();

    juce::Colour fill (content || isStop ? 0xff242931 : E::band);
    // Playing wins over blinking. In the other half of the blink the idle fill stays, which is
    // what makes the flash visible.
    if (playing)
        fill = juce::Colour (recording ? E::clip : E::accent);
    else if (blinking && blinkPhase == 1)
        fill = juce::Colour (E::accent).withAlpha ((juce::uint8) 0x73);
    g.setColour (fill);
    g.fillRoundedRectangle (bodyF, 10.0f);

    if (selected)
    {
        g.setColour (juce::Colour (recording ? E::clip : E::text));
        g.drawRoundedRectangle (bodyF, 10.0f, 2.5f);
    }
    else
    {
        g.setColour (juce::Colour (E::line));
        g.drawRoundedRectangle (bodyF, 10.0f, 1.0f);
    }

    const auto c = juce::Colour (playing ? E::black : (content || isStop ? E::text : E::dimText));

    auto bottom = takeBottom (body, 22);
    g.setColour (c.withAlpha ((juce::uint8) 0xbf));
    g.setFont (editorFont (11.0f));
    g.drawText (bottomLine(), bottom, juce::Justification::centred, true);

    if (subLabel.isNotEmpty())
    {
        auto sub = takeBottom (body, 34);
        g.setColour (c.withAlpha ((juce::uint8) 0xe6));
        g.setFont (editorFont (13.0f));
        // The sub-label ignores the strip's own x and width and keeps 10 pixels clear on both
        // sides of the component; the width is clamped at 0 for very narrow buttons. Long file
        // titles may wrap to two lines and shrink to 80 percent.
        g.drawFittedText (subLabel, sub.withX (10).withWidth (juce::jmax (getWidth() - 20, 0)), juce::Justification::centred, 2, 0.8f);
    }

    g.setColour (c);
    if (isStop)
    {
        g.setFont (editorFont (22.0f, juce::Font::bold));
        g.drawFittedText (utf8 (u8"\u25a0  STOP"), body, juce::Justification::centred, 1);
    }
    else
    {
        // Short part labels get the large font; anything above two characters, such as the long
        // display names, drops to 19 points.
        g.setFont (editorFont (label.length() > 2 ? 19.0f : 28.0f, juce::Font::bold));
        g.drawFittedText (label, body, juce::Justification::centred, 1);
    }
}

//==============================================================================
juce::String LoopPanel::volumeText (double dB)
{
    // The plus sign is decided on the rounded text as well as the value: 2.5 gives "+2.5 dB",
    // while 0.04 rounds to "0.0" and gets no sign. Negative values bring their own minus.
    const auto text = juce::String (dB, 1);
    return (dB > 0.0 && text != "0.0" ? "+" : "") + text + " dB";
}

double LoopPanel::tempoFromText (const juce::String& text, double current)
{
    // Reads the leading number and ignores what follows, so "120 BPM", the slider's own text,
    // gives 120. A sign is accepted just as the first character. The range is not checked here;
    // the slider limits the result.
    const auto t = text.trim();
    int end = 0;
    while (end < t.length() && (juce::CharacterFunctions::isDigit (t[end]) || t[end] == '.' || (end == 0 && (t[0] == '-' || t[0] == '+'))))
        ++end;

    const auto number = t.substring (0, end);
    // Text such as "abc" or a lone "-" reaches this point without a digit and keeps the current
    // tempo; parsing it would give 0, which the slider would pull up to its minimum.
    if (! number.containsAnyOf ("0123456789"))
        return current; // no number typed: the tempo stays
    return number.getDoubleValue();
}

// Order matters towards the end: controls are configured and added first, then the listeners are
// registered, then rebuild() fills everything in, and the timer starts last. rebuild() already
// runs the layout and one timer pass, so all buttons and callbacks must exist by then.
LoopPanel::LoopPanel (GroovanaProcessor& p) :
    processor (p), engine (p.getEngine()), loops (p.getLoopSession()), session (p.getSession())
{
    // The flag is true for captions that stand to the left of a control and are right-aligned
    // against it, and false for headings above a block.
    for (auto [label, text, right] : { std::tuple<juce::Label*, const char*, bool> { &ritmoLabel, "RITMO", true },
                                       { &tempoLabel, "TEMPO", true },
                                       { &compassoLabel, "COMPASSO", true },
                                       { &groovesLabel, "LEVADAS", false },
                                       { &fillsLabel, "VIRADAS E FINAL", false },
                                       { &playFilterLabel, "TOCAR", true },
                                       { &lengthLabel, "TAMANHO", true },
                                       { &gridLabel, "CORRIGIR TEMPO", true },
                                       { &noteLabel, "NOTA", true },
                                       { &channelLabel, "CANAL", true },
                                       { &fillLabel, "VIRADA ENTRA NO", true },
                                       { &volumesLabel, "VOLUMES DO LOOP", false } })
        styleSection (*label, text, right);

    loopChooser.setTooltip (utf8 (u8"Loops por categoria (pasta Audios/Loops): os gravados no Groovana e os MIDI (.mid)"));
    loopChooser.setTextWhenNothingSelected ("Nenhum loop: clique em Novo...");
    loopChooser.onChange = [this]
    {
        // Item ids are catalogue indices plus one, because a ComboBox uses 0 for "nothing
        // selected": id 3 loads catalogue[2]. Ids outside the catalogue are ignored.
        const int id = loopChooser.getSelectedId();
        if (id >= 1 && id <= (int) catalogue.size())
            loops.loadLoop (catalogue[(size_t) (id - 1)].id);
    };

    reloadButton.setButtonText (utf8 (u8"\u27f3"));
    reloadButton.setTooltip (utf8 (u8"Atualizar a lista de ritmos e os áudios do ritmo em uso"));
    reloadButton.onClick = [this]
    { loops.reloadCurrentLoop(); };
    newButton.setButtonText ("Novo...");
    newButton.setTooltip ("Cria um loop novo (escolha a categoria e o nome) para gravar tocando nos pads");
    newButton.onClick = [this]
    { showNewLoopDialog(); };
    editButton.setButtonText ("Editar...");
    editButton.setTooltip ("Muda o nome ou a categoria do loop em uso, ou apaga o loop");
    editButton.onClick = [this]
    { showEditLoopDialog(); };

    tempoSlider.setSliderStyle (juce::Slider::IncDecButtons);
    tempoSlider.textFromValueFunction = [] (double v)
    { return juce::String ((int) std::lround (v)) + " BPM"; };
    // Passes the slider's present value as the fallback for text without a number.
    tempoSlider.valueFromTextFunction = [this] (const juce::String& text)
    { return tempoFromText (text, tempoSlider.getValue()); };
    tempoSlider.setTextBoxStyle (juce::Slider::TextBoxLeft, false, 90, 28);
    // The step of 1 also rounds typed decimals: 98.6 becomes 99. Typed values beyond the ends land
    // on 30 or 300.
    tempoSlider.setRange (30.0, 300.0, 1.0);
    tempoSlider.onValueChange = [this]
    { loops.setTempo (tempoSlider.getValue()); };

    tempoMidiButton.setButtonText ("MIDI");
    tempoMidiButton.setTooltip (utf8 (u8"Ligar os botões Tempo - e Tempo + ao controlador MIDI (1 BPM por toque)"));
    tempoMidiButton.onClick = [this]
    { showTempoButtonsMenu(); };

    followToggle.setButtonText ("Seguir o tempo do Reaper");
    // Taken from the engine without notification; opening the panel must not count as a user's
    // choice and write the settings.
    followToggle.setToggleState (engine.followHostTempo.load(), juce::dontSendNotification);
    followToggle.onClick = [this]
    {
        // The choice belongs to the machine settings, not to the loop, so it is stored in the
        // engine and saved straight away.
        engine.followHostTempo.store (followToggle.getToggleState());
        processor.saveMachineSettings();
    };

    // The item ids are the beats per bar themselves, so callback and rebuild() use them without
    // conversion.
    meterBox.addItem ("2/4", 2);
    meterBox.addItem ("3/4", 3);
    meterBox.addItem ("4/4", 4);
    meterBox.onChange = [this]
    { loops.setBeatsPerBar (meterBox.getSelectedId()); };

    metronomeToggle.setButtonText (utf8 (u8"Metrônomo"));
    metronomeToggle.setTooltip (utf8 (u8"Metrônomo enquanto o loop toca (na gravação ele sempre toca)"));
    metronomeToggle.onClick = [this]
    { loops.setMetronome (metronomeToggle.getToggleState()); };

    editBeatsButton.setButtonText (utf8 (u8"\u270e  Editar batidas"));
    editBeatsButton.setTooltip (utf8 (u8"Abre a grade da parte escolhida: mover, apagar e acrescentar batidas, e mudar a força"));
    editBeatsButton.onClick = [this]
    { openGridEditor (loops.getSelectedPart()); };
    exportButton.setButtonText ("Exportar loop...");
    exportButton.setTooltip (utf8 (u8"Salva as levadas, viradas e o final em WAV (com o kit em uso) e em MIDI (.mid)"));
    exportButton.onClick = [this]
    { showExportDialog(); };

    playFilterBox.addItem ("Tudo", 1);
    playFilterBox.addItem (utf8 (u8"Só bateria"), 2);
    playFilterBox.addItem (utf8 (u8"Só percussão"), 3);
    playFilterBox.setTooltip (utf8 (u8"O que o loop toca: tudo (bateria, percussão e efeitos), só a bateria ou só a percussão. "
                                    u8"A percussão toca nos pads da categoria em uso: se trocar de categoria (ex.: Forró para Pagode), os sons do loop mudam junto."));
    // Ids start at 1 and filter values at 0: "Tudo" is 0, drums 1, percussion 2. rebuild() adds
    // the one back.
    playFilterBox.onChange = [this]
    { loops.setPlayFilter (playFilterBox.getSelectedId() - 1); };

    infoLabel.setFont (editorFont (14.0f));
    infoLabel.setColour (juce::Label::textColourId, juce::Colour (E::dimText));

    // Slots below stopSlot are the loop's parts and index its pattern arrays too; stopSlot has no
    // pattern and needs its own handling wherever slots are walked.
    for (int slot = 0; slot < numSlots; ++slot)
    {
        auto button = std::make_unique<LoopButton> (slot);
        if (slot < LoopButton::stopSlot)
        {
            button->setLabels (partLabel (slot), {});
            button->setTooltip (utf8 (u8"Toca. Botão direito: ligar ao controlador MIDI ou apagar a gravação"));
            // Selecting first makes the recording or instrument row follow the button just
            // clicked. The press is posted to the engine, and the button's look changes later,
            // when refreshButtons() reads the engine's state. The slot is captured by value since
            // the loop variable is gone by the time of the click.
            button->onClick = [this, slot]
            {
                loops.selectPart (slot);
                engine.postCommand (DrumEngine::commandPress, slot);
            };
        }
        else
        {
            button->setTooltip (utf8 (u8"Para o loop (barra de espaço). Botão direito: ligar ao controlador MIDI"));
            button->onClick = [this]
            { engine.postCommand (DrumEngine::commandStop, -1); };
        }
        button->onRightClick = [this, slot]
        { showPartMenu (slot); };
        buttons[(size_t) slot] = std::move (button);
    }

    // The recording row.
    recordButton.setTooltip (utf8 (u8"Grava no botão escolhido: um compasso de contagem e depois o padrão repete; toque nos pads "
                                   u8"(pode trocar de aba para gravar a percussão). Clique de novo para terminar."));
    recordButton.onClick = [this]
    { recordClicked(); };
    undoButton.setButtonText ("Desfazer");
    undoButton.setTooltip (utf8 (u8"Volta ao que havia antes da última gravação (ou de apagar)"));
    undoButton.onClick = [this]
    { undoClicked(); };
    deleteButton.setButtonText ("Apagar");
    deleteButton.onClick = [this]
    { deleteClicked(); };
    selectedPartLabel.setFont (editorFont (14.0f, juce::Font::bold));

    lengthBox.addItem ("1 compasso", 1);
    // The ids equal the number of bars, so no table is needed to translate a choice.
    for (const int bars : { 2, 4, 8 })
        lengthBox.addItem (juce::String (bars) + " compassos", bars);
    lengthBox.onChange = [this]
    {
        // Id 0 means that no entry is chosen, as when a part's length is not in the list. It must
        // not reach the session as a length of zero bars. MIDI folders keep the length their files
        // give.
        if (! loops.getRhythm().isMidiFolder && lengthBox.getSelectedId() > 0)
            loops.setPartBars (loops.getSelectedPart(), lengthBox.getSelectedId());
    };

    gridBox.addItem ("Desligado", 1);
    gridBox.addItem ("Colcheia (1/8)", 2);
    gridBox.addItem ("Semicolcheia (1/16)", 3);
    gridBox.addItem ("Tercina de colcheia", 4);
    gridBox.addItem ("Tercina de semicolcheia", 5);
    gridBox.setTooltip (utf8 (u8"Alinha as batidas gravadas à grade (corrige pequenos atrasos e adiantamentos)"));
    gridBox.onChange = [this]
    {
        loops.setRecordQuantize (gridBox.getSelectedId() - 1);
        // Tells the listeners of the loop session, this panel among them, to read the settings
        // again. juce delivers the message later, so rebuild() does not run inside this callback.
        loops.sendChangeMessage();
    };

    noteBox.addItem ("Nenhuma", 1);
    // Ids are the note plus 2, leaving 1 for "Nenhuma" (-1): note 0 has id 2, note 36 has id 38,
    // note 127 has id 129.
    for (int n = 0; n < 128; ++n)
        noteBox.addItem (juce::String (n) + " (" + noteName (n) + ")", n + 2);
    noteBox.setTooltip (utf8 (u8"Nota que toca esta parte no instrumento (ex.: o loop do Kontakt). Botão direito na parte: aprender tocando a tecla."));
    noteBox.onChange = [this]
    {
        // Just external loops play through an instrument note. With nothing selected the id is 0,
        // which would give -2, so the limit turns it into -1, no note.
        if (loops.getRhythm().externo)
            loops.setPartNote (loops.getSelectedPart(), juce::jlimit (-1, 127, noteBox.getSelectedId() - 2));
    };

    for (int c = 1; c <= 16; ++c)
        channelBox.addItem (juce::String (c), c);
    channelBox.setTooltip (utf8 (u8"Canal MIDI em que o instrumento recebe as notas"));
    // The id is the channel number; the limit turns the "nothing selected" id 0 into channel 1.
    channelBox.onChange = [this]
    { loops.setChannel (juce::jlimit (1, 16, channelBox.getSelectedId())); };

    fillBox.addItem (utf8 (u8"próximo compasso"), 1);
    fillBox.addItem (utf8 (u8"próximo tempo"), 2);
    fillBox.setTooltip (utf8 (u8"Próximo compasso: a virada toca inteira, do começo. Próximo tempo: entra antes, mas o fim dela é cortado no fim do compasso."));
    fillBox.onChange = [this]
    { loops.setFillWaitsForBar (fillBox.getSelectedId() == 1); };

    // Volumes.
    hintLabel.setFont (editorFont (14.0f));
    hintLabel.setColour (juce::Label::textColourId, juce::Colour (E::dimText));
    hintLabel.setJustificationType (juce::Justification::centred);
    metronomeLabel.setText (utf8 (u8"Metrônomo"), juce::dontSendNotification);
    metronomeLabel.setFont (editorFont (13.0f, juce::Font::bold));
    metronomeLabel.setColour (juce::Label::textColourId, juce::Colour (E::dimText));
    metronomeLabel.setJustificationType (juce::Justification::centred);
    setUpVolumeSlider (metronomeSlider);
    metronomeSlider.setDoubleClickReturnValue (true, -6.0);
    metronomeSlider.onValueChange = [this]
    { loops.setMetronomeLevel ((float) metronomeSlider.getValue()); };

    // Covers the controls that exist for the panel's whole life. The focus flag applies to the
    // control itself and not to its children, so a slider's text box can still be typed in.
    for (auto* c : std::initializer_list<juce::Component*> {
             &ritmoLabel, &tempoLabel, &compassoLabel, &loopChooser, &meterBox, &newButton, &editButton, &reloadButton, &tempoMidiButton, &infoLabel, &tempoSlider, &followToggle, &metronomeToggle, &groovesLabel, &fillsLabel, &editBeatsButton, &exportButton, &playFilterLabel, &playFilterBox, &recordButton, &undoButton, &deleteButton, &selectedPartLabel, &lengthLabel, &gridLabel, &noteLabel, &channelLabel, &fillLabel, &lengthBox, &gridBox, &noteBox, &channelBox, &fillBox, &volumesLabel, &hintLabel, &metronomeLabel, &metronomeSlider })
    {
        noFocus (*c);
        addAndMakeVisible (*c);
    }
    // Added hidden; rebuild() decides which parts the open loop shows.
    for (auto& button : buttons)
        addChildComponent (*button);

    infoLabel.setVisible (false);
    // Set once, as the kind of program does not change while the panel lives. It has to come
    // before rebuild(), because the layout reserves room for the toggle according to its
    // visibility.
    followToggle.setVisible (! isStandaloneProgram());

    loops.addChangeListener (this);
    session.addChangeListener (this);
    rebuild();
    startTimer (timerIntervalMs);
}

// The timer stops first so that no tick runs during teardown. The listeners must be removed
// because both broadcasters are reached through the processor and would otherwise keep a pointer
// to a deleted panel.
LoopPanel::~LoopPanel()
{
    stopTimer();
    // The pointer turns null when the user has closed the window. If it is still open it is
    // deleted here, along with the editor it owns, so it does not outlive the panel.
    if (gridWindow != nullptr)
        delete gridWindow.getComponent();
    session.removeChangeListener (this);
    loops.removeChangeListener (this);
    folderChooser.reset();
}

void LoopPanel::styleSection (juce::Label& label, const juce::String& text, bool rightAligned)
{
    label.setText (utf8 (text.toRawUTF8()), juce::dontSendNotification);
    label.setFont (editorFont (12.0f, juce::Font::bold));
    label.setColour (juce::Label::textColourId, juce::Colour (E::dimText));
    label.setJustificationType (rightAligned ? juce::Justification::centredRight : juce::Justification::centredLeft);
}

// Finds a caption by its exact text. An unknown text trips the assertion in debug builds and
// returns the first label, so the reference is valid in either case.
juce::Label& LoopPanel::getSectionLabel (const juce::String& text)
{
    for (auto* label : { &ritmoLabel, &tempoLabel, &compassoLabel, &groovesLabel, &fillsLabel, &playFilterLabel, &lengthLabel, &gridLabel, &noteLabel, &channelLabel, &fillLabel, &volumesLabel })
        if (label->getText() == text)
            return *label;
    jassertfalse;
    return ritmoLabel;
}

// Needs both the standalone wrapper and an existing host object. The result decides whether a host
// tempo can be followed and whether the toggle for it appears.
bool LoopPanel::isStandaloneProgram() const
{
    return processor.wrapperType == juce::AudioProcessor::wrapperType_Standalone && getStandaloneHost() != nullptr;
}

bool LoopPanel::isLoaded() const
{
    // The session hands out a rhythm object even with no loop open; the empty name is what marks
    // that state.
    return loops.getRhythm().name.isNotEmpty();
}

// A part counts as filled when it has recorded hits or an instrument note. Note 0 is a valid note,
// hence the test against 0 and not for above 0. Indices outside the parts give false, so callers
// may pass any slot or selection.
bool LoopPanel::partHasContent (int part) const
{
    if (part < 0 || part >= LoopParts::count)
        return false;
    const auto& p = loops.getRhythm().padroes[(size_t) part];
    return ! p.notas.empty() || p.nota >= 0;
}

// Joins the engine's own flag with a request still pending, so the display switches to recording
// without waiting for the engine to begin.
bool LoopPanel::isRecordingOrArmed() const
{
    return engine.recording.load() || loops.isRecordRequested();
}

// Both broadcasters lead to the same full rebuild: loop changes alter the controls, and kit
// changes alter the pad names on the sliders.
void LoopPanel::changeListenerCallback (juce::ChangeBroadcaster*)
{
    rebuild();
}

//==============================================================================
void LoopPanel::rebuild()
{
    // May run at any time and any number of times, since it derives the whole display from the
    // session's state. Values are set with dontSendNotification; otherwise their callbacks would
    // write them back to the loop session.
    const auto& rhythm = loops.getRhythm();
    const bool loaded = isLoaded();

    // 1. The chooser, only when the library changed.
    const auto categories = listLoopCategories();
    const auto library = scanLoopLibrary();
    // The key joins the category names with the loop ids, so an added empty category counts as a
    // change too. While it stays equal, the combo box is left alone and is not cleared by
    // unrelated changes such as a new tempo.
    juce::StringArray key (categories);
    for (const auto& entry : library)
        key.add (entry.id);

    if (key != catalogueKey)
    {
        ++chooserRebuilds;
        catalogueKey = key;
        catalogue = library;
        loopChooser.clear (juce::dontSendNotification);
        int placeholder = firstPlaceholderId;

        for (int c = 0; c < categories.size(); ++c)
        {
            if (c > 0)
                loopChooser.addSeparator();
            if (categories[c].isNotEmpty())
                loopChooser.addSectionHeading (categories[c]);

            bool any = false;
            // Walks the whole catalogue once per category. The id comes from the index in the
            // catalogue, not the place in the menu: catalogue[4] has id 5 in whichever section it
            // appears.
            for (size_t i = 0; i < catalogue.size(); ++i)
            {
                const auto& entry = catalogue[i];
                if (entry.category != categories[c])
                    continue;
                any = true;
                loopChooser.addItem (entry.name + (entry.isMidiFolder ? "   (MIDI)" : entry.externo ? "   (Kontakt)"
                                                                                                    : ""),
                                     (int) i + 1);
            }

            // An empty category still gets a row, disabled so that it cannot be picked. The
            // counter moves on each time because the ids in a ComboBox must be unique.
            if (! any)
            {
                loopChooser.addItem ("(nenhum loop)", placeholder);
                loopChooser.setItemEnabled (placeholder++, false);
            }
        }
    }

    // 2. The loop in use.
    const auto current = loopIdOf (rhythm);
    // Stays 0 when no loop is open or the open one is not in the catalogue; the box then shows its
    // "nothing selected" text.
    int chosen = 0;
    for (size_t i = 0; i < catalogue.size(); ++i)
        if (current.isNotEmpty() && catalogue[i].id == current)
            chosen = (int) i + 1;
    loopChooser.setSelectedId (chosen, juce::dontSendNotification);
    loopChooser.setTextWhenNothingSelected ("Nenhum loop: clique em Novo...");

    // 3, 4. Part buttons.
    grooveSlots.clear();
    fillSlots.clear();
    const bool longNames = rhythm.isMidiFolder || rhythm.externo;

    for (int p = 0; p < LoopParts::count; ++p)
    {
        bool shown = false;
        // A MIDI folder shows just the parts that have something to play, an external loop shows
        // all parts so that notes can be given to them, and a drum loop shows its fixed set, empty
        // ones included, so they can be recorded.
        if (loaded)
            shown = rhythm.isMidiFolder ? partHasContent (p) : (rhythm.externo || isDrumLoopPart (p));

        auto& button = *buttons[(size_t) p];
        button.setVisible (shown);
        // Parts 0 to 7 go in the upper row, later ones in the lower row beside STOP.
        if (shown)
            (p <= 7 ? grooveSlots : fillSlots).push_back (p);

        // The second line is the part's title for a MIDI folder, or the assigned key for an
        // external loop, for example "nota C1" for note 36. In other cases it stays empty.
        juce::String sub;
        if (rhythm.isMidiFolder)
            sub = rhythm.partTitles[(size_t) p];
        else if (rhythm.externo && rhythm.padroes[(size_t) p].nota >= 0)
            sub = "nota " + noteName (rhythm.padroes[(size_t) p].nota);
        button.setLabels (longNames ? partDisplayName (p, true) : partLabel (p), sub);
    }
    buttons[(size_t) LoopButton::stopSlot]->setVisible (true);

    // 5. Values.
    tempoSlider.setValue (rhythm.tempo, juce::dontSendNotification);
    meterBox.setSelectedId (rhythm.compasso, juce::dontSendNotification);
    metronomeToggle.setToggleState (rhythm.metronomo, juce::dontSendNotification);

    // 6. Visibility.
    const bool drumLoop = loaded && ! rhythm.isMidiFolder && ! rhythm.externo;
    editBeatsButton.setVisible (drumLoop);
    // Exporting needs hits to render, so an external loop is excluded and a MIDI folder qualifies
    // as soon as a part has hits.
    exportButton.setVisible (! rhythm.externo && ! partsWithHits (rhythm).empty());
    const bool filter = loaded && ! rhythm.externo && ! rhythm.usedPads().empty();
    playFilterLabel.setVisible (filter);
    playFilterBox.setVisible (filter);
    playFilterBox.setSelectedId (rhythm.toca + 1, juce::dontSendNotification);

    // 7. Info line.
    const int unmapped = rhythm.unmappedNotes;
    const auto location = "pasta Audios/Loops/" + rhythm.category + "/" + rhythm.name;
    juce::String info;
    if (! loaded)
        info = "Nenhum loop ainda: clique em Novo..., escolha a categoria e digite o nome.";
    else if (grooveSlots.empty() && fillSlots.empty())
        info = "Nenhum arquivo .mid encontrado" + sep() + location;
    else
    {
        info = "Loop MIDI" + sep() + location;
        if (unmapped >= 1)
            info << sep() << unmapped << utf8 (u8" nota(s) sem pad (ajuste as notas dos pads e clique em \u27f3)");
    }
    infoLabel.setText (info, juce::dontSendNotification);
    // The label shares its row with the recording and instrument controls, so it is hidden for the
    // two loop kinds that fill that row.
    infoLabel.setVisible (rhythm.isMidiFolder || ! loaded);
    infoLabel.setColour (juce::Label::textColourId, juce::Colour (unmapped >= 1 ? E::warning : E::dimText));

    // The recording row and the external instrument's settings.
    const bool external = loaded && rhythm.externo;
    for (auto* c : std::initializer_list<juce::Component*> { &recordButton, &undoButton, &deleteButton, &selectedPartLabel, &gridLabel, &gridBox })
        c->setVisible (drumLoop);
    lengthLabel.setVisible (drumLoop || external);
    lengthBox.setVisible (drumLoop || external);
    for (auto* c : std::initializer_list<juce::Component*> { &noteLabel, &noteBox, &channelLabel, &channelBox, &fillLabel, &fillBox })
        c->setVisible (external);

    const int selected = loops.getSelectedPart();
    // The selection is limited before it is used as an index, so an out-of-range value reads an
    // existing part instead of running outside the array.
    const auto& part = rhythm.padroes[(size_t) juce::jlimit (0, LoopParts::count - 1, selected)];
    noteBox.setSelectedId (part.nota + 2, juce::dontSendNotification);
    channelBox.setSelectedId (rhythm.canal, juce::dontSendNotification);
    fillBox.setSelectedId (rhythm.viradaEspera ? 1 : 2, juce::dontSendNotification);
    lengthBox.setSelectedId (part.compassos, juce::dontSendNotification);
    // A length without an entry, for example 3 bars when the list has 1, 2, 4 and 8, does not read
    // back as selected. The box is then cleared, so it does not go on showing another length.
    if (lengthBox.getSelectedId() != part.compassos)
        lengthBox.setSelectedId (0, juce::dontSendNotification);
    gridBox.setSelectedId (loops.getRecordQuantize() + 1, juce::dontSendNotification);
    undoButton.setEnabled (loops.canUndo());
    deleteButton.setEnabled (partHasContent (selected));

    hintLabel.setText (rhythm.externo ? "Instrumento externo: o volume fica no instrumento (ex.: Kontakt)."
                                      : "Grave um instrumento: o volume dele aparece aqui.",
                       juce::dontSendNotification);

    // 8.
    refreshVolumes();
    // The panel's size has not changed, but visibility and the slot lists have, so the layout must
    // be run by hand, and after both are final. The timer pass that follows brings the button
    // states up to date without waiting for the next tick.
    resized();
    timerCallback();
}

//==============================================================================
void LoopPanel::refreshVolumes()
{
    // usedPads, padSliders and padLabels are parallel: index i means the same pad in all three.
    // They are refilled together, and the loops further down rely on it.
    const auto& rhythm = loops.getRhythm();
    const auto pads = rhythm.usedPads();

    // Sliders are recreated just when the set of pads differs. A change message that arrives
    // during a drag therefore leaves the dragged slider alive and merely sets its value.
    if (pads != usedPads)
    {
        usedPads = pads;
        padSliders.clear();
        padLabels.clear();

        for (const int k : usedPads)
        {
            auto slider = std::make_unique<juce::Slider>();
            setUpVolumeSlider (*slider);
            slider->setDoubleClickReturnValue (true, 0.0);
            slider->setColour (juce::Slider::trackColourId, juce::Colour (pieceTable[(size_t) k].colour));
            // The raw slider pointer is held by a callback that the slider itself owns, so it
            // cannot outlast the slider. The pad number k is captured by value because the
            // callback runs long after this loop.
            slider->onValueChange = [this, k, s = slider.get()]
            { loops.setPadVolume (k, (float) s->getValue()); };

            auto label = std::make_unique<juce::Label>();
            label->setFont (editorFont (13.0f, juce::Font::bold));
            label->setJustificationType (juce::Justification::centred);
            label->setMinimumHorizontalScale (0.6f);
            label->setColour (juce::Label::textColourId, lighter (juce::Colour (pieceTable[(size_t) k].colour)));
            label->setWantsKeyboardFocus (false);

            addAndMakeVisible (*slider);
            addAndMakeVisible (*label);
            padSliders.push_back (std::move (slider));
            padLabels.push_back (std::move (label));
        }
        // New sliders have no bounds yet, and their number changes the column width for all of
        // them.
        resized();
    }

    for (size_t i = 0; i < usedPads.size(); ++i)
        padSliders[i]->setValue (rhythm.volumesPads[(size_t) usedPads[i]], juce::dontSendNotification);
    metronomeSlider.setValue (rhythm.metronomoDb, juce::dontSendNotification);
    hintLabel.setVisible (usedPads.empty());
    refreshVolumeNames();
}

void LoopPanel::refreshVolumeNames()
{
    // Names come from the loaded kit, with the built-in pad names as the fallback when there is
    // none.
    auto kit = session.getCurrentKit();

    for (size_t i = 0; i < usedPads.size(); ++i)
    {
        const int k = usedPads[i];
        const auto name = kit != nullptr ? kit->piece (k).label : pieceDisplayName (k);
        padLabels[i]->setText (name, juce::dontSendNotification);
        padLabels[i]->setTooltip (name + "  (" + MainComponent::sectionName (groupOfPad (k)) + ")");
        padSliders[i]->setTooltip (name + ": volume no loop (duplo clique: 0 dB)");
    }
}

//==============================================================================
void LoopPanel::resized()
{
    // The rectangle is consumed from its edges: each take call cuts a strip off its argument, and
    // calls whose result is dropped are gaps. Moving a line therefore shifts whatever is cut after
    // it.
    auto inner = getLocalBounds().reduced (16, 8);
    const int width = inner.getWidth();

    auto top = takeTop (inner, 34);
    ritmoLabel.setBounds (takeLeft (top, 52));
    takeLeft (top, 6);
    loopChooser.setBounds (takeLeft (top, 220));
    takeLeft (top, 4);
    reloadButton.setBounds (takeLeft (top, 34));
    takeLeft (top, 4);
    newButton.setBounds (takeLeft (top, 70));
    takeLeft (top, 4);
    editButton.setBounds (takeLeft (top, 70));
    takeLeft (top, 14);
    tempoLabel.setBounds (takeLeft (top, 50));
    takeLeft (top, 6);
    tempoSlider.setBounds (takeLeft (top, 150));
    takeLeft (top, 4);
    tempoMidiButton.setBounds (takeLeft (top, 50).reduced (0, 2));
    takeLeft (top, 10);
    // Without the toggle its width is not reserved, and the meter controls move left.
    if (followToggle.isVisible())
    {
        followToggle.setBounds (takeLeft (top, 180));
        takeLeft (top, 10);
    }
    compassoLabel.setBounds (takeLeft (top, 76));
    takeLeft (top, 6);
    meterBox.setBounds (takeLeft (top, 70));
    takeLeft (top, 10);
    metronomeToggle.setBounds (takeLeft (top, 110));

    takeTop (inner, 10);
    // Kept as a member because paint() draws the strip and the timer repaints just this area.
    statusArea = takeTop (inner, 40);
    takeTop (inner, 8);

    const int left = inner.getHeight();
    // A third of the remaining height, held between 110 and 170: 450 gives 150, 300 gives 110, and
    // 600 gives 170.
    const int volumeHeight = left / 3 < 110 ? 110 : juce::jmin (left / 3, 170);
    layoutVolumes (takeBottom (inner, volumeHeight));
    takeBottom (inner, 8);
    const auto bottomRow = takeBottom (inner, 34);
    layoutBottomRow (bottomRow);
    infoLabel.setBounds (bottomRow); // a MIDI-loop folder's row, and the hint while no loop is open
    takeBottom (inner, 10);

    const int r = inner.getHeight();
    auto header = takeTop (inner, 28);
    // Cut from the right, so the heading on the left receives whatever width is over. The places
    // are fixed and stay reserved when a control is hidden.
    editBeatsButton.setBounds (takeRight (header, 190).reduced (0, 1));
    takeRight (header, 8);
    exportButton.setBounds (takeRight (header, 160).reduced (0, 1));
    takeRight (header, 16);
    playFilterBox.setBounds (takeRight (header, 200).reduced (0, 1));
    takeRight (header, 6);
    playFilterLabel.setBounds (takeRight (header, 64));
    groovesLabel.setBounds (header);

    // The 56 pixels are the header (28), the gap (8) and the fills heading (20); the rest is split
    // into two equal rows. With r = 256 each row is 100 high. The floor of 50 keeps the buttons
    // clickable in a low window.
    const int k = juce::jmax (50, (r - 56) / 2);
    auto grooveRow = takeTop (inner, juce::jmin (r - 28, k));
    // Divides by at least 4, so a loop with two grooves has quarter-width buttons and not two huge
    // ones; eight grooves get an eighth each. The minimum also rules out a division by zero when
    // no part is shown.
    const int grooveWidth = width / juce::jmax ((int) grooveSlots.size(), 4);
    for (const int slot : grooveSlots)
        buttons[(size_t) slot]->setBounds (takeLeft (grooveRow, grooveWidth));

    takeTop (inner, 8);
    fillsLabel.setBounds (takeTop (inner, 20));
    auto fillRow = takeTop (inner, k);
    // STOP counts as one more column, with at least five in total: three fills use fifths, six
    // fills use sevenths.
    const int fillWidth = width / juce::jmax ((int) fillSlots.size() + 1, 5);
    // Anchored to the right edge, so STOP keeps its corner however many fills the loop has.
    buttons[(size_t) LoopButton::stopSlot]->setBounds (fillRow.withLeft (fillRow.getRight() - juce::jmin (fillWidth, fillRow.getWidth())));
    for (const int slot : fillSlots)
        buttons[(size_t) slot]->setBounds (takeLeft (fillRow, fillWidth));
}

// Takes the row by value, so the caller's rectangle stays whole for the info label that covers the
// same place.
void LoopPanel::layoutBottomRow (juce::Rectangle<int> row)
{
    // The visible note box marks an external loop. rebuild() therefore has to set visibility
    // before it calls resized(). The length controls belong to both arrangements and change place
    // between them.
    if (noteBox.isVisible())
    {
        noteLabel.setBounds (takeLeft (row, 50));
        takeLeft (row, 8);
        noteBox.setBounds (takeLeft (row, 150));
        takeLeft (row, 20);
        lengthLabel.setBounds (takeLeft (row, 70));
        takeLeft (row, 8);
        lengthBox.setBounds (takeLeft (row, 140));
        takeLeft (row, 20);
        channelLabel.setBounds (takeLeft (row, 56));
        takeLeft (row, 8);
        channelBox.setBounds (takeLeft (row, 70));
        takeLeft (row, 20);
        fillLabel.setBounds (takeLeft (row, 130));
        takeLeft (row, 8);
        fillBox.setBounds (takeLeft (row, 180));
        return;
    }

    recordButton.setBounds (takeLeft (row, 190));
    takeLeft (row, 8);
    selectedPartLabel.setBounds (takeLeft (row, 150));
    // These are cut from the right edge, so extra window width opens up in the middle between the
    // part name and the length caption.
    deleteButton.setBounds (takeRight (row, 100));
    takeRight (row, 6);
    undoButton.setBounds (takeRight (row, 100));
    takeRight (row, 16);
    gridBox.setBounds (takeRight (row, 210));
    takeRight (row, 8);
    gridLabel.setBounds (takeRight (row, 120));
    takeRight (row, 16);
    lengthBox.setBounds (takeRight (row, 140));
    takeRight (row, 8);
    lengthLabel.setBounds (takeRight (row, 70));
}

void LoopPanel::layoutVolumes (juce::Rectangle<int> block)
{
    const int d = block.getHeight(), w = block.getWidth();
    const int heading = juce::jmin (d, 20);
    volumesLabel.setBounds (block.withHeight (heading));

    // The metronome has a fixed column of up to 110 pixels at the right, with 10 pixels free on
    // each side, leaving 90 for its slider.
    const int s = juce::jmin (w, 110);
    const int labelY = block.getY() + heading + 8;
    const int labelHeight = juce::jmax (0, juce::jmin (d - 20, 20));
    const int sliderHeight = juce::jmax (0, d - 20 - labelHeight);
    const int metronomeX = block.getRight() - s + 10;
    metronomeLabel.setBounds (metronomeX, labelY, juce::jmax (s - 20, 0), labelHeight);
    metronomeSlider.setBounds (metronomeX, labelY + labelHeight, juce::jmax (s - 20, 0), sliderHeight);

    // Width for the pads after the metronome column and a gap of up to 10, never negative: a block
    // 900 wide leaves 780.
    const int v = w - s - juce::jmin (w - s, 10);
    auto area = juce::Rectangle<int> (block.getX(), labelY, v, juce::jmax (0, d - 20));
    // Shares the pad area, since the hint is visible just while there are no pad sliders.
    hintLabel.setBounds (area);

    // Also protects the division by the number of sliders that follows.
    if (padSliders.empty())
        return;

    // With 780 pixels, four pads would get 195 each but are capped at 130, while ten pads get 78,
    // of which 66 remain after the side margins.
    const int column = juce::jmin (v / (int) padSliders.size(), 130);
    for (size_t i = 0; i < padSliders.size(); ++i)
    {
        auto c = takeLeft (area, column);
        const int x = c.getX() + 6, cw = juce::jmax (c.getWidth() - 12, 0);
        padLabels[i]->setBounds (x, labelY, cw, labelHeight);
        padSliders[i]->setBounds (x, labelY + labelHeight, cw, sliderHeight);
    }
}

//==============================================================================
juce::String LoopPanel::statusText() const
{
    // Each value is a separate atomic read into a local, so one text uses one reading of it
    // throughout. The lower limit of 1 on the beats per bar keeps the divisions away from zero.
    const int phase = engine.playState.load();
    const float p = engine.beatPosition.load();
    const float length = juce::jmax (engine.partLengthBeats.load(), 1.0f);
    const auto& rhythm = loops.getRhythm();
    const int b = juce::jmax (1, rhythm.compasso);
    juce::String text;

    if (phase == DrumEngine::stateStopped)
        text = "Parado";
    else if (phase == DrumEngine::stateWaiting)
        text = utf8 (u8"Esperando o próximo compasso do Reaper...");
    else if (phase == DrumEngine::stateCountIn)
        text = "Contagem... " + juce::String (juce::jmax (1, (int) std::ceil (-p)));
    else
    {
        const int slot = engine.currentPart.load();
        // An index outside the parts leaves the text empty instead of reading past the title
        // array.
        if (slot >= 0 && slot < LoopParts::count)
        {
            text = partDisplayName (slot, rhythm.isMidiFolder || rhythm.externo);
            if (rhythm.partTitles[(size_t) slot].isNotEmpty())
                text << sep() << rhythm.partTitles[(size_t) slot];
            // Bars and beats are shown from 1. In 4/4 with a part of 8 beats, position 5.5 reads
            // bar 2/2 and beat 2: 5.5 / 4 rounds down to 1, and the remainder 1.5 rounds down to
            // 1, each plus one.
            text << sep() << "compasso " << ((int) std::floor (p / (float) b) + 1) << "/" << (int) std::lround (length / (float) b)
                 << sep() << "tempo " << ((int) std::floor (std::fmod (p, (float) b)) + 1);
        }
    }

    // Goes in front of whatever the state gave, so a recording that is still waiting or counting
    // in is already marked as one.
    if (isRecordingOrArmed())
        text = utf8 (u8"\u25cf  GRAVANDO") + sep() + text;
    return text;
}

void LoopPanel::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (E::background));
    g.setColour (juce::Colour (E::band));
    g.fillRoundedRectangle (statusArea.toFloat(), 8.0f);

    // The text takes up to 520 pixels and the progress bar the rest: a strip 1000 wide leaves 976,
    // so the bar is 456. In a narrow window the bar shrinks to nothing before the text does.
    const int full = juce::jmax (statusArea.getWidth() - 24, 0);
    const juce::Rectangle<int> textBox (statusArea.getX() + 12, statusArea.getY() + 8, juce::jmin (full, 520), juce::jmax (statusArea.getHeight() - 16, 0));
    const bool recording = isRecordingOrArmed();
    g.setColour (juce::Colour (recording ? E::clip : E::text));
    g.setFont (editorFont (16.0f, juce::Font::bold));
    g.drawText (statusText(), textBox, juce::Justification::centredLeft, true);

    const float c = (float) (full - textBox.getWidth());
    const juce::Rectangle<float> bar ((float) textBox.getRight(), (float) textBox.getCentreY() - 5.0f, c, 10.0f);
    g.setColour (juce::Colour (E::line));
    g.fillRoundedRectangle (bar, 5.0f);

    const float p = engine.beatPosition.load();
    const float length = juce::jmax (engine.partLengthBeats.load(), 1.0f);
    if (engine.playState.load() == DrumEngine::statePlaying)
    {
        g.setColour (juce::Colour (recording ? E::clip : E::accent));
        // The share of the part already played, limited to 0..1 so the fill stays within the bar.
        // Position 6 of 8 beats fills three quarters.
        g.fillRoundedRectangle (bar.withWidth (juce::jlimit (0.0f, 1.0f, p / length) * c), 5.0f);
    }

    // Number of bars in the part. The marks stand between bars, so the loop leaves out both ends:
    // two bars give one mark in the middle, one bar gives none.
    const int n = (int) std::lround (length / (float) juce::jmax (1, loops.getRhythm().compasso));
    g.setColour (juce::Colour (E::background));
    for (int i = 1; i < n; ++i)
        g.fillRect (bar.getX() + (float) i * c / (float) n - 1.0f, bar.getY() - 3.0f, 2.0f, 16.0f);
}

//==============================================================================
void LoopPanel::timerCallback()
{
    // Learning is checked first so that the refreshes below already show an assignment made in
    // this tick.
    detectLearn();
    refreshButtons();
    refreshRecordRow();

    // A host tempo of 0 or less means none is known, and the loop's own tempo stays editable. The
    // standalone program has no host to follow.
    const bool following = ! isStandaloneProgram() && engine.followHostTempo.load() && engine.hostBpm.load() > 0.0;
    // Disabled while following, because each tick overwrites the value with the tempo in use. The
    // update sends no notification; otherwise the host's tempo would be stored as the loop's own.
    tempoSlider.setEnabled (! following);
    if (following)
        tempoSlider.setValue (engine.tempoInUse.load(), juce::dontSendNotification);

    refreshTempoMidiButton();
    repaint (statusArea);
}

void LoopPanel::refreshButtons()
{
    const bool recording = isRecordingOrArmed();
    const int s = loops.getSelectedPart();
    const int phase = engine.playState.load();
    const int current = engine.currentPart.load(), next = engine.nextPart.load();

    for (int i = 0; i < numSlots; ++i)
    {
        // Waiting for an instrument note has priority over the controller assignment, since both
        // use the button's bottom line.
        const auto text = i == noteLearnPart ? juce::String ("toque a tecla...") : assignmentText (i);
        auto& button = *buttons[(size_t) i];

        if (i == LoopButton::stopSlot)
        {
            // STOP has no pattern and cannot play or blink, so it receives neutral flags and
            // mainly its assignment text.
            button.setState (false, false, false, false, recording && i == s, text);
            continue;
        }

        // Three reasons to blink: the part is queued next, it waits for the host's next bar, or it
        // is the selected part during a recording's count-in. Once it plays, the solid fill takes
        // over.
        const bool blinking = i == next || (phase == DrumEngine::stateWaiting && i == current) || (recording && i == s && phase == DrumEngine::stateCountIn);
        button.setState (partHasContent (i), phase == DrumEngine::statePlaying && i == current, blinking, i == s, recording && i == s, text);
    }
}

void LoopPanel::refreshRecordRow()
{
    // Polled and not set in recordClicked(), because the engine and the session hold the real
    // recording state and a click is merely a request.
    const bool recording = isRecordingOrArmed();
    recordButton.setButtonText (recording ? utf8 (u8"\u25a0  Terminar gravação") : utf8 (u8"\u25cf  Gravar"));
    recordButton.setColour (juce::TextButton::buttonColourId, juce::Colour (recording ? E::clip : 0xff242931));
    selectedPartLabel.setText ("em " + partDisplayName (loops.getSelectedPart(), false), juce::dontSendNotification);
    selectedPartLabel.setColour (juce::Label::textColourId, juce::Colour (recording ? E::clip : E::text));
}

void LoopPanel::refreshTempoMidiButton()
{
    // A button holds a note or a controller number, with -1 for none in both tables, so either
    // being 0 or more means assigned.
    const auto assigned = [this] (int slot)
    { return engine.loopButtonNotes[(size_t) slot].load() >= 0 || engine.loopButtonCcs[(size_t) slot].load() >= 0; };

    // One button stands for both tempo slots: a stronger accent while either is learning, a
    // fainter one when at least one is assigned, the normal colour otherwise.
    if (learnSlot == DrumEngine::tempoDownButton || learnSlot == DrumEngine::tempoUpButton)
    {
        tempoMidiButton.setButtonText (utf8 (u8"toque..."));
        tempoMidiButton.setColour (juce::TextButton::buttonColourId, juce::Colour (E::accent).withAlpha ((juce::uint8) 0x80));
    }
    else
    {
        tempoMidiButton.setButtonText ("MIDI");
        tempoMidiButton.setColour (juce::TextButton::buttonColourId,
                                   assigned (DrumEngine::tempoDownButton) || assigned (DrumEngine::tempoUpButton)
                                       ? juce::Colour (E::accent).withAlpha ((juce::uint8) 0x40)
                                       : juce::Colour (0xff242931));
    }
}

//==============================================================================
juce::String LoopPanel::assignmentText (int slot) const
{
    // A pending learn hides the old assignment, which is still stored until a new control arrives.
    // Otherwise a note gives, for example, "MIDI 36 (C1)" and a controller "MIDI CC 64".
    if (slot == learnSlot)
        return "toque o controle...";
    if (slot < 0 || slot >= DrumEngine::numLoopButtons)
        return {};

    const int note = engine.loopButtonNotes[(size_t) slot].load();
    if (note >= 0)
        return "MIDI " + juce::String (note) + " (" + noteName (note) + ")";

    const int cc = engine.loopButtonCcs[(size_t) slot].load();
    if (cc >= 0)
        return "MIDI CC " + juce::String (cc);
    return {};
}

// Stores the event counters as they are now. detectLearn() looks for a change in them, so earlier
// input is ignored and a repeat of the same note is still noticed. Starting on another slot
// replaces a learn still pending.
void LoopPanel::startButtonLearn (int slot)
{
    learnSlot = slot;
    noteBaseline = engine.noteCount.load();
    controllerBaseline = engine.ccCount.load();
}

// Runs two independent learns from the timer: one binds a controller button to a slot, the other
// sets the instrument note of an external part. Both wait for a counter to leave its baseline and
// then read the last event.
void LoopPanel::detectLearn()
{
    if (learnSlot >= 0)
    {
        // If a note and a controller both arrive between two ticks, the note is taken.
        const bool byNote = engine.noteCount.load() != noteBaseline;
        if (byNote || engine.ccCount.load() != controllerBaseline)
        {
            const int number = byNote ? engine.lastNote.load() : engine.lastCc.load();
            auto& taken = byNote ? engine.loopButtonNotes : engine.loopButtonCcs;
            // Removes the number from whichever slot held it, so one physical control drives one
            // button.
            for (auto& slot : taken)
                if (slot.load() == number)
                    slot.store (-1);

            // Writes both tables so that a slot has a note or a controller, not both. Learning CC
            // 64 stores -1 as the note and 64 as the controller, which drops an earlier note of
            // that slot.
            engine.loopButtonNotes[(size_t) learnSlot].store (byNote ? number : -1);
            engine.loopButtonCcs[(size_t) learnSlot].store (byNote ? -1 : number);
            learnSlot = -1;
            processor.saveMachineSettings();
        }
    }

    if (noteLearnPart >= 0 && engine.velocityCount.load() != noteLearnBaseline)
    {
        // Another loop may have been opened since the learn began, so the kind is checked again.
        // The learn ends either way and does not carry over to a later key.
        if (loops.getRhythm().externo && noteLearnPart < LoopParts::count)
            loops.setPartNote (noteLearnPart, juce::jlimit (-1, 127, engine.lastNote.load()));
        noteLearnPart = -1;
    }
}

// The item ids are a contract with handlePartMenu(). Editing and clearing appear for drum loops
// and the note items for external loops; removing or clearing is disabled when there is nothing to
// remove.
juce::PopupMenu LoopPanel::buildPartMenu (int slot) const
{
    const auto& rhythm = loops.getRhythm();
    const bool assigned = engine.loopButtonNotes[(size_t) slot].load() >= 0 || engine.loopButtonCcs[(size_t) slot].load() >= 0;

    juce::PopupMenu menu;
    menu.addSectionHeader (slot == LoopButton::stopSlot ? juce::String ("Stop") : partDisplayName (slot, rhythm.isMidiFolder));
    menu.addItem (1, utf8 (u8"Aprender botão do controlador MIDI"));
    menu.addItem (2, utf8 (u8"Remover botão do controlador") + (assigned ? " (" + assignmentText (slot) + ")" : juce::String()), assigned);

    if (slot < LoopButton::stopSlot)
    {
        if (isLoaded() && ! rhythm.isMidiFolder && ! rhythm.externo)
        {
            menu.addSeparator();
            menu.addItem (4, utf8 (u8"\u270e  Editar batidas..."));
            menu.addItem (3, utf8 (u8"Apagar a gravação"), partHasContent (slot));
        }
        if (rhythm.externo)
        {
            menu.addSeparator();
            menu.addItem (5, "Aprender a nota do instrumento (toque a tecla)");
            menu.addItem (6, "Sem nota (desligar esta parte)", rhythm.padroes[(size_t) slot].nota >= 0);
        }
    }
    return menu;
}

void LoopPanel::showPartMenu (int slot)
{
    // The menu answers asynchronously, and the panel may be deleted while it is open; the weak
    // pointer then turns null and the answer is dropped.
    buildPartMenu (slot).showMenuAsync (juce::PopupMenu::Options().withTargetComponent (buttons[(size_t) slot].get()),
                                        [safe = juce::Component::SafePointer<LoopPanel> (this), slot] (int result)
                                        {
                                            if (safe != nullptr)
                                                safe->handlePartMenu (slot, result);
                                        });
}

void LoopPanel::handlePartMenu (int slot, int result)
{
    // Closing the menu without a choice gives 0 and ends in the default branch.
    switch (result)
    {
        case 1:
            startButtonLearn (slot);
            break;
        case 2:
            engine.loopButtonNotes[(size_t) slot].store (-1);
            engine.loopButtonCcs[(size_t) slot].store (-1);
            processor.saveMachineSettings();
            break;
        case 3:
            // deleteClicked() works on the selected part, so the clicked one has to be selected
            // first.
            loops.selectPart (slot);
            deleteClicked();
            break;
        case 4:
            openGridEditor (slot);
            break;
        case 5:
            loops.selectPart (slot);
            noteLearnPart = slot;
            noteLearnBaseline = engine.velocityCount.load();
            break;
        case 6:
            // Checked again since the loop in use can change while the menu is open.
            if (loops.getRhythm().externo && slot < LoopParts::count)
                loops.setPartNote (slot, -1);
            break;
        default:
            break;
    }
}

juce::PopupMenu LoopPanel::buildTempoButtonsMenu() const
{
    juce::PopupMenu menu;
    for (const int slot : { (int) DrumEngine::tempoDownButton, (int) DrumEngine::tempoUpButton })
    {
        const bool assigned = engine.loopButtonNotes[(size_t) slot].load() >= 0 || engine.loopButtonCcs[(size_t) slot].load() >= 0;
        menu.addSectionHeader (juce::String (slot == DrumEngine::tempoDownButton ? "Tempo -" : "Tempo +") + (assigned ? "   (" + assignmentText (slot) + ")" : juce::String()));
        // Packs slot and action in one id, action in the last digit: a slot numbered 12 would use
        // 121 to learn and 122 to remove. handleTempoButtonsMenu() splits it by dividing by 10.
        menu.addItem (slot * 10 + 1, utf8 (u8"Aprender botão do controlador MIDI"));
        menu.addItem (slot * 10 + 2, utf8 (u8"Remover botão do controlador"), assigned);
    }

    if (engine.followHostTempo.load() && engine.hostBpm.load() > 0.0)
    {
        menu.addSeparator();
        menu.addItem (-1, utf8 (u8"Seguindo o tempo do Reaper: os botões só valem com \"Seguir\" desligado"), false);
    }
    return menu;
}

void LoopPanel::showTempoButtonsMenu()
{
    buildTempoButtonsMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&tempoMidiButton),
                                           [safe = juce::Component::SafePointer<LoopPanel> (this)] (int result)
                                           {
                                               if (safe != nullptr)
                                                   safe->handleTempoButtonsMenu (result);
                                           });
}

void LoopPanel::handleTempoButtonsMenu (int result)
{
    // Covers 0, a dismissed menu, and -1, the id of the disabled note about the host's tempo.
    if (result <= 0)
        return;

    const int slot = result / 10;
    if (slot != DrumEngine::tempoDownButton && slot != DrumEngine::tempoUpButton)
        return;

    if (result % 10 == 1)
    {
        startButtonLearn (slot);
        return;
    }

    engine.loopButtonNotes[(size_t) slot].store (-1);
    engine.loopButtonCcs[(size_t) slot].store (-1);
    processor.saveMachineSettings();
}

//==============================================================================
void LoopPanel::recordClicked()
{
    loops.toggleRecording(); // does nothing for MIDI-loop folders, external loops and without a loop
}

void LoopPanel::undoClicked()
{
    loops.undoLastChange();
}

void LoopPanel::deleteClicked()
{
    // Part and loop path are noted when the question is asked and travel with it, so the answer is
    // judged against that loop and not the one open later.
    const int part = loops.getSelectedPart();
    const auto loopId = loops.loopFilePath();

    // A set callback takes the place of the dialog and receives what answerDelete() needs besides
    // the decision.
    if (onDeleteQuestion != nullptr)
    {
        onDeleteQuestion (part, loopId);
        return;
    }

    auto options = juce::MessageBoxOptions()
                       .withIconType (juce::MessageBoxIconType::QuestionIcon)
                       .withTitle ("Loop")
                       .withButton ("Apagar")
                       .withButton ("Cancelar")
                       .withAssociatedComponent (this);
    options = options.withMessage (utf8 (u8"Apagar a gravação de ") + partDisplayName (part, false) + "?");

    juce::AlertWindow::showAsync (options, [safe = juce::Component::SafePointer<LoopPanel> (this), part, loopId] (int button)
                                  {
        // Button 1 is "Apagar"; a different result counts as a refusal.
        if (safe != nullptr)
            safe->answerDelete (button == 1, part, loopId); });
}

void LoopPanel::answerDelete (bool confirmed, int part, const juce::String& loopId)
{
    // The phone remote or the chooser may have loaded another loop while the question was open:
    // only the loop that was asked about loses the part.
    if (! confirmed || loops.getRhythm().isMidiFolder || loops.loopFilePath() != loopId)
        return;

    loops.clearPart (part);
}

//==============================================================================
void LoopPanel::openGridEditor (int part)
{
    // Selected in the session as well, so the panel and the grid show the same part.
    loops.selectPart (part);

    // At most one editor window is kept. If it is open it switches to the requested part and comes
    // to the front; after it is closed the pointer is null and a new one is made.
    if (gridWindow != nullptr)
    {
        if (auto* grid = dynamic_cast<LoopGridEditor*> (gridWindow->getContentComponent()))
            grid->selectPart (part);
        gridWindow->toFront (true);
        return;
    }

    auto grid = std::make_unique<LoopGridEditor> (processor);
    grid->selectPart (part);

    juce::DialogWindow::LaunchOptions options;
    options.dialogTitle = "Editar batidas";
    options.dialogBackgroundColour = juce::Colour (E::background);
    // Ownership passes to the window here, so the editor is deleted with it and the unique_ptr
    // must let go.
    options.content.setOwned (grid.release());
    options.componentToCentreAround = this;
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = true;
    // The window opens without blocking and deletes itself when closed, so it is held through a
    // pointer that notices the deletion.
    gridWindow = options.launchAsync();
    if (gridWindow != nullptr)
        gridWindow->setResizeLimits (760, 360, 3000, 2000);
}

} // namespace groovana
