/*
    Show (set list) and Cifra (chord chart) records of the Trilhora library.

    Plain value types like the song records. Includes: juce_core only. Threads: message thread.
*/
#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace tra
{

/** One block of a set list: song ids in playing order. */
struct ShowBlock
{
    juce::String id;
    juce::String name;
    juce::StringArray songs;
};

/** A set list for one evening. */
struct Show
{
    juce::String id;
    juce::String name;
    juce::String date;
    juce::String venue;
    juce::String notices;
    juce::String thanks;
    std::vector<ShowBlock> blocks;

    static Show fromVar (const juce::var& value);
    static juce::var toVar (const Show& show);

    /** Number of song entries over all blocks (a song in two blocks counts twice). */
    int countSongs() const;
};

/** One chord chart, optionally linked to a song of the library. */
struct Cifra
{
    juce::String id;
    juce::String title;
    juce::String artist;
    juce::String key;
    juce::String text;
    juce::String songId;
    juce::int64 updated = 0; // milliseconds since 1970-01-01 00:00 UTC, 0 when never saved

    static Cifra fromVar (const juce::var& value);
    static juce::var toVar (const Cifra& cifra);
};

} // namespace tra
