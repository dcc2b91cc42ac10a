// The settings screen and the start-up helpers, on the real engine driving a pretend device.
#include "AlertSupport.h"
#include "common/platform/DesktopOpen.h"
#include "trilhora/model/Helpers.h"
#include "trilhora/ui/UiTestSupport.h"

#include "common/platform/FrameworkTexts.h"
#include "trilhora/app/SettingsScreen.h"
#include "trilhora/audio/AudioEngine.h"
#include "trilhora/model/Library.h"
#include "trilhora/ui/SettingsKeys.h"
#include "trilhora/update/UpdateCheck.h"

namespace tra
{
using namespace tra::test;
namespace keys = settingsKeys;

namespace
{
juce::AlertWindow* findAlert()
{
    return test_support::alertOnDesktop();
}

// Dismisses whatever alert is showing and then pumps messages, because the window leaves the
// desktop through the message loop and not inside exitModalState. With no alert showing, the first
// step is skipped, so TearDown can call it whatever the test did.
void closeAlert()
{
    if (auto* alert = findAlert())
        alert->exitModalState (0);

    pumpUntil ([]
               { return findAlert() == nullptr; });
}

/** An engine on a pretend device, a library file in a temporary folder and a settings store. */
struct SettingsFixture : ::testing::Test
{
    // Brings the fixture up in the order the pieces depend on each other: context pointers, stored
    // presets, device, routing, and last the screen, which then shows a state that is already
    // settled. A test must call this before it touches the screen or asks for the active outputs.
    // The first argument is the number of outputs of the pretend device.
    void start (int outputs, std::function<void (juce::PropertiesFile&)> presets = {})
    {
        library.setFile (settingsStore.folder / "library.json");
        context.library = &library;
        context.engine = &engine;
        context.properties = &settingsStore.properties;

        // Presets go into the store before routing and the screen read it. Without presets the
        // store starts with no keys, which the containsKey checks in the tests rely on.
        if (presets)
            presets (settingsStore.user());

        openFakeDevice (engine.getDeviceManager(), outputs);
        // Registered after the device is open, so JUCE tells the engine about the running device
        // within this call.
        engine.getDeviceManager().addAudioCallback (&engine);
        applyOutputRouting (context);
        pumpFor (20);

        screen = std::make_unique<SettingsScreen> (context);
        screen->setSize (1280, 800);
        screen->refresh();
    }

    // The screen is destroyed here, while the engine, library and settings it works on still
    // exist. An alert left over from a failed expectation is closed first, so it can't be found by
    // the next test.
    void TearDown() override
    {
        closeAlert();
        screen = nullptr;
    }

    juce::PropertiesFile& settings() { return settingsStore.user(); }
    // Dereferences the current device, so it is valid only after start has opened one.
    juce::BigInteger activeOutputs() { return engine.getDeviceManager().getCurrentAudioDevice()->getActiveOutputChannels(); }

    // The synchronous notification runs the screen's handler before this returns, so a test can
    // check the store and the engine on the next line. Choosing the id that is already selected
    // notifies nobody.
    void choose (juce::ComboBox& box, int id)
    {
        box.setSelectedId (id, juce::sendNotificationSync);
    }

