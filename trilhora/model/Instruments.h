/*
    Instrument categories, file-name classification, tempo from names and folder import.

    The 16-row instrument table is built once on first use (thread-safe) and never changes.
    Includes: juce_core only (colours are plain ARGB values). Threads: message thread.
*/
#pragma once

#include "trilhora/model/Song.h"

namespace tra
{

/** One row of the instrument table. */
struct InstrumentCategory
{
    juce::String caption;       // display name, also stored in Track::instrument
    juce::uint32 colour = 0;    // ARGB
    juce::StringArray keywords; // lower-case, without accents
};

/** The 16 categories in their significant order; alive until exit. */
const std::vector<InstrumentCategory>& getInstrumentKeywordTable();

/** Colour of the category whose caption equals caption ignoring case; 0xff64748b when none. */
juce::uint32 getCategoryColour (const juce::String& caption);

/** Position 0..15 of the category whose caption equals caption exactly; 16 when none. */
int categoryIndex (const juce::String& caption);

/** Table order of the two tracks' instruments. */
bool categoryLess (const Track& a, const Track& b);

/** Folds some accents, lower-cases, turns "_-.()[]+&," into spaces, trims, pads with one space each side. */
juce::String normaliseName (const juce::String& name);

/** Keywords longer than 3 characters match anywhere; shorter ones as a whole word, optionally followed by 1 or 2. */
bool matchesKeyword (const juce::String& normalisedName, const juce::String& keyword);

/** Category caption of a file name without extension; "Outros" when nothing matches. */
juce::String classifyFileName (const juce::String& name);

/** True for click, guide, count-in and cue names (such subs play on the monitor pair only). */
bool isClickOrGuideName (const juce::String& name);

/** Tempo written in a name ("Click 120bpm", "BPM=72,5"); 0 when none in 30..300. */
double parseBpmFromName (const juce::String& name);

/** Tempo found in a song's sub names, file names, folder names or title; 0 when none. */
double detectSongBpm (const Song& song);

/** Natural, case-insensitive comparison of the file-name parts of two paths. */
int compareFileNames (const juce::String& pathA, const juce::String& pathB);

/** A new song made from the audio files found (recursively) in folder. */
Song importAudioFolder (const juce::File& folder);

/** Groups the audio files among paths into the song's tracks, one sub per file. */
void buildTracksFromFiles (Song& song, const juce::StringArray& paths);

} // namespace tra
