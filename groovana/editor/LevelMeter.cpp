/*
 * Shows a peak level as a horizontal bar: setLevel() keeps the slowly falling peak and asks for a
 * repaint, and paint() turns it into decibels, width and colour.
 */
#include "groovana/editor/LevelMeter.h"

#include "groovana/editor/EditorPalette.h"

namespace groovana
{

void LevelMeter::setLevel (float peak)
{
    const float next = juce::jmax (level * fallFactor, peak);

    if (std::abs (next - level) > repaintThreshold)
    {
        level = next;
        repaint();
    }
}

void LevelMeter::paint (juce::Graphics& g)
{
    const float w = (float) getWidth();
    const juce::Rectangle<float> bar (0.0f, (float) (getHeight() - 8) / 2.0f, w, 8.0f);
    g.setColour (juce::Colour (EditorColours::line));
    g.fillRoundedRectangle (bar, 4.0f);

    // The logarithm of 0 is not finite, so silence is set to -60 dB, which the next line limits to
    // an empty bar; -24 dB fills half.
    const float db = level > 0.0f ? juce::jmax (-60.0f, 20.0f * std::log10 (level)) : -60.0f;
    const float fraction = juce::jlimit (0.0f, 1.0f, (db + 48.0f) / 48.0f);
    const auto colour = db > -0.5f ? EditorColours::clip : (db > -6.0f ? EditorColours::accent : EditorColours::active);

    g.setColour (juce::Colour (colour));
    g.fillRoundedRectangle (bar.withWidth (juce::jmax (0.0f, w * fraction)), 4.0f);
}

} // namespace groovana
