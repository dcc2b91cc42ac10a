// The editor window's header and second-row actions: the folders menu and its two folder
// choosers, opening and saving presets, the standalone program's audio and MIDI settings, the
// effects folder and the hi-hat pedal window. Folders open only when they exist, through the
// desktop layer (one value, no shell).
#include "common/util/MessageBox.h"
#include "groovana/editor/MainComponent.h"

#include "common/platform/DesktopOpen.h"
#include "groovana/editor/EditorPalette.h"
#include "groovana/editor/HiHatPanel.h"
#include "groovana/editor/StandaloneHost.h"
#include "groovana/engine/DrumEngine.h"
#include "groovana/engine/MachineSettings.h"
#include "groovana/engine/PresetState.h"
#include "groovana/engine/Session.h"
#include "groovana/plugin/GroovanaProcessor.h"
#include "groovana/remote/RemoteDialog.h"

namespace groovana
{

namespace
{
juce::String utf8 (const char* text)
{
    return juce::String::fromUTF8 (text);
}

/** Opens a folder in the file manager, only when it exists as a folder. */
void openFolder (const juce::File& folder)
{
    if (folder != juce::File() && folder.isDirectory())
        common::openInDesktop (folder.getFullPathName());
}

/** The framework's device selector in a page of a fixed size. The selector makes itself as
        tall as its controls at each change of the device (a dialog around it alone would shrink to
        that, and a device opened later would find it too short) and gives its MIDI input list
        what its current height leaves: here it lays out against the page's height every time,
        and the page scrolls when a device brings more controls than fit. */
class DeviceSettingsPage : public juce::Component
{
public:
    static constexpr int width = 560, height = 520;

    explicit DeviceSettingsPage (juce::AudioDeviceManager& manager) :
        selector (manager, height)
    {
        viewport.setViewedComponent (&selector, false);
        viewport.setScrollBarsShown (true, false);
        addAndMakeVisible (viewport);
        setSize (width, height);
    }

    void resized() override
    {
        viewport.setBounds (getLocalBounds());
        selector.setBounds (0, 0, viewport.getMaximumVisibleWidth(), getHeight());
    }

private:
    struct Selector : public juce::AudioDeviceSelectorComponent
    {
        Selector (juce::AudioDeviceManager& manager, int room) :
            juce::AudioDeviceSelectorComponent (manager, 0, 0, 2, 2, true, true, false, false), layoutHeight (room)
        {
        }

        void resized() override
        {
            if (inLayout)
                return; // the size changes the layout itself makes
            const juce::ScopedValueSetter<bool> guard (inLayout, true);
            setSize (getWidth(), juce::jmax (getHeight(), layoutHeight));
            juce::AudioDeviceSelectorComponent::resized(); // ends as tall as its controls
        }

        const int layoutHeight;
        bool inLayout = false;
    };

    Selector selector;
    juce::Viewport viewport; // declared after the selector: it lets go of it first
};

juce::DialogWindow* launchDialog (juce::Component* content, const juce::String& title, juce::uint32 background, juce::Component* near)
{
    juce::DialogWindow::LaunchOptions options;
    options.dialogTitle = title;
    options.dialogBackgroundColour = juce::Colour (background);
    options.content.setOwned (content);
    options.componentToCentreAround = near;
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = false;

    // The window is sized around its content before it takes the native title bar, and
    // then gives the content its frame's place too: the content asks for its size again.
    const auto size = content->getBounds().withZeroOrigin();
    auto* window = options.launchAsync();
    if (window != nullptr && content->getBounds().withZeroOrigin() != size)
        content->setSize (size.getWidth(), size.getHeight());
    return window;
}
} // namespace

//==============================================================================
juce::PopupMenu MainComponent::buildFoldersMenu() const
{
    const auto& current = session.getCurrentSelection();
    const juce::File kitFolder = current.kitFolder.isNotEmpty() ? juce::File (current.kitFolder) : juce::File();

    juce::PopupMenu menu;
    menu.addItem (1, utf8 (u8"Áudios (kits e percussão)"));
    menu.addItem (2, "Kit em uso: " + (current.kitName.isNotEmpty() ? current.kitName : juce::String ("nenhum")), kitFolder != juce::File() && kitFolder.isDirectory());
    menu.addItem (7, "Efeitos");
    menu.addItem (5, "Loops (aba Loop)");
    menu.addItem (3, "Presets");
    menu.addSeparator();
    menu.addItem (4, utf8 (u8"Escolher outra pasta de áudios..."));
    menu.addItem (6, "Escolher outra pasta de presets...");
    return menu;
}

void MainComponent::openFoldersMenu()
{
    const auto kitFolder = session.getCurrentSelection().kitFolder;
    buildFoldersMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (foldersButton),
                                      [safe = juce::Component::SafePointer<MainComponent> (this), kitFolder] (int result)
                                      {
                                          if (safe != nullptr)
                                              safe->handleFoldersMenu (result, kitFolder);
                                      });
}

void MainComponent::handleFoldersMenu (int result, const juce::String& kitFolder)
{
    switch (result)
    {
        case 1:
            openFolder (audioFolder());
            break;
        case 2:
            openFolder (kitFolder.isNotEmpty() ? juce::File (kitFolder) : juce::File());
            break;
        case 7:
            effectsFolder().createDirectory();
            openFolder (effectsFolder());
            break;
        case 5:
            openFolder (loopsFolder());
            break;
        case 3:
            presetsFolder().createDirectory();
            openFolder (presetsFolder());
            break;
        case 4:
            launchChooser ("Escolha a pasta onde estão os seus áudios", audioFolder(), {}, juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories, [this] (const juce::File& f)
                           { audioFolderChosen (f); });
            break;
        case 6:
            launchChooser ("Escolha a pasta dos presets", presetsFolder(), {}, juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories, [this] (const juce::File& f)
                           { presetsFolderChosen (f); });
            break;
        default:
            break;
    }
}