    // Declaration order matters: members are destroyed in reverse, so the context goes before the
    // objects it points to and the look-and-feel outlives everything that draws with it.
    ScopedLookAndFeel laf;
    TempSettings settingsStore;
    Library library;
    AudioEngine engine;
    AppContext context;
    std::unique_ptr<SettingsScreen> screen;
};

// These texts are compared in full with the status label, so a change of wording in the screen has
// to be repeated here.
const auto offText = utf8 (u8"Click e retorno mudos: sem saída própria (use Split numa interface de 2 saídas).");
const auto okText = utf8 (u8"OK: click e retorno saem separados do PA.");
const auto splitText = utf8 (u8"Split: R = PA (música, sem click)  |  L = fone (click + retorno).");
} // namespace

// With two outputs there is no spare pair for the monitor, so with nothing stored the click starts
// off. The test then goes to Split and back to Off, checking the stored value, the engine and the
// status label along the way. In the store and the engine, -1 means off, -2 means Split, and a
// value from 0 up is the first channel of the monitor pair.
TEST_F (SettingsFixture, UiSettingsTwoOutputsStartWithTheMonitorOff)
{
    start (2);
    EXPECT_EQ (engine.getClickOut(), -1);
    EXPECT_FALSE (engine.hasMonitorOutput());
    EXPECT_EQ (screen->getStatusLabel().getText(), offText);
    EXPECT_EQ (screen->getStatusLabel().findColour (juce::Label::textColourId), Palette::yellow);

    EXPECT_EQ (screen->getMainOutBox().getNumItems(), 1);
    EXPECT_EQ (screen->getMainOutBox().getItemText (0), utf8 (u8"Saídas 1/2  (Out 1 / Out 2)"));
    // Two fixed entries, Off and Split, plus one for each stereo pair: 2 + 1 = 3 here, 2 + 2 = 4
    // with four outputs, and just 2 with no device.
    EXPECT_EQ (screen->getMonitorOutBox().getNumItems(), 3);
    EXPECT_EQ (screen->getMonitorOutBox().getItemText (0), "Desligado (sem click/retorno no áudio)");
    EXPECT_EQ (screen->getMonitorOutBox().getItemText (1),
               utf8 (u8"Split no par principal: L = click + retorno (fone)  |  R = música mono (PA)"));
    EXPECT_EQ (screen->getMonitorOutBox().getSelectedId(), SettingsScreen::monitorOffId);
    EXPECT_EQ (screen->getMainOutBox().getSelectedId(), 1);

    choose (screen->getMonitorOutBox(), SettingsScreen::monitorSplitId);
    EXPECT_EQ (settings().getIntValue (keys::clickOut), -2);
    EXPECT_EQ (settings().getIntValue (keys::mainOut), 0);
    EXPECT_TRUE (engine.isSplitMode());
    EXPECT_EQ (screen->getStatusLabel().getText(), splitText);
    EXPECT_EQ (screen->getStatusLabel().findColour (juce::Label::textColourId), Palette::green);

    choose (screen->getMonitorOutBox(), SettingsScreen::monitorOffId);
    EXPECT_EQ (settings().getIntValue (keys::clickOut), -1);
    EXPECT_EQ (screen->getStatusLabel().getText(), offText);

    // The tone of "Testar fone" needs a monitor output: a message instead.
    screen->getTestMonitorButton().triggerClick();
    ASSERT_TRUE (pumpUntil ([]
                            { return findAlert() != nullptr; }));
    EXPECT_EQ (findAlert()->getName(), "Testar fone");
    // Tone kind 0 is silence, 1 the tone for the PA and 2 the tone for the monitor. The refused
    // test must leave the kind at 0.
    EXPECT_EQ (engine.getTestToneKind(), 0);
    closeAlert();

    // The PA tone needs no monitor output, so it starts even though the monitor is off.
    screen->getTestPaButton().triggerClick();
    pumpUntil ([&]
               { return engine.getTestToneKind() == 1; });
    EXPECT_EQ (engine.getTestToneKind(), 1);
}

// With four outputs and nothing stored, the monitor takes the second pair by itself. The test then
// tries to put PA and monitor on the same pair from both sides. Each refusal has to leave the
// store and the engine as they were and put the box back, so that the screen doesn't show a
// routing that isn't in force.
TEST_F (SettingsFixture, UiSettingsFourOutputsUseThreeFourForTheMonitor)
{
    start (4);
    // Channels count from 0, so click output 2 is the pair the user sees as 3/4.
    EXPECT_EQ (engine.getClickOut(), 2);
    // One bit per channel: main pair 0 and 1 plus click pair 2 and 3 gives 0b1111.
    EXPECT_EQ (activeOutputs().toInteger(), 0b1111);
    EXPECT_TRUE (engine.hasMonitorOutput());
    EXPECT_EQ (screen->getStatusLabel().getText(), okText);
    EXPECT_EQ (screen->getStatusLabel().findColour (juce::Label::textColourId), Palette::green);
    EXPECT_EQ (screen->getMainOutBox().getNumItems(), 2);
    EXPECT_EQ (screen->getMonitorOutBox().getNumItems(), 4);
    // The two boxes number their pairs differently. In the monitor box pair 1/2 has id 2 and pair
    // 3/4 has id 3, while in the main box the same pairs have ids 1 and 2.
    EXPECT_EQ (screen->getMonitorOutBox().getSelectedId(), 3);
    EXPECT_EQ (screen->getMonitorOutBox().getText(), utf8 (u8"Saídas 3/4  (Out 3 / Out 4)"));

    screen->getTestMonitorButton().triggerClick();
    pumpUntil ([&]
               { return engine.getTestToneKind() == 2; });
    EXPECT_EQ (engine.getTestToneKind(), 2);
    EXPECT_EQ (findAlert(), nullptr);

    // PA on 3/4, monitor on 1/2
    choose (screen->getMainOutBox(), 2);
    EXPECT_TRUE (findAlert() != nullptr); // monitor 3/4 now equals the PA: refused
    closeAlert();
    // The key must be missing altogether, not just hold the old value. This also shows that
    // start-up routing doesn't write its default choice into the store.
    EXPECT_FALSE (settings().containsKey (keys::mainOut));
    EXPECT_EQ (engine.getMainOut(), 0);
    EXPECT_EQ (screen->getMainOutBox().getSelectedId(), 1); // put back

    choose (screen->getMonitorOutBox(), 2); // monitor 1/2 with the PA on 1/2: refused
    ASSERT_NE (findAlert(), nullptr);
    EXPECT_EQ (findAlert()->getName(), utf8 (u8"Saída do metrônomo"));
    closeAlert();
    EXPECT_FALSE (settings().containsKey (keys::clickOut));
    EXPECT_EQ (engine.getClickOut(), 2);
    EXPECT_EQ (screen->getMonitorOutBox().getSelectedId(), 3);

    // Split shares the main pair on purpose, so the rule against equal pairs doesn't apply to it.
    choose (screen->getMonitorOutBox(), SettingsScreen::monitorSplitId);
    EXPECT_EQ (settings().getIntValue (keys::clickOut), -2);
    EXPECT_EQ (screen->getStatusLabel().getText(), splitText);
}

TEST_F (SettingsFixture, UiSettingsMonitorOffEnablesNoExtraChannel)
{
    // PA on 3/4 and the monitor off: channel 0 (click + 1) must stay off.
    start (4, [] (juce::PropertiesFile& s)
           {
        s.setValue (keys::mainOut, 2);
        s.setValue (keys::clickOut, -1); });

    // The device is first narrowed to channels 2 and 3, so that any further bit in the mask
    // afterwards must come from applyOutputRouting.
    auto& manager = engine.getDeviceManager();
    auto setup = manager.getAudioDeviceSetup();
    setup.outputChannels.clear();
    // Start bit 2, two bits: the mask becomes 0b1100.
    setup.outputChannels.setRange (2, 2, true);
    // With this flag left on, the device manager would use its default channels and ignore the
    // mask set above.
    setup.useDefaultOutputChannels = false;
    manager.setAudioDeviceSetup (setup, true);
    pumpFor (20);

    applyOutputRouting (context);
    EXPECT_EQ (activeOutputs().toInteger(), 0b1100);
    EXPECT_EQ (engine.getMainOut(), 2);
    EXPECT_FALSE (engine.hasMonitorOutput());

    // Split is negative too, and the click shares the main pair, so again no channel is added: -2
    // must not be treated as a channel number.
    settings().setValue (keys::clickOut, -2);
    applyOutputRouting (context);
    EXPECT_EQ (activeOutputs().toInteger(), 0b1100);
}

// Runs each level and recording control in both directions: stored values appear in the controls,
// and changes reach the store and, for the two levels, the engine.
TEST_F (SettingsFixture, UiSettingsLevelsAndOffsets)
{
    start (4, [] (juce::PropertiesFile& s)
           {
        s.setValue (keys::recOffsetMs, -20);
        s.setValue (keys::recInputChannel, 1); });

    auto& voice = screen->getVoiceVolumeSlider();
    EXPECT_DOUBLE_EQ (voice.getValue(), 1.0);
    // The text is 20 * log10(gain): 2.0 gives 6.0 dB and 0.5 gives -6.0 dB. A gain of 0.0004 would
    // be about -68 dB but already reads as muted, so the mute text covers a small range above zero
    // as well.
    const std::pair<double, const char*> voiceTexts[] = { { 0.0, "mudo" }, { 1.0, "0.0 dB" }, { 2.0, "6.0 dB" }, { 0.5, "-6.0 dB" }, { 0.0004, "mudo" } };

    for (const auto& [gain, text] : voiceTexts)
        EXPECT_EQ (voice.getTextFromValue (gain), juce::String (text)) << gain;

    // The middle of the voice slider's travel is gain 0.7, and that of the music slider below is
    // 0.5. The tolerance absorbs rounding in the skew calculation.
    EXPECT_NEAR (voice.proportionOfLengthToValue (0.5), 0.7, 1e-9);
    voice.setValue (0.5, juce::sendNotificationSync);
    // The store keeps a double and the engine a float, hence the two kinds of comparison here and
    // for the music level.
    EXPECT_DOUBLE_EQ (settings().getDoubleValue (keys::autoRegenciaVolume), 0.5);
    EXPECT_FLOAT_EQ (engine.getAutoRegenciaVolume(), 0.5f);

    auto& music = screen->getMonitorMusicSlider();
    EXPECT_EQ (music.getTextFromValue (0.0), utf8 (u8"só click"));
    EXPECT_EQ (music.getTextFromValue (1.0), "0.0 dB");
    EXPECT_NEAR (music.proportionOfLengthToValue (0.5), 0.5, 1e-9);
    music.setValue (0.7, juce::sendNotificationSync);
    EXPECT_DOUBLE_EQ (settings().getDoubleValue (keys::monitorMusic), 0.7);
    EXPECT_FLOAT_EQ (engine.getMonitorMusicLevel(), 0.7f);
    // A double click takes the monitor back to click without music.
    EXPECT_DOUBLE_EQ (music.getDoubleClickReturnValue(), 0.0);

    // The phone remote may change the level while the screen is hidden.
    settings().setValue (keys::monitorMusic, 1.2);
    // refresh reads the store again; without it the slider would go on showing 0.7.
    screen->refresh();
    EXPECT_DOUBLE_EQ (music.getValue(), 1.2);

    EXPECT_EQ (screen->getRecordOffsetEditor().getText(), "-20");
    // Input channels are stored from 0 and box ids start at 1: stored channel 1 shows as id 2, and
    // picking id 1 further down stores 0.
    EXPECT_EQ (screen->getRecordInputBox().getSelectedId(), 2);
    // The leading number counts and the rest is dropped, so "12-3" gives 12. Text without a
    // leading number, or no text, gives 0.
    const std::pair<const char*, int> offsets[] = { { "35", 35 }, { "-7", -7 }, { "abc", 0 }, { "", 0 }, { "12-3", 12 } };

    for (const auto& [text, stored] : offsets)
    {
        // The text is set without a change message and the Return handler is called directly, so
        // the value is stored by the time of the check below, without pumping.
        screen->getRecordOffsetEditor().setText (text, false);
        screen->getRecordOffsetEditor().onReturnKey();
        // The default of 999 matches no row, so a missing key fails the check even where 0 is
        // expected. The other reads with an unusual default work the same way.
        EXPECT_EQ (settings().getIntValue (keys::recOffsetMs, 999), stored) << text;
    }

    choose (screen->getRecordInputBox(), 1);
    EXPECT_EQ (settings().getIntValue (keys::recInputChannel, 9), 0);

    screen->getAutoLoadNextToggle().triggerClick();
    pumpFor (20);
    // One click has to store false, so the toggle starts out on when nothing is stored. The
    // default of true would expose a click that wrote nothing.
    EXPECT_FALSE (settings().getBoolValue (keys::autoLoadNext, true));
}

// Toggling spoken cues always changes the setting, but asks for a rebuild only when a song is
// loaded. The second click turns cues off and must rebuild as well, so that cues already made for
// the loaded song follow the setting.
TEST_F (SettingsFixture, UiSettingsSpokenCueToggle)
{
    start (4);
    int rebuilt = 0;
    juce::String rebuiltId;
    // The hook is set after the screen was built, so the screen has to read the fixture's context
    // when the click arrives and not work from a copy taken earlier.
    context.rebuildCues = [&] (const Song& song)
    { ++rebuilt; rebuiltId = song.id; };

    // Nothing loaded: only the setting.
    EXPECT_FALSE (screen->getAutoCueToggle().getToggleState());
    screen->getAutoCueToggle().triggerClick();
    pumpFor (20);
    EXPECT_TRUE (settings().getBoolValue (keys::autoRegencia, false));
    EXPECT_EQ (rebuilt, 0);

    // A loaded library song: its cues follow at once.
    Song song;
    song.id = "abc123";
    song.title = "TESTE";
    // The song goes into the library as well as the engine: the engine supplies the id of what is
    // loaded, and the library holds the song with that id.
    library.songs.push_back (song);
    engine.loadSong (song);
    ASSERT_EQ (engine.getSongId(), "abc123");
    screen->getAutoCueToggle().triggerClick();
    pumpFor (20);
    EXPECT_FALSE (settings().getBoolValue (keys::autoRegencia, true));
    EXPECT_EQ (rebuilt, 1);
    EXPECT_EQ (rebuiltId, "abc123");
}

TEST_F (SettingsFixture, UiSettingsDeviceChangeIsStoredAtOnce)
{
    start (4);
    auto& manager = engine.getDeviceManager();
    auto setup = manager.getAudioDeviceSetup();
    setup.bufferSize = 512;
    // Passing true marks this as a choice by the user. JUCE gives out saved state only after such
    // a choice, so with false there would be nothing to store.
    manager.setAudioDeviceSetup (setup, true);
    // The device manager announces changes through the message loop, so the key appears only after
    // pumping.
    ASSERT_TRUE (pumpUntil ([&]
                            { return settings().containsKey (keys::audioDevice); }));

    auto xml = settings().getXmlValue (keys::audioDevice);
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("DEVICESETUP"));
    // JUCE writes this attribute only when the size differs from the device's default, so the test
    // has to pick a size other than that default.
    EXPECT_EQ (xml->getIntAttribute ("audioDeviceBufferSize"), 512);
    EXPECT_TRUE (settings().getFile().existsAsFile()); // written without waiting for the delay
    EXPECT_EQ (screen->getStatusLabel().getText(), okText);
}

