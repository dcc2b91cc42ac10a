/*
    Slicing a layout rectangle without ever taking more than it holds: the editor's panels lay
    themselves out with these, so a window smaller than planned gives empty slices instead of
    negative ones. Message thread (layout only).
*/
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace groovana
{

inline juce::Rectangle<int> takeLeft (juce::Rectangle<int>& r, int w)
{
    return r.removeFromLeft (juce::jmax (0, juce::jmin (w, r.getWidth())));
}

inline juce::Rectangle<int> takeRight (juce::Rectangle<int>& r, int w)
{
    return r.removeFromRight (juce::jmax (0, juce::jmin (w, r.getWidth())));
}

inline juce::Rectangle<int> takeTop (juce::Rectangle<int>& r, int h)
{
    return r.removeFromTop (juce::jmax (0, juce::jmin (h, r.getHeight())));
}

inline juce::Rectangle<int> takeBottom (juce::Rectangle<int>& r, int h)
{
    return r.removeFromBottom (juce::jmax (0, juce::jmin (h, r.getHeight())));
}

} // namespace groovana
