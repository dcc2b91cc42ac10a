// A picture of part of the screen as it is shown, for the store screenshots of a window that
// another module draws itself (a hosted plug-in's editor), which a component snapshot cannot
// see. Message thread.
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace common
{

/** The pixels of an area of the screen in physical pixels, as an ARGB image; an invalid image
    when there is no display to read or the area lies outside it (and on systems without the
    X Window System). */
juce::Image grabScreenArea (juce::Rectangle<int> area);

} // namespace common
