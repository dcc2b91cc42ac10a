/*
 * Builds the main window of the drum editor and keeps it in step with the engine and the session,
 * which hold the actual data. User actions go down into one of those two, and a change message
 * from the session leads back through refreshFromSession, which fills the combos, names and pads
 * anew and calls showSection when the section number differs. A timer covers what sends no message
 * here: the level meter, the pedal state, new notes and folders edited on disk. The pads, the pad
 * editor and the loop panel share one area, and showSection decides from the loop tab flag and the
 * session's section which of them are visible. Choosing a sample is spread over time: the choice
 * is stored as pending, and the pad sounds once the session reports that its file is loaded.
 */
#include "groovana/editor/MainComponent.h"
#include "common/util/MessageBox.h"

#include "groovana/editor/EditorPalette.h"
#include "groovana/editor/PadUtilities.h"
#include "groovana/editor/StandaloneHost.h"
#include "groovana/engine/DrumEngine.h"
#include "groovana/engine/Session.h"
#include "groovana/plugin/GroovanaProcessor.h"
#include "groovana/rhythm/LoopSession.h"

namespace groovana
{

// Counts the editors alive in this process, since several plug-in instances can be open at once.
// They share one default look and feel, which the destructor takes back when the count returns to
// 0.
std::atomic<int> MainComponent::liveEditors { 0 };

namespace
{
juce::String utf8 (const char* text)
{
    return juce::String::fromUTF8 (text);
}

// The editor handles space, arrows and digits in keyPressed. A button or combo that took the focus
// on a click would get those keys first, so the controls give up focus.
void noFocus (juce::Component& c)
{
    c.setWantsKeyboardFocus (false);
}

void styleLabel (juce::Label& label, float height, bool bold, juce::uint32 colour, juce::Justification justification)
{
    label.setFont (editorFont (height, bold ? juce::Font::bold : juce::Font::plain));
    label.setColour (juce::Label::textColourId, juce::Colour (colour));
    label.setJustificationType (justification);
}

/** Takes from a side of r, never more than what is left. */
juce::Rectangle<int> takeLeft (juce::Rectangle<int>& r, int w)
{
    return r.removeFromLeft (juce::jmin (w, r.getWidth()));
}
juce::Rectangle<int> takeRight (juce::Rectangle<int>& r, int w)
{
    return r.removeFromRight (juce::jmin (w, r.getWidth()));
}

// A missing file or folder gives 0. pollFolders compares these values, so a folder that appears or
// vanishes shows up as a change of time, like an edit inside it.
juce::int64 modificationMs (const juce::File& f)
{
    return f.exists() ? f.getLastModificationTime().toMilliseconds() : 0;
}
} // namespace

//==============================================================================
juce::String midiNoteLabel (int note)
{
    static const char* const names[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };

    // Numbers outside the MIDI range get a label without a note name, which also keeps a negative
    // number from indexing the table.
    if (note < 0 || note > 127)
        return juce::String (note) + " ()";

    // Octaves are counted so that note 60 is C3: 60 / 12 - 2 = 3. Note 36 gives "36 (C1)", note 0
    // gives "0 (C-2)" and note 127 gives "127 (G8)".
    return juce::String (note) + " (" + names[note % 12] + juce::String (note / 12 - 2) + ")";
}

// Splits the area into rows of at most five cells, filled from left to right. The callers rely on
// getting exactly n cells, in pad order; for n = 0 the result is empty.
std::vector<juce::Rectangle<int>> padGridCells (int n, juce::Rectangle<int> area)
{
    std::vector<juce::Rectangle<int>> cells;
    // Counting at least one keeps the divisions below away from zero when a section has no pads.
    const int count = juce::jmax (1, n);
    // Both divisions round up. For 12 pads, rows = 16 / 5 = 3 and columns = 14 / 3 = 4, a full 3
    // by 4 grid; for 13 pads, rows = 17 / 5 = 3 and columns = 15 / 3 = 5, with the last row partly
    // empty.
    const int rows = (count + 4) / 5;
    const int columns = (count + rows - 1) / rows;
    const int cellWidth = area.getWidth() / columns;
    // A cell is at most as high as it is wide, so a tall window leaves free space below the grid
    // instead of stretching the pads.
    const int cellHeight = juce::jmin (cellWidth, area.getHeight() / rows);

    for (int j = 0; j < n; ++j)
        cells.emplace_back (area.getX() + cellWidth * (j % columns), area.getY() + cellHeight * (j / columns), cellWidth, cellHeight);
    return cells;
}

juce::String statusSeparator()
{
    return utf8 (u8"  \u00b7  ");
}

juce::String MainComponent::sectionName (int section)
{
    switch (section)
    {
        case PieceGroup::kit:
            return "Bateria";
        case PieceGroup::percussion:
            return utf8 (u8"Percussão");
        case PieceGroup::effects:
            return "Efeitos";
        default:
            return {};
    }
}

//==============================================================================
MainComponent::MainComponent (GroovanaProcessor& p) :
    juce::AudioProcessorEditor (p),
    processor (p),
    engine (p.getEngine()),
    session (p.getSession()),
    loopSession (p.getLoopSession()),
    lookAndFeel (GroovanaLookAndFeel::getShared()),
    loopPanel (p)
{
    // The count goes up before the shared look and feel becomes the default, matching the
    // destructor, which lowers the count before it decides whether to withdraw the default.
    ++liveEditors;
    juce::LookAndFeel::setDefaultLookAndFeel (lookAndFeel.get());
    setLookAndFeel (lookAndFeel.get());

    using E = EditorColours;

    kitLabel.setText ("KIT", juce::dontSendNotification);
    masterLabel.setText ("MASTER", juce::dontSendNotification);
    for (auto* label : { &kitLabel, &masterLabel })
    {
        styleLabel (*label, 12.0f, true, E::dimText, juce::Justification::centredRight);
        addAndMakeVisible (*label);
    }

    kitBox.setTextWhenNothingSelected (utf8 (u8"Nenhum kit na pasta de áudios"));
    // This runs for the user's choice. syncListCombo sets the box without notification, so a
    // refresh from the session does not load the kit a second time.
    kitBox.onChange = [this]
    { selectKitFromBox(); };
    addAndMakeVisible (kitBox);

    refreshButton.setButtonText (utf8 (u8"\u27f3"));
    refreshButton.setTooltip (utf8 (u8"Atualizar kits, categorias e áudios (depois de criar pastas ou colar arquivos)"));
    refreshButton.onClick = [this]
    { refreshAudioFolder(); };
    foldersButton.setButtonText (utf8 (u8"Pastas \u25be"));
    foldersButton.setTooltip (utf8 (u8"Abre a pasta de áudios (kits e percussão) ou de presets"));
    foldersButton.onClick = [this]
    { openFoldersMenu(); };
    openPresetButton.onClick = [this]
    { openPreset(); };
    savePresetButton.onClick = [this]
    { savePreset(); };
    audioMidiButton.onClick = [this]
    { openAudioMidiSettings(); };
    openPresetButton.setButtonText ("Abrir preset");
    savePresetButton.setButtonText ("Salvar preset");
    audioMidiButton.setButtonText (utf8 (u8"Áudio / MIDI"));
    for (auto* button : { &refreshButton, &foldersButton, &openPresetButton, &savePresetButton })
        addAndMakeVisible (*button);
    // Added hidden and then shown just for the standalone program, as a plug-in gets its audio and
    // MIDI from the host. layoutHeader tests this visibility and gives the space to the kit box
    // when the button is absent.
    addChildComponent (audioMidiButton);
    audioMidiButton.setVisible (isStandaloneProgram());

    masterSlider.setSliderStyle (juce::Slider::LinearHorizontal);
    masterSlider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    masterSlider.setRange (-48.0, 6.0, 0.1);
    // Puts -12 dB at the middle of the travel. A linear scale from -48 to 6 would have -21 dB
    // there and leave less room for the range around 0 dB.
    masterSlider.setSkewFactorFromMidPoint (-12.0);
    masterSlider.setDoubleClickReturnValue (true, 0.0);
    masterSlider.textFromValueFunction = [] (double v)
    { return juce::String (v, 1) + " dB"; };
    // The slider has no text box, so this bubble is where its value can be read, on dragging and
    // on hovering.
    masterSlider.setPopupDisplayEnabled (true, true, this, 2000);
    masterSlider.onValueChange = [this]
    { setMasterFromSlider(); };
    addAndMakeVisible (masterSlider);
    addAndMakeVisible (levelMeter);

    styleLabel (midiStatusLabel, 13.0f, false, E::dimText, juce::Justification::centredLeft);
    styleLabel (audioStatusLabel, 13.0f, false, E::dimText, juce::Justification::centred);
    styleLabel (lastNoteLabel, 13.0f, false, E::dimText, juce::Justification::centredRight);
    lastNoteLabel.setText (utf8 (u8"Última nota: -"), juce::dontSendNotification);
    for (auto* label : { &midiStatusLabel, &audioStatusLabel, &lastNoteLabel })
        addAndMakeVisible (*label);

    updateButton.setColour (juce::TextButton::buttonColourId, juce::Colour (E::accent).withAlpha (0.25f));
    updateButton.onClick = [this]
    { processor.getWebService().openDownloadPage(); };
    addChildComponent (updateButton);
    phoneButton.setButtonText ("Celular");
    phoneButton.setTooltip (utf8 (u8"Controlar o loop pelo celular (mesmo Wi-Fi, sem internet): mostra o QR Code"));
    addAndMakeVisible (phoneButton);
    phoneButton.onClick = [this]
    { openPhoneRemoteWindow(); };
    // The remote belongs to the processor, which outlives the editor, and the lambda holds a plain
    // pointer to this editor. The destructor therefore has to clear the callback.
    processor.getRemote().onStatusChanged = [this]
    { refreshPhoneButton(); };

    instrumentLabel.setText ("INSTRUMENTO", juce::dontSendNotification);
    styleLabel (instrumentLabel, 13.0f, true, E::text, juce::Justification::centredRight);
    addAndMakeVisible (instrumentLabel);
    instrumentButton.setTooltip (utf8 (u8"Escolha o instrumento: Bateria ou Percussão (abre os pads dele)"));
    instrumentButton.onClick = [this]
    { openInstrumentMenu(); };
    addAndMakeVisible (instrumentButton);
    effectsButton.setButtonText ("Abrir a pasta Efeitos");
    effectsButton.setTooltip (utf8 (u8"Cole aqui os áudios de efeito: cada um vira um pad (até 12), na ordem dos nomes"));
    effectsButton.onClick = [this]
    { openEffectsFolder(); };
    addChildComponent (effectsButton);
    loopButton.setButtonText ("Loop");
    // There is no toggle back from here: the loop tab is left by choosing an instrument, in
    // handleInstrumentMenu, even when that instrument is already the current one.
    loopButton.onClick = [this]
    { setLoopTabShown (true); };
    addAndMakeVisible (loopButton);
    addChildComponent (loopPanel);

    hiHatButton.setTooltip (utf8 (u8"Configurar o pedal do chimbal (push button, sensor óptico, sustain do teclado...)"));
    hiHatButton.onClick = [this]
    { openHiHatWindow(); };
    // This button, the category controls and the effects button start hidden. showSection turns on
    // the ones that belong to the section in view.
    addChildComponent (hiHatButton);

    categoryLabel.setText ("CATEGORIA", juce::dontSendNotification);
    styleLabel (categoryLabel, 12.0f, true, E::text, juce::Justification::centredRight);
    addChildComponent (categoryLabel);
    categoryBox.setTooltip (utf8 (u8"Categorias são as pastas dentro de Audios/Percussao: crie, apague e renomeie como quiser"));
    categoryBox.setTextWhenNothingSelected ("Nenhuma categoria");
    categoryBox.onChange = [this]
    { selectCategoryFromBox(); };
    addChildComponent (categoryBox);

    emptyLabel.setText (utf8 (u8"Nenhum áudio encontrado"), juce::dontSendNotification);
    styleLabel (emptyLabel, 22.0f, true, E::text, juce::Justification::centred);
    // The label can cover the whole pad area, so clicks have to pass through it to what lies
    // below.
    emptyLabel.setInterceptsMouseClicks (false, false);
    addChildComponent (emptyLabel);
    presetLabel.setText ("PRESET", juce::dontSendNotification);
    styleLabel (presetLabel, 12.0f, true, E::text, juce::Justification::centredRight);
    addAndMakeVisible (presetLabel);
    presetNameLabel.setFont (editorFont (18.0f, juce::Font::bold));
    presetNameLabel.setMinimumHorizontalScale (0.7f);
    addAndMakeVisible (presetNameLabel);

    // One tile is made for each piece of all sections, up front. Changing the section merely shows
    // and places a different subset, so the tile index stays equal to the engine's pad index.
    for (int i = 0; i < numPieces; ++i)
    {
        pads[(size_t) i] = std::make_unique<PadComponent> (i, engine.pads[(size_t) i]);
        auto& pad = *pads[(size_t) i];
        pad.onSelect = [this] (int index)
        { selectPad (index); };
        pad.onTrigger = [this] (int index, int velocity)
        {
            if (isValidPad (index) && velocity > 0)
                engine.triggerPadFromUi (index, velocity, 1.0f);
        };
        // The tile has changed the pad's settings directly, so the pad editor, which may show the
        // same pad, has to read them again, and the session has to take them into its cached
        // state.
        pad.onMuteSoloChanged = [this]
        {
            padEditor.refresh();
            session.refreshStateCache();
        };
        addChildComponent (pad);
    }
    // The pads were added after the label and so lie above it. Without this step a visible notice
    // could end up behind them.
    emptyLabel.toFront (false);

    padEditor.onChange = [this]
    { session.refreshStateCache(); };
    padEditor.onFolderChosen = [this] (int index)
    { chooseSampleFolder (index); };
    padEditor.onSampleChosen = [this] (int index)
    { chooseSample (index); };
    padEditor.onStepSample = [this] (int delta)
    { stepSample (delta); };
    padEditor.onReplaceSample = [this]
    { chooseSampleFile(); };
    padEditor.onUseKitSound = [this]
    { clearPadSample(); };
    padEditor.onPlay = [this]
    {
        if (isValidPad (selectedPad))
            previewPad (selectedPad);
    };
    padEditor.onLearnNote = [this] (bool on)
    { learnNoteSwitched (on); };
    padEditor.onLearnChoke = [this] (bool on)
    { learnChokeSwitched (on); };
    addAndMakeVisible (padEditor);

    for (auto* c : std::initializer_list<juce::Component*> { &kitBox, &refreshButton, &foldersButton, &openPresetButton, &savePresetButton, &audioMidiButton, &masterSlider, &instrumentButton, &loopButton, &hiHatButton, &categoryBox, &effectsButton, &updateButton, &phoneButton })
        noFocus (*c);

    session.addChangeListener (this);
    // The session lives longer than the editor. The safe pointer turns null when the editor is
    // destroyed, so a message that arrives late is dropped instead of reaching a dead object.
    session.onStatusMessage = [safe = juce::Component::SafePointer<MainComponent> (this)] (const juce::String& message)
    {
        if (safe != nullptr)
            safe->showSessionMessage (message);
    };

    // The device manager is available here in the standalone program alone. Its change messages
    // are the ones that changeListenerCallback handles last, and the first routing is done by hand
    // because nothing has changed yet.
    if (auto* host = getStandaloneHost(); host != nullptr && isStandaloneProgram())
    {
        host->deviceManager.addChangeListener (this);
        routeMidiOutput();
    }

    // The children were made before the window took its look and feel, and a component added to
    // a parent does not hear of the parent's: text boxes and the like are made again now.
    sendLookAndFeelChange();

    processor.getWebService().addChangeListener (this);

    // The first fill runs after all children, callbacks and listeners are in place, because it can
    // show a section, select a pad and lay out the window.
    refreshFromSession();
    refreshMidiStatus();
    refreshAudioStatus();
    refreshUpdateButton();
    refreshPhoneButton();

    setWantsKeyboardFocus (true);
    setResizable (true, true);
    setResizeLimits (minWidth, minHeight, maxWidth, maxHeight);
    // Comes after the limits are set and the contents are filled, so the layout run caused by the
    // new size already sees the right texts and visible controls.
    setSize (defaultWidth, defaultHeight);
    startTimer (timerIntervalMs);
}

MainComponent::~MainComponent()
{
    // The timer stops before anything is torn down, so no tick can touch windows or children that
    // are already going.
    stopTimer();

    // The safe pointer is null if the user has closed the window already. An open one is deleted
    // here, as it must not stay on the desktop without its editor.
    if (hiHatWindow != nullptr)
        delete hiHatWindow.getComponent();
    if (phoneWindow != nullptr)
        delete phoneWindow.getComponent();
    processor.getRemote().onStatusChanged = nullptr;

    if (auto* host = getStandaloneHost(); host != nullptr && isStandaloneProgram())
        host->deviceManager.removeChangeListener (this);

    session.removeChangeListener (this);
    session.onStatusMessage = nullptr;
    processor.getWebService().removeChangeListener (this);

    // The framework asserts when a look and feel dies while a component or the desktop still
    // refers to it: let go of every use before the reference that may be the last one.
    setLookAndFeel (nullptr);
    // Just the last editor withdraws the default. With two editors open, closing one takes the
    // count from 2 to 1 and the other keeps its look for menus and new windows.
    if (--liveEditors == 0)
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    lookAndFeel.reset();

    fileChooser.reset();

    // Device windows work on the holder's device manager, which goes after the editor at quit.
    for (auto& window : audioMidiWindows)
        if (window != nullptr)
            delete window.getComponent();
}

// The entries are safe pointers that turn null when a window is closed, so the list can be longer
// than the number of open windows and the live ones have to be counted.
int MainComponent::getNumAudioMidiWindows() const
{
    int n = 0;
    for (const auto& window : audioMidiWindows)
        n += window != nullptr ? 1 : 0;
    return n;
}

// Requires the wrapper type and an existing host object. Other methods here use
// getStandaloneHost() without a null test after this returns true, so the second half of the
// condition must stay.
bool MainComponent::isStandaloneProgram() const
{
    return processor.wrapperType == juce::AudioProcessor::wrapperType_Standalone && getStandaloneHost() != nullptr;
}

//==============================================================================
void MainComponent::paint (juce::Graphics& g)
{
    using E = EditorColours;
    const int w = getWidth(), h = getHeight();

    g.fillAll (juce::Colour (E::background));

    g.setColour (juce::Colour (E::band));
    g.fillRect (0, 0, w, juce::jmin (h, headerHeight));
    if (w > 0)
    {
        g.setColour (juce::Colour (E::line));
        g.fillRect (0, headerHeight, w, 1);
    }

    g.setColour (juce::Colour (E::accent));
    g.fillEllipse (20.0f, 25.0f, 14.0f, 14.0f);

    g.setColour (juce::Colour (E::text));
    g.setFont (editorFont (24.0f, juce::Font::bold));
    // Squeezed a little where the name is wider than its place, never cut to "GROOVA...".
    g.drawFittedText ("GROOVANA", juce::Rectangle<int> (44, 0, 126, 64), juce::Justification::centredLeft, 1, 0.85f);

    // Both bands are limited to the window's height, since the component can be painted at a very
    // small size.
    const int band = juce::jmin (h, statusHeight);
    g.setColour (juce::Colour (E::band));
    g.fillRect (0, h - band, w, band);
    if (w > 0)
    {
        g.setColour (juce::Colour (E::line));
        g.fillRect (0, h - band, w, 1);
    }
}

void MainComponent::resized()
{
    const int w = getWidth(), h = getHeight();
    auto area = getLocalBounds();

    // The area is cut in a fixed order: header, status bar, second row, and the rest for the
    // contents. Each cut is limited to what is left, so in a tiny window the later parts shrink to
    // nothing instead of getting negative sizes.
    auto header = area.removeFromTop (juce::jmin (h, headerHeight));
    layoutHeader ({ 16, 14, juce::jmax (0, w - 32), juce::jmax (0, header.getHeight() - 28) });

    layoutStatusBar (area.removeFromBottom (juce::jmin (area.getHeight(), statusHeight)));

    auto second = area.removeFromTop (juce::jmin (area.getHeight(), secondRowHeight));
    layoutSecondRow ({ 16, second.getY() + 12, juce::jmax (0, w - 32), juce::jmax (0, second.getHeight() - 12) });

    // The loop panel gets the whole remaining area, before the pad editor is cut from it. The two
    // overlap on purpose, as showSection shows either the panel or the pads with their editor.
    loopPanel.setBounds (area);

    auto editorPart = area.removeFromBottom (juce::jmin (area.getHeight(), padEditorHeight));
    padEditor.setBounds (10, editorPart.getY() + 4, juce::jmax (0, w - 20), juce::jmax (0, editorPart.getHeight() - 8));

    juce::Rectangle<int> padArea (10, area.getY() + 6, juce::jmax (0, w - 20), juce::jmax (0, area.getHeight() - 12));

    // The notice of a section without sound takes a band of its own above the pads, so it never
    // covers a tile's texts; a section without pads leaves it the whole area.
    if (emptyLabel.isVisible() && ! sectionPads().empty())
        emptyLabel.setBounds (padArea.removeFromTop (juce::jmin (padArea.getHeight() / 2, noticeHeight (emptyLabel))));
    else
        emptyLabel.setBounds (padArea);

    layoutPads (padArea);
}

// Estimates the height from the number of text lines, with at least one line counted. Three lines
// in a font of height 22 give 3 * 22 * 1.2 = 79.2, rounded to 79, plus 12 for the margin: 91
// pixels.
int MainComponent::noticeHeight (const juce::Label& notice)
{
    const auto lines = juce::StringArray::fromLines (notice.getText()).size();
    return juce::roundToInt ((float) juce::jmax (1, lines) * notice.getFont().getHeight() * 1.2f) + 12;
}

// Fixed widths are taken from both ends and the kit box gets what remains, so it is the part that
// grows and shrinks with the window. The fixed parts need 912 pixels, or 1048 with the audio
// button: a row of 1200 leaves the box 288 or 152.
void MainComponent::layoutHeader (juce::Rectangle<int> row)
{
    takeLeft (row, 170); // title, painted

    auto right = takeRight (row, 300);
    levelMeter.setBounds (takeRight (right, 80));
    takeRight (right, 10);
    masterLabel.setBounds (takeLeft (right, 60));
    takeLeft (right, 8);
    masterSlider.setBounds (right);

    kitLabel.setBounds (takeLeft (row, 34));
    takeLeft (row, 8);

    if (audioMidiButton.isVisible())
    {
        audioMidiButton.setBounds (takeRight (row, 120));
        takeRight (row, 16);
    }
    savePresetButton.setBounds (takeRight (row, 110));
    takeRight (row, 6);
    openPresetButton.setBounds (takeRight (row, 110));
    takeRight (row, 16);
    foldersButton.setBounds (takeRight (row, 110));
    takeRight (row, 6);
    refreshButton.setBounds (takeRight (row, 36));
    takeRight (row, 6);
    kitBox.setBounds (row);
}

void MainComponent::layoutStatusBar (juce::Rectangle<int> bar)
{
    const int top = bar.getY();
    int width = juce::jmax (0, getWidth() - 32);
    auto& lf = getLookAndFeel();

    // Places a button at the right end of the free width and then shortens that width by the
    // button and a gap of 12. The call order therefore sets the positions: the update button, if
    // visible, is outermost and the phone button is to its left.
    const auto placeButton = [&] (juce::TextButton& button, int extra)
    {
        const int bw = juce::jmin (width, lf.getTextButtonWidthToFitText (button, 22) + extra);
        button.setBounds (16 + width - bw, top + 4, bw, 22);
        width = juce::jmax (0, width - bw - 12);
    };

    if (updateButton.isVisible())
        placeButton (updateButton, 8);
    placeButton (phoneButton, 16);

    // The three labels share what the buttons leave, and the middle one absorbs the rounding. For
    // a width of 1000, the left gets 333, the right (1000 - 333) / 2 = 333 and the middle 334.
    const int third = width / 3;
    const int noteWidth = (width - third) / 2;
    midiStatusLabel.setBounds (16, top, third, bar.getHeight());
    lastNoteLabel.setBounds (16 + width - noteWidth, top, noteWidth, bar.getHeight());
    audioStatusLabel.setBounds (16 + third, top, juce::jmax (0, width - third - noteWidth), bar.getHeight());
}

void MainComponent::layoutSecondRow (juce::Rectangle<int> row)
{
    instrumentLabel.setBounds (takeLeft (row, 100));
    takeLeft (row, 8);
    instrumentButton.setBounds (takeLeft (row, 160));
    takeLeft (row, 8);
    loopButton.setBounds (takeLeft (row, 110));
    takeLeft (row, 8);
    takeLeft (row, 16);

    // The pedal button, the effects button and the category controls are laid over each other in
    // this one slot. That works because each belongs to a different section and showSection makes
    // no two of them visible together.
    auto slot = takeLeft (row, 320);
    hiHatButton.setBounds (slot.withWidth (juce::jmin (230, slot.getWidth())));
    effectsButton.setBounds (slot.withWidth (juce::jmin (230, slot.getWidth())));
    auto categorySlot = slot;
    categoryLabel.setBounds (takeLeft (categorySlot, 84));
    takeLeft (categorySlot, 8);
    categoryBox.setBounds (categorySlot);
    takeLeft (row, 16);

    // The name is cut first, from the right, and leaves 70 pixels where it can, so that its
    // caption of 64 still fits beside it. With 300 pixels left the name gets 230; with 500 it
    // stops at 380.
    presetNameLabel.setBounds (takeRight (row, juce::jmax (0, juce::jmin (row.getWidth() - 70, 380))));
    presetLabel.setBounds (takeRight (row, 64));
}

// The order of this list sets the place of the pads in the grid and also the digit key that plays
// each one in keyPressed.
std::vector<int> MainComponent::sectionPads() const
{
    return piecesInGroup (session.getSection());
}

void MainComponent::layoutPads (juce::Rectangle<int> area)
{
    // Places the pads of the current section alone. The others keep old bounds while hidden, which
    // is why showSection has to run a layout after each switch.
    const auto indices = sectionPads();
    const auto cells = padGridCells ((int) indices.size(), area);

    for (size_t j = 0; j < indices.size(); ++j)
        pads[(size_t) indices[j]]->setBounds (cells[j]);
}

//==============================================================================
void MainComponent::setLoopTabShown (bool shown)
{
    loopTab = shown;
    showSection();
}

// The one place that turns the loop tab flag and the section into visible controls. Code that
// changes either of them has to get here, directly or through refreshFromSession.
void MainComponent::showSection()
{
    ++showSectionCount;
    const int section = session.getSection();

    instrumentButton.setButtonText (sectionName (section) + utf8 (u8"  \u25be"));
    instrumentButton.setToggleState (! loopTab, juce::dontSendNotification);
    loopButton.setToggleState (loopTab, juce::dontSendNotification);

    for (auto& pad : pads)
        pad->setVisible (! loopTab && groupOfPad (pad->getPadIndex()) == section);

    padEditor.setVisible (! loopTab);
    hiHatButton.setVisible (! loopTab && section == PieceGroup::kit);
    categoryLabel.setVisible (! loopTab && section == PieceGroup::percussion);
    categoryBox.setVisible (! loopTab && section == PieceGroup::percussion);
    effectsButton.setVisible (! loopTab && section == PieceGroup::effects);
    loopPanel.setVisible (loopTab);

    updateEmptySectionNotice();
    // Needed even though the notice may have run a layout just before: it does so only when its
    // own text or visibility changed, and the pads of the new section still need their places.
    resized();
}

void MainComponent::refreshFromSession()
{
    // Everything below reads from the session and the engine and sets the controls without
    // notification, so a refresh does not write values back or start another load.
    syncListCombo (kitBox, kitNames, session.getKits(), session.getCurrentSelection().kitName);
    syncListCombo (categoryBox, categoryNames, session.getCategories(), session.getCurrentSelection().categoryName);

    masterSlider.setValue (engine.masterDb.load(), juce::dontSendNotification);

    const auto& name = session.getPresetName();
    presetNameLabel.setText (name.isNotEmpty() ? name : "Nenhum (salve um preset)", juce::dontSendNotification);
    presetNameLabel.setColour (juce::Label::textColourId,
                               juce::Colour (name.isNotEmpty() ? EditorColours::text : EditorColours::dimText));

    // The section can change from outside this window, for example with a loaded preset. Comparing
    // it with the last one shown catches that and spares the full switch on ordinary changes.
    if (session.getSection() != cachedSection)
    {
        cachedSection = session.getSection();
        showSection();

        // Through selectPad, so that a MIDI learn of the old section's pad ends with the switch.
        if (groupOfPad (selectedPad) != cachedSection)
        {
            const auto first = piecesInGroup (cachedSection);
            if (! first.empty())
                selectPad (first.front());
        }
    }

    refreshPadNames();
    // Selecting the same pad again is not idle work: selectPad lists the folders and samples anew
    // and writes the info text, any of which the session change may have altered.
    selectPad (selectedPad);
    padEditor.refresh();
    refreshAudioStatus();
    updateEmptySectionNotice();
}

void MainComponent::previewPad (int pad)
{
    engine.triggerPadFromUi (pad, previewVelocity, 1.0f);
}

//==============================================================================
void MainComponent::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // Three kinds of sender arrive here. The session and the web service are recognised by address
    // and return early; what remains is the standalone program's device manager.
    if (source == &session)
    {
        refreshFromSession();
        // A session change is the signal that a newly chosen sample may have finished loading, so
        // the pending choice is checked after the display is up to date.
        previewDecodedSample();
        return;
    }

