/*
    Small pieces the library screen and the show builder share: the BPM text of a row, song
    durations of a list of ids, natural title order and saving the library with a warning.

    Includes: trilhora/model. Threads: message thread only.
*/
#pragma once

#include "trilhora/model/Library.h"

namespace tra::libraryui
{

/** The shortest general form of a number, up to six significant digits: 120 -> "120", 98.5 -> "98.5". */
juce::String formatBpm (double bpm);

/** Sum of durationSec of the library songs the ids name; unknown ids add nothing, repeats add again. */
double totalDuration (Library& library, const juce::StringArray& songIds);

/** Sorts song pointers by title in natural order (case-insensitive, digit runs by value). */
void sortByTitle (std::vector<const Song*>& songs);

/** Upper-cased, trimmed search text; a song matches when the query is empty or is found in its
    title, artist or style (each upper-cased). */
juce::String searchQuery (const juce::String& typed);
bool songMatches (const Song& song, const juce::String& query);

/** Library::save; a failure is told in a message box under the given title (the change stays in
    memory and goes to disk with the next save that works). Returns what save returned. */
bool saveOrWarn (Library& library, const juce::String& title);

/** The text of that message box. */
juce::String saveFailedText();

} // namespace tra::libraryui
