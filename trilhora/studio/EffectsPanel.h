/*
    The effects dialog of the studio ("Efeitos / EQ"): a preset, the chain's sections with their
    sliders, "Ouvir prévia", "Parar", "Aplicar" and "Cancelar". It holds no audio: it reports to
    the studio through its callbacks. A panel closed without "Aplicar" or "Cancelar" (its
    window's title bar) cancels as it goes, so a running preview is ended and undone.

    Includes: trilhora/studio/fx, the UI kit, juce_gui_basics. Threads: message thread only.
*/
#pragma once

#include "trilhora/studio/fx/EffectSettings.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace tra
{

class EffectsPanel : public juce::Component
{
public:
    struct Callbacks
    {
        std::function<void (const fx::Settings&, bool selectionOnly)> preview;
        std::function<void()> stopPreview;
        std::function<void (const fx::Settings&, bool selectionOnly, const juce::String& summary)> apply;
        std::function<void()> cancel;
    };

    /** Rows of sliders, in the order the sections list them. */
    enum Row
    {
        lowCutHz = 0,
        gateThreshold,
        eqLow,
        eqLowMid,
        eqLowMidHz,
        eqHighMid,
        eqHighMidHz,
        eqHigh,
        compThreshold,
        compRatio,
        compAttack,
        compRelease,
        compMakeup,
        delayRepeats,
        delayAmount,
        reverbRoom,
        reverbAmount,
        limiterCeiling,
        numRows
    };

    enum Section
    {
        lowCutSection = 0,
        gateSection,
        eqSection,
        compSection,
        delaySection,
        reverbSection,
        limiterSection,
        numSections
    };

    EffectsPanel (const juce::String& presetName, bool hasSelection, Callbacks callbacks);
    ~EffectsPanel() override;

    static constexpr int nominalWidth = 1000;
    static constexpr int nominalHeight = 760;

    fx::Settings getSettings() const;
    void setSettings (const fx::Settings& settings);

    void previewClicked();
    void applyClicked();
    void cancelClicked();
    void zeroEq();

    bool isPreviewing() const noexcept { return previewing; }
    bool isDone() const noexcept { return done; }

    juce::ComboBox& getPresetBox() noexcept { return presetBox; }
    juce::ComboBox& getApplyToBox() noexcept { return applyToBox; }
    juce::ComboBox& getDelayDivisionBox() noexcept { return delayDivisionBox; }
    juce::Slider& getSlider (int row) noexcept { return *rows[(size_t) row].slider; }
    juce::ToggleButton& getSwitch (int section) noexcept { return *switches[(size_t) section]; }
    juce::TextButton& getPreviewButton() noexcept { return previewButton; }
    juce::TextButton& getStopButton() noexcept { return stopButton; }
    juce::TextButton& getApplyButton() noexcept { return applyButton; }
    juce::TextButton& getCancelButton() noexcept { return cancelButton; }

    void paint (juce::Graphics&) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress&) override;

private:
    struct SliderRow
    {
        std::unique_ptr<juce::Label> label;
        std::unique_ptr<juce::Slider> slider;
    };

    void presetChanged();
    void closeDialog();

    Callbacks callbacks;
    bool previewing = false, done = false;

    juce::Label titleLabel, hintLabel, presetLabel, applyToLabel, delayTimeLabel;
    juce::ComboBox presetBox, applyToBox, delayDivisionBox;
    std::vector<std::unique_ptr<juce::ToggleButton>> switches;
    std::vector<SliderRow> rows;
    juce::TextButton previewButton, stopButton, applyButton { "Aplicar" }, cancelButton { "Cancelar" }, zeroEqButton { "Zerar EQ" };
    std::vector<juce::Rectangle<int>> sectionAreas;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EffectsPanel)
};

} // namespace tra
