/*
    Song records of the Trilhora library: Song, Track, Sub, Region and Marker.

    Plain value types (member-wise copy and move, no virtual functions, no back pointers).
    Texts are juce::String, lists std::vector, times in seconds (double) unless the name says
    otherwise, volumes linear gains (1.0 = 0 dB) as float.

    Includes: juce_core only. Threads: message thread (the readers create ids and may inspect names).
*/
#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace tra
{

/** A span of a sub-track whose level is raised. */
struct Region
{
    juce::String id;
    juce::String name;
    double start = 0.0;
    double end = 0.0;
    float gainDb = 3.0f;
    double fadeMs = 80.0;
};

/** One part of a song (section name, lyrics, chords). */
struct Marker
{
    juce::String id;
    juce::String text;
    double time = 0.0;
    juce::String lyrics;
    juce::String chords;
    juce::String partChords;
};

/** One audio file of a track. */
struct Sub
{
    juce::String id;
    juce::String name;
    juce::String file;
    float volume = 1.0f;
    bool mute = false;
    bool solo = false;
    bool monitor = false;
    std::vector<Region> regions;

    static Sub fromVar (const juce::var& value);
    static juce::var toVar (const Sub& sub);
};

/** A track of a song: one instrument, one or more sub-tracks. */
struct Track
{
    juce::String id;
    juce::String name;
    juce::String instrument;
    float volume = 1.0f;
    bool mute = false;
    bool solo = false;
    bool expanded = false;
    std::vector<Sub> subs;
    juce::String midi;
    juce::String plugin;

    static Track fromVar (const juce::var& value);
    static juce::var toVar (const Track& track);
};

/** A VS: metadata, tracks and markers. */
struct Song
{
    juce::String id;
    juce::String title;
    juce::String artist;
    juce::String style;
    juce::String key;
    juce::String producer;
    juce::String notes;
    juce::String lyrics;
    double bpm = 120.0;
    int beatsPerBar = 4;
    int beatUnit = 4;
    double clickOffsetMs = 0.0;
    double durationSec = 0.0;
    std::vector<Track> tracks;
    std::vector<Marker> markers;
    bool created = false;

    static Song fromVar (const juce::var& value);
    static juce::var toVar (const Song& song);

    /** "4/4", "6/8", ... */
    juce::String getTimeSignatureText() const;

    /** Stable sort of the markers by time, ascending. */
    void sortMarkers();

    /** Number of subs over all tracks. */
    int countSubs() const;
};

/** The named property of a JSON object as text; empty when absent or when value is not an object. */
juce::String getStringProperty (const juce::var& value, const juce::Identifier& name);

Song songFromVar (const juce::var& value);
juce::var songToVar (const Song& song);

} // namespace tra
