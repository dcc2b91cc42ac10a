/*
    Text, time and id helpers shared by the screens and the audio engine.

    Pure functions without state. All run on the message thread except regionGainAt, which
    the audio thread calls (it allocates nothing and takes no lock).
*/
#pragma once

#include "trilhora/model/Song.h"

namespace tra
{

/** Minutes, colon, seconds with one decimal: 83.4 -> "1:23.4"; negative counts as 0. */
/** A UTF-8 literal as a String (our sources hold the Portuguese texts in UTF-8). */
inline juce::String utf8 (const char* text)
{
    return juce::String::fromUTF8 (text);
}

juce::String formatTime (double seconds);

/** Inverse of formatTime ("1:23,5" -> 83.5); -1 for an empty text. */
double parseTime (const juce::String& text);

/** "Mudo" at or below -30 dB, else "+3.0 dB", "0.0 dB", "-6.5 dB". */
juce::String formatDecibels (float gainDb);

/** The text of a fader's linear gain wherever a fader is shown (template rows, stage strips,
    the phone's mixer): "-inf" at 0.0005 and below, else 20 log10 (gain), never below -100, with
    one decimal and " dB". Compared in single precision, so a gain that went through a float
    reads the same as the fader's own value. */
juce::String faderDbText (double gain);

/** Upper case including the accented letters of Portuguese. */
juce::String toUpperPortuguese (const juce::String& text);

/** A version-4 UUID as 32 lower-case hexadecimal digits. */
juce::String createUniqueId();

/** The 16 standard section names offered for markers. */
juce::StringArray getMarkerNameSuggestions();

/** Linear gain of the regions of emphasis at time t (1 outside every region). Audio-thread safe. */
float regionGainAt (const std::vector<Region>& regions, double timeSeconds) noexcept;

/** True for the extensions wav, mp3, aif, aiff, flac, ogg (any case). */
bool isSupportedAudioFile (const juce::File& file);

/** "*.wav;*.mp3;*.aif;*.aiff;*.flac;*.ogg" */
juce::String getAudioFileWildcard();

/** Character filter of numeric text fields: digit, ',' or '.'. */
bool isNumberCharacter (juce::juce_wchar character) noexcept;

/** a.time < b.time (false when either is not a number). */
bool markerTimeLess (const Marker& a, const Marker& b) noexcept;

} // namespace tra
