/*
 * Edits the sound settings of one PadChannel at a time through knobs, note buttons and toggles.
 * setPad() points the panel at a channel; from then on the controls write its atomics directly and
 * call onChange, while refresh() copies the channel back into the controls without notifications,
 * so the two directions don't feed each other. Choosing samples, playing and MIDI learn are not
 * done here: the panel only calls its callbacks, and the owner answers through setSampleLists(),
 * setLearning() and setChokeLearning(). With no channel, edits are ignored.
 */
#include "groovana/editor/PadEditor.h"
#include "groovana/editor/LayoutSlices.h"

#include "groovana/editor/EditorPalette.h"
#include "groovana/editor/MainComponent.h"
#include "groovana/editor/PadComponent.h"
#include "groovana/engine/DrumPieces.h"

#include <cmath>

namespace groovana
{

namespace
{
// The accented texts need this: juce::String's plain const char* constructor expects ASCII only.
juce::String utf8 (const char* text)
{
    return juce::String::fromUTF8 (text);
}

juce::String signedOneDecimal (double v, const char* unit)
{
    const auto text = juce::String (v, 1);
    // The sign is decided on the rounded text as well as the value: 0.04 becomes "0.0 dB" and not
    // "+0.0 dB", while 3.0 becomes "+3.0 dB".
    return (v > 0.0 && text != "0.0" ? "+" : "") + text + unit;
}

// One knob's range, default, value text and target. The field is a pointer to member, not an
// address, so the same table serves whichever channel the panel is showing.
struct KnobSetting
{
    const char* name;
    double minimum, maximum, step, defaultValue;
    juce::String (*text) (double);
    std::atomic<float> PadChannel::*field;
};

// The order of the rows must match the Knob enum: the constructor, storeKnob() and refresh() use
// one index for the row, the knob and its caption.
const std::array<KnobSetting, PadEditor::numKnobs> knobSettings { {
    { "Volume", -48.0, 12.0, 0.1, 0.0, &PadKnobText::volume, &PadChannel::volumeDb },
    { "Pan", -1.0, 1.0, 0.01, 0.0, &PadKnobText::pan, &PadChannel::pan },
    { u8"Afinação", -12.0, 12.0, 0.1, 0.0, &PadKnobText::pitch, &PadChannel::pitch },
    { "Decaimento", 0.0, 1.0, 0.001, 1.0, &PadKnobText::decay, &PadChannel::decay },
    { u8"Dinâmica", 0.0, 3.0, 0.01, 1.0, &PadKnobText::dynamics, &PadChannel::dynamics },
} };
} // namespace

//==============================================================================
juce::String PadKnobText::volume (double db)
{
    return signedOneDecimal (db, " dB");
}
juce::String PadKnobText::pitch (double semitones)
{
    return signedOneDecimal (semitones, " st");
}

juce::String PadKnobText::pan (double value)
{
    // Rounded to whole percent before the centre test, so 0.004 reads "Centro" and not "D 0";
    // -0.25 reads "E 25".
    const int k = (int) std::lround (std::abs (value) * 100.0);
    if (k == 0)
        return "Centro";
    return (value < 0.0 ? "E " : "D ") + juce::String (k);
}

juce::String PadKnobText::decay (double value)
{
    if (value >= 0.999)
        return "Natural";

    // Exponential, so equal turns multiply the time by equal factors: 0 gives 30 ms, 0.5 gives
    // 0.03 * 10 = 300 ms, 0.9 gives about 1.89 s. The top end, from 0.999, never gets here and has
    // no time to show.
    const double t = 0.03 * std::pow (100.0, value);
    if (t < 1.0)
        return juce::String ((int) std::lround (t * 1000.0)) + " ms";
    return juce::String (t, 2) + " s";
}

juce::String PadKnobText::dynamics (double value)
{
    // Affects the text alone: a value of 0.04 reads "Fixa" but is stored in the channel as 0.04.
    return value < 0.05 ? juce::String ("Fixa") : juce::String (value, 2);
}

//==============================================================================
PadEditor::PadEditor()
{
    using E = EditorColours;

    for (size_t i = 0; i < knobs.size(); ++i)
    {
        const auto& setting = knobSettings[i];
        auto& knob = knobs[i];
        knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        knob.textFromValueFunction = setting.text;
        knob.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 80, 18);
        knob.setRange (setting.minimum, setting.maximum, setting.step);
        if (i == volumeKnob)
            knob.setSkewFactorFromMidPoint (-12.0);
        knob.setDoubleClickReturnValue (true, setting.defaultValue);
        knob.setValue (setting.defaultValue, juce::dontSendNotification);
        // setValue() does nothing when the slider already holds that value, so the text is brought
        // up to date explicitly.
        knob.updateText();
        knob.setWantsKeyboardFocus (false);
        knob.onValueChange = [this, i]
        { storeKnob ((Knob) i); };
        addAndMakeVisible (knob);

        auto& caption = knobCaptions[i];
        caption.setText (utf8 (setting.name), juce::dontSendNotification);
        caption.setJustificationType (juce::Justification::centred);
        caption.setFont (editorFont (13.0f, juce::Font::bold));
        caption.setColour (juce::Label::textColourId, juce::Colour (E::dimText));
        addAndMakeVisible (caption);
    }
    knobs[dynamicsKnob].setTooltip (utf8 (u8"Quanto a força da batida muda o volume. 0 = sempre igual."));

