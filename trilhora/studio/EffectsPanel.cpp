/*
 * Builds a dialog panel of switches and sliders that edits one set of effect settings and hands it
 * to its owner through callbacks; no audio is processed here. The controls themselves hold the
 * state: choosing a preset writes its settings into them, and a preview or apply reads them back.
 * Fixed tables drive both construction and layout, so section and row ids must agree with the
 * table order. One flag records that the panel was applied or cancelled; the Apply and Cancel
 * paths and the destructor consult it, so the owner hears a single outcome.
 */
#include "trilhora/studio/EffectsPanel.h"

#include "trilhora/model/Helpers.h"

#include "trilhora/ui/FontShim.h"
#include "trilhora/ui/Palette.h"

#include <cmath>

namespace tra
{

namespace
{
// Text, range and feel of one slider; the constructor turns each entry into a label and slider
// pair.
struct RowSpec
{
    const char* label;
    double min, max, step;
    const char* suffix;
    double mid; // skew midpoint; below min: none
};

// Indexed by the panel's row ids: the constructor appends the sliders in this order and the
// settings code looks them up by id. A row added or moved here needs the same change in the ids
// and in sectionRows.
const RowSpec rowSpecs[EffectsPanel::numRows] = {
    { u8"Frequência", 20, 400, 1, " Hz", 100 },
    { u8"Limite", -80, -20, 1, " dB", -1000 },
    { u8"Grave (100 Hz)", -12, 12, 0.5, " dB", -1000 },
    { u8"Médio-grave", -12, 12, 0.5, " dB", -1000 },
    { u8"  frequência", 100, 2000, 10, " Hz", 400 },
    { u8"Médio-agudo", -12, 12, 0.5, " dB", -1000 },
    { u8"  frequência", 800, 10000, 50, " Hz", 2500 },
    { u8"Agudo (8 kHz)", -12, 12, 0.5, " dB", -1000 },
    { u8"Limite", -40, 0, 0.5, " dB", -1000 },
    { u8"Proporção", 1, 10, 0.1, ":1", 3 },
    { u8"Ataque", 1, 100, 1, " ms", 15 },
    { u8"Soltura", 20, 500, 5, " ms", 120 },
    { u8"Ganho de saída", -12, 12, 0.5, " dB", -1000 },
    { u8"Repetições", 0, 0.85, 0.01, "", -1000 },
    { u8"Quantidade", 0, 0.6, 0.01, "", -1000 },
    { u8"Tamanho da sala", 0, 1, 0.01, "", -1000 },
    { u8"Quantidade", 0, 0.6, 0.01, "", -1000 },
    { u8"Teto", -6, 0, 0.1, " dB", -1000 },
};

// Indexed by section id, as the switches are created in this order and later found by that id.
const char* const switchTexts[EffectsPanel::numSections] = {
    u8"Corte de graves (tira ronco e vazamento)",
    u8"Noise gate (silêncio entre as frases)",
    u8"Equalizador",
    u8"Compressor (volume parelho)",
    u8"Delay (no tempo da música)",
    u8"Reverb",
    u8"Limitador (nunca estoura)",
};

/** Slider rows of each section (the delay has its "Tempo" row first). */
struct SectionRows
{
    int first, count;
};

// Each section's sliders must have consecutive row ids, because the layout starts at first and
// counts up. The counts add up to the 18 entries of rowSpecs.
const SectionRows sectionRows[EffectsPanel::numSections] = {
    { EffectsPanel::lowCutHz, 1 },
    { EffectsPanel::gateThreshold, 1 },
    { EffectsPanel::eqLow, 6 },
    { EffectsPanel::compThreshold, 5 },
    { EffectsPanel::delayRepeats, 2 },
    { EffectsPanel::reverbRoom, 2 },
    { EffectsPanel::limiterCeiling, 1 },
};

// Lines the section takes on screen, not sliders: the delay has 2 sliders but needs 3 lines, the
// extra one for its note division box.
int sectionRowCount (int section)
{
    return sectionRows[section].count + (section == EffectsPanel::delaySection ? 1 : 0);
}
} // namespace

EffectsPanel::EffectsPanel (const juce::String& presetName, bool hasSelection, Callbacks callbacksIn) :
    callbacks (std::move (callbacksIn))
{
    titleLabel.setText ("Equalizador e efeitos", juce::dontSendNotification);
    titleLabel.setFont (makeFont (22.0f, juce::Font::bold));
    hintLabel.setText (utf8 (u8"Escolha um preset, ajuste se quiser e clique em \"Ouvir prévia\". Gostou? \"Aplicar\" grava no "
                             u8"arquivo (vira uma versão nova: Ctrl+Z desfaz). Nada fica processando ao vivo no show."),
                       juce::dontSendNotification);
    hintLabel.setFont (makeFont (13.0f));
    hintLabel.setMinimumHorizontalScale (0.7f);
    presetLabel.setText ("PRESET", juce::dontSendNotification);
    applyToLabel.setText ("APLICAR EM", juce::dontSendNotification);
    delayTimeLabel.setText ("Tempo", juce::dontSendNotification);

    for (auto* l : { &titleLabel, &hintLabel, &presetLabel, &applyToLabel, &delayTimeLabel })
    {
        l->setColour (juce::Label::textColourId, Palette::text);
        addAndMakeVisible (*l);
    }

    presetLabel.setFont (makeFont (11.5f, juce::Font::bold));
    applyToLabel.setFont (makeFont (11.5f, juce::Font::bold));

    // Item ids start at 1 because a combo box reports id 0 when its text matches no item, which is
    // how a customised preset is recognised.
    presetBox.addItemList (fx::presetNames(), 1);
    presetBox.onChange = [this]
    { presetChanged(); };
    applyToBox.addItem ("Sub-faixa inteira", 1);
    applyToBox.addItem (utf8 (u8"Só no trecho selecionado"), 2);
    // Id 2 is what preview and apply test for "selection only"; without a selection it cannot be
    // picked, and the whole sub-track stays chosen.
    applyToBox.setItemEnabled (2, hasSelection);
    applyToBox.setSelectedId (1, juce::dontSendNotification);
    delayDivisionBox.addItem (utf8 (u8"1/4 (semínima)"), 1);
    delayDivisionBox.addItem ("1/8 (colcheia)", 2);
    delayDivisionBox.addItem ("1/8 pontuada", 3);
    delayDivisionBox.addItem ("1/16", 4);

    for (auto* box : { &presetBox, &applyToBox, &delayDivisionBox })
        addAndMakeVisible (*box);

    for (auto* text : switchTexts)
    {
        auto toggle = std::make_unique<juce::ToggleButton> (utf8 (text));
        toggle->setColour (juce::ToggleButton::tickColourId, juce::Colour (0xff22d3ee));
        toggle->setColour (juce::ToggleButton::textColourId, Palette::text);
        addAndMakeVisible (*toggle);
        switches.push_back (std::move (toggle));
    }

    for (const auto& spec : rowSpecs)
    {
        SliderRow row;
        row.label = std::make_unique<juce::Label> (juce::String(), utf8 (spec.label));
        row.label->setColour (juce::Label::textColourId, Palette::text);
        row.slider = std::make_unique<juce::Slider> (juce::Slider::LinearHorizontal, juce::Slider::TextBoxRight);
        row.slider->setTextBoxStyle (juce::Slider::TextBoxRight, false, 78, 22);
        row.slider->setRange (spec.min, spec.max, spec.step);
        row.slider->setTextValueSuffix (spec.suffix);
        row.slider->setColour (juce::Slider::trackColourId, Palette::accent);

        // Chooses the skew that puts mid at half of the slider's travel. For 20 to 400 with mid
        // 100, the proportion is 80 / 380 = 0.21 and the factor about 0.44, and 0.21 to that power
        // is 0.5. Rows with -1000 fail the test and stay linear.
        if (spec.mid > spec.min)
            row.slider->setSkewFactor (std::log (0.5) / std::log ((spec.mid - spec.min) / (spec.max - spec.min)));

        // A change by hand means the values no longer are the preset's. The new text matches no
        // item, so the selected id drops to 0 and further changes skip this. Loading a preset does
        // not get here, since setSettings moves the sliders silently.
        row.slider->onValueChange = [this]
        {
            if (presetBox.getSelectedId() > 0)
                presetBox.setText ("(personalizado)", juce::dontSendNotification);
        };
        addAndMakeVisible (*row.label);
        addAndMakeVisible (*row.slider);
        rows.push_back (std::move (row));
    }

    previewButton.setButtonText (utf8 (u8"▶  Ouvir prévia"));
    stopButton.setButtonText (utf8 (u8"■  Parar"));
    applyButton.setColour (juce::TextButton::buttonColourId, Palette::accent);
    previewButton.onClick = [this]
    { previewClicked(); };
    stopButton.onClick = [this]
    {
        if (callbacks.stopPreview)
            callbacks.stopPreview();
    };
    applyButton.onClick = [this]
    { applyClicked(); };
    cancelButton.onClick = [this]
    { cancelClicked(); };
    zeroEqButton.onClick = [this]
    { zeroEq(); };

    // The buttons refuse keyboard focus, so a click on one does not make it the target of later
    // key presses.
    for (auto* b : { &previewButton, &stopButton, &applyButton, &cancelButton, &zeroEqButton })
    {
        b->setWantsKeyboardFocus (false);
        addAndMakeVisible (*b);
    }

    // An unknown name gives index -1 and falls back to the first preset. The synchronous
    // notification runs presetChanged at once, which fills the controls; it must therefore come
    // after the switches and rows have been created.
    const int index = fx::presetNames().indexOf (presetName);
    presetBox.setSelectedId (index >= 0 ? index + 1 : 1, juce::sendNotificationSync);

    setWantsKeyboardFocus (true);
    // Setting the size triggers resized(), which also indexes the switches and rows, so this stays
    // after the loops that build them.
    setSize (nominalWidth, nominalHeight);
}

EffectsPanel::~EffectsPanel()
{
    // However the window closes (its title bar, the program quitting), a panel that neither
    // applied nor cancelled cancels now: a preview never outlives its panel.
    if (! done)
    {
        done = true;

        if (callbacks.cancel)
            callbacks.cancel();
    }
}

// Loads the chosen preset into the controls. With id 0 the box shows a custom text that names no
// preset, so the controls keep their values.
void EffectsPanel::presetChanged()
{
    if (presetBox.getSelectedId() > 0)
        setSettings (fx::presetSettings (presetBox.getText()));
}

// Takes a snapshot of the controls. Values of a section that is switched off are still filled in,
// so its on flag alone tells whether it applies.
fx::Settings EffectsPanel::getSettings() const
{
    fx::Settings s;
    auto value = [this] (int row)
    { return (float) rows[(size_t) row].slider->getValue(); };
    auto on = [this] (int section)
    { return switches[(size_t) section]->getToggleState(); };

    s.lowCutOn = on (lowCutSection);
    s.lowCutHz = value (lowCutHz);
    s.gateOn = on (gateSection);
    s.gateThresholdDb = value (gateThreshold);
    s.eqOn = on (eqSection);
    s.eqLowDb = value (eqLow);
    s.eqLowMidDb = value (eqLowMid);
    s.eqLowMidHz = value (eqLowMidHz);
    s.eqHighMidDb = value (eqHighMid);
    s.eqHighMidHz = value (eqHighMidHz);
    s.eqHighDb = value (eqHigh);
    s.compOn = on (compSection);
    s.compThresholdDb = value (compThreshold);
    s.compRatio = value (compRatio);
    s.compAttackMs = value (compAttack);
    s.compReleaseMs = value (compRelease);
    s.compMakeupDb = value (compMakeup);
    s.delayOn = on (delaySection);
    // Box ids 1 to 4 become divisions 0 to 3; no selection also counts as 0.
    s.delayDivision = delayDivisionBox.getSelectedId() > 0 ? delayDivisionBox.getSelectedId() - 1 : 0;
    s.delayRepeats = value (delayRepeats);
    s.delayAmount = value (delayAmount);
    s.reverbOn = on (reverbSection);
    s.reverbRoomSize = value (reverbRoom);
    s.reverbAmount = value (reverbAmount);
    s.limiterOn = on (limiterSection);
    s.limiterCeilingDb = value (limiterCeiling);
    return s;
}

// Writes the settings into the controls without notifications, so that the sliders' change handler
// does not mark the preset as customised. The sliders limit and snap what they are given: a low
// cut of 500 Hz ends up at 400, and getSettings() then returns 400.
void EffectsPanel::setSettings (const fx::Settings& s)
{
    const auto text = presetBox.getText();
    auto set = [this] (int row, float v)
    { rows[(size_t) row].slider->setValue (v, juce::dontSendNotification); };
    auto turn = [this] (int section, bool v)
    { switches[(size_t) section]->setToggleState (v, juce::dontSendNotification); };

    turn (lowCutSection, s.lowCutOn);
    set (lowCutHz, s.lowCutHz);
    turn (gateSection, s.gateOn);
    set (gateThreshold, s.gateThresholdDb);
    turn (eqSection, s.eqOn);
    set (eqLow, s.eqLowDb);
    set (eqLowMid, s.eqLowMidDb);
    set (eqLowMidHz, s.eqLowMidHz);
    set (eqHighMid, s.eqHighMidDb);
    set (eqHighMidHz, s.eqHighMidHz);
    set (eqHigh, s.eqHighDb);
    turn (compSection, s.compOn);
    set (compThreshold, s.compThresholdDb);
    set (compRatio, s.compRatio);
    set (compAttack, s.compAttackMs);
    set (compRelease, s.compReleaseMs);
    set (compMakeup, s.compMakeupDb);
    turn (delaySection, s.delayOn);
    // An out-of-range division is limited before the shift to box ids: 7 becomes 3, hence id 4,
    // "1/16".
    delayDivisionBox.setSelectedId (juce::jlimit (0, 3, s.delayDivision) + 1, juce::dontSendNotification);
    set (delayRepeats, s.delayRepeats);
    set (delayAmount, s.delayAmount);
    turn (reverbSection, s.reverbOn);
    set (reverbRoom, s.reverbRoomSize);
    set (reverbAmount, s.reverbAmount);
    turn (limiterSection, s.limiterOn);
    set (limiterCeiling, s.limiterCeilingDb);

    // The preset box keeps the text it had on entry, whatever the updates above did to it.
    if (presetBox.getText() != text)
        presetBox.setText (text, juce::dontSendNotification);
}

//==============================================================================
void EffectsPanel::previewClicked()
{
    // Set for the button and the space bar alike, so space can stop a preview that was started
    // with the button.
    previewing = true;

    if (callbacks.preview)
        callbacks.preview (getSettings(), applyToBox.getSelectedId() == 2);
}

// Marks the panel done before calling out, so a second click does nothing and the destructor does
// not follow the apply with a cancel. The settings are read while the controls still exist;
// closing comes last.
void EffectsPanel::applyClicked()
{
    if (done)
        return;

    done = true;
    const bool selectionOnly = applyToBox.getSelectedId() == 2;

    if (callbacks.apply)
        callbacks.apply (getSettings(), selectionOnly, fx::applySummary (presetBox.getText(), selectionOnly));

    closeDialog();
}

// Shared by the Cancel button and Escape. As with apply, the flag is set first, so the destructor
// does not report the cancel a second time.
void EffectsPanel::cancelClicked()
{
    if (done)
        return;

    done = true;

    if (callbacks.cancel)
        callbacks.cancel();

    closeDialog();
}

// Flattens the four gain rows and leaves the two frequencies and the section's switch alone.
// Unlike setSettings it notifies, so a gain that really moves marks the preset as customised; with
// all gains already at 0 the preset name stays.
void EffectsPanel::zeroEq()
{
    for (int row : { eqLow, eqLowMid, eqHighMid, eqHigh })
        rows[(size_t) row].slider->setValue (0.0, juce::sendNotificationSync);
}

// Ends the modal state of the enclosing dialog window with result 0; a panel placed in any other
// parent just stays open.
void EffectsPanel::closeDialog()
{
    if (auto* window = findParentComponentOfClass<juce::DialogWindow>())
        window->exitModalState (0);
}

bool EffectsPanel::keyPressed (const juce::KeyPress& key)
{
    // Combinations with Ctrl, Shift, Alt or Command are not consumed and pass on to other key
    // handlers.
    if (key.getModifiers().isAnyModifierKeyDown())
        return false;

    if (key.getKeyCode() == juce::KeyPress::spaceKey)
    {
        // Space alternates: it starts a preview with the current settings, and the next press
        // stops it.
        if (previewing && callbacks.stopPreview)
        {
            callbacks.stopPreview();
            previewing = false;
        }
        else
            previewClicked();

        return true;
    }

    if (key.getKeyCode() == juce::KeyPress::escapeKey)
    {
        cancelClicked();
        return true;
    }

    return false;
}

//==============================================================================
void EffectsPanel::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff0c0e13));

    // The cards come from the last resized(), so the background always matches where the controls
    // were placed.
    for (const auto& area : sectionAreas)
    {
        g.setColour (juce::Colour (0xff151922));
        g.fillRoundedRectangle (area.toFloat(), 10.0f);
        g.setColour (juce::Colour (0xff2c3344).withAlpha (0.7f));
        g.drawRoundedRectangle (area.toFloat().reduced (0.5f), 10.0f, 1.0f);
    }
}