    if (source == &processor.getWebService())
    {
        refreshUpdateButton();
        return;
    }

    routeMidiOutput();
    refreshAudioStatus();
    refreshMidiStatus();
}

void MainComponent::timerCallback()
{
    for (auto& pad : pads)
        pad->refresh();

    // Reads the peak and resets it to 0 in one step. A peak that the engine reports between a
    // separate read and reset would be lost.
    levelMeter.setLevel (engine.meterPeak.exchange (0.0f));
    refreshHiHatButton();

    // Folder checks touch the disk, so they run once in pollEveryTicks ticks instead of on each
    // one.
    if (++tickCounter >= pollEveryTicks)
    {
        tickCounter = 0;
        pollFolders();
    }

    // The engine counts here only the note-ons that reach the pads (no note-off, no velocity 0,
    // no loop-button or hi-hat pedal note).
    const int count = engine.velocityCount.load();
    // Comparing the count rather than the note number lets the same note, struck twice, register
    // twice. If several notes arrive between two ticks, the last one is shown and learned.
    if (count != cachedNoteCount)
    {
        cachedNoteCount = count;
        const int note = engine.lastNote.load();

        if (note >= 0)
        {
            lastNoteLabel.setText (utf8 (u8"Última nota: ") + midiNoteLabel (note) + "   velocity " + juce::String (engine.lastNoteVelocity.load()),
                                   juce::dontSendNotification);
            completeLearn (note);
        }
    }
}

