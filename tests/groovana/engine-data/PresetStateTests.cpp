/*
 * Checks that a preset survives the trip from PresetState to JSON text to a file and back, and how
 * the reader treats documents that are old, incomplete, out of range or broken. sampleState()
 * supplies a state with distinctive values and expectSameValues() compares the fields that are
 * written. The reader is tolerant inside a JSON object, using defaults and clamps, but rejects
 * anything else without touching the target. Writing either replaces the whole file or reports
 * false and leaves the previous one as it was.
 */
#include "groovana/engine/PresetState.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

#include <unistd.h>

using namespace groovana;

namespace
{
// Builds a state whose values vary from pad to pad, so that a mixed-up pad or field shows in a
// comparison. The values have to stay inside the ranges the reader clamps to, or the round trip
// could not return them unchanged.
PresetState sampleState()
{
    PresetState s;
    s.presetName = "Show de sexta";
    s.kit = juce::String::fromUTF8 (u8"Acústico Ção");
    s.categoria = "Pagode";
    s.ritmo = "Forro/Baiao 1.ritmo";
    s.section = 2;
    s.masterDb = -3.5f;

    for (int i = 0; i < numPieces; ++i)
    {
        auto& p = s.pads[(size_t) i];
        // The remainder keeps the note within 0 to 127: pad 19 gives 133 and so becomes 5.
        p.note = (i * 7) % 128;
        p.chokeNote = i % 3 == 0 ? -1 : 40 + i;
        p.volumeDb = -0.1f * (float) i;
        p.pan = 0.3f - 0.02f * (float) i;
        p.pitch = 0.5f * (float) (i - 18) / 3.0f;
        p.decay = 0.013f * (float) i;
        p.dynamics = 0.07f * (float) i;
        p.mute = i % 4 == 1;
        p.solo = i % 5 == 2;
        p.customSample = i == 3 ? "/home/u/sons/chimbal.wav" : "";
        p.sampleFolder = i == 20 ? juce::String::fromUTF8 (u8"/home/u/Percussão/Forró") : "";
    }

    return s;
}

// Compares only what the writer stores. audioDevice, audiosFolder and the hi-hat pedal are left
// out, because a written preset does not carry them. EXPECT is used throughout, so one run reports
// every difference.
void expectSameValues (const PresetState& a, const PresetState& b)
{
    EXPECT_EQ (a.presetName, b.presetName);
    EXPECT_EQ (a.kit, b.kit);
    EXPECT_EQ (a.categoria, b.categoria);
    EXPECT_EQ (a.ritmo, b.ritmo);
    EXPECT_EQ (a.section, b.section);
    EXPECT_EQ (a.masterDb, b.masterDb);

    for (size_t i = 0; i < a.pads.size(); ++i)
    {
        SCOPED_TRACE (i);
        const auto& p = a.pads[i];
        const auto& q = b.pads[i];
        EXPECT_EQ (p.note, q.note);
        EXPECT_EQ (p.chokeNote, q.chokeNote);
        EXPECT_EQ (p.volumeDb, q.volumeDb); // exact: floats travel as the double of the float
        EXPECT_EQ (p.pan, q.pan);
        EXPECT_EQ (p.pitch, q.pitch);
        EXPECT_EQ (p.decay, q.decay);
        EXPECT_EQ (p.dynamics, q.dynamics);
        EXPECT_EQ (p.mute, q.mute);
        EXPECT_EQ (p.solo, q.solo);
        EXPECT_EQ (p.customSample, q.customSample);
        EXPECT_EQ (p.sampleFolder, q.sampleFolder);
    }
}

// Reads into a fresh PresetState, so whatever the JSON leaves out shows the default in the result.
PresetState read (const juce::String& json)
{
    PresetState s;
    EXPECT_TRUE (presetFromJson (json, s)) << json;
    return s;
}
} // namespace

