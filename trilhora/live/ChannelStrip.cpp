/*
 * Builds, lays out and paints a mixer strip whose child controls hold the fader and button states;
 * paint and the callbacks read them from there. User changes run from a control's handler to the
 * matching callback, while setValues writes the controls silently, so a value coming from outside
 * is not reported back. Meter levels take their own path: setLevel decays them tick by tick and
 * repaints just the meter area once the change is large enough to show. The kind of strip is fixed
 * at construction, and the constructor, resized and paint all branch on the same flags.
 */
#include "trilhora/live/ChannelStrip.h"
#include "common/util/ExactlyEqual.h"
#include "trilhora/model/Helpers.h"

#include "trilhora/ui/FontShim.h"
#include "trilhora/ui/Palette.h"
#include "trilhora/ui/TraLookAndFeel.h"

#include <cmath>

namespace tra
{

namespace
{
const juce::Colour trackBackground { 0xff1d2230 };
const juce::Colour subBackground { 0xff151922 };
const juce::Colour masterBackground { 0xff262c3b };
const juce::Colour meterWell { 0xff0c0e13 };
const juce::Colour meterYellow { 0xfffacc15 };

/** Each channel 255 - (255 - c) / 1.18; alpha unchanged. */
juce::Colour brightenForHover (juce::Colour c)
{
    // Closes part of the distance to white, so dark channels gain the most and 255 stays put: 29
    // becomes 255 - 226 / 1.18, about 63.
    auto lift = [] (juce::uint8 v)
    { return (juce::uint8) juce::roundToInt (255.0 - (255.0 - v) / 1.18); };
    return juce::Colour (lift (c.getRed()), lift (c.getGreen()), lift (c.getBlue()), c.getAlpha());
}
} // namespace

ChannelStrip::ChannelStrip (const juce::String& stripName, juce::Colour stripColour, bool sub, int numSubs, bool shown, bool master) :
    name (stripName), colour (stripColour), isSub (sub), subsShown (shown), isMaster (master), subCount (numSubs)
{
    fader.setSliderStyle (juce::Slider::LinearVertical);
    fader.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    fader.setRange (0.0, 1.5, 0.0);
    // Half of the fader's travel covers gains 0 to 0.5 (about -6 dB) and the other half 0.5 to
    // 1.5, which gives quiet levels finer control.
    fader.setSkewFactorFromMidPoint (0.5);
    fader.setColour (juce::Slider::trackColourId, colour.withAlpha ((juce::uint8) 217));
    fader.setPopupDisplayEnabled (false, false, nullptr, 2000);
    fader.onValueChange = [this]
    {
        updateDbLabel();

        if (onVolumeChange)
            onVolumeChange ((float) fader.getValue());
    };
    addAndMakeVisible (fader);

    styleToggleButton (muteButton, Palette::amber);
    muteButton.setTooltip ("Mute");
    muteButton.onClick = [this]
    {
        if (onMuteChange)
            onMuteChange (muteButton.getToggleState());
        // The strip's own colour bar and name are drawn from the mute state, so a repaint of the
        // button alone would leave them in the old colours.
        repaint();
    };
    addAndMakeVisible (muteButton);

    styleToggleButton (soloButton, Palette::sky);
    soloButton.setTooltip ("Solo");
    soloButton.onClick = [this]
    {
        if (onSoloChange)
            onSoloChange (soloButton.getToggleState());
        repaint();
    };

    if (! isMaster)
        addAndMakeVisible (soloButton);

    if (isSub)
    {
        styleToggleButton (monitorButton, Palette::cyan);
        monitorButton.setTooltip (juce::String::fromUTF8 (u8"F = Fone/retorno: esta sub-faixa (click, regência, guia...) sai só no fone dos músicos e NUNCA no PA"));
        monitorButton.onClick = [this]
        {
            if (onMonitorChange)
                onMonitorChange (monitorButton.getToggleState());
            repaint();
        };
        addAndMakeVisible (monitorButton);
    }

    setLabelFont (dbLabel, 12.0f, 0, Palette::textMuted, juce::Justification::centred);
    addAndMakeVisible (dbLabel);

    if (! isSub && ! isMaster && subCount > 0)
    {
        subsButton.setButtonText (subsShown ? "<  " + juce::String (subCount) : juce::String (subCount) + "  >");
        subsButton.setTooltip (subsShown ? "Recolher sub-faixas" : "Mostrar sub-faixas");
        subsButton.setToggleState (subsShown, juce::dontSendNotification);
        // A click must not flip the button by itself: its lit state stands for subsShown, given at
        // construction, and onSubsClicked leaves the change to the owner.
        subsButton.setClickingTogglesState (false);
        subsButton.setColour (juce::TextButton::buttonOnColourId, colour.withAlpha ((juce::uint8) 140));
        subsButton.onClick = [this]
        {
            if (onSubsClicked)
                onSubsClicked();
        };
        addAndMakeVisible (subsButton);
    }

    // Hovering over a child counts as hovering over the strip.
    addMouseListener (this, true);
    updateDbLabel();
}

ChannelStrip::~ChannelStrip()
{
    removeMouseListener (this);
}

void ChannelStrip::setValues (float volume, bool mute, bool solo)
{
    // Silent changes skip onValueChange, which is why the read-out is refreshed by hand below. The
    // monitor button is not covered here and has to be set on its own.
    fader.setValue (volume, juce::dontSendNotification);
    muteButton.setToggleState (mute, juce::dontSendNotification);
    soloButton.setToggleState (solo, juce::dontSendNotification);
    updateDbLabel();
}

void ChannelStrip::setLevel (float target)
{
    // The meter falls on every tick, but is only repainted when the shown level moves by more
    // than 0.001. Below the -60 dB floor it draws nothing, so it drops to 0, painted once:
    // a strip that has gone silent ends empty instead of stopping part-way down.
    decayingLevel = juce::jmax (decayingLevel * meterDecay, target);

    if (decayingLevel < meterFloor)
        decayingLevel = 0.0f;

    // The comparison is with the last painted level, not the last tick, so small falls add up:
    // from 0.005 the first tick has moved 0.0007 and paints nothing, the second has moved 0.0013
    // and paints.
    const bool moved = std::abs (decayingLevel - level) > meterFloor;
    // A painted level of exactly the floor is no more than the floor away from 0, so the last step
    // to empty needs its own test.
    const bool emptied = common::exactlyEqual (decayingLevel, 0.0f) && ! common::exactlyEqual (level, 0.0f);

    if (moved || emptied)
    {
        level = decayingLevel;
        repaint (meterArea.getSmallestIntegerContainer());
    }
}

juce::String ChannelStrip::dbText (double gain)
{
    return faderDbText (gain);
}

void ChannelStrip::updateDbLabel()
{
    dbLabel.setText (dbText (fader.getValue()), juce::dontSendNotification);
}

float ChannelStrip::meterFraction (float value) noexcept
{
    // Zero or less has no usable logarithm and counts as the bottom. A level of 1.0 fills (0 + 60)
    // / 63, about 0.95 of the meter, and 0.5 fills about 0.86.
    const float db = value > 0.0f ? juce::jmax (-60.0f, 20.0f * std::log10 (value)) : -60.0f;
    return juce::jlimit (0.0f, 1.0f, (db + 60.0f) / 63.0f);
}

void ChannelStrip::updateHover (const juce::MouseEvent&)
{
    // Moving from the strip onto a child brings an exit and an enter, but this test includes the
    // children, so the state stays true and nothing is repainted.
    const bool over = isMouseOver (true);

    if (over != hovered)
    {
        hovered = over;
        repaint();
    }
}

void ChannelStrip::mouseEnter (const juce::MouseEvent& e)
{
    updateHover (e);
}
void ChannelStrip::mouseExit (const juce::MouseEvent& e)
{
    updateHover (e);
}

// The base method hands the event on to the parent, so passing it a child's copy as well could
// make the parent scroll twice for one wheel move.
void ChannelStrip::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // Copies of the children's wheel events arrive here too; the child has dealt with them.
    if (e.eventComponent == this)
        juce::Component::mouseWheelMove (e, wheel);
}

