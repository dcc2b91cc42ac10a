/*
    The "Configurações" screen: audio interface, PA and in-ear output pairs with test tones,
    music in the in-ear mix, show preferences, interface size and the automatic spoken cues.
    Every control writes its setting at once and applies it to the engine at once.

    Also the two start-up helpers applyOutputRouting and applyUiScale.

    Includes: the app's widgets, trilhora/audio, trilhora/model, juce_audio_utils.
    Threads: message thread only.
*/
#pragma once

#include "trilhora/ui/AppContext.h"
#include "trilhora/ui/SafeHorizontalSlider.h"
#include "trilhora/ui/Screen.h"

#include <juce_audio_utils/juce_audio_utils.h>

namespace tra
{

class SettingsScreen : public Screen, private juce::ChangeListener
{
public:
    explicit SettingsScreen (AppContext& context);
    ~SettingsScreen() override;

    void refresh() override;
    void paint (juce::Graphics&) override;
    void resized() override;

    /** Refills both output boxes from the engine's pairs and selects its current choice. */
    void refreshOutputChoices();

    /** Stores and applies the pair chosen in the boxes (refusing the PA pair for the click). */
    void applyOutputChoice();

    /** The status line of the routing, first match wins. */
    void updateOutputStatus();

    static constexpr int monitorOffId = 1;
    static constexpr int monitorSplitId = 1000;
    static constexpr int automaticSizeId = 1;

    /** Text of a level: "mudo" (or the given silent text) at or below 0.0005, else dB with one decimal. */
    static juce::String levelText (double gain, const juce::String& silentText);

    /** The routing help: its last line names the device types this build offers. */
    static juce::String routingHelpText (const juce::StringArray& deviceTypeNames);

    // Controls, reachable for tests and for the screenshot generator.
    juce::AudioDeviceSelectorComponent& getDeviceSelector() noexcept { return deviceSelector; }
    juce::ComboBox& getMainOutBox() noexcept { return mainOutBox; }
    juce::ComboBox& getMonitorOutBox() noexcept { return monitorOutBox; }
    juce::Label& getStatusLabel() noexcept { return statusLabel; }
    juce::Label& getRoutingHelpLabel() noexcept { return routingHelp; }
    juce::Label& getLibraryLabel() noexcept { return libraryLabel; }
    /** "Biblioteca salva em: " and the path (the library's file at construction). */
    void showLibraryPath (const juce::String& path);
    SafeHorizontalSlider& getMonitorMusicSlider() noexcept { return monitorMusicSlider; }
    SafeHorizontalSlider& getVoiceVolumeSlider() noexcept { return voiceVolumeSlider; }
    juce::TextButton& getTestPaButton() noexcept { return testPaButton; }
    juce::TextButton& getTestMonitorButton() noexcept { return testMonitorButton; }
    juce::ToggleButton& getAutoLoadNextToggle() noexcept { return autoLoadNextToggle; }
    juce::ComboBox& getSizeBox() noexcept { return sizeBox; }
    juce::TextButton& getOpenDataFolderButton() noexcept { return openDataFolderButton; }
    juce::ToggleButton& getAutoCueToggle() noexcept { return autoCueToggle; }
    juce::ComboBox& getRecordInputBox() noexcept { return recordInputBox; }
    juce::TextEditor& getRecordOffsetEditor() noexcept { return recordOffsetEditor; }
    juce::Rectangle<int> getPanelLeft() const noexcept { return panelLeft; }
    juce::Rectangle<int> getPanelRight() const noexcept { return panelRight; }

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void storeRecordOffset();
    void interfaceSizeChosen();
    juce::PropertiesFile* settings() const { return context.getSettings(); }

    AppContext& context;
    juce::AudioDeviceSelectorComponent deviceSelector;

    juce::Label audioHeading, outputsHeading, showHeading, mainOutCaption, monitorOutCaption,
        routingHelp, statusLabel, libraryLabel;
    juce::ComboBox mainOutBox, monitorOutBox;
    juce::Label monitorMusicCaption;
    SafeHorizontalSlider monitorMusicSlider;
    juce::TextButton testPaButton { "Testar PA" }, testMonitorButton { "Testar fone" };
    juce::ToggleButton autoLoadNextToggle;
    juce::Label sizeCaption;
    juce::ComboBox sizeBox;
    juce::TextButton openDataFolderButton { "Abrir pasta de dados" };
    juce::Label cueHeading, cueHelp, voiceVolumeCaption, recordInputCaption, recordOffsetCaption;
    juce::ToggleButton autoCueToggle;
    SafeHorizontalSlider voiceVolumeSlider;
    juce::ComboBox recordInputBox;
    juce::TextEditor recordOffsetEditor;

    juce::Rectangle<int> panelLeft, panelRight;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsScreen)
};

/** Restores the saved PA and monitor pairs: enables their channels on the open device and hands
    them to the engine, with the music level of the in-ear mix. */
void applyOutputRouting (AppContext& context);

/** The automatic interface scale for a main display's user area at the current global scale. */
float automaticUiScale (juce::Rectangle<int> userArea, float currentScale);

/** Applies "uiScale" (50..100 percent, else automatic) to the global scale; returns the scale used. */
float applyUiScale (juce::PropertiesFile& settings);

} // namespace tra