// Box ids are the percentages themselves, and Automatic is stored as 0. A stored 50 makes the box
// fall back to Automatic, yet applyUiScale still honours it and gives 0.5.
TEST_F (SettingsFixture, UiSettingsInterfaceSize)
{
    start (2, [] (juce::PropertiesFile& s)
           { s.setValue (keys::uiScale, 50); });
    EXPECT_EQ (screen->getSizeBox().getSelectedId(), SettingsScreen::automaticSizeId);
    EXPECT_EQ (screen->getSizeBox().getItemText (1), "100%");
    EXPECT_EQ (screen->getSizeBox().getNumItems(), 6);

    auto& desktop = juce::Desktop::getInstance();
    EXPECT_FLOAT_EQ (applyUiScale (settings()), 0.5f);
    EXPECT_FLOAT_EQ (desktop.getGlobalScaleFactor(), 0.5f);

    choose (screen->getSizeBox(), 80);
    EXPECT_EQ (settings().getIntValue (keys::uiScale), 80);
    EXPECT_TRUE (settings().getFile().existsAsFile());
    // The choice is stored within the call, but the new scale arrives later through the message
    // loop, so it has to be waited for.
    ASSERT_TRUE (pumpUntil ([&]
                            { return std::abs (desktop.getGlobalScaleFactor() - 0.8f) < 1e-6f; }));

    choose (screen->getSizeBox(), SettingsScreen::automaticSizeId);
    EXPECT_EQ (settings().getIntValue (keys::uiScale, -1), 0);
    // Lets the pending automatic scale take effect first; otherwise it could arrive after the
    // reset below and undo it.
    pumpFor (30);

    // The scale factor belongs to the whole process, so it is put back for the tests that follow.
    desktop.setGlobalScaleFactor (1.0f);
}