void ChannelStrip::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    const float c = isSub ? 2.0f : 3.0f;
    const float corner = isSub ? 8.0f : 10.0f;
    const juce::Rectangle<float> back (c, 0.0f, w - 2.0f * c, h);

    auto fill = isMaster ? masterBackground : isSub ? subBackground.interpolatedWith (colour, 0.1f)
                                                    : trackBackground;

    if (hovered)
        fill = brightenForHover (fill);

    g.setColour (fill);
    g.fillRoundedRectangle (back, corner);

    if (hovered)
    {
        g.setColour (colour.withAlpha ((juce::uint8) 230));
        g.drawRoundedRectangle ({ c + 1.0f, 1.0f, w - 2.0f * c - 2.0f, h - 2.0f }, corner, 2.0f);
    }

    const bool muted = muteButton.getToggleState();
    g.setColour (muted ? colour.withAlpha ((juce::uint8) 89) : colour.withAlpha ((juce::uint8) 255));
    g.fillRoundedRectangle ({ c + 8.0f, 4.0f, w - 2.0f * c - 16.0f, juce::jmin (h, isSub ? 4.0f : 6.0f) }, 2.5f);

    g.setColour (muted ? Palette::textMuted : hovered ? juce::Colours::white
                                                      : Palette::text);
    g.setFont (makeFont (isSub ? 11.5f : 14.0f, (! isSub || hovered) ? juce::Font::bold : juce::Font::plain));
    g.drawFittedText (name, nameArea, juce::Justification::centred, 2, 0.75f);

    g.setColour (meterWell);
    g.fillRoundedRectangle (meterArea, 2.0f);
    const float f = meterFraction (level);

    if (f > 0.0f)
    {
        // The gradient spans the whole meter and not just the lit part, so a colour keeps its
        // level: yellow at 0.75 of the height stands at 0.75 * 63 - 60 = -12.75 dB.
        juce::ColourGradient gradient (Palette::green, meterArea.getX(), meterArea.getBottom(), Palette::red, meterArea.getX(), meterArea.getY(), false);
        gradient.addColour (0.75, meterYellow);
        g.setGradientFill (gradient);
        g.fillRoundedRectangle (meterArea.withTop (meterArea.getBottom() - f * meterArea.getHeight()), 2.0f);
    }
}

