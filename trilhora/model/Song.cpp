/*
 * Turns song records into juce::var trees and back. Reading hands a VarFields source to the
 * templates in SongReading.h, so defaults, clamps and the tempo migration live there and not here.
 * Writing is done by hand from the top down: Song::toVar() nests Track::toVar(), which nests
 * Sub::toVar(), which nests regionToVar(), while markers hang directly off the song. A new field
 * therefore needs both a line here and one in the matching reader.
 */
#include "trilhora/model/Song.h"
#include "common/util/ExactlyEqual.h"

#include "trilhora/model/Helpers.h"
#include "trilhora/model/Instruments.h"
#include "trilhora/model/JsonSupport.h"
#include "trilhora/model/SongReading.h"

#include <algorithm>
#include <cmath>

namespace tra
{

// Numbers and booleans come back as text too, so a stored 12 gives "12"; a null, an array or an
// object gives an empty string.
juce::String getStringProperty (const juce::var& value, const juce::Identifier& name)
{
    return reading::text (reading::VarFields { value }, name);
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
// An empty id is written as it is, and the reader then replaces it with a new one.
juce::var regionToVar (const Region& region)
{
    auto* object = new juce::DynamicObject();
    object->setProperty (json::ids::id, region.id);
    object->setProperty (json::ids::name, region.name);
    object->setProperty (json::ids::start, region.start);
    object->setProperty (json::ids::end, region.end);
    // Widening a float to double is exact and the reader casts back to float, so the gain survives
    // any number of round trips unchanged.
    object->setProperty (json::ids::gainDb, (double) region.gainDb);
    object->setProperty (json::ids::fadeMs, region.fadeMs);
    return juce::var (object);
}

// The optional texts are left out when empty, which loses nothing because the reader returns an
// empty string for an absent property.
juce::var markerToVar (const Marker& marker)
{
    auto* object = new juce::DynamicObject();
    object->setProperty (json::ids::id, marker.id);
    object->setProperty (json::ids::text, marker.text);
    object->setProperty (json::ids::time, marker.time);

    if (marker.lyrics.isNotEmpty())
        object->setProperty (json::ids::lyrics, marker.lyrics);

    // The trim is only for the test: chords made of blanks are dropped, others keep their spacing.
    // Lyrics above are tested untrimmed, so blank lyrics are stored.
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
    return reading::readSub (reading::VarFields { value });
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
    // Written even when false. The reader guesses this flag from the sub's name if the property is
    // absent, so omitting false could turn it back on for a click track.
    object->setProperty (json::ids::monitor, sub.monitor);

    // Regions are passed on unfiltered, but one running from 10.0 to 10.0 is dropped at the next
    // read, which demands end > start.
    object->setProperty (json::ids::regions, json::arrayOf (sub.regions, regionToVar));
    return juce::var (object);
}

//==============================================================================
Track Track::fromVar (const juce::var& value)
{
    return reading::readTrack (reading::VarFields { value });
}

// The expanded flag is not written, and a track read back starts with it false.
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
    return reading::readSong (reading::VarFields { value });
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
    // The reader tests only whether this property exists. Without it, a song deliberately set to
    // 120 would have its tempo looked for in the names again at the next load.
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

// Markers sharing a time keep their order: 8, 0, 8 becomes 0, first 8, second 8. The comparison
// needs times that are not NaN; readMarker() turns those into 0.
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
