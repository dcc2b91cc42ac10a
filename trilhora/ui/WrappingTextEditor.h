#pragma once

// A text field whose text-when-empty wraps over as many lines as the field holds, where the
// framework's field cuts it to one line with an ellipsis.
// Includes: juce_gui_basics only. Threads: message thread.

#include <juce_gui_basics/juce_gui_basics.h>

namespace tra
{

class WrappingTextEditor : public juce::TextEditor
{
public:
    void setTextToShowWhenEmpty (const juce::String& text, juce::Colour colour)
    {
        placeholderColour = colour;
        juce::TextEditor::setTextToShowWhenEmpty (text, colour);
    }

    void paintOverChildren (juce::Graphics& g) override
    {
        const auto placeholder = getTextToShowWhenEmpty();

        if (placeholder.isNotEmpty() && ! hasKeyboardFocus (false) && getTotalNumChars() == 0)
        {
            const auto area = getLocalBounds().withTrimmedLeft (getLeftIndent()).withTrimmedRight (getLeftIndent()).withTrimmedTop (getTopIndent());

            if (! area.isEmpty())
            {
                juce::AttributedString text;
                text.setText (placeholder);
                text.setFont (getFont());
                text.setColour (placeholderColour);
                text.setWordWrap (juce::AttributedString::byWord);
                juce::TextLayout layout;
                layout.createLayout (text, (float) area.getWidth());
                layout.draw (g, area.toFloat());
            }
        }

        getLookAndFeel().drawTextEditorOutline (g, getWidth(), getHeight(), *this);
    }

private:
    juce::Colour placeholderColour { juce::Colours::grey };
};

} // namespace tra
