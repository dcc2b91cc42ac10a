#include "trilhora/studio/midi/DrumEditor.h"
#include "common/util/ExactlyEqual.h"

#include "trilhora/audio/AudioEngine.h"
#include "trilhora/audio/GroovanaHost.h"
#include "trilhora/model/Helpers.h"
#include "trilhora/ui/FontShim.h"
#include "trilhora/ui/Palette.h"

#include <cmath>

namespace tra
{

namespace
{
const char* const drumHelp =
    u8"Clique = põe nota   Arrastar nota = move   Botão direito / duplo clique = apaga   Arrastar no fundo = seleciona   "
    u8"Ctrl+roda = zoom   Espaço = tocar   Del = apagar   Ctrl+A = tudo   Ctrl+Z / Ctrl+Y = desfazer / refazer";
const char* const pianoHelp =
    u8"Clique = põe nota   Arrastar = move (tempo e altura)   Ponta direita = duração   Botão direito / duplo clique = apaga   "
    u8"Clique no teclado = ouvir   Roda = sobe/desce   Shift+roda = lados   Ctrl+roda = zoom   Espaço = tocar   Ctrl+Z = desfazer";

const juce::Colour saveColour { 0xff2563eb };

bool plain (const juce::KeyPress& key)
{
    const auto m = key.getModifiers();
    return ! m.isShiftDown() && ! m.isCtrlDown() && ! m.isAltDown() && ! m.isCommandDown();
}
} // namespace

//==============================================================================
DrumEditor::DrumEditor (AudioEngine& engineToUse, const Events& events, double songBpm, int songBeatsPerBar, double clickOffsetSeconds, double songLengthSeconds, std::function<void (const Events&)> changedCallback, std::function<void (const Events&, const juce::String&)> saveCallback, std::function<void (bool)> closeCallback, bool isPianoRoll, const juce::String& name) :
    engine (engineToUse),
    pianoRoll (isPianoRoll),
    trackName (name),
    bpm (juce::jlimit (20.0, 400.0, songBpm)),
    offsetSeconds (clickOffsetSeconds),
    lengthSeconds (songLengthSeconds),
    beatsPerBar (juce::jlimit (1, 32, songBeatsPerBar)),
    onNotesChanged (std::move (changedCallback)),
    onSave (std::move (saveCallback)),
    onClose (std::move (closeCallback)),
    homeButton (IconButton::rewind, Palette::textMuted, utf8 (u8"Voltar ao início (Home)")),
    previousButton (IconButton::previous, Palette::textMuted, utf8 (u8"Compasso anterior (seta esquerda)")),
    playButton (IconButton::play, Palette::green, utf8 (u8"Tocar / pausar (barra de espaço)")),
    pauseButton (IconButton::pause, Palette::green, utf8 (u8"Tocar / pausar (barra de espaço)")),
    stopButton (IconButton::stop, Palette::textMuted, utf8 (u8"Parar e voltar ao início")),
    nextButton (IconButton::next, Palette::textMuted, utf8 (u8"Próximo compasso (seta direita)")),
    endButton (IconButton::forward, Palette::textMuted, utf8 (u8"Ir para o fim (End)")),
    softerButton (utf8 (u8"Força −")),
    louderButton (utf8 (u8"Força +"))
{
    drums::splitNotesAndEvents (events, notes, otherEvents);

    titleLabel.setText (pianoRoll ? (trackName.isNotEmpty() ? "Editar notas (piano roll) - " + trackName
                                                            : juce::String ("Editar notas (piano roll)"))
                                  : juce::String ("Editar bateria (MIDI)"),
                        juce::dontSendNotification);
    titleLabel.setFont (makeFont (20.0f, juce::Font::bold));
    helpLabel.setText (utf8 (pianoRoll ? pianoHelp : drumHelp), juce::dontSendNotification);
    helpLabel.setFont (makeFont (12.5f));
    helpLabel.setColour (juce::Label::textColourId, Palette::textMuted);
    statusLabel.setFont (makeFont (12.5f, juce::Font::bold));
    statusLabel.setJustificationType (juce::Justification::centredRight);
    positionLabel.setFont (makeFont (15.0f, juce::Font::bold));
    positionLabel.setTooltip (utf8 (u8"Posição: compasso . tempo   |   minutos:segundos"));

    for (auto* label : { &titleLabel, &helpLabel, &statusLabel, &positionLabel })
        addAndMakeVisible (*label);

    homeButton.onClick = [this]
    { goToBeat (0.0); };
    previousButton.onClick = [this]
    { stepBar (-1); };
    playButton.onClick = [this]
    { togglePlay(); };
    pauseButton.onClick = [this]
    { togglePlay(); };
    stopButton.onClick = [this]
    { stopAndRewind(); };
    nextButton.onClick = [this]
    { stepBar (1); };
    endButton.onClick = [this]
    { goToBeat (endBeat()); };

    const char* gridNames[] = { "Grade: 1/4 (tempo)", "Grade: 1/8", "Grade: 1/16", "Grade: 1/32", "Grade: 1/8 tercina", "Grade: 1/16 tercina", "Sem grade (livre)" };
    for (int id = 1; id <= 7; ++id)
        gridCombo.addItem (gridNames[id - 1], id);

    strengthCombo.addItem ("100%", 1);
    strengthCombo.addItem ("75%", 2);
    strengthCombo.addItem ("50%", 3);
    strengthCombo.setSelectedId (1, juce::dontSendNotification);
    strengthCombo.setTooltip (utf8 (u8"Quanto a nota vai para a grade: 100% = em cima da grade; 50% = metade do caminho (fica mais humano)"));

    quantizeButton.setTooltip ("Leva as notas selecionadas (ou todas, se nada estiver selecionado) para a grade");
    softerButton.setTooltip (utf8 (u8"Diminui a força das notas selecionadas"));
    louderButton.setTooltip (utf8 (u8"Aumenta a força das notas selecionadas"));
    deleteButton.setTooltip ("Apaga as notas selecionadas (Del)");
    saveButton.setTooltip (utf8 (pianoRoll ? u8"Salva como uma versão nova do MIDI (a anterior fica em VERSÕES para desfazer)"
                                           : u8"Salva como uma versão nova da bateria (a anterior fica em VERSÕES para desfazer)"));
    saveButton.setColour (juce::TextButton::buttonColourId, saveColour);

    quantizeButton.onClick = [this]
    {
        const auto id = strengthCombo.getSelectedId();
        quantize (id == 2 ? 0.75 : id == 3 ? 0.5
                                           : 1.0);
    };
    softerButton.onClick = [this]
    { changeVelocity (-10); };
    louderButton.onClick = [this]
    { changeVelocity (10); };
    deleteButton.onClick = [this]
    { deleteSelected(); };
    undoButton.onClick = [this]
    { undo(); };
    redoButton.onClick = [this]
    { redo(); };
    saveButton.onClick = [this]
    { saveChanges(); };
    closeButton.onClick = [this]
    { requestClose(); };

    for (juce::Component* c : std::initializer_list<juce::Component*> {
             &homeButton, &previousButton, &playButton, &pauseButton, &stopButton, &nextButton, &endButton, &gridCombo, &quantizeButton, &strengthCombo, &softerButton, &louderButton, &deleteButton, &undoButton, &redoButton, &saveButton, &closeButton })
    {
        c->setWantsKeyboardFocus (false);
        c->setMouseClickGrabsKeyboardFocus (false);
        addAndMakeVisible (c);
    }

    pauseButton.setVisible (false); // the play button's face while playing

    grid = std::make_unique<Grid> (*this);
    addAndMakeVisible (*grid);

    if (! notes.empty())
    {
        auto first = notes.front().start;
        for (auto& n : notes)
            first = juce::jmin (first, n.start);

        grid->firstBeat = juce::jmax (first - beatsPerBar, -0.25);
    }

    gridCombo.setSelectedId (pianoRoll ? 2 : 3, juce::dontSendNotification);
    gridStep = gridStepForId (gridCombo.getSelectedId());
    gridCombo.onChange = [this]
    {
        gridStep = gridStepForId (gridCombo.getSelectedId());
        grid->repaint();
    };

    setWantsKeyboardFocus (true);
    setSize (1200, pianoRoll ? 768 : 688);

    if (pianoRoll)
    {
        int sum = 0;
        for (auto& n : notes)
            sum += n.key;

        const int average = notes.empty() ? 60 : sum / (int) notes.size();
        const auto& rows = grid->getRows();
        int rowIndex = 0;

        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i] == average)
                rowIndex = (int) i;

