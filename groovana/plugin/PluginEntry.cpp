// The plug-in client's entry point: every format and the standalone program create the processor here.
#include "common/platform/FrameworkTexts.h"
#include "groovana/plugin/GroovanaProcessor.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    common::installPortugueseFrameworkTexts(); // the framework's own dialogs and device panel in Portuguese
    return new groovana::GroovanaProcessor();
}
