/*
    Small readers and writers of JSON values shared by the record readers and writers.
    An absent property (or a JSON null) gives the default; other types convert as juce::var does.
*/
#pragma once

#include "trilhora/model/Helpers.h"
#include "trilhora/model/Song.h"

#include <juce_core/juce_core.h>

namespace tra::json
{

/** Property names of the library file, made once (an Identifier built from text looks it up in a pool). */
namespace ids
{
// The texts are the spelling used in the file: changing one makes libraries already saved read as
// if that property were absent. Each object is shared by all sources that include this header, so
// its address can stand for the key, as the tables of the library reader do.
inline const juce::Identifier app { "app" };
inline const juce::Identifier artist { "artist" };
inline const juce::Identifier beatUnit { "beatUnit" };
inline const juce::Identifier beatsPerBar { "beatsPerBar" };
inline const juce::Identifier blocks { "blocks" };
inline const juce::Identifier bpm { "bpm" };
inline const juce::Identifier bpmChecked { "bpmChecked" };
inline const juce::Identifier chords { "chords" };
inline const juce::Identifier cifras { "cifras" };
inline const juce::Identifier clickOffsetMs { "clickOffsetMs" };
inline const juce::Identifier created { "created" };
inline const juce::Identifier date { "date" };
inline const juce::Identifier durationSec { "durationSec" };
inline const juce::Identifier end { "end" };
inline const juce::Identifier fadeMs { "fadeMs" };
inline const juce::Identifier file { "file" };
inline const juce::Identifier gainDb { "gainDb" };
inline const juce::Identifier id { "id" };
inline const juce::Identifier instrument { "instrument" };
inline const juce::Identifier key { "key" };
inline const juce::Identifier lyrics { "lyrics" };
inline const juce::Identifier markers { "markers" };
inline const juce::Identifier midi { "midi" };
inline const juce::Identifier monitor { "monitor" };
inline const juce::Identifier mute { "mute" };
inline const juce::Identifier name { "name" };
inline const juce::Identifier notes { "notes" };
inline const juce::Identifier notices { "notices" };
inline const juce::Identifier partChords { "partChords" };
inline const juce::Identifier plugin { "plugin" };
inline const juce::Identifier producer { "producer" };
inline const juce::Identifier regions { "regions" };
inline const juce::Identifier shows { "shows" };
inline const juce::Identifier solo { "solo" };
inline const juce::Identifier songId { "songId" };
inline const juce::Identifier songs { "songs" };
inline const juce::Identifier start { "start" };
inline const juce::Identifier style { "style" };
inline const juce::Identifier subs { "subs" };
inline const juce::Identifier text { "text" };
inline const juce::Identifier thanks { "thanks" };
inline const juce::Identifier time { "time" };
inline const juce::Identifier title { "title" };
inline const juce::Identifier tracks { "tracks" };
inline const juce::Identifier updated { "updated" };
inline const juce::Identifier venue { "venue" };
inline const juce::Identifier version { "version" };
inline const juce::Identifier volume { "volume" };
} // namespace ids

// Also true for a property that holds null, where findProperty gives nullptr: for {"bpm": null}
// the name is there, but getDouble still returns its default.
inline bool hasProperty (const juce::var& value, const juce::Identifier& name)
{
    // A var that is not an object gives nullptr here, so numbers, texts and arrays count as having
    // no properties.
    auto* object = value.getDynamicObject();
    return object != nullptr && object->hasProperty (name);
}

// The result points into the object's own property set. Use it at once: it is valid only while
// that object lives and its properties do not change.
inline const juce::var* findProperty (const juce::var& value, const juce::Identifier& name)
{
    if (auto* object = value.getDynamicObject())
        if (auto* property = object->getProperties().getVarPointer (name))
            if (! property->isVoid() && ! property->isUndefined())
                return property;

    return nullptr;
}

// The default stands for absence, not for a bad value: the text "72.5" converts to 72.5, but a
// text without a number converts to 0 and not to defaultValue.
inline double getDouble (const juce::var& value, const juce::Identifier& name, double defaultValue)
{
    auto* property = findProperty (value, name);
    return property != nullptr ? static_cast<double> (*property) : defaultValue;
}

// A fractional number loses its fraction rather than being rounded: 4.9 reads as 4. Range checks
// are left to the caller.
inline int getInt (const juce::var& value, const juce::Identifier& name, int defaultValue)
{
    auto* property = findProperty (value, name);
    return property != nullptr ? static_cast<int> (*property) : defaultValue;
}

// For whole numbers that may pass 2147483647, which getInt would cut to 32 bits.
inline juce::int64 getInt64 (const juce::var& value, const juce::Identifier& name, juce::int64 defaultValue)
{
    auto* property = findProperty (value, name);
    return property != nullptr ? static_cast<juce::int64> (*property) : defaultValue;
}

// Numbers other than 0 count as true, and so do the texts "true" and "yes" in any letter case.
inline bool getBool (const juce::var& value, const juce::Identifier& name, bool defaultValue)
{
    auto* property = findProperty (value, name);
    return property != nullptr ? static_cast<bool> (*property) : defaultValue;
}

// Gives nullptr both for an absent property and for one of another type, so callers need a single
// test. The array still belongs to value.
inline const juce::Array<juce::var>* getArray (const juce::var& value, const juce::Identifier& name)
{
    auto* property = findProperty (value, name);
    return property != nullptr ? property->getArray() : nullptr;
}

/** The object's "id", or a new id when it is empty or absent. */
inline juce::String idOrNew (const juce::var& value)
{
    // An id stored as "" is replaced like an absent one; otherwise several records could share the
    // empty id and a search by id would find just the first.
    auto id = getStringProperty (value, ids::id);
    return id.isEmpty() ? createUniqueId() : id;
}

/** Appends convert (element) for each element when the named property is an array. */
template <typename Record, typename Convert>
void appendEach (std::vector<Record>& records, const juce::var& value, const juce::Identifier& name, Convert convert)
{
    // Anything but an array leaves records as it was. Elements already in the list stay in front
    // of the new ones.
    if (auto* array = getArray (value, name))
    {
        // Room for old and new together, so the loop does not reallocate: 2 records and an array
        // of 3 reserve 5.
        records.reserve (records.size() + (size_t) array->size());

        for (const auto& element : *array)
            records.push_back (convert (element));
    }
}

/** A JSON array of convert (item) for each item, in order. */
template <typename List, typename Convert>
juce::var arrayOf (const List& list, Convert convert)
{
    // An empty list still ends as an empty array, not as null, so readers find the type they
    // expect.
    juce::Array<juce::var> array;
    array.ensureStorageAllocated ((int) std::size (list));

    for (const auto& item : list)
        array.add (convert (item));

    return juce::var (std::move (array));
}

} // namespace tra::json
