#include "groovana/standalone/GroovanaApplication.h"

#include "common/platform/DefaultAudioDevice.h"
#include "common/platform/DesktopOpen.h"
#include "common/util/MessageBox.h"

#include "groovana/editor/EditorPalette.h"
#include "groovana/engine/MachineSettings.h"
#include "groovana/plugin/GroovanaProcessor.h"
#include "groovana/standalone/DeviceSettings.h"
#include "groovana/standalone/WindowSizeHints.h"

#include "common/platform/DisplayCheck.h"

namespace groovana
{

namespace
{
// The drum machine started from the defaults: say why, and where the old file went.
void tellDamagedLastSession (const GroovanaProcessor& processor, juce::Component& window)
{
    const auto kept = processor.getKeptAsideLastSession();
    const auto file = lastSessionFile();
    const auto folder = file.getParentDirectory();
    auto message = juce::String::fromUTF8 (u8"O arquivo de configuração do Groovana (configuracao.json) não pôde ser lido, "
                                           u8"e o programa começou com a configuração padrão: kit, pads e volumes voltaram ao início.\n\n");

    if (kept != juce::File())
        message << juce::String::fromUTF8 (u8"Uma cópia do arquivo danificado foi guardada em:\n") << kept.getFullPathName();
    else
        message << juce::String::fromUTF8 (u8"Não foi possível guardar uma cópia; o arquivo danificado não será substituído:\n")
                << file.getFullPathName();

    const auto options = juce::MessageBoxOptions()
                             .withIconType (juce::MessageBoxIconType::WarningIcon)
                             .withTitle ("Groovana")
                             .withMessage (message)
                             .withButton ("Abrir pasta")
                             .withButton ("OK")
                             .withAssociatedComponent (&window);

    juce::AlertWindow::showAsync (options, [folder] (int result)
                                  {
                                      if (result == 1 && ! common::openInDesktop (folder.getFullPathName()))
                                          common::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Groovana",
                                                                       juce::String::fromUTF8 (u8"Não foi possível abrir a pasta. Ela fica em:\n\n")
                                                                           + folder.getFullPathName()); });
}
} // namespace

GroovanaApplication::MainWindow::MainWindow (const juce::String& title) :
    // Put on the desktop only once set up (initialise): each change of its title bar or of its
    // resizing on the desktop makes the native window again, the first ones shown at 128 x 128.
    juce::DocumentWindow (title, juce::Colour (EditorColours::background), juce::DocumentWindow::allButtons, false)
{
}

void GroovanaApplication::MainWindow::resized()
{
    juce::DocumentWindow::resized();
    sizeLimits.publishSoon();
}

void GroovanaApplication::MainWindow::moved()
{
    juce::DocumentWindow::moved();
    sizeLimits.publishSoon();
}

void GroovanaApplication::MainWindow::activeWindowStatusChanged()
{
    juce::DocumentWindow::activeWindowStatusChanged();
    sizeLimits.publishSoon(); // a tool window opened or closed over it
}

void GroovanaApplication::MainWindow::closeButtonPressed()
{
    if (auto* app = juce::JUCEApplicationBase::getInstance())
        app->systemRequestedQuit();
}

//==============================================================================
GroovanaApplication::~GroovanaApplication()
{
    deleteWindowAndHolder();
}

bool GroovanaApplication::moreThanOneInstanceAllowed()
{
#if JUCE_LINUX
    return true; // the framework's signal does not reach the running program here: SingleInstance does
#else
    return false;
#endif
}

void GroovanaApplication::initialise (const juce::String& commandLine)
{
    if (! common::checkDisplay (getApplicationName()))
    {
        setApplicationReturnValue (1);
        quit();
        return;
    }

#if JUCE_LINUX
    // The lock follows the settings folder: every start that would use these files meets it.
    instance = std::make_unique<common::SingleInstance> (configFolder(), common::SingleInstance::nameFor (configFolder(), "groovana"));
    if (! instance->becomePrimary ([this] (const juce::String& line)
                                   { anotherInstanceStarted (line); }))
    {
        instance->sendToRunningInstance (commandLine);
        instance = nullptr;
        quit();
        return;
    }
#endif

    std::unique_ptr<juce::PropertiesFile> settings;
    const bool hasSetup = createSettingsFile (settings);

    holder = std::make_unique<juce::StandalonePluginHolder> (settings.release(), true, juce::String(), nullptr, juce::Array<juce::StandalonePluginHolder::PluginInOuts>(), true);

    // No setup yet: the platform's usual type (JACK while a server runs, else ALSA), as Trilhora.
    if (! hasSetup)
        common::selectDefaultAudioDeviceType (holder->deviceManager, true);

    hostParts.reset (new StandaloneHost { holder->deviceManager, holder->player });
    setStandaloneHost (hostParts.get());

    juce::AudioProcessorEditor* editor = nullptr;
    {
        const juce::ScopedLock lock (holder->processor->getCallbackLock());
        editor = holder->processor->getActiveEditor();
        if (editor == nullptr)
            editor = holder->processor->createEditorIfNeeded();
    }
    editor->setResizable (true, false);

    mainWindow = std::make_unique<MainWindow> (getApplicationName() + " " + getApplicationVersion());
    mainWindow->setUsingNativeTitleBar (true);
    mainWindow->setContentOwned (editor, true);
    mainWindow->setResizable (true, false);
    mainWindow->setResizeLimits (1100, 700, 4000, 3000);
    mainWindow->centreWithSize (mainWindow->getWidth(), mainWindow->getHeight());
    mainWindow->addToDesktop();
    mainWindow->setVisible (true);
    publishSizeLimits (*mainWindow);
    editor->grabKeyboardFocus();

    if (const auto* processor = dynamic_cast<GroovanaProcessor*> (holder->processor.get()))
        if (processor->foundDamagedLastSession())
            tellDamagedLastSession (*processor, *mainWindow);

    // SIGTERM from a logout or a shutdown, SIGHUP, SIGINT: the same quit as the close button, so
    // the last session, the loop and the device setup are saved on the way out.
    quitSignals = std::make_unique<common::QuitSignals> ([] (int)
                                                         {
                                                             juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
                                                             if (auto* app = juce::JUCEApplicationBase::getInstance())
                                                                 app->systemRequestedQuit(); });
}

void GroovanaApplication::deleteWindowAndHolder()
{
    if (mainWindow != nullptr)
    {
        // The editor is deleted with the window: the processor must let go of it first.
        if (auto* editor = dynamic_cast<juce::AudioProcessorEditor*> (mainWindow->getContentComponent()))
            if (holder != nullptr && holder->processor != nullptr)
                holder->processor->editorBeingDeleted (editor);

        mainWindow->clearContentComponent();
        mainWindow = nullptr;
    }

    setStandaloneHost (nullptr);
    holder = nullptr; // saves the device setup, deletes the processor
    hostParts = nullptr;
}

void GroovanaApplication::shutdown()
{
    quitSignals = nullptr;
    deleteWindowAndHolder();
    instance = nullptr;
}

void GroovanaApplication::anotherInstanceStarted (const juce::String&)
{
    if (mainWindow != nullptr)
    {
        mainWindow->toFront (true);
        if (auto* content = mainWindow->getContentComponent())
            content->grabKeyboardFocus();
    }
}

void GroovanaApplication::systemRequestedQuit()
{
    quit();
}

} // namespace groovana

JUCE_CREATE_APPLICATION_DEFINE (groovana::GroovanaApplication)
