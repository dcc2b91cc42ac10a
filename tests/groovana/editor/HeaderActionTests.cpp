// The header's actions answered directly (presets, the folders menu, the device windows) and the
// hi-hat pedal panel on the engine's pedal fields.
#include "EditorTestSupport.h"

#include "common/platform/DesktopOpen.h"
#include "groovana/editor/HiHatPanel.h"
#include "groovana/engine/MachineSettings.h"
#include "groovana/engine/PresetState.h"

using namespace groovana;
using namespace groovana::test;

namespace
{
// JUCE's plain constructor from const char* expects ASCII, so texts with accents or arrows have to
// be converted from UTF-8 explicitly before they are compared.
juce::String u (const char* text)
{
    return juce::String::fromUTF8 (text);
}

struct GroovanaHeader : public EditorFixture
{
    // The base fixture is built first, so its processor exists when the editor is made. In
    // reverse, the editor member is destroyed before that processor.
    GroovanaHeader() { editor = std::make_unique<MainComponent> (*processor); }
    ~GroovanaHeader() override
    {
        // The body of the destructor runs before the members go, so open alerts are closed while
        // the editor they belong to still exists.
        closeAlerts();
        common::setDesktopOpener ({});
    }

    // Searches the direct children of the open alert for a button with this caption. Returns null
    // both without an alert and without such a button, so the tests assert on it before they
    // click.
    juce::TextButton* alertButton (const juce::String& text)
    {
        if (auto* alert = findAlert())
            for (auto* child : alert->getChildren())
                if (auto* b = dynamic_cast<juce::TextButton*> (child); b != nullptr && b->getButtonText() == text)
                    return b;
        return nullptr;
    }

    std::unique_ptr<MainComponent> editor;
};

/** Shows which folders the desktop was asked to open. */
struct OpenedFolders
{
    // Replaces the desktop call by one that records the path and reports success, so no file
    // manager opens during the test.
    OpenedFolders()
    {
        common::setDesktopOpener ([this] (const juce::String& p)
                                  { paths.add (p); return true; });
    }
    // The installed function holds a pointer to this object, so it has to be taken out before the
    // list of paths is gone.
    ~OpenedFolders() { common::setDesktopOpener ({}); }
    juce::StringArray paths;
};
} // namespace

TEST_F (GroovanaHeader, PresetsAreSavedWithTheirExtensionAndAskBeforeReplacing)
{
    EXPECT_EQ (editor->proposedPresetFile().getFileName(), "Meu preset.groovana");

    const auto folder = presetsFolder();
    folder.createDirectory();
    // The chosen extension is replaced, not extended: x.txt becomes x.groovana, and the preset
    // takes its name from the file without the extension.
    editor->presetSaveChosen (folder.getChildFile ("x.txt"));
    const auto saved = folder.getChildFile ("x.groovana");
    ASSERT_TRUE (saved.existsAsFile());
    EXPECT_FALSE (folder.getChildFile ("x.txt").exists());
    EXPECT_EQ (processor->getSession().getPresetName(), "x");
    // The label follows the Session through a message, so the loop has to run before its text is
    // read.
    tra::test::pumpFor (20);
    EXPECT_EQ (editor->getPresetNameLabel().getText(), "x");
    EXPECT_EQ (editor->proposedPresetFile().getFileName(), "x.groovana");

    // "x.txt" again: x.groovana exists, so the question comes first.
    saved.replaceWithText ("antes");
    editor->presetSaveChosen (folder.getChildFile ("x.txt"));
    tra::test::pumpFor (20);
    ASSERT_NE (alertButton ("Cancelar"), nullptr);
    alertButton ("Cancelar")->triggerClick();
    tra::test::pumpFor (50);
    EXPECT_EQ (saved.loadFileAsString(), "antes");

    editor->presetSaveChosen (folder.getChildFile ("x.txt"));
    tra::test::pumpFor (20);
    ASSERT_NE (alertButton ("Substituir"), nullptr);
    alertButton ("Substituir")->triggerClick();
    tra::test::pumpFor (50);
    PresetState state;
    EXPECT_TRUE (readPresetFile (saved, state));

    // A write that fails says so and keeps the name.
    folder.getChildFile ("bloqueado").replaceWithText ("um arquivo, nao uma pasta");
    editor->presetSaveChosen (folder.getChildFile ("bloqueado/y.groovana"));
    tra::test::pumpFor (20);
    auto* alert = findAlert();
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (alert->getName(), "Preset");
    EXPECT_EQ (alertMessage (*alert), u (u8"Não foi possível salvar o preset."));
    EXPECT_EQ (processor->getSession().getPresetName(), "x");
}