// Changing the size must also pull a window that hangs over the screen edge back into the usable
// area. The screen sits in a real desktop window here because that window is what gets moved.
TEST_F (SettingsFixture, UiSettingsInterfaceSizeBringsTheWindowBack)
{
    start (2);
    auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    ASSERT_NE (display, nullptr);
    const auto area = display->userArea;

    juce::DocumentWindow window ("TRILHORA", Palette::background, 0);
    // Not owned, because the fixture's unique_ptr deletes the screen. It is detached at the end of
    // the test for the same reason.
    window.setContentNonOwned (screen.get(), false);
    window.addToDesktop (0);
    window.setVisible (true);
    // Starts 100 from the right edge and 80 from the bottom, and is 50 wider than the area. Moving
    // it is therefore not enough: the width must shrink to the area's, while the height of 300
    // fits and stays.
    window.setBounds (area.getRight() - 100, area.getBottom() - 80, area.getWidth() + 50, 300);
    // If the window already fitted, the wait below would succeed without the screen doing
    // anything.
    ASSERT_FALSE (area.contains (window.getScreenBounds()));

    choose (screen->getSizeBox(), 100);
    EXPECT_TRUE (pumpUntil ([&]
                            { return area.contains (window.getScreenBounds()); }));
    EXPECT_EQ (window.getWidth(), area.getWidth());
    EXPECT_EQ (window.getHeight(), 300);
    window.clearContentComponent();
}