TEST (GroovanaPresetState, DefaultDocumentFileHasEveryKeyCrlfAndNoBom)
{
    tra::test::TempFolder tmp;
    const auto file = tmp / "sub/dir/Padrao.groovana"; // parent folders are created

    ASSERT_TRUE (writePresetFile (PresetState(), file));
    file.copyFileTo (tra::test::artifactFolder().getChildFile ("groovana-default-preset.groovana")); // for a look

    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    const auto raw = bytes.toString();

    // This has to be an ASSERT: the next lines index into the bytes.
    ASSERT_GT (bytes.getSize(), 3u);
    // A UTF-8 byte-order mark would start with the byte 0xEF.
    EXPECT_NE ((unsigned char) bytes[0], 0xEF) << "no byte-order mark";
    EXPECT_EQ (raw[0], '{');
    EXPECT_FALSE (raw.endsWithChar ('\n') || raw.endsWithChar ('\r'));
    EXPECT_TRUE (raw.contains ("\r\n"));
    // containsAnyOf takes a set of characters, so after the pairs are removed this finds a lone
    // carriage return as well as a lone line feed.
    EXPECT_FALSE (raw.replace ("\r\n", "").containsAnyOf ("\r\n")) << "CRLF line ends only";

    // No hidden temporary file is left beside the target.
    EXPECT_EQ (file.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles), 1);

    const auto doc = juce::JSON::parse (raw);
    ASSERT_TRUE (doc.isObject());
    EXPECT_EQ (doc["app"].toString(), "Groovana");
    // The type matters as well as the value: 2.0 would compare equal after the cast but is not an
    // int.
    EXPECT_TRUE (doc["version"].isInt());
    EXPECT_EQ ((int) doc["version"], 2);
    EXPECT_EQ (doc["section"].toString(), "bateria");
    EXPECT_EQ ((double) doc["masterDb"], 0.0);

    const juce::StringArray topKeys { "app", "version", "presetName", "kit", "categoria", "ritmo", "section", "masterDb", "pads" };
    const auto& props = doc.getDynamicObject()->getProperties();
    ASSERT_EQ (props.size(), topKeys.size());
    // A JUCE DynamicObject keeps its properties in insertion order, so comparing by index checks
    // the order of the keys in the file too.
    for (int i = 0; i < props.size(); ++i)
        EXPECT_EQ (props.getName (i).toString(), topKeys[i]);
    for (auto* k : { "presetName", "kit", "categoria", "ritmo" })
        EXPECT_EQ (doc[k].toString(), juce::String()) << k;

    const auto& pads = doc["pads"].getDynamicObject()->getProperties();
    ASSERT_EQ (pads.size(), 36);
    EXPECT_EQ (pads.getName (0).toString(), "bumbo");
    EXPECT_EQ (pads.getName (35).toString(), "fx12");

    const juce::StringArray padKeys { "note", "chokeNote", "volumeDb", "pan", "pitch", "decay", "dynamics", "mute", "solo", "customSample", "sampleFolder" };
    for (int i = 0; i < 36; ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (pads.getName (i).toString(), makeString (pieceTable[(size_t) i].id));
        const auto& pad = pads.getValueAt (i);
        const auto& members = pad.getDynamicObject()->getProperties();
        ASSERT_EQ (members.size(), padKeys.size());
        for (int k = 0; k < members.size(); ++k)
            EXPECT_EQ (members.getName (k).toString(), padKeys[k]);

        // The default note comes from the piece table for each pad, not from the constant 36 of a
        // bare PadSettings.
        EXPECT_EQ ((int) pad["note"], pieceTable[(size_t) i].defaultNote);
        EXPECT_EQ ((int) pad["chokeNote"], -1);
        EXPECT_EQ ((double) pad["volumeDb"], 0.0);
        EXPECT_EQ ((double) pad["decay"], 1.0);
        EXPECT_EQ ((double) pad["dynamics"], 1.0);
        EXPECT_TRUE (pad["mute"].isBool() && ! (bool) pad["mute"]);
        EXPECT_EQ (pad["customSample"].toString(), juce::String());
    }
}

