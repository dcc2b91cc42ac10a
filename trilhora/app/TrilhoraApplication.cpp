/*
 * Turns a command line into one of two runs and takes the program down again. The text is split
 * into tokens that decide the settings file and the batch mode; a batch run writes its output,
 * sets the exit code and quits, while an interactive run opens the audio device, then the window,
 * then listens for quit signals. Both runs share the settings store, which has to be configured
 * before its first use. A quit request goes through questions that are answered later by callback,
 * a quit signal skips them, and shutdown releases things in an order that lets the last settings
 * reach the disk.
 */
#include "trilhora/app/TrilhoraApplication.h"

#include "common/platform/DisplayCheck.h"
#include "common/platform/JackMessages.h"

#include "common/platform/FrameworkTexts.h"
#include "trilhora/app/ImageExport.h"
#include "trilhora/app/MainComponent.h"
#include "trilhora/app/SelfTest.h"
#include "trilhora/app/SettingsScreen.h"
#include "trilhora/app/Snapshots.h"
#include "trilhora/ui/Dialogs.h"
#include "trilhora/ui/LogoComponent.h"
#include "trilhora/ui/Palette.h"
#include "trilhora/ui/SettingsKeys.h"
#include "trilhora/update/UpdateCheck.h"

#include <iostream>

