// The phones' commands on the stage and the two state documents they read back.
#include "LiveTestSupport.h"

#include "trilhora/live/LyricsView.h"
#include "trilhora/ui/SettingsKeys.h"

namespace tra::test
{

namespace
{
// Text that is not valid JSON comes back as an empty var, so a typo in a command below would reach
// the screen as a void value and be ignored, not reported here.
juce::var parse (const juce::String& json)
{
    return juce::JSON::parse (json);
}

/** The document as juce::JSON writes it on one line, read back and rewritten by python3's json
    (which keeps the key order). */
juce::String throughPython (const juce::var& document)
{
    TempFolder folder;
    auto file = folder / "state.json";
    file.replaceWithText (juce::JSON::toString (document, true));
    return runTool ({ systemPython(), "-c", "import json,sys; print(json.dumps(json.load(open(sys.argv[1])), separators=(',',':'), ensure_ascii=False))", file.getFullPathName() })
        .trim();
}

// A stage with three four-second songs in library order and "a" loaded at entry 0. The first track
// of "a" has two sub-tracks, so a command's "s" can name index 1 as well as 0.
struct CommandRig : StageRig
{
    CommandRig()
    {
        // The reference is used up before the next addSong, because growing the library's song
        // list may move the songs.
        auto& song = addSong ("a", "A", 4.0);
        Sub second;
        second.id = "a-sub2";
        second.name = "Guia";
        // The second sub-track plays the first one's file, so no further WAV has to be written.
        second.file = song.tracks[0].subs[0].file;
        song.tracks[0].subs.push_back (second);
        addSong ("b", "B", 4.0);
        addSong ("c", "C", 4.0);
        open().openShow ({}, 0);
        // Set after open(), which leaves the engine at one bar by default. With a count-in, a
        // "play" command would start counting instead of playing at once.
        engine.setCountInBars (0);
    }