TEST_F (GroovanaHeader, FoldersOpenOnlyWhenTheyExistAndAsOneValue)
{
    OpenedFolders opened;
    // Neither call may reach the opener: the first path does not exist, and the folder for item 5
    // has just been deleted.
    editor->handleFoldersMenu (2, "/nao/existe");
    loopsFolder().deleteRecursively();
    editor->handleFoldersMenu (5, {}); // "Loops" is not created
    EXPECT_TRUE (opened.paths.isEmpty());

    // The name holds a space and shell syntax. If the path were split or expanded on its way to
    // the opener, the recorded value would differ from the folder's full path.
    const auto odd = home.audioFolder().getChildFile ("k$(touch pwned)");
    odd.createDirectory();
    editor->handleFoldersMenu (2, odd.getFullPathName());
    // Item 7 gets no path from the caller and takes the effects folder itself, while item 2 uses
    // the path it is given.
    editor->handleFoldersMenu (7, {});
    ASSERT_EQ (opened.paths.size(), 2);
    EXPECT_EQ (opened.paths[0], odd.getFullPathName());
    EXPECT_EQ (opened.paths[1], effectsFolder().getFullPathName());
    EXPECT_FALSE (juce::File::getCurrentWorkingDirectory().getChildFile ("pwned").exists());

    // The menu's kit item names the kit in use and needs its folder.
    bool found = false;
    // Kept in a variable because the iterator refers to the menu while it walks through the items.
    // The flag makes the test fail if the kit item is absent, which the loop alone would let pass.
    const auto menu = editor->buildFoldersMenu();
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().itemID == 2)
        {
            found = true;
            EXPECT_EQ (it.getItem().text, "Kit em uso: Acustico");
            EXPECT_TRUE (it.getItem().isEnabled);
        }
    EXPECT_TRUE (found);
}

TEST (GroovanaHeaderWithoutKit, KitItemReadsNoneAndIsDisabled)
{
    ignoreXErrors();
    TempHome home;
    GroovanaProcessor processor;
    MainComponent editor (processor);
    const auto menu = editor.buildFoldersMenu();
    int found = 0;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().itemID == 2)
        {
            ++found;
            EXPECT_EQ (it.getItem().text, "Kit em uso: nenhum");
            EXPECT_FALSE (it.getItem().isEnabled);
        }
    // The item has to stay in the menu without a kit, greyed out, instead of disappearing.
    EXPECT_EQ (found, 1);
}

TEST (GroovanaHeaderStandalone, DeviceWindowsGoWithTheEditor)
{
    ignoreXErrors();
    TempHome home;
    ScopedStandalone standalone;
    juce::Component::SafePointer<juce::Component> first, second;
    {
        MainComponent editor (*standalone.processor);
        // Both clicks are queued and handled in the pump below, so the second arrives without the
        // first window being closed.
        editor.getAudioMidiButton().triggerClick();
        editor.getAudioMidiButton().triggerClick();
        tra::test::pumpFor (50);
        EXPECT_EQ (editor.getNumAudioMidiWindows(), 2); // a click always opens one more
    }
    tra::test::pumpFor (20);
    auto& desktop = juce::Desktop::getInstance();
    // Top-level windows are listed by the desktop, so a settings window that outlived its editor
    // would be found here by its title.
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        EXPECT_NE (desktop.getComponent (i)->getName(), u (u8"Configurações de Áudio e MIDI"));
}

TEST (GroovanaHeaderStandalone, DeviceSettingsOpenAt560By520WithNoControlCut)
{
    ignoreXErrors();
    TempHome home;
    ScopedStandalone standalone;
    // No inputs, two outputs, no saved state, and a fall back to the default device if the first
    // choice fails.
    standalone.deviceManager.initialise (0, 2, nullptr, true); // what the machine has (here: no device)
    MainComponent editor (*standalone.processor);

    expectDeviceSettingsWhole (editor, "groovana-audio-midi-settings");
}

//==============================================================================
TEST_F (GroovanaHeader, HiHatWindowOpensOnceAndSavesEveryChange)
{
    editor->getHiHatButton().triggerClick();
    tra::test::pumpFor (50);
    auto* window = editor->getHiHatWindow();
    ASSERT_NE (window, nullptr);
    editor->getHiHatButton().triggerClick();
    tra::test::pumpFor (20);
    // The same pointer shows that a second click brings back the open window. The audio and MIDI
    // button behaves differently and opens another one.
    EXPECT_EQ (editor->getHiHatWindow(), window);

    auto* dialog = dynamic_cast<juce::DialogWindow*> (window);
    ASSERT_NE (dialog, nullptr);
    auto* panel = dynamic_cast<HiHatPanel*> (dialog->getContentComponent());
    ASSERT_NE (panel, nullptr);

    // Deleted first, so that the file can exist afterwards only because the toggle has written it.
    machineSettingsFile().deleteFile();
    panel->getInvertToggle().triggerClick();
    tra::test::pumpFor (20);
    EXPECT_TRUE (machineSettingsFile().existsAsFile());
    savePng (snapshot (*panel), "groovana-hihat-panel");
}