    for (auto [label, text] : { std::pair<juce::Label*, const char*> { &noteCaption, "NOTA MIDI" }, { &sampleCaption, "SAMPLE" } })
    {
        label->setText (text, juce::dontSendNotification);
        label->setFont (editorFont (12.0f, juce::Font::bold));
        label->setColour (juce::Label::textColourId, juce::Colour (E::dimText));
    }
    noteDisplay.setFont (editorFont (20.0f, juce::Font::bold));
    noteDisplay.setJustificationType (juce::Justification::centred);
    sampleInfo.setFont (editorFont (12.0f));
    sampleInfo.setColour (juce::Label::textColourId, juce::Colour (E::dimText));
    sampleInfo.setJustificationType (juce::Justification::centredRight);
    sampleInfo.setMinimumHorizontalScale (0.6f);
    folderCaption.setText ("Pasta", juce::dontSendNotification);
    folderCaption.setFont (editorFont (13.0f));
    folderCaption.setColour (juce::Label::textColourId, juce::Colour (E::dimText));
    for (auto* label : { &noteCaption, &noteDisplay, &sampleCaption, &sampleInfo, &folderCaption })
        addAndMakeVisible (*label);

    folderBox.setTooltip (utf8 (u8"Pastas de timbres ao lado da pasta atual (ex.: BB, CX, T1...)"));
    // Runs for the user's choices only, because setSampleLists() fills both boxes without
    // notifications.
    folderBox.onChange = [this]
    {
        if (onFolderChosen != nullptr)
            onFolderChosen (folderBox.getSelectedItemIndex());
    };
    sampleBox.setTooltip (utf8 (u8"Escolha o timbre: ele toca na hora. Setas ← → do teclado também trocam."));
    sampleBox.onChange = [this]
    {
        if (onSampleChosen != nullptr)
            onSampleChosen (sampleBox.getSelectedItemIndex());
    };
    for (auto* box : { &folderBox, &sampleBox })
    {
        // A focused combo box uses the arrow keys itself, and the tooltips promise the left and
        // right arrows for stepping through samples.
        box->setWantsKeyboardFocus (false);
        addAndMakeVisible (*box);
    }

    previousButton.setButtonText (utf8 (u8"\u25c0"));
    previousButton.setTooltip (utf8 (u8"Sample anterior (seta ←)"));
    previousButton.onClick = [this]
    { if (onStepSample != nullptr) onStepSample (-1); };
    nextButton.setButtonText (utf8 (u8"\u25b6"));
    nextButton.setTooltip (utf8 (u8"Próximo sample (seta →)"));
    nextButton.onClick = [this]
    { if (onStepSample != nullptr) onStepSample (1); };

    learnButton.setButtonText ("Aprender (toque o pad)");
    learnButton.setClickingTogglesState (true);
    learnButton.setTooltip ("Clique e depois toque o pad da bateria para associar a nota MIDI");
    learnButton.onClick = [this]
    {
        const bool on = learnButton.getToggleState();
        // The caption changes before the callback, so if the owner calls setLearning (false) from
        // within it, that answer is the one that stays.
        setLearning (on);
        if (onLearnNote != nullptr)
            onLearnNote (on);
    };

