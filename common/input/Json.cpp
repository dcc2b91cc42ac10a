#include "common/input/Json.h"

// White space and plain runs of a string are scanned 16 bytes at a time where the processor
// has SSE2 (every x86-64). Those aligned loads may read past a text's NUL within its 16-byte
// block, which never leaves the page but which AddressSanitizer reports: its builds scan bytewise.
#if defined(__SANITIZE_ADDRESS__)
    #define TRA_JSON_UNDER_ASAN 1
#elif defined(__has_feature)
    #if __has_feature(address_sanitizer)
        #define TRA_JSON_UNDER_ASAN 1
    #endif
#endif

#if defined(__SSE2__) && ! defined(TRA_JSON_UNDER_ASAN) && ! defined(RAPIDJSON_SSE2)
    #define RAPIDJSON_SSE2 1
#endif

#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>

#include <cctype>
#include <charconv>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace common
{

namespace
{
// Numbers come as their text and are converted here (std::from_chars rounds correctly, in every
// locale); RapidJSON still checks their grammar.
constexpr unsigned parseFlags = rapidjson::kParseStopWhenDoneFlag | rapidjson::kParseTrailingCommasFlag | rapidjson::kParseNumbersAsStringsFlag;

// RapidJSON's recursive parser is the faster one and recurses once per level; the handler
// refuses a level past the limit before the parser goes into it, so the stack holds at most
// that many. A limit past this one is parsed with RapidJSON's own stack instead.
constexpr int deepestRecursion = 256;

template <unsigned flags, typename Stream, typename Handler>
rapidjson::ParseResult parseWith (rapidjson::Reader& reader, Stream& stream, Handler& handler, int maxDepth)
{
    return maxDepth <= deepestRecursion ? reader.Parse<flags> (stream, handler)
                                        : reader.Parse<flags | rapidjson::kParseIterativeFlag> (stream, handler);
}

/** RapidJSON's handler: counts the nesting itself, so the limit holds whatever the events do,
    and turns RapidJSON's number kinds into the ones juce::JSON gives. */
class Adapter
{
public:
    Adapter (JsonEvents& e, int limit, bool nulPossible) :
        events (e), maxDepth (limit), mayHoldNul (nulPossible) {}

    bool Null() { return events.null(); }
    bool Bool (bool b) { return events.boolean (b); }
    // Numbers arrive through RawNumber only.
    bool Int (int) { return false; }
    bool Uint (unsigned) { return false; }
    bool Int64 (int64_t) { return false; }
    bool Uint64 (uint64_t) { return false; }
    bool Double (double) { return false; }
    bool RawNumber (const char* s, rapidjson::SizeType length, bool)
    {
        const std::string_view text (s, length);
        constexpr auto infinity = std::numeric_limits<double>::infinity();

        // Only the second reading writes these, for numbers past the range of a double.
        if (text == "Infinity" || text == "-Infinity")
            return events.number (text[0] == '-' ? -infinity : infinity);

        if (text.find_first_of (".eE") == std::string_view::npos)
        {
            juce::int64 whole = 0;
            const auto [end, error] = std::from_chars (s, s + length, whole);

            if (error == std::errc() && end == s + length)
                return events.integer (whole);
        }

        // A number too small for a double reads as zero (RapidJSON has refused the ones too big).
        double value = 0.0;

        if (std::from_chars (s, s + length, value).ec == std::errc::result_out_of_range)
            value = text[0] == '-' ? -0.0 : 0.0;

        return events.number (value);
    }

    bool String (const char* s, rapidjson::SizeType length, bool)
    {
        // juce::JSON refused "\u0000"; a juce::String could not hold it anyway.
        return ! holdsNul (s, length) && events.string (s, length);
    }

    bool Key (const char* s, rapidjson::SizeType length, bool)
    {
        // juce::JSON refused an empty property name: an Identifier cannot be empty.
        return length > 0 && ! holdsNul (s, length) && events.key (s, length);
    }

    bool StartObject() { return deeper() && events.startObject(); }
    bool EndObject (rapidjson::SizeType)
    {
        --depth;
        return events.endObject();
    }
    bool StartArray() { return deeper() && events.startArray(); }
    bool EndArray (rapidjson::SizeType)
    {
        --depth;
        return events.endArray();
    }

    bool tooDeep = false;

private:
    /** Only a "\u0000" escape of the text can put a NUL into a parsed string. */
    bool holdsNul (const char* s, size_t length) const { return mayHoldNul && std::memchr (s, 0, length) != nullptr; }

    bool deeper()
    {
        if (++depth <= maxDepth)
            return true;

        tooDeep = true;
        return false;
    }

    JsonEvents& events;
    const int maxDepth;
    const bool mayHoldNul;
    int depth = 0;
};

/** Whether the number that starts at text[at] is finite as a double; length its characters. */
bool numberIsTooBig (const char* text, size_t size, size_t at, size_t& length)
{
    length = 0;

    while (at + length < size && (std::isdigit ((unsigned char) text[at + length]) || std::strchr ("+-.eE", text[at + length]) != nullptr))
        ++length;

    double value = 0.0;
    const auto [end, error] = std::from_chars (text + at, text + at + length, value);
    juce::ignoreUnused (end);

    // Out of range upwards: no "e-" in it (a vanishing number reads as zero anyway).
    const std::string_view token (text + at, length);
    return error == std::errc::result_out_of_range && token.find ("e-") == std::string_view::npos && token.find ("E-") == std::string_view::npos;
}

/** The text with what juce::JSON's writer or reader let through and strict JSON refuses made
    strict, for a second parse that reads infinities: in strings "\a" becomes "\u0007" and a
    lone high surrogate escape "\ufffd"; outside them a number past the range of a double becomes
    Infinity (as juce::JSON read it), while any other N or I (which a real Infinity or NaN of the
    text would start with) becomes a character nothing accepts. A quote starts or ends a string
    exactly where RapidJSON sees one, for every text RapidJSON accepts, and the nesting stays
    RapidJSON's to count. */
std::string withStrictForms (const char* text, size_t size)
{
    auto hexValue = [text, size] (size_t at) -> int
    {
        if (at + 4 > size)
            return -1;

        int value = 0;

        for (size_t i = at; i < at + 4; ++i)
        {
            const auto digit = juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (unsigned char) text[i]);

            if (digit < 0)
                return -1;

            value = value * 16 + digit;
        }

        return value;
    };

    std::string out;
    out.reserve (size + 16);
    bool inString = false;

    for (size_t i = 0; i < size; ++i)
    {
        const char c = text[i];

        if (! inString)
        {
            size_t length = 0;
            const bool startsNumber = (c == '-' || std::isdigit ((unsigned char) c)) && (i == 0 || std::strchr (" \t\r\n,:[{", text[i - 1]) != nullptr);

            if (startsNumber && numberIsTooBig (text, size, i, length))
            {
                out += c == '-' ? "-Infinity" : "Infinity";
                i += length - 1;
                continue;
            }

            out += (c == 'N' || c == 'I') ? '#' : c;
            inString = c == '"';
            continue;
        }

        if (c == '"')
            inString = false;

        if (c != '\\' || i + 1 >= size)
        {
            out += c;
            continue;
        }

        const char escape = text[i + 1];
        const auto unit = escape == 'u' ? hexValue (i + 2) : -1;

        if (escape == 'a')
        {
            out += "\\u0007";
            ++i;
        }
        else if (unit >= 0xd800 && unit <= 0xdbff)
        {
            const bool paired = i + 7 < size && text[i + 6] == '\\' && text[i + 7] == 'u' && hexValue (i + 8) >= 0xdc00 && hexValue (i + 8) <= 0xdfff;

            out.append (paired ? text + i : "\\ufffd", paired ? 12 : 6);
            i += paired ? 11 : 5;
        }
        else
        {
            out += c;
            out += escape;
            ++i;
        }
    }

    return out;
}

/** Whether the text has a "\u0000" escape (or an escaped backslash before "u0000"). */
bool holdsEscapedNul (const char* text, size_t size)
{
    const auto* end = text + size;

    for (auto* p = text; (p = static_cast<const char*> (std::memchr (p, '\\', (size_t) (end - p)))) != nullptr; ++p)
        if (end - p >= 6 && std::memcmp (p + 1, "u0000", 5) == 0)
            return true;

    return false;
}

/** text ends with a NUL (reading stops at the first one, as in a juce::String). */
juce::Result runParse (const char* text, JsonEvents& events, int maxDepth)
{
    const auto size = std::strlen (text);
    size_t first = 0;

    while (first < size && (text[first] == ' ' || text[first] == '\t' || text[first] == '\n' || text[first] == '\r'))
        ++first;

    if (first == size)
        return juce::Result::ok();

    if (text[first] != '{' && text[first] != '[')
        return juce::Result::fail ("Expected '{' or '['");

    const bool mayHoldNul = holdsEscapedNul (text + first, size - first);
    Adapter adapter (events, maxDepth, mayHoldNul);
    rapidjson::StringStream stream (text);
    rapidjson::Reader reader;
    auto outcome = parseWith<parseFlags> (reader, stream, adapter, maxDepth);

    const bool lenient = outcome.Code() == rapidjson::kParseErrorStringEscapeInvalid || outcome.Code() == rapidjson::kParseErrorStringUnicodeSurrogateInvalid || outcome.Code() == rapidjson::kParseErrorNumberTooBig;

    if (lenient && ! events.restart())
        return juce::Result::fail ("JSON text that only a second reading could take");

    if (lenient)
    {
        const auto strict = withStrictForms (text, size);
        Adapter again (events, maxDepth, mayHoldNul);
        rapidjson::StringStream second (strict.c_str());
        outcome = parseWith<parseFlags | rapidjson::kParseNanAndInfFlag> (reader, second, again, maxDepth);
        adapter.tooDeep = again.tooDeep;
    }

    if (! outcome.IsError())
        return juce::Result::ok();

    if (adapter.tooDeep)
        return juce::Result::fail ("JSON nested deeper than " + juce::String (maxDepth) + " levels");

    return juce::Result::fail (juce::String (rapidjson::GetParseError_En (outcome.Code())) + " (byte " + juce::String ((juce::int64) outcome.Offset()) + ")");
}

} // namespace

