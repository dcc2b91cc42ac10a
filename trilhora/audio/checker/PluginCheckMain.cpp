// trilhora-plugin-check <bundle.vst3>: loads the VST3 bundle in this process and reports on
// stdout; the program that started it decides from the report, the exit code, or the crash.
#include "trilhora/audio/PluginCheck.h"

#include <juce_events/juce_events.h>

int main (int argc, char** argv)
{
    if (argc != 2)
        return 2;

    juce::ScopedJuceInitialiser_GUI juce;
    return tra::plugincheck::runCheckInThisProcess (juce::String::fromUTF8 (argv[1]));
}
