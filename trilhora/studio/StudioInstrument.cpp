// The instrument part of a track in the studio: which instrument plays the MIDI (the drum
// machine or a VST3 bundle), loading it into the engine's one host with its saved state, its
// window, the instrument menu, the pattern it plays along, recording MIDI into versions of the
// part, and rendering the part to a generated audio sub-track.
#include "trilhora/studio/RecordStudio.h"
#include "trilhora/studio/midi/DrumEditor.h"

#include "common/platform/DesktopOpen.h"
#include "trilhora/audio/AudioEngine.h"
#include "trilhora/audio/GroovanaHost.h"
#include "trilhora/audio/MidiPartFile.h"
#include "trilhora/model/Helpers.h"
#include "trilhora/ui/Dialogs.h"
#include "trilhora/ui/Palette.h"
#include "trilhora/ui/ProgressTask.h"
#include "trilhora/ui/SettingsKeys.h"

namespace tra
{

// Set on each GroovanaWindow as it is built, so that code holding only a juce::Component can
// recognise the instrument's window by its properties, without knowing the class, which is local
// to this file.
const juce::Identifier groovanaWindowProperty ("vsGroovanaWindow");

namespace
{
const char* const defaultDownloadPage = "https://www.trilhora.com.br/groovana";

// An empty path stands for the drum machine, so two empty paths match and an empty one never
// matches a real bundle. The early return also keeps empty text out of juce::File. Real paths are
// compared in full and without regard to case, so "C:/VST3/Synth.vst3" matches
// "c:/vst3/synth.vst3".
bool samePath (const juce::String& a, const juce::String& b)
{
    if (a.isEmpty() || b.isEmpty())
        return a.isEmpty() && b.isEmpty();

    return juce::File (a).getFullPathName().equalsIgnoreCase (juce::File (b).getFullPathName());
}

/** The instrument's window: the close button asks the studio to delete it. */
class GroovanaWindow : public juce::DocumentWindow
{
public:
    // The area is kept because place() runs more than once: right after the window is shown and
    // again from a timer.
    GroovanaWindow (const juce::String& title, juce::Rectangle<int> areaIn, std::function<void()> onCloseIn) :
        juce::DocumentWindow (title, Palette::background, juce::DocumentWindow::closeButton, true),
        area (areaIn), onClose (std::move (onCloseIn))
    {
        setUsingNativeTitleBar (true);
        getProperties().set (groovanaWindowProperty, true);
    }

    // The content is taken out while this class is still whole. A viewport or generic editor set
    // as owned content is deleted here, while a plug-in editor set as non-owned is only detached
    // and can be shown again in a later window.
    ~GroovanaWindow() override
    {
        onClose = nullptr;
        clearContentComponent();
    }

    // The window must not delete itself here: the callback is a member of it and is still running.
    // It only passes the request on, and openInstrument() supplies a callback that puts the
    // deletion off.
    void closeButtonPressed() override
    {
        if (onClose)
            onClose();
    }

    void place() { placeWindowInArea (*this, area); }