void MainComponent::pollFolders()
{
    // Refilling a list while the user has it open would change it under the pointer. The stored
    // times are left alone meanwhile, so the change is still noticed at the first poll after the
    // list closes.
    const bool listOpen = padEditor.isListOpen();
    const auto padFolder = childFileOf (audioFolder(), session.getPadSampleFolder (selectedPad));
    const auto t = juce::jmax (modificationMs (audioFolder()), modificationMs (padFolder));
    const auto folderPath = padFolder.getFullPathName();

    if (! listOpen)
    {
        // A new time counts only while the path is the same. When another pad was selected the
        // path differs, its lists have just been read by selectPad, and the new time simply
        // becomes the starting point.
        if (folderPath.equalsIgnoreCase (watchedFolder) && t != watchedFolderTime)
            selectPad (selectedPad);

        watchedFolder = folderPath;
        watchedFolderTime = t;
    }

    // In a plug-in no device manager reports a new sample rate or block size, so the text is
    // refreshed by polling.
    if (! isStandaloneProgram())
        refreshAudioStatus();

    const auto& categoryFolder = session.getCurrentSelection().categoryFolder;
    const auto o = categoryFolder.isNotEmpty() ? modificationMs (juce::File (categoryFolder)) : 0;
    const auto v = modificationMs (effectsFolder());

    // While a list is open or a kit is loading, neither the reload nor the storing of the times
    // happens. The difference stays and is handled by a later poll.
    if ((o != categoryFolderTime || v != effectsFolderTime) && ! listOpen && ! session.isLoading())
    {
        // If both stored times are still 0, no folder has been seen so far. This poll then just
        // records the times, so opening the editor does not cause a reload by itself.
        if (categoryFolderTime != 0 || effectsFolderTime != 0)
            session.rescanAndReload();

        categoryFolderTime = o;
        effectsFolderTime = v;
    }
}