namespace tra
{

namespace
{
// These names are looked up as whole tokens, ignoring case. The first four also serve as the mode
// strings that batchModeOf returns and runBatchMode compares against.
const char* exportLogoOption = "--export-logo";
const char* listDevicesOption = "--list-devices";
const char* selfTestOption = "--selftest";
const char* snapshotsOption = "--snapshots";
const char* scaleOption = "--scale";

void reportError (const juce::String& message)
{
    std::cerr << "TRILHORA: " << message.toStdString() << std::endl;
}

/** Where the settings file lives: on Linux the user's configuration folder (XDG), elsewhere
    the framework's per-user application-data folder. */
juce::String settingsFolderName()
{
#if JUCE_LINUX || JUCE_BSD
    // On Linux PropertiesFile resolves the folder name against the home folder. An absolute path
    // replaces that base, so the file lands in the configuration folder and not in a folder
    // directly under home.
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile (TrilhoraApplication::applicationName)
        .getFullPathName();
#else
    return TrilhoraApplication::applicationName;
#endif
}
} // namespace

//==============================================================================
juce::StringArray tokeniseCommandLine (const juce::String& commandLine)
{
    juce::StringArray tokens;
    tokens.addTokens (commandLine, " \t\r\n", "\"");

    // addTokens groups by the quotes but leaves them in the token, so they are stripped here:
    // --snapshots "my shots" ends as the two tokens --snapshots and my shots.
    for (auto& token : tokens)
        token = token.unquoted();

    return tokens;
}

juce::String optionArgument (const juce::StringArray& tokens, const juce::String& option)
{
    const auto index = tokens.indexOf (option, false);
    // With the tokens --snapshots, out, --scale, 2 the option --scale is at index 2, and 3 < 4
    // gives "2". If --scale were the last token the bound would fail and the result would be
    // empty.
    return index >= 0 && index + 1 < tokens.size() ? tokens[index + 1] : juce::String();
}

juce::File optionPath (const juce::StringArray& tokens, const juce::String& option)
{
    const auto argument = optionArgument (tokens, option);
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    // getChildFile returns an absolute argument as it stands and resolves a relative one. No
    // argument means the working folder, which is where the image modes then write.
    return argument.isEmpty() ? cwd : cwd.getChildFile (argument);
}

float parseSnapshotScale (const juce::String& text)
{
    // Text without a leading number reads as 0 and is raised to 0.5, and "9" is lowered to 4. An
    // empty argument therefore gives 0.5, not the 1.0 that snapshotScale holds when --scale is
    // absent.
    return juce::jlimit (0.5f, 4.0f, text.trim().getFloatValue());
}

juce::String batchModeOf (const juce::StringArray& tokens)
{
    // The order of this list settles a command line with several modes: --snapshots a --selftest b
    // runs the self test. The constant is returned, not the user's spelling, so --SELFTEST still
    // compares equal in runBatchMode.
    for (auto* option : { exportLogoOption, listDevicesOption, selfTestOption, snapshotsOption })
        if (tokens.contains (option, false))
            return option;

    return {};
}

juce::PropertiesFile::Options settingsOptions (bool snapshotMode)
{
    juce::PropertiesFile::Options options;
    options.applicationName = TrilhoraApplication::applicationName;
    options.folderName = settingsFolderName();
    // A snapshot run gets a settings file of its own, so what it stores does not mix with the
    // user's settings.
    options.filenameSuffix = snapshotMode ? ".snapshot.settings" : ".settings";
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    // initialise passes this same delay to the OwnerOnlySettingsSaver.
    options.millisecondsBeforeSaving = 3000;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.processLock = nullptr;
    return options;
}

juce::String describeDeviceTypes (juce::OwnedArray<juce::AudioIODeviceType>& types)
{
    juce::String text;

    for (auto* type : types)
    {
        // A device type has to be scanned before it can be asked for its device names.
        type->scanForDevices();
        text << "== " << type->getTypeName() << "\n";

        // The argument false asks for output names; each name is then passed to createDevice as
        // the output, with no input.
        for (auto& name : type->getDeviceNames (false))
        {
            text << "  " << name;

            // The device is created to read its channel names, not opened, and is deleted before
            // the next one is made. If none can be created, the line keeps just the name.
            if (std::unique_ptr<juce::AudioIODevice> device { type->createDevice (name, {}) })
            {
                const auto channels = device->getOutputChannelNames();
                text << "  ->  " << channels.size() << " saidas: " << channels.joinIntoString (", ");
            }

            text << "\n";
        }
    }

    return text;
}

bool writeTextCrLf (const juce::File& file, const juce::String& text)
{
    if (file.isDirectory())
        return false;

    // Existing CR LF pairs are reduced to LF first, otherwise they would become CR CR LF.
    // "a\r\nb\n" turns into "a\nb\n" and then "a\r\nb\r\n".
    const auto crlf = text.replace ("\r\n", "\n").replace ("\n", "\r\n");
    // The temporary file sits next to the target, which keeps its old content until the final
    // replacement. On an early return the destructor removes the temporary file.
    juce::TemporaryFile temp (file, juce::TemporaryFile::useHiddenFile);

    {
        // The stream lives in its own block so that the file is closed before it is moved over the
        // target; Windows refuses to move an open file.
        juce::FileOutputStream out (temp.getFile());

        if (! out.openedOk())
            return false;

        out.writeText (crlf, false, false, nullptr);
        // Flushing before the status is read brings out errors that buffered writing would still
        // hide, such as a full disk.
        out.flush();

        if (out.getStatus().failed())
            return false;
    }

    return temp.overwriteTargetFileWithTemporary();
}

juce::StringArray exportLogoImages (const juce::File& folder)
{
    juce::StringArray failed;
    // Collects a failed name and carries on, so one unwritable image does not stop the others.
    const auto note = [&failed] (bool written, const char* name)
    {
        if (! written)
            failed.add (name);
    };

    // Without the icon drawable there is no icon to write; that counts as not written.
    note (writePng (renderAppIcon (512), folder.getChildFile ("icon.png")), "icon.png");

    LogoComponent logo (true);
    logo.setSize (1100, 200);
    // The canvas leaves an even margin around the logo: 50 + 1100 + 50 = 1200 wide and 40 + 200 +
    // 40 = 280 high, matching the origin set below.
    juce::Image image (juce::Image::ARGB, 1200, 280, true);

    {
        juce::Graphics g (image);
        g.fillAll (Palette::background);
        g.setOrigin (50, 40);
        logo.paintEntireComponent (g, false);
    }

    note (writePng (image, folder.getChildFile ("logo.png")), "logo.png");
    note (writeStoreImage (folder, 1080, 1080, 0.46f, true, true, "store-1x1-1080.png"), "store-1x1-1080.png");
    note (writeStoreImage (folder, 720, 1080, 0.62f, true, true, "store-2x3-720x1080.png"), "store-2x3-720x1080.png");
    note (writeStoreImage (folder, 300, 300, 0.72f, false, false, "store-icon-300.png"), "store-icon-300.png");
    return failed;
}

bool reportUnwrittenFiles (const juce::String& mode, const juce::File& folder, const juce::StringArray& names)
{
    // A bare name such as icon.png is printed with its full path inside folder; an absolute one is
    // printed unchanged.
    for (const auto& name : names)
        std::cerr << (mode + juce::String::fromUTF8 (u8": não foi possível gravar ") + (juce::File::isAbsolutePath (name) ? name : folder.getChildFile (name).getFullPathName())).toStdString()
                  << std::endl;

    return names.isEmpty();
}

//==============================================================================
TrilhoraApplication::TrilhoraApplication() = default;
// Defined here because the class holds a unique_ptr to MainWindow, which is still an incomplete
// type at that point in the header; deleting it needs the full definition.
TrilhoraApplication::~TrilhoraApplication() = default;

const juce::String TrilhoraApplication::getApplicationName()
{
    return applicationName;
}
const juce::String TrilhoraApplication::getApplicationVersion()
{
    return update::currentVersion;
}

bool TrilhoraApplication::moreThanOneInstanceAllowed()
{
#if JUCE_LINUX
    return true; // the framework's signal does not reach the running program here: common::SingleInstance does it
#else
    // Here the framework itself ends a second start and hands its command line to
    // anotherInstanceStarted in the running program.
    return false;
#endif
}

// quit() just asks the message loop to stop and then returns, so each early exit needs its own
// return. The framework still calls shutdown afterwards, which is why shutdown has to cope with
// members that were not created.
void TrilhoraApplication::initialise (const juce::String& commandLine)
{
    common::installPortugueseFrameworkTexts();
    common::sendJackMessagesTo (getCacheFolder().getChildFile ("trilhora.log"));
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);

