/*
    The screenshot run of "--snapshots": a demo library in memory, demo tones in a private
    temporary folder, and every screen, editor and dialog shot in a fixed order into the output
    folder, with the phone remote's documents, a file of check lines and the demo MIDI parts.
    The user's settings file and library file are never written.

    Includes: the application object, every screen. Threads: message thread (inside initialise).
*/
#pragma once

#include "trilhora/model/Library.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>

namespace tra
{

class TrilhoraApplication;

/** Runs the whole screenshot run into folder; the names of the files that should have been
    written and were not (the files written only when a plug-in window or a MIDI editor opened
    are not counted). */
juce::StringArray generateSnapshots (TrilhoraApplication& app, const juce::File& folder);

/** Song id to its duration, taken while the demo songs still hold their own. */
using DurationMap = std::map<juce::String, double>;
DurationMap recordDurations (const Library& library);

/** Puts the recorded durations back into every song (a song missing from the map gets 0). */
void restoreDemoDurations (Library& library, const DurationMap& durations);

/** A check line: "OK   " or "FAIL " and the text (which ends in a line feed). */
juce::String checkLine (bool ok, const juce::String& text);

/** A rectangle as its x, y, width and height separated by single blanks. */
juce::String rectangleText (juce::Rectangle<int> r);

/** Appends text to a file, keeping every line end CR LF (made when missing); true when written. */
bool appendTextCrLf (const juce::File& file, const juce::String& text);

} // namespace tra