//==============================================================================
bool JsonVarBuilder::null()
{
    return add ({});
}
bool JsonVarBuilder::boolean (bool value)
{
    return add (value);
}

bool JsonVarBuilder::integer (juce::int64 value)
{
    // juce::JSON gives an int below 2^31 in magnitude, else an int64.
    const bool small = value > -2147483648LL && value < 2147483648LL;
    return add (small ? juce::var ((int) value) : juce::var (value));
}

bool JsonVarBuilder::number (double value)
{
    return add (value);
}
bool JsonVarBuilder::string (const char* utf8, size_t bytes)
{
    return add (juce::String::fromUTF8 (utf8, (int) bytes));
}

bool JsonVarBuilder::startObject()
{
    juce::var object (new juce::DynamicObject());
    auto* raw = object.getDynamicObject();
    add (std::move (object));
    stack.push_back ({ raw, nullptr, {} });
    return true;
}

bool JsonVarBuilder::key (const char* utf8, size_t bytes)
{
    stack.back().key = juce::Identifier (juce::String::fromUTF8 (utf8, (int) bytes));
    return true;
}

bool JsonVarBuilder::startArray()
{
    juce::var array { juce::Array<juce::var>() };
    auto* raw = array.getArray();
    add (std::move (array));
    stack.push_back ({ nullptr, raw, {} });
    return true;
}

