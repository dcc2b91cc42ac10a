/*
    A Fader in the horizontal style, for level controls laid out in rows. Message thread only.
*/
#pragma once

#include "trilhora/ui/Fader.h"

namespace tra
{

class SafeHorizontalSlider : public Fader
{
public:
    SafeHorizontalSlider() { setSliderStyle (juce::Slider::LinearHorizontal); }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SafeHorizontalSlider)
};

} // namespace tra