bool MainComponent::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::spaceKey)
    {
        // Space works as a toggle: any state other than stopped leads to Stop, and from the
        // stopped state it presses the part selected in the loop session.
        if (engine.playState.load() != DrumEngine::stateStopped)
            engine.postCommand (DrumEngine::commandStop, -1);
        else
            engine.postCommand (DrumEngine::commandPress, loopSession.getSelectedPart());
        return true;
    }

    if (key == juce::KeyPress::leftKey || key == juce::KeyPress::rightKey)
    {
        stepSample (key == juce::KeyPress::leftKey ? -1 : 1);
        return true;
    }

    const auto c = key.getTextCharacter();
    // Digits held with the command key are left alone, so that shortcuts of the host or the system
    // still work.
    if (c >= '0' && c <= '9' && ! key.getModifiers().isCommandDown())
    {
        // Keys 1 to 9 play the first nine pads of the section and 0 plays the tenth. If the
        // section has fewer pads the key does nothing, yet it still counts as handled.
        const int n = c == '0' ? 10 : (int) (c - '0');
        const auto indices = sectionPads();

        if ((int) indices.size() >= n)
            previewPad (indices[(size_t) (n - 1)]);
        return true;
    }

    return false;
}

//==============================================================================
void MainComponent::refreshAudioStatus()
{
    using E = EditorColours;
    const auto sep = statusSeparator();
    juce::String text;
    juce::uint32 colour = E::dimText;

    // Loading is tested first and hides the device text for as long as it lasts, in the plug-in as
    // well.
    if (session.isLoading())
    {
        text = "Carregando kit...";
    }
    else if (isStandaloneProgram())
    {
        if (auto* device = getStandaloneHost()->deviceManager.getCurrentAudioDevice())
        {
            const double sr = device->getCurrentSampleRate();
            const int bs = device->getCurrentBufferSizeSamples();
            // Adds one buffer to the latency that the driver reports. With 256 samples of each at
            // 48 kHz this is 512 * 1000 / 48000, shown as 10.7 ms. A rate of 0 gives 0 instead of
            // a division by zero.
            const double latency = sr > 0.0 ? (device->getOutputLatencyInSamples() + bs) * 1000.0 / sr : 0.0;
            text = device->getTypeName() + sep + juce::String (sr / 1000.0, 1) + " kHz" + sep + utf8 (u8"latência ~") + juce::String (latency, 1) + " ms";
            // The small margin keeps rounding noise from raising the warning at the limit itself:
            // 576 samples at 48 kHz are 12 ms and keep the normal colour.
            if (latency > 12.0 + 1.0e-9)
                colour = E::warning;
        }
        else
        {
            text = utf8 (u8"Áudio: nenhum dispositivo de saída");
            colour = E::warning;
        }
    }
    else
    {
        const double sr = processor.getSampleRate();
        text = "VST3";
        // A rate of 0 means that the host has not prepared the plug-in yet, so the rate and block
        // size are left out.
        if (sr > 0.0)
            text << sep << juce::String (sr / 1000.0, 1) << " kHz" << sep << "bloco " << processor.getBlockSize();
    }

    audioStatusLabel.setText (text, juce::dontSendNotification);
    audioStatusLabel.setColour (juce::Label::textColourId, juce::Colour (colour));
}

