#include "trilhora/model/Song.h"
#include "common/util/ExactlyEqual.h"

#include "trilhora/model/Helpers.h"
#include "trilhora/model/Instruments.h"
#include "trilhora/model/JsonSupport.h"

#include <algorithm>
#include <cmath>

namespace tra
{

juce::String getStringProperty (const juce::var& value, const juce::Identifier& name)
{
    auto* object = value.getDynamicObject();

    if (object == nullptr || ! object->hasProperty (name))
        return {};

    const auto& property = object->getProperty (name);

    if (property.isString() || property.isInt() || property.isInt64() || property.isDouble() || property.isBool())
        return property.toString();

    return {};
}

Song songFromVar (const juce::var& value)
{
    return Song::fromVar (value);
}
juce::var songToVar (const Song& song)
{
    return Song::toVar (song);
}

//==============================================================================
namespace
{
Region regionFromVar (const juce::var& value)
{
    Region region;
    region.id = json::idOrNew (value);
    region.name = getStringProperty (value, json::ids::name);
    region.start = json::getDouble (value, json::ids::start, 0.0);
    region.end = json::getDouble (value, json::ids::end, 0.0);
    region.gainDb = (float) json::getDouble (value, json::ids::gainDb, 3.0);
    region.fadeMs = json::getDouble (value, json::ids::fadeMs, 80.0);
    return region;
}

juce::var regionToVar (const Region& region)
{
    auto* object = new juce::DynamicObject();
    object->setProperty (json::ids::id, region.id);
    object->setProperty (json::ids::name, region.name);
    object->setProperty (json::ids::start, region.start);
    object->setProperty (json::ids::end, region.end);
    object->setProperty (json::ids::gainDb, (double) region.gainDb);
    object->setProperty (json::ids::fadeMs, region.fadeMs);
    return juce::var (object);
}

Marker markerFromVar (const juce::var& value)
{
    Marker marker;
    marker.id = json::idOrNew (value);
    marker.text = getStringProperty (value, json::ids::text);
    marker.time = json::getDouble (value, json::ids::time, 0.0);

    if (std::isnan (marker.time) || marker.time < 0.0)
        marker.time = 0.0;

    marker.lyrics = getStringProperty (value, json::ids::lyrics);
    marker.chords = getStringProperty (value, json::ids::chords);
    marker.partChords = getStringProperty (value, json::ids::partChords);
    return marker;
}

juce::var markerToVar (const Marker& marker)
{
    auto* object = new juce::DynamicObject();
    object->setProperty (json::ids::id, marker.id);
    object->setProperty (json::ids::text, marker.text);
    object->setProperty (json::ids::time, marker.time);

    if (marker.lyrics.isNotEmpty())
        object->setProperty (json::ids::lyrics, marker.lyrics);

    if (marker.chords.trim().isNotEmpty())
        object->setProperty (json::ids::chords, marker.chords);

    if (marker.partChords.trim().isNotEmpty())
        object->setProperty (json::ids::partChords, marker.partChords);

    return juce::var (object);
}
} // namespace

//==============================================================================
Sub Sub::fromVar (const juce::var& value)
{
    Sub sub;
    sub.id = json::idOrNew (value);
    sub.name = getStringProperty (value, json::ids::name);
    sub.file = getStringProperty (value, json::ids::file);
    sub.volume = (float) json::getDouble (value, json::ids::volume, 1.0);
    sub.mute = json::getBool (value, json::ids::mute, false);
    sub.solo = json::getBool (value, json::ids::solo, false);

    if (json::hasProperty (value, json::ids::monitor))
        sub.monitor = json::getBool (value, json::ids::monitor, false);
    else
        sub.monitor = isClickOrGuideName (sub.name);

    if (auto* regions = json::getArray (value, json::ids::regions))
    {
        for (const auto& element : *regions)
        {
            auto region = regionFromVar (element);

            if (region.end > region.start)
                sub.regions.push_back (std::move (region));
        }
    }

    return sub;
}

juce::var Sub::toVar (const Sub& sub)
{
    auto* object = new juce::DynamicObject();
    object->setProperty (json::ids::id, sub.id);
    object->setProperty (json::ids::name, sub.name);
    object->setProperty (json::ids::file, sub.file);
    object->setProperty (json::ids::volume, (double) sub.volume);
    object->setProperty (json::ids::mute, sub.mute);
    object->setProperty (json::ids::solo, sub.solo);
    object->setProperty (json::ids::monitor, sub.monitor);

    object->setProperty (json::ids::regions, json::arrayOf (sub.regions, regionToVar));
    return juce::var (object);
}

//==============================================================================
Track Track::fromVar (const juce::var& value)
{
    Track track;
    track.id = json::idOrNew (value);
    track.name = getStringProperty (value, json::ids::name);
    track.instrument = getStringProperty (value, json::ids::instrument);
    track.volume = (float) json::getDouble (value, json::ids::volume, 1.0);
    track.mute = json::getBool (value, json::ids::mute, false);
    track.solo = json::getBool (value, json::ids::solo, false);

    json::appendEach (track.subs, value, json::ids::subs, Sub::fromVar);

    track.midi = getStringProperty (value, json::ids::midi);
    track.plugin = getStringProperty (value, json::ids::plugin);
    return track;
}

juce::var Track::toVar (const Track& track)
{
    auto* object = new juce::DynamicObject();
    object->setProperty (json::ids::id, track.id);
    object->setProperty (json::ids::name, track.name);
    object->setProperty (json::ids::instrument, track.instrument);
    object->setProperty (json::ids::volume, (double) track.volume);
    object->setProperty (json::ids::mute, track.mute);
    object->setProperty (json::ids::solo, track.solo);

    object->setProperty (json::ids::subs, json::arrayOf (track.subs, Sub::toVar));

    if (track.midi.isNotEmpty())
        object->setProperty (json::ids::midi, track.midi);

    if (track.plugin.isNotEmpty())
        object->setProperty (json::ids::plugin, track.plugin);

    return juce::var (object);
}

//==============================================================================
Song Song::fromVar (const juce::var& value)
{
    Song song;
    song.id = json::idOrNew (value);
    song.title = getStringProperty (value, json::ids::title);
    song.artist = getStringProperty (value, json::ids::artist);
    song.style = getStringProperty (value, json::ids::style);
    song.producer = getStringProperty (value, json::ids::producer);
    song.key = getStringProperty (value, json::ids::key);
    song.notes = getStringProperty (value, json::ids::notes);
    song.lyrics = getStringProperty (value, json::ids::lyrics);

    song.bpm = json::getDouble (value, json::ids::bpm, 120.0);
    song.beatsPerBar = json::getInt (value, json::ids::beatsPerBar, 4);
    song.beatUnit = json::getInt (value, json::ids::beatUnit, 4);
    song.clickOffsetMs = json::getDouble (value, json::ids::clickOffsetMs, 0.0);
    song.durationSec = json::getDouble (value, json::ids::durationSec, 0.0);
    song.created = json::getBool (value, json::ids::created, false);

    json::appendEach (song.tracks, value, json::ids::tracks, Track::fromVar);
    json::appendEach (song.markers, value, json::ids::markers, markerFromVar);

    song.sortMarkers();

    // Songs stored before the tempo was checked carry the old default of 120: look for a
    // tempo in the names once. A song that carries the flag keeps its stored tempo.
    if (! json::hasProperty (value, json::ids::bpmChecked) && common::exactlyEqual (song.bpm, 120.0))
    {
        auto detected = detectSongBpm (song);

        if (detected > 0.0)
            song.bpm = detected;
    }

    return song;
}

juce::var Song::toVar (const Song& song)
{
    auto* object = new juce::DynamicObject();
    object->setProperty (json::ids::id, song.id);
    object->setProperty (json::ids::title, song.title);
    object->setProperty (json::ids::artist, song.artist);
    object->setProperty (json::ids::style, song.style);
    object->setProperty (json::ids::producer, song.producer);
    object->setProperty (json::ids::key, song.key);
    object->setProperty (json::ids::notes, song.notes);
    object->setProperty (json::ids::lyrics, song.lyrics);
    object->setProperty (json::ids::bpm, song.bpm);
    object->setProperty (json::ids::beatsPerBar, song.beatsPerBar);
    object->setProperty (json::ids::beatUnit, song.beatUnit);
    object->setProperty (json::ids::clickOffsetMs, song.clickOffsetMs);
    object->setProperty (json::ids::durationSec, song.durationSec);
    object->setProperty (json::ids::bpmChecked, true);

    if (song.created)
        object->setProperty (json::ids::created, true);

    object->setProperty (json::ids::tracks, json::arrayOf (song.tracks, Track::toVar));

    object->setProperty (json::ids::markers, json::arrayOf (song.markers, markerToVar));
    return juce::var (object);
}

juce::String Song::getTimeSignatureText() const
{
    return juce::String (beatsPerBar) + "/" + juce::String (beatUnit);
}

void Song::sortMarkers()
{
    std::stable_sort (markers.begin(), markers.end(), [] (const Marker& a, const Marker& b)
                      { return a.time < b.time; });
}

int Song::countSubs() const
{
    int count = 0;

    for (const auto& track : tracks)
        count += (int) track.subs.size();

    return count;
}

} // namespace tra
