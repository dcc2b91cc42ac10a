#include "common/input/Json.h"
#include "common/util/JsonText.h"

#include <gtest/gtest.h>

namespace
{
juce::String nested (int depth, const juce::String& prefix = {})
{
    return prefix + juce::String::repeatedString ("[", depth) + juce::String::repeatedString ("]", depth);
}

juce::String u8 (const char* text)
{
    return juce::String::fromUTF8 (text);
}

/** The number that swallowed a quote in the old pre-check: "-" and the quote read as a number
    by JUCE's parser, which then recursed into the brackets. */
juce::String quoteSwallowingPayload()
{
    return "[-\"," + juce::String::repeatedString ("[", 60000);
}
} // namespace

TEST (Json, RefusesNestingPastTheLimitWhateverHidesIt)
{
    juce::var out;
    EXPECT_TRUE (common::parseJson (nested (common::jsonDepthLimit), out).wasOk());
    EXPECT_TRUE (out.isArray());

    for (const auto& text : { nested (common::jsonDepthLimit + 1), nested (70000), "{\"a\":" + nested (70000) + "}", quoteSwallowingPayload(), quoteSwallowingPayload() + juce::String::repeatedString ("]", 60000), "['\"'," + nested (60000), "{\"a\":[1]}" + nested (60000) })
    {
        SCOPED_TRACE (text.substring (0, 12));
        out = 1;
        const auto result = common::parseJson (text, out);

        // The last text parses: what follows the root value is not read.
        if (text.startsWith ("{\"a\":[1]}"))
        {
            EXPECT_TRUE (result.wasOk());
            continue;
        }

        EXPECT_TRUE (result.failed());
        EXPECT_TRUE (out.isVoid());
        EXPECT_TRUE (common::parseJson (text).isVoid());
    }

    EXPECT_TRUE (common::parseJson (nested (3), 2).isVoid());
    EXPECT_TRUE (common::parseJson ("{\"a\":[1]}", 2).isObject());
    EXPECT_TRUE (common::parseJson (nested (100000)).isVoid());
}

TEST (Json, GivesTheValuesJuceGives)
{
    // Each text as juce::JSON reads it: the same tree, the same number kinds, properties in
    // text order, a repeated name in its first place with its last value.
    const char* texts[] = {
        R"({"b":1,"a":[true,false,null,"x"],"c":{"d":-2.5e-3,"e":{}},"f":[]})",
        R"([0,-0,2147483647,-2147483647,2147483648,-2147483648,9007199254740993,-9223372036854775807])",
        R"([0.1,120.0,1e20,1.0e-07,-0.0,3.141592653589793,123456789.123,2.2250738585072014e-308])",
        R"({"k":1,"j":2,"k":3})",
        R"(["\"\\\/\b\f\n\r\t","\u00e9\u00C7","caf\u00e9","a\u0001b"])",
        "  \r\n\t{\"x\" : [ 1 , 2 ] }  ",
        R"({"long":"Canção — Ação"})",
        // Runs of white space and of plain text longer than the 16 bytes the parser may scan
        // at once, with escapes and quotes within them.
        "{\"w\" :                                     [ 1 ,\r\n\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t 2 ]                 }",
        R"(["0123456789abcdef0123456789abcdef","0123456789abcde\"0123456789abcdef\\x","0123456789abcdefg\n0123456789abcdefgh\u00e9ijklmnopqrstuvwxyz0123456789\t"])",
    };

    for (const auto* text : texts)
    {
        SCOPED_TRACE (text);
        const auto source = u8 (text);
        const auto ours = common::parseJson (source);
        const auto juces = juce::JSON::parse (source);
        ASSERT_FALSE (juces.isVoid());
        EXPECT_EQ (juce::JSON::toString (ours, true, 17), juce::JSON::toString (juces, true, 17));
    }

    const auto numbers = common::parseJson ("[2147483647,-2147483647,2147483648,-2147483648,1.0,9223372036854775807,18446744073709551615]");
    EXPECT_TRUE (numbers[0].isInt());
    EXPECT_TRUE (numbers[1].isInt());
    EXPECT_TRUE (numbers[2].isInt64());
    EXPECT_TRUE (numbers[3].isInt64());
    EXPECT_TRUE (numbers[4].isDouble());
    EXPECT_EQ ((juce::int64) numbers[5], std::numeric_limits<juce::int64>::max());
    EXPECT_TRUE (numbers[6].isDouble()); // past int64: JUCE's reader wrapped it round
    EXPECT_TRUE (common::parseJson ("[null]")[0].isVoid());
}