    juce::Rectangle<int> area;

private:
    std::function<void()> onClose;
};
} // namespace

// Decides how an editor of the given size is shown inside the area: at its own size if it fits,
// scaled down if it can resize, otherwise behind scroll bars. In an area of 1280 x 720 the room
// left is 1264 x 680, so an editor of 1000 x 600 gets the untouched default fit.
InstrumentEditorFit fitInstrumentEditor (int width, int height, bool resizable, juce::Rectangle<int> area, int scrollBarThickness)
{
    InstrumentEditorFit fit;
    const int availableWidth = area.getWidth() - 16;
    const int availableHeight = area.getHeight() - 40;

    if (width <= availableWidth && height <= availableHeight)
        return fit;

    if (resizable)
    {
        // The tighter of the two ratios wins. For 1600 x 900 in a room of 1264 x 680 they are 0.79
        // and 0.756, and 0.756 * 0.98 gives about 0.74. As one side is too big here, the result is
        // always below 1, which is how openInstrument() knows it has to scale. With the floor of
        // 0.5, a huge editor can still exceed the area.
        fit.scale = juce::jmax (0.5f, juce::jmin ((float) availableWidth / (float) juce::jmax (1, width), (float) availableHeight / (float) juce::jmax (1, height)) * 0.98f);
        return fit;
    }

    fit.scrolls = true;
    // The bar's thickness is added because a bar on one side takes room from the other. A fixed
    // editor of 1000 x 900 with bars of 8 gets a viewport of 1008 x 680: it scrolls vertically,
    // and its full width stays visible beside the bar.
    fit.viewportWidth = juce::jmin (availableWidth, width + scrollBarThickness);
    fit.viewportHeight = juce::jmin (availableHeight, height + scrollBarThickness);
    return fit;
}

//==============================================================================
juce::File RecordStudio::findGroovanaPlugin() const
{
    // Without a settings store the search gets an empty string, the same as when the user has
    // never chosen a path.
    const auto setting = settings() != nullptr ? settings()->getValue (settingsKeys::groovanaPath) : juce::String();
    return GroovanaHost::findDrumPlugin (setting);
}

juce::File RecordStudio::instrumentPath() const
{
    // An empty plugin field in the song means that the track plays through the drum machine.
    // trackIndex has to be a valid index, as it is not checked here.
    const auto& plugin = song.tracks[(size_t) trackIndex].plugin;
    return plugin.isNotEmpty() ? juce::File (plugin) : findGroovanaPlugin();
}

juce::String RecordStudio::instrumentDisplayName() const
{
    const auto& plugin = song.tracks[(size_t) trackIndex].plugin;

    if (plugin.isEmpty())
        return "Groovana";

    // The plug-in's own name can be asked for only while it is the one loaded. Until then the
    // bundle's file name stands in, "Kontakt 7" for "Kontakt 7.vst3", so the name shown may change
    // once the instrument is open.
    if (auto* host = context.engine->getDrumHost(); host != nullptr && host->isLoaded() && ! host->isDrumMachine() && samePath (host->getPluginPath(), plugin))
        return host->getPluginName();

    return juce::File (plugin).getFileNameWithoutExtension();
}

juce::File RecordStudio::instrumentStateFile (const juce::String& pluginPath) const
{
    // Both the track's id and the plug-in's name are in the file name, so each track keeps its own
    // sound and going back to an earlier instrument finds its state again. Track "t1" with
    // "Kontakt 7.vst3" gives "instrumento-t1-Kontakt 7.state". Characters that a file name can't
    // hold are removed.
    const auto name = "instrumento-" + song.tracks[(size_t) trackIndex].id + "-" + juce::File (pluginPath).getFileNameWithoutExtension() + ".state";
    return takeFolder().getChildFile (juce::File::createLegalFileName (name));
}

// The engine has a single host for all tracks, so a loaded plug-in may be another track's.
// Recording and rendering ask this first, so that the part isn't played by the wrong instrument.
bool RecordStudio::ownInstrumentLoaded() const
{
    auto* host = context.engine->getDrumHost();

    if (host == nullptr || ! host->isLoaded())
        return false;

    if (! isInstrumentTrack())
        return host->isDrumMachine();

    return ! host->isDrumMachine() && samePath (host->getPluginPath(), song.tracks[(size_t) trackIndex].plugin);
}

void RecordStudio::askForFile (const juce::String& title, const juce::File& start, const juce::String& pattern, std::function<void (const juce::File&)> answer)
{
    // When fileAsker is set it takes the place of the dialog and gets the same arguments, so the
    // callers' checks on the answer run either way.
    if (fileAsker)
    {
        fileAsker (title, start, pattern, std::move (answer));
        return;
    }

    // Bundles are folders on Linux: the chooser takes files and folders alike.
    auto chooser = std::make_shared<juce::FileChooser> (title, start, pattern);
    // The callback holds the shared pointer to its own chooser, which keeps the chooser alive
    // after this method returns; destroying it would close the dialog. On cancel the answer is an
    // empty File, which callers have to test for.
    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles | juce::FileBrowserComponent::canSelectDirectories,
                          [chooser, answer = std::move (answer)] (const juce::FileChooser& fc)
                          { answer (fc.getResult()); });
}

