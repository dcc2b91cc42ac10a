/*
 * Paints a translucent rounded box with a stronger outline for each entry of groups, in list
 * order.
 */
#include "trilhora/live/StripHolder.h"

namespace tra
{

StripHolder::StripHolder() = default;
StripHolder::~StripHolder() = default;

void StripHolder::paint (juce::Graphics& g)
{
    for (const auto& group : groups)
    {
        const auto box = group.bounds.toFloat();
        g.setColour (group.colour.withAlpha ((juce::uint8) 26));
        g.fillRoundedRectangle (box, 12.0f);

        // Half of the 1.5 stroke is taken off each side, so the outline stays within the box; tiny
        // boxes clamp to zero size.
        const juce::Rectangle<float> outline (box.getX() + 0.75f, box.getY() + 0.75f, juce::jmax (0.0f, box.getWidth() - 1.5f), juce::jmax (0.0f, box.getHeight() - 1.5f));
        g.setColour (group.colour.withAlpha ((juce::uint8) 140));
        g.drawRoundedRectangle (outline, 12.0f, 1.5f);
    }
}

} // namespace tra
