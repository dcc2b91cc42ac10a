#pragma once

// The drum machine's editor window as the processor creates it. This form only opens and shows
// the machine's name and the loop in use; the pads and panels come with the editor itself.
// Includes: juce_gui_basics, juce_audio_processors. Threads: message thread.

#include <juce_audio_processors/juce_audio_processors.h>

namespace groovana
{

class GroovanaProcessor;

class MainComponent : public juce::AudioProcessorEditor, private juce::ChangeListener
{
public:
    static constexpr int defaultWidth = 720;
    static constexpr int defaultHeight = 420;

    explicit MainComponent (GroovanaProcessor& processor);
    ~MainComponent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** The text shown under the title: the loop in use, or that there is none. */
    juce::String getLoopText() const;

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    GroovanaProcessor& processor;
    juce::Label title, loopLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainComponent)
};

} // namespace groovana