// Loads the track's instrument if needed and shows its window. False means that it could not be
// loaded and that the user has been told. Plug-in and window live separately: with the plug-in
// loaded but its window closed, loading is skipped and only a new window is built.
bool RecordStudio::openInstrument()
{
    auto& engine = getEngine();

    // There is room for one plug-in only, so a different one has to go first. This also drops its
    // window, or the next check would bring the wrong instrument to the front and report success.
    if (engine.hasDrumHost() && ! ownInstrumentLoaded())
        closeInstrument();

    if (instrumentWindow != nullptr)
    {
        instrumentWindow->toFront (true);
        return true;
    }

    if (! engine.hasDrumHost())
    {
        juce::String error;

        if (isInstrumentTrack())
        {
            // Loading blocks this thread, hence the wait cursor. It is taken away before the
            // result is looked at, so that it doesn't linger over the error message.
            juce::MouseCursor::showWaitCursor();
            const bool loaded = engine.loadDrumHost (juce::File (track().plugin), error, true);
            juce::MouseCursor::hideWaitCursor();

            if (! loaded)
            {
                showMessageBox ("Instrumento", error + utf8 (u8"\n\nEscolha outro em \"Instrumento\" (ou volte para o Groovana)."));
                return false;
            }

            juce::MemoryBlock state;

            // The state goes in before the editor is created. With no state file, or an empty one,
            // the plug-in keeps the sound it starts with.
            if (instrumentStateFile (track().plugin).loadFileAsData (state) && state.getSize() > 0)
                if (auto* plugin = engine.getDrumHost()->getPlugin())
                    plugin->setStateInformation (state.getData(), (int) state.getSize());
        }
        else
        {
            if (! engine.loadDrumHost (findGroovanaPlugin(), error, false))
            {
                // The question is asynchronous, so this call returns false at once even if the
                // user then finds the plug-in. In that case a second openInstrument() call, made
                // from the answer, does the opening.
                const auto options = juce::MessageBoxOptions()
                                         .withIconType (juce::MessageBoxIconType::WarningIcon)
                                         .withTitle ("Groovana")
                                         .withMessage (error + utf8 (u8"\n\nInstale o Groovana pela página de download (ou marque a "
                                                                     u8"opção de instalar o Groovana no instalador do TRILHORA)."))
                                         .withButton ("Baixar o Groovana")
                                         .withButton (utf8 (u8"Procurar o Groovana..."))
                                         .withButton ("Fechar");
                // The message box and the file chooser may both still be open when the studio is
                // deleted, so each callback checks this pointer before it touches a member.
                juce::Component::SafePointer<RecordStudio> safe (this);
                juce::AlertWindow::showAsync (options, [safe] (int result)
                                              {
                                                  if (safe == nullptr)
                                                      return;

                                                  // Buttons are numbered in the order they were added:
                                                  // 1 downloads and 2 browses. "Fechar" and a
                                                  // dismissed box match neither branch and do nothing.
                                                  if (result == 1)
                                                  {
                                                      auto* s = safe->settings();
                                                      common::openInDesktop (s != nullptr ? s->getValue (settingsKeys::groovanaDownloadUrl,
                                                                                                         defaultDownloadPage)
                                                                                          : juce::String (defaultDownloadPage));
                                                  }
                                                  else if (result == 2)
                                                  {
                                                      safe->askForFile (utf8 (u8"Onde está o Groovana.vst3?"),
                                                                        GroovanaHost::getDefaultDrumPluginPath().getParentDirectory(), "*.vst3",
                                                                        [safe] (const juce::File& chosen)
                                                                        {
                                                                            if (safe == nullptr || chosen == juce::File() || ! chosen.exists())
                                                                                return;

                                                                            // The chosen path reaches the retry below only
                                                                            // through this setting, which findGroovanaPlugin()
                                                                            // reads, so it has to be stored before
                                                                            // openInstrument() is called again.
                                                                            if (auto* s = safe->settings())
                                                                                s->setValue (settingsKeys::groovanaPath, chosen.getFullPathName());

                                                                            safe->openInstrument();
                                                                        });
                                                  } });
                return false;
            }

            // The drum machine's state is a single text in the settings, shared by all songs and
            // tracks, whereas other instruments have a state file per track.
            const auto state = settings() != nullptr ? settings()->getValue (settingsKeys::groovanaState) : juce::String();

            if (state.isNotEmpty())
                engine.getDrumHost()->setPluginStateText (state);
        }

        // A freshly loaded host has neither the track's part nor the current choice between live
        // MIDI and generated audio, so both are applied again. An instrument that was already
        // loaded skips this.
        reloadPatternFromMidi();
        applyListenMode();
    }

    auto* host = engine.getDrumHost();

    if (host != nullptr && host->getPlugin() != nullptr)
    {
        const auto area = windowArea();

        juce::Component::SafePointer<RecordStudio> safe (this);
        auto window = std::make_unique<GroovanaWindow> (host->isDrumMachine() ? juce::String ("Groovana") : host->getPluginName(), area, [safe]
                                                        {
                                                            if (safe == nullptr)
                                                                return;

                                                            // Deletion is posted to the message queue because
                                                            // this code runs inside the window's own
                                                            // closeButtonPressed(). The studio may vanish before
                                                            // the message arrives, hence the second check. Only
                                                            // the window goes: the plug-in stays loaded and
                                                            // keeps playing.
                                                            juce::MessageManager::callAsync ([safe]
                                                                                             {
                                                                                                 if (safe != nullptr)
                                                                                                 {
                                                                                                     safe->instrumentWindow.reset();
                                                                                                     safe->refreshInstrumentButtons();
                                                                                                 }
                                                                                             }); });

        juce::AudioProcessorEditor* editor = nullptr;
        {
            // The editor lock is held just for fetching or creating the editor and is released
            // before the window is put together.
            const juce::ScopedLock sl (host->getEditorLock());
            editor = host->getOrCreateEditor();
        }

        if (editor == nullptr)
        {
            // A plug-in without an editor of its own gets the framework's parameter list.
            window->setContentOwned (new juce::GenericAudioProcessorEditor (*host->getPlugin()), true);
            window->setResizable (true, false);
        }
        else
        {
            auto viewport = std::make_unique<juce::Viewport>();
            const auto fit = fitInstrumentEditor (editor->getWidth(), editor->getHeight(), editor->isResizable(), area, viewport->getScrollBarThickness());

            if (fit.scrolls)
            {
                // The false keeps the viewport from owning the editor, so closing the window
                // deletes the viewport alone. The host can then hand the same editor out again
                // through getOrCreateEditor().
                viewport->setViewedComponent (editor, false);
                viewport->setSize (fit.viewportWidth, fit.viewportHeight);
                window->setContentOwned (viewport.release(), true);
                window->setResizable (true, false);
            }
            else
            {
                // Scaling has to come before the editor is set as content, because the window
                // takes its size from the content at that moment.
                if (fit.scale < 1.0f)
                    editor->setScaleFactor (fit.scale);

                window->setContentNonOwned (editor, true);
                window->setResizable (fit.scale < 1.0f || editor->isResizable(), false);
            }
        }

        window->setVisible (true);
        window->place();
        window->toFront (true);
        instrumentWindow = std::move (window);

        // A plug-in may change its editor's size shortly after it is first shown, so the window is
        // placed once more. The timer looks instrumentWindow up when it fires, since the user may
        // have closed it by then. The cast holds because openInstrument() puts nothing but a
        // GroovanaWindow there.
        juce::Timer::callAfterDelay (400, [safe]
                                     {
            if (safe != nullptr && safe->instrumentWindow != nullptr)
                static_cast<GroovanaWindow*> (safe->instrumentWindow.get())->place(); });
    }

    refreshInstrumentButtons();
    return true;
}

