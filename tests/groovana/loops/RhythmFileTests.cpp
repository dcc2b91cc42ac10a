// The ".ritmo" loop document: reading with clamps, writing, round trips and old forms.
#include "groovana/rhythm/RhythmFile.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <limits>

namespace groovana
{
namespace
{

int pad (const char* id)
{
    return pieceIndexForId (id);
}

// Goes straight from text to Rhythm without a file, so the clamping rules can be checked on the
// reader alone. The text is decoded as UTF-8 because group names in the document may hold accented
// letters.
Rhythm readText (const char* json)
{
    return rhythmFromVar (juce::JSON::parse (juce::String::fromUTF8 (json)));
}

TEST (GroovanaRhythmFile, NumbersAreClamped)
{
    // One document and the four values it must give. Keys missing from a row must come back as the
    // defaults shown by the empty document in the last row: 100 bpm, 4 beats, channel 1, velocity
    // 100.
    struct Case
    {
        const char* json;
        double tempo;
        int compasso;
        int canal;
        int forca;
    };
    // Tempo is held to 30..300, compasso to 2..7, canal to 1..16 and forca to 1..127. A number in
    // quotes is accepted, and 3.9 beats is cut to 3, not rounded to 4. The 1e12 row needs the
    // limit applied before narrowing to int, since the value does not fit one.
    const Case cases[] = {
        { R"({"tempo": 500, "compasso": 1})", 300.0, 2, 1, 100 },
        { R"({"tempo": 10, "compasso": 9})", 30.0, 7, 1, 100 },
        { R"({"tempo": "120.5", "compasso": 3.9})", 120.5, 3, 1, 100 },
        { R"({"externo": true, "canal": 40, "forca": 0})", 100.0, 4, 16, 1 },
        { R"({"externo": true, "canal": -3, "forca": 1e12})", 100.0, 4, 1, 127 },
        { R"({})", 100.0, 4, 1, 100 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.json);
        const auto r = readText (c.json);
        EXPECT_EQ (r.tempo, c.tempo);
        EXPECT_EQ (r.compasso, c.compasso);
        EXPECT_EQ (r.canal, c.canal);
        EXPECT_EQ (r.forca, c.forca);
    }
}

TEST (GroovanaRhythmFile, LevelsAreKeptInThePadsRange)
{
    // 1000 dB would overflow the gain to infinity; 1e999 is read by the JSON parser as infinity.
    const auto r = readText (R"({"metronomoDb": 1000, "volumesPads": {"bumbo": 1000, "caixa": 1e999, "clap": -1e30},
                                 "volumes": {"Toms": -500, "Pratos": 3}})");
    // Levels have a ceiling of 12 dB but no matching floor, as the values far below zero show.
    EXPECT_EQ (r.metronomoDb, 12.0f);
    EXPECT_EQ (r.volumesPads[(size_t) pad ("bumbo")], 12.0f);
    // An infinite level is not clamped to the ceiling: it is dropped and the pad keeps its default
    // of 0 dB.
    EXPECT_EQ (r.volumesPads[(size_t) pad ("caixa")], 0.0f);
    EXPECT_EQ (r.volumesPads[(size_t) pad ("clap")], -1.0e30f); // silence, kept as written
    // The group entry "Toms" reaches tom1, which has no entry of its own in volumesPads.
    EXPECT_EQ (r.volumesPads[(size_t) pad ("tom1")], -500.0f);
    EXPECT_EQ (r.volumesPads[(size_t) pad ("prato_ataque")], 3.0f);

