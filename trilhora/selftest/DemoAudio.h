/*
    The demo audio of the screenshot run: a private per-user folder under the system's temporary
    folder that holds the run's fixed names (library file, tone folder, solo tone), and the
    tones of the demo sub-tracks, written once and reused by later runs.

    Includes: trilhora/model. Threads: message thread (file I/O).
*/
#pragma once

#include "trilhora/model/Library.h"

namespace tra::demo
{

/** "trilhora-<user id>" in the system's temporary folder, mode 0700 and owned by this user: made
    when missing, checked when present. Another user's folder, a link or a file of that name is
    never used: then a fresh private folder of its own is made (its tones are not reused).
    A non-existent File when no folder can be had. */
juce::File privateTempFolder();

/** True for the fixed per-user folder (kept between runs), false for a fresh one made because
    the fixed one could not be used (the run then removes it at its end). */
bool isFixedPrivateFolder (const juce::File& folder);

/** The tone folder's name inside the private folder, the solo tone's and the library file's. */
inline constexpr const char* toneFolderName = "trilhora-demo-audio";
inline constexpr const char* soloToneName = "trilhora-demo-solo.wav";
inline constexpr const char* libraryFileName = "trilhora-snapshot.json";

inline constexpr double toneSeconds = 60.0;
inline constexpr double soloFrequency = 220.0;

/** Writes a modulated tone into file under a temporary name in the same folder and renames it
    when complete, so the name never holds a partial tone; true when written. */
bool writeToneComplete (const juce::File& file, double seconds, double frequencyHz);

/** The frequency of the n-th distinct sub-track name (from 0): 82 Hz, growing by 1.26. */
double toneFrequency (int index);

/** Gives every sub-track of every song the tone of its name ("<name>.wav" in folder, made when
    missing) and every song the tones' length as its duration; the folder is created. Returns the names of the tones that could not be written. */
juce::StringArray assignDemoTones (Library& library, const juce::File& folder);

} // namespace tra::demo
