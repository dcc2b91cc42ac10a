// The note editor of the track's MIDI part in a window of its own: the drum grid for a drum
// track, the piano roll for a track of another instrument. Edits play on the loaded instrument as
// they are made; "Salvar" stores a new MIDI version; closing goes back to the saved part.
// The editor calls on the instrument part (StudioInstrument.cpp) to play and store its notes; the
// instrument part knows the editor only through the studio's state (getMidiEditor).
#include "trilhora/studio/RecordStudio.h"
#include "trilhora/studio/midi/DrumEditor.h"

#include "trilhora/audio/AudioEngine.h"
#include "trilhora/audio/GroovanaHost.h"
#include "trilhora/audio/MidiPartFile.h"
#include "trilhora/model/Helpers.h"
#include "trilhora/ui/Palette.h"

namespace tra
{

namespace
{
/** The window of the note editor; its close button is the editor's "Fechar" (which asks first
    when there are unsaved changes). */
class DrumEditorWindow : public juce::DocumentWindow
{
public:
    DrumEditorWindow (const juce::String& title, std::unique_ptr<DrumEditor> editor, juce::Rectangle<int> areaIn) :
        juce::DocumentWindow (title, Palette::background, juce::DocumentWindow::closeButton, true), area (areaIn)
    {
        setUsingNativeTitleBar (true);
        setContentOwned (editor.release(), true);
        setResizable (true, false);
        setResizeLimits (juce::jmin (DrumEditor::minimumWidth, area.getWidth()), juce::jmin (DrumEditor::minimumHeight, area.getHeight()), 4096, 4096);
    }

    ~DrumEditorWindow() override { clearContentComponent(); }

    DrumEditor* getEditor() const { return dynamic_cast<DrumEditor*> (getContentComponent()); }

    void closeButtonPressed() override
    {
        if (auto* editor = getEditor())
            editor->requestClose();
    }

    void place() { placeWindowInArea (*this, area); }

private:
    juce::Rectangle<int> area;
};
} // namespace

bool RecordStudio::askAboutEditorChanges()
{
    auto* editor = getMidiEditor();

    if (editor == nullptr || ! editor->hasUnsavedChanges())
        return false;

    midiEditorWindow->toFront (true);
    editor->requestClose();
    return true;
}

bool RecordStudio::isInStudioWindow (const juce::Component* component) const
{
    if (component == nullptr)
        return false;

    for (const juce::Component* window : { (const juce::Component*) instrumentWindow.get(), (const juce::Component*) midiEditorWindow.get() })
        if (window != nullptr && (window == component || window->isParentOf (component)))
            return true;

    return false;
}

void RecordStudio::openMidiEditor()
{
    if (recording)
        return;

    if (midiEditorWindow != nullptr)
    {
        midiEditorWindow->toFront (true);
        return;
    }

    if (currentItemId != groovanaTrackId)
        selectMidiPart();

    listenLive = true;
    applyListenMode();

    auto& engine = getEngine();
    std::vector<drums::Event> events;
    const auto& midi = track().midi;

    if (midi.isNotEmpty() && juce::File::isAbsolutePath (midi) && juce::File (midi).existsAsFile())
        events = readMidiFile (juce::File (midi));

    const bool pianoRoll = isInstrumentTrack();
    const auto name = instrumentDisplayName();
    juce::Component::SafePointer<RecordStudio> safe (this);

    // The editor lives in a window this studio owns, so its callbacks never outlive the studio;
    // only the close is posted, as it deletes the window the call comes from.
    auto editor = std::make_unique<DrumEditor> (
        engine, events, song.bpm, song.beatsPerBar, song.clickOffsetMs / 1000.0, juce::jmax (engine.getLength(), 60.0), [this] (const DrumEditor::Events& edited)
        {
            if (auto* host = getEngine().getDrumHost(); host != nullptr && host->isLoaded())
                host->setPattern (std::make_shared<const std::vector<drums::Event>> (edited)); },
        [this] (const DrumEditor::Events& edited, const juce::String& label)
        { saveMidiVersion (edited, label); },
        [safe] (bool)
        {
            juce::MessageManager::callAsync ([safe]
                                             {
                                                 if (safe == nullptr)
                                                     return;

                                                 // Unsaved edits stop sounding: the part plays as saved.
                                                 safe->closeMidiEditorWindow();
                                                 safe->reloadPatternFromMidi(); });
        },
        pianoRoll,
        name);

    const auto title = pianoRoll ? "Editar notas (piano roll) - " + name : juce::String ("Editar bateria (MIDI)");
    auto window = std::make_unique<DrumEditorWindow> (title, std::move (editor), windowArea());
    window->setVisible (true);
    window->place();
    window->toFront (true);

    if (auto* content = window->getEditor())
    {
        content->grabKeyboardFocus();
        midiEditor = content;
    }

    midiEditorWindow = std::move (window);

    auto* host = engine.getDrumHost();
    const bool hostLoaded = host != nullptr && host->isLoaded();

    if (pianoRoll && ! ownInstrumentLoaded())
        statusText = "Dica: abra o " + name + utf8 (u8" (botão lá em cima) para ouvir as notas enquanto edita.");
    else if (! pianoRoll && ! hostLoaded)
        statusText = utf8 (u8"Dica: abra o Groovana (botão lá em cima) para ouvir a bateria enquanto edita.");
}

} // namespace tra
