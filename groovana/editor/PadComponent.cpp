#include "groovana/editor/PadComponent.h"

namespace groovana
{

PadComponent::PadComponent (int index, PadChannel& padChannel) : padIndex (index), channel (padChannel) {}

void PadComponent::refresh() {}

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
    if (padName != name)
    {
        padName = name;
        repaint();
    }
}

} // namespace groovana
