/*
 * Converts loops to and from JSON documents. Writing builds a tree of objects and hands its text
 * to a file helper; reading runs the other way, passing values through small fallback and clamp
 * helpers before they reach the record. Parts and pads are keyed by label and id rather than by
 * index, so both directions depend on partLabel, pieceId and pieceIndexForId agreeing.
 */
#include "groovana/rhythm/RhythmFile.h"
#include "common/input/Json.h"
#include "common/util/JsonText.h"

#include "groovana/engine/PresetState.h"
#include "groovana/engine/TextFile.h"

#include <cmath>
#include <limits>

namespace groovana
{

namespace
{
double numberOr (const juce::var& object, const char* key, double fallback)
{
    // Only an absent value takes the fallback; one of another type goes through juce::var's own
    // conversion, so the text "120" reads as 120.
    const auto& value = object[key];
    return value.isVoid() || value.isUndefined() ? fallback : (double) value;
}

int intOr (const juce::var& object, const char* key, int fallback, int lo, int hi)
{
    const auto& value = object[key];

    // The fallback is clamped too, so the result lies within lo..hi even when the key is missing.
    if (value.isVoid() || value.isUndefined())
        return juce::jlimit (lo, hi, fallback);

    // Clamp as a number first so huge values cannot overflow; fractions are truncated.
    return (int) juce::jlimit ((double) lo, (double) hi, (double) value);
}

bool boolOr (const juce::var& object, const char* key, bool fallback)
{
    const auto& value = object[key];
    return value.isVoid() || value.isUndefined() ? fallback : (bool) value;
}
} // namespace

juce::String tocaToText (int toca)
{
    return toca == Rhythm::tocaKit ? "bateria" : toca == Rhythm::tocaPercussion ? "percussao"
                                                                                : "tudo";
}

int tocaFromText (const juce::String& text)
{
    return text == "bateria" ? Rhythm::tocaKit : text == "percussao" ? Rhythm::tocaPercussion
                                                                     : Rhythm::tocaAll;
}

juce::String padGroupLabel (int pad)
{
    // These labels double as the keys looked up in the older "volumes" object, so changing a
    // spelling here would stop those levels from being found.
    if (groupOfPad (pad) != PieceGroup::kit)
        return juce::String::fromUTF8 (u8"Percussão");

    const auto id = pieceId (pad);

    if (id == "bumbo")
        return "Bumbo";

    if (id == "caixa" || id == "caixa_aro" || id == "clap")
        return "Caixa";

    if (id.startsWith ("chimbal"))
        return "Chimbal";

    if (id.startsWith ("tom") || id.startsWith ("surdo"))
        return "Toms";

    // Whatever kit pad the tests above did not claim lands here, including any piece added to the
    // kit later under a new id.
    return "Pratos";
}

juce::var volumesToVar (const std::array<float, numPieces>& volumes)
{
    // The object is reference counted and the returned var takes ownership, so there is no delete.
    auto* object = new juce::DynamicObject();

    // Pads left out here read back as 0 dB, which is what readPadVolumes gives a pad it finds in
    // neither object.
    for (int pad = 0; pad < numPieces; ++pad)
        if (std::abs (volumes[(size_t) pad]) > 0.001f)
            object->setProperty (pieceId (pad), (double) volumes[(size_t) pad]);

    return juce::var (object);
}

float loopLevelDb (const juce::var& value, float fallback)
{
    if (value.isVoid() || value.isUndefined())
        return fallback;

    const auto db = (double) value;

    // Infinity and NaN are caught before the limit below, which would turn positive infinity into
    // the top level instead of the fallback.
    if (! std::isfinite (db))
        return fallback;

    // Quieter than -60 dB is silence whatever the number, and stays as written.
    return (float) juce::jlimit ((double) std::numeric_limits<float>::lowest(), (double) LevelRanges::maxPadDb, db);
}

void readPadVolumes (const juce::var& document, std::array<float, numPieces>& volumes)
{
    // These var copies hold references to the objects, keeping them alive while the raw pointers
    // below are in use.
    const auto perPad = document["volumesPads"];
    const auto perGroup = document["volumes"];
    const auto* padObject = perPad.getDynamicObject();
    const auto* groupObject = perGroup.getDynamicObject();

    for (int pad = 0; pad < numPieces; ++pad)
    {
        const juce::Identifier id (pieceId (pad));
        const juce::Identifier group (padGroupLabel (pad));
        float db = 0.0f;

        // The choice is made pad by pad, not once per document. With "caixa" at -3 in volumesPads
        // and "Caixa" at -6 in volumes, caixa gets -3 and clap gets -6. A per-pad entry that is
        // present but unusable gives 0 and does not fall back to its group.
        if (padObject != nullptr && padObject->hasProperty (id))
            db = loopLevelDb (padObject->getProperty (id), 0.0f);
        else if (groupObject != nullptr && groupObject->hasProperty (group))
            db = loopLevelDb (groupObject->getProperty (group), 0.0f);

        volumes[(size_t) pad] = db;
    }
}

juce::var rhythmToVar (const Rhythm& rhythm)
{
    auto* doc = new juce::DynamicObject();
    doc->setProperty ("app", "Groovana");
    doc->setProperty ("tipo", "ritmo");
    doc->setProperty ("tempo", rhythm.tempo);
    doc->setProperty ("compasso", rhythm.compasso);
    doc->setProperty ("metronomo", rhythm.metronomo);
    doc->setProperty ("metronomoDb", (double) rhythm.metronomoDb);
    doc->setProperty ("volumesPads", volumesToVar (rhythm.volumesPads));
    doc->setProperty ("toca", tocaToText (rhythm.toca));

    // With externo off these keys are absent, and the loop reads back with canal 1, forca 100 and
    // fills that wait for the bar.
    if (rhythm.externo)
    {
        doc->setProperty ("externo", true);
        doc->setProperty ("canal", rhythm.canal);
        doc->setProperty ("forca", rhythm.forca);
        doc->setProperty ("viradaEspera", rhythm.viradaEspera ? "compasso" : "tempo");
    }

    auto* parts = new juce::DynamicObject();

    for (int i = 0; i < LoopParts::count; ++i)
    {
        // Takes the stored part rather than copyPart, so hits hidden by toca are still saved.
        const auto& part = rhythm.padroes[(size_t) i];
        auto* p = new juce::DynamicObject();
        p->setProperty ("compassos", part.compassos);

        // Note 0 is a valid note and is written; only the negative "none" value is left out.
        if (part.nota >= 0)
            p->setProperty ("nota", part.nota);

        juce::Array<juce::var> hits;

        for (const auto& hit : part.notas)
        {
            auto* h = new juce::DynamicObject();
            h->setProperty ("t", hit.t);
            h->setProperty ("pad", pieceId (hit.pad));
            h->setProperty ("v", hit.v);
            hits.add (juce::var (h));
        }

        p->setProperty ("notas", hits);
        parts->setProperty (partLabel (i), juce::var (p));
    }

    doc->setProperty ("padroes", juce::var (parts));
    return juce::var (doc);
}

bool writeRhythmFile (const Rhythm& rhythm, const juce::File& file)
{
    return replaceFileWithText (file, common::jsonToString (rhythmToVar (rhythm), false, 15));
}

Rhythm rhythmFromVar (const juce::var& doc)
{
    Rhythm r;
    r.tempo = juce::jlimit (Rhythm::minTempo, Rhythm::maxTempo, numberOr (doc, "tempo", 100.0));
    // Must be read before the parts, since the length that decides which hits are kept is computed
    // from it.
    r.compasso = intOr (doc, "compasso", 4, Rhythm::minCompasso, Rhythm::maxCompasso);
    r.metronomo = boolOr (doc, "metronomo", false);
    r.metronomoDb = loopLevelDb (doc["metronomoDb"], -6.0f);
    readPadVolumes (doc, r.volumesPads);
    r.toca = tocaFromText (doc.getProperty ("toca", "tudo").toString());
    r.externo = boolOr (doc, "externo", false);
    r.canal = intOr (doc, "canal", 1, 1, 16);
    r.forca = intOr (doc, "forca", 100, 1, 127);
    // Waiting for the bar is the default: any text other than "tempo" selects it.
    r.viradaEspera = doc.getProperty ("viradaEspera", "compasso").toString() != "tempo";

    const auto parts = doc["padroes"];

    for (int i = 0; i < LoopParts::count; ++i)
    {
        auto& part = r.padroes[(size_t) i];
        const auto p = parts.getDynamicObject() != nullptr ? parts[juce::Identifier (partLabel (i))] : juce::var();

        // A part that is missing or not an object stays at its defaults: one bar, no hits and no
        // nota.
        if (p.getDynamicObject() == nullptr)
            continue;

        part.compassos = intOr (p, "compassos", 1, RhythmPart::minBars, RhythmPart::maxBars);
        // A stored nota counts only for an external loop; otherwise it is ignored and the part has
        // none.
        part.nota = r.externo ? intOr (p, "nota", -1, -1, 127) : -1;

        // Uses the clamped values: 4 beats and 2 bars give 8, so a hit at 7.99 stays and one at
        // 8.0 is dropped.
        const auto length = (double) r.compasso * part.compassos;

        if (const auto* hits = p["notas"].getArray())
        {
            for (const auto& h : *hits)
            {
                const auto pad = pieceIndexForId (h["pad"].toString());
                const auto t = numberOr (h, "t", 0.0);

                // The range test is written as a negation so that a NaN time, for which both
                // comparisons are false, is rejected as well and never reaches the sort.
                if (pad < 0 || ! (t >= 0.0 && t < length))
                    continue;

                part.notas.push_back ({ t, pad, intOr (h, "v", 100, 1, 127) });
            }
        }

        // The document may list hits in any order, while RhythmPart promises ascending t.
        sortHits (part);
    }

    return r;
}

bool loadRhythmFile (const juce::File& file, Rhythm& rhythm)
{
    if (! file.existsAsFile())
        return false;

    const auto doc = common::parseJsonFile (file);

    if (doc.getDynamicObject() == nullptr) // also arrays, which JUCE counts as objects
        return false;

    // Replaces the whole record, so category and the MIDI-folder members return to their defaults.
    // The name has to be set afterwards, or this assignment would clear it.
    rhythm = rhythmFromVar (doc);
    rhythm.name = file.getFileNameWithoutExtension();
    return true;
}

} // namespace groovana
