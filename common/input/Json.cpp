#include "common/input/Json.h"

namespace common
{

bool jsonDepthWithin (const juce::String& text, int maxDepth)
{
    int depth = 0;
    juce::juce_wchar quote = 0;   // the quote of the string being skipped, 0 outside strings

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();

        if (quote != 0)
        {
            if (c == '\\')
            {
                if (p.isEmpty())
                    break;

                p.getAndAdvance();
            }
            else if (c == quote)
            {
                quote = 0;
            }
        }
        else if (c == '"' || c == '\'')
        {
            quote = c;
        }
        else if (c == '[' || c == '{')
        {
            if (++depth > maxDepth)
                return false;
        }
        else if (c == ']' || c == '}')
        {
            // A closing bracket too many is a syntax error JUCE reports; it must not buy
            // room for more opening ones.
            depth = juce::jmax (0, depth - 1);
        }
    }

    return true;
}

juce::Result parseJson (const juce::String& text, juce::var& result, int maxDepth)
{
    if (! jsonDepthWithin (text, maxDepth))
    {
        result = juce::var();
        return juce::Result::fail ("JSON nested deeper than " + juce::String (maxDepth) + " levels");
    }

    return juce::JSON::parse (text, result);
}

juce::var parseJson (const juce::String& text, int maxDepth)
{
    return jsonDepthWithin (text, maxDepth) ? juce::JSON::parse (text) : juce::var();
}

juce::var parseJsonFile (const juce::File& file, int maxDepth)
{
    return file.existsAsFile() ? parseJson (file.loadFileAsString(), maxDepth) : juce::var();
}

} // namespace common
