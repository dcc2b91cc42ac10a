// Build step: draws the program icon into a hicolor icon theme tree, at the sizes desktops use:
//   <root>/hicolor/<n>x<n>/apps/trilhora.png
#include "trilhora/app/ImageExport.h"

#include <juce_events/juce_events.h>

#include <iostream>

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: trilhora_make_icons <icons folder>\n";
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI framework;
    const auto root = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1]));

    for (int size : { 48, 64, 128, 256, 512 })
    {
        const auto file = root.getChildFile ("hicolor/" + juce::String (size) + "x" + juce::String (size) + "/apps/trilhora.png");

        if (! tra::writePng (tra::renderAppIcon (size), file))
        {
            std::cerr << "cannot write " << file.getFullPathName() << "\n";
            return 1;
        }
    }

    return 0;
}