// The order matters: the window goes first because it shows the plug-in's editor, then the state
// is read while the plug-in still exists, and only then is the host unloaded. With nothing loaded,
// just the window is closed.
void RecordStudio::closeInstrument()
{
    instrumentWindow.reset();
    auto& engine = getEngine();
    auto* host = engine.getDrumHost();

    if (host == nullptr || ! host->isLoaded())
        return;

    if (host->isDrumMachine())
    {
        if (auto* s = settings())
            s->setValue (settingsKeys::groovanaState, host->getPluginStateText());
    }
    else if (auto* plugin = host->getPlugin())
    {
        juce::MemoryBlock state;
        plugin->getStateInformation (state);

        // A plug-in that returns no data doesn't overwrite the state saved earlier.
        if (state.getSize() > 0)
        {
            // The file is named after the plug-in that is really loaded, not after the track's
            // plugin field, which may name a different one when closeInstrument() is called to
            // make room.
            const auto file = instrumentStateFile (host->getPluginPath());

            if (file.getParentDirectory().createDirectory())
                file.replaceWithData (state.getData(), state.getSize());
        }
    }

    engine.unloadDrumHost();
}

// Changes the track's instrument; an empty path chooses the drum machine. It is refused while
// recording, since it would unload the plug-in being recorded. Choosing the current instrument
// again changes nothing in the song but still opens its window.
void RecordStudio::setInstrument (const juce::String& path)
{
    if (recording)
        return;

    if (! samePath (path, track().plugin))
    {
        // Playback stops before the plug-in it uses is unloaded, and the old state is saved before
        // the field changes. handSongOn() comes last so that it passes on a song that already has
        // the new instrument.
        getEngine().stop();
        closeMidiEditorWindow();
        closeInstrument();
        track().plugin = path;

        handSongOn();
    }

    fillSubChooser();
    selectMidiPart();
    refreshInstrumentButtons();
    refreshControls();

    if (openInstrument() && isInstrumentTrack())
        statusText = instrumentDisplayName() + " aberto. Escolha o som na janela dele e grave tocando o teclado MIDI (R).";
}

juce::File RecordStudio::getInstrumentScanFolder() const
{
    // A folder set in instrumentScanFolder wins; otherwise the folder that holds the drum
    // machine's default bundle is used.
    return instrumentScanFolder != juce::File() ? instrumentScanFolder : GroovanaHost::getDefaultDrumPluginPath().getParentDirectory();
}

// Looks one folder deep: "Synth.vst3" and "Maker/Synth.vst3" are found, "Maker/Sub/Synth.vst3" is
// not. The extension is tested before the folder check because a bundle may itself be a folder,
// and must then be listed rather than searched.
juce::Array<juce::File> RecordStudio::scanInstruments() const
{
    juce::Array<juce::File> found;

    for (const auto& child : getInstrumentScanFolder().findChildFiles (juce::File::findFilesAndDirectories, false))
    {
        if (child.hasFileExtension ("vst3"))
            found.add (child);
        else if (child.isDirectory())
            found.addArray (child.findChildFiles (juce::File::findFilesAndDirectories, false, "*.vst3"));
    }

    // Only the file name counts for the order, so plug-ins from subfolders mix with those at the
    // top level.
    std::sort (found.begin(), found.end(), [] (const juce::File& a, const juce::File& b)
               { return a.getFileName().compareIgnoreCase (b.getFileName()) < 0; });
    return found;
}

// The item numbers are a contract with instrumentMenuChosen(): 1 is the drum machine, 2 a disabled
// note, 3 the file chooser, and 100 upwards the candidates.
juce::PopupMenu RecordStudio::buildInstrumentMenu (const juce::Array<juce::File>& candidates) const
{
    juce::PopupMenu menu;
    menu.addSectionHeader ("INSTRUMENTO DA FAIXA (toca o MIDI)");
    menu.addItem (1, "Groovana (bateria virtual)", true, ! isInstrumentTrack());
    menu.addSeparator();

    for (int i = 0; i < candidates.size(); ++i)
    {
        const auto name = candidates[i].getFileNameWithoutExtension();

        // The drum machine already has item 1, so its bundle is left out here. The number still
        // comes from the position in the full list: with Groovana at 0 and Kontakt 7 at 1, Kontakt
        // 7 is item 101 and maps back to candidates[1].
        if (! name.equalsIgnoreCase ("Groovana"))
            menu.addItem (100 + i, name, true, samePath (candidates[i].getFullPathName(), song.tracks[(size_t) trackIndex].plugin));
    }

    if (candidates.isEmpty())
        menu.addItem (2, "(nenhum VST3 em " + getInstrumentScanFolder().getFullPathName() + ")", false);

    menu.addSeparator();
    menu.addItem (3, "Procurar outro instrumento (.vst3)...");
    return menu;
}