TEST (Json, ReadsEverythingJucesWriterWrites)
{
    auto* object = new juce::DynamicObject();
    const juce::var document (object);
    const auto tricky = u8 ("bell\a back\\ quote\" tab\t cr\r lf\n nul-less \x01\x1f del\x7f é ç 😀 𝄞 ✓");
    object->setProperty ("text", tricky);
    object->setProperty ("empty", "");
    object->setProperty ("numbers", juce::Array<juce::var> { 0.1, 1.0e-7, 1.0e21, -0.0, 0.8f, 1.0 / 3.0, 120.0, (juce::int64) 1767225600123LL, -7 });
    object->setProperty ("nan", std::numeric_limits<double>::quiet_NaN());
    object->setProperty ("nested", juce::Array<juce::var> { juce::var (new juce::DynamicObject()), juce::Array<juce::var>() });

    for (const bool oneLine : { false, true })
    {
        SCOPED_TRACE (oneLine);
        const auto text = juce::JSON::toString (document, oneLine, 15);
        const auto back = common::parseJson (text);
        ASSERT_TRUE (back.isObject()) << text;
        EXPECT_EQ (back["text"].toString(), tricky);
        EXPECT_EQ (juce::JSON::toString (back, oneLine, 15), text);
        EXPECT_TRUE (back["nan"].isVoid()); // written as null
    }
}

