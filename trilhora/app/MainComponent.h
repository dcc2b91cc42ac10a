/*
    The content of the main window: the six screens and what they share, the top bar with the
    screen buttons, the status bar, screen switching, the stage shortcuts, the lists of the quit
    confirmation and the state of the update check.

    Includes: the app's screens and widgets, trilhora/audio, trilhora/model. Threads: message
    thread only (the update check and the cue generator answer through posted messages).
*/
#pragma once

#include "trilhora/ui/AppContext.h"
#include "trilhora/ui/LogoComponent.h"
#include "trilhora/update/UpdateCheck.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tra
{

class AudioEngine;
class CifrasScreen;
class CueGenerator;
class Library;
class LibraryScreen;
class LiveScreen;
class RemoteControl;
struct RemoteStage;
class SettingsScreen;
class ShowBuilderScreen;
class SongEditorScreen;

class MainComponent : public juce::Component, public juce::KeyListener
{
public:
    enum ScreenIndex
    {
        liveIndex = 0,
        libraryIndex = 1,
        editorIndex = 2,
        showBuilderIndex = 3,
        cifrasIndex = 4,
        settingsIndex = 5,
        numScreens = 6
    };

    static constexpr int defaultWidth = 1440;
    static constexpr int defaultHeight = 880;
    static constexpr int topBarHeight = 64;
    static constexpr int statusBarHeight = 28;

    MainComponent (Library& library, AudioEngine& engine, juce::ApplicationProperties& settingsStore);
    ~MainComponent() override;

    /** False for the picture generator: the phone remote then never starts. */
    bool phoneRemoteAllowed = true;

    /** The screenshot run: enterApp keeps the library as it is (no load, migration or save)
        and never starts the phone remote. */
    bool snapshotMode = false;

    /** Library, routing, phone remote and the first screen; runs once, posted by the constructor. */
    void enterApp();

    void showScreen (int index);

    bool keyPressed (const juce::KeyPress& key, juce::Component* originatingComponent) override;
    using juce::Component::keyPressed;

    void parentHierarchyChanged() override;
    void paint (juce::Graphics&) override;
    void resized() override;

    // Quit confirmation
    juce::StringArray unsavedChanges() const;
    bool saveAllForQuit();
    void discardAllForQuit();

    // Update check
    void startUpdateCheck();
    void showUpdateBanner (update::Info info);
    void showUpdateDialogWhenIdle();
    /** True while the user counts as busy for the update dialog. */
    bool isUserBusy() const;

    // For checks and for the screenshot generator
    bool isEntered() const noexcept { return entered; }
    int getCurrentScreen() const noexcept { return currentScreen; }
    AppContext& getContext() noexcept { return context; }
    LiveScreen& getLiveScreen() noexcept { return *liveScreen; }
    LibraryScreen& getLibraryScreen() noexcept { return *libraryScreen; }
    SongEditorScreen& getEditorScreen() noexcept { return *editorScreen; }
    ShowBuilderScreen& getShowBuilderScreen() noexcept { return *showBuilder; }
    CifrasScreen& getCifrasScreen() noexcept { return *cifrasScreen; }
    SettingsScreen& getSettingsScreen() noexcept { return *settingsScreen; }
    RemoteControl& getRemoteControl() noexcept { return *remoteControl; }
    juce::Component* getScreen (int index) const;
    juce::TextButton& getScreenButton (int buttonIndex) { return *screenButtons[(size_t) buttonIndex]; }
    juce::Label& getVersionLabel() noexcept { return versionLabel; }
    juce::Label& getCreditLabel() noexcept { return creditLabel; }
    LogoComponent& getLogo() noexcept { return logo; }
    const update::Info& getPendingUpdate() const noexcept { return pendingUpdate; }
    bool wasUpdateDialogShown() const noexcept { return updateDialogShown; }
    bool isUpdateRetryRunning() const noexcept { return updateRetryTimer.isTimerRunning(); }
    UpdateChecker& getUpdateChecker() noexcept { return updateChecker; }

    /** "TRILHORA v0.7.1" */
    static juce::String versionText();

    /** The text of the update notice and of the update dialog. */
    static juce::String updateBannerText (const juce::String& newVersion);
    static juce::String updateDialogText (const juce::String& newVersion);

    /** Called with the page address when the user answers "Baixar agora". */
    static void onUpdateDialogResult (int result, const juce::String& page);

    /** At start, when the library file could not be read: where its copy was kept, with a button
        ("Abrir pasta") that opens that folder. */
    static void tellDamagedLibrary (const Library& library);

private:
    struct CallbackTimer : public juce::Timer
    {
        std::function<void()> callback;
        void timerCallback() override
        {
            if (callback)
                callback();
        }
    };

    void setUpTopBarButton (juce::TextButton& button, int index, const juce::String& tooltip);
    void setCallbacks();
    void editSong (const juce::String& id);
    void editImportedSong();
    void playSong (const juce::String& id);
    void songChanged (const juce::String& id);
    void nextSong();

    AppContext context;
    bool entered = false;
    int currentScreen = 0;
    int pendingScreen = 1;
    juce::Component* keyListenerTarget = nullptr;

    std::unique_ptr<LiveScreen> liveScreen;
    std::unique_ptr<LibraryScreen> libraryScreen;
    std::unique_ptr<SongEditorScreen> editorScreen;
    std::unique_ptr<ShowBuilderScreen> showBuilder;
    std::unique_ptr<CifrasScreen> cifrasScreen;
    std::unique_ptr<SettingsScreen> settingsScreen;
    std::unique_ptr<RemoteStage> remoteStage; // before the bridge, which uses it until it goes
    std::unique_ptr<RemoteControl> remoteControl;
    std::unique_ptr<CueGenerator> cueGenerator;

    update::Info pendingUpdate;
    bool updateDialogShown = false;
    CallbackTimer updateRetryTimer;
    UpdateChecker updateChecker;

    LogoComponent logo { false };
    std::array<std::unique_ptr<juce::TextButton>, 5> screenButtons;
    juce::Label creditLabel, versionLabel;
    juce::TooltipWindow tooltipWindow { this, 600 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainComponent)
};

} // namespace tra
