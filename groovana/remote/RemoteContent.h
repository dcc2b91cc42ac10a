#pragma once

// What the phone remote serves without a code, compiled into the plug-in: the phone page (one
// UTF-8 HTML file with its styles and script inline, phone/index.html) and its 256 x 256 icon
// (phone/icon.png). Includes: juce_core only. Threads: any.

#include <juce_core/juce_core.h>

namespace groovana
{

juce::MemoryBlock phonePage();
juce::MemoryBlock phoneIcon();

} // namespace groovana