    // Looks the song up again on each call, so no reference is held while commands change or save
    // the library. Song "a" has to exist, since the pointer is not tested.
    Track& track() { return library.findSong ("a")->tracks[0]; }
    // Hands the parsed command straight to the screen, with no server or socket between them.
    void send (const juce::String& json) { screen->applyRemoteCommand (parse (json)); }
};
} // namespace

// The table checks commands for one track, each on a fresh stage. The second half sends sub-track
// commands to one stage and then follows them into the saved library file.
TEST (LiveCommands, MixCommands)
{
    struct Case
    {
        const char* json;
        float volume;
        // "marked" is true when the command counts as a change to the mix. A marked mix shows " *"
        // on the save button; an ignored command has to leave volume, mute and mark alone.
        bool mute, marked;
    };

    // Each case starts from volume 1, mute on, nothing marked.
    const Case cases[] = {
        { R"({"c":"vol","t":0,"v":2})", 1.5f, true, true },
        { R"({"c":"vol","t":0,"v":-1})", 0.0f, true, true },
        { R"({"c":"mute","t":0})", 1.0f, false, true },
        { R"({"c":"vol","t":99,"v":0.5})", 1.0f, true, false },
        { R"({"c":"vol","t":4294967296,"v":0})", 1.0f, true, false }, // would wrap to track 0
        { R"({"c":"vol","t":-4294967296,"v":0})", 1.0f, true, false },
        { R"({"c":"vol","t":"0","v":0})", 0.0f, true, true },
        { R"({"c":"VOL","t":0,"v":0})", 1.0f, true, false },
        { R"({"c":"vol","t":0,"v":0.5,"_role":"admin","_device":"x","_name":"Ana"})", 0.5f, true, true },
        { R"([1,2])", 1.0f, true, false },
    };

    // Volumes are clamped to 0..1.5, so 2 gives 1.5 and -1 gives 0. 4294967296 is 2^32, whose low
    // 32 bits are 0, so the index has to be range-checked before it is narrowed. The text "0"
    // passes as track 0, "VOL" matches no command, extra keys are ignored, and an array is no
    // command.
    for (const auto& c : cases)
    {
        CommandRig rig;
        // Written directly into the song, so it does not mark the mix. Starting muted lets the
        // "mute" command, which carries no "on", show that it toggles: true becomes false.
        rig.track().mute = true;
        rig.send (c.json);
        EXPECT_FLOAT_EQ (rig.track().volume, c.volume) << c.json;
        EXPECT_EQ (rig.track().mute, c.mute) << c.json;
        EXPECT_EQ (rig.screen->mixChanged, c.marked) << c.json;
        EXPECT_EQ (rig.screen->saveMixButton.getButtonText(), c.marked ? "Salvar mix no preset *" : "Salvar mix no preset") << c.json;

        if (c.marked)
        {
            EXPECT_FLOAT_EQ ((float) rig.screen->strips[0]->fader.getValue(), c.volume) << c.json;
        }
    }

    CommandRig rig;
    // Index 1 is "a-sub2". Index 5 is past the two sub-tracks, so the solo command has to be
    // dropped, not moved to the last one.
    rig.send (R"({"c":"subMon","t":0,"s":1,"on":true})");
    rig.send (R"({"c":"subVol","t":0,"s":1,"v":0.25})");
    rig.send (R"({"c":"subSolo","t":0,"s":5,"on":true})");
    EXPECT_TRUE (rig.track().subs[1].monitor);
    EXPECT_FLOAT_EQ (rig.track().subs[1].volume, 0.25f);
    EXPECT_FALSE (rig.track().subs[1].solo);

    rig.send (R"({"c":"saveMix"})");
    EXPECT_FALSE (rig.screen->mixChanged);
    // jq reads the file on disk, so this shows that saving went past memory. 0.25 has an exact
    // binary form, which allows an exact text comparison.
    EXPECT_EQ (runTool ({ "jq", "-r", ".songs[0].tracks[0].subs[1].volume", rig.library.file.getFullPathName() }).trim(), "0.25");
}

TEST (LiveCommands, AMixChangedBeforeOtherLoadsStaysMarkedUntilSaved)
{
    // A phone sets a fader of the first song, the next song is loaded, then the first again:
    // the stage shows the changed fader, so the mix is still unsaved, also while another song
    // is loaded, and saving then stores it.
    CommandRig rig;
    const auto file = rig.library.file.getFullPathName();
    rig.send (R"({"c":"vol","t":0,"v":0.11})");

    // The moves visit entries 1, 0 and 1, so the fader check inside the loop runs in the second
    // round, when "a" is loaded again and its strips show the library's 0.11.
    for (const auto* move : { R"({"c":"next"})", R"({"c":"prev"})", R"({"c":"next"})" })
    {
        rig.send (move);
        EXPECT_TRUE (rig.screen->mixChanged) << move;
        EXPECT_TRUE ((bool) rig.screen->getControlState()["dirty"]) << move;
        EXPECT_EQ (rig.screen->saveMixButton.getButtonText(), "Salvar mix no preset *") << move;

        if (rig.screen->currentIndex == 0)
        {
            EXPECT_FLOAT_EQ ((float) rig.screen->strips[0]->fader.getValue(), 0.11f);
        }
    }

    ASSERT_EQ (rig.screen->currentIndex, 1); // the other song is loaded
    rig.send (R"({"c":"saveMix"})");
    EXPECT_FALSE (rig.screen->mixChanged);
    EXPECT_EQ (rig.screen->saveMixButton.getButtonText(), "Salvar mix no preset");
    // 0.11 has no exact float form, so the file may hold a number such as 0.1099999994. Times 100
    // and rounded it is 11 either way.
    EXPECT_EQ (runTool ({ "jq", "-r", ".songs[0].tracks[0].volume * 100 | round", file }).trim(), "11");
}

// Uses the plain StageRig, which has no songs, so track 0 does not exist and "play" has nothing to
// start. Both commands have to return without touching mix or engine.
TEST (LiveCommands, NothingLoadedChangesNothing)
{
    StageRig rig;
    auto& screen = rig.open();
    screen.applyRemoteCommand (parse (R"({"c":"vol","t":0,"v":1})"));
    screen.applyRemoteCommand (parse (R"({"c":"play"})"));
    EXPECT_FALSE (screen.mixChanged);
    EXPECT_FALSE (rig.engine.isPlaying());
}

TEST (LiveCommands, TransportAndSetListCommands)
{
    CommandRig rig;
    // Command names are case-sensitive, so "PLAY" is unknown and the engine stays stopped.
    rig.send (R"({"c":"PLAY"})");
    EXPECT_FALSE (rig.engine.isPlaying());

    rig.send (R"({"c":"play"})");
    EXPECT_TRUE (rig.engine.isPlaying());

    // While a song plays, "load" does not switch; it stores the entry as the chosen next one.
    // Sending the same entry twice keeps the choice at 2, so a repeated tap does not undo it.
    rig.send (R"({"c":"load","i":2})");
    EXPECT_EQ (rig.screen->chosenNextIndex, 2);
    rig.send (R"({"c":"load","i":0})"); // the current entry clears the choice
    EXPECT_EQ (rig.screen->chosenNextIndex, -1);
    rig.send (R"({"c":"load","i":2})");
    rig.send (R"({"c":"load","i":2})");
    EXPECT_EQ (rig.screen->chosenNextIndex, 2);

    rig.send (R"({"c":"play"})"); // toggles off without rewinding
    // Renders a little audio so that the engine gets past the pause before its state is read.
    rig.render (0.02);
    EXPECT_FALSE (rig.engine.isPlaying());

    rig.send (R"({"c":"load","i":2})"); // stopped: loads
    EXPECT_EQ (rig.screen->currentIndex, 2);
    EXPECT_EQ (rig.engine.getSongId(), "c");

    // During the count-in "play" stops it and leaves the position alone.
    rig.engine.setCountInBars (1);
    rig.send (R"({"c":"play"})");
    ASSERT_TRUE (rig.engine.isCountingIn());
    rig.send (R"({"c":"play"})");
    EXPECT_FALSE (rig.engine.isCountingIn());
    EXPECT_FALSE (rig.engine.isPlaying());
    // Checks that no beat of the interrupted count-in remains current.
    EXPECT_EQ (rig.engine.getBeatIndex(), -1);

    // The position is still at the start, so "prev" steps from entry 2 to 1. Later in a song it
    // would rewind instead.
    rig.send (R"({"c":"prev"})");
    EXPECT_EQ (rig.screen->currentIndex, 1);
    rig.send (R"({"c":"next"})");
    EXPECT_EQ (rig.screen->currentIndex, 2);
}

// The text in "d" and "masterDb" is made from the full gain, while "v" is rounded to two decimals.
// A phone that worked out its own text from "v" would disagree with the stage.
TEST (LiveCommands, TheStageAndThePhoneShowOneDecibelText)
{
    // 0.3055 is -10.3 dB; the rounded gain the phone gets (0.31) would read -10.2 dB.
    CommandRig rig;
    rig.send (R"({"c":"vol","t":0,"v":0.3055})");
    rig.send (R"({"c":"subVol","t":0,"s":1,"v":0.3055})");
    rig.send (R"({"c":"master","v":0.3055})");
    const auto control = rig.screen->getControlState();
    EXPECT_EQ (rig.screen->strips[0]->dbLabel.getText(), "-10.3 dB");
    EXPECT_EQ (rig.screen->masterStrip->dbLabel.getText(), "-10.3 dB");
    EXPECT_EQ (control["tracks"][0]["d"].toString(), "-10.3 dB");
    EXPECT_EQ (control["tracks"][0]["subs"][1]["d"].toString(), "-10.3 dB");
    // The first sub-track got no command, so it still reads unity gain; the sub-track command
    // reached index 1 alone.
    EXPECT_EQ (control["tracks"][0]["subs"][0]["d"].toString(), "0.0 dB");
    EXPECT_EQ (control["masterDb"].toString(), "-10.3 dB");
    EXPECT_EQ ((double) control["tracks"][0]["v"], 0.31);
}

// Levels travel from the rendered audio through timerCallback() to the strips and then into the
// "lv" and "l" values. Both ways of halting have to bring that whole path back to zero.
TEST (LiveCommands, MetersFallToZeroAfterPauseAndStop)
{
    for (const char* how : { "pause", "stop" })
    {
        SCOPED_TRACE (how);
        CommandRig rig;
        auto& screen = *rig.screen;
        rig.engine.play();
        rig.render (0.2);
        screen.timerCallback();
        // These two must hold first: had the meters never risen, the zero checks further down
        // would pass without testing the fall.
        ASSERT_GT (screen.strips[0]->level, 0.01f);
        ASSERT_GT ((double) screen.getControlState()["lv"][0], 0.0);

        if (juce::String (how) == "pause")
            rig.engine.pause();
        else
            rig.engine.stop();

        rig.render (0.05);

        // The meters sink over several timer ticks, so the timer is called by hand 100 times
        // instead of waiting. The comparison is with exactly 0, so the fall has to end there, not
        // just come close.
        for (int i = 0; i < 100; ++i)
            screen.timerCallback();

        for (auto* strip : screen.strips)
            EXPECT_EQ (strip->level, 0.0f) << strip->name;

        const auto control = screen.getControlState();
        EXPECT_EQ ((double) control["lv"][0], 0.0);
        EXPECT_EQ ((double) control["tracks"][0]["subs"][0]["l"], 0.0);
        EXPECT_EQ ((double) control["tracks"][0]["subs"][1]["l"], 0.0);
    }
}

// Each command has to reach the engine or a control and, where it is a preference, the user
// settings too.
TEST (LiveCommands, ClickMasterAndMonitorCommands)
{
    CommandRig rig;
    auto& user = rig.settings.user();

    rig.send (R"({"c":"click","on":false})");
    EXPECT_FALSE (rig.engine.isClickEnabled());
    // The default passed to the getter is the opposite of the expected value, here and in the
    // reads below, so a setting that was never stored makes the check fail.
    EXPECT_FALSE (user.getBoolValue (settingsKeys::clickEnabled, true));

    rig.send (R"({"c":"clickVol","v":0.4})");
    EXPECT_FLOAT_EQ (rig.engine.getClickGain(), 0.4f);
    // The tolerance covers the step between float and double: 0.4 as a float is about 0.400000006.
    EXPECT_NEAR (user.getDoubleValue (settingsKeys::clickVolume, 0.0), 0.4, 1.0e-6);

    rig.send (R"({"c":"autoPlay","on":false})");
    EXPECT_FALSE (user.getBoolValue (settingsKeys::autoPlayNext, true));
    EXPECT_EQ (rig.screen->autoPlayButton.getButtonText(), juce::String::fromUTF8 (u8"Tocar em seguida: NÃO"));

    rig.send (R"({"c":"master","v":0.7})");
    EXPECT_FLOAT_EQ (rig.engine.getMasterGain(), 0.7f);
    EXPECT_NEAR (rig.screen->masterStrip->fader.getValue(), 0.7, 1.0e-6);

    rig.send (R"({"c":"masterMute","on":true})");
    // Muting the master sets the engine's gain to 0 and lights the strip's button; the command
    // carries "on", so it sets a state and does not toggle.
    EXPECT_FLOAT_EQ (rig.engine.getMasterGain(), 0.0f);
    EXPECT_TRUE (rig.screen->masterStrip->muteButton.getToggleState());
    rig.send (R"({"c":"masterMute","on":false})"); // back to 0 dB, not to 0.7
    EXPECT_FLOAT_EQ (rig.engine.getMasterGain(), 1.0f);
    EXPECT_FALSE (rig.screen->masterStrip->muteButton.getToggleState());

    rig.send (R"({"c":"monMusic","v":2})");
    // Clamped like a track volume: 2 becomes 1.5, and the clamped value is what gets stored.
    EXPECT_FLOAT_EQ (rig.engine.getMonitorMusicLevel(), 1.5f);
    EXPECT_DOUBLE_EQ (user.getDoubleValue (settingsKeys::monitorMusic, 0.0), 1.5);
}

//==============================================================================
TEST (LiveStateDocuments, EmptyStage)
{
    StageRig rig;
    auto& screen = rig.open();

    // Comparing the whole text fixes key order and number types too: "pos" and "len" are written
    // 0, not 0.0. With nothing loaded, "song", "marker" and "next" are absent rather than null.
    EXPECT_EQ (throughPython (screen.getBandState()), R"({"on":true,"playing":false,"pos":0,"len":0,"idx":-1,"total":0,"queue":[]})");

    const auto control = screen.getControlState();
    // A var that holds no object gives a null pointer here, and the ASSERT stops the test before
    // it is used.
    auto* object = control.getDynamicObject();
    ASSERT_NE (object, nullptr);

    juce::StringArray keys;

    for (const auto& p : object->getProperties())
        keys.add (p.name.toString());

    // The joined names check both which keys exist and their order. Song-bound keys such as
    // "tracks" and "lv" are missing on an empty stage.
    EXPECT_EQ (keys.joinIntoString (","), "on,playing,countIn,pos,len,beat,bpb,click,clickVol,master,masterDb,masterMute,monMusic,autoPlay,dirty,ml,idx,total,queue");
    EXPECT_EQ ((int) control["idx"], -1);
    EXPECT_EQ (control["queue"].size(), 0);
}

// One show is read at several positions and after changes to the library, so that marker counting,
// the queue and the optional keys are seen in each state.
TEST (LiveStateDocuments, SongMarkersQueueAndTracks)
{
    StageRig rig;
    auto& a = rig.addSong ("a", "Primeira", 12.0);
    a.bpm = 92.5;
    a.key = "G";
    a.notes = "Intro 2x";
    a.tracks[0].instrument = "Baixo";
    // "Refrão" and "REFRÃO" differ in case but count as the same part, which makes the third
    // marker the second chorus. "Ponte" has no text at all, and the last marker's part chords are
    // blanks.
    a.markers = { { "m1", juce::String::fromUTF8 (u8"Refrão"), 2.0, "LA LA", "G  D", {} },
                  { "m2", "Ponte", 5.0, {}, {}, {} },
                  { "m3", juce::String::fromUTF8 (u8"REFRÃO"), 10.0, "LA", {}, "  " } };
    // A track without sub-tracks and with an unknown instrument name, to reach the fallback colour
    // and the empty "subs" array.
    Track plain;
    plain.name = "Vazia";
    plain.instrument = "Instrumento desconhecido";
    a.tracks.push_back (plain);
    auto& b = rig.addSong ("b", "Segunda");
    b.bpm = 120.0;
    // The show names "c" before that song is added; it is there by the time openShow() builds the
    // entries.
    rig.addShow ("s", "Festa", { { "Abertura", { "a", "b", "c" } } });
    rig.addSong ("c", "Terceira");
    auto& screen = rig.open();
    screen.openShow ("s", 0);
    // "c" was added last, so pop_back() removes it. Its entry stays in the queue, where the title
    // becomes "?" and artist and key become empty.
    rig.library.songs.pop_back(); // "c" deleted after the set list was built

    // The third marker is at 10.0 and counts as reached 0.05 s early, so 9.95 is already the
    // second chorus: "markerN" is 2 and "partIdx" is 2, its index in "parts".
    rig.engine.seek (9.95);
    auto band = screen.getBandState();
    auto control = screen.getControlState();

    EXPECT_EQ (band["marker"].toString(), juce::String::fromUTF8 (u8"REFRÃO"));
    EXPECT_EQ ((int) band["markerN"], 2);
    EXPECT_EQ ((int) band["partIdx"], 2);
    EXPECT_EQ (band["song"]["bpm"].toString(), "92.5");
    EXPECT_EQ (band["song"]["ts"].toString(), "4/4");
    EXPECT_EQ (band["block"].toString(), "Abertura");
    EXPECT_EQ (band["show"]["name"].toString(), "Festa");
    EXPECT_EQ (band["next"]["title"].toString(), "Segunda");
    // "parts" has one element per marker, "Ponte" included, so that "partIdx" can index it
    // directly. Empty chords leave out the key instead of sending an empty string.
    ASSERT_EQ (band["parts"].size(), 3);
    EXPECT_EQ (band["parts"][0]["c"].toString(), "G  D");
    EXPECT_FALSE (band["parts"][1].hasProperty ("c"));
    EXPECT_FALSE (band["parts"][2].hasProperty ("pc")); // blank part chords are left out

    // "cur" marks the loaded entry and "nx" the one that follows; entries that are neither carry
    // no such key. "notes" appears for "a" alone because "b" has none.
    EXPECT_EQ (throughPython (band["queue"]),
               R"([{"id":"a","t":"Primeira","a":"Artista Primeira","k":"G","b":"Abertura","notes":"Intro 2x","cur":true},)"
               R"({"id":"b","t":"Segunda","a":"Artista Segunda","k":"","b":"Abertura","nx":true},)"
               R"({"id":"c","t":"?","a":"","k":"","b":"Abertura"}])");

    EXPECT_EQ (control["show"].toString(), "Festa");
    EXPECT_EQ (control["song"]["bpm"].toString(), "92.5");
    ASSERT_EQ (control["tracks"].size(), 2);
    EXPECT_EQ (control["tracks"][0]["c"].toString(), "#F59E0B");
    EXPECT_EQ (control["tracks"][1]["c"].toString(), "#64748B");
    // "v" is 1.0 because the gain is a double. The empty "subs" is still written, so a reader can
    // loop over it without testing for the key.
    EXPECT_EQ (throughPython (control["tracks"][1]), R"({"n":"Vazia","c":"#64748B","v":1.0,"d":"0.0 dB","m":false,"s":false,"f":false,"subs":[]})");
    EXPECT_EQ (control["lv"].size(), 2);
    EXPECT_FALSE ((bool) control["next"]["cued"]);
    // The control document's queue is leaner than the band's: no "id" and no "k".
    EXPECT_EQ (throughPython (control["queue"][2]), R"({"t":"?","a":"","b":"Abertura"})");

    // 9.9 is 0.1 s before the marker, outside the window, so the last one reached is "Ponte" at
    // 5.0, in its first occurrence.
    rig.engine.seek (9.9); // just before the second chorus's 0.05 s window
    EXPECT_EQ ((int) screen.getBandState()["markerN"], 1);
    EXPECT_EQ (screen.getControlState()["marker"].toString(), "Ponte");

    // The first marker is at 2.0, so at 0 no part has begun: empty name, count 0, index -1.
    rig.engine.seek (0.0);
    band = screen.getBandState();
    EXPECT_EQ (band["marker"].toString(), "");
    EXPECT_EQ ((int) band["markerN"], 0);
    EXPECT_EQ ((int) band["partIdx"], -1);

    // A chosen next: "nx" moves to it and "next" says it was chosen.
    rig.engine.setCountInBars (0);
    // The song has to be playing, since choosing an entry on a stopped stage loads it at once.
    rig.engine.play();
    screen.chooseEntry (2);
    // Puts "c" back at the end of the library after the choice was made, so entry 2 finds its song
    // again when the document is read.
    rig.library.songs.push_back ({});
    rig.library.songs.back().id = "c";
    rig.library.songs.back().title = "Terceira";
    control = screen.getControlState();
    EXPECT_TRUE ((bool) control["next"]["cued"]);
    EXPECT_TRUE ((bool) control["queue"][2]["nx"]);
    EXPECT_FALSE (control["queue"][1].hasProperty ("nx"));
    rig.engine.pause();

    // Looked up again, because removing and adding songs may have invalidated the earlier
    // reference.
    auto& song = *rig.library.findSong ("b");
    song.bpm = 120.0;
    screen.loadSongAt (1);
    // A whole tempo is written without decimals: 120.0 gives "120", while 92.5 kept its fraction.
    EXPECT_EQ (screen.getBandState()["song"]["bpm"].toString(), "120");
    EXPECT_FALSE (screen.getBandState().hasProperty ("parts")); // no lyrics or part chords anywhere
}

// Feeds the band document into a LyricsView, so a change in either the document or its reader
// shows up here.
TEST (LiveStateDocuments, LyricsMonitorFollowsEditedMarkers)
{
    StageRig rig;
    auto& a = rig.addSong ("a", "Primeira", 12.0);
    a.markers = { { "m1", "Verso", 1.0, "uma linha", {}, {} }, { "m2", juce::String::fromUTF8 (u8"Refrão"), 6.0, "LA LA", {}, {} } };
    rig.addShow ("s", "Festa", { { "Abertura", { "a" } } });
    auto& screen = rig.open();
    screen.openShow ("s", 0);
    TempSettings settings;
    LyricsView view (&settings.user());
    view.setSize (1200, 760);

    rig.engine.seek (7.0);
    view.setState (screen.getBandState(), {});
    // Each part takes one line more than its lyrics: two parts with one lyrics line each make 2 +
    // 2 = 4.
    ASSERT_EQ (view.getLines().size(), 4u);
    EXPECT_EQ (view.getCurrentPart(), 1);

    // The marker editor's result written into the song: new lyrics for one marker, a new marker.
    auto& song = *rig.library.findSong ("a");
    // The song is changed in the library without telling the screen, so the next band document has
    // to be built from the song as it is now and not from a copy made at loading.
    song.markers[1].lyrics = "LA LA\nOUTRA LINHA";
    song.markers.push_back ({ "m3", "Final", 9.0, "FIM", {}, {} });
    rig.engine.seek (10.0);
    view.setState (screen.getBandState(), {});
    // One more line in the second part and a new part of two lines: 4 + 1 + 2 = 7. The added line
    // therefore sits at index 4 and "FIM" at 6.
    ASSERT_EQ (view.getLines().size(), 7u);
    EXPECT_EQ (view.getLines()[4].text, "OUTRA LINHA");
    EXPECT_EQ (view.getLines()[6].text, "FIM");
    // 10.0 is past the new marker at 9.0, so the part index moves from 1 to 2.
    EXPECT_EQ (view.getCurrentPart(), 2);
}

} // namespace tra::test
