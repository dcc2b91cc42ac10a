/*
    An information box that never blocks: JUCE 8 runs juce::AlertWindow::showMessageBoxAsync
    without a callback as a modal loop when modal loops are permitted (JUCE 7 returns at once),
    so this always hands it a callback.

    Includes: juce_gui_basics. Threads: message thread.
*/
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace common
{

inline void showMessageBoxAsync (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message, const juce::String& buttonText = {}, juce::Component* associatedComponent = nullptr)
{
    juce::AlertWindow::showMessageBoxAsync (icon, title, message, buttonText, associatedComponent, juce::ModalCallbackFunction::create ([] (int) {}));
}

} // namespace common