    chokeButton.setClickingTogglesState (true);
    chokeButton.setTooltip (utf8 (u8"Abafar (choke): clique e acione o sensor de borda do prato para aprender a nota que abafa este pad.\n"
                                  u8"Controladores Roland/Alesis abafam sozinhos (aftertouch), sem precisar aprender."));
    chokeButton.onClick = [this]
    {
        // The flag has to be set before updateChokeButton(), which picks the caption from it. As
        // with the note, the owner is told last.
        chokeLearning = chokeButton.getToggleState();
        chokeButton.setToggleState (chokeLearning, juce::dontSendNotification);
        updateChokeButton();
        if (onLearnChoke != nullptr)
            onLearnChoke (chokeLearning);
    };

    chokeClearButton.setButtonText ("x");
    chokeClearButton.setTooltip ("Remover a nota de abafar");
    chokeClearButton.onClick = [this]
    {
        if (channel == nullptr)
            return;
        // A negative choke note means none; the update that follows then disables this button.
        channel->chokeNote.store (-1);
        updateChokeButton();
        if (onChange != nullptr)
            onChange();
    };

    noteDownButton.setButtonText ("-");
    noteDownButton.onClick = [this]
    { changeNote (-1); };
    noteUpButton.setButtonText ("+");
    noteUpButton.onClick = [this]
    { changeNote (1); };

    replaceButton.setButtonText ("Trocar sample...");
    replaceButton.onClick = [this]
    { if (onReplaceSample != nullptr) onReplaceSample(); };
    kitSoundButton.setButtonText ("Usar som do kit");
    kitSoundButton.onClick = [this]
    { if (onUseKitSound != nullptr) onUseKitSound(); };
    playButton.setButtonText (utf8 (u8"\u25b6  Tocar"));
    playButton.onClick = [this]
    { if (onPlay != nullptr) onPlay(); };

    const auto flagButton = [this] (juce::TextButton& button, const char* text, juce::uint32 onColour, std::atomic<bool> PadChannel::*flag)
    {
        button.setButtonText (text);
        button.setClickingTogglesState (true);
        button.setColour (juce::TextButton::buttonOnColourId, juce::Colour (onColour));
        // The channel is looked up at the click and not captured, so the button acts on the pad
        // shown at that moment, however often setPad() has been called.
        button.onClick = [this, &button, flag]
        {
            if (channel == nullptr)
                return;
            (channel->*flag).store (button.getToggleState());
            if (onChange != nullptr)
                onChange();
        };
    };
    flagButton (muteButton, "Mudo", E::clip, &PadChannel::mute);
    flagButton (soloButton, "Solo", E::warning, &PadChannel::solo);

    for (auto* button : { &chokeButton, &chokeClearButton, &noteDownButton, &noteUpButton, &learnButton, &replaceButton, &kitSoundButton, &playButton, &muteButton, &soloButton, &previousButton, &nextButton })
    {
        button->setWantsKeyboardFocus (false);
        addAndMakeVisible (*button);
    }

    // Puts the lists into their empty state, with boxes and arrows disabled, until the owner
    // supplies names. The choke button gets its first caption from the call below.
    setSampleLists ({}, -1, {}, -1, {});
    updateChokeButton();
}

PadEditor::~PadEditor() = default;

void PadEditor::storeKnob (Knob k)
{
    if (channel == nullptr)
        return;

    (channel->*(knobSettings[(size_t) k].field)).store ((float) knobs[(size_t) k].getValue());
    if (onChange != nullptr)
        onChange();
}

// The channel is kept as a bare pointer and must stay alive while it is shown. The index and
// channel are set before refresh(), which reads the channel; the title is drawn by paint(), hence
// the repaint. Both learning states and the sample lists stay as they were, so a caller changing
// pads has to update those itself.
void PadEditor::setPad (int pad, PadChannel* newChannel, const juce::String& soundName, const juce::String& info, bool hasCustomSample)
{
    padIndex = pad;
    channel = newChannel;
    title = MainComponent::sectionName (groupOfPad (pad)) + statusSeparator() + "PAD " + juce::String (PadComponent::numberInGroup (pad)) + statusSeparator() + soundName;
    sampleInfo.setText (info, juce::dontSendNotification);
    kitSoundButton.setEnabled (hasCustomSample);
    refresh();
    repaint();
}

void PadEditor::refresh()
{
    if (channel == nullptr)
        return;

    // With a notification each knob would go through storeKnob() and write back its value rounded
    // to the step. As it is, a channel volume of -3.26 shows as -3.3 and remains -3.26 until the
    // user turns the knob.
    for (size_t i = 0; i < knobs.size(); ++i)
        knobs[i].setValue ((double) (channel->*(knobSettings[i].field)).load(), juce::dontSendNotification);

    muteButton.setToggleState (channel->mute.load(), juce::dontSendNotification);
    soloButton.setToggleState (channel->solo.load(), juce::dontSendNotification);
    noteDisplay.setText (midiNoteLabel (channel->note.load()), juce::dontSendNotification);
    updateChokeButton();
}

