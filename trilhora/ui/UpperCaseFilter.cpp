/*
 * Turns what is typed or pasted into capitals and cuts it to the room left before the editor
 * inserts it.
 */
#include "trilhora/ui/UpperCaseFilter.h"

#include "trilhora/model/Helpers.h"

namespace tra
{

juce::String UpperCaseFilter::filterNewText (juce::TextEditor& editor, const juce::String& newInput)
{
    auto text = toUpperPortuguese (newInput);

    if (maxLength > 0)
    {
        // With limit 10, 8 characters and 3 of them selected, used is 5, so 5 more fit.
        const auto used = editor.getTotalNumChars() - editor.getHighlightedRegion().getLength();
        text = text.substring (0, juce::jmax (0, maxLength - used));
    }

    return text;
}

void installUpperCaseFilter (juce::TextEditor& editor, int maxLength)
{
    editor.setInputFilter (new UpperCaseFilter (maxLength), true);

    const auto current = editor.getText();
    const auto upper = toUpperPortuguese (current);

    if (upper != current)
        editor.setText (upper, false);
}

} // namespace tra