void ChannelStrip::resized()
{
    const int w = getWidth();
    const int x = isSub ? 7 : 9;
    auto column = juce::Rectangle<int> (x, 0, juce::jmax (0, w - (isSub ? 14 : 18)), getHeight());

    column.removeFromTop (isSub ? 10 : 14);
    nameArea = column.removeFromTop (isSub ? 30 : 36);
    column.removeFromTop (2);

    if (! isSub && ! isMaster)
    {
        // The slot is taken even on a track without sub-tracks, where the button is not shown, so
        // the faders of neighbouring tracks line up.
        subsButton.setBounds (column.removeFromTop (24));
        column.removeFromTop (6);
    }

    auto buttons = column.removeFromBottom (isSub ? 28 : 32);
    column.removeFromBottom (8);
    dbLabel.setBounds (column.removeFromBottom (18));
    column.removeFromBottom (4);

    meterArea = column.removeFromRight (juce::jmin (isSub ? 6 : 8, column.getWidth())).toFloat();
    column.removeFromRight (2);
    fader.setBounds (column);

    if (isMaster)
    {
        muteButton.setBounds (buttons);
    }
    else if (! isSub)
    {
        const int half = (buttons.getWidth() - 4) / 2;
        muteButton.setBounds (buttons.removeFromLeft (half));
        buttons.removeFromLeft (4);
        soloButton.setBounds (buttons);
    }
    else
    {
        // Three buttons need more room than the column offers, so this row has side margins of 4
        // pixels instead of 7. The monitor button takes what the division by three leaves over.
        auto row = juce::Rectangle<int> (4, buttons.getY(), w - 8, buttons.getHeight());
        const int third = (row.getWidth() - 4) / 3;
        muteButton.setBounds (row.removeFromLeft (third));
        row.removeFromLeft (2);
        soloButton.setBounds (row.removeFromLeft (third));
        row.removeFromLeft (2);
        monitorButton.setBounds (row);
    }
}

} // namespace tra