TEST (UiSettingsScale, AutomaticScale)
{
    // min(1, 1366 / 1200, (728 - 40) / 740) = 0.930
    EXPECT_NEAR (automaticUiScale ({ 0, 0, 1366, 728 }, 1.0f), 0.9297f, 1e-4);
    EXPECT_FLOAT_EQ (automaticUiScale ({ 0, 0, 1920, 1040 }, 1.0f), 1.0f);
    // 800 / 1200 = 0.667 and (400 - 40) / 740 = 0.486; the smaller one lies below the lower limit,
    // so the result is 0.55.
    EXPECT_FLOAT_EQ (automaticUiScale ({ 0, 0, 800, 400 }, 1.0f), 0.55f);
    // The second argument enlarges the area before the division: 1000 * 1.25 / 1200 = 1.04, capped
    // at 1. With 1.0 on the next line the width decides, 1000 / 1200 = 0.833.
    EXPECT_NEAR (automaticUiScale ({ 0, 0, 1000, 700 }, 1.25f), 1.0f, 1e-6);
    EXPECT_NEAR (automaticUiScale ({ 0, 0, 1000, 700 }, 1.0f), 0.8333f, 1e-4);
}

TEST (UiSettingsText, RoutingHelp)
{
    const auto help = SettingsScreen::routingHelpText ({ "ALSA", "JACK" });
    const auto lines = juce::StringArray::fromLines (help);
    // Four lines of explanation, an empty line and a closing tip.
    ASSERT_EQ (lines.size(), 6);
    EXPECT_TRUE (lines[0].startsWith (utf8 (u8"O metrônomo e as sub-faixas de retorno do VS (CLICK, REGÊNCIA, GUIA, "
                                            u8"marcadas com \"F\")")));
    EXPECT_TRUE (lines[4].isEmpty());
#if JUCE_WINDOWS
    EXPECT_TRUE (lines[5].contains ("ASIO"));
#else
    // Here the tip is built from the device type names passed in. The Windows tip mentions ASIO
    // although the list given doesn't contain it.
    EXPECT_EQ (lines[5], "Dica para show: use ALSA ou JACK com buffer de 256 ou 512 amostras.");
#endif
}