void MainComponent::refreshMidiStatus()
{
    using E = EditorColours;

    if (isStandaloneProgram())
    {
        auto& manager = getStandaloneHost()->deviceManager;
        juce::StringArray names;
        // All inputs present on the machine are walked through, and just those enabled in the
        // device manager are named.
        for (const auto& device : juce::MidiInput::getAvailableDevices())
            if (manager.isMidiInputDeviceEnabled (device.identifier))
                names.add (device.name);

        if (! names.isEmpty())
        {
            midiStatusLabel.setText ("MIDI: " + names.joinIntoString (", "), juce::dontSendNotification);
            midiStatusLabel.setColour (juce::Label::textColourId, juce::Colour (E::active));
        }
        else
        {
            midiStatusLabel.setText ("MIDI: nenhum dispositivo conectado", juce::dontSendNotification);
            midiStatusLabel.setColour (juce::Label::textColourId, juce::Colour (E::warning));
        }
        return;
    }

    // A host the framework does not know (Trilhora among them) is named as what it is.
    const juce::PluginHostType host;
    midiStatusLabel.setText ("MIDI: pela faixa do " + (host.type == juce::PluginHostType::UnknownHost ? juce::String ("programa") : juce::String (host.getHostDescription())),
                             juce::dontSendNotification);
    midiStatusLabel.setColour (juce::Label::textColourId, juce::Colour (E::dimText));
}

