#include "common/input/Json.h"

#include <gtest/gtest.h>

namespace
{
juce::String nested (int depth, const juce::String& prefix = {})
{
    return prefix + juce::String::repeatedString ("[", depth) + juce::String::repeatedString ("]", depth);
}
} // namespace

TEST (Json, RefusesNestingPastTheLimitAndParsesUpToIt)
{
    juce::var out;
    EXPECT_TRUE (common::parseJson (nested (common::jsonDepthLimit), out).wasOk());
    EXPECT_TRUE (out.isArray());

    // Deep enough to overflow JUCE's recursive parser: refused before it runs.
    for (const auto depth : { common::jsonDepthLimit + 1, 70000 })
    {
        out = 1;
        EXPECT_TRUE (common::parseJson (nested (depth), out).failed()) << depth;
        EXPECT_TRUE (out.isVoid());
        EXPECT_TRUE (common::parseJson (nested (depth)).isVoid());
        EXPECT_TRUE (common::parseJson ("{\"a\":" + nested (depth) + "}").isVoid());
    }
}

TEST (Json, DepthCountsOnlyBracketsOutsideStrings)
{
    struct Case { const char* text; int limit; bool within; };
    const Case cases[] = {
        { "{}", 1, true },
        { "{\"a\":[1]}", 1, false },
        { "{\"a\":[1]}", 2, true },
        { "{\"a\":\"[[[[[[\"}", 1, true },
        { "{\"a\":\"\\\"[[[\"}", 1, true },
        { "[[]][[]]", 2, true },
        { "[[[", 2, false },
    };

    for (auto& c : cases)
        EXPECT_EQ (common::jsonDepthWithin (c.text, c.limit), c.within) << c.text;
}

TEST (Json, StringsInEitherQuoteStyleAreSkippedExactlyAsJuceReadsThem)
{
    struct Case
    {
        const char* prefix;
        bool deep;   // the 200 brackets that follow the prefix are real nesting
    };

    // JUCE reads '...' values as strings: a double quote inside one must not start a string
    // that hides the brackets after it, and the reverse.
    const Case cases[] = {
        { "['\"',", true },
        { "[\"'\",", true },
        { "['\\'\"',", true },        // escaped single quote inside a single-quoted string
        { "[\"\\\"'\",", true },      // escaped double quote inside a double-quoted string
        { "[\"", false },             // the brackets are inside an open string
        { "['", false },
    };

    for (const auto& c : cases)
    {
        const auto text = juce::String (c.prefix) + juce::String::repeatedString ("[", 200);
        EXPECT_EQ (common::jsonDepthWithin (text), ! c.deep) << c.prefix;
    }

    // Brackets inside strings do not count as nesting.
    const auto inside = "{\"a\":\"" + juce::String::repeatedString ("[{", 500) + "\",\"b\":'" + juce::String::repeatedString ("[", 500) + "'}";
    const auto parsed = common::parseJson (inside);
    ASSERT_TRUE (parsed.isObject());
    EXPECT_EQ (parsed["b"].toString().length(), 500);

    // Closing brackets too many do not make room for deeper opening ones.
    EXPECT_FALSE (common::jsonDepthWithin (juce::String::repeatedString ("]", 100) + nested (common::jsonDepthLimit + 1)));
}

TEST (Json, FileParseReadsOrGivesVoid)
{
    const auto file = juce::File::createTempFile (".json");
    EXPECT_TRUE (common::parseJsonFile (file).isVoid());

    file.replaceWithText (R"({"x":[1,2,{"y":"z"}]})");
    EXPECT_EQ (common::parseJsonFile (file)["x"][2]["y"].toString(), "z");

    file.replaceWithText (nested (100000));
    EXPECT_TRUE (common::parseJsonFile (file).isVoid());
    file.deleteFile();
}