// An index of -1, or one past the end, selects nothing, and the box shows its "nothing selected"
// text instead. Names may repeat, since the selection goes by position.
void PadEditor::setSampleLists (const juce::StringArray& folders, int folderIndex, const juce::StringArray& samples, int sampleIndex, const juce::String& noSelectionText)
{
    const auto fill = [] (juce::ComboBox& box, const juce::StringArray& names, int index)
    {
        box.clear (juce::dontSendNotification);
        // Ids start at 1 because a ComboBox reserves 0 for "nothing selected"; index 1 of three
        // names is therefore id 2.
        for (int i = 0; i < names.size(); ++i)
            box.addItem (names[i], i + 1);
        if (index >= 0 && index < names.size())
            box.setSelectedItemIndex (index, juce::dontSendNotification);
        box.setEnabled (! names.isEmpty());
    };

    fill (folderBox, folders, folderIndex);
    folderBox.setTextWhenNothingSelected ("Nenhuma pasta");
    folderBox.setTextWhenNoChoicesAvailable ("Nenhuma pasta");

    fill (sampleBox, samples, sampleIndex);
    sampleBox.setTextWhenNothingSelected (noSelectionText);
    sampleBox.setTextWhenNoChoicesAvailable ("Use \"Trocar sample...\"");
    previousButton.setEnabled (! samples.isEmpty());
    nextButton.setEnabled (! samples.isEmpty());
}

// Changes only the look of the button and doesn't call onLearnNote, so the owner can use it to end
// a learn without being called back.
void PadEditor::setLearning (bool on)
{
    learnButton.setToggleState (on, juce::dontSendNotification);
    learnButton.setButtonText (on ? "Aguardando batida..." : "Aprender (toque o pad)");
}

void PadEditor::setChokeLearning (bool on)
{
    chokeLearning = on;
    chokeButton.setToggleState (on, juce::dontSendNotification);
    updateChokeButton();
}

// Waiting for a note takes precedence over the stored one, and the "x" is disabled meanwhile.
// Otherwise a choke note of 38 reads "Abafar: nota 38 (D1)", and -1 offers to learn one.
void PadEditor::updateChokeButton()
{
    const int choke = channel != nullptr ? channel->chokeNote.load() : -1;

    if (chokeLearning)
        chokeButton.setButtonText ("Acione o abafador...");
    else if (choke < 0)
        chokeButton.setButtonText ("Abafar: aprender");
    else
        chokeButton.setButtonText ("Abafar: nota " + midiNoteLabel (choke));

    chokeClearButton.setEnabled (choke >= 0 && ! chokeLearning);
}

void PadEditor::changeNote (int delta)
{
    if (channel == nullptr)
        return;

    // Clamped to the MIDI range: at note 127 a step up leaves 127, and onChange is called all the
    // same.
    channel->note.store (juce::jlimit (0, 127, channel->note.load() + delta));
    refresh();
    if (onChange != nullptr)
        onChange();
}

bool PadEditor::isListOpen() const
{
    return folderBox.isPopupActive() || sampleBox.isPopupActive();
}