        grid->scrollY = (float) juce::jmax (rowIndex, 0) * grid->rowHeight() - juce::jmax (grid->noteArea().getHeight(), 0.0f) * 0.5f;
        grid->clampScroll();
    }

    notesChanged (false);
    startTimer (timerIntervalMs);
}

DrumEditor::~DrumEditor()
{
    stopTimer();

    // A note sounding on the instrument must not outlive the editor that started it.
    if (grid != nullptr && grid->keyboardNote >= 0)
        sendAudition (grid->keyboardNote, auditionChannel(), false);

    for (auto& pending : pendingOffs)
        sendAudition (pending.second.first, pending.second.second, false);

    pendingOffs.clear();
    grid.reset();
}

//==============================================================================
double DrumEditor::gridStepForId (int id) noexcept
{
    switch (juce::jlimit (1, 7, id))
    {
        case 1:
            return 1.0;
        case 2:
            return 0.5;
        case 3:
            return 0.25;
        case 4:
            return 0.125;
        case 5:
            return 1.0 / 3.0;
        case 6:
            return 1.0 / 6.0;
        default:
            return 0.0;
    }
}

void DrumEditor::setGridStep (double beats)
{
    gridStep = juce::jmax (0.0, beats);

    for (int id = 1; id <= 7; ++id)
        if (std::abs (gridStepForId (id) - gridStep) < 1e-9)
            gridCombo.setSelectedId (id, juce::dontSendNotification);

    grid->repaint();
}

