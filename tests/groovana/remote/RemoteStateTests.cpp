// The documents phones read (state and catalogue) and the commands they send, on a loop library
// in the test's own audio folder.
#include "RemoteFixture.h"

using namespace groovana;
using namespace groovana::test;

namespace
{
// Flattens "partes" into one line, so a whole button list is compared at once and a failure prints
// it in full. Each entry is slot, title, "[sub]" and type, with " vazio" added when the flag is
// set, as in "1 B [] levada vazio". "partes" has to be an array, because getArray() gives null for
// any other value.
juce::String partsText (const juce::var& state)
{
    juce::StringArray parts;

    for (auto& p : *state["partes"].getArray())
        parts.add (p["s"].toString() + " " + p["t"].toString() + " [" + p["sub"].toString() + "] " + p["tipo"].toString() + ((bool) p["vazio"] ? " vazio" : ""));

    return parts.joinIntoString (" | ");
}

// Writes a one-track MIDI file with a single hit on channel 10. It returns void because the ASSERT
// macros need that; a failed one ends only this helper, and the calling test runs on with the
// failure recorded.
void writeMidiPart (const juce::File& file)
{
    juce::MidiMessageSequence notes;
    notes.addEvent (juce::MidiMessage::noteOn (10, 36, (juce::uint8) 100), 0.0);
    notes.addEvent (juce::MidiMessage::noteOff (10, 36), 10.0);
    // Times are in ticks, at 480 to the quarter note. The end mark at 4 * 480 = 1920 makes the
    // track four beats long, although its only note ends at tick 10.
    notes.addEvent (juce::MidiMessage::endOfTrack(), 4 * 480.0);
    notes.updateMatchedPairs();
    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (480);
    midi.addTrack (notes);
    // The output stream doesn't create missing folders, so the loop's folder has to exist before
    // the file is opened.
    file.getParentDirectory().createDirectory();
    juce::FileOutputStream out (file);
    ASSERT_TRUE (out.openedOk());
    ASSERT_TRUE (midi.writeTo (out));
}
} // namespace

TEST (GroovanaRemoteState, WithoutALoop)
{
    RemoteFixture f (10);
    f.make();
    const auto state = f.state();
    ASSERT_TRUE (state.isObject());

    // The property set keeps insertion order, so joining the names pins the order of the fields as
    // well as their presence.
    const auto keys = [&]
    {
        juce::StringArray names;
        for (auto& p : state.getDynamicObject()->getProperties())
            names.add (p.name.toString());
        return names.joinIntoString (",");
    }();
    EXPECT_EQ (keys, "on,catV,id,nome,cat,tempo,tempoHost,compasso,metro,tocar,fase,slot,prox,sel,beat,len,grav,partes");

    EXPECT_TRUE ((bool) state["on"]);
    EXPECT_EQ (state["id"].toString(), "");
    EXPECT_EQ (state["nome"].toString(), "");
    EXPECT_EQ ((int) state["tocar"], -1);
    EXPECT_EQ (state["fase"].toString(), "parado");
    ASSERT_TRUE (state["partes"].isArray());
    EXPECT_EQ (state["partes"].size(), 0);
    EXPECT_FALSE (f.remote->getServer().getState().contains ("\n"));

    // Commands that need a loop do nothing, but still publish (a dropped tempo step publishes nothing).
    for (auto* command : { "{\"c\":\"press\",\"s\":1}", "{\"c\":\"metro\",\"on\":true}", "{\"c\":\"tocar\",\"v\":1}", "{\"c\":\"nada\"}" })
    {
        // The placeholder makes a new publish visible: without it, the state left by the previous
        // command would pass the check below.
        f.remote->getServer().setState ("{}");
        f.remote->handleCommand (juce::JSON::parse (command));
        EXPECT_TRUE (f.remote->getServer().getState().startsWith ("{\"on\":true")) << command;
        EXPECT_EQ (f.loops.getRhythm().name, "") << command;
    }

    // Same placeholder, opposite result: "{}" must still be there afterwards, which shows that
    // nothing was published.
    f.remote->getServer().setState ("{}");
    f.remote->handleCommand (juce::JSON::parse ("{\"c\":\"tempo\",\"d\":5}"));
    EXPECT_EQ (f.remote->getServer().getState(), "{}");
}