// Cuts the panel into strips from the top, a button bar from the bottom and two columns between
// them. Cuts are limited to the space left, so a window that is too small yields empty rectangles
// instead of negative sizes.
void EffectsPanel::resized()
{
    const int W = getWidth();
    const int H = getHeight();
    auto area = juce::Rectangle<int> (20, 14, juce::jmax (0, W - 40), juce::jmax (0, H - 14));
    auto take = [&area] (int h)
    { return area.removeFromTop (juce::jmin (h, area.getHeight())); };

    titleLabel.setBounds (take (30));
    hintLabel.setBounds (take (20));
    take (10);

    // Two parallel strips, cut with the same widths and gaps, keep each caption above its box.
    auto labels = take (18);
    auto boxes = take (34);
    presetLabel.setBounds (labels.removeFromLeft (300));
    presetBox.setBounds (boxes.removeFromLeft (300));
    labels.removeFromLeft (16);
    boxes.removeFromLeft (16);
    applyToLabel.setBounds (labels.removeFromLeft (260));
    applyToBox.setBounds (boxes.removeFromLeft (juce::jmin (260, boxes.getWidth())));
    boxes.removeFromLeft (juce::jmin (16, boxes.getWidth()));
    zeroEqButton.setBounds (boxes.removeFromLeft (juce::jmin (110, boxes.getWidth())));
    take (12);

    // The button bar is reserved before the columns, so in a low window the sections shrink and
    // the buttons keep their place.
    auto bottom = area.removeFromBottom (juce::jmin (44, area.getHeight()));
    applyButton.setBounds (bottom.removeFromRight (juce::jmin (160, bottom.getWidth())));
    bottom.removeFromRight (juce::jmin (10, bottom.getWidth()));
    cancelButton.setBounds (bottom.removeFromRight (juce::jmin (130, bottom.getWidth())));
    previewButton.setBounds (bottom.removeFromLeft (juce::jmin (180, bottom.getWidth())));
    bottom.removeFromLeft (juce::jmin (10, bottom.getWidth()));
    stopButton.setBounds (bottom.removeFromLeft (juce::jmin (110, bottom.getWidth())));
    area.removeFromBottom (juce::jmin (12, area.getHeight()));

    // Half the inner width less half of the 16 pixel gap: at W = 900 the inner width is 860, the
    // left column gets 422, and 422 remain for the right.
    const int leftWidth = juce::jmin (W - 40, (W - 40) / 2 - 8);
    auto left = area.removeFromLeft (juce::jmax (0, leftWidth));
    area.removeFromLeft (juce::jmin (16, area.getWidth()));
    auto right = area;

    sectionAreas.assign ((size_t) numSections, {});

    // Places one section at the top of the column and removes the used space from it, so
    // successive calls stack downwards with 10 pixels between cards. The height is 26 for the
    // switch, 28 per line and 12 of padding: 206 for the equaliser's 6 lines, 122 for the delay's
    // 3.
    auto layOut = [this] (juce::Rectangle<int>& column, int section)
    {
        const int n = sectionRowCount (section);
        auto box = column.removeFromTop (juce::jmin (26 + n * 28 + 12, column.getHeight()));
        column.removeFromTop (juce::jmin (10, column.getHeight()));
        sectionAreas[(size_t) section] = box;

        switches[(size_t) section]->setBounds (box.getX() + 12, box.getY() + 6, juce::jmax (0, box.getWidth() - 24), juce::jmin (22, box.getHeight()));
        auto inner = box.withTrimmedTop (26).reduced (12, 0);
        int row = sectionRows[section].first;

        for (int i = 0; i < n; ++i)
        {
            auto line = inner.removeFromTop (juce::jmin (28, inner.getHeight()));
            // A full 28 pixel line leaves a 22 pixel control with 3 pixels free above and below.
            auto placed = line.withTrimmedTop (juce::jmin (3, line.getHeight())).withHeight (juce::jmax (0, line.getHeight() - 6));

            // The delay's first line holds the division box and uses no slider row. Skipping the
            // increment keeps row at delayRepeats for the second line.
            if (section == delaySection && i == 0)
            {
                delayTimeLabel.setBounds (placed.removeFromLeft (140));
                delayDivisionBox.setBounds (placed.removeFromLeft (juce::jmin (220, placed.getWidth())));
                continue;
            }

            rows[(size_t) row].label->setBounds (placed.removeFromLeft (140));
            rows[(size_t) row].slider->setBounds (placed);
            ++row;
        }
    };

    // The order in these two lists is the order of the cards from top to bottom; a section missing
    // from both would keep an empty card and unplaced controls.
    for (int section : { lowCutSection, gateSection, eqSection })
        layOut (left, section);

    for (int section : { compSection, delaySection, reverbSection, limiterSection })
        layOut (right, section);
}

} // namespace tra
