// Song records: reading rules (ids, defaults, clamping, dropping, sorting, tempo migration)
// and the JSON form written back.
#include "trilhora/model/Helpers.h"
#include "trilhora/model/Song.h"

#include "ModelTestSupport.h"

#include <gtest/gtest.h>

namespace
{
juce::var parse (const char* json)
{
    auto value = juce::JSON::parse (juce::String::fromUTF8 (json));
    // Malformed JSON parses to a void var, which the readers would turn into plain defaults.
    // Without this check a typing slip in a literal could pass for a reading rule.
    EXPECT_FALSE (value.isVoid()) << json;
    return value;
}

bool isNewStyleId (const juce::String& id)
{
    // In a UUID written without dashes, index 12 holds the version digit, which is 4 for random
    // ones.
    return id.length() == 32 && id.containsOnly ("0123456789abcdef") && id[12] == '4';
}

} // namespace

TEST (ModelSongJson, EmptyObjectGivesDefaultsAndNewId)
{
    const auto song = tra::Song::fromVar (parse ("{}"));

    EXPECT_TRUE (isNewStyleId (song.id)) << song.id;
    EXPECT_TRUE (song.title.isEmpty() && song.artist.isEmpty() && song.lyrics.isEmpty());
    // The object carries no bpmChecked flag, but there is also no sub whose name could give
    // another tempo, so the default stays.
    EXPECT_EQ (song.bpm, 120.0);
    EXPECT_EQ (song.beatsPerBar, 4);
    EXPECT_EQ (song.beatUnit, 4);
    EXPECT_EQ (song.getTimeSignatureText(), "4/4");
    EXPECT_EQ (song.clickOffsetMs, 0.0);
    EXPECT_EQ (song.durationSec, 0.0);
    EXPECT_TRUE (song.tracks.empty());
    EXPECT_TRUE (song.markers.empty());
    EXPECT_FALSE (song.created);

    // Not an object at all: the same defaults.
    const auto fromNumber = tra::Song::fromVar (juce::var (5));
    EXPECT_TRUE (isNewStyleId (fromNumber.id));
    EXPECT_EQ (fromNumber.bpm, 120.0);
}

TEST (ModelSongJson, MissingIdsAreCreatedAndPresentOnesKept)
{
    // The first sub has an empty id, which counts as missing. Its region has a start and an end
    // because a region without length would be dropped before its id could be checked.
    const auto song = tra::Song::fromVar (parse (R"({
        "id": "keep-me", "bpmChecked": true,
        "tracks": [ { "subs": [ { "id": "", "regions": [ { "start": 1, "end": 2 } ] } ] },
                    { "id": "t2", "subs": [ { "id": "s2" } ] } ],
        "markers": [ { "text": "Intro" }, { "id": "m2", "time": 1 } ] })"));

    EXPECT_EQ (song.id, "keep-me");
    ASSERT_EQ (song.tracks.size(), 2u);
    EXPECT_TRUE (isNewStyleId (song.tracks[0].id));
    EXPECT_TRUE (isNewStyleId (song.tracks[0].subs[0].id));
    EXPECT_TRUE (isNewStyleId (song.tracks[0].subs[0].regions.at (0).id));
    EXPECT_EQ (song.tracks[1].id, "t2");
    EXPECT_EQ (song.tracks[1].subs[0].id, "s2");
    // Markers are sorted by time. The one without a time reads as 0 and the other lies at 1, so
    // the file order survives and the indexes hold.
    EXPECT_TRUE (isNewStyleId (song.markers[0].id));
    EXPECT_EQ (song.markers[1].id, "m2");
}

TEST (ModelSongJson, MarkersAreClampedAndSortedStably)
{
    const auto song = tra::Song::fromVar (parse (R"({ "bpmChecked": true, "markers": [
        { "id": "a", "time": 30 }, { "id": "b", "time": 10 }, { "id": "c", "time": 10 },
        { "id": "neg", "time": -2.5 }, { "id": "text", "time": "abc" } ] })"));

    juce::StringArray order;

    // The id shows the order and the whole seconds show the clamping: without it, the marker at
    // -2.5 would be listed as neg@-2.
    for (const auto& marker : song.markers)
        order.add (marker.id + "@" + juce::String ((int) marker.time));

    // "abc" converts to 0 like any numeric text; -2.5 is clamped to 0; equal times keep file order.
    EXPECT_EQ (order.joinIntoString (" "), "neg@0 text@0 b@10 c@10 a@30");
}

TEST (ModelSongJson, RegionsWithoutLengthAreDroppedAndDefaultsApplied)
{
    // Four entries, one survivor: a length of 0, a length of -1 and a text entry are dropped. A
    // show's blocks follow another rule, where an entry that is not an object is kept with
    // defaults.
    const auto sub = tra::Sub::fromVar (parse (R"({ "name": "Baixo", "regions": [
        { "id": "equal", "start": 12.0, "end": 12.0 },
        { "id": "reversed", "start": 5, "end": 4 },
        "not an object",
        { "id": "ok", "start": 3, "end": 4 } ] })"));

    // Asserted, not just expected, because the lines below index the first region.
    ASSERT_EQ (sub.regions.size(), 1u);
    EXPECT_EQ (sub.regions[0].id, "ok");
    // The surviving region names neither gain nor fade, so 3 and 80 are the reader's defaults.
    EXPECT_EQ (sub.regions[0].gainDb, 3.0f);
    EXPECT_EQ (sub.regions[0].fadeMs, 80.0);
    EXPECT_EQ (sub.volume, 1.0f);
    EXPECT_FALSE (sub.monitor);
}

