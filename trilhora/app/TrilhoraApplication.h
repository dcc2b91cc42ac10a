/*
    Trilhora's application object: owns the look and feel, the settings store, the library, the
    audio engine and the main window; reads the command line and either runs one batch mode and
    quits or starts the interactive program; answers a second start and asks before quitting.

    Includes: the app's look and feel, trilhora/audio, trilhora/model. Threads: message thread.
*/
#pragma once

#include "common/input/OwnerOnlySettings.h"
#include "common/platform/QuitSignals.h"
#include "common/platform/SingleInstance.h"
#include "trilhora/audio/AudioEngine.h"
#include "trilhora/model/Library.h"
#include "trilhora/ui/TraLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tra
{

class MainComponent;

/** The command line split into tokens (blanks, tabs, line breaks; double quotes group). */
juce::StringArray tokeniseCommandLine (const juce::String& commandLine);

/** The token after the first whole-token match of option; empty when it is the last one. */
juce::String optionArgument (const juce::StringArray& tokens, const juce::String& option);

/** An option's argument as a path resolved against the working folder. */
juce::File optionPath (const juce::StringArray& tokens, const juce::String& option);

/** The screenshot scale given after "--scale": its number (0 for other text) within 0.5..4. */
float parseSnapshotScale (const juce::String& text);

/** The batch mode the command line asks for, in the fixed order of the checks; empty for none. */
juce::String batchModeOf (const juce::StringArray& tokens);

/** The options of the settings store for this command line. */
juce::PropertiesFile::Options settingsOptions (bool snapshotMode);

/** The device list text (LF line breaks) for the given device types. */
juce::String describeDeviceTypes (juce::OwnedArray<juce::AudioIODeviceType>& types);

/** Writes text with CR LF line ends, UTF-8 without BOM, replacing the file through a temporary
    file; true when written. */
bool writeTextCrLf (const juce::File& file, const juce::String& text);

/** The images of "--export-logo" into the folder, each attempted; the names of those that could
    not be written (empty when all were). */
juce::StringArray exportLogoImages (const juce::File& folder);

/** Names each file that could not be written on stderr; true when there was none. */
bool reportUnwrittenFiles (const juce::String& mode, const juce::File& folder, const juce::StringArray& names);

class TrilhoraApplication : public juce::JUCEApplication
{
public:
    TrilhoraApplication();
    ~TrilhoraApplication() override;

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    bool moreThanOneInstanceAllowed() override;
    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void anotherInstanceStarted (const juce::String& commandLine) override;
    void systemRequestedQuit() override;

    void suspended() override {}
    void resumed() override {}

    /** The quit flow for this main component (null when there is none) and engine: quits through
        doQuit at once, or asks first and quits later from the answer, or refuses. */
    static void runQuitFlow (MainComponent* main, const AudioEngine& engine, std::function<void()> doQuit);

    /** The answer of the unsaved-edits question (1 save and close, 2 close without saving, 0 cancel). */
    static void onQuitDialogResult (int result, juce::Component::SafePointer<MainComponent> main, const std::function<void()>& doQuit);

    /** The text of the unsaved-edits question. */
    static juce::String unsavedQuestionText (const juce::StringArray& items, bool playing);

    class MainWindow;

    TraLookAndFeel lookAndFeel;
    juce::ApplicationProperties properties;
    Library library;
    AudioEngine engine;
    std::unique_ptr<MainWindow> mainWindow;
    float snapshotScale = 1.0f;

    static constexpr const char* applicationName = "TRILHORA";

private:
    /** Runs the batch mode; false when the mode could not run (then the exit code is 1). */
    void runBatchMode (const juce::String& mode, const juce::StringArray& tokens);
    void startInteractive();

    /** A quit signal (logout, shutdown): the edits are saved as "Salvar e fechar" saves them,
        open dialogs close, and the program quits through its normal shutdown, asking nothing. */
    void quitWithoutQuestions();

    std::unique_ptr<common::SingleInstance> instance;
    std::unique_ptr<common::OwnerOnlySettingsSaver> settingsSaver; // the settings file's delayed save
    std::unique_ptr<common::QuitSignals> quitSignals;
    bool quittingForSignal = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TrilhoraApplication)
};

class TrilhoraApplication::MainWindow : public juce::DocumentWindow
{
public:
    static constexpr int minimumWidth = 1180;
    static constexpr int minimumHeight = 720;
    static constexpr int maximumSize = 20000;
    static constexpr int titleBarAllowance = 32;

    /** Where the window goes on a display of that size. */
    struct Placement
    {
        int minWidth = minimumWidth, minHeight = minimumHeight;
        int width = 0, height = 0;
        bool fits = true;
    };

    static Placement computePlacement (juce::Rectangle<int> displayArea, int contentWidth, int contentHeight);

    explicit MainWindow (MainComponent* content);
    ~MainWindow() override;

    void closeButtonPressed() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainWindow)
};

} // namespace tra
