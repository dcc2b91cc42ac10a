/*
 * Shows the machine's name and a line naming the current loop. The line is filled once during
 * construction and again at each change notice from the processor's loop session, both times
 * through getLoopText().
 */
#include "groovana/plugin/MainComponent.h"

#include "groovana/plugin/GroovanaProcessor.h"

namespace groovana
{

MainComponent::MainComponent (GroovanaProcessor& p) :
    juce::AudioProcessorEditor (p), processor (p)
{
    title.setText ("Groovana", juce::dontSendNotification);
    title.setFont (title.getFont().withHeight (32.0f).boldened());
    title.setJustificationType (juce::Justification::centred);
    title.setColour (juce::Label::textColourId, juce::Colours::white);
    addAndMakeVisible (title);

    loopLabel.setJustificationType (juce::Justification::centred);
    loopLabel.setColour (juce::Label::textColourId, juce::Colour (0xffb8c0d0));
    loopLabel.setText (getLoopText(), juce::dontSendNotification);
    addAndMakeVisible (loopLabel);

    processor.getLoopSession().addChangeListener (this);
    setSize (defaultWidth, defaultHeight);
}

MainComponent::~MainComponent()
{
    // The loop session belongs to the processor and outlives this window; a registration left
    // behind would call a destroyed listener.
    processor.getLoopSession().removeChangeListener (this);
}

juce::String MainComponent::getLoopText() const
{
    const auto& rhythm = processor.getLoopSession().getRhythm();

    // An empty name alone means no loop, whatever the category holds.
    if (rhythm.name.isEmpty())
        return juce::String::fromUTF8 (u8"Nenhum loop escolhido.");

    return rhythm.category + " / " + rhythm.name;
}

void MainComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff161a22));
}

void MainComponent::resized()
{
    auto area = getLocalBounds().reduced (20);
    // The quarter is taken after the top half is removed: at 720x420, 380 becomes 190, 47 is
    // trimmed and the title gets 143.
    title.setBounds (area.removeFromTop (area.getHeight() / 2).withTrimmedTop (area.getHeight() / 4));
    loopLabel.setBounds (area.removeFromTop (30));
}

void MainComponent::changeListenerCallback (juce::ChangeBroadcaster*)
{
    loopLabel.setText (getLoopText(), juce::dontSendNotification);
}

} // namespace groovana