    // The same rule as for pads, but the metronome falls back to its own default of -6 dB.
    EXPECT_EQ (readText (R"({"metronomoDb": 1e999})").metronomoDb, -6.0f);
    EXPECT_EQ (readText (R"({"metronomoDb": -70})").metronomoDb, -70.0f);
    // -1e300 fits a double but not a float, so it must stop at the lowest finite float instead of
    // becoming minus infinity.
    EXPECT_EQ (readText (R"({"metronomoDb": -1e300})").metronomoDb, std::numeric_limits<float>::lowest());
    EXPECT_EQ (readText (R"({"metronomoDb": -12.5})").metronomoDb, -12.5f);
}

TEST (GroovanaRhythmFile, HitsOutsideThePartOrWithUnknownPadsAreDropped)
{
    // Two bars of 3 beats make a part of 6 beats, and a hit is kept only when 0 <= t < 6. So t 6
    // and t -0.1 go, as does the unknown "gongo", leaving four of the seven. "cowbell" is still
    // accepted.
    const auto r = readText (R"({"compasso": 3, "padroes": {"B": {"compassos": 2, "notas": [
        {"t": 6, "pad": "caixa", "v": 100}, {"t": 5.99, "pad": "caixa", "v": 300},
        {"t": -0.1, "pad": "bumbo"}, {"t": 1, "pad": "gongo"}, {"t": 2, "pad": "cowbell"},
        {"t": 1, "pad": "bumbo", "v": 0}, {"t": 1, "pad": "caixa"}]},
        "V2": {"compassos": 40}}})");

    // Part "B" is index 1 and "V2" is index 9; the hits are indexed below, so the size is asserted
    // first.
    const auto& hits = r.padroes[1].notas;
    ASSERT_EQ (hits.size(), 4u);
    EXPECT_EQ (hits[0].pad, pad ("bumbo")); // sorted by t, equal times in file order
    // Velocity 0 is raised to 1, so the hit stays. The next hit has no "v" and gets 100, and 300
    // is lowered to 127.
    EXPECT_EQ (hits[0].v, 1);
    EXPECT_EQ (hits[1].pad, pad ("caixa"));
    EXPECT_EQ (hits[1].v, 100);
    EXPECT_EQ (hits[2].pad, pad ("perc4"));
    EXPECT_EQ (hits[3].t, 5.99);
    EXPECT_EQ (hits[3].v, 127);
    // The 40 bars asked for are cut to the limit of 16.
    EXPECT_EQ (r.padroes[9].compassos, 16);

    const auto written = rhythmToVar (r)["padroes"]["B"]["notas"];
    ASSERT_EQ (written.size(), 4);
    EXPECT_EQ (written[2]["pad"].toString(), "perc4"); // the old "cowbell" is written under its current id
    EXPECT_EQ ((double) written[2]["t"], 2.0);
}

TEST (GroovanaRhythmFile, ExternalOnlyKeys)
{
    // viradaEspera is read even without "externo", while the part's nota is ignored and stays at
    // -1.
    auto r = readText (R"({"viradaEspera": "tempo", "padroes": {"A": {"nota": 60}}})");
    EXPECT_EQ (r.padroes[0].nota, -1); // not an external loop
    EXPECT_FALSE (r.viradaEspera);

    const auto doc = rhythmToVar (r);
    EXPECT_FALSE (doc.hasProperty ("externo"));
    EXPECT_FALSE (doc.hasProperty ("canal"));
    EXPECT_FALSE (doc.hasProperty ("forca"));
    // The key is left out although the value is false, because it is written for external loops
    // only; a reader then falls back to the default, true.
    EXPECT_FALSE (doc.hasProperty ("viradaEspera"));
    EXPECT_FALSE (doc["padroes"]["A"].hasProperty ("nota"));
    EXPECT_TRUE (rhythmFromVar (doc).viradaEspera); // so false comes back as true

    // The same loop turned external must carry all these values through a write and a read,
    // including the false viradaEspera still held from above.
    r.externo = true;
    r.canal = 10;
    r.forca = 90;
    r.padroes[0].nota = 60;
    const auto back = rhythmFromVar (rhythmToVar (r));
    EXPECT_TRUE (back.externo);
    EXPECT_EQ (back.canal, 10);
    EXPECT_EQ (back.forca, 90);
    EXPECT_FALSE (back.viradaEspera);
    EXPECT_EQ (back.padroes[0].nota, 60);
    EXPECT_EQ (back.padroes[1].nota, -1);
}