void MainComponent::refreshPhoneButton()
{
    auto& remote = processor.getRemote();
    const bool running = remote.isRunning();
    const int phones = remote.connectedPhones();

    phoneButton.setButtonText (! running    ? juce::String ("Celular")
                               : phones < 1 ? juce::String ("Celular: ligado")
                                            : "Celular: " + juce::String (phones) + " conectado");
    phoneButton.setColour (juce::TextButton::textColourOffId,
                           juce::Colour (! running ? EditorColours::dimText : phones < 1 ? EditorColours::text
                                                                                         : EditorColours::active));
    // The button's width follows its caption, and the status labels share what it leaves, so a new
    // caption needs a new layout.
    resized();
}

void MainComponent::refreshUpdateButton()
{
    const auto& latest = processor.getWebService().latestVersion;
    updateButton.setButtonText (juce::String::fromUTF8 (u8"Versão nova ") + latest + ": baixar");
    // The button exists for the user only while a newer version is known. The layout runs when it
    // appears or goes, because its place is taken from the status labels.
    if (updateButton.isVisible() != latest.isNotEmpty())
    {
        updateButton.setVisible (latest.isNotEmpty());
        resized();
    }
}

void MainComponent::refreshHiHatButton()
{
    // State 0 is a disabled pedal, 1 an open one and 2 a closed one, matching the order of the
    // captions. A closed state left in the engine is ignored while the pedal is disabled.
    const int state = ! engine.pedalEnabled.load() ? 0 : (engine.pedalClosed.load() ? 2 : 1);
    // The timer calls this on each tick, so an unchanged state returns here without setting texts
    // or repainting.
    if (state == hiHatCaptionState)
        return;

    hiHatCaptionState = state;
    static const char* const captions[] = { "Pedal do chimbal: desligado", "Pedal do chimbal: ABERTO", "Pedal do chimbal: fechado" };
    hiHatButton.setButtonText (captions[state]);
    hiHatButton.setColour (juce::TextButton::textColourOffId,
                           juce::Colour (state == 1 ? EditorColours::accent : EditorColours::text));
}

void MainComponent::routeMidiOutput()
{
    if (! isStandaloneProgram())
        return;

    auto* host = getStandaloneHost();
    auto* output = host->deviceManager.getDefaultMidiOutput();

    // Runs on each message of the device manager, most of which do not concern the MIDI output.
    // The comparison keeps the player's lock from being taken without need. A null output is
    // passed on too, which disconnects the player.
    if (output != host->routedOutput)
    {
        host->routedOutput = output;
        host->player.setMidiOutput (output); // takes the player's lock
    }
}

//==============================================================================
void MainComponent::selectKitFromBox()
{
    // The index is -1 when nothing is selected, and the session's list may be shorter than the one
    // in the box, so both ends are checked.
    const int i = kitBox.getSelectedItemIndex();
    if (i >= 0 && i < (int) session.getKits().size())
        session.selectKit (i);
}

void MainComponent::selectCategoryFromBox()
{
    const int i = categoryBox.getSelectedItemIndex();
    if (i >= 0 && i < (int) session.getCategories().size())
        session.selectPercussionCategory (i);
}

void MainComponent::refreshAudioFolder()
{
    prepareAudioFolder();
    // The rescan comes before the selection is resolved: kits and categories may have been added,
    // renamed or removed, so the current ones are looked up again by name in the fresh lists.
    session.rescanFolders();
    const auto& current = session.getCurrentSelection();
    session.loadSelection (session.resolveSelection (current.kitName, current.categoryName), Session::groupReloadAll);
}

void MainComponent::setMasterFromSlider()
{
    engine.masterDb.store ((float) masterSlider.getValue());
    session.refreshStateCache();
}

void MainComponent::openInstrumentMenu()
{
    juce::PopupMenu menu;
    for (int s = 0; s < 3; ++s)
        menu.addItem (s + 1, sectionName (s), true, ! loopTab && s == session.getSection());

    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (instrumentButton).withMinimumWidth (instrumentButton.getWidth()),
                        [safe = juce::Component::SafePointer<MainComponent> (this)] (int result)
                        {
                            if (safe != nullptr)
                                safe->handleInstrumentMenu (result);
                        });
}

void MainComponent::handleInstrumentMenu (int result)
{
    if (result < 1 || result > 3)
        return;

    const int s = result - 1;
    // Cleared before the section is compared or set, so that whichever path shows the section next
    // already leaves the loop tab.
    loopTab = false;

    // With the section unchanged, refreshFromSession would see no difference and would not call
    // showSection, so the way back from the loop tab has to be taken here.
    if (s == session.getSection())
    {
        showSection();
        return;
    }

    session.setSection (s);
    session.refreshStateCache();
}

