/*
    Input filter keeping names and titles in capitals (Portuguese accented letters included),
    optionally limited in length. Message thread only.
*/
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tra
{

class UpperCaseFilter : public juce::TextEditor::InputFilter
{
public:
    explicit UpperCaseFilter (int limit = 0) :
        maxLength (limit) {}

    /** The input in capitals; with a limit, cut so the text never grows past it
        (a selection about to be replaced counts as free room). */
    juce::String filterNewText (juce::TextEditor&, const juce::String& newInput) override;

    const int maxLength; // 0: no limit

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UpperCaseFilter)
};

/** Gives the editor its own UpperCaseFilter (replacing any earlier filter) and turns text already
    there into capitals without a change notification. */
void installUpperCaseFilter (juce::TextEditor& editor, int maxLength = 0);

} // namespace tra
