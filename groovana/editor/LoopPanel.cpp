#include "groovana/editor/LoopPanel.h"

#include "groovana/plugin/GroovanaProcessor.h"

namespace groovana
{

LoopPanel::LoopPanel (GroovanaProcessor& p) : processor (p) { juce::ignoreUnused (processor); }

} // namespace groovana