void RecordStudio::showInstrumentMenu()
{
    if (recording)
        return;

    // The same list builds the menu and goes along to the answer, because item numbers are
    // positions in it. Scanning again later could shift them if a plug-in were installed
    // meanwhile.
    const auto candidates = scanInstruments();
    auto menu = buildInstrumentMenu (candidates);
    juce::Component::SafePointer<RecordStudio> safe (this);
    // The menu can outlast the studio, so its callback takes a copy of the flag and looks at that
    // before the component pointer.
    auto flag = alive;
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&instrumentButton), [safe, flag, candidates] (int item)
                        {
                            if (flag->load() && safe != nullptr)
                                safe->instrumentMenuChosen (item, candidates); });
}

// Dismissing the menu gives 0, which matches no branch, so the instrument stays as it is.
void RecordStudio::instrumentMenuChosen (int item, const juce::Array<juce::File>& candidates)
{
    if (item == 1)
    {
        setInstrument ({});
    }
    else if (item == 3)
    {
        juce::Component::SafePointer<RecordStudio> safe (this);
        auto flag = alive;
        askForFile ("Escolha o instrumento VST3 (ex.: Kontakt 7.vst3)", getInstrumentScanFolder(), "*.vst3", [safe, flag] (const juce::File& chosen)
                    {
                        // The extension is checked here because the chooser also lets the user
                        // pick folders, and an ordinary folder is not a bundle.
                        if (! flag->load() || safe == nullptr || chosen == juce::File() || ! chosen.exists()
                            || ! chosen.hasFileExtension ("vst3"))
                            return;

                        // The drum machine's own bundle is the Groovana choice, as in the menu: loaded
                        // as another instrument it would never count as the track's own.
                        if (chosen.getFileNameWithoutExtension().equalsIgnoreCase ("Groovana"))
                            safe->setInstrument ({});
                        else
                            safe->setInstrument (chosen.getFullPathName()); });
    }
    else if (item >= 100 && item - 100 < candidates.size())
    {
        setInstrument (candidates[item - 100].getFullPathName());
    }
}

// Rebuilds the button texts from the current state of track and host. Nothing updates them by
// itself, so it has to run after each change of instrument, window or listening mode.
void RecordStudio::refreshInstrumentButtons()
{
    const auto name = instrumentDisplayName();
    auto* host = context.engine->getDrumHost();
    const bool loaded = host != nullptr && host->isLoaded() && ownInstrumentLoaded();
    instrumentButton.setButtonText ("Instrumento: " + name + utf8 (u8" ▾"));

    if (isInstrumentTrack())
    {
        instrumentWindowButton.setButtonText (name + (loaded ? ": ligado (abrir)" : " (abrir)"));
        instrumentWindowButton.setTooltip (utf8 (u8"Abre a janela do instrumento desta faixa para escolher o som. Toque no teclado "
                                                 u8"MIDI; R grava o MIDI e \"Gerar áudio\" cria a sub-faixa que toca no Palco."));
        renderButton.setButtonText (utf8 (u8"Gerar áudio do instrumento"));
    }
    else
    {
        instrumentWindowButton.setButtonText (loaded ? "Groovana: ligado (abrir)" : "Groovana (bateria virtual)");

        if (loaded)
        {
            juce::StringArray inputs;

            // The list of MIDI inputs is taken at this moment; a keyboard plugged in later appears
            // in the tooltip after the next refresh.
            for (const auto& info : context.engine->getEnabledMidiInputs())
                inputs.add (info.name);

            instrumentWindowButton.setTooltip (utf8 (u8"O Groovana está tocando junto (acompanha o BPM da música).\nEntradas MIDI: ") + (inputs.isEmpty() ? utf8 (u8"nenhuma conectada (use os pads na tela do Groovana)")
                                                                                                                                                          : inputs.joinIntoString (", ")));
        }
        else
            instrumentWindowButton.setTooltip (utf8 (u8"Abre o Groovana para tocar com a bateria eletrônica, pads ou teclado MIDI, "
                                                     u8"acompanhando o BPM e o compasso da música."));

        renderButton.setButtonText (utf8 (u8"Gerar áudio da bateria"));
    }

    bool generated = false;

    for (const auto& sub : song.tracks[(size_t) trackIndex].subs)
        generated = generated || isGeneratedFile (sub);

    listenButton.setButtonText (listenLive ? "Ouvindo: MIDI ao vivo (" + name + ")" : utf8 (u8"Ouvindo: áudio gerado"));

    // The button's visibility is touched only while the MIDI part is the selected item; for other
    // items it is left as it was. With no generated audio there is nothing to switch to, so the
    // button is hidden.
    if (currentItemId == groovanaTrackId)
        listenButton.setVisible (generated);
}

// Gives the host the track's part as it is on disk, to play along. It has to be called whenever
// the track's midi path changes or a new host is loaded.
void RecordStudio::reloadPatternFromMidi()
{
    auto* host = getEngine().getDrumHost();

    if (host == nullptr || ! host->isLoaded())
        return;

    const auto& midi = song.tracks[(size_t) trackIndex].midi;

    // The absolute-path test comes before the File is built, as juce::File expects absolute paths.
    // An empty, relative or missing file clears the pattern, so the notes of an earlier part don't
    // go on playing. A new const vector is made each time instead of changing the one the host
    // has.
    if (midi.isNotEmpty() && juce::File::isAbsolutePath (midi) && juce::File (midi).existsAsFile())
        host->setPattern (std::make_shared<const std::vector<drums::Event>> (readMidiFile (juce::File (midi))));
    else
        host->setPattern (nullptr);
}

