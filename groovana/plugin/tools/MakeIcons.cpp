// Build step: draws the drum machine's desktop icon (dark tile, four pads) into a hicolor icon
// theme tree, at the sizes desktops use: <root>/hicolor/<n>x<n>/apps/groovana.png
#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

namespace
{
juce::Image drawIcon (int size)
{
    juce::Image image (juce::Image::ARGB, size, size, true);
    juce::Graphics g (image);
    const auto s = (float) size;
    const auto tile = juce::Rectangle<float> (0.0f, 0.0f, s, s).reduced (s * 0.04f);

    g.setColour (juce::Colour (0xff111317));
    g.fillRoundedRectangle (tile, s * 0.18f);

    const juce::Colour pads[] = { juce::Colour (0xffff7a1a), juce::Colour (0xff22c3e6), juce::Colour (0xff22c3e6), juce::Colour (0xffff7a1a) };
    const auto area = tile.reduced (s * 0.16f);
    const auto gap = s * 0.06f;
    const auto pad = (area.getWidth() - gap) / 2.0f;

    for (int i = 0; i < 4; ++i)
    {
        const auto x = area.getX() + (float) (i % 2) * (pad + gap);
        const auto y = area.getY() + (float) (i / 2) * (pad + gap);
        g.setColour (pads[i]);
        g.fillRoundedRectangle (x, y, pad, pad, s * 0.05f);
    }

    return image;
}
} // namespace

int main (int argc, char** argv)
{
    // Fonts and the other shared objects of the drawing code are freed before the program ends.
    const juce::ScopedJuceInitialiser_GUI framework;

    if (argc != 2)
    {
        std::cerr << "usage: groovana_make_icons <icons folder>\n";
        return 2;
    }

    const auto root = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1]));

    for (int size : { 48, 64, 128, 256, 512 })
    {
        const auto file = root.getChildFile ("hicolor/" + juce::String (size) + "x" + juce::String (size) + "/apps/groovana.png");
        file.getParentDirectory().createDirectory();
        file.deleteFile();
        juce::FileOutputStream out (file);

        if (! out.openedOk() || ! juce::PNGImageFormat().writeImageToStream (drawIcon (size), out))
        {
            std::cerr << "cannot write " << file.getFullPathName() << "\n";
            return 1;
        }
    }

    return 0;
}
