/*
    The demo material of the screenshot run: eight songs with their tracks and two shows, the
    markers, lyrics, chords and regions of the second song, the band messages, catalogue items,
    chord charts and the two MIDI parts. Everything is plain data; nothing here saves the library
    or sends a change message.

    Includes: trilhora/model, trilhora/audio (MIDI events), trilhora/library (catalogue items).
    Threads: message thread.
*/
#pragma once

#include "trilhora/audio/DrumEvents.h"
#include "trilhora/library/CatalogClient.h"
#include "trilhora/model/Library.h"

#include <cstdint>
#include <vector>

namespace tra::demo
{

/** The demo songs (titles in library order) and their one track layout. */
inline constexpr int songCount = 8;
inline constexpr int tracksPerSong = 5;
inline constexpr int subsPerSong = 9;

/** The producer every demo song shows in the screenshots. */
juce::String producer();

/** The home folder of the user a store picture shows: paths of the program's own folders are
    shown under it, never under the home or the temporary folder of the computer that made the
    pictures. */
inline constexpr const char* shownHome = "/home/banda";

/** Empties the songs and shows (the charts stay) and appends the eight demo songs and the two
    demo shows, every record with an id of its own. Neither saves nor broadcasts. */
void createDemoLibrary (Library& library);

/** Where the demo sub-tracks point before the run gives them tones: files that do not exist. */
juce::String demoSubFilePath (const juce::String& songTitle, const juce::String& subName);

/** The address the demo catalogue's pages and contacts are under when none is configured. */
juce::String defaultSiteAddress();

/** Appends one catalogue item: style "Pop", producer "ZELM Produções", page site + "/vs/x",
    contact site + "/whatsapp/x", no time signature and no cover. */
void addDemoCatalogItem (std::vector<CatalogItem>& items, const juce::String& id, const juce::String& title, const juce::String& artist, const juce::String& key, int bpm, int priceCents, const juce::String& siteAddress = defaultSiteAddress());

/** The four items of the demo catalogue, in order. */
std::vector<CatalogItem> catalogItems (const juce::String& siteAddress = defaultSiteAddress());

/** A note-on (0x90, note masked to 7 bits, velocity above 127 taken as 127) at startBeat and
    its note-off (0x80, velocity 0) at startBeat + lengthBeats. */
void addDemoNote (std::vector<drums::Event>& events, int note, double startBeat, double lengthBeats, std::uint8_t velocity);

/** The drum part of "bateria-demo.mid" (channel 10, bars 4 to 19), sorted by time. */
std::vector<drums::Event> drumPart();

/** The keyboard part of "teclado-demo.mid" (channel 1: chords, then the melody), sorted by time. */
std::vector<drums::Event> keyboardPart();

/** One demo marker of the second song: its place, then the lyrics and chords a later step gives it. */
struct MarkerValues
{
    const char* text;
    double time;
    const char* lyrics;
    const char* chords;
};

/** The seven markers of the second song, in order (texts UTF-8). */
const std::vector<MarkerValues>& markerTable();

/** The part chords of the first and fourth markers. */
juce::String firstPartChords();
juce::String fourthPartChords();

/** The two regions of "Guitarra Solo", each with a new id. */
std::vector<Region> soloRegions();

/** The markers of markerTable with text and time only, each with a new id. */
std::vector<Marker> plainMarkers();

/** Values of the second song and the first show. */
juce::String songNotes();
juce::String showNotices();
juce::String showThanks();

/** The band message of the lyrics monitor: {"id":1,"text":"Repete o refrão","from":"Admin","time":"21:40"}. */
juce::var bandMessage();

/** The two charts, the first linked to songId (the first demo song) with its title and artist. */
std::vector<Cifra> charts (const Song& firstSong);

/** The long text of the full-screen chart (chart 1 and three more verse blocks). */
juce::String fullScreenChartText (const juce::String& firstChartText);

/** The text pasted into the paste dialog. */
juce::String pastedChartText();

/** The full lyrics given to the marker editor. */
juce::String fullLyrics();

/** The chord typed into the chord editor, the studio's marker and the keyboard's instrument. */
juce::String typedChord();
juce::String studioMarkerText();
inline constexpr double studioMarkerSeconds = 40.0;
/** The stretch the studio picture selects, on the guitar solo's audio. */
inline constexpr double studioSelectionStart = 21.0, studioSelectionEnd = 37.0;
juce::String keyboardInstrumentPath();

/** The two messages sent through the phone remote: text and sender. */
struct RemoteMessage
{
    juce::String text, from;
};
std::vector<RemoteMessage> remoteMessages();

} // namespace tra::demo