    const auto tokens = tokeniseCommandLine (commandLine);
    const auto snapshotMode = tokens.contains (snapshotsOption, false);
    const auto options = settingsOptions (snapshotMode);
    const auto mode = batchModeOf (tokens);

    // Batch modes draw off screen; only the window needs a display.
    if (mode.isEmpty() && ! common::checkDisplay (applicationName))
    {
        setApplicationReturnValue (1);
        quit();
        return;
    }

#if JUCE_LINUX
    // A second interactive start hands its command line to the running program and ends. Batch
    // modes open no window and no audio device, so they run here even while the program is open.
    if (mode.isEmpty())
    {
        // The lock follows the library: every start that would open this library.json meets it.
        instance = std::make_unique<common::SingleInstance> (library.file.getParentDirectory(),
                                                             common::SingleInstance::nameFor (options.getDefaultFile().getParentDirectory()));

        if (! instance->becomePrimary ([this] (const juce::String& line)
                                       { anotherInstanceStarted (line); }))
        {
            // This exit comes before the settings store is configured, so a second start leaves
            // the settings file alone.
            instance->sendToRunningInstance (commandLine);
            instance = nullptr;
            quit();
            return;
        }
    }
#endif

    // The settings file holds the phone remote's access codes: every save of it, the delayed
    // one included, is made readable by its owner only (the framework's would not be).
    properties.setStorageParameters (common::withoutOwnDelayedSave (options));

    if (auto* settings = properties.getUserSettings())
        settingsSaver = std::make_unique<common::OwnerOnlySettingsSaver> (*settings, options.millisecondsBeforeSaving);

    if (auto* settings = properties.getUserSettings())
        update::setConfiguredAddresses (settings->getValue (update::serviceUrlKey),
                                        settings->getValue (update::downloadSiteKey));

    if (mode.isNotEmpty())
    {
        runBatchMode (mode, tokens);
        quit();
        return;
    }

    startInteractive();
}