bool JsonVarBuilder::endObject()
{
    stack.pop_back();
    return true;
}

bool JsonVarBuilder::endArray()
{
    stack.pop_back();
    return true;
}

bool JsonVarBuilder::restart()
{
    root = juce::var();
    stack.clear();
    return true;
}

juce::var JsonVarBuilder::take()
{
    auto value = std::move (root);
    restart();
    return value;
}

bool JsonVarBuilder::add (juce::var value)
{
    if (stack.empty())
        root = std::move (value);
    else if (auto* array = stack.back().array)
        array->add (std::move (value));
    else
        // A repeated name keeps its first place and takes the last value, as in juce::JSON.
        stack.back().object->setProperty (stack.back().key, std::move (value));

    return true;
}

//==============================================================================
juce::Result parseJsonEvents (const char* utf8, JsonEvents& events, int maxDepth)
{
    return runParse (utf8, events, maxDepth);
}

juce::Result parseJson (const juce::String& text, juce::var& result, int maxDepth)
{
    JsonVarBuilder builder;
    const auto outcome = runParse (text.toRawUTF8(), builder, maxDepth);
    result = outcome.wasOk() ? builder.take() : juce::var();
    return outcome;
}

juce::var parseJson (const juce::String& text, int maxDepth)
{
    juce::var result;
    parseJson (text, result, maxDepth);
    return result;
}

juce::var parseJsonFile (const juce::File& file, int maxDepth)
{
    return file.existsAsFile() ? parseJson (file.loadFileAsString(), maxDepth) : juce::var();
}

bool loadJsonFileBytes (const juce::File& file, juce::MemoryBlock& bytes)
{
    bytes.reset();
    juce::FileInputStream in (file);

    if (! file.existsAsFile() || ! in.openedOk())
        return false;

    // One block of the file's size and the NUL, read in one go (no growing, no copy).
    const auto size = (size_t) in.getTotalLength();
    bytes.setSize (size + 1, false);

    if (size > 0 && (size_t) in.read (bytes.getData(), size) != size)
        return false;

    auto* data = static_cast<unsigned char*> (bytes.getData());
    data[size] = 0;

    if (size >= 2 && ((data[0] == 0xff && data[1] == 0xfe) || (data[0] == 0xfe && data[1] == 0xff)))
    {
        // UTF-16 with its mark: converted as juce::String reads it.
        const auto text = juce::String::createStringFromData (data, (int) size);
        bytes.replaceAll (text.toRawUTF8(), text.getNumBytesAsUTF8() + 1);
    }
    else if (size >= 3 && data[0] == 0xef && data[1] == 0xbb && data[2] == 0xbf)
    {
        bytes.removeSection (0, 3);
    }

    return true;
}

} // namespace common