TEST_F (GroovanaHeader, HiHatPanelLearnsAndReports)
{
    auto& engine = processor->getEngine();
    HiHatPanel panel (engine);
    int changes = 0;
    panel.onChange = [&]
    { ++changes; };

    // The three messages use channels 1, 3 and 10, so learning must not depend on the channel.
    // Note 36 reads C1 because 36 / 12 = 3, less 2.
    const std::tuple<juce::MidiMessage, const char*> learns[] = {
        { juce::MidiMessage::controllerEvent (1, 64, 100), "CC 64  (sustain)" },
        { juce::MidiMessage::controllerEvent (3, 4, 10), u8"CC 4  (pedal padrão)" },
        { juce::MidiMessage::noteOn (10, 36, (juce::uint8) 90), "Nota 36 (C1)" },
    };
    for (const auto& [message, text] : learns)
    {
        panel.getLearnButton().triggerClick();
        tra::test::pumpFor (10);
        ASSERT_TRUE (panel.isLearning());
        // The engine notes the message and the panel picks it up on its next tick, which also ends
        // the learning. onChange fires once per learned source, so three rounds give 3; pressing
        // the button adds nothing.
        engine.handleMidi (message);
        panel.timerCallback();
        EXPECT_FALSE (panel.isLearning());
        EXPECT_EQ (panel.getSourceLabel().getText(), u (text));
    }
    EXPECT_EQ (changes, 3);

    // A controller and a note in one tick: the controller wins.
    panel.setLearning (true);
    engine.handleMidi (juce::MidiMessage::noteOn (10, 40, (juce::uint8) 90));
    engine.handleMidi (juce::MidiMessage::controllerEvent (1, 11, 10));
    // Both messages arrive before this one tick, so the panel has to choose. Controller 11 shows
    // its bare number, without the kind of addition that 64 and 4 have.
    panel.timerCallback();
    EXPECT_EQ (panel.getSourceLabel().getText(), "CC 11");

    // A silent closing of 120 ms, and an instant one that played.
    engine.lastCloseMs.store (120);
    engine.lastChickVelocity.store (0);
    // The counter goes up after the two values are stored, since it tells the panel that a closing
    // is ready to show. A silent closing counts too: velocity 0 is what reads as no sound.
    engine.chickCount.fetch_add (1);
    panel.timerCallback();
    EXPECT_EQ (panel.getReadout().getText(), u (u8"Última fechada: 120 ms  \u2192  sem som"));
    EXPECT_EQ (panel.getReadout().findColour (juce::Label::textColourId).getARGB(), 0xffe8ecf1u);
    engine.lastCloseMs.store (5);
    engine.lastChickVelocity.store (90);
    engine.chickCount.fetch_add (1);
    panel.timerCallback();
    EXPECT_EQ (panel.getReadout().getText(), u (u8"Última fechada: instantânea  \u2192  tocou (força 90)"));

    // The closing point below the position closes the pedal at once.
    engine.pedalEnabled.store (true);
    engine.pedalPosition.store (80);
    engine.pedalClosed.store (false);
    // The pedal stands at 80. With the closing point at 100 it has not got there and stays open;
    // at 70 it is past the point and closes, with no new MIDI message. The synchronous
    // notification lets the slider's handler finish before the status is read.
    panel.getClosingSlider().setValue (100, juce::sendNotificationSync);
    EXPECT_EQ (panel.statusText(), "ABERTO");
    panel.getClosingSlider().setValue (70, juce::sendNotificationSync);
    EXPECT_EQ (panel.statusText(), "FECHADO");
    engine.pedalEnabled.store (false);
    // The pedal is still closed at this point, so being switched off takes precedence in the
    // status text.
    EXPECT_EQ (panel.statusText(), "PEDAL DESLIGADO");

    // Closing sounds other than the quick stomp disable its limit; typing 250 sets 250 ms.
    panel.getModeBox().setSelectedId (2, juce::sendNotificationSync);
    EXPECT_FALSE (panel.getQuickStompSlider().isEnabled());
    // The box counts its ids from 1, while the engine's value here is one lower: id 2 becomes 1.
    EXPECT_EQ (engine.pedalCloseSound.load(), 1);
    panel.getModeBox().setSelectedId (1, juce::sendNotificationSync);
    EXPECT_TRUE (panel.getQuickStompSlider().isEnabled());
    auto& quick = panel.getQuickStompSlider();
    // Goes through the slider's own text parsing, as typing does, so a number without a unit has
    // to be accepted although the display adds "ms".
    quick.setValue (quick.getValueFromText ("250"), juce::sendNotificationSync);
    EXPECT_EQ (engine.pedalFastMs.load(), 250);
    EXPECT_EQ (quick.getTextFromValue (quick.getValue()), "250 ms");
}