//==============================================================================
void MainComponent::syncListCombo (juce::ComboBox& box, juce::StringArray& cachedNames, const std::vector<FolderEntry>& entries, const juce::String& currentName)
{
    juce::StringArray names;
    for (const auto& entry : entries)
        names.add (entry.name);

    // The items are rebuilt just when the names differ. Ordinary refreshes are frequent, and
    // clearing the box each time would drop its selection and disturb an open list.
    if (names != cachedNames)
    {
        cachedNames = names;
        box.clear (juce::dontSendNotification);
        for (int i = 0; i < names.size(); ++i)
            box.addItem (names[i], i + 1);
    }

    // A name that is not in the list leaves the box as it is. Right after a rebuild that means no
    // selection, and the box shows its placeholder text.
    const int index = names.indexOf (currentName);
    if (index >= 0)
        box.setSelectedItemIndex (index, juce::dontSendNotification);
}

// Returns an empty File if the pad has no folder, rather than the audio folder itself. Callers
// test for that before they compare paths.
juce::File MainComponent::padSampleFolder (int pad) const
{
    const auto folder = session.getPadSampleFolder (pad);
    return folder.isNotEmpty() ? childFileOf (audioFolder(), folder) : juce::File();
}

// The pad's own sample wins over the kit's. A kit piece is named by a file only if it has a single
// layer; with several layers no one file stands for the sound, and the result is empty.
juce::String MainComponent::currentSampleOf (int pad) const
{
    const auto custom = session.getPadCustomSamplePath (pad);
    if (custom.isNotEmpty())
        return custom;

    if (auto kit = session.getCurrentKit(); kit != nullptr && kit->piece (pad).layers.size() == 1)
        return kit->piece (pad).layers.front()->path;

    return {};
}

// Makes the pad current and rebuilds all that the pad editor shows of it. It is also called for
// the pad already selected, as a refresh, so it must not end a learn in that case.
void MainComponent::selectPad (int pad)
{
    if (! isValidPad (pad))
        return;

    if (pad != selectedPad && (learnNote || learnChoke))
    {
        learnNote = learnChoke = false;
        padEditor.setLearning (false);
        padEditor.setChokeLearning (false);
    }

    selectedPad = pad;
    for (auto& tile : pads)
        tile->setSelected (tile->getPadIndex() == pad);

    // Limits the list, as a folder pointed at a large collection would otherwise block the window.
    // The limit covers both sources: with 1990 files from the folder, 10 more can come from the
    // second one.
    constexpr int maxFiles = 2000;
    const auto folder = padSampleFolder (pad);
    const auto root = audioFolder();

    sampleFolders.clear();
    for (const auto& f : siblingFolders (folder))
        sampleFolders.add (f.getFullPathName());

    sampleFiles.clear();
    for (const auto& f : listAudioFiles (folder, maxFiles))
        sampleFiles.add (f.getFullPathName());

    // Files that listPadSamples finds for this pad are added only if its folder lies inside the
    // audio folder. Files already listed are not repeated, so an index in sampleFiles stays
    // unique.
    if (folder != juce::File() && (folder == root || folder.isAChildOf (root)))
        for (const auto& f : listPadSamples (pad, session.getCurrentSelection(), maxFiles - sampleFiles.size()))
            sampleFiles.addIfNotAlreadyThere (f.getFullPathName());

    juce::StringArray folderNames, sampleNames;
    for (const auto& path : sampleFolders)
        folderNames.add (juce::File (path).getFileName());
    for (const auto& path : sampleFiles)
    {
        const juce::File file (path);
        // Files outside the pad's folder are named relative to the audio folder with a prefix, so
        // that two files of the same name can be told apart.
        sampleNames.add (file.isAChildOf (folder) ? sampleDisplayName (file, folder)
                                                  : "Misturados/" + sampleDisplayName (file, root));
    }

    const auto current = currentSampleOf (pad);
    const auto custom = session.getPadCustomSamplePath (pad);
    // The index is -1 if the pad has no single file or if that file is not in the list. The editor
    // then gets noSelection as the text to show: the file's name or that of the kit sound.
    const int sampleIndex = current.isNotEmpty() ? sampleFiles.indexOf (current) : -1;
    const int folderIndex = sampleFolders.indexOf (folder.getFullPathName());
    const auto noSelection = custom.isNotEmpty() ? juce::File (custom).getFileNameWithoutExtension()
                                                 : juce::String ("Som do kit");
    padEditor.setSampleLists (folderNames, folderIndex, sampleNames, sampleIndex, noSelection);

    juce::String info;
    auto kit = session.getCurrentKit();
    if (custom.isNotEmpty())
    {
        info = juce::File (custom).getFileName();
        // The position is shown counting from one: index 2 of 12 files reads "3 de 12". A sample
        // from outside the list shows its name alone.
        if (sampleIndex >= 0)
            info << statusSeparator() << (sampleIndex + 1) << " de " << sampleFiles.size();
    }
    else if (kit != nullptr)
    {
        const auto& layers = kit->piece (pad).layers;
        if (layers.empty())
            info = juce::String::fromUTF8 (u8"Sem som: cole áudios na pasta da peça");
        else if (layers.size() == 1)
            info = session.getCurrentSelection().kitName + statusSeparator() + layers.front()->name;
        else
            info = session.getCurrentSelection().kitName + statusSeparator() + juce::String ((int) layers.size()) + " samples (kit.json)";
    }

    const auto name = kit != nullptr ? kit->piece (pad).label : pieceDisplayName (pad);
    padEditor.setPad (pad, &engine.pads[(size_t) pad], name, info, custom.isNotEmpty());
}

void MainComponent::stepSample (int delta)
{
    const int n = sampleFiles.size();
    if (n == 0)
        return;

    const auto current = currentSampleOf (selectedPad);
    const int d = current.isNotEmpty() ? sampleFiles.indexOf (current) : -1;
    // Wraps at both ends; adding n keeps the left side from going negative. With 5 files, a step
    // of 1 from index 4 gives 10 % 5 = 0, and a step of -1 from index 0 gives 4. If the current
    // sample is not listed, stepping forward starts at the first file and stepping back at the
    // last.
    const int next = d >= 0 ? (n + d + delta) % n : (delta <= 0 ? n - 1 : 0);
    chooseSample (next);
}

void MainComponent::chooseSample (int index)
{
    if (index < 0 || index >= sampleFiles.size())
        return;

    assignSampleToPad (selectedPad, juce::File (sampleFiles[index]));
}

void MainComponent::chooseSampleFolder (int index)
{
    // The box reports -1 when nothing is chosen: that never clears or moves the pad's folder.
    if (index < 0 || index >= sampleFolders.size())
        return;

    session.setPadSampleFolder (selectedPad, sampleFolders[index]);
}