TEST (GroovanaPresetState, RoundTripKeepsEveryValueAndDropsReadOnlyKeys)
{
    auto s = sampleState();
    // These four fields can be filled by reading a document but are not written. They get
    // non-default values here so that their absence after the round trip proves something.
    s.audioDevice = "<DEVICESETUP/>";
    s.audiosFolder = "/x";
    s.hiHatPedalPresent = true;
    s.hiHatPedal.threshold = 10;

    tra::test::TempFolder tmp;
    const auto file = tmp / "a.groovana";
    ASSERT_TRUE (writePresetFile (s, file));

    PresetState back;
    ASSERT_TRUE (readPresetFile (file, back));
    expectSameValues (s, back);
    EXPECT_TRUE (back.audioDevice.isEmpty() && back.audiosFolder.isEmpty());
    EXPECT_FALSE (back.hiHatPedalPresent);
    EXPECT_EQ (back.hiHatPedal, HiHatPedalSettings());

    // Non-ASCII text travels as \u escapes and reads back unchanged.
    const auto text = presetToJson (s);
    // The letter ú in the kit name is U+00FA; both spellings of the hex digits are accepted.
    EXPECT_TRUE (text.contains ("\\u00fa") || text.contains ("\\u00FA")) << text.substring (0, 200);
    EXPECT_TRUE (juce::CharPointer_ASCII::isValidString (text.toRawUTF8(), 1 << 20));

    // Copies are whole values.
    PresetState copy = s;
    copy.pads[3].customSample = "outro";
    EXPECT_EQ (s.pads[3].customSample, "/home/u/sons/chimbal.wav");
}

TEST (GroovanaPresetState, ReaderRulesAndClamps)
{
    // Legacy array form: elements 0..7 in the old kit order, the ninth ignored.
    {
        // Position alone selects the pad in this form. The eighth element goes to index 11, not 7.
        // A pad that gets no note keeps its table default, 40 for index 2, and the ninth element
        // does not spill over into index 12, which stays at 36.
        auto s = read (R"({"pads":[{"note":35},{"note":37},{},{},{},{},{},{"note":50},{"note":1}]})");
        EXPECT_EQ (s.pads[0].note, 35);
        EXPECT_EQ (s.pads[1].note, 37);
        EXPECT_EQ (s.pads[11].note, 50); // eighth element = prato_conducao
        EXPECT_EQ (s.pads[2].note, 40);
        EXPECT_EQ (s.pads[12].note, 36);
    }

    // Retired ids, unknown keys, case-sensitive section, version and app not checked.
    {
        auto s = read (R"({"app":"Outro","version":1,"extra":5,"section":"Percussao",
                           "pads":{"cowbell":{"note":60,"x":1},"Bumbo":{"note":1},"nada":{}}})");
        EXPECT_EQ (s.pads[15].note, 60);
        EXPECT_EQ (s.pads[0].note, 36);
        // "Percussao" with a capital is not a known section, so the value falls back to 0; the
        // lower-case names below give 2 and 1.
        EXPECT_EQ (s.section, 0);
        EXPECT_EQ (read (R"({"section":"efeitos"})").section, 2);
        EXPECT_EQ (read (R"({"section":"percussao"})").section, 1);

        // Writing drops the unknown keys.
        EXPECT_FALSE (presetToJson (s).contains ("extra"));
    }

    // A pad read twice keeps note and floats of the first read, the rest falls back to constants.
    {
        // Both ids lead to index 12, so the second object is applied on top of the first. It names
        // only pan, yet mute and chokeNote still return to false and -1 instead of keeping the
        // first object's values.
        auto s = read (R"({"pads":{"zabumba":{"note":70,"volumeDb":-6,"mute":true,"chokeNote":5},"perc1":{"pan":0.5}}})");
        EXPECT_EQ (s.pads[12].note, 70);
        EXPECT_EQ (s.pads[12].volumeDb, -6.0f);
        EXPECT_EQ (s.pads[12].pan, 0.5f);
        EXPECT_FALSE (s.pads[12].mute);
        EXPECT_EQ (s.pads[12].chokeNote, -1);
    }

    // Integer clamps.
    {
        // The limits are 0 to 127 for note and -1 to 127 for chokeNote. 1e20 does not fit in an
        // int, and converting such a double directly is undefined in C++, so the limit has to be
        // applied before the conversion.
        auto s = read (R"({"pads":{"bumbo":{"note":200,"chokeNote":-7},"caixa":{"note":-3,"chokeNote":300},"tom1":{"note":1e20}},
                           "hiHatPedal":{"threshold":0,"pisadaRapidaMs":10,"number":-1,"source":"note","somAoFechar":"desligado"}})");
        EXPECT_EQ (s.pads[0].note, 127);
        EXPECT_EQ (s.pads[0].chokeNote, -1);
        EXPECT_EQ (s.pads[1].note, 0);
        EXPECT_EQ (s.pads[1].chokeNote, 127);
        EXPECT_EQ (s.pads[7].note, 127);
        EXPECT_TRUE (s.hiHatPedalPresent);
        EXPECT_EQ (s.hiHatPedal.threshold, 1);
        // pisadaRapidaMs is held between 40 and 1000: 10 becomes 40, and 5000 below becomes 1000.
        EXPECT_EQ (s.hiHatPedal.pisadaRapidaMs, 40);
        EXPECT_EQ (s.hiHatPedal.number, 0);
        // Text values are turned into numbers: "note" is 1 for source and "desligado" is 2 for
        // somAoFechar.
        EXPECT_EQ (s.hiHatPedal.source, 1);
        EXPECT_EQ (s.hiHatPedal.somAoFechar, 2);
        EXPECT_EQ (read (R"({"hiHatPedal":{"pisadaRapidaMs":5000}})").hiHatPedal.pisadaRapidaMs, 1000);
    }

    // hiHatPedal: an empty object is present with defaults, a number is not present.
    {
        auto s = read (R"({"hiHatPedal":{}})");
        // Presence depends on the value being an object, not on what it contains. A caller can
        // thus tell a document with default pedal settings from one that has none.
        EXPECT_TRUE (s.hiHatPedalPresent);
        EXPECT_EQ (s.hiHatPedal, HiHatPedalSettings());
        auto t = read (R"({"hiHatPedal":3})");
        EXPECT_FALSE (t.hiHatPedalPresent);
        EXPECT_EQ (t.hiHatPedal, HiHatPedalSettings());

        // Written form of the pedal, members in order.
        HiHatPedalSettings pedal;
        pedal.source = 1;
        pedal.somAoFechar = 1;
        const auto v = hiHatPedalToVar (pedal);
        EXPECT_EQ (v["source"].toString(), "note");
        EXPECT_EQ (v["somAoFechar"].toString(), "sempre");
        // Properties are read by position, so these two lines pin the first and the seventh key of
        // the written form.
        EXPECT_EQ (v.getDynamicObject()->getProperties().getName (0).toString(), "enabled");
        EXPECT_EQ (v.getDynamicObject()->getProperties().getName (6).toString(), "pisadaRapidaMs");
    }
}