TEST (GroovanaRhythmFile, VolumesPerPadAndTheOldGroupForm)
{
    // Levels next to 0 dB are left out of the document: 0.0005 is skipped and 0.002 is written, as
    // is -12. That gives two entries, and a pad without one reads back as 0 dB.
    Rhythm r;
    r.volumesPads[0] = 0.0005f;
    r.volumesPads[1] = 0.002f;
    r.volumesPads[30] = -12.0f;
    const auto volumes = rhythmToVar (r)["volumesPads"];
    ASSERT_NE (volumes.getDynamicObject(), nullptr);
    EXPECT_EQ (volumes.getDynamicObject()->getProperties().size(), 2);
    EXPECT_FALSE (volumes.hasProperty ("bumbo"));
    // 0.002f is not exactly 0.002 once widened to double, so this needs a tolerance; -12 is exact.
    EXPECT_NEAR ((double) volumes["caixa"], 0.002, 1e-6);
    EXPECT_EQ ((double) volumes["fx7"], -12.0);

    // The old form stores one level per group label, and it must spread to each pad of that group
    // while the others stay at 0 dB.
    const auto old = readText (R"({"volumes": {"Caixa": -6}})");

    for (int p = 0; p < numPieces; ++p)
    {
        const auto id = pieceId (p);
        EXPECT_EQ (old.volumesPads[(size_t) p], (id == "caixa" || id == "caixa_aro" || id == "clap") ? -6.0f : 0.0f) << id;
    }

    // Both forms in one document: a pad's own level replaces its group's and is not added to it,
    // so tom1 gets 4 and not 2, while surdo still takes -2 from "Toms".
    const auto mixed = readText (juce::String::fromUTF8 (u8R"({"volumes": {"Percussão": -3, "Toms": -2}, "volumesPads": {"tom1": 4}})").toRawUTF8());
    EXPECT_EQ (mixed.volumesPads[(size_t) pad ("perc1")], -3.0f);
    EXPECT_EQ (mixed.volumesPads[(size_t) pad ("fx12")], -3.0f);
    EXPECT_EQ (mixed.volumesPads[(size_t) pad ("tom1")], 4.0f);
    EXPECT_EQ (mixed.volumesPads[(size_t) pad ("surdo")], -2.0f);
}

TEST (GroovanaRhythmFile, GroupLabels)
{
    const std::pair<const char*, const char*> cases[] = {
        { "bumbo", "Bumbo" },
        { "caixa_aro", "Caixa" },
        { "clap", "Caixa" },
        { "chimbal_pedal", "Chimbal" },
        { "tom2", "Toms" },
        { "surdo", "Toms" },
        { "prato_ataque", "Pratos" },
        { "prato_conducao", "Pratos" },
    };

    for (const auto& [id, label] : cases)
        EXPECT_EQ (padGroupLabel (pad (id)), label) << id;

    // This label has a non-ASCII letter and must be decoded as UTF-8, so it is compared apart from
    // the plain table. The perc and fx pads share it.
    EXPECT_EQ (padGroupLabel (pad ("perc3")), juce::String::fromUTF8 (u8"Percussão"));
    EXPECT_EQ (padGroupLabel (pad ("fx1")), juce::String::fromUTF8 (u8"Percussão"));
}