void MainComponent::chooseSampleFile()
{
    // The dialog is answered later, when another pad may be selected. The number is kept so that
    // the file goes to the pad it was opened for.
    const int pad = selectedPad;
    auto start = padSampleFolder (pad);

    // If the pad has no usable folder, the dialog starts beside the folder of the first pad that
    // has one, and in the audio folder if there is none.
    if (! start.isDirectory())
    {
        start = audioFolder();
        for (int p = 0; p < numPieces; ++p)
            if (const auto f = padSampleFolder (p); f.isDirectory())
            {
                start = f.getParentDirectory();
                break;
            }
    }

    // The chooser is a member because it has to stay alive while its dialog is open, long after
    // this method has returned.
    fileChooser = std::make_unique<juce::FileChooser> (juce::String::fromUTF8 (u8"Escolha um sample para: ") + pieceDisplayName (pad),
                                                       start,
                                                       "*.wav;*.aif;*.aiff;*.flac;*.ogg;*.mp3",
                                                       true);
    fileChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                              [safe = juce::Component::SafePointer<MainComponent> (this), pad] (const juce::FileChooser& chooser)
                              {
                                  if (safe != nullptr)
                                      safe->sampleFileChosen (pad, chooser.getResult());
                              });
}

void MainComponent::sampleFileChosen (int pad, const juce::File& file)
{
    // A cancelled dialog gives an empty File, which ends here without touching the pad.
    if (! isValidPad (pad) || ! file.existsAsFile())
        return;

    const auto folder = padSampleFolder (pad);
    // A file from elsewhere moves the pad's folder to the file's own, so that the lists and the
    // arrow keys continue among its neighbours. A file in a subfolder of the present folder leaves
    // it as it is.
    if (folder == juce::File() || ! file.isAChildOf (folder))
        session.setPadSampleFolder (pad, file.getParentDirectory().getFullPathName());

    assignSampleToPad (pad, file);
}

void MainComponent::assignSampleToPad (int pad, const juce::File& file)
{
    juce::String error;

    if (! session.setPadCustomSample (pad, file.getFullPathName(), error))
    {
        common::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Sample", error, "OK");
        return;
    }

    // The file is decoded on the kit thread: the pad plays it once the new kit is in place, and a
    // file that turns out not to decode is reported as this choice's failure.
    pendingSamplePad = pad;
    pendingSamplePath = file.getFullPathName();
    // Checked at once as well, for the case that the sample is already in the kit. If it is not,
    // the choice stays pending until a session change.
    previewDecodedSample();
}

void MainComponent::previewDecodedSample()
{
    if (pendingSamplePad < 0)
        return;

    const int pad = pendingSamplePad;
    // The session's path is compared with the remembered one, so that a choice made in the
    // meantime does not play under the old request.
    if (session.getPadCustomSamplePath (pad) != pendingSamplePath)
    {
        pendingSamplePad = -1; // replaced, cleared or failed
        return;
    }

    // While the layer is missing nothing is cleared, and the next session change tries again.
    // Clearing the pad number before playing makes the preview sound once per choice.
    if (session.hasPadCustomLayer (pad))
    {
        pendingSamplePad = -1;
        previewPad (pad);
    }
}

void MainComponent::showSessionMessage (const juce::String& message)
{
    // The session sends plain text, so the message is matched to the pending choice by the file
    // name inside it. A match ends the wait for a preview and gives the box the sample's title.
    const bool aboutTheChosenSample = pendingSamplePath.isNotEmpty() && message.contains (juce::File (pendingSamplePath).getFileName());
    if (aboutTheChosenSample)
    {
        pendingSamplePad = -1;
        pendingSamplePath.clear();
    }

    common::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon,
                                 aboutTheChosenSample ? "Sample" : "Groovana",
                                 message,
                                 aboutTheChosenSample ? "OK" : juce::String());
}

void MainComponent::clearPadSample()
{
    session.clearPadCustomSample (selectedPad);
}

void MainComponent::refreshPadNames()
{
    auto kit = session.getCurrentKit();
    // Until a kit is loaded the tiles carry the general piece names, so they are not left blank.
    for (auto& tile : pads)
        tile->setPadName (kit != nullptr ? kit->piece (tile->getPadIndex()).label : pieceDisplayName (tile->getPadIndex()));
}

void MainComponent::updateEmptySectionNotice()
{
    const int section = session.getSection();
    auto kit = session.getCurrentKit();
    bool hasSound = false;

    // One pad with a layer is enough to keep the notice away; the other pads of the section may be
    // silent.
    if (kit != nullptr)
        for (const int pad : sectionPads())
            hasSound = hasSound || kit->hasLayers (pad);

    juce::String text;
    if (section == PieceGroup::effects)
    {
        text = juce::String::fromUTF8 (u8"Nenhum efeito ainda.\nCole os áudios na pasta Audios/Efeitos\n(botão \"Abrir a pasta Efeitos\")");
    }
    else
    {
        const auto& selection = session.getCurrentSelection();
        const auto name = section == PieceGroup::kit ? selection.kitName : selection.categoryName;
        text = juce::String::fromUTF8 (u8"Nenhum áudio encontrado");
        if (name.isNotEmpty())
            text << "\n\"" << name << "\"";
    }

    // During a load the kit may be missing or incomplete, so the notice waits for the end of it
    // instead of flashing up.
    const auto shown = ! hasSound && ! session.isLoading() && ! loopTab;
    // Compared before the label is set, as afterwards no difference would be left to see. The text
    // counts too, because its number of lines decides how much height the pads give up.
    const auto changed = shown != emptyLabel.isVisible() || text != emptyLabel.getText();
    emptyLabel.setText (text, juce::dontSendNotification);
    emptyLabel.setVisible (shown);

    if (changed)
        resized(); // the pads make room for the notice, or take it back
}

//==============================================================================
void MainComponent::learnNoteSwitched (bool on)
{
    learnNote = on;
    // Learning the note and learning the choke note exclude each other, since the next hit can
    // serve just one of them. The other button is released as well.
    learnChoke = false;
    padEditor.setChokeLearning (false);
    // Remembers how many notes had been played when learning began, so that completeLearn can tell
    // a new hit from one already counted.
    learnStartCount = engine.velocityCount.load();
}

void MainComponent::learnChokeSwitched (bool on)
{
    learnChoke = on;
    learnNote = false;
    padEditor.setLearning (false);
    learnStartCount = engine.velocityCount.load();
}

void MainComponent::completeLearn (int note)
{
    const int count = engine.velocityCount.load();
    // Drops a hit made just before learning was switched on. If the count rose to 41 before the
    // click and the timer sees it after, it equals the stored 41 and is ignored; the next hit
    // makes it 42 and is learned.
    if (count == learnStartCount || ! isValidPad (selectedPad))
        return;

    auto& channel = engine.pads[(size_t) selectedPad];

    if (learnNote)
    {
        // The new note goes straight into the engine's pad, where it applies to the next MIDI
        // note. The session's cached state is refreshed afterwards, so that it includes the
        // change.
        channel.note.exchange (note);
        learnNote = false;
        padEditor.setLearning (false);
        padEditor.refresh();
        session.refreshStateCache();
    }
    else if (learnChoke)
    {
        channel.chokeNote.exchange (note);
        learnChoke = false;
        padEditor.setChokeLearning (false);
        padEditor.updateChokeButton();
        session.refreshStateCache();
    }
}

} // namespace groovana