void TrilhoraApplication::runBatchMode (const juce::String& mode, const juce::StringArray& tokens)
{
    setApplicationReturnValue (0);

    if (mode == exportLogoOption)
    {
        const auto folder = optionPath (tokens, exportLogoOption);

        if (! reportUnwrittenFiles (exportLogoOption, folder, exportLogoImages (folder)))
            setApplicationReturnValue (1);
        return;
    }

    if (mode == listDevicesOption || mode == selfTestOption)
    {
        const auto argument = optionArgument (tokens, mode);
        const auto file = optionPath (tokens, mode);

        // Both modes write a report file. Without an argument optionPath yields the working
        // folder, and a folder cannot take the text, so either case ends with exit code 1.
        if (argument.isEmpty() || file.isDirectory())
        {
            reportError (mode + juce::String::fromUTF8 (u8": informe o arquivo de saída (por exemplo: ") + mode + " relatorio.txt).");
            setApplicationReturnValue (1);
            return;
        }

        if (mode == listDevicesOption)
        {
            // The list is separate from the device manager's own and is owned by this block. The
            // engine has not been initialised in this mode, so the scan does not compete with a
            // device it holds open.
            juce::OwnedArray<juce::AudioIODeviceType> types;
            engine.getDeviceManager().createAudioDeviceTypes (types);

            if (! writeTextCrLf (file, describeDeviceTypes (types)))
            {
                reportError (juce::String::fromUTF8 (u8"não foi possível gravar ") + file.getFullPathName());
                setApplicationReturnValue (1);
            }
            return;
        }

        setApplicationReturnValue (runSelfTest (*this, file) ? 0 : 1);
        return;
    }

    // The mode left at this point is --snapshots. The scale is stored first because
    // generateSnapshots receives this object.
    if (tokens.contains (scaleOption, false))
        snapshotScale = parseSnapshotScale (optionArgument (tokens, scaleOption));

    const auto folder = optionPath (tokens, snapshotsOption);

    if (! reportUnwrittenFiles (snapshotsOption, folder, generateSnapshots (*this, folder)))
        setApplicationReturnValue (1);
}

void TrilhoraApplication::startInteractive()
{
    auto* settings = properties.getUserSettings();
    std::unique_ptr<juce::XmlElement> savedDevice;

    if (settings != nullptr)
        savedDevice = settings->getXmlValue (settingsKeys::audioDevice);

    // A null state, from a first start or a missing settings store, makes the engine choose the
    // platform's default device type.
    engine.initialise (savedDevice.get());

    if (settings != nullptr)
        applyUiScale (*settings);

    auto content = std::make_unique<MainComponent> (library, engine, properties);
    // The window's constructor takes a plain pointer, so the unique_ptr gives the component up
    // here; later code reaches it through getContentComponent.
    mainWindow = std::make_unique<MainWindow> (content.release());

    // The desktop ends a session with SIGTERM: without this the settings of the last seconds
    // and the open edits would be lost.
    quitSignals = std::make_unique<common::QuitSignals> ([this] (int)
                                                         { quitWithoutQuestions(); });

    if (auto* main = dynamic_cast<MainComponent*> (mainWindow->getContentComponent()))
        main->startUpdateCheck();
}

void TrilhoraApplication::quitWithoutQuestions()
{
    // A second signal during the quit must not save and cancel again.
    if (quittingForSignal)
        return;

    quittingForSignal = true;

    if (auto* main = mainWindow != nullptr ? dynamic_cast<MainComponent*> (mainWindow->getContentComponent()) : nullptr)
        main->saveAllForQuit(); // a save that fails has nobody to ask now: what could be kept is kept

    // This comes after the save, so the edits are stored before dialogs close. Cancelled dialogs
    // answer 0, which onQuitDialogResult treats as Cancelar, so a quit question still open does
    // not act as well.
    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
    quit();
}

void TrilhoraApplication::shutdown()
{
    // Signals go first, so none can reach a window that is being destroyed. The window goes next,
    // while the library, engine and settings it was given still exist.
    quitSignals = nullptr;
    mainWindow = nullptr;

    // The device state must be stored before settingsSaver goes, or it would miss the last save. A
    // null state, meaning no explicit device setup, leaves the stored value as it was.
    if (auto state = engine.getDeviceManager().createStateXml())
        if (auto* settings = properties.getUserSettings())
            settings->setValue (settingsKeys::audioDevice, state.get());

    settingsSaver = nullptr; // saves what is pending, owner-only, before the store closes the file
    properties.closeFiles();
    // The framework keeps a plain pointer to the lookAndFeel member, so it is cleared before this
    // object is destroyed.
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    juce::LocalisedStrings::setCurrentMappings (nullptr);
    // Released last: until the settings are saved and closed, another start still finds this
    // program as the running one.
    instance = nullptr;
}

