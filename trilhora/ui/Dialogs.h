/*
    The standard questions: "Sim"/"Não", an information message and a one-line prompt.
    All asynchronous: the call returns at once, the answer comes later in a callback on the
    message thread. Message thread only.
*/
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tra
{

/** Calls onYes only when the user answers "Sim". */
void confirmYesNo (const juce::String& title, const juce::String& message, std::function<void()> onYes);

/** An information message with the framework's confirming button. */
void showMessageBox (const juce::String& title, const juce::String& message);

/** The same; onClosed runs once the box has been dismissed (when set). */
void showMessageBox (const juce::String& title, const juce::String& message, std::function<void()> onClosed);

/** A one-field prompt in capitals; onOk receives the trimmed text, never an empty one. */
void promptForText (const juce::String& title, const juce::String& message, const juce::String& initialText, std::function<void (const juce::String&)> onOk);

} // namespace tra