TEST (ModelSongJson, MonitorDefaultsFromTheSubName)
{
    struct Case
    {
        const char* json;
        bool monitor;
    };
    // The name decides only when the monitor key is absent: a stored false wins over "Click", and
    // a stored true wins over "Baixo".
    const Case cases[] = {
        { R"({ "name": "Click" })", true },
        { R"({ "name": "Click", "monitor": false })", false },
        { R"({ "name": "Guia Voz" })", true },
        { R"({ "name": "Baixo" })", false },
        { R"({ "name": "Baixo", "monitor": true })", true },
    };

    for (const auto& c : cases)
    {
        // Adds the case's JSON to a failure message, which would otherwise not tell which row
        // failed.
        SCOPED_TRACE (c.json);
        EXPECT_EQ (tra::Sub::fromVar (parse (c.json)).monitor, c.monitor);
    }
}

TEST (ModelSongJson, TempoMigrationOnlyForUncheckedDefaultTempo)
{
    // The sub's name is the only place 95 can come from, as its file is empty.
    const char* subs = R"("tracks": [ { "subs": [ { "name": "Click 95bpm", "file": "" } ] } ])";

    // head is pasted in as raw JSON members, so each case can set or leave out the tempo and the
    // flag while the track stays the same.
    auto read = [subs] (const juce::String& head)
    {
        return tra::Song::fromVar (juce::JSON::parse ("{ " + head + ", " + subs + " }"));
    };

    EXPECT_EQ (read ("\"bpm\": 120").bpm, 95.0);
    // Only a tempo of exactly 120 is replaced; 120.5 counts as chosen and stays.
    EXPECT_EQ (read ("\"bpm\": 120.5").bpm, 120.5);
    EXPECT_EQ (read ("\"bpm\": 120, \"bpmChecked\": true").bpm, 120.0);
    EXPECT_EQ (read ("\"bpm\": 120, \"bpmChecked\": false").bpm, 120.0); // any value counts as present
    EXPECT_EQ (read ("\"title\": \"x\"").bpm, 95.0);                     // absent tempo is the default 120

    // Written songs always carry the flag, so a round trip never changes the tempo.
    auto song = read ("\"bpm\": 120, \"bpmChecked\": true");
    // The written song still holds the sub named "Click 95bpm" and a tempo of 120, so without the
    // flag the next reading would turn 120 into 95.
    const auto written = tra::Song::toVar (song);
    EXPECT_TRUE ((bool) written["bpmChecked"]);
    EXPECT_EQ (tra::Song::fromVar (written).bpm, 120.0);
}

TEST (ModelSongJson, WrittenKeysAndOptionalKeys)
{
    tra::Song song;
    song.id = "s";
    tra::Track track;
    track.id = "t";
    // A default sub is enough here, as only the key names are looked at.
    track.subs.push_back ({});
    song.tracks.push_back (track);

    tra::Marker marker;
    marker.id = "m";
    marker.lyrics = "   ";
    marker.chords = "   ";
    marker.partChords = " \t";
    song.markers.push_back (marker);

    auto written = tra::Song::toVar (song);
    // The joined list checks names and order together. created is missing because it is false.
    EXPECT_EQ (tra::test::keysOf (written).joinIntoString (","),
               "id,title,artist,style,producer,key,notes,lyrics,bpm,beatsPerBar,beatUnit,clickOffsetMs,durationSec,bpmChecked,tracks,markers");
    // midi and plugin are empty and leave no key; expanded has none at all.
    EXPECT_EQ (tra::test::keysOf (written["tracks"][0]).joinIntoString (","), "id,name,instrument,volume,mute,solo,subs");
    EXPECT_EQ (tra::test::keysOf (written["tracks"][0]["subs"][0]).joinIntoString (","), "id,name,file,volume,mute,solo,monitor,regions");
    // The marker's chords and partChords hold only blanks and are left out, while the equally
    // blank lyrics are kept.
    EXPECT_EQ (tra::test::keysOf (written["markers"][0]).joinIntoString (","), "id,text,time,lyrics");
    // The tempo is a whole number and the volume a float, yet both must be stored as doubles,
    // while the beats stay an int.
    EXPECT_TRUE (written["bpm"].isDouble());
    EXPECT_TRUE (written["beatsPerBar"].isInt());
    EXPECT_TRUE (written["tracks"][0]["volume"].isDouble());

    song.created = true;
    song.tracks[0].midi = "/x/a.mid";
    song.tracks[0].plugin = "/x/b.vst3";
    written = tra::Song::toVar (song);
    EXPECT_TRUE (written.getDynamicObject()->hasProperty ("created"));
    EXPECT_TRUE ((bool) written["created"]);
    // midi and plugin come after subs, so filling them does not move the other keys.
    EXPECT_EQ (tra::test::keysOf (written["tracks"][0]).joinIntoString (","), "id,name,instrument,volume,mute,solo,subs,midi,plugin");

    // Blank chords are not written and read back empty; blank lyrics stay as they are.
    const auto back = tra::Song::fromVar (written);
    EXPECT_TRUE (back.markers[0].chords.isEmpty());
    EXPECT_EQ (back.markers[0].lyrics, "   ");
}

