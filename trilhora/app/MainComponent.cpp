/*
 * Builds the screens, owns them, and joins them to the engine, the phone remote, the cue generator
 * and the update check. Screens ask for each other through callbacks in the shared context, and
 * those requests end in showScreen, which makes one screen visible and lights its button. Start-up
 * has two steps: the constructor wires everything up, then enterApp runs from the message loop,
 * loads the library and reveals the top bar; until then entered holds back keys, painting and most
 * of the layout. Leaving the song editor goes through a confirmation that finishes the switch
 * later.
 */
#include "trilhora/app/MainComponent.h"

#include "common/platform/DesktopOpen.h"
#include "trilhora/app/LiveRemoteStage.h"
#include "trilhora/app/SettingsScreen.h"
#include "trilhora/audio/AudioEngine.h"
#include "trilhora/audio/CueGenerator.h"
#include "trilhora/cifras/editor/CifraEditor.h"
#include "trilhora/cifras/editor/CifraPaste.h"
#include "trilhora/cifras/screens/CifrasScreen.h"
#include "trilhora/editor/MarkerEditor.h"
#include "trilhora/editor/SongEditorScreen.h"
#include "trilhora/library/LibraryScreen.h"
#include "trilhora/library/ShowBuilderScreen.h"
#include "trilhora/live/LiveScreen.h"
#include "trilhora/model/Helpers.h"
#include "trilhora/model/Library.h"
#include "trilhora/phone/RemoteDialog.h"
#include "trilhora/studio/RecordStudio.h"
#include "trilhora/ui/Dialogs.h"
#include "trilhora/ui/Palette.h"
#include "trilhora/ui/SettingsKeys.h"
#include "trilhora/ui/TraLookAndFeel.h"
#include "trilhora/update/UpdateCheck.h"

#include <type_traits>