TEST_F (SettingsFixture, UiSettingsLayoutAndScreenshot)
{
    // The picture shows the device selector as the program does: with the framework's texts in Portuguese.
    struct Translations
    {
        Translations() { common::installPortugueseFrameworkTexts(); }
        ~Translations() { juce::LocalisedStrings::setCurrentMappings (nullptr); }
    } translations;

    start (4);
    // Three margins of 12 leave 1280 - 36 = 1244, or 622 for each panel. The right one starts at
    // 12 + 622 + 12 = 646, and the height is 800 - 24 = 776.
    EXPECT_EQ (screen->getPanelLeft(), juce::Rectangle<int> (12, 12, 622, 776));
    EXPECT_EQ (screen->getPanelRight(), juce::Rectangle<int> (646, 12, 622, 776));
    // Inset by 20 on both sides of the right panel: 646 + 20 = 666 and 622 - 40 = 582.
    EXPECT_EQ (screen->getMainOutBox().getBounds(), juce::Rectangle<int> (666, 28 + 30 + 10 + 20, 582, 36));
    EXPECT_EQ (screen->getTestPaButton().getWidth(), 150);
    EXPECT_EQ (screen->getOpenDataFolderButton().getWidth(), 220);
    EXPECT_TRUE (screen->getLibraryLabel().getText().startsWith ("Biblioteca salva em: "));
    EXPECT_TRUE (screen->getLibraryLabel().getText().endsWith ("library.json"));

    // Paint on the window background as the main window would.
    juce::Image image (juce::Image::ARGB, 1280, 800, true);
    {
        // The block ends the Graphics object, and with it the drawing, before the image is saved.
        juce::Graphics g (image);
        g.fillAll (Palette::background);
        g.drawImageAt (snapshot (*screen), 0, 0);
    }
    savePng (image, "ui-settings-4-outputs");

    // A second picture with Split chosen and a smaller window shows the layout under tight space.
    // No expectation is placed on either picture.
    choose (screen->getMonitorOutBox(), SettingsScreen::monitorSplitId);
    screen->setSize (1000, 640);
    juce::Image small (juce::Image::ARGB, 1000, 640, true);
    {
        juce::Graphics g (small);
        g.fillAll (Palette::background);
        g.drawImageAt (snapshot (*screen), 0, 0);
    }
    savePng (small, "ui-settings-split-small");
}