TEST (GroovanaRemoteState, PartButtonsByKindOfLoop)
{
    RemoteFixture f (11);
    auto& remote = f.make();

    const auto recorded = f.library.add (LoopLibrary::recorded ("Rock", "Balada"));

    // An external loop with three kinds of part: 1 has a trigger note, while 0 and 8 lose their
    // hits. That leaves no part with hits, hence the "tocar" of -1 expected further down.
    auto external = LoopLibrary::recorded ("Rock", "Teclado");
    external.externo = true;
    external.padroes[1].nota = 38;
    external.padroes[0].notas.clear();
    external.padroes[8].notas.clear();
    const auto externalId = f.library.add (external);

    const auto midiFolder = f.library.loopsRoot().getChildFile ("Rock").getChildFile ("Pop MIDI");
    // The file name decides the button: "Levada 3" goes to slot 2, and the text after " - "
    // becomes the subtitle, so "Levada 1 - Forte" gives "Levada 1" with "Forte".
    writeMidiPart (midiFolder.getChildFile ("Levada 1 - Forte.mid"));
    writeMidiPart (midiFolder.getChildFile ("Levada 3.mid"));
    writeMidiPart (midiFolder.getChildFile ("Final.mid"));

    f.loops.loadLoop (recorded);
    auto state = f.state();
    EXPECT_EQ (state["id"].toString(), "Rock/Balada.ritmo");
    // A recorded loop lists its empty parts too, marked "vazio", but slots 4 to 7 and 11 get no
    // button.
    EXPECT_EQ (partsText (state),
               "0 A [] levada | 1 B [] levada vazio | 2 C [] levada vazio | 3 D [] levada vazio | 8 V1 [] virada | "
               "9 V2 [] virada vazio | 10 V3 [] virada vazio | 12 Final [] final vazio");
    EXPECT_EQ ((int) state["tocar"], 0);

    // The play filter leaves the hits alone: "tocar" is shown while any part has hits.
    f.loops.setPlayFilter (1);
    EXPECT_EQ ((int) f.state()["tocar"], 1);

    f.loops.loadLoop (externalId);
    state = f.state();
    EXPECT_EQ ((int) state["tocar"], -1);
    // An external loop shows all 13 slots, 0 to 12, under full titles instead of the letters of a
    // recorded loop.
    ASSERT_EQ (state["partes"].size(), 13);
    EXPECT_EQ (state["partes"][1]["t"].toString(), "Levada 2");
    // Note 38 is D1 in the numbering where middle C, 60, is C3. Having a note is enough for the
    // part not to be "vazio", even without hits.
    EXPECT_EQ (state["partes"][1]["sub"].toString(), "nota D1");
    EXPECT_FALSE ((bool) state["partes"][1]["vazio"]);
    EXPECT_EQ (state["partes"][0]["sub"].toString(), "");
    EXPECT_TRUE ((bool) state["partes"][0]["vazio"]);
    EXPECT_EQ (state["partes"][8]["t"].toString(), "Virada 1");
    EXPECT_EQ (state["partes"][12]["t"].toString(), "Final");

    f.loops.loadLoop ("Rock/Pop MIDI");
    state = f.state();
    ASSERT_EQ (state["nome"].toString(), "Pop MIDI");
    EXPECT_EQ (state["id"].toString(), "Rock/Pop MIDI");
    // Only slots with a file appear; unlike in a recorded loop, the missing ones aren't listed as
    // empty.
    EXPECT_EQ (partsText (state), "0 Levada 1 [Forte] levada | 2 Levada 3 [] levada | 12 Final [] final");

    juce::ignoreUnused (remote);
}

TEST (GroovanaRemoteState, EngineValuesAsPhonesSeeThem)
{
    RemoteFixture f (12);
    f.make();
    f.loops.loadLoop (f.library.add (LoopLibrary::recorded ("Rock", "Balada")));

    // Raw engine values, followed by what the state must show for them.
    struct Case
    {
        float tempo;
        float beat;
        int phase;
        int expectedTempo;
        double expectedBeat;
        const char* fase;
    };
    // Tempo is rounded to a whole number with halves going to the even side: 120.5 gives 120 and
    // 121.5 gives 122. The beat is rounded too, so 3.98 becomes 4.0 and doesn't wrap to 0. Phase
    // 7, which matches none of the named states used here, reads as "parado".
    const Case cases[] = {
        { 120.5f, 1.2345f, DrumEngine::statePlaying, 120, 1.25, "tocando" },
        { 121.5f, 0.024f, DrumEngine::stateCountIn, 122, 0.0, "contagem" },
        { 99.4f, 3.98f, DrumEngine::stateWaiting, 99, 4.0, "esperando" },
        { 100.0f, 0.0f, 7, 100, 0.0, "parado" },
    };

    for (auto& c : cases)
    {
        // The values are written straight into the engine and no block is rendered, so only the
        // translation into the state is under test.
        f.engine.tempoInUse = c.tempo;
        f.engine.beatPosition = c.beat;
        f.engine.playState = c.phase;
        const auto state = f.state();
        EXPECT_EQ ((int) state["tempo"], c.expectedTempo) << c.tempo;
        EXPECT_DOUBLE_EQ ((double) state["beat"], c.expectedBeat) << c.beat;
        EXPECT_EQ (state["fase"].toString(), c.fase);
    }

    f.engine.recording = false;
    f.engine.currentPart = 3;
    f.engine.nextPart = 8;
    f.engine.partLengthBeats = 8.0f;
    auto state = f.state();
    EXPECT_EQ ((int) state["slot"], 3);
    EXPECT_EQ ((int) state["prox"], 8);
    EXPECT_DOUBLE_EQ ((double) state["len"], 8.0);
    EXPECT_FALSE ((bool) state["grav"]);
    EXPECT_FALSE ((bool) state["tempoHost"]);

    f.engine.recording = true;
    // Setting a host tempo is enough to turn "tempoHost" on; it was false just above with the
    // other engine values unchanged.
    f.engine.hostBpm = 128.0;
    state = f.state();
    EXPECT_TRUE ((bool) state["grav"]);
    EXPECT_TRUE ((bool) state["tempoHost"]);
}

