// Drum and instrument parts as lists of small MIDI events positioned in beats, the note view
// the note editors work on, and the drum-note table that names and colours drum rows.
// Plain functions without shared state; usable from any thread (the drum table is built once).
// Includes: juce_audio_basics and juce_graphics (colours) only.
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_graphics/juce_graphics.h>

#include <array>
#include <cstdint>
#include <vector>

namespace tra::drums
{

/** One MIDI message of at most three bytes. `time` is in beats counted from the click offset
    in every stored or played list; only a raw capture list holds seconds of song time. */
struct Event
{
    double time = 0.0;
    std::array<std::uint8_t, 3> data { { 0, 0, 0 } };
    int size = 0;

    bool isNoteOn() const noexcept;
    bool isNoteOff() const noexcept;
};

/** The note editors' view of a note-on/note-off pair. */
struct Note
{
    double start = 0.0; // beats
    int key = 0;
    int velocity = 0;
    double length = 0.0; // beats
    int channel = 1;     // 1..16
    bool selected = false;
};

/** One row of the drum-note table. */
struct DrumMapEntry
{
    int note = 0;
    juce::String name;
    juce::Colour colour;
};

Event makeEvent (const juce::MidiMessage& message, double time);

/** Stable sort by time; at equal times every note-off comes before anything else. */
void sortEvents (std::vector<Event>& events);

/** Song seconds to beats counted from the click offset, and back. */
double secondsToBeats (double seconds, double bpm, double offsetSeconds) noexcept;
double beatsToSeconds (double beats, double bpm, double offsetSeconds) noexcept;

std::vector<Event> eventsSecondsToBeats (const std::vector<Event>& events, double bpm, double offsetSeconds);
/** The part with its events inside [from, to) replaced by newEvents (a punch-in); the range
    starts earlier when the first new event does (input latency). Notes of the old part held
    into the range end at its start; notes starting inside it go whole; a note of the new
    events still held at the end ends at to; an old note with no note-off after the range ends
    with the part. A note-on of a key that is still sounding ends the note before it, as the
    written file plays it. No note-on is left without its note-off, nor a note-off without its
    note-on. Controllers (pedals, wheels, pitch bend, pressure) left changed at either edge are
    brought back to what the other side holds: at rest where the take begins, the old part's
    values where it ends. */
std::vector<Event> replaceEventsInRange (const std::vector<Event>& events, const std::vector<Event>& newEvents, double from, double to);
double quantizeTime (double time, double grid, double strength);
int countNoteOns (const std::vector<Event>& events);
bool isChannelVoiceEvent (const juce::MidiMessage& message);

void splitNotesAndEvents (const std::vector<Event>& events, std::vector<Note>& notes, std::vector<Event>& others);
std::vector<Event> appendNoteOns (const std::vector<Event>& others, const std::vector<Note>& notes);

const std::vector<DrumMapEntry>& getDrumMap();
juce::String getDrumName (int note);
juce::Colour getDrumColour (int note);

} // namespace tra::drums