//==============================================================================
// MIDI recording

void RecordStudio::startMidiRecording()
{
    if (recording)
        return;

    // If the instrument has to be opened first and that succeeds, recording carries straight on;
    // if it fails, openInstrument() has already shown why.
    if (! ownInstrumentLoaded() && ! openInstrument())
        return;

    auto& engine = getEngine();
    auto* host = engine.getDrumHost();

    if (host == nullptr || ! host->isLoaded())
        return;

    stopEffectsPreview();
    // The position is read before the engine stops, then moved to a bar by snapToBar(), so that
    // the take, the timeline and the later replacement all begin at the same point.
    const double start = snapToBar (engine.getPosition());
    engine.stop();
    engine.seek (start);
    // Live listening mutes the generated audio, which would otherwise sound together with what is
    // being played now.
    listenLive = true;
    applyListenMode();

    int latency = 0;

    // Without an audio device the latency stays 0, and a negative value from a driver is raised to
    // 0.
    if (auto* device = engine.getDeviceManager().getCurrentAudioDevice())
        latency = juce::jmax (0, device->getInputLatencyInSamples());

    // The host starts capturing before engine.play() further down, so the first notes of the take
    // aren't lost.
    host->startMidiRecording (latency);
    // recording blocks changing the instrument, rendering and starting a second take, while
    // midiRecording tells that this take is MIDI.
    recording = midiRecording = true;
    midiTakeStart = start;
    timeline.setRecording (true, start);

    if (isInstrumentTrack())
        statusText = "GRAVANDO O MIDI (" + instrumentDisplayName() + ") a partir de " + formatTime (start) + utf8 (u8"  -  toque no teclado MIDI. R, Espaço ou PARAR para terminar.");
    else
        statusText = "GRAVANDO A BATERIA (MIDI) a partir de " + formatTime (start) + utf8 (u8"  -  toque nos pads / bateria eletrônica. R, Espaço ou PARAR para terminar.");

    updateRecordButton();
    engine.play();
    reloadPatternFromMidi();
}

// Ends a take: captured events are turned from seconds into beats, merged into the existing part
// over the recorded range, and saved as a new version. The stop position is read first because it
// marks the end of that range.
void RecordStudio::finishMidiTake()
{
    auto& engine = getEngine();
    const double stopTime = engine.getPosition();
    midiRecording = false;
    std::vector<drums::Event> captured;

    if (auto* host = engine.getDrumHost())
    {
        host->stopMidiRecording();
        host->takeRecordedEvents (captured);
    }

    const double offset = song.clickOffsetMs / 1000.0;
    const auto taken = drums::eventsSecondsToBeats (captured, song.bpm, offset);
    const int notes = drums::countNoteOns (taken);

    // A take without notes saves nothing, so the old part survives even inside the range that was
    // recorded over.
    if (notes == 0)
    {
        statusText = utf8 (u8"Nenhuma nota gravada (a gravação começa depois da contagem).");
        reloadPatternFromMidi();
        return;
    }

    std::vector<drums::Event> existing;
    const auto& midi = track().midi;

    if (midi.isNotEmpty() && juce::File::isAbsolutePath (midi) && juce::File (midi).existsAsFile())
        existing = readMidiFile (juce::File (midi));

    // The punch range goes to beats as the events did, so like is compared with like.
    const double fromBeats = (midiTakeStart - offset) * song.bpm / 60.0;
    // At 120 BPM with an offset of 500 ms, a take from 4.5 s to 8.5 s covers beats 8 to 16: (4.5 -
    // 0.5) * 120 / 60 = 8. The old part's events in that range give way to the new ones, and the
    // rest stays.
    const double toBeats = (stopTime - offset) * song.bpm / 60.0;
    const auto merged = drums::replaceEventsInRange (existing, taken, fromBeats, toBeats);

    const auto label = juce::String (isInstrumentTrack() ? "MIDI " : "Bateria ") + formatTime (midiTakeStart) + " a " + formatTime (stopTime) + " (" + juce::String (notes) + (notes == 1 ? " nota)" : " notas)");

    // If saving fails, the track keeps its old part and saveMidiVersion() has already shown the
    // message, so the position and the status stay untouched.
    if (saveMidiVersion (merged, label))
    {
        engine.seek (midiTakeStart);
        statusText = "Gravado: " + juce::String (notes) + utf8 (u8" notas.  Espaço para ouvir (o ") + instrumentDisplayName() + utf8 (u8" toca o que você gravou). Não gostou? Desfazer (Ctrl+Z) ou grave de novo por cima.");
    }
}

