// The plug-in client's entry point: every format and the standalone program create the processor here.
#include "groovana/plugin/GroovanaProcessor.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new groovana::GroovanaProcessor();
}