TEST (GroovanaPresetState, LevelsFromFilesAreClampedToSaneRanges)
{
    // "tom1" uses numbers beyond the range of a double. No exact result is expected for it; it is
    // covered by the loop below, which demands finite values.
    auto s = read (R"({"masterDb":1000,"pads":{
        "bumbo":{"volumeDb":1000,"dynamics":-50,"pitch":99999},
        "caixa":{"volumeDb":-1e30,"dynamics":1e30,"pitch":-99999},
        "tom1":{"volumeDb":1e999,"dynamics":-1e999},
        "tom2":{"volumeDb":-12.5,"dynamics":2.5,"pitch":-7}}})");

    EXPECT_EQ (s.masterDb, LevelRanges::maxMasterDb);
    EXPECT_EQ (s.pads[0].volumeDb, LevelRanges::maxPadDb);
    EXPECT_EQ (s.pads[0].dynamics, LevelRanges::minDynamics);
    EXPECT_EQ (s.pads[0].pitch, LevelRanges::maxPitch);
    EXPECT_EQ (s.pads[1].volumeDb, LevelRanges::minDb);
    EXPECT_EQ (s.pads[1].dynamics, LevelRanges::maxDynamics);
    // Pitch has a symmetric range, so the lower limit is the negated maximum.
    EXPECT_EQ (s.pads[1].pitch, -LevelRanges::maxPitch);
    EXPECT_EQ (s.pads[8].volumeDb, -12.5f); // values inside the ranges are kept
    EXPECT_EQ (s.pads[8].dynamics, 2.5f);
    EXPECT_EQ (s.pads[8].pitch, -7.0f);
    EXPECT_EQ (read (R"({"masterDb":-500})").masterDb, LevelRanges::minDb);

    // Whatever the document says, the gains the engine derives stay finite.
    for (auto& p : s.pads)
    {
        EXPECT_TRUE (std::isfinite (p.volumeDb) && std::isfinite (p.dynamics) && std::isfinite (p.pitch));
        // The factors are the pad level, the dynamics curve at the lowest velocity, 1 of 127, and
        // the pitch ratio in semitones. Unclamped values would overflow a float, whose limit is
        // about 3.4e38: 1000 dB gives 1e50, and a dynamics value of -50 gives 127 to the power 50,
        // about 1e105.
        const auto gain = std::pow (10.0f, p.volumeDb / 20.0f) * std::pow (1.0f / 127.0f, p.dynamics) * std::pow (2.0f, p.pitch / 12.0f);
        EXPECT_TRUE (std::isfinite (gain)) << gain;
    }
    EXPECT_TRUE (std::isfinite (std::pow (10.0f, s.masterDb / 20.0f)));
}