// Writes the events to a file, adds it to the MIDI part's versions and makes it the current one.
// Earlier entries stay in the list so that they can be chosen again.
bool RecordStudio::saveMidiVersion (const std::vector<drums::Event>& events, const juce::String& label)
{
    auto& t = track();
    const auto file = nextMidiVersionFile (takeFolder(), toUpperPortuguese (t.name));

    // The file is written before anything in the song changes, so after a failure the track still
    // points at its previous part.
    if (! file.getParentDirectory().createDirectory() || ! writeMidiFile (events, song.bpm, song.beatsPerBar, song.beatUnit, file))
    {
        showMessageBox ("Bateria", utf8 (u8"Não foi possível salvar a bateria (espaço em disco ou permissão da pasta)."));
        return false;
    }

    recordedFiles.addIfNotAlreadyThere (file.getFullPathName());
    auto& list = versions[groovanaTrackId];

    // On the first change the list is still empty, so the file the track came with is entered
    // ahead of the new one; otherwise there would be no entry to go back to.
    if (list.empty() && t.midi.isNotEmpty() && juce::File::isAbsolutePath (t.midi) && juce::File (t.midi).existsAsFile())
        list.push_back ({ t.midi, "Original (antes de mudar)" });

    list.push_back ({ file.getFullPathName(), label });
    t.midi = file.getFullPathName();

    if (currentItemId == groovanaTrackId)
    {
        updateVersionsList();
        // The new version was just appended, so it is the last row. The list is refreshed only
        // when the MIDI part is the item on show.
        selectVersionRow ((int) list.size() - 1);
    }

    handSongOn();

    // Has to follow the change of t.midi, since the pattern is read from that path.
    reloadPatternFromMidi();
    refreshTimelineData();
    return true;
}

//==============================================================================
// Rendering to audio

void RecordStudio::renderMidiToAudio()
{
    if (recording)
        return;

    const auto title = utf8 (u8"Gerar áudio");
    std::vector<drums::Event> events;
    const auto& midi = track().midi;

    if (midi.isNotEmpty() && juce::File::isAbsolutePath (midi) && juce::File (midi).existsAsFile())
        events = readMidiFile (juce::File (midi));

    if (! ownInstrumentLoaded())
    {
        // Opening doesn't lead straight into rendering, because an instrument may go on loading
        // its sounds after its window appears and the result could be silent. The user is asked to
        // click again. If opening fails, openInstrument() has already explained it.
        if (openInstrument())
            showMessageBox (title, isInstrumentTrack() ? instrumentDisplayName() + utf8 (u8" foi aberto. Espere o som (biblioteca) terminar de carregar na janela dele e "
                                                                                         u8"clique em \"Gerar áudio do instrumento\" de novo.")
                                                       : utf8 (u8"O Groovana foi aberto. Confira o kit (os sons de cada peça) na janela dele e "
                                                               u8"clique em \"Gerar áudio da bateria\" de novo."));
        return;
    }

    // Rendering uses the events read from the file, so changes not yet saved in the editor would
    // be missing from the audio.
    if (auto* editor = midiEditor.getComponent(); editor != nullptr && editor->hasUnsavedChanges())
    {
        showMessageBox (title, utf8 (u8"Salve (ou descarte) as mudanças no editor da bateria antes de gerar o áudio."));
        return;
    }

    if (drums::countNoteOns (events) == 0)
    {
        showMessageBox (title, isInstrumentTrack() ? utf8 (u8"Ainda não há MIDI nesta faixa. Grave (●) tocando o teclado MIDI primeiro.") : utf8 (u8"Ainda não há bateria em MIDI nesta faixa. Grave (●) ou desenhe as notas no editor primeiro."));
        return;
    }

    const auto base = isInstrumentTrack() ? toUpperPortuguese (instrumentDisplayName() + " GERADA") : juce::String ("GROOVANA GERADA");
    const auto file = nextTakeFileName (takeFolder(), base);

    double last = 0.0;

    for (const auto& e : events)
        last = juce::jmax (last, e.time);

    // The limits apply to the length calculation alone and keep a zero or tiny tempo from giving
    // an endless file.
    const double bpm = juce::jlimit (20.0, 400.0, song.bpm);
    const double offset = song.clickOffsetMs / 1000.0;
    // The audio lasts at least as long as the song, plus 3 s in which the last sounds can fade.
    // With the last event at beat 64, 120 BPM and an offset of 0.5 s, the part ends at 32.5 s; in
    // a song of 30 s the file is 35.5 s long.
    const double length = juce::jmax (last * 60.0 / bpm + offset, getEngine().getLength()) + 3.0;

    juce::Component::SafePointer<RecordStudio> safe (this);

    // When renderer is set it does the work in place of the host, at once and on this thread, and
    // ends in the same onRenderFinished().
    if (renderer)
    {
        const float peak = renderer (events, length, file);
        onRenderFinished (file, peak);
        return;
    }

    GroovanaHost::Transport transport;
    transport.bpm = song.bpm;
    transport.beatsPerBar = song.beatsPerBar;
    transport.beatUnit = song.beatUnit;
    transport.offsetSeconds = offset;
    // The background task uses this pointer directly, so the plug-in must stay loaded until the
    // task ends. Everything else it needs is copied into the lambda, and the studio itself isn't
    // touched from that thread.
    auto* host = getEngine().getDrumHost();
    const auto taskTitle = isInstrumentTrack() ? utf8 (u8"Gerando o áudio do ") + instrumentDisplayName() + "..."
                                               : utf8 (u8"Gerando o áudio da bateria...");

    auto* task = new ProgressTask<float> (
        taskTitle,
        [host, events, transport, length, file] (ProgressTask<float>& self)
        {
            // Returning false from the progress callback is what tells the host to stop rendering
            // after "Cancelar".
            const float peak = host->renderToWav (events, transport, length, file, [&self] (double fraction)
                                                  {
                                                      self.setProgress (fraction);
                                                      return ! self.threadShouldExit(); });

            // The host answers -1 for a cancel and for a failure alike: only "Cancelar" is a cancel.
            return peak < 0.0f && ! self.threadShouldExit() ? renderFailed : peak;
        },
        [safe, file] (float peak)
        {
            if (safe != nullptr)
                safe->onRenderFinished (file, peak);
        });
    task->launchThread();
}

