// What the phones see of and do to the stage: the small JSON commands they send, and the two state
// documents (band state, control state) built on demand from the engine, the set list and the
// library. Keys are inserted in a fixed order, which juce::JSON keeps when it writes them.
#include "trilhora/live/LiveScreen.h"

#include "trilhora/audio/AudioEngine.h"
#include "trilhora/model/Helpers.h"
#include "trilhora/model/Instruments.h"
#include "trilhora/model/Library.h"
#include "trilhora/ui/SettingsKeys.h"

#include <cmath>
#include <limits>

namespace tra
{

namespace
{
/** An index sent by a phone: a whole number that fits an int, else -1 (never truncated, so a huge
    value cannot wrap onto a valid index). */
int readIndex (const juce::var& command, const char* key)
{
    // An absent key yields a void value, which matches none of the accepted types and ends as -1,
    // as do booleans, arrays and objects.
    const auto value = command.getProperty (key, {});
    juce::int64 n = -1;

    if (value.isInt() || value.isInt64())
    {
        n = (juce::int64) value;
    }
    else if (value.isDouble())
    {
        const double d = value;

        // NaN, infinity and numbers beyond the 64-bit range have no defined conversion to an
        // integer, so they are turned away before the cast; 1.0e15 lies well inside that range.
        if (! std::isfinite (d) || std::abs (d) > 1.0e15)
            return -1;

        n = (juce::int64) d;
    }
    else if (value.isString())
    {
        const auto text = value.toString().trim();

        // With at most 18 characters the number fits 64 bits, whose limit has 19 digits, so the
        // parse below cannot overflow.
        if (text.isEmpty() || ! text.containsOnly ("-0123456789") || text.length() > 18)
            return -1;

        n = text.getLargeIntValue();
    }
    else
    {
        return -1;
    }

    // The check has to come before the narrowing cast: 4294967296 would otherwise turn into index
    // 0. Negative numbers that fit are returned as they are, so callers still need their own range
    // check.
    if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
        return -1;

    return (int) n;
}

// Reads "v" as a gain within the fader's range: 2.0 becomes 1.5, -1 becomes 0, and a missing value
// counts as 0. Text holding a number is converted as well.
float readLevel (const juce::var& command)
{
    const auto value = command.getProperty ("v", {});

    if (value.isVoid() || value.isUndefined() || value.isObject() || value.isArray())
        return 0.0f;

    const auto v = (float) (double) value;
    // The finite test comes first because a NaN fails both comparisons of the limit and would pass
    // through it into the mix.
    return std::isfinite (v) ? juce::jlimit (0.0f, 1.5f, v) : 0.0f;
}

double round2 (double x)
{
    return std::round (x * 100.0) / 100.0;
}
double round1 (double x)
{
    return std::round (x * 10.0) / 10.0;
}

juce::String colourText (juce::uint32 argb)
{
    // The alpha is dropped and each channel is padded to two digits, since a channel of 10 would
    // otherwise give one digit and shift the rest: 0xff0a80ff becomes "#0A80FF".
    const juce::Colour c (argb);
    return "#" + juce::String::toHexString ((int) c.getRed()).paddedLeft ('0', 2).toUpperCase() + juce::String::toHexString ((int) c.getGreen()).paddedLeft ('0', 2).toUpperCase() + juce::String::toHexString ((int) c.getBlue()).paddedLeft ('0', 2).toUpperCase();
}

juce::var newObject()
{
    return juce::var (new juce::DynamicObject());
}

void put (juce::var& object, const char* key, const juce::var& value)
{
    // Works only on a value made by newObject; for any other kind there is no dynamic object to
    // write to and the pointer is null.
    object.getDynamicObject()->setProperty (key, value);
}
} // namespace

//==============================================================================
void LiveScreen::applyRemoteCommand (const juce::var& command)
{
    // Anything but an object leaves the name empty, which matches no branch, so the command is
    // dropped without effect. Unknown names end the same way.
    const auto name = command.isObject() ? command.getProperty ("c", {}).toString() : juce::String();
    const float v = command.isObject() ? readLevel (command) : 0.0f;
    // A missing "on" counts as false, so a switch command sent without it turns the switch off;
    // these commands set a state and do not toggle it.
    const bool on = command.isObject() && (bool) command.getProperty ("on", false);
    auto* engine = context.engine;

    if (name == "play")
    {
        // One command serves both ways, pausing an active engine and starting an idle one. A
        // length of 0 means there is nothing to play.
        if (engine != nullptr && engine->getLength() > 0.0)
        {
            if (isEngineActive())
                engine->pause();
            else
                engine->play();
        }
    }
    else if (name == "stop")
    {
        stopAndRewind();
    }
    else if (name == "next")
    {
        nextSong();
    }
    else if (name == "prev")
    {
        previousSong();
    }
    else if (name == "load")
    {
        chooseEntry (readIndex (command, "i"));
    }
    else if (name == "click")
    {
        // Goes through the button with a synchronous notification, so its handlers run before this
        // returns, as they do for a click on the stage. Setting the state it already has notifies
        // nobody.
        clickButton.setToggleState (on, juce::sendNotificationSync);
    }
    else if (name == "clickVol")
    {
        clickVolumeSlider.setValue (v, juce::sendNotificationSync);
    }
    else if (name == "autoPlay")
    {
        autoPlayButton.setToggleState (on, juce::sendNotificationSync);
    }
    else if (name == "saveMix")
    {
        saveMix();
    }
    else if (name == "master")
    {
        if (engine != nullptr)
            engine->setMasterGain (v);

        // The master mute is nothing but a gain of 0, so a new level from a phone also switches
        // the strip's Mute off. The values are set silently, as the engine already has the gain.
        if (masterStrip != nullptr)
            masterStrip->setValues (v, false, false);
    }
    else if (name == "masterMute")
    {
        // Unmuting returns to 0 dB, not to the level before the mute.
        const float gain = on ? 0.0f : 1.0f;

        if (engine != nullptr)
            engine->setMasterGain (gain);

        if (masterStrip != nullptr)
        {
            masterStrip->setValues (gain, on, false);
            // setValues does not repaint the strip, whose colour bar and name are drawn from the
            // mute state.
            masterStrip->repaint();
        }
    }
    else if (name == "monMusic")
    {
        const float level = juce::jlimit (0.0f, 1.5f, v);

        if (engine != nullptr)
            engine->setMonitorMusicLevel (level);

        // The level is stored even when there is no engine, so the setting follows the phone in
        // either case.
        if (auto* settings = context.getSettings())
            settings->setValue (settingsKeys::monitorMusic, (double) level);
    }
    else if (name == "vol" || name == "mute" || name == "solo")
    {
        auto* song = currentSong();
        const int t = readIndex (command, "t");

        // Rejects the -1 of an unreadable index as well as one past the end, for instance from a
        // phone still showing another song. Returning here leaves the mix unmarked and unapplied.
        if (song == nullptr || ! juce::isPositiveAndBelow (t, (int) song->tracks.size()))
            return;

        auto& track = song->tracks[(size_t) t];

        if (name == "vol")
            track.volume = v;
        else if (name == "mute")
            track.mute = on;
        else
            track.solo = on;

        // The song holds the new value by now; the flag set here is what the control state reports
        // as "dirty", and applyRemoteMix follows once the track is up to date.
        markMixChanged();
        applyRemoteMix();
    }
    else if (name == "subVol" || name == "subMute" || name == "subSolo" || name == "subMon")
    {
        auto* song = currentSong();
        const int t = readIndex (command, "t");
        const int s = readIndex (command, "s");

        // The order of the tests matters: the track index must have passed before it is used to
        // reach the track's list of sub-tracks.
        if (song == nullptr || ! juce::isPositiveAndBelow (t, (int) song->tracks.size()) || ! juce::isPositiveAndBelow (s, (int) song->tracks[(size_t) t].subs.size()))
            return;

        auto& sub = song->tracks[(size_t) t].subs[(size_t) s];

        if (name == "subVol")
            sub.volume = v;
        else if (name == "subMute")
            sub.mute = on;
        else if (name == "subSolo")
            sub.solo = on;
        else
            sub.monitor = on;

        markMixChanged();
        applyRemoteMix();
    }
}

//==============================================================================
int LiveScreen::currentMarkerIndex (const Song& song) const
{
    // The position is asked for only once the engine has a sample rate; until then the song counts
    // as standing at 0.
    const double pos = context.engine != nullptr && context.engine->getSampleRate() > 0.0 ? context.engine->getPosition() : 0.0;
    // Keeps the last match instead of stopping at the first, so the markers must be in ascending
    // order of time. With one at 10.0 s, a position of 9.95 reaches 10.0001 and selects it, while
    // 9.94 reaches 9.9901 and does not. Before the first marker the result stays -1.
    int found = -1;

    // A marker counts from 50 ms before its time. The position comes in whole samples and the
    // sum in binary floating point, so a tenth of a millisecond more keeps a seek to 9.95 s from
    // falling just short of a marker at 10.0 s.
    for (int i = 0; i < (int) song.markers.size(); ++i)
        if (song.markers[(size_t) i].time <= pos + 0.05 + 1.0e-4)
            found = i;

    return found;
}

juce::var LiveScreen::buildQueue (bool band) const
{
    juce::Array<juce::var> queue;
    const int next = getNextIndex();

    for (int i = 0; i < (int) entries.size(); ++i)
    {
        const auto& entry = entries[(size_t) i];
        // An entry whose song is not found still gets an item, titled "?", so a place in the queue
        // always equals the index in the set list.
        const auto* song = songOfEntry (i);
        auto item = newObject();

        if (band)
            put (item, "id", entry.songId);

        put (item, "t", song != nullptr ? song->title : juce::String ("?"));
        put (item, "a", song != nullptr ? song->artist : juce::String());

        if (band)
            put (item, "k", song != nullptr ? song->key : juce::String());

        put (item, "b", entry.blockName);

        if (band && song != nullptr && song->notes.isNotEmpty())
            put (item, "notes", song->notes);

        // The two flags are written only where they are true, so a reader has to take a missing
        // key as false.
        if (i == currentIndex)
            put (item, "cur", true);

        if (i == next)
            put (item, "nx", true);

        queue.add (item);
    }

    return queue;
}

juce::var LiveScreen::getBandState() const
{
    auto* engine = context.engine;
    const double pos = engine != nullptr && engine->getSampleRate() > 0.0 ? engine->getPosition() : 0.0;
    const double len = engine != nullptr ? engine->getLength() : 0.0;
    const int total = (int) entries.size();

    auto state = newObject();
    put (state, "on", true);
    put (state, "playing", isEngineActive());
    // Whole seconds, cut and not rounded: 83.9 is sent as 83. The control state sends one decimal
    // instead.
    put (state, "pos", (int) pos);
    put (state, "len", (int) len);
    put (state, "idx", currentIndex);
    put (state, "total", total);

    // With no entry selected, or an index outside the list, the key is left out instead of sent
    // empty.
    if (juce::isPositiveAndBelow (currentIndex, total))
        put (state, "block", entries[(size_t) currentIndex].blockName);

    if (context.library != nullptr && showId.isNotEmpty())
    {
        // The show is looked up by id at each call, so edits to its texts appear in the next
        // document, and a deleted show simply drops the key.
        if (const auto* show = context.library->findShow (showId))
        {
            auto object = newObject();
            put (object, "id", show->id);
            put (object, "name", show->name);
            put (object, "notices", show->notices);
            put (object, "thanks", show->thanks);
            put (state, "show", object);
        }
    }

    if (const auto* song = currentSong())
    {
        auto object = newObject();
        put (object, "id", song->id);
        put (object, "title", song->title);
        put (object, "artist", song->artist);
        put (object, "bpm", bpmText (song->bpm));
        put (object, "ts", song->getTimeSignatureText());
        put (object, "key", song->key);
        put (object, "notes", song->notes);
        put (object, "lyrics", song->lyrics);
        put (state, "song", object);

        const int current = currentMarkerIndex (*song);
        const auto markerName = current >= 0 ? song->markers[(size_t) current].text : juce::String();
        // Counts how often the current marker's name has come up so far, itself included. For
        // Verso, Refrão, Verso, Refrão with the last one current the result is 2. Before the first
        // marker the loop does not run and it stays 0.
        int occurrence = 0;
        const auto wanted = toUpperPortuguese (markerName); // "Refrão" and "REFRÃO" are one name

        for (int i = 0; i <= current; ++i)
            if (toUpperPortuguese (song->markers[(size_t) i].text) == wanted)
                ++occurrence;

        put (state, "marker", markerName);
        put (state, "markerN", occurrence);

        // Lyrics or part chords on a single marker are enough to send the parts; a marker's plain
        // chords alone are not.
        bool anyPart = false;

        for (const auto& marker : song->markers)
            anyPart = anyPart || marker.lyrics.trim().isNotEmpty() || marker.partChords.trim().isNotEmpty();

        if (anyPart)
        {
            juce::Array<juce::var> parts;

            // Once parts are sent, markers without any text go along too. Skipping them would
            // shift the list against partIdx, which is a marker index and can be -1 before the
            // first one.
            for (const auto& marker : song->markers)
            {
                auto part = newObject();
                put (part, "n", marker.text);
                put (part, "l", marker.lyrics);

                if (marker.chords.trim().isNotEmpty())
                    put (part, "c", marker.chords);

                if (marker.partChords.trim().isNotEmpty())
                    put (part, "pc", marker.partChords);

                parts.add (part);
            }

            put (state, "parts", parts);
            put (state, "partIdx", current);
        }
    }

    const int next = getNextIndex();

    if (const auto* nextSong = songOfEntry (next))
    {
        auto object = newObject();
        put (object, "title", nextSong->title);
        put (object, "artist", nextSong->artist);
        put (object, "key", nextSong->key);
        put (state, "next", object);
    }

    put (state, "queue", buildQueue (true));
    return state;
}

juce::var LiveScreen::getControlState() const
{
    auto* engine = context.engine;
    const double pos = engine != nullptr && engine->getSampleRate() > 0.0 ? engine->getPosition() : 0.0;
    const double len = engine != nullptr ? engine->getLength() : 0.0;
    const int total = (int) entries.size();

    auto state = newObject();
    put (state, "on", true);
    // Playing and counting in are reported separately here, whereas the band state sends the
    // single answer of isEngineActive.
    put (state, "playing", engine != nullptr && engine->isPlaying());
    put (state, "countIn", engine != nullptr && engine->isCountingIn());
    put (state, "pos", round1 (pos));
    put (state, "len", round1 (len));
    put (state, "beat", engine != nullptr ? engine->getBeatIndex() : -1);
    put (state, "bpb", engine != nullptr ? engine->getBeatsPerBar() : 4);
    put (state, "click", clickButton.getToggleState());
    put (state, "clickVol", round2 (clickVolumeSlider.getValue()));
    put (state, "master", round2 (engine != nullptr ? engine->getMasterGain() : 1.0));
    // The dB texts go along with the rounded gains, so a phone shows what the stage shows.
    put (state, "masterDb", faderDbText (engine != nullptr ? engine->getMasterGain() : 1.0));
    // The mute is read back from the strip's button, because the engine is only given a gain;
    // without a master strip it is reported as off.
    put (state, "masterMute", masterStrip != nullptr && masterStrip->muteButton.getToggleState());
    put (state, "monMusic", round2 (engine != nullptr ? engine->getMonitorMusicLevel() : 0.0));
    put (state, "autoPlay", autoPlayButton.getToggleState());
    put (state, "dirty", mixChanged);
    put (state, "ml", round2 (engine != nullptr ? engine->getOutputLevel() : 0.0));

    if (context.library != nullptr && showId.isNotEmpty())
        if (const auto* show = context.library->findShow (showId))
            put (state, "show", show->name);

    put (state, "idx", currentIndex);
    put (state, "total", total);

    if (juce::isPositiveAndBelow (currentIndex, total))
        put (state, "block", entries[(size_t) currentIndex].blockName);

    if (const auto* song = currentSong())
    {
        auto object = newObject();
        put (object, "id", song->id);
        put (object, "title", song->title);
        put (object, "artist", song->artist);
        put (object, "bpm", bpmText (song->bpm));
        put (object, "ts", song->getTimeSignatureText());
        put (object, "key", song->key);
        put (state, "song", object);

        const int current = currentMarkerIndex (*song);
        put (state, "marker", current >= 0 ? song->markers[(size_t) current].text : juce::String());

        juce::Array<juce::var> tracks, levels;

        for (int t = 0; t < (int) song->tracks.size(); ++t)
        {
            const auto& track = song->tracks[(size_t) t];
            auto object2 = newObject();
            put (object2, "n", track.name);
            put (object2, "c", colourText (getCategoryColour (track.instrument)));
            put (object2, "v", round2 (track.volume));
            // Made from the unrounded volume: 0.004 is sent as 0 in "v", but its text still reads
            // -48.0 dB.
            put (object2, "d", faderDbText (track.volume));
            put (object2, "m", track.mute);
            put (object2, "s", track.solo);

            // Starts false for a track without sub-tracks, as an empty list would otherwise pass
            // for one whose sub-tracks are all on the monitor. One sub-track that is not is enough
            // to clear it.
            bool allMonitor = ! track.subs.empty();
            juce::Array<juce::var> subs;

            for (int s = 0; s < (int) track.subs.size(); ++s)
            {
                const auto& sub = track.subs[(size_t) s];
                allMonitor = allMonitor && sub.monitor;
                auto subObject = newObject();
                put (subObject, "n", sub.name);
                put (subObject, "v", round2 (sub.volume));
                put (subObject, "d", faderDbText (sub.volume));
                put (subObject, "m", sub.mute);
                put (subObject, "s", sub.solo);
                put (subObject, "f", sub.monitor);
                put (subObject, "l", round2 (engine != nullptr ? engine->getSubLevel (t, s) : 0.0));
                subs.add (subObject);
            }

            put (object2, "f", allMonitor);
            put (object2, "subs", subs);
            tracks.add (object2);
            // Added in the same pass as the track, so entry t of "lv" belongs to entry t of
            // "tracks".
            levels.add (round2 (engine != nullptr ? engine->getTrackLevel (t) : 0.0));
        }

        put (state, "tracks", tracks);
        put (state, "lv", levels);
    }

    const int next = getNextIndex();

    if (const auto* nextSong = songOfEntry (next))
    {
        auto object = newObject();
        put (object, "title", nextSong->title);
        put (object, "artist", nextSong->artist);
        // True only while a next entry has been chosen explicitly, so a phone can tell it from one
        // that merely follows in order.
        put (object, "cued", chosenNextIndex >= 0);
        put (state, "next", object);
    }

    // The short form of the queue leaves out the ids, keys and notes that the band state carries.
    put (state, "queue", buildQueue (false));
    return state;
}

} // namespace tra
