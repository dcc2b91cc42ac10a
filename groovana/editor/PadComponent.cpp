/*
 * Draws one tile and keeps it in step with a PadChannel whose values may change elsewhere at any
 * time. The channel doesn't notify the tile: refresh() has to be called regularly, compares the
 * channel's atomics with what the tile last showed and repaints on a difference. Clicks go the
 * other way: M and S store straight into the channel, the rest of the tile calls onSelect and
 * onTrigger. Only a bare pointer is held, so the channel has to outlive the tile.
 */
#include "groovana/editor/PadComponent.h"

#include "groovana/editor/EditorPalette.h"
#include "groovana/editor/MainComponent.h"
#include "groovana/engine/DrumPieces.h"

namespace groovana
{

namespace
{
// Applied once per refresh(), so the fade's length depends on the timer: from 1.0 it takes 31
// ticks to fall below flashFloor, about half a second at 16 ms. The floor ends the fade; without
// it an invisible flash would go on causing repaints.
constexpr float flashDecay = 0.86f;
constexpr float flashFloor = 0.01f;
} // namespace

// Starting from the channel's current count keeps hits from before the tile existed from lighting
// it up. The index goes into pieceTable unchecked and must be a valid pad.
PadComponent::PadComponent (int index, PadChannel& padChannel) :
    padIndex (index),
    channel (&padChannel),
    colour (pieceTable[(size_t) index].colour),
    lastHitCount (padChannel.triggerCount.load())
{
    const auto setUp = [this] (juce::TextButton& button, const juce::String& tip, juce::uint32 onColour, std::atomic<bool> PadChannel::*flag)
    {
        button.setClickingTogglesState (true);
        button.setWantsKeyboardFocus (false);
        button.setTooltip (tip);
        button.setColour (juce::TextButton::buttonOnColourId, juce::Colour (onColour));
        button.onClick = [this, &button, flag]
        {
            (channel->*flag).store (button.getToggleState());
            if (onMuteSoloChanged != nullptr)
                onMuteSoloChanged();
            repaint();
        };
        addAndMakeVisible (button);
    };

    setUp (muteButton, "Mudo", EditorColours::clip, &PadChannel::mute);
    setUp (soloButton, "Solo", EditorColours::warning, &PadChannel::solo);
}

PadComponent::~PadComponent() = default;

int PadComponent::numberInGroup (int pad)
{
    if (! isValidPad (pad))
        return 0;

    int n = 1;
    for (int i = 0; i < pad; ++i)
        if (pieceTable[(size_t) i].group == pieceTable[(size_t) pad].group)
            ++n;
    return n;
}

void PadComponent::refresh()
{
    const int count = channel->triggerCount.load();

    if (count == lastHitCount)
    {
        if (flash > 0.0f)
        {
            flash *= flashDecay;
            if (flash < flashFloor)
                flash = 0.0f;
            repaint();
        }
    }
    else
    {
        lastHitCount = count;
        // Several hits between two ticks give one flash. jmax keeps a soft hit from dimming a
        // brighter flash that is still fading: velocity 0.4 gives 0.35 + 0.65 * 0.4 = 0.61, which
        // leaves a flash of 0.8 as it is.
        flash = juce::jmax (flash, 0.35f + 0.65f * channel->lastVelocity.load());
        repaint();
    }

    const int note = channel->note.load();
    const bool mute = channel->mute.load(), solo = channel->solo.load();

    // Against what the buttons show: a click on the tile changes them between two ticks, and
    // the flag may be set back from elsewhere before the next one.
    if (note != lastNote || mute != muteButton.getToggleState() || solo != soloButton.getToggleState())
    {
        lastNote = note;
        // With a notification this would run onClick, which would report a click that nobody made.
        muteButton.setToggleState (mute, juce::dontSendNotification);
        soloButton.setToggleState (solo, juce::dontSendNotification);
        repaint();
    }
}

void PadComponent::setSelected (bool shouldBeSelected)
{
    if (selected != shouldBeSelected)
    {
        selected = shouldBeSelected;
        repaint();
    }
}

void PadComponent::setPadName (const juce::String& name)
{
    padName = name;
    repaint();
}

// Clicks on M and S go to those child buttons and don't arrive here.
void PadComponent::mouseDown (const juce::MouseEvent&)
{
    if (onSelect != nullptr)
        onSelect (padIndex);
    if (onTrigger != nullptr)
        onTrigger (padIndex, clickVelocity);
}

void PadComponent::resized()
{
    auto inner = getLocalBounds().reduced (16);
    auto strip = inner.removeFromTop (juce::jmin (inner.getHeight(), 26));
    soloButton.setBounds (strip.removeFromRight (juce::jmin (28, strip.getWidth())));
    strip.removeFromRight (juce::jmin (4, strip.getWidth()));
    muteButton.setBounds (strip.removeFromRight (juce::jmin (28, strip.getWidth())));
}

juce::Rectangle<float> PadComponent::cardBounds() const
{
    return { 6.0f, 6.0f, (float) juce::jmax (getWidth() - 12, 0), (float) juce::jmax (getHeight() - 12, 0) };
}

juce::Rectangle<float> PadComponent::discBounds() const
{
    const auto card = cardBounds();
    const float d = juce::jmin (card.getWidth(), card.getHeight()) * 0.46f;
    return juce::Rectangle<float> (d, d).withCentre ({ 6.0f + card.getWidth() / 2.0f, 6.0f + card.getHeight() / 2.0f + 4.0f });
}

void PadComponent::paint (juce::Graphics& g)
{
    using E = EditorColours;
    const auto card = cardBounds();
    const float w = card.getWidth(), h = card.getHeight();
    const float l = flash;
    const auto tint = [this] (float alpha)
    { return juce::Colour (colour).withAlpha (juce::jlimit (0.0f, 1.0f, alpha)); };

    g.setColour (juce::Colour (E::band));
    g.fillRoundedRectangle (card, 16.0f);

    g.setGradientFill (juce::ColourGradient (tint (0.16f + 0.55f * l), 6.0f + w / 2.0f, 6.0f, tint (0.03f + 0.25f * l), 6.0f + w / 2.0f, 6.0f + h, false));
    g.fillRoundedRectangle (card, 16.0f);

    const auto disc = discBounds();
    g.setColour (tint (0.08f + 0.5f * l));
    g.fillEllipse (disc);
    g.setColour (tint (0.45f + 0.55f * l));
    g.drawEllipse (disc, 3.0f);

    const int textWidth = juce::jmax ((int) w - 28, 0);
    // The height not yet used up. Each text line takes its share from the top down, so on a low
    // tile the later lines are the first to shrink to nothing.
    int free = juce::jmax ((int) h - 20, 0);
    const int h1 = juce::jmin (free, 24);
    free -= h1;
    g.setColour (juce::Colour (E::dimText));
    g.setFont (editorFont (12.0f, juce::Font::bold));
    g.drawText ("PAD " + juce::String (numberInGroup (padIndex)), 20, 16, juce::jmin (textWidth, 60), h1, juce::Justification::centredLeft, true);

    const int h2 = juce::jmin (free, 24);
    free -= h2;
    g.setColour (juce::Colour (E::text));
    g.setFont (editorFont (17.0f, juce::Font::bold));
    g.drawText (padName, 20, 16 + h1, textWidth, h2, juce::Justification::centredLeft, true);

    const int h3 = juce::jmin (free, 18);
    g.setColour (juce::Colour (E::dimText));
    g.setFont (editorFont (13.0f));
    // Anchored to the bottom: with h = 200, free is 132 here, so the line starts at 16 + 48 + 132
    // - 18 = 178 and ends at 196, ten above the card's lower edge.
    g.drawText ("Nota " + midiNoteLabel (channel->note.load()), 20, 16 + h1 + h2 + free - h3, textWidth, h3, juce::Justification::centredLeft, true);

    // Drawn before the border, so that the selection stays visible on a muted pad. M and S are
    // child components, painted after this method, and are not dimmed.
    if (channel->mute.load())
    {
        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x80));
        g.fillRoundedRectangle (card, 16.0f);
        g.setColour (juce::Colour (E::clip));
        g.setFont (editorFont (16.0f, juce::Font::bold));
        g.drawText ("MUDO", card, juce::Justification::centred, true);
    }

    if (selected)
    {
        g.setColour (juce::Colour (E::accent));
        g.drawRoundedRectangle (card, 16.0f, 2.5f);
    }
    else
    {
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x12));
        g.drawRoundedRectangle (card, 16.0f, 1.0f);
    }
}

} // namespace groovana