TEST_F (SettingsFixture, UiSettingsOffsetBeingTypedIsKeptWhenTheScreenCloses)
{
    // Closing the program while the offset field still has the focus: the typed value is not lost.
    start (2);
    // A component can take the keyboard focus only while it is showing, so this test puts the
    // screen itself on the desktop.
    screen->addToDesktop (0);
    screen->setVisible (true);
    auto& offset = screen->getRecordOffsetEditor();
    // Other suites share the display: take the focus back until it holds.
    ASSERT_TRUE (pumpUntil ([&offset]
                            {
                                offset.grabKeyboardFocus();
                                return offset.hasKeyboardFocus (false); }));
    offset.setText ("-35", false);
    // Typing alone stores nothing. This confirms that the value found at the end was written while
    // the screen was closing.
    EXPECT_FALSE (settings().containsKey (keys::recOffsetMs));

    // Destroys the editor too, so the offset reference above must not be used from here on.
    screen = nullptr;
    pumpFor (20);
    EXPECT_EQ (settings().getIntValue (keys::recOffsetMs, 999), -35);
}

#if JUCE_LINUX
TEST_F (SettingsFixture, UiSettingsDataFolderIsOpenedWithoutAShell)
{
    start (2);

    struct Capture
    {
        Capture()
        {
            // The opener is replaced for the whole process and captures this object, so the
            // destructor has to remove it before the object goes.
            common::setDesktopOpener ([this] (const juce::String& a)
                                      { opened.add (a); return true; });
        }
        ~Capture() { common::setDesktopOpener ({}); }
        juce::StringArray opened;
    } capture;

    // Shell syntax in the folder's name must stay part of the name.
    const auto folder = settingsStore.folder / "dados $(touch aberto) `x` \"aspas\"";
    ASSERT_TRUE (folder.createDirectory());
    library.setFile (folder.getChildFile ("library.json"));
    // Called directly instead of through triggerClick, so the result can be checked without
    // pumping. The same holds for the second call.
    screen->getOpenDataFolderButton().onClick();
    EXPECT_EQ (capture.opened, juce::StringArray (folder.getFullPathName()));

    // A folder that does not exist: nothing is opened.
    library.setFile ((settingsStore.folder / "falta").getChildFile ("library.json"));
    screen->getOpenDataFolderButton().onClick();
    // Still the one entry from the first call.
    EXPECT_EQ (capture.opened.size(), 1);
}
#endif

