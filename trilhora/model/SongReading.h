/*
    The reading rules of the song records (ids, defaults, conversions, clamps, dropped regions,
    marker order, the tempo migration), written once over a source of fields so that a juce::var
    tree (Song::fromVar) and the library file's parser (LibraryReader) read exactly alike.

    A source of fields provides:
      const juce::var* raw (const juce::Identifier& name) const
          the property as stored (a JSON null is a void var), or nullptr when it is absent;
      void list (const juce::Identifier& name, std::vector<Record>& out, Read read) const
          appends the records of the named array, each element read through read (source).
    Elements that are not objects are sources without properties: records with all defaults.

    Includes: juce_core and the model. Threads: message thread (readers create ids).
*/
#pragma once

#include "common/util/ExactlyEqual.h"
#include "trilhora/model/Helpers.h"
#include "trilhora/model/Instruments.h"
#include "trilhora/model/JsonSupport.h"
#include "trilhora/model/Song.h"

#include <algorithm>
#include <cmath>

namespace tra::reading
{

/** The fields of a juce::var (an object, or anything else as no fields at all). */
struct VarFields
{
    const juce::var& value;

    const juce::var* raw (const juce::Identifier& name) const
    {
        auto* object = value.getDynamicObject();
        return object != nullptr ? object->getProperties().getVarPointer (name) : nullptr;
    }

    template <typename Record, typename Read>
    void list (const juce::Identifier& name, std::vector<Record>& out, Read read) const
    {
        if (auto* array = json::getArray (value, name))
        {
            out.reserve (out.size() + (size_t) array->size());

            for (const auto& element : *array)
                out.push_back (read (VarFields { element }));
        }
    }
};

/** The property's text: a string as it stands, a number or a boolean as juce::var prints it;
    empty when absent or of another kind. */
template <typename Fields>
juce::String text (const Fields& fields, const juce::Identifier& name)
{
    auto* property = fields.raw (name);

    if (property != nullptr && (property->isString() || property->isInt() || property->isInt64() || property->isDouble() || property->isBool()))
        return property->toString();

    return {};
}

/** The property unless it is absent or null. */
template <typename Fields>
const juce::var* given (const Fields& fields, const juce::Identifier& name)
{
    auto* property = fields.raw (name);
    return property != nullptr && ! property->isVoid() && ! property->isUndefined() ? property : nullptr;
}

template <typename Fields>
double number (const Fields& fields, const juce::Identifier& name, double defaultValue)
{
    auto* property = given (fields, name);
    return property != nullptr ? static_cast<double> (*property) : defaultValue;
}

template <typename Fields>
int integer (const Fields& fields, const juce::Identifier& name, int defaultValue)
{
    auto* property = given (fields, name);
    return property != nullptr ? static_cast<int> (*property) : defaultValue;
}

template <typename Fields>
bool flag (const Fields& fields, const juce::Identifier& name, bool defaultValue)
{
    auto* property = given (fields, name);
    return property != nullptr ? static_cast<bool> (*property) : defaultValue;
}

template <typename Fields>
juce::String idOrNew (const Fields& fields)
{
    auto id = text (fields, json::ids::id);
    return id.isEmpty() ? createUniqueId() : id;
}

//==============================================================================
template <typename Fields>
Region readRegion (const Fields& fields)
{
    Region region;
    region.id = idOrNew (fields);
    region.name = text (fields, json::ids::name);
    region.start = number (fields, json::ids::start, 0.0);
    region.end = number (fields, json::ids::end, 0.0);
    region.gainDb = (float) number (fields, json::ids::gainDb, 3.0);
    region.fadeMs = number (fields, json::ids::fadeMs, 80.0);
    return region;
}

template <typename Fields>
Marker readMarker (const Fields& fields)
{
    Marker marker;
    marker.id = idOrNew (fields);
    marker.text = text (fields, json::ids::text);
    marker.time = number (fields, json::ids::time, 0.0);

    if (std::isnan (marker.time) || marker.time < 0.0)
        marker.time = 0.0;

    marker.lyrics = text (fields, json::ids::lyrics);
    marker.chords = text (fields, json::ids::chords);
    marker.partChords = text (fields, json::ids::partChords);
    return marker;
}

template <typename Fields>
Sub readSub (const Fields& fields)
{
    Sub sub;
    sub.id = idOrNew (fields);
    sub.name = text (fields, json::ids::name);
    sub.file = text (fields, json::ids::file);
    sub.volume = (float) number (fields, json::ids::volume, 1.0);
    sub.mute = flag (fields, json::ids::mute, false);
    sub.solo = flag (fields, json::ids::solo, false);

    if (fields.raw (json::ids::monitor) != nullptr)
        sub.monitor = flag (fields, json::ids::monitor, false);
    else
        sub.monitor = isClickOrGuideName (sub.name);

    // A region is kept only when it ends after it starts.
    fields.list (json::ids::regions, sub.regions, [] (const auto& element)
                 { return readRegion (element); });
    sub.regions.erase (std::remove_if (sub.regions.begin(), sub.regions.end(), [] (const Region& r)
                                       { return ! (r.end > r.start); }),
                       sub.regions.end());
    return sub;
}

template <typename Fields>
Track readTrack (const Fields& fields)
{
    Track track;
    track.id = idOrNew (fields);
    track.name = text (fields, json::ids::name);
    track.instrument = text (fields, json::ids::instrument);
    track.volume = (float) number (fields, json::ids::volume, 1.0);
    track.mute = flag (fields, json::ids::mute, false);
    track.solo = flag (fields, json::ids::solo, false);

    fields.list (json::ids::subs, track.subs, [] (const auto& element)
                 { return readSub (element); });

    track.midi = text (fields, json::ids::midi);
    track.plugin = text (fields, json::ids::plugin);
    return track;
}

template <typename Fields>
Song readSong (const Fields& fields)
{
    Song song;
    song.id = idOrNew (fields);
    song.title = text (fields, json::ids::title);
    song.artist = text (fields, json::ids::artist);
    song.style = text (fields, json::ids::style);
    song.producer = text (fields, json::ids::producer);
    song.key = text (fields, json::ids::key);
    song.notes = text (fields, json::ids::notes);
    song.lyrics = text (fields, json::ids::lyrics);

    song.bpm = number (fields, json::ids::bpm, 120.0);
    song.beatsPerBar = integer (fields, json::ids::beatsPerBar, 4);
    song.beatUnit = integer (fields, json::ids::beatUnit, 4);
    song.clickOffsetMs = number (fields, json::ids::clickOffsetMs, 0.0);
    song.durationSec = number (fields, json::ids::durationSec, 0.0);
    song.created = flag (fields, json::ids::created, false);

    fields.list (json::ids::tracks, song.tracks, [] (const auto& element)
                 { return readTrack (element); });
    fields.list (json::ids::markers, song.markers, [] (const auto& element)
                 { return readMarker (element); });

    song.sortMarkers();

    // Songs stored before the tempo was checked carry the old default of 120: look for a
    // tempo in the names once. A song that carries the flag keeps its stored tempo.
    if (fields.raw (json::ids::bpmChecked) == nullptr && common::exactlyEqual (song.bpm, 120.0))
    {
        auto detected = detectSongBpm (song);

        if (detected > 0.0)
            song.bpm = detected;
    }

    return song;
}

} // namespace tra::reading