TEST (Json, KeepsOnlyTheLeniencyOurFilesNeed)
{
    struct Case
    {
        const char* text;
        bool reads;
        const char* value; // a strict text of the value read
    };

    const Case cases[] = {
        // Kept: what juce::JSON's writer, our writers or hand-written descriptions hold.
        { R"(["a\ab"])", true, R"(["a\u0007b"])" },
        { R"(["x\ud83dy"])", true, "[\"x\\ufffdy\"]" },
        { R"(["\ud83d\ude00"])", true, R"(["\ud83d\ude00"])" },
        { R"(["\ude00"])", true, R"(["\ude00"])" },
        { R"([1,2,])", true, "[1, 2]" },
        { R"({"a":1,})", true, R"({"a": 1})" },
        { R"({"a":1} trailing words)", true, R"({"a": 1})" },
        { "", true, "null" },
        { " \r\n ", true, "null" },
        // Refused: what strict JSON refuses and nothing of ours writes.
        { R"(['a'])", false, "" },
        { R"({'a':1})", false, "" },
        { R"(["\x"])", false, "" },
        { R"(["\'"])", false, "" },
        { "[\"a\tb\"]", false, "" },
        { R"([- 5])", false, "" },
        { R"([-x])", false, "" },
        { R"([01])", false, "" },
        { R"([1.])", false, "" },
        { R"([1e])", false, "" },
        { R"([Infinity])", false, "" },
        { R"([1e999,NaN])", false, "" },
        { R"(["\a",Infinity])", false, "" },
        { R"({"":1})", false, "" },
        { R"(["a\u0000b"])", false, "" },
        { R"({"a\u0000":1})", false, "" },
        { R"(["\\\n\\","x\u0000"])", false, "" },
        { R"(["a\\u0000b"])", true, R"(["a\\u0000b"])" }, // a backslash, then plain text
        { R"([,])", false, "" },
        { R"([NaN])", false, "" },
        { "5", false, "" },
        { R"("text")", false, "" },
        { R"([1)", false, "" },
        { R"({"a" 1})", false, "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        juce::var out = 1;
        const auto result = common::parseJson (u8 (c.text), out);
        EXPECT_EQ (result.wasOk(), c.reads) << result.getErrorMessage();

        if (c.reads)
            // Both printed by the same writer (JUCE 8 prints some characters in other forms).
            EXPECT_EQ (common::jsonToString (out, true), common::jsonToString (common::parseJson (u8 (c.value)), true));
        else
            EXPECT_TRUE (out.isVoid());
    }

    // Past the range of a double: infinity, as JUCE's reader gave it; a vanishing one is zero.
    const auto huge = common::parseJson (R"({"a":1e999,"b":-2E+400,"c":"1e999","d":1e-999,"e":[12345678901234567890123456789e300]})");
    EXPECT_EQ ((double) huge["a"], std::numeric_limits<double>::infinity());
    EXPECT_EQ ((double) huge["b"], -std::numeric_limits<double>::infinity());
    EXPECT_EQ (huge["c"].toString(), "1e999");
    EXPECT_EQ ((double) huge["d"], 0.0);
    EXPECT_EQ ((double) huge["e"][0], std::numeric_limits<double>::infinity());

    // A surrogate pair reads as the one character it stands for; a lone one as U+FFFD.
    EXPECT_EQ (common::parseJson (R"(["\ud83d\ude00"])")[0].toString(), u8 ("😀"));
    EXPECT_EQ (common::parseJson (R"(["\ud83d!"])")[0].toString(), u8 ("\xef\xbf\xbd!"));
    // The bell escape and a lone surrogate in one text with a quote in a string before them.
    EXPECT_EQ (common::parseJson (R"({"q":"say \"hi\"","b":"\a","s":"\udbff"})")["b"].toString(), "\a");
}

TEST (Json, EventsStopWhenTheReaderSaysSo)
{
    struct Counter final : common::JsonEvents
    {
        int values = 0, stopAt = 1000;
        bool count() { return ++values < stopAt; }
        bool null() override { return count(); }
        bool boolean (bool) override { return count(); }
        bool integer (juce::int64) override { return count(); }
        bool number (double) override { return count(); }
        bool string (const char*, size_t) override { return count(); }
        bool startObject() override { return count(); }
        bool key (const char*, size_t) override { return true; }
        bool endObject() override { return true; }
        bool startArray() override { return count(); }
        bool endArray() override { return true; }
        bool restart() override
        {
            values = 0;
            return true;
        }
    };

    Counter all;
    EXPECT_TRUE (common::parseJsonEvents (R"({"a":[1,2.5,"x",null,true,{}]})", all).wasOk());
    EXPECT_EQ (all.values, 8);

    Counter stopped;
    stopped.stopAt = 3;
    EXPECT_TRUE (common::parseJsonEvents (R"([1,2,3,4])", stopped).failed());

    // The text is parsed twice when it holds "\a": the second time from the start.
    Counter again;
    EXPECT_TRUE (common::parseJsonEvents (R"([1,"\a",2])", again).wasOk());
    EXPECT_EQ (again.values, 4);
}

TEST (Json, FileParseReadsOrGivesVoid)
{
    const auto file = juce::File::createTempFile (".json");
    EXPECT_TRUE (common::parseJsonFile (file).isVoid());

    file.replaceWithText (R"({"x":[1,2,{"y":"z"}]})");
    EXPECT_EQ (common::parseJsonFile (file)["x"][2]["y"].toString(), "z");

    file.replaceWithText (nested (100000));
    EXPECT_TRUE (common::parseJsonFile (file).isVoid());

    // A byte-order mark, and UTF-16, read as juce::File reads text.
    const unsigned char utf8Bom[] = { 0xef, 0xbb, 0xbf, '[', '1', ']' };
    file.replaceWithData (utf8Bom, sizeof (utf8Bom));
    EXPECT_EQ ((int) common::parseJsonFile (file)[0], 1);

    juce::MemoryBlock bytes;
    ASSERT_TRUE (common::loadJsonFileBytes (file, bytes));
    EXPECT_EQ (bytes.toString(), "[1]");
    EXPECT_EQ (bytes[bytes.getSize() - 1], 0);

    const unsigned char utf16[] = { 0xff, 0xfe, '[', 0, '"', 0, 0xe9, 0, '"', 0, ']', 0 };
    file.replaceWithData (utf16, sizeof (utf16));
    EXPECT_EQ (common::parseJsonFile (file)[0].toString(), u8 ("é"));
    ASSERT_TRUE (common::loadJsonFileBytes (file, bytes));
    EXPECT_EQ (juce::String::fromUTF8 (static_cast<const char*> (bytes.getData())), u8 ("[\"é\"]"));

    file.deleteFile();
}