// Doesn't use the fixture, whose start opens a device. With no device the monitor is off, the
// status turns red, and the boxes must cope with an empty list of outputs.
TEST (UiSettingsNoDevice, StatusIsRed)
{
    ScopedLookAndFeel laf;
    TempSettings store;
    Library library;
    AudioEngine engine;
    AppContext context;
    context.library = &library;
    context.engine = &engine;
    context.properties = &store.properties;

    // A device type with no device: nothing opens.
    struct EmptyType : juce::AudioIODeviceType
    {
        EmptyType() :
            juce::AudioIODeviceType ("Vazio") {}
        void scanForDevices() override {}
        juce::StringArray getDeviceNames (bool) const override { return {}; }
        int getDefaultDeviceIndex (bool) const override { return -1; }
        int getIndexOfDevice (juce::AudioIODevice*, bool) const override { return -1; }
        bool hasSeparateInputsAndOutputs() const override { return false; }
        juce::AudioIODevice* createDevice (const juce::String&, const juce::String&) override { return nullptr; }
    };
    // Registered before initialising: once a type is present, JUCE doesn't add the platform's own
    // types, so a sound card in the machine running the test can't be opened.
    engine.getDeviceManager().addAudioDeviceType (std::make_unique<EmptyType>());
    engine.getDeviceManager().initialiseWithDefaultDevices (0, 2);
    ASSERT_EQ (engine.getDeviceManager().getCurrentAudioDevice(), nullptr);

    applyOutputRouting (context);
    EXPECT_EQ (engine.getClickOut(), -1);

    SettingsScreen screen (context);
    screen.setSize (1280, 800);
    screen.refresh();
    EXPECT_EQ (screen.getStatusLabel().getText(), juce::String::fromUTF8 (u8"Nenhuma interface de áudio ativa."));
    EXPECT_EQ (screen.getStatusLabel().findColour (juce::Label::textColourId), Palette::red);
    EXPECT_EQ (screen.getMainOutBox().getNumItems(), 0);
    EXPECT_EQ (screen.getMonitorOutBox().getNumItems(), 2);
}

} // namespace tra

// Runs on whatever hardware the machine has. The current type must have a name even when no device
// opens, or the type box of the selector would be empty.
TEST (UiSettingsDevice, TheDeviceTypeIsNeverBlank)
{
    // Whether or not a device could be opened here, the type list shows the current type.
    tra::AudioEngine engine;
    engine.initialise (nullptr);
    auto& manager = engine.getDeviceManager();
    const auto type = manager.getCurrentAudioDeviceType();
    ASSERT_TRUE (type.isNotEmpty());

    if (manager.getCurrentAudioDevice() == nullptr && manager.getAvailableDeviceTypes().size() > 0)
    {
        EXPECT_EQ (type, "ALSA");
    }

    juce::AudioDeviceSelectorComponent selector (manager, 0, 8, 2, 64, false, false, true, false);
    selector.setBounds (0, 0, 500, 400);
    juce::StringArray shown;
    // The selector gives no access to its type box, so the whole component tree is searched and
    // the text of each combo box collected. It is a std::function because a lambda can't refer to
    // itself through auto.
    std::function<void (juce::Component&)> collect = [&] (juce::Component& c)
    {
        if (auto* box = dynamic_cast<juce::ComboBox*> (&c))
            shown.add (box->getText());
        for (auto* child : c.getChildren())
            collect (*child);
    };
    collect (selector);
    EXPECT_TRUE (shown.contains (type)) << shown.joinIntoString ("|");
}
