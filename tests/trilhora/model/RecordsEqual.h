// Field-by-field equality of the library's records, for the tests and the fuzz target that read
// one file two ways. Ids made by a reader (32 hex digits) differ between readings: two made ids
// count as equal. Floating-point fields compare by their bits (NaN equals NaN).
#pragma once

#include "trilhora/model/Show.h"
#include "trilhora/model/Song.h"

#include <cstring>

namespace tra::test
{

inline bool sameId (const juce::String& a, const juce::String& b)
{
    // Goes by shape alone. An id with upper-case digits, or with 31 of them, is not a made one and
    // has to match exactly.
    auto made = [] (const juce::String& id)
    { return id.length() == 32 && id.containsOnly ("0123456789abcdef"); };
    return a == b || (made (a) && made (b));
}

template <typename Number>
bool sameBits (Number a, Number b)
{
    // Stricter than == for zeros: 0.0 and -0.0 differ here. Two NaNs are equal only with the same
    // bit pattern. Number must have no padding bytes, which holds for float and double.
    return std::memcmp (&a, &b, sizeof (Number)) == 0;
}

inline bool same (const Region& a, const Region& b)
{
    return sameId (a.id, b.id) && a.name == b.name && sameBits (a.start, b.start) && sameBits (a.end, b.end) && sameBits (a.gainDb, b.gainDb) && sameBits (a.fadeMs, b.fadeMs);
}

inline bool same (const Marker& a, const Marker& b)
{
    return sameId (a.id, b.id) && a.text == b.text && sameBits (a.time, b.time) && a.lyrics == b.lyrics && a.chords == b.chords && a.partChords == b.partChords;
}

// Declared ahead because the overloads for Sub, Track, Song and Show call it, while its body in
// turn calls same for their children.
template <typename Record>
bool sameRecords (const std::vector<Record>& a, const std::vector<Record>& b);

inline bool same (const Sub& a, const Sub& b)
{
    return sameId (a.id, b.id) && a.name == b.name && a.file == b.file && sameBits (a.volume, b.volume) && a.mute == b.mute && a.solo == b.solo && a.monitor == b.monitor && sameRecords (a.regions, b.regions);
}

// expanded is not stored, so two readings should both leave it at its default; comparing it
// catches a reader that sets it.
inline bool same (const Track& a, const Track& b)
{
    return sameId (a.id, b.id) && a.name == b.name && a.instrument == b.instrument && sameBits (a.volume, b.volume) && a.mute == b.mute && a.solo == b.solo && a.expanded == b.expanded && a.midi == b.midi && a.plugin == b.plugin && sameRecords (a.subs, b.subs);
}

inline bool same (const Song& a, const Song& b)
{
    return sameId (a.id, b.id) && a.title == b.title && a.artist == b.artist && a.style == b.style && a.key == b.key && a.producer == b.producer && a.notes == b.notes && a.lyrics == b.lyrics && sameBits (a.bpm, b.bpm) && a.beatsPerBar == b.beatsPerBar && a.beatUnit == b.beatUnit && sameBits (a.clickOffsetMs, b.clickOffsetMs) && sameBits (a.durationSec, b.durationSec) && a.created == b.created && sameRecords (a.tracks, b.tracks) && sameRecords (a.markers, b.markers);
}

// The song ids are references taken from the file, not ids made while reading, so they must match
// exactly, in number and order.
inline bool same (const ShowBlock& a, const ShowBlock& b)
{
    return sameId (a.id, b.id) && a.name == b.name && a.songs == b.songs;
}

inline bool same (const Show& a, const Show& b)
{
    return sameId (a.id, b.id) && a.name == b.name && a.date == b.date && a.venue == b.venue && a.notices == b.notices && a.thanks == b.thanks && sameRecords (a.blocks, b.blocks);
}

// id may be a made one, but songId points to a song and is compared as plain text.
inline bool same (const Cifra& a, const Cifra& b)
{
    return sameId (a.id, b.id) && a.title == b.title && a.artist == b.artist && a.key == b.key && a.text == b.text && a.songId == b.songId && a.updated == b.updated;
}

// Order matters, and two empty lists are equal. The size check keeps b[i] in range. A new record
// type needs its own same overload, chosen here by the element type.
template <typename Record>
bool sameRecords (const std::vector<Record>& a, const std::vector<Record>& b)
{
    if (a.size() != b.size())
        return false;

    for (size_t i = 0; i < a.size(); ++i)
        if (! same (a[i], b[i]))
            return false;

    return true;
}

} // namespace tra::test
