// JSON text from files, hosts and the network, read by one parser with its own nesting limit.
// The parser is RapidJSON's, in its iterative mode: its stack lives on the heap, so no text,
// however deep, can run the caller's stack out, and the value builder refuses to go deeper
// than the limit. The values built are those juce::JSON gives (objects as DynamicObject with
// their properties in text order, arrays, int / int64 / double, bool, strings, null as void).
//
// What it reads beyond strict JSON, because this program's own files or juce::JSON's writer
// may hold it, and nothing else:
//  - "\a" in a string (juce::JSON and the library writer write the bell character so);
//  - a lone UTF-16 surrogate escape ("\ud83d" not followed by its pair), read as U+FFFD: JUCE's
//    old reader split escaped pairs into two characters, which a later edit could separate;
//  - a number past the range of a double ("1e999"), read as infinity with its sign, as JUCE's
//    reader gave it (hand-written loop settings in the tests' fixtures hold one);
//  - a comma before the closing bracket of an array or object, as JUCE's reader took it (kit
//    and loop descriptions are written by hand);
//  - text after the root value, which JUCE's reader ignored;
//  - an empty or blank text, which gives a void value and no error.
// Escaped surrogate pairs give the one character they stand for.
//
// Includes: juce_core only (RapidJSON stays inside Json.cpp). Threads: any (no shared state).
#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace common
{

/** Deepest nesting of arrays and objects that the parses below accept. Our own files nest
    a handful of levels; the limit leaves room for that many times over. */
constexpr int jsonDepthLimit = 64;

/** Like juce::JSON::parse (text, result): the root must be an object or an array. A text that
    does not parse, or nests deeper than maxDepth, fails with a message and leaves result void. */
juce::Result parseJson (const juce::String& text, juce::var& result, int maxDepth = jsonDepthLimit);

/** Like juce::JSON::parse (text): an object or an array; void when the text does not parse or
    nests too deep. */
juce::var parseJson (const juce::String& text, int maxDepth = jsonDepthLimit);

/** The whole file as text, parsed as parseJson (text) does; void when it cannot be read. */
juce::var parseJsonFile (const juce::File& file, int maxDepth = jsonDepthLimit);

//==============================================================================
/** The parse as a stream of events, for readers that build their records straight from the
    text. Every call returns false to stop the parse (the parse then fails). Strings and keys
    are UTF-8, not null-terminated, and hold no NUL character; keys are never empty. */
class JsonEvents
{
public:
    virtual ~JsonEvents() = default;

    virtual bool null() = 0;
    virtual bool boolean (bool value) = 0;
    /** Integers within the int64 range; the ones past it come as doubles. */
    virtual bool integer (juce::int64 value) = 0;
    virtual bool number (double value) = 0;
    virtual bool string (const char* utf8, size_t bytes) = 0;
    virtual bool startObject() = 0;
    virtual bool key (const char* utf8, size_t bytes) = 0;
    virtual bool endObject() = 0;
    virtual bool startArray() = 0;
    virtual bool endArray() = 0;

    /** Forget everything reported so far: the parse starts over from the beginning once, when
        the text holds one of the escapes above that strict JSON refuses. False refuses that. */
    virtual bool restart() = 0;
};

/** Builds the juce::var tree that the events describe: what parseJson gives. */
class JsonVarBuilder final : public JsonEvents
{
public:
    bool null() override;
    bool boolean (bool value) override;
    bool integer (juce::int64 value) override;
    bool number (double value) override;
    bool string (const char* utf8, size_t bytes) override;
    bool startObject() override;
    bool key (const char* utf8, size_t bytes) override;
    bool endObject() override;
    bool startArray() override;
    bool endArray() override;
    bool restart() override;

    /** The value built, leaving the builder empty for the next one. */
    juce::var take();

private:
    struct Frame
    {
        juce::DynamicObject* object;
        juce::Array<juce::var>* array;
        juce::Identifier key;
    };

    bool add (juce::var value);

    juce::var root;
    std::vector<Frame> stack;
};

/** Parses UTF-8 text up to its terminating NUL and reports its values to events, refusing to
    nest deeper than maxDepth. The root must be an object or an array; an empty or blank text
    reports nothing and succeeds. */
juce::Result parseJsonEvents (const char* utf8, JsonEvents& events, int maxDepth = jsonDepthLimit);

/** The bytes of a file as the UTF-8 text that juce::File::loadFileAsString gives (a UTF-8
    byte-order mark dropped, UTF-16 with a byte-order mark converted), ending with a NUL byte.
    False when the file cannot be read. */
bool loadJsonFileBytes (const juce::File& file, juce::MemoryBlock& bytes);

} // namespace common
