#include "groovana/editor/LoopGridEditor.h"

#include "groovana/editor/EditorPalette.h"
#include "groovana/editor/MainComponent.h"
#include "groovana/plugin/GroovanaProcessor.h"
#include "groovana/rhythm/Rhythm.h"

namespace groovana
{

LoopGridEditor::LoopGridEditor (GroovanaProcessor& p) : processor (p)
{
    setSize (900, 480);
}

void LoopGridEditor::selectPart (int newPart)
{
    part = juce::jlimit (0, LoopParts::count - 1, newPart);
    repaint();
}

void LoopGridEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (EditorColours::background));
    g.setColour (juce::Colour (EditorColours::text));
    g.setFont (editorFont (17.0f, juce::Font::bold));
    g.drawText (processor.getLoopSession().getRhythm().name + statusSeparator() + partDisplayName (part, false),
                getLocalBounds().reduced (16), juce::Justification::centredTop, true);
}

} // namespace groovana