void DrumEditor::setFirstNoteLength (double beats)
{
    if (notes.empty())
        return;

    pushUndo();
    notes.front().length = juce::jmax (beats, 0.01);
    notesChanged (true);
}

juce::String DrumEditor::midiNoteName (int note)
{
    static const char* const names[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    note = juce::jlimit (0, 127, note);
    return juce::String (names[note % 12]) + juce::String (note / 12 - 1);
}

juce::String DrumEditor::counterText (const std::vector<Note>& list)
{
    const auto count = (int) list.size();
    const auto selected = (int) std::count_if (list.begin(), list.end(), [] (const Note& n)
                                               { return n.selected; });
    auto text = juce::String (count) + (count == 1 ? " nota" : " notas");

    if (selected > 0)
        text << "  |  " << selected << (selected == 1 ? " selecionada" : " selecionadas");

    return text;
}

juce::String DrumEditor::positionText (double seconds, double beat, int perBar)
{
    const auto time = formatTime (juce::jmax (seconds, 0.0));

    if (beat < 0.0)
        return "Compasso -   |   " + time;

    const auto bar = (int) std::floor (beat / perBar + 1e-6);
    const auto inBar = juce::jlimit (0, perBar - 1, (int) std::floor (beat - bar * perBar + 1e-6));
    return "Compasso " + juce::String (bar + 1) + "." + juce::String (inBar + 1) + "   |   " + time;
}

juce::String DrumEditor::saveDescription() const
{
    return juce::String (pianoRoll ? "Editou as notas: " : "Editou a bateria: ") + juce::String ((int) notes.size()) + " notas";
}

//==============================================================================
void DrumEditor::notesChanged (bool edited)
{
    if (edited)
    {
        modified = true;

        if (onNotesChanged)
            onNotesChanged (getEvents());
    }

    statusLabel.setText (counterText (notes), juce::dontSendNotification);
    undoButton.setEnabled (! undoStack.empty());
    redoButton.setEnabled (! redoStack.empty());
    saveButton.setButtonText (modified ? "Salvar *" : "Salvar");

    if (std::any_of (notes.begin(), notes.end(), [this] (const Note& n)
                     { return ! grid->hasRowFor (n.key); }))
        grid->rebuildRows();

    grid->repaint();
}

void DrumEditor::pushUndo()
{
    undoStack.push_back (notes);

    if (undoStack.size() > (size_t) undoLimit)
        undoStack.erase (undoStack.begin());

    redoStack.clear();
}

void DrumEditor::undo()
{
    if (undoStack.empty())
        return;

    redoStack.push_back (notes);
    notes = std::move (undoStack.back());
    undoStack.pop_back();
    notesChanged (true);
}

void DrumEditor::redo()
{
    if (redoStack.empty())
        return;

    undoStack.push_back (notes);
    notes = std::move (redoStack.back());
    redoStack.pop_back();
    notesChanged (true);
}

void DrumEditor::addNote (double beat, int noteNumber)
{
    pushUndo();

    for (auto& n : notes)
        n.selected = false;

    Note n;
    n.start = juce::jmax (beat, 0.0);
    n.key = noteNumber;
    n.velocity = 100;
    n.selected = true;

    if (pianoRoll)
    {
        n.length = juce::jmax (defaultLength, gridStep > 0.0 ? gridStep : 0.05);
        n.channel = notes.empty() ? 1 : notes.front().channel;
        auditionNote (noteNumber, true, 250);
    }
    else
    {
        n.length = juce::jmax (gridStep > 0.0 ? gridStep * 0.5 : 0.1, 0.05);
        n.channel = 10;
    }

    notes.push_back (n);
    notesChanged (true);
}

void DrumEditor::deleteSelected()
{
    if (std::none_of (notes.begin(), notes.end(), [] (const Note& n)
                      { return n.selected; }))
        return;

    pushUndo();
    notes.erase (std::remove_if (notes.begin(), notes.end(), [] (const Note& n)
                                 { return n.selected; }),
                 notes.end());
    notesChanged (true);
}

void DrumEditor::changeVelocity (int delta)
{
    if (std::none_of (notes.begin(), notes.end(), [] (const Note& n)
                      { return n.selected; }))
        return;

    pushUndo();

    for (auto& n : notes)
        if (n.selected)
            n.velocity = juce::jlimit (1, 127, n.velocity + delta);

    notesChanged (true);
}

void DrumEditor::quantize (double strength)
{
    pushUndo();
    const auto step = gridStep > 0.0 ? gridStep : 0.25;
    const bool anySelected = std::any_of (notes.begin(), notes.end(), [] (const Note& n)
                                          { return n.selected; });

    for (auto& n : notes)
        if (! anySelected || n.selected)
            n.start = juce::jmax (drums::quantizeTime (n.start, step, strength), 0.0);

    notesChanged (true);
}

void DrumEditor::selectAll()
{
    for (auto& n : notes)
        n.selected = true;

    notesChanged (false);
}

void DrumEditor::selectWhere (const std::function<bool (const Note&)>& accept)
{
    for (auto& n : notes)
        n.selected = accept (n);

    notesChanged (false);
}

void DrumEditor::saveChanges()
{
    if (onSave)
        onSave (getEvents(), saveDescription());

    modified = false;
    notesChanged (false);
}

void DrumEditor::requestClose()
{
    if (! modified)
    {
        if (onClose)
            onClose (false);

        return;
    }

    auto options = juce::MessageBoxOptions()
                       .withIconType (juce::MessageBoxIconType::QuestionIcon)
                       .withTitle (pianoRoll ? "Editar notas" : "Editar bateria")
                       .withMessage (utf8 (pianoRoll ? u8"Salvar as mudanças nas notas?" : u8"Salvar as mudanças na bateria?"))
                       .withButton ("Salvar")
                       .withButton ("Descartar")
                       .withButton ("Cancelar")
                       .withAssociatedComponent (this);

    juce::Component::SafePointer<DrumEditor> safe (this);
    juce::AlertWindow::showAsync (options, [safe] (int result)
                                  {
        if (safe == nullptr)
            return;

        // The buttons return 1, 2 and 0 in the order given (the last one also for dismissing).
        if (result == 1)
        {
            safe->saveChanges();

            if (safe != nullptr && safe->onClose)
                safe->onClose (true);
        }
        else if (result == 2)
        {
            if (safe->onClose)
                safe->onClose (false);
        } });
}

//==============================================================================
int DrumEditor::auditionChannel() const
{
    return notes.empty() ? 1 : juce::jlimit (1, 16, notes.front().channel);
}

void DrumEditor::sendAudition (int note, int channel, bool on)
{
    auto* host = engine.getDrumHost();

    if (host == nullptr || ! host->isLoaded() || note < 0)
        return;

    auto message = on ? juce::MidiMessage::noteOn (channel, juce::jlimit (0, 127, note), (juce::uint8) auditionVelocity)
                      : juce::MidiMessage (0x80 | (channel - 1), juce::jlimit (0, 127, note), 0);
    message.setTimeStamp (juce::Time::getMillisecondCounterHiRes() / 1000.0);
    host->getCollector().addMessageToQueue (message);
}

void DrumEditor::auditionNote (int note, bool on, int offAfterMs)
{
    auto* host = engine.getDrumHost();

    if (host == nullptr || ! host->isLoaded() || note < 0)
        return;

    const auto channel = auditionChannel();
    sendAudition (note, channel, on);

    if (on && offAfterMs > 0)
    {
        const auto id = nextAuditionId++;
        pendingOffs[id] = { note, channel };
        juce::Component::SafePointer<DrumEditor> safe (this);
        juce::Timer::callAfterDelay (offAfterMs, [safe, id]
                                     {
            if (safe != nullptr)
                safe->sendPendingOff (id); });
    }
}

void DrumEditor::sendPendingOff (int id)
{
    const auto it = pendingOffs.find (id);

    if (it == pendingOffs.end())
        return;

    sendAudition (it->second.first, it->second.second, false);
    pendingOffs.erase (it);
}

//==============================================================================
double DrumEditor::snapBeat (double beat) const
{
    if (gridStep > 0.0)
        beat = std::floor (beat / gridStep + 1e-9) * gridStep;

    return juce::jmax (beat, 0.0);
}

double DrumEditor::currentBeat() const
{
    return (engine.getPosition() - offsetSeconds) * bpm / 60.0;
}

double DrumEditor::endBeat() const
{
    double end = 0.0;

    for (auto& n : notes)
        end = juce::jmax (end, n.start + n.length);

    if (end > 0.0)
        return end;

    return juce::jmax ((lengthSeconds - offsetSeconds) * bpm / 60.0, 0.0);
}

void DrumEditor::scrollToShow (double beat)
{
    const auto span = grid->visibleBeats();

    if (beat < grid->firstBeat || beat > grid->firstBeat + span * 0.92)
    {
        grid->firstBeat = beat - span * 0.1;
        grid->clampScroll();
    }
}

void DrumEditor::goToBeat (double beat)
{
    beat = juce::jmax (beat, 0.0);
    engine.seek (juce::jmax (beat * 60.0 / bpm + offsetSeconds, 0.0));

    if (common::exactlyEqual (beat, 0.0))
    {
        grid->firstBeat = -0.25;
        grid->clampScroll();
    }
    else
    {
        scrollToShow (beat);
    }

    grid->repaint();
}

void DrumEditor::stepBar (int direction)
{
    const auto now = currentBeat();
    const auto bar = std::floor (now / beatsPerBar + 1e-6);
    double target;

    if (direction < 0)
    {
        target = bar * beatsPerBar;

        if (now - target < 0.25)
            target -= beatsPerBar;
    }
    else
    {
        target = (bar + 1) * beatsPerBar;
    }

    goToBeat (target);
}

const std::vector<int>& DrumEditor::rowNotes() const
{
    return grid->getRows();
}

void DrumEditor::togglePlay()
{
    engine.togglePlay();
}

void DrumEditor::stopAndRewind()
{
    engine.stop();
    goToBeat (0.0);
}

//==============================================================================
bool DrumEditor::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    const auto code = key.getKeyCode();
    const auto character = key.getTextCharacter();
    const bool ctrl = mods.isCtrlDown() || mods.isCommandDown();
    const auto isCtrl = [&] (int letter, juce::juce_wchar control)
    {
        return (ctrl && (code == letter || code == letter + ('a' - 'A'))) || character == control;
    };

    if (isCtrl ('Z', 26))
    {
        if (mods.isShiftDown())
            redo();
        else
            undo();
        return true;
    }

    if (isCtrl ('Y', 25))
    {
        redo();
        return true;
    }
    if (isCtrl ('A', 1))
    {
        selectAll();
        return true;
    }
    if (isCtrl ('S', 19))
    {
        saveChanges();
        return true;
    }

    if (plain (key))
    {
        if (code == juce::KeyPress::deleteKey || code == juce::KeyPress::backspaceKey)
        {
            deleteSelected();
            return true;
        }
        if (code == juce::KeyPress::spaceKey)
        {
            togglePlay();
            return true;
        }
        if (code == juce::KeyPress::homeKey)
        {
            goToBeat (0.0);
            return true;
        }
        if (code == juce::KeyPress::endKey)
        {
            goToBeat (endBeat());
            return true;
        }
        if (code == juce::KeyPress::leftKey)
        {
            stepBar (-1);
            return true;
        }
        if (code == juce::KeyPress::rightKey)
        {
            stepBar (1);
            return true;
        }
        if (code == juce::KeyPress::escapeKey)
        {
            requestClose();
            return true;
        }
    }

    if (! ctrl && ! mods.isAltDown() && (character == 'q' || character == 'Q'))
    {
        // The button's own action, at once (a triggered click would only arrive later).
        if (quantizeButton.onClick)
            quantizeButton.onClick();

        return true;
    }

    return false;
}

