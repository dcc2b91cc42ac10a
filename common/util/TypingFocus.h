/*
    Where the keyboard goes in a window that opens for typing (a name, a tempo, a pasted chart).

    A grab at opening only works where the window already holds the desktop's focus: the
    framework gives a component the focus only once its window has it. Under a window manager
    the new window is mapped and focused by the manager a moment later, so the grab does
    nothing; when the focus arrives, the framework hands it to the window's first focus stop
    (or keeps it on the window itself, which a top-level window wants by default). An alert
    window's buttons have the framework's focus order 1, which puts them before every field
    without one, so the keys went to a button and the field stayed empty.

    typingGoesTo makes the field that first focus stop: it and every parent below the window get
    focus order 1, and the window passes the focus on instead of keeping it. Where the field
    shares order 1 with other stops (an alert's buttons) the one higher up comes first. The
    field then also takes the focus at once, where the window already holds it. Either way the
    field gains the focus: one that selects its text when focused (an alert window's fields do)
    opens with it selected, so typing replaces it.

    Includes: juce_gui_basics. Threads: message thread.
*/
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace common
{

inline void typingGoesTo (juce::Component& field)
{
    for (auto* c = &field; c->getParentComponent() != nullptr; c = c->getParentComponent())
        c->setExplicitFocusOrder (1);

    if (auto* window = field.getTopLevelComponent(); window != &field)
        window->setWantsKeyboardFocus (false);

    if (field.isShowing())
        field.grabKeyboardFocus();
}

/** An alert window's text fields, in the order they were added, come before its buttons (Tab
    goes from one field to the next, then to the buttons); the first takes the typing. Call it
    once the fields are added and the window is shown. */
inline void typingGoesToFields (juce::AlertWindow& alert)
{
    juce::TextEditor* first = nullptr;

    for (auto* child : alert.getChildren())
        if (auto* field = dynamic_cast<juce::TextEditor*> (child); field != nullptr && field->getWantsKeyboardFocus())
        {
            field->setExplicitFocusOrder (1);

            if (first == nullptr)
                first = field;
        }

    if (first != nullptr)
        typingGoesTo (*first);
}

} // namespace common