//==============================================================================
void PadEditor::resized()
{
    // Cuts the panel up by taking strips off the remaining rectangle, so the order of the calls is
    // the layout; a strip whose result is dropped is a gap. At 1200 x 250 the area is 1148 wide:
    // five knob columns of 110, a gap of 32, the note column of 230, another 32, and 304 left for
    // the sample column.
    auto area = juce::Rectangle<int> (26, 16, juce::jmax (getWidth() - 52, 0), juce::jmax (getHeight() - 32, 0));

    auto top = takeTop (area, 28);
    playButton.setBounds (takeRight (top, 100));
    takeRight (top, 8);
    soloButton.setBounds (takeRight (top, 64));
    takeRight (top, 8);
    muteButton.setBounds (takeRight (top, 64));
    takeTop (area, 12);

    const int captionHeight = 18;
    const int column = juce::jlimit (70, 110, area.getWidth() / 10);

    for (size_t i = 0; i < knobs.size(); ++i)
    {
        auto c = takeLeft (area, column);
        knobCaptions[i].setBounds (takeTop (c, captionHeight));
        knobs[i].setBounds (c.reduced (4, 0));
    }
    // Stored for paint(), which draws the dividing lines. Knobs are inset by 4 in their column, so
    // at a width of 1200 the last one ends at 572 and the line stands at 588, within the gap from
    // 576 to 608.
    separatorX[0] = knobs[dynamicsKnob].getRight() + 16;

    takeLeft (area, 32);
    // At most half of what is left, so that on a narrow panel the sample column still gets a
    // share.
    auto note = takeLeft (area, juce::jmin (area.getWidth() / 2, 230));
    noteCaption.setBounds (takeTop (note, captionHeight));
    takeTop (note, 6);
    auto noteRow = takeTop (note, 36);
    noteDownButton.setBounds (takeLeft (noteRow, 36));
    noteUpButton.setBounds (takeRight (noteRow, 36));
    noteDisplay.setBounds (noteRow);
    takeTop (note, 10);
    learnButton.setBounds (takeTop (note, 34));
    takeTop (note, 8);
    auto chokeRow = takeTop (note, 30);
    chokeClearButton.setBounds (takeRight (chokeRow, 30));
    takeRight (chokeRow, 6);
    chokeButton.setBounds (chokeRow);
    separatorX[1] = learnButton.getRight() + 16;

    takeLeft (area, 32);
    auto sample = area;
    const int sampleWidth = sample.getWidth();
    auto captionRow = takeTop (sample, captionHeight);
    sampleCaption.setBounds (takeLeft (captionRow, 70));
    sampleInfo.setBounds (captionRow);
    takeTop (sample, 8);
    auto folderRow = takeTop (sample, 30);
    folderCaption.setBounds (takeLeft (folderRow, 44));
    folderBox.setBounds (folderRow);
    takeTop (sample, 8);
    auto listRow = takeTop (sample, 30);
    previousButton.setBounds (takeLeft (listRow, 36));
    nextButton.setBounds (takeRight (listRow, 36));
    takeLeft (listRow, 6);
    takeRight (listRow, 6);
    sampleBox.setBounds (listRow);
    takeTop (sample, 8);
    auto buttonRow = takeTop (sample, 30);
    // Two equal buttons with 8 between them: a width of 304 gives 148 + 8 + 148.
    replaceButton.setBounds (takeLeft (buttonRow, sampleWidth / 2 - 4));
    takeLeft (buttonRow, 8);
    kitSoundButton.setBounds (buttonRow);
}

void PadEditor::paint (juce::Graphics& g)
{
    using E = EditorColours;
    const int w = juce::jmax (getWidth() - 12, 0), h = juce::jmax (getHeight() - 12, 0);
    const juce::Rectangle<float> card (6.0f, 6.0f, (float) w, (float) h);

    g.setColour (juce::Colour (E::band));
    g.fillRoundedRectangle (card, 14.0f);
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x0f));
    g.drawRoundedRectangle (card, 14.0f, 1.0f);

    const int th = juce::jmin (juce::jmax (h - 24, 0), 24);
    const int free = juce::jmax (w - 40, 0);
    const int s = juce::jmin (free, 12);
    // The clamp keeps the table access in range for an index outside it, which then gets the
    // colour of the first or last piece.
    g.setColour (juce::Colour (pieceTable[(size_t) juce::jlimit (0, numPieces - 1, padIndex)].colour));
    // Centres the dot in the title row: with the full row height of 24 it lies at y = 6 + 18 = 24.
    // The title then starts at 26 + 12 + 10 = 48.
    g.fillEllipse ((float) (s - 12) / 2.0f + 26.0f, (float) (th - 12) / 2.0f + 18.0f, 12.0f, 12.0f);

    const int gap = free - s;
    g.setColour (juce::Colour (E::text));
    g.setFont (editorFont (17.0f, juce::Font::bold));
    g.drawText (title, 26 + s + juce::jmin (gap, 10), 18, gap - juce::jmin (gap, 10), th, juce::Justification::centredLeft, true);

    const int bottom = 6 + h - 14;
    // The same as bottom > 54, so the lines are left out when they would have no height. On a
    // panel 250 high, h is 238 and they run from 54 to 230.
    if (h - 8 > 54)
    {
        g.setColour (juce::Colour (E::line));
        for (const int x : separatorX)
            g.fillRect (x, 54, 1, bottom - 54);
    }
}

} // namespace groovana