// Sorts the result by the peak: renderFailed or lower is a failure, any other negative value a
// cancel, and zero or more the loudest level reached. renderFailed therefore has to lie below the
// host's -1, or a cancel would be reported as a failure. Each unsuccessful outcome deletes the
// file and leaves the song unchanged.
void RecordStudio::onRenderFinished (const juce::File& file, float peak)
{
    if (peak <= renderFailed)
    {
        file.deleteFile();
        statusText.clear();
        showMessageBox (utf8 (u8"Gerar áudio"),
                        utf8 (u8"Não foi possível gravar o áudio gerado (espaço em disco ou permissão da pasta)."));
        return;
    }

    if (peak < 0.0f || ! file.existsAsFile())
    {
        file.deleteFile();
        statusText = utf8 (u8"Geração do áudio cancelada.");
        return;
    }

    // A peak of 0.00001 is -100 dB, so anything below counts as silence. Such a file isn't added,
    // as the sub-track would play nothing and an earlier good one would be replaced.
    if (peak < 0.00001f)
    {
        file.deleteFile();
        showMessageBox (utf8 (u8"Gerar áudio"),
                        isInstrumentTrack()
                            ? instrumentDisplayName() + utf8 (u8" não tocou nenhum som.\n\nConfira na janela dele se o som (biblioteca) está carregado e se "
                                                              u8"ele toca quando você aperta o teclado.")
                            : utf8 (u8"O Groovana não tocou nenhum som.\n\nConfira na janela do Groovana se o kit tem os sons "
                                    u8"(samples) nas pastas das peças."));
        return;
    }

    auto& t = track();
    Sub* generated = nullptr;

    // The first generated sub-track is used again, so rendering repeatedly adds versions to it
    // instead of piling up sub-tracks.
    for (auto& sub : t.subs)
        if (generated == nullptr && isGeneratedFile (sub))
            generated = &sub;

    const int notes = drums::countNoteOns (t.midi.isNotEmpty() ? readMidiFile (juce::File (t.midi)) : std::vector<drums::Event>());
    const auto path = file.getFullPathName();
    recordedFiles.addIfNotAlreadyThere (path);

    if (generated == nullptr)
    {
        Sub sub;
        sub.id = createUniqueId();
        sub.name = isInstrumentTrack() ? toUpperPortuguese (instrumentDisplayName() + " (GERADA)") : juce::String ("GROOVANA (GERADA)");
        sub.file = path;
        t.subs.push_back (sub);
        versions[sub.id].push_back ({ path, "Gerada do MIDI (" + juce::String (notes) + " notas)" });
    }
    else
    {
        // The file it had stays listed, as "Anterior".
        auto& list = versions[generated->id];
        auto previous = std::find_if (list.begin(), list.end(), [generated] (const Version& v)
                                      { return v.file == generated->file; });

        // The old file may not be in the list yet, for example when no version was entered for
        // this sub-track before. It is then added, so that it can still be chosen.
        if (previous != list.end())
            previous->label = "Anterior";
        else if (generated->file.isNotEmpty())
            list.push_back ({ generated->file, "Anterior" });

        generated->file = path;
        list.push_back ({ path, "Gerada do MIDI (" + juce::String (notes) + " notas)" });
    }

    handSongOn();

    fillSubChooser();
    // The engine has to load the new file before it can be heard; the current position is passed
    // along so that playback doesn't jump.
    reloadMixAndSeek (getEngine().getPosition());
    // Must be cleared before applyListenMode(), which would otherwise mute the audio just
    // generated.
    listenLive = false;
    applyListenMode();
    refreshControls();
    statusText = utf8 (u8"Áudio gerado na sub-faixa (GERADA): é ela que toca no Palco. Você está ouvindo o áudio gerado; para "
                       u8"editar o MIDI, clique em \"Ouvindo\" para voltar ao MIDI ao vivo.");
}

void RecordStudio::applyListenMode()
{
    // The mute flags are set on a copy, so the choice of what to listen to never gets into the
    // song. In this mix the choice replaces the generated sub-track's own mute: it is silent with
    // live MIDI and audible otherwise, even if the song has it muted.
    auto mix = song;

    for (auto& sub : mix.tracks[(size_t) trackIndex].subs)
        if (isGeneratedFile (sub))
            sub.mute = listenLive;

    mixToEngine (mix);
    refreshInstrumentButtons();
}

void RecordStudio::toggleListenSource()
{
    listenLive = ! listenLive;
    applyListenMode();
}

} // namespace tra