void MainComponent::launchChooser (const juce::String& title, const juce::File& start, const juce::String& patterns, int chooserFlags, std::function<void (const juce::File&)> onResult)
{
    fileChooser = std::make_unique<juce::FileChooser> (title, start, patterns, true);
    fileChooser->launchAsync (chooserFlags, [safe = juce::Component::SafePointer<MainComponent> (this), onResult] (const juce::FileChooser& chooser)
                              {
        if (safe != nullptr)
            onResult (chooser.getResult()); });
}

void MainComponent::audioFolderChosen (const juce::File& folder)
{
    if (! folder.isDirectory())
        return;

    const auto old = session.getCurrentSelection();
    setConfiguredAudioFolder (folder.getFullPathName());
    prepareAudioFolder();

    for (int pad = 0; pad < numPieces; ++pad)
    {
        const auto custom = session.getPadCustomSamplePath (pad);
        if (custom.isNotEmpty() && (isWithinFolder (custom, old.kitFolder) || isWithinFolder (custom, old.categoryFolder)))
            session.clearPadCustomSample (pad);
    }

    session.rescanFolders();
    session.loadSelection (session.resolveSelection (old.kitName, old.categoryName), Session::groupReloadAll);
    session.refreshStateCache();
    processor.saveMachineSettings();
}

void MainComponent::presetsFolderChosen (const juce::File& folder)
{
    if (! folder.isDirectory())
        return;

    setPresetsFolderOverride (folder.getFullPathName());
    processor.saveMachineSettings();
}

void MainComponent::openEffectsFolder()
{
    effectsFolder().createDirectory();
    openFolder (effectsFolder());
}

//==============================================================================
void MainComponent::openPreset()
{
    launchChooser ("Abrir preset", presetsFolder(), "*.groovana", juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles, [this] (const juce::File& f)
                   { presetChosen (f); });
}

void MainComponent::presetChosen (const juce::File& file)
{
    PresetState state;
    if (file == juce::File() || ! readPresetFile (file, state))
        return;

    state.presetName = file.getFileNameWithoutExtension();
    const auto& current = session.getCurrentSelection();
    const bool reload = state.kit != current.kitName || state.categoria != current.categoryName;
    session.applyState (state, reload);
}

juce::File MainComponent::proposedPresetFile() const
{
    const auto name = session.getPresetName().isNotEmpty() ? session.getPresetName() : juce::String ("Meu preset");
    return presetsFolder().getChildFile (name + ".groovana");
}

void MainComponent::savePreset()
{
    presetsFolder().createDirectory();

    // The chooser's own overwrite question is about the name as typed; the extension is forced
    // afterwards, so an existing file of the forced name is asked about separately.
    launchChooser ("Salvar preset", proposedPresetFile(), "*.groovana", juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles | juce::FileBrowserComponent::warnAboutOverwriting, [this] (const juce::File& f)
                   { presetSaveChosen (f); });
}

juce::File MainComponent::presetTargetFor (const juce::File& chosen)
{
    return chosen == juce::File() ? chosen : chosen.withFileExtension (".groovana");
}

void MainComponent::presetSaveChosen (const juce::File& chosen)
{
    if (chosen == juce::File())
        return;

    const auto target = presetTargetFor (chosen);
    if (target != chosen && target.existsAsFile())
    {
        const auto options = juce::MessageBoxOptions()
                                 .withIconType (juce::MessageBoxIconType::QuestionIcon)
                                 .withTitle ("Preset")
                                 .withMessage (utf8 (u8"Já existe um preset com o nome \"") + target.getFileName() + utf8 (u8"\". Substituir?"))
                                 .withButton ("Substituir")
                                 .withButton ("Cancelar")
                                 .withAssociatedComponent (this);
        juce::AlertWindow::showAsync (options, [safe = juce::Component::SafePointer<MainComponent> (this), target] (int button)
                                      {
            if (safe != nullptr && button == 1)
                safe->writePresetTo (target); });
        return;
    }

    writePresetTo (target);
}

void MainComponent::writePresetTo (const juce::File& target)
{
    auto state = session.snapshotState();
    state.presetName = target.getFileNameWithoutExtension();

    if (! writePresetFile (state, target))
    {
        common::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Preset", utf8 (u8"Não foi possível salvar o preset."));
        return;
    }

    session.setPresetName (state.presetName);
    session.refreshStateCache();
}

//==============================================================================
void MainComponent::openAudioMidiSettings()
{
    if (! isStandaloneProgram())
        return;

    auto* page = new DeviceSettingsPage (getStandaloneHost()->deviceManager);
    if (auto* window = launchDialog (page, utf8 (u8"Configurações de Áudio e MIDI"), EditorColours::band, this))
        audioMidiWindows.add (window); // deleted with the editor, before the holder's device manager goes
}

void MainComponent::openHiHatWindow()
{
    if (hiHatWindow != nullptr)
    {
        hiHatWindow->toFront (true);
        return;
    }

    auto* panel = new HiHatPanel (engine);
    panel->onChange = [this]
    { processor.saveMachineSettings(); };
    hiHatWindow = launchDialog (panel, "Pedal do chimbal", EditorColours::band, this);
}

void MainComponent::openPhoneRemoteWindow()
{
    if (phoneWindow != nullptr)
    {
        phoneWindow->toFront (true);
        return;
    }

    phoneWindow = launchDialog (new RemoteDialog (processor.getRemote()), "Celular", EditorColours::background, this);
}

} // namespace groovana