TEST (ModelSongJson, RoundTripThroughTextKeepsEverything)
{
    tra::Song song;
    song.id = tra::createUniqueId();
    // The quotes and the line break make the title depend on escaping in both directions, and the
    // accents on the character encoding.
    song.title = juce::String::fromUTF8 (u8"Coração \"Valente\"\nlinha 2");
    song.artist = "Banda";
    song.key = "G";
    // 87.25, like the other times in this song, has an exact binary form, so plain equality is a
    // fair check after the trip through text.
    song.bpm = 87.25;
    song.beatsPerBar = 7;
    song.beatUnit = 8;
    song.clickOffsetMs = 12.5;
    song.durationSec = 201.75;
    song.created = true;

    tra::Track track;
    track.id = "t";
    track.name = "Baixo";
    track.instrument = "Baixo";
    // 0.8 has no exact binary form. The float is widened to a double, printed, parsed and narrowed
    // again, and must come back as the very same float.
    track.volume = 0.8f;
    track.mute = true;
    // Set against its default so that the check below can tell a field that is not stored from one
    // that is.
    track.expanded = true;

    tra::Sub sub;
    sub.id = "s";
    sub.name = "Baixo 1";
    sub.file = "/musica/Baixo 1.wav";
    sub.volume = 0.3f;
    sub.solo = true;
    // The values differ from the defaults 3 and 80 for gain and fade, so a lost key would show.
    sub.regions.push_back ({ "r", "Solo", 1.5, 9.25, 4.7f, 120.0 });
    track.subs.push_back (sub);
    song.tracks.push_back (track);
    song.markers.push_back ({ "m", juce::String::fromUTF8 (u8"Refrão"), 30.5, "La la", "G D", "" });

    // Goes through real text, not just the var tree, so printing and parsing are part of the trip.
    const auto text = juce::JSON::toString (tra::Song::toVar (song));
    const auto back = tra::Song::fromVar (juce::JSON::parse (text));

    EXPECT_EQ (back.title, song.title);
    EXPECT_EQ (back.bpm, 87.25);
    EXPECT_EQ (back.getTimeSignatureText(), "7/8");
    EXPECT_EQ (back.clickOffsetMs, 12.5);
    EXPECT_EQ (back.durationSec, 201.75);
    EXPECT_TRUE (back.created);
    // Guards the indexing of tracks[0] in the checks that follow.
    ASSERT_EQ (back.tracks.size(), 1u);
    EXPECT_FALSE (back.tracks[0].expanded); // never stored
    EXPECT_TRUE (back.tracks[0].mute);
    EXPECT_EQ (back.tracks[0].volume, 0.8f);
    EXPECT_EQ (back.tracks[0].subs[0].volume, 0.3f);
    EXPECT_TRUE (back.tracks[0].subs[0].solo);
    EXPECT_EQ (back.tracks[0].subs[0].file, sub.file);
    ASSERT_EQ (back.tracks[0].subs[0].regions.size(), 1u);
    EXPECT_EQ (back.tracks[0].subs[0].regions[0].gainDb, 4.7f);
    EXPECT_EQ (back.tracks[0].subs[0].regions[0].end, 9.25);
    EXPECT_EQ (back.tracks[0].subs[0].regions[0].fadeMs, 120.0);
    EXPECT_EQ (back.markers[0].text, song.markers[0].text);
    EXPECT_EQ (back.markers[0].chords, "G D");
    EXPECT_EQ (back.countSubs(), 1);
}

TEST (ModelSongJson, StringPropertyConvertsScalarsOnly)
{
    const auto object = parse (R"({ "s": "texto", "n": 7, "d": 1.5, "b": true, "o": {}, "a": [1] })");

    EXPECT_EQ (tra::getStringProperty (object, "s"), "texto");
    EXPECT_EQ (tra::getStringProperty (object, "n"), "7");
    EXPECT_EQ (tra::getStringProperty (object, "d"), "1.5");
    // Only asks for some text, leaving open how a boolean is spelled.
    EXPECT_TRUE (tra::getStringProperty (object, "b").isNotEmpty());
    EXPECT_TRUE (tra::getStringProperty (object, "missing").isEmpty());
    // A plain text var has no properties, so the result is empty even though the var's own text
    // equals the name asked for.
    EXPECT_TRUE (tra::getStringProperty (juce::var ("s"), "s").isEmpty());
    // Objects and arrays have no single text value, so they read as empty, just like a missing
    // property.
    EXPECT_TRUE (tra::getStringProperty (object, "o").isEmpty());
    EXPECT_TRUE (tra::getStringProperty (object, "a").isEmpty());
}
