/*
 * Converts the drum machine's state between the PresetState record, a JSON tree and preset files.
 * Writing runs from presetToVar through presetToJson to writePresetFile; reading runs from
 * readPresetFile through presetFromJson to readPreset, which fills a fresh record and hands it
 * over at the end. Numbers from a document pass through readFloat or clampedInt, so a missing,
 * huge or non-finite value still yields a usable setting. Pads are stored by piece id, while the
 * older form, a plain array, is understood on reading.
 */
#include "groovana/engine/PresetState.h"
#include "common/input/Json.h"
#include "common/util/JsonText.h"

#include "groovana/engine/TextFile.h"

#include <cmath>
#include <limits>

namespace groovana
{

namespace
{
// The position in an old pad array stands for the piece id at the same position here, so entry 3
// is "tom1". The order is part of the old format and must not change. Each id must exist in the
// piece table, because readPreset uses the index it gets without testing for -1.
constexpr const char* legacyArrayOrder[numLegacyPadNumbers] {
    "bumbo",
    "caixa",
    "chimbal",
    "tom1",
    "tom2",
    "surdo",
    "prato_ataque",
    "prato_conducao"
};

// Bound for values that are only kept from overflowing the float: a pan of 1e300 becomes the
// largest float and is not narrowed to -1..1.
constexpr double floatLimit = (double) std::numeric_limits<float>::max();

/** A number of the document as float: missing or non-finite values give `fallback`, the rest is
        clamped into lo..hi in double precision (so a huge value can never overflow the float). */
float readFloat (const juce::var& object, const char* key, float fallback, double lo, double hi)
{
    const auto value = object.getProperty (key, (double) fallback);
    const auto d = (double) value;

    // Needed before jlimit: a NaN compares false with both limits and would pass through. An
    // infinity also gives the fallback, not the nearest limit.
    if (! std::isfinite (d))
        return fallback;

    return (float) juce::jlimit (lo, hi, d);
}

int readInt (const juce::var& object, const char* key, int fallback, int lo, int hi)
{
    return clampedInt (object.getProperty (key, fallback), lo, hi, fallback);
}

juce::String readText (const juce::var& object, const char* key, const juce::String& fallback = {})
{
    return object.getProperty (key, fallback).toString();
}

bool readBool (const juce::var& object, const char* key, bool fallback)
{
    return (bool) object.getProperty (key, fallback);
}
} // namespace

int clampedInt (const juce::var& value, int lo, int hi, int fallback)
{
    // Doubles are clamped before the conversion so that 1e20 reads as the top of the range.
    if (value.isDouble())
    {
        const auto d = (double) value;

        if (! std::isfinite (d))
            return juce::jlimit (lo, hi, fallback);

        // The conversion drops the fraction after clamping: in 0..127, 64.9 gives 64 and -3.5
        // gives 0.
        return (int) juce::jlimit ((double) lo, (double) hi, d);
    }

    // Clamped while still 64 bits wide. Cutting to int first would turn 4294967297 into 1, where
    // 0..127 should give 127.
    if (value.isInt64())
        return (int) juce::jlimit ((juce::int64) lo, (juce::int64) hi, (juce::int64) value);

    if (value.isVoid() || value.isUndefined())
        return juce::jlimit (lo, hi, fallback);

    // Other types use the conversion of juce::var, so the text "40" reads as 40 and true as 1.
    return juce::jlimit (lo, hi, (int) value);
}

PresetState::PresetState()
{
    // These notes also serve as fallbacks when reading: a pad that the document leaves out, or
    // that has no "note", keeps the value set here. pads and pieceTable share one index.
    for (size_t i = 0; i < pads.size(); ++i)
        pads[i].note = pieceTable[i].defaultNote;
}

juce::String sectionToText (int section)
{
    if (section == PieceGroup::percussion)
        return "percussao";

    if (section == PieceGroup::effects)
        return "efeitos";

    // An unknown section is written as the kit, matching sectionFromText, which reads unknown
    // words as the kit.
    return "bateria";
}

int sectionFromText (const juce::String& text)
{
    if (text == "percussao")
        return PieceGroup::percussion;

    if (text == "efeitos")
        return PieceGroup::effects;

    return PieceGroup::kit;
}

juce::var presetToVar (const PresetState& state)
{
    juce::DynamicObject::Ptr document (new juce::DynamicObject());
    document->setProperty ("app", "Groovana");
    document->setProperty ("version", 2);
    document->setProperty ("presetName", state.presetName);
    document->setProperty ("kit", state.kit);
    document->setProperty ("categoria", state.categoria);
    document->setProperty ("ritmo", state.ritmo);
    document->setProperty ("section", sectionToText (state.section));
    document->setProperty ("masterDb", (double) state.masterDb);

    juce::DynamicObject::Ptr pads (new juce::DynamicObject());

    for (size_t i = 0; i < state.pads.size(); ++i)
    {
        const auto& p = state.pads[i];
        juce::DynamicObject::Ptr pad (new juce::DynamicObject());
        pad->setProperty ("note", p.note);
        pad->setProperty ("chokeNote", p.chokeNote);
        pad->setProperty ("volumeDb", (double) p.volumeDb);
        pad->setProperty ("pan", (double) p.pan);
        pad->setProperty ("pitch", (double) p.pitch);
        pad->setProperty ("decay", (double) p.decay);
        pad->setProperty ("dynamics", (double) p.dynamics);
        pad->setProperty ("mute", p.mute);
        pad->setProperty ("solo", p.solo);
        pad->setProperty ("customSample", p.customSample);
        pad->setProperty ("sampleFolder", p.sampleFolder);
        // Keyed by id and not by index, so the reader finds each pad whatever the order of the
        // piece table.
        pads->setProperty (juce::Identifier (makeString (pieceTable[i].id)), juce::var (pad.get()));
    }

    document->setProperty ("pads", juce::var (pads.get()));
    return juce::var (document.get());
}

juce::String presetToJson (const PresetState& state)
{
    return common::jsonToString (presetToVar (state));
}

void readPadSettings (const juce::var& pad, PadSettings& inout)
{
    // Note, volume, pan, pitch, decay and dynamics fall back to what the pad already holds.
    inout.note = readInt (pad, "note", inout.note, 0, 127);
    // From here the fallback can be fixed: a missing choke note, mute, solo, custom sample or
    // sample folder resets the setting instead of keeping the old one.
    inout.chokeNote = readInt (pad, "chokeNote", -1, -1, 127);
    inout.volumeDb = readFloat (pad, "volumeDb", inout.volumeDb, LevelRanges::minDb, LevelRanges::maxPadDb);
    inout.pan = readFloat (pad, "pan", inout.pan, -floatLimit, floatLimit);
    inout.pitch = readFloat (pad, "pitch", inout.pitch, -LevelRanges::maxPitch, LevelRanges::maxPitch);
    inout.decay = readFloat (pad, "decay", inout.decay, -floatLimit, floatLimit);
    inout.dynamics = readFloat (pad, "dynamics", inout.dynamics, LevelRanges::minDynamics, LevelRanges::maxDynamics);
    inout.mute = readBool (pad, "mute", false);
    inout.solo = readBool (pad, "solo", false);
    inout.customSample = readText (pad, "customSample");
    inout.sampleFolder = readText (pad, "sampleFolder");
}

bool readHiHatPedal (const juce::var& object, HiHatPedalSettings& inout)
{
    if (object.getDynamicObject() == nullptr)
        return false;

    // Filled separately so that a value which is no object leaves inout as it was. Missing keys
    // take the defaults given below, not the previous contents of inout.
    HiHatPedalSettings s;
    s.enabled = readBool (object, "enabled", true);
    // Any word other than "note" selects the controller; likewise, an unknown "somAoFechar" below
    // selects the velocity mode.
    s.source = readText (object, "source", "cc") == "note" ? HiHatPedalSettings::sourceNote : HiHatPedalSettings::sourceCc;
    s.number = readInt (object, "number", 4, 0, 127);
    s.invert = readBool (object, "invert", false);
    s.threshold = readInt (object, "threshold", 64, 1, 127);

    const auto closeSound = readText (object, "somAoFechar", "velocidade");
    s.somAoFechar = closeSound == "sempre"      ? HiHatPedalSettings::closeSoundAlways
                    : closeSound == "desligado" ? HiHatPedalSettings::closeSoundOff
                                                : HiHatPedalSettings::closeSoundVelocity;

    s.pisadaRapidaMs = readInt (object, "pisadaRapidaMs", 150, 40, 1000);
    inout = s;
    return true;
}

juce::var hiHatPedalToVar (const HiHatPedalSettings& s)
{
    juce::DynamicObject::Ptr o (new juce::DynamicObject());
    o->setProperty ("enabled", s.enabled);
    o->setProperty ("source", s.source == HiHatPedalSettings::sourceNote ? "note" : "cc");
    o->setProperty ("number", s.number);
    o->setProperty ("invert", s.invert);
    o->setProperty ("threshold", s.threshold);
    o->setProperty ("somAoFechar", s.somAoFechar == HiHatPedalSettings::closeSoundAlways ? "sempre" : s.somAoFechar == HiHatPedalSettings::closeSoundOff ? "desligado"
                                                                                                                                                         : "velocidade");
    o->setProperty ("pisadaRapidaMs", s.pisadaRapidaMs);
    return juce::var (o.get());
}

bool readPreset (const juce::var& document, PresetState& out)
{
    if (document.getDynamicObject() == nullptr) // arrays count as objects for juce::var
        return false;

    PresetState s;
    s.presetName = readText (document, "presetName");
    s.kit = readText (document, "kit");
    s.categoria = readText (document, "categoria");
    s.ritmo = readText (document, "ritmo");
    s.audioDevice = readText (document, "audioDevice");
    s.audiosFolder = readText (document, "audiosFolder");
    s.section = sectionFromText (readText (document, "section", "bateria"));
    s.masterDb = readFloat (document, "masterDb", 0.0f, LevelRanges::minDb, LevelRanges::maxMasterDb);
    // An absent pedal object reads as void, so the flag becomes false and the pedal settings keep
    // their defaults.
    s.hiHatPedalPresent = readHiHatPedal (document.getProperty ("hiHatPedal", {}), s.hiHatPedal);

    const auto pads = document.getProperty ("pads", {});

    // Arrays must be tested first, since they carry positions and no ids. If "pads" is neither an
    // array nor an object, all pads keep their defaults.
    if (const auto* array = pads.getArray())
    {
        // Extra entries are ignored, and a shorter array leaves the remaining pads at their
        // defaults: with two entries only "bumbo" and "caixa" are read.
        for (int i = 0; i < juce::jmin (array->size(), numLegacyPadNumbers); ++i)
            readPadSettings (array->getReference (i), s.pads[(size_t) pieceIndexForId (legacyArrayOrder[i])]);
    }
    else if (auto* object = pads.getDynamicObject())
    {
        // Members whose id is not in the piece table are skipped, so an unknown pad does not make
        // the whole preset fail.
        for (const auto& member : object->getProperties())
            if (const auto index = pieceIndexForId (member.name.toString()); index >= 0)
                readPadSettings (member.value, s.pads[(size_t) index]);
    }

    out = s;
    return true;
}

bool presetFromJson (const juce::String& text, PresetState& out)
{
    // Text that does not parse to a JSON object is turned down by readPreset, so no separate parse
    // error is needed here.
    return readPreset (common::parseJson (text), out);
}

bool readPresetFile (const juce::File& file, PresetState& out)
{
    if (file == juce::File() || ! file.existsAsFile())
        return false;

    return presetFromJson (file.loadFileAsString(), out);
}

bool writePresetFile (const PresetState& state, const juce::File& file)
{
    return replaceFileWithText (file, presetToJson (state));
}

} // namespace groovana
