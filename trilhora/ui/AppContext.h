/*
    What the main component hands to every screen: the program-wide objects and the callbacks
    through which a screen asks for navigation. Screens never own or call each other; they call
    these. Message thread only.
*/
#pragma once

#include "trilhora/model/Song.h"

#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <memory>
#include <vector>

namespace tra
{

class AudioEngine;
class Library;

struct AppContext
{
    AppContext() = default;

    Library* library = nullptr;
    AudioEngine* engine = nullptr;
    juce::ApplicationProperties* properties = nullptr;

    std::function<void (const juce::String& songId)> editSong;  // template editor (new song when unknown)
    std::function<void (const juce::String&)> editImportedSong; // template editor on importedSong
    std::function<void()> showLibrary;                          // screen "Meus VS's"
    std::function<void (const juce::String& showId, int index)> playShow;
    std::function<void (const juce::String& songId)> playSong;
    std::function<void (const juce::String& songId)> songChanged; // a library song was changed and stored
    std::function<void (const Song& song)> rebuildCues;           // spoken cues of that song
    std::function<juce::String()> apiBaseUrl;                     // vendor web service, no trailing "/"

    /** The marker editor on a song, with its waveform overview (may be null). onSave receives
        the markers and the whole lyrics text; onSongChanged the song after a spoken cue was
        recorded into it (its tracks changed). */
    std::function<void (const Song& song, std::shared_ptr<const std::vector<float>> overview, std::function<void (std::vector<Marker>, juce::String)> onSave, std::function<void (const Song&)> onSongChanged)>
        openMarkerEditor;

    // Editors of other folders, opened on copies; each hands its result back through the last
    // callbacks (which may run many times, and after the opener has gone).
    std::function<void (const juce::String& songTitle, const juce::String& key, const std::vector<Marker>& markers, std::function<void (std::vector<Marker>)> onSave)> openChordEditor;
    std::function<void (const Song& song, int trackIndex, std::function<void (const Song&)> onChanged, int subIndex)> openStudioWindow;

    /** The paste-a-chart dialog (it lives with the chord editor): the chords of a chart onto a
        song's markers; onApply receives the new markers, nothing when cancelled. */
    std::function<void (const juce::String& songKey, const std::vector<Marker>& markers, std::function<void (std::vector<Marker>)> onApply, const juce::String& initialText, const juce::String& title)> openPasteDialog;

    Song importedSong;         // read from a folder, not yet in the library
    juce::String catalogToken; // bearer token of the catalogue client

    /** The user settings file, or null when there is no store. */
    juce::PropertiesFile* getSettings() const
    {
        return properties != nullptr ? properties->getUserSettings() : nullptr;
    }

private:
    JUCE_DECLARE_NON_COPYABLE (AppContext)
};

} // namespace tra
