// Build step: writes the factory presets, one per built-in kit, into each folder named on the
// command line (the "Presets" folder beside the plug-in module and beside the standalone program).
#include "groovana/engine/AudioFolder.h"
#include "groovana/engine/PresetState.h"

#include <iostream>

int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::cerr << "usage: groovana_make_presets <folder>...\n";
        return 2;
    }

    for (int a = 1; a < argc; ++a)
    {
        const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[a])));

        for (auto& kit : groovana::builtInKitNames())
        {
            groovana::PresetState preset;
            preset.presetName = kit;
            preset.kit = kit;

            if (! groovana::writePresetFile (preset, folder.getChildFile (kit + ".groovana")))
            {
                std::cerr << "cannot write " << folder.getChildFile (kit + ".groovana").getFullPathName() << "\n";
                return 1;
            }
        }
    }

    return 0;
}