TEST (GroovanaPresetState, FilesThatAreNotDocumentsLeaveTheTargetUntouched)
{
    tra::test::TempFolder tmp;
    const auto empty = tmp / "vazio.groovana";
    const auto array = tmp / "lista.groovana";
    const auto garbage = tmp / "lixo.groovana";
    const auto quote = tmp / "aspas.groovana";
    empty.create();
    array.replaceWithText ("[1,2,3]");
    garbage.replaceWithText ("{ \"kit\": ");
    quote.replaceWithText (tra::test::quoteSwallowingJson ("{\"kit\":"));

    auto target = sampleState();
    // Besides the four bad files this tries a folder, a missing file and an empty File. One target
    // is used for all of them and compared after each, so the trace names the input that changed
    // it.
    for (const auto& f : { empty, array, garbage, quote, tmp.folder, tmp / "nada.groovana", juce::File() })
    {
        SCOPED_TRACE (f.getFullPathName());
        EXPECT_FALSE (readPresetFile (f, target));
        expectSameValues (target, sampleState());
    }

    PresetState untouched = sampleState();
    // The same rule holds one level lower, for a parsed value that is not an object and for valid
    // JSON whose root is an array.
    EXPECT_FALSE (readPreset (juce::var (3), untouched));
    EXPECT_FALSE (presetFromJson ("[]", untouched));
    expectSameValues (untouched, sampleState());
}

TEST (GroovanaPresetState, FailedWriteReportsFalseAndKeepsThePreviousFile)
{
    tra::test::TempFolder tmp;

    // A parent that is a file: nothing can be written, and the failure is reported.
    const auto plain = tmp / "plain.txt";
    plain.replaceWithText ("x");
    EXPECT_FALSE (writePresetFile (PresetState(), plain.getChildFile ("x.groovana")));
    EXPECT_FALSE (writePresetFile (PresetState(), tmp.folder)); // a folder is not a file

    // Root can create files in a read-only folder, so the write below would succeed. The skip
    // comes after the checks above, which hold for any user.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root ignores folder permissions";

    // A read-only folder: no temporary file can be made beside the target, which stays whole.
    const auto file = tmp / "ok.groovana";
    ASSERT_TRUE (writePresetFile (sampleState(), file));
    const auto before = file.loadFileAsString();
    // Only the folder becomes read-only; the second argument leaves its contents alone. The preset
    // itself stays writable, so a writer that overwrote it in place would succeed here and be
    // caught by the checks below.
    ASSERT_TRUE (tmp.folder.setReadOnly (true, false));
    const bool wrote = writePresetFile (PresetState(), file);
    // Permissions are restored before anything is checked, so that the temporary folder can be
    // cleaned up whatever the outcome; the result is kept in wrote until then.
    tmp.folder.setReadOnly (false, false);

    EXPECT_FALSE (wrote);
    EXPECT_EQ (file.loadFileAsString(), before);
}
