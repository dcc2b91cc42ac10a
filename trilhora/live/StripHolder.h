/*
    The content of the stage mixer's horizontal viewport: the track and sub-track strips are its
    children, and it draws a box behind each track whose sub-tracks are shown. The live screen
    fills the boxes and lays the strips out.

    Includes: juce_gui_basics. Threads: message thread only.
*/
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace tra
{

class StripHolder : public juce::Component
{
public:
    struct StripGroup
    {
        juce::Rectangle<int> bounds;
        juce::Colour colour;
    };

    StripHolder();
    ~StripHolder() override;

    void paint (juce::Graphics&) override;

    std::vector<StripGroup> groups;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StripHolder)
};

} // namespace tra
