/*
    The standard questions: "Sim"/"Não", an information message and a one-line prompt, and the
    way a window of its own is shown modally. All asynchronous: the call returns at once, the
    answer comes later in a callback on the message thread. Message thread only.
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

/** Shows a window of its own (not yet shown) modally, with the keyboard focus; the modal manager
    deletes it when it ends. It becomes modal before it is shown: a window shown while another
    window is modal (the chord editor opened from the marker editor, its paste dialog) brings
    that one to the front with the desktop's focus, so under a window manager it came up behind
    it and the typing went to the window below.
    A window made off the desktop is put on it here, once its title bar, resizing and bounds are
    set: each change of those on the desktop makes the native window again or asks the window
    manager to move it, and a busy manager could answer the first request last, leaving the window
    at its first size in a corner. */
void showModalWindow (juce::TopLevelWindow* window);

} // namespace tra