TEST (GroovanaRhythmFile, FullLoopRoundTripThroughAFile)
{
    tra::test::TempFolder temp;
    Rhythm r;
    // 92.5, -12.25 and -4.5 are exact in binary, so the comparisons after loading can be exact.
    r.tempo = 92.5;
    r.compasso = 3;
    r.metronomo = true;
    r.metronomoDb = -12.25f;
    r.toca = Rhythm::tocaPercussion;
    r.volumesPads[5] = -4.5f;
    r.padroes[0].compassos = 2;
    // With 3 beats per bar and 2 bars the part is 6 beats long, so the hit at 5.75 lies inside and
    // survives the reader.
    r.padroes[0].notas = { { 0.0, pad ("bumbo"), 110 }, { 0.0, pad ("caixa"), 64 }, { 5.75, pad ("perc4"), 1 } };
    // One third has no finite decimal form, so it comes back equal only if the writer prints
    // enough digits for a double.
    r.padroes[12].notas = { { 1.0 / 3.0, pad ("prato_ataque"), 127 } };

    // The slash makes "Baião" a folder; the loop's name comes from the last path component without
    // its extension, hence "Xote 2".
    const auto file = temp / juce::String::fromUTF8 (u8"Baião/Xote 2.ritmo");
    ASSERT_TRUE (writeRhythmFile (r, file));

    Rhythm back;
    // Filled beforehand to show that a successful load leaves nothing of the old object behind.
    back.category = "kept?";
    ASSERT_TRUE (loadRhythmFile (file, back));
    EXPECT_EQ (back.name, "Xote 2");
    EXPECT_EQ (back.category, ""); // replaced whole
    EXPECT_EQ (back.tempo, 92.5);
    EXPECT_EQ (back.compasso, 3);
    EXPECT_TRUE (back.metronomo);
    EXPECT_EQ (back.metronomoDb, -12.25f);
    EXPECT_EQ (back.toca, Rhythm::tocaPercussion);
    EXPECT_EQ (back.volumesPads, r.volumesPads);

    // Parts that were never filled are compared too, so stray hits or a changed bar count in them
    // would be noticed.
    for (int i = 0; i < LoopParts::count; ++i)
    {
        SCOPED_TRACE (i);
        const auto& a = r.padroes[(size_t) i];
        const auto& b = back.padroes[(size_t) i];
        EXPECT_EQ (a.compassos, b.compassos);
        ASSERT_EQ (a.notas.size(), b.notas.size());

        for (size_t h = 0; h < a.notas.size(); ++h)
        {
            EXPECT_EQ (a.notas[h].t, b.notas[h].t);
            EXPECT_EQ (a.notas[h].pad, b.notas[h].pad);
            EXPECT_EQ (a.notas[h].v, b.notas[h].v);
        }
    }

    // The text: keys in order, every line ending CR LF, no byte-order mark, "cowbell" as "perc4".
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    const auto text = juce::String::fromUTF8 ((const char*) bytes.getData(), (int) bytes.getSize());
    EXPECT_NE ((unsigned char) text[0], 0xef);
    EXPECT_TRUE (text.startsWith ("{"));
    EXPECT_TRUE (text.contains ("\"perc4\""));
    // indexOf gives -1 for absent text, so these order checks also fail when the later key is
    // missing.
    EXPECT_GT (text.indexOf ("\"tipo\""), text.indexOf ("\"app\""));
    EXPECT_GT (text.indexOf ("\"padroes\""), text.indexOf ("\"toca\""));
    EXPECT_GT (text.indexOf ("\"Final\""), text.indexOf ("\"V4\""));

    const auto* data = (const char*) bytes.getData();
    int lineFeeds = 0;

    for (size_t i = 0; i < bytes.getSize(); ++i)
    {
        if (data[i] == '\n')
        {
            ++lineFeeds;
            // The i > 0 test comes first so that a line feed at byte 0 fails without reading
            // before the buffer.
            ASSERT_TRUE (i > 0 && data[i - 1] == '\r') << "bare LF at byte " << i;
        }
    }

    EXPECT_GT (lineFeeds, 20); // multi-line layout
}

TEST (GroovanaRhythmFile, LoadingSomethingThatIsNotALoopChangesNothing)
{
    tra::test::TempFolder temp;
    const auto deep = "{\"bpm\":" + juce::String::repeatedString ("[", 70000);
    // "[]" and "42" are valid JSON but not objects, so parsing alone is not enough to accept a
    // file. The deep case nests 70000 arrays and must be refused without exhausting the stack.
    const std::pair<const char*, juce::String> cases[] = { { "array.ritmo", "[]" }, { "bad.ritmo", "{ nope" }, { "empty.ritmo", "" }, { "number.ritmo", "42" }, { "deep.ritmo", deep }, { "quote.ritmo", tra::test::quoteSwallowingJson ("{\"partes\":") } };
    // One object serves all the cases, so a value changed by a failed load would also show in the
    // later ones.
    Rhythm r;
    r.name = "Original";
    r.tempo = 77.0;

    for (const auto& [name, text] : cases)
    {
        SCOPED_TRACE (name);
        const auto file = temp / name;
        file.replaceWithText (text);
        EXPECT_FALSE (loadRhythmFile (file, r));
        EXPECT_EQ (r.name, "Original");
        EXPECT_EQ (r.tempo, 77.0);
    }

    EXPECT_FALSE (loadRhythmFile (temp / "missing.ritmo", r));
}

TEST (GroovanaRhythmFile, WriteThatCannotHappenReportsFailure)
{
    tra::test::TempFolder temp;
    // A plain file stands where the parent folder would have to be, so the target cannot be
    // created; the writer must return false and leave that file's content intact.
    const auto blocker = temp / "arquivo";
    blocker.replaceWithText ("not a folder");
    EXPECT_FALSE (writeRhythmFile (Rhythm(), blocker.getChildFile ("Loop.ritmo")));
    EXPECT_EQ (blocker.loadFileAsString(), "not a folder");
}

} // namespace
} // namespace groovana