TEST (GroovanaRemoteState, Commands)
{
    RemoteFixture f (13);
    auto& remote = f.make();
    const auto balada = f.library.add (LoopLibrary::recorded ("Rock", "Balada", 100.0));
    const auto xote = f.library.add (LoopLibrary::recorded (juce::String::fromUTF8 (u8"Forró"), "Xote", 90.0));
    f.loops.loadLoop (balada);

    const auto run = [&] (const juce::String& json)
    { remote.handleCommand (juce::JSON::parse (json)); };

    // "d" is a step from the current tempo and "v" an absolute value; each case sets its own
    // starting tempo, so the order of the rows doesn't matter.
    struct TempoCase
    {
        const char* command;
        double before, after;
    };
    // A step is limited to 20, so 100 with "d" 50 gives 120, and it lands on a whole number: 100.4
    // - 1 = 99.4 becomes 99 and 100.5 + 1 = 101.5 becomes 102. An absolute value keeps its
    // fraction and is held between 30 and 300. Text, null, an array or no value at all leaves the
    // tempo as it was.
    const TempoCase tempoCases[] = {
        { "{\"c\":\"tempo\",\"d\":50}", 100.0, 120.0 },
        { "{\"c\":\"tempo\",\"d\":-1}", 100.4, 99.0 },
        { "{\"c\":\"tempo\",\"d\":1}", 100.5, 102.0 },
        { "{\"c\":\"tempo\"}", 100.0, 100.0 },
        { "{\"c\":\"tempo\",\"v\":500}", 100.0, 300.0 },
        { "{\"c\":\"tempo\",\"v\":10}", 100.0, 30.0 },
        { "{\"c\":\"tempo\",\"v\":87.5}", 100.0, 87.5 },
        { "{\"c\":\"tempo\",\"v\":\"rapido\"}", 100.0, 100.0 },
        { "{\"c\":\"tempo\",\"v\":null}", 100.0, 100.0 },
        { "{\"c\":\"tempo\",\"v\":[140]}", 100.0, 100.0 },
    };

    for (auto& c : tempoCases)
    {
        f.loops.setTempo (c.before);
        run (c.command);
        EXPECT_DOUBLE_EQ (f.loops.getRhythm().tempo, c.after) << c.command;
    }

    // While the host's tempo rules, tempo commands are dropped.
    f.loops.setTempo (100.0);
    f.engine.followHostTempo = true;
    f.engine.hostBpm = 128.0;
    run ("{\"c\":\"tempo\",\"d\":50}");
    run ("{\"c\":\"tempo\",\"v\":500}");
    EXPECT_DOUBLE_EQ (f.loops.getRhythm().tempo, 100.0);
    f.engine.hostBpm = 0.0;

    run ("{\"c\":\"metro\",\"on\":true}");
    EXPECT_TRUE (f.loops.getRhythm().metronomo);
    // A missing "on" reads as false, so the bare command switches the metronome off and doesn't
    // toggle it.
    run ("{\"c\":\"metro\"}");
    EXPECT_FALSE (f.loops.getRhythm().metronomo);

    // Each row builds on the one before: 3 and -1 are out of range and must leave the 2 set by the
    // first row. Only the first element names std::pair, which is enough for the list's type to be
    // deduced.
    for (auto [v, expected] : { std::pair { 2, 2 }, { 3, 2 }, { -1, 2 }, { 1, 1 } })
    {
        run ("{\"c\":\"tocar\",\"v\":" + juce::String (v) + "}");
        EXPECT_EQ (f.loops.getRhythm().toca, expected) << v;
    }

    // Slots run from 0 to 12, so 13 is the first one past the end; it and -1 keep the earlier
    // selection.
    for (auto [s, expected] : { std::pair { 2, 2 }, { 13, 2 }, { -1, 2 }, { 8, 8 } })
    {
        run ("{\"c\":\"press\",\"s\":" + juce::String (s) + "}");
        EXPECT_EQ (f.loops.getSelectedPart(), expected) << s;
    }

    // The press went to the engine's queue: the player starts on its next block.
    f.engine.prepare (48000.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer in, out;
    f.engine.render (buffer, in, out);
    // Tested as "not stopped" because a start may also begin with a count-in or a wait.
    EXPECT_NE (f.engine.playState.load(), DrumEngine::stateStopped);
    run ("{\"c\":\"stop\"}");
    // The stop is given two blocks to take effect before the state is checked.
    f.engine.render (buffer, in, out);
    f.engine.render (buffer, in, out);
    EXPECT_EQ (f.engine.playState.load(), DrumEngine::stateStopped);

    // "ritmo" loads only what the catalogue holds; anything else leaves the loop alone.
    for (auto* id : { "Rock/Nada.ritmo", "", "Balada", "../Rock/Balada.ritmo" })
    {
        // Ids are the category, a slash and the file name, so a bare "Balada" isn't one. The "../"
        // form isn't a listed id either, even though it ends in one.
        run (juce::String ("{\"c\":\"ritmo\",\"id\":\"") + id + "\"}");
        EXPECT_EQ (f.loops.getRhythm().name, "Balada") << id;
    }

    // JSON::toString adds the quotes and any escapes itself, which is why none are written around
    // the id here; its category has an accented letter.
    run ("{\"c\":\"ritmo\",\"id\":" + juce::JSON::toString (xote) + "}");
    EXPECT_EQ (f.loops.getRhythm().name, "Xote");
    EXPECT_EQ (f.state()["id"].toString(), xote);
}

TEST (GroovanaRemoteState, CatalogueIsRebuiltOnlyWhenTheLibraryChanges)
{
    RemoteFixture f (14);
    auto& remote = f.make();
    f.library.add (LoopLibrary::recorded ("Rock", "Balada"));
    auto external = LoopLibrary::recorded ("Rock", "Teclado");
    external.externo = true;
    f.library.add (external);
    f.library.loopsRoot().getChildFile ("Samba").createDirectory();

    auto state = f.state();
    // Two loops and a category were added after make(), yet the version is 1: changes made between
    // two reads of the state count as one rebuild.
    const int first = (int) state["catV"];
    EXPECT_EQ (first, 1);
    EXPECT_EQ ((int) f.state()["catV"], first);

    const auto catalog = juce::JSON::parse (remote.getServer().getCatalog());
    // The catalogue carries the same number as "catV" in the state, so a copy of it can be matched
    // against the current version.
    EXPECT_EQ ((int) catalog["v"], first);
    EXPECT_FALSE (remote.getServer().getCatalog().contains ("\n"));

    juce::StringArray shown;
    for (auto& c : *catalog["cats"].getArray())
    {
        juce::StringArray items;
        for (auto& item : *c["itens"].getArray())
            items.add (item["id"].toString() + "=" + item["nome"].toString() + ":" + item["tipo"].toString());
        shown.add (c["nome"].toString() + "(" + items.joinIntoString (",") + ")");
    }

    // Each entry is compared whole, so this also pins the order of the loops within the category
    // and the type shown for an external one.
    EXPECT_TRUE (shown.contains ("Rock(Rock/Balada.ritmo=Balada:gravado,Rock/Teclado.ritmo=Teclado:kontakt)")) << shown.joinIntoString (" ");
    // A folder without loops is still listed as a category.
    EXPECT_TRUE (shown.contains ("Samba()")) << shown.joinIntoString (" ");

    // A new ".ritmo" raises the version by one, once.
    f.library.add (LoopLibrary::recorded ("Samba", "Partido"));
    EXPECT_EQ ((int) f.state()["catV"], first + 1);
    EXPECT_EQ ((int) f.state()["catV"], first + 1);

    // Every start of the server rebuilds it once more.
    ASSERT_TRUE (remote.setEnabled (true));
    EXPECT_EQ ((int) f.state()["catV"], first + 2);
    // The body served over HTTP has to be the very text the server holds after the rebuild.
    EXPECT_EQ (get (remote.getPort(), f.withCode ("/catalog")).body, remote.getServer().getCatalog());
}