void TrilhoraApplication::anotherInstanceStarted (const juce::String&)
{
    // There is no window while the program is still starting or once shutdown has begun.
    if (mainWindow == nullptr)
        return;

    mainWindow->setMinimised (false);
    mainWindow->toFront (true);
}

//==============================================================================
juce::String TrilhoraApplication::unsavedQuestionText (const juce::StringArray& items, bool playing)
{
    // The first bullet is part of the heading and the separator supplies the rest, so the list
    // must not be empty; runQuitFlow checks that before asking.
    auto text = juce::String::fromUTF8 (u8"Há alterações que ainda não foram salvas:\n\n•  ") + items.joinIntoString (juce::String::fromUTF8 (u8"\n•  "));

    if (playing)
        text << juce::String::fromUTF8 (u8"\n\nUma música está tocando e será parada.");

    return text + "\n\nO que deseja fazer?";
}

void TrilhoraApplication::systemRequestedQuit()
{
    auto* main = mainWindow != nullptr ? dynamic_cast<MainComponent*> (mainWindow->getContentComponent()) : nullptr;
    runQuitFlow (main, engine, []
                 { quit(); });
}

void TrilhoraApplication::runQuitFlow (MainComponent* main, const AudioEngine& engine, std::function<void()> doQuit)
{
    // The unsaved-changes question below is modal too, so a repeated close request stops here and
    // does not stack a second question.
    if (juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0)
    {
        showMessageBox ("Fechar o TRILHORA",
                        juce::String::fromUTF8 (u8"Há uma janela aberta (por exemplo: Gravar, Marcações e letra, Observações).\n\n"
                                                u8"Salve ou feche essa janela antes de fechar o programa."));
        return;
    }

    const auto items = main != nullptr ? main->unsavedChanges() : juce::StringArray();
    const auto playing = engine.isPlaying() || engine.isCountingIn();

    if (! items.isEmpty())
    {
        auto* window = new juce::AlertWindow (juce::String::fromUTF8 (u8"Fechar o TRILHORA - alterações não salvas"),
                                              unsavedQuestionText (items, playing),
                                              juce::MessageBoxIconType::WarningIcon);
        window->addButton ("Salvar e fechar", 1, juce::KeyPress (juce::KeyPress::returnKey));
        window->addButton ("Fechar sem salvar", 2);
        window->addButton ("Cancelar", 0, juce::KeyPress (juce::KeyPress::escapeKey));

        // The answer arrives after this method has returned, and the component may be gone by
        // then; the SafePointer becomes null in that case.
        juce::Component::SafePointer<MainComponent> safe (main);
        // The final true makes the framework delete the window once it is dismissed, so nothing
        // here may keep or delete the pointer.
        window->enterModalState (true, juce::ModalCallbackFunction::create ([safe, doQuit] (int result)
                                                                            { onQuitDialogResult (result, safe, doQuit); }),
                                 true);
        return;
    }

    // Reached with nothing unsaved. When there are unsaved items, their question mentions the
    // music itself, so the user answers one question and not two.
    if (playing)
    {
        confirmYesNo ("Fechar o TRILHORA",
                      juce::String::fromUTF8 (u8"Uma música está tocando. Deseja realmente parar e fechar o programa?"),
                      doQuit);
        return;
    }

    doQuit();
}

void TrilhoraApplication::onQuitDialogResult (int result, juce::Component::SafePointer<MainComponent> main, const std::function<void()>& doQuit)
{
    // Results other than 1 and 2 fall through and leave the program open. With no main component
    // there is nothing to save or discard, and both answers simply quit.
    if (result == 1)
    {
        if (main != nullptr && ! main->saveAllForQuit())
            return; // the failed save has told the user; its screen is shown

        doQuit();
    }
    else if (result == 2)
    {
        if (main != nullptr)
            main->discardAllForQuit();

        doQuit();
    }
}

} // namespace tra
