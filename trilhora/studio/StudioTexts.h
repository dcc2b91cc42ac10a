/*
    The studio's small texts and tempo arithmetic: numbers of the tempo fields, the bar label,
    the selection text, the meter text and the bar grid. Pure functions; message thread.
*/
#pragma once

#include "trilhora/model/Song.h"

namespace tra
{

/** bpm limited to 20..400 and beats per bar to 1..32 (0 or less gives 1), as every studio
    computation takes them; the song keeps what was entered. */
double studioBpm (const Song& song) noexcept;
int studioBeatsPerBar (const Song& song) noexcept;

/** Seconds of one bar at the song's clamped tempo. */
double studioBarLength (const Song& song) noexcept;

/** A number with the given decimals when it is not whole, none otherwise ("120", "98.50"). */
juce::String tempoNumber (double value, int decimals);

/** "4/4": beats per bar, "/", beat unit. */
juce::String meterText (const Song& song);

/** "Compasso 3.3     120 BPM  4/4" at play position p. */
juce::String barText (const Song& song, double p);

/** "0:02.0 a 0:05.0  (3,00 s)", or "sem seleção" for a selection of 5 ms or less. */
juce::String selectionRangeText (double start, double end);

/** Nearest bar or beat line (offset from the song's click offset), never below 0. */
double nearestBarTime (const Song& song, double t) noexcept;
double nearestBeatTime (const Song& song, double t) noexcept;

} // namespace tra