void DrumEditor::timerCallback()
{
    const bool playing = engine.isPlaying() || engine.isCountingIn();

    if (engine.isPlaying())
        scrollToShow (currentBeat());

    grid->repaint();

    if (playing != shownPlaying)
    {
        shownPlaying = playing;
        playButton.setVisible (! playing);
        pauseButton.setVisible (playing);
    }

    const auto text = positionText (engine.getPosition(), currentBeat(), beatsPerBar);

    if (text != positionLabel.getText())
        positionLabel.setText (text, juce::dontSendNotification);
}

//==============================================================================
void DrumEditor::resized()
{
    auto area = getLocalBounds().reduced (16, 12);

    auto top = area.removeFromTop (30);
    statusLabel.setBounds (top.removeFromRight (juce::jmin (area.getWidth(), 320)));
    titleLabel.setBounds (top);
    helpLabel.setBounds (area.removeFromTop (20));
    area.removeFromTop (8);

    auto transport = area.removeFromTop (40);
    const auto place = [] (juce::Rectangle<int>& row, juce::Component& c, int width, int gap)
    {
        c.setBounds (row.removeFromLeft (width));
        row.removeFromLeft (gap);
    };
    place (transport, homeButton, 44, 6);
    place (transport, previousButton, 44, 6);
    pauseButton.setBounds (transport.getX(), transport.getY(), 60, transport.getHeight());
    place (transport, playButton, 60, 6);
    place (transport, stopButton, 44, 6);
    place (transport, nextButton, 44, 6);
    place (transport, endButton, 44, 10);
    positionLabel.setBounds (transport.removeFromLeft (juce::jmin (320, transport.getWidth())));
    area.removeFromTop (8);

    auto controls = area.removeFromTop (34);
    closeButton.setBounds (controls.removeFromRight (90));
    place (controls, gridCombo, 160, 8);
    place (controls, quantizeButton, 120, 8);
    place (controls, strengthCombo, 78, 8);
    place (controls, softerButton, 76, 8);
    place (controls, louderButton, 76, 8);
    place (controls, deleteButton, 84, 8);
    place (controls, undoButton, 86, 8);
    place (controls, redoButton, 86, 8);
    saveButton.setBounds (controls.removeFromRight (juce::jmin (110, juce::jmax (controls.getWidth(), 0))));
    area.removeFromTop (10);

    grid->setBounds (area);
}

void DrumEditor::paint (juce::Graphics& g)
{
    g.fillAll (Palette::background);
}

} // namespace tra