namespace tra
{

namespace
{
// The engine reports recording once the recorder is in; until then nothing records.
template <typename Engine>
auto engineIsRecording (const Engine& engine, int) -> decltype (engine.isRecording())
{
    // The caller passes the literal 0, an exact match for int, so this overload wins over the long
    // one. If the engine type has no isRecording, the return type fails to form and the overload
    // drops out without an error.
    return engine.isRecording();
}

template <typename Engine>
bool engineIsRecording (const Engine&, long)
{
    // Reached through the conversion of 0 to long when the other overload is not available.
    return false;
}

bool hasNoModifier (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    return ! mods.isShiftDown() && ! mods.isCtrlDown() && ! mods.isAltDown();
}

// The settings button's label has accented letters, so the constructor builds it with fromUTF8
// instead of taking it from here.
const char* buttonTexts[] = { "Palco", "Meus VS's", "Montar Show", "Cifras", nullptr };
} // namespace

MainComponent::MainComponent (Library& library, AudioEngine& engine, juce::ApplicationProperties& settingsStore)
{
    // The context is filled before the screens are built, since they are handed a pointer or
    // reference to it. It stores plain pointers, so the library, engine and settings store must
    // outlive this component.
    context.library = &library;
    context.engine = &engine;
    context.properties = &settingsStore;
    context.importedSong = Song();
    context.apiBaseUrl = []
    { return tra::apiBaseUrl(); };

    if (auto* settings = context.getSettings())
        context.catalogToken = settings->getValue (settingsKeys::catalogToken);

    liveScreen = std::make_unique<LiveScreen> (&context);
    libraryScreen = std::make_unique<LibraryScreen> (context);
    editorScreen = std::make_unique<SongEditorScreen> (&context);
    showBuilder = std::make_unique<ShowBuilderScreen> (context);
    context.openPasteDialog = [] (const juce::String& songKey, const std::vector<Marker>& markers, std::function<void (std::vector<Marker>)> onApply, const juce::String& initialText, const juce::String& title)
    { openPasteDialog (songKey, markers, std::move (onApply), initialText, title); };
    cifrasScreen = std::make_unique<CifrasScreen> (&context);
    settingsScreen = std::make_unique<SettingsScreen> (context);
    // The adapter holds a raw pointer to the live screen and the remote control one to the
    // adapter, which fixes this order of construction.
    remoteStage = std::make_unique<LiveRemoteStage> (liveScreen.get());
    remoteControl = std::make_unique<RemoteControl> (context.library, context.getSettings(), remoteStage.get());
    // The bridge receives a factory, so it can work with a lyrics monitor without knowing the
    // window class behind it.
    remoteControl->setLyricsFactory ([this]
                                     { return makeLyricsMonitor (context.getSettings()); });
    remoteControl->onOpenDialog = [this]
    { openRemoteDialog (*remoteControl); };
    liveScreen->onLyricsClicked = [this]
    { remoteControl->toggleLyricsWindow(); };
    liveScreen->onRemoteClicked = [this]
    { remoteControl->openDialog(); };

    cueGenerator = std::make_unique<CueGenerator> (&engine, context.getSettings());
    // The lambda reaches the cue generator through this; the destructor clears it before anything
    // else.
    context.rebuildCues = [this] (const Song& song)
    { cueGenerator->prepareForSong (song); };

    if (auto* settings = context.getSettings())
    {
        // A negative stored channel is raised to 0, and a missing one reads as 0 too.
        engine.setRecordInput (juce::jmax (0, settings->getIntValue (settingsKeys::recInputChannel, 0)), 1);
        engine.setAutoRegenciaVolume ((float) settings->getDoubleValue (settingsKeys::autoRegenciaVolume, 1.0));
    }

    // Has to come after the editor screen exists, because it also sets a handler on that screen.
    setCallbacks();

    // The screens are added hidden; showScreen decides which one is seen.
    for (int i = 0; i < numScreens; ++i)
        addChildComponent (getScreen (i));

    addChildComponent (logo);

    // Five buttons serve six screens: the song editor has no button and is reached through
    // editSong or editImportedSong.
    setUpTopBarButton (*(screenButtons[0] = std::make_unique<juce::TextButton> ("Palco")), liveIndex, juce::String::fromUTF8 (u8"Tela de controle do show (atalhos: Espaço = play/pause, setas = música anterior/próxima, M = click)"));
    setUpTopBarButton (*(screenButtons[1] = std::make_unique<juce::TextButton> (buttonTexts[1])), libraryIndex, {});
    setUpTopBarButton (*(screenButtons[2] = std::make_unique<juce::TextButton> (buttonTexts[2])), showBuilderIndex, {});
    setUpTopBarButton (*(screenButtons[3] = std::make_unique<juce::TextButton> (buttonTexts[3])), cifrasIndex, "Cifras avulsas: criar, colar de um site, transpor e vincular a um VS");
    setUpTopBarButton (*(screenButtons[4] = std::make_unique<juce::TextButton> (juce::String::fromUTF8 (u8"Configurações"))),
                       settingsIndex,
                       {});

    setLabelFont (creditLabel, 13.0f, 1, Palette::textMuted, juce::Justification::centred);
    creditLabel.setText ("Desenvolvido por ZELM", juce::dontSendNotification);
    setLabelFont (versionLabel, 12.0f, 0, Palette::textMuted, juce::Justification::centredRight);
    versionLabel.setText (versionText(), juce::dontSendNotification);
    // The notice's tooltip needs the label to receive the mouse.
    versionLabel.setInterceptsMouseClicks (true, false);
    addAndMakeVisible (creditLabel);
    addAndMakeVisible (versionLabel);

    // This calls resized at once, so the children must exist by now. As entered is still false,
    // only the status bar labels are placed.
    setSize (defaultWidth, defaultHeight);

    juce::Component::SafePointer<MainComponent> safe (this);
    // Entering waits for the message loop, when the constructor and its caller have finished. The
    // safe pointer turns null if the component is deleted before that.
    juce::MessageManager::callAsync ([safe]
                                     {
        if (safe != nullptr)
            safe->enterApp(); });
}

MainComponent::~MainComponent()
{
    // Cleared first, so that a screen being torn down can no longer reach the cue generator
    // through it.
    context.rebuildCues = nullptr;

    if (keyListenerTarget != nullptr)
        keyListenerTarget->removeKeyListener (this);

    // The update thread and the cue jobs stop before the screens they could report to go away.
    updateChecker.stopThread (update::stopTimeoutMs);
    updateRetryTimer.stopTimer();
}

juce::String MainComponent::versionText()
{
    return juce::String ("TRILHORA v") + update::currentVersion;
}

juce::Component* MainComponent::getScreen (int index) const
{
    // The pointer stays owned by this class. Callers that loop from 0 to numScreens use the result
    // unchecked, so a new screen index needs its case here.
    switch (index)
    {
        case liveIndex:
            return liveScreen.get();
        case libraryIndex:
            return libraryScreen.get();
        case editorIndex:
            return editorScreen.get();
        case showBuilderIndex:
            return showBuilder.get();
        case cifrasIndex:
            return cifrasScreen.get();
        case settingsIndex:
            return settingsScreen.get();
        default:
            return nullptr;
    }
}

void MainComponent::setUpTopBarButton (juce::TextButton& button, int index, const juce::String& tooltip)
{
    button.setColour (juce::TextButton::buttonColourId, juce::Colour (0x00000000));
    button.setTooltip (tooltip);
    // Without focus on the buttons, Space reaches keyPressed instead of pressing the button
    // clicked last.
    button.setWantsKeyboardFocus (false);
    button.setMouseClickGrabsKeyboardFocus (false);
    // The lit state is set by showScreen alone. If a click toggled it, a switch that the editor
    // holds back would leave the wrong button lit.
    button.setClickingTogglesState (false);
    button.onClick = [this, index]
    { showScreen (index); };
    addChildComponent (button);
}

void MainComponent::setCallbacks()
{
    context.editSong = [this] (const juce::String& id)
    { editSong (id); };
    context.editImportedSong = [this] (const juce::String&)
    { editImportedSong(); };
    context.showLibrary = [this]
    { showScreen (libraryIndex); };
    context.playShow = [this] (const juce::String& id, int index)
    {
        // The screen is switched first, so its refresh runs before openShow picks the entry to
        // load.
        showScreen (liveIndex);
        liveScreen->openShow (id, index);
    };
    context.playSong = [this] (const juce::String& id)
    { playSong (id); };
    context.songChanged = [this] (const juce::String& id)
    { songChanged (id); };
    context.openChordEditor = [] (const juce::String& title, const juce::String& key, const std::vector<Marker>& markers, std::function<void (std::vector<Marker>)> onSave)
    { openChordEditor (title, key, markers, std::move (onSave)); };
    context.openMarkerEditor = [this] (const Song& song, std::shared_ptr<const std::vector<float>> overview, std::function<void (std::vector<Marker>, juce::String)> onSave, std::function<void (const Song&)> onSongChanged)
    { openMarkerEditor (context, song, std::move (overview), std::move (onSave), std::move (onSongChanged)); };
    context.openStudioWindow = [this] (const Song& song, int trackIndex, std::function<void (const Song&)> onSongChanged, int subIndex)
    { tra::openStudioWindow (context, song, trackIndex, std::move (onSongChanged), subIndex); };

    editorScreen->onLeaveConfirmed = [this]
    {
        // Pretending to be on the library screen gets past the editor check in showScreen, which
        // would otherwise ask for confirmation again. A click on Cifras in the editor thus stores
        // cifrasIndex, and this handler completes the switch once leaving is confirmed.
        currentScreen = libraryIndex;
        showScreen (pendingScreen);
        pendingScreen = libraryIndex;
    };
}

void MainComponent::editSong (const juce::String& id)
{
    // The song is loaded before the switch because showScreen does not refresh the editor.
    editorScreen->openSong (id);
    showScreen (editorIndex);
}

void MainComponent::editImportedSong()
{
    editorScreen->openSongCopy (context.importedSong); // unsaved, automatic save in 15 ticks
    showScreen (editorIndex);
}

void MainComponent::playSong (const juce::String& id)
{
    showScreen (liveIndex);
    liveScreen->playSongFromLibrary (id);
}

void MainComponent::songChanged (const juce::String& id)
{
    // Only a mark is set here; the live screen decides when to reload. Changes to songs that are
    // not in the engine need no reload and are ignored.
    if (id.isNotEmpty() && context.engine->getSongId() == id)
        liveScreen->songToReloadId = id;
}

void MainComponent::enterApp()
{
    // Runs its body once; later calls change nothing.
    if (entered)
        return;

    entered = true;
    context.engine->unloadSong();

    if (auto* settings = context.getSettings())
    {
        const auto folder = settings->getValue (libraryDirKey());

        // An empty or relative path is ignored and leaves the override as it was, since juce::File
        // expects an absolute path.
        if (folder.isNotEmpty() && juce::File::isAbsolutePath (folder))
            currentVsFolderOverride = juce::File (folder).getFullPathName();
    }

    // Snapshot mode works with the library it was given: nothing is loaded from disk, and the
    // phone remote stays off further down.
    if (! snapshotMode)
    {
        context.library->load();

        if (context.library->foundDamagedFile())
            tellDamagedLibrary (*context.library);
    }

    logo.setVisible (true);

    for (auto& button : screenButtons)
        button->setVisible (true);

    applyOutputRouting (context);
    if (phoneRemoteAllowed && ! snapshotMode)
        remoteControl->activate();

    // Opens on the library screen when there are neither songs nor shows; a single show without
    // songs is enough to start on the stage.
    showScreen (context.library->songs.empty() && context.library->shows.empty() ? libraryIndex : liveIndex);
    // The earlier layout stopped at the entered check, and the size has not changed since, so the
    // top bar and the screens must be placed by hand.
    resized();
}

void MainComponent::showScreen (int index)
{
    if (index < 0 || index >= numScreens)
        return;

    // Leaving the editor only records the target and asks; the actual switch comes from
    // onLeaveConfirmed. Without a confirmation the editor stays in view, so callers can't assume
    // the new screen is showing on return.
    if (currentScreen == editorIndex && index != editorIndex && entered)
    {
        pendingScreen = index;
        editorScreen->confirmLeave();
        return;
    }

    currentScreen = index;

    for (int i = 0; i < numScreens; ++i)
        getScreen (i)->setVisible (i == index);

    // The editor shares the lit button of the library screen. The comparison with editorIndex
    // relies on the order of the indices: every index up to it, other than the live one, lights
    // button 1.
    const int lit = index == liveIndex ? 0 : index <= editorIndex    ? 1
                                         : index == showBuilderIndex ? 2
                                         : index == cifrasIndex      ? 3
                                                                     : 4;

    for (int b = 0; b < (int) screenButtons.size(); ++b)
        screenButtons[(size_t) b]->setToggleState (b == lit, juce::dontSendNotification);

    // The editor was filled by openSong or openSongCopy just before, so it skips the refresh and
    // the focus change.
    if (index == editorIndex)
        return;

    // A screen that does not derive from Screen gives null here and is shown without a refresh.
    if (auto* screen = dynamic_cast<Screen*> (getScreen (index)))
        screen->refresh();

    if (index == liveIndex)
        if (auto* top = getTopLevelComponent(); top != nullptr && top->isShowing())
            top->grabKeyboardFocus();
}

void MainComponent::nextSong()
{
    liveScreen->nextSong();
}

bool MainComponent::keyPressed (const juce::KeyPress& key, juce::Component* origin)
{
    // Shortcuts work on the stage screen alone, and never while the key comes from a text editor.
    // Returning false lets the key travel on to other handlers.
    if (! entered || currentScreen != liveIndex || dynamic_cast<juce::TextEditor*> (origin) != nullptr)
        return false;

    auto& engine = *context.engine;
    const auto plain = hasNoModifier (key);
    const auto code = key.getKeyCode();

    if (plain && code == juce::KeyPress::spaceKey)
    {
        engine.togglePlay();
        return true;
    }

    if (plain && (code == juce::KeyPress::rightKey || code == juce::KeyPress::pageDownKey))
    {
        nextSong();
        return true;
    }

    if (plain && (code == juce::KeyPress::leftKey || code == juce::KeyPress::pageUpKey))
    {
        liveScreen->previousSong();
        return true;
    }

    // Home and Escape both stop and return to the start, but stay on the same song.
    if (plain && (code == juce::KeyPress::homeKey || code == juce::KeyPress::escapeKey))
    {
        engine.pause();
        engine.seek (0.0);
        return true;
    }

    const auto character = key.getTextCharacter();

    // Modifiers are not checked here, so M typed with Shift or Caps Lock works as well.
    if (character == 'M' || character == 'm')
    {
        // Sending the notification runs the button's click handler, so the key has the same effect
        // as the mouse. With dontSendNotification only the button's look would change.
        liveScreen->clickButton.setToggleState (! liveScreen->clickButton.getToggleState(), juce::sendNotificationSync);
        return true;
    }

    return false;
}

void MainComponent::parentHierarchyChanged()
{
    auto* top = getTopLevelComponent();

    // The hierarchy can change without the window changing; returning here avoids registering
    // twice.
    if (top == keyListenerTarget)
        return;

    if (keyListenerTarget != nullptr)
        keyListenerTarget->removeKeyListener (this);

    // Without a parent this component is its own top level. There is no window to listen to then,
    // so the target becomes null.
    keyListenerTarget = top == this ? nullptr : top;

    if (keyListenerTarget != nullptr)
        keyListenerTarget->addKeyListener (this);
}

void MainComponent::paint (juce::Graphics& g)
{
    const auto w = getWidth(), h = getHeight();
    g.fillAll (Palette::background);

    if (! entered)
        return;

    // The bar heights are limited to the component's height, so a very small window draws no
    // negative areas.
    const auto t = juce::jmin (h, topBarHeight);
    g.setColour (Palette::panel);
    g.fillRect (0, 0, w, t);

    const auto l = juce::jmin (t, 2);
    // A two pixel line along the lower edge of the top bar, running from cyan on the left to the
    // accent colour on the right.
    g.setGradientFill (juce::ColourGradient (Palette::cyan, 0.0f, (float) (t - l), Palette::accent, (float) w, (float) t, false));
    g.fillRect (0, t - l, w, l);

    const auto s = juce::jmin (h, statusBarHeight);
    g.setColour (Palette::panel);
    g.fillRect (0, h - s, w, s);
}

void MainComponent::resized()
{
    const auto w = getWidth(), h = getHeight();

    const auto s = juce::jmin (h, statusBarHeight);
    const auto y = h - s;
    // The status bar has 16 pixel margins and gives the sides up to 300 each. At width 1000, d is
    // 968, the credit gets 368 from x = 316 and the version starts at 684. At width 500, d is 468,
    // the version shrinks to 168 and the credit to 0.
    const auto d = w >= 33 ? w - 32 : 0;
    const auto w1 = juce::jmin (d, 300);
    const auto w3 = juce::jmin (d - w1, 300);
    versionLabel.setBounds (16 + d - w3, y, w3, s);
    creditLabel.setBounds (16 + w1, y, d - w1 - w3, s);

    if (! entered)
        return;

    // The status bar takes its height first; the top bar gets at most what is left above it.
    const auto t = y > 0 ? juce::jmin (y, topBarHeight) : 0;
    const auto e = w >= 41 ? w - 40 : 0;

    // The logo keeps its size and is centred over a space too narrow for it: with e = 200 it
    // starts at x = 5.
    logo.setBounds (e < 230 ? 20 + (e - 230) / 2 : 20, (t - 38) / 2, 230, 38);

    const auto logoWidth = juce::jmin (e, 230);
    const auto gap = juce::jmin (e - logoWidth, 30);
    // m is the width still free and x the left edge of the next button's cell. At width 1000, e is
    // 960, so m starts at 700 and x at 280.
    auto m = e - logoWidth - gap;
    auto x = 20 + logoWidth + gap;
    const auto by = (t - 42) / 2;

    for (auto& button : screenButtons)
    {
        // A cell shrinks when space runs out, but its button stays 136 wide and is centred on it.
        // At width 1000 four cells with their gaps use 576, the fifth gets 124 instead of 140, and
        // its button starts at 856 - 6 = 850.
        const auto o = juce::jmin (m, 140);
        button->setBounds (x + (o - 136) / 2, by, 136, 42);
        const auto r = juce::jmin (m - o, 4);
        m -= o + r;
        x += o + r;
    }

    // Hidden screens get their bounds too, so showScreen needs no layout of its own.
    for (int i = 0; i < numScreens; ++i)
        getScreen (i)->setBounds (0, t, w, y - t);
}

//==============================================================================
juce::StringArray MainComponent::unsavedChanges() const
{
    juce::StringArray items;

    // Before entering, no library has been loaded and there is nothing to report.
    if (! entered)
        return items;

    if (editorScreen->unsavedChanges)
    {
        auto item = juce::String::fromUTF8 (u8"Template da música");
        const auto name = editorScreen->nameEditor.getText().trim();

        // The name is added when there is one: a song called Aleluia gives Template da música
        // "Aleluia" (Meus VS's).
        if (name.isNotEmpty())
            item << " " << name.quoted();

        items.add (item + " (Meus VS's)");
    }

    if (liveScreen->mixChanged)
        items.add ("Mix do Palco (\"Salvar mix no preset\")");

    if (cifrasScreen->unsavedEdits)
    {
        juce::String item ("Cifra");

        if (cifrasScreen->nameEditor.getText().trim().isNotEmpty())
            item << " " << cifrasScreen->nameEditor.getText().trim().quoted();

        items.add (item + " (Cifras)");
    }

    return items;
}

bool MainComponent::saveAllForQuit()
{
    // The order is mix, chart, song. The first save that fails ends the method with false, and
    // what was saved before it stays saved.
    if (liveScreen->mixChanged)
        liveScreen->saveMix();

    if (cifrasScreen->unsavedEdits && ! cifrasScreen->saveChart())
    {
        showScreen (cifrasIndex);

        // showScreen may have been held back by the editor's confirmation, so the name field is
        // focused only if it really is on screen. An empty name is the case the user can mend by
        // typing there.
        if (cifrasScreen->nameEditor.isShowing() && cifrasScreen->nameEditor.getText().trim().isEmpty())
            cifrasScreen->nameEditor.grabKeyboardFocus();
        return false;
    }

    if (editorScreen->unsavedChanges)
    {
        editorScreen->saveTemplate (true);

        // Success is read from the flag: if it is still set after saving, the song was not saved,
        // and the editor is shown with false as the answer.
        if (editorScreen->unsavedChanges)
        {
            showScreen (editorIndex);
            return false;
        }
    }

    return true;
}

void MainComponent::discardAllForQuit()
{
    // Only the flag is dropped; the editor's fields keep what was typed.
    editorScreen->unsavedChanges = false;
    cifrasScreen->discardChanges();
}

//==============================================================================
void MainComponent::startUpdateCheck()
{
    juce::Component::SafePointer<MainComponent> safe (this);

    // The result is passed on through the message loop, because labels and dialogs belong to the
    // message thread. The info is copied into the inner lambda, and the safe pointer covers a
    // component that is gone by then.
    updateChecker.onResult = [safe] (update::Info info)
    {
        juce::MessageManager::callAsync ([safe, info]
                                         {
            if (safe != nullptr)
                safe->showUpdateBanner (info); });
    };
    // The handler and the delay are set before the thread starts, so it cannot run without them.
    updateChecker.delayMs = update::startDelayMs;
    updateChecker.startThread();
}

juce::String MainComponent::updateBannerText (const juce::String& newVersion)
{
    return juce::String ("v") + update::currentVersion + juce::String::fromUTF8 (u8"  ·  Nova versão ") + newVersion + juce::String::fromUTF8 (u8" disponível");
}

juce::String MainComponent::updateDialogText (const juce::String& newVersion)
{
    return juce::String::fromUTF8 (u8"A versão ") + newVersion + juce::String::fromUTF8 (u8" do TRILHORA já está disponível (você está usando a ") + update::currentVersion + ").\n\n" + juce::String::fromUTF8 (u8"Baixe a nova versão na página de download do site e instale por cima desta.\n") + juce::String::fromUTF8 (u8"Suas músicas, VS, shows, gravações e configurações continuam como estão.");
}

void MainComponent::showUpdateBanner (update::Info info)
{
    // Kept as a member because the dialog may open much later, on a retry of the timer.
    pendingUpdate = info;
    versionLabel.setText (updateBannerText (info.version), juce::dontSendNotification);
    versionLabel.setTooltip ("Baixe em " + update::downloadHostText() + juce::String::fromUTF8 (u8" e instale por cima (nada do que é seu se perde)"));
    versionLabel.setColour (juce::Label::textColourId, Palette::cyan);

    updateRetryTimer.callback = [this]
    { showUpdateDialogWhenIdle(); };
    updateRetryTimer.startTimer (update::retryPeriodMs);
    // Tried at once as well, so an idle user does not wait for the first timer tick.
    showUpdateDialogWhenIdle();
}

bool MainComponent::isUserBusy() const
{
    const auto& engine = *context.engine;

    // The 0 picks the overload that asks the engine, if it has isRecording.
    if (engine.isPlaying() || engine.isCountingIn() || engineIsRecording (engine, 0))
        return true;

    // A second dialog on top of an open one would get in the way, so it waits.
    if (juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0)
        return true;

    if (! isShowing())
        return true;

    // isShowing does not tell about a minimised window, so the peer is asked separately.
    if (auto* peer = getPeer())
        if (peer->isMinimised())
            return true;

    return false;
}

void MainComponent::showUpdateDialogWhenIdle()
{
    // The dialog appears at most once per run of this component. With nothing left to show, the
    // timer is stopped here instead of ticking on.
    if (updateDialogShown || ! pendingUpdate.available)
    {
        updateRetryTimer.stopTimer();
        return;
    }

    // The timer keeps running on this path, which is what makes the next attempt happen.
    if (isUserBusy())
        return;

    // Marked before the dialog opens, since showAsync returns at once and another call could
    // otherwise open a second one.
    updateDialogShown = true;
    updateRetryTimer.stopTimer();

    // The page is copied and the lambda does not capture this, so the answer can arrive after the
    // component is gone.
    const auto page = pendingUpdate.page;
    const auto options = juce::MessageBoxOptions()
                             .withIconType (juce::MessageBoxIconType::InfoIcon)
                             .withTitle (juce::String::fromUTF8 (u8"Nova versão do TRILHORA"))
                             .withMessage (updateDialogText (pendingUpdate.version))
                             .withButton ("Baixar agora")
                             .withButton ("Depois")
                             .withAssociatedComponent (this);

    juce::AlertWindow::showAsync (options, [page] (int result)
                                  { onUpdateDialogResult (result, page); });
}

namespace
{
// A page the desktop cannot open is shown, so the user can open it by hand.
void openPage (const juce::String& page)
{
    if (! common::openInDesktop (page))
        showMessageBox ("Baixar agora", juce::String::fromUTF8 (u8"Não foi possível abrir o navegador. Abra este endereço:\n\n") + page);
}
} // namespace

void MainComponent::tellDamagedLibrary (const Library& library)
{
    // The user starts with an empty library: say why, and where the old file went.
    const auto kept = library.getKeptAsideFile();
    // An empty File means that no copy could be kept; the button then opens the folder of the
    // library file itself.
    const auto folder = kept != juce::File() ? kept.getParentDirectory() : library.file.getParentDirectory();
    auto message = juce::String::fromUTF8 (u8"O arquivo da biblioteca não pôde ser lido e a biblioteca foi aberta vazia.\n\n");

    if (kept != juce::File())
        message << juce::String::fromUTF8 (u8"Uma cópia do arquivo danificado foi guardada em:\n") << kept.getFullPathName();
    else
        message << juce::String::fromUTF8 (u8"Não foi possível guardar uma cópia; o arquivo danificado não será substituído:\n")
                << library.file.getFullPathName();

    const auto options = juce::MessageBoxOptions()
                             .withIconType (juce::MessageBoxIconType::WarningIcon)
                             .withTitle ("Biblioteca danificada")
                             .withMessage (message)
                             .withButton ("Abrir pasta")
                             .withButton ("OK");

    juce::AlertWindow::showAsync (options, [folder] (int result)
                                  {
                                      // Result 1 is the first button, Abrir pasta. If the folder
                                      // cannot be opened, its path is shown so the user can find
                                      // it by hand.
                                      if (result == 1 && ! common::openInDesktop (folder.getFullPathName()))
                                          showMessageBox ("Biblioteca danificada",
                                                          juce::String::fromUTF8 (u8"Não foi possível abrir a pasta. Ela fica em:\n\n")
                                                              + folder.getFullPathName()); });
}

// A page is opened if the update check's rule allows it, or if it is exactly the site's address
// followed by /download. Any other page is dropped without a message, as is the answer Depois.
void MainComponent::onUpdateDialogResult (int result, const juce::String& page)
{
    // The page was checked when the answer was read; check again right before it leaves the program.
    if (result == 1 && update::isAllowedDownloadPage (page, update::downloadSiteUrl()))
        openPage (page);
    else if (result == 1 && page == update::downloadSiteUrl() + "/download")
        openPage (page);
}

} // namespace tra
