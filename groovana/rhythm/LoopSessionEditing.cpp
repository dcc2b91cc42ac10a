// The editing operations of the loop session: settings of the loop in use, part edits with a
// one-part undo, recording on the pads, the save, and creating, renaming and deleting loops.
#include "groovana/rhythm/LoopSession.h"

#include "common/platform/Trash.h"
#include "groovana/rhythm/MidiLoopFolder.h"
#include "groovana/rhythm/RhythmFile.h"

#include <algorithm>
#include <cmath>

namespace groovana
{

namespace
{
constexpr double hitEpsilon = 0.000001;

bool isPartIndex (int part) noexcept
{
    return part >= 0 && part < LoopParts::count;
}

void removeHitsFrom (RhythmPart& part, double limit)
{
    part.notas.erase (std::remove_if (part.notas.begin(), part.notas.end(), [limit] (const RhythmHit& h)
                                      { return h.t >= limit; }),
                      part.notas.end());
}

juce::String text (const char* utf8)
{
    return juce::String::fromUTF8 (utf8);
}

// Paths that differ only by letter case name one file on a case-insensitive file system and two
// different files on a case-sensitive one; only the first may be renamed over.
bool isSameFile (const juce::File& a, const juce::File& b)
{
    if (! a.getFullPathName().equalsIgnoreCase (b.getFullPathName()))
        return false;

    const auto id = a.getFileIdentifier();
    return id != 0 && id == b.getFileIdentifier();
}

// juce::File::moveFileTo deletes an existing target first, which on a case-insensitive file
// system would be the loop itself: a change of letter case goes through a temporary name.
bool moveLoopPath (const juce::File& from, const juce::File& to)
{
    if (! to.exists())
        return from.moveFileTo (to);

    const auto temporary = from.getSiblingFile (from.getFileName() + ".renomeando").getNonexistentSibling();

    if (! from.moveFileTo (temporary))
        return false;

    if (temporary.moveFileTo (to))
        return true;

    temporary.moveFileTo (from);
    return false;
}
} // namespace

//==============================================================================
void LoopSession::markChanged()
{
    publishRhythm();
    saveCountdown = saveDelayTicks;
    sendChangeMessage();
}

void LoopSession::setTempo (double bpm)
{
    rhythm.tempo = juce::jlimit (Rhythm::minTempo, Rhythm::maxTempo, bpm);
    markChanged();
}

void LoopSession::setBeatsPerBar (int beats)
{
    beats = juce::jlimit (Rhythm::minCompasso, Rhythm::maxCompasso, beats);

    if (rhythm.isMidiFolder)
    {
        // The parts are rebuilt from the MIDI files in the new meter.
        rhythm.compasso = beats;
        writeMidiLoopSettings (rhythm);
        reloadCurrentLoop();
        return;
    }

    // Parts keep their bars; hits beyond the shorter length are dropped, none is moved.
    rhythm.compasso = beats;

    for (auto& part : rhythm.padroes)
        removeHitsFrom (part, (double) beats * part.compassos);

    markChanged();
}

void LoopSession::setMetronome (bool on)
{
    rhythm.metronomo = on;
    markChanged();
}

void LoopSession::setMetronomeLevel (float dB)
{
    rhythm.metronomoDb = dB;
    markChanged();
}

void LoopSession::setPlayFilter (int toca)
{
    rhythm.toca = toca;
    markChanged();
}

void LoopSession::setPadVolume (int pad, float dB)
{
    if (! isValidPad (pad))
        return;

    rhythm.volumesPads[(size_t) pad] = dB;
    markChanged();
}

void LoopSession::setChannel (int channel)
{
    rhythm.canal = juce::jlimit (1, 16, channel);
    markChanged();
}

void LoopSession::setFillWaitsForBar (bool waits)
{
    rhythm.viradaEspera = waits;
    markChanged();
}

void LoopSession::setPartNote (int part, int note)
{
    if (! rhythm.externo || ! isPartIndex (part))
        return;

    rhythm.padroes[(size_t) part].nota = juce::jlimit (-1, 127, note);
    markChanged();
}

void LoopSession::selectPart (int part)
{
    selectedPart = juce::jlimit (0, LoopParts::count - 1, part);
    sendChangeMessage();
}

void LoopSession::setPartBars (int part, int bars)
{
    if (rhythm.isMidiFolder || ! isPartIndex (part))
        return;

    auto& p = rhythm.padroes[(size_t) part];
    p.compassos = juce::jlimit (RhythmPart::minBars, RhythmPart::maxBars, bars);
    removeHitsFrom (p, (double) p.compassos * rhythm.compasso);
    markChanged();
}

void LoopSession::setPartHits (int part, std::vector<RhythmHit> hits)
{
    if (! isDrumLoop() || rhythm.name.isEmpty() || ! isPartIndex (part))
        return;

    auto& p = rhythm.padroes[(size_t) part];
    const double length = (double) rhythm.compasso * p.compassos;

    hits.erase (std::remove_if (hits.begin(), hits.end(), [length] (const RhythmHit& h)
                                { return ! std::isfinite (h.t) || h.t < 0.0 || h.t >= length - hitEpsilon || ! isValidPad (h.pad); }),
                hits.end());

    for (auto& h : hits)
        h.v = juce::jlimit (1, 127, h.v);

    p.notas = std::move (hits);
    sortHits (p);
    markChanged();
}

void LoopSession::keepUndoCopy (int part)
{
    const auto& p = rhythm.padroes[(size_t) part];
    undoBars = p.compassos;
    undoHits = p.notas;
    undoNote = p.nota;
    undoPart = part;
}

void LoopSession::clearPart (int part)
{
    if (rhythm.isMidiFolder || ! isPartIndex (part))
        return;

    keepUndoCopy (part);
    rhythm.padroes[(size_t) part].notas.clear();
    markChanged();
}

void LoopSession::undoLastChange()
{
    if (! isPartIndex (undoPart))
        return;

    auto& p = rhythm.padroes[(size_t) undoPart];
    p.compassos = undoBars;
    p.notas = undoHits;
    p.nota = undoNote;
    undoPart = -1;
    markChanged();
}

void LoopSession::toggleRecording()
{
    if (! isDrumLoop() || rhythm.name.isEmpty())
        return;

    if (engine->recording.load() || recordRequested)
    {
        recordRequested = false;
        engine->postStopRecording();
    }
    else
    {
        // Undo after the take brings the part back as it was before it.
        keepUndoCopy (selectedPart);
        publishRhythm();
        recordRequested = engine->postRecord (selectedPart);
    }

    sendChangeMessage();
}

void LoopSession::saveLoop()
{
    saveCountdown = -1;

    if (rhythm.isMidiFolder)
        writeMidiLoopSettings (rhythm);
    else if (rhythm.name.isNotEmpty() && rhythm.category.isNotEmpty())
        writeRhythmFile (rhythm, loopFileIn (rhythm.category, rhythm.name)); // a failed write stays in memory
}

void LoopSession::reloadCurrentLoop()
{
    const auto id = loopFilePath();
    rhythm = Rhythm(); // the save inside loadLoop then has nothing to write
    loadLoop (id);
}

//==============================================================================
bool LoopSession::createLoop (const juce::String& category, const juce::String& name, bool externo)
{
    const auto n = legalLoopName (name);

    if (! isSafeLoopPathName (n) || ! isSafeLoopPathName (category))
        return false;

    const auto file = loopFileIn (category, n);

    if (file.existsAsFile() || loopFolderIn (category, n).isDirectory())
        return false;

    Rhythm created;
    created.name = n;
    created.category = category;
    created.tempo = rhythm.tempo;
    created.compasso = rhythm.compasso;
    created.metronomo = rhythm.metronomo;
    created.metronomoDb = rhythm.metronomoDb;
    created.externo = externo;

    if (loopCategoryFolder (category).createDirectory().failed() || ! writeRhythmFile (created, file))
        return false;

    loadLoop (loopIdOf (created));
    return true;
}

juce::String LoopSession::renameCurrentLoop (const juce::String& category, const juce::String& name)
{
    const auto n = legalLoopName (name);

    if (rhythm.name.isEmpty())
        return text (u8"Nenhum loop escolhido.");
    if (n.isEmpty())
        return text (u8"Digite o nome do loop.");
    if (category.isEmpty())
        return text (u8"Escolha a categoria.");
    if (! isSafeLoopPathName (n))
        return text (u8"Nome de loop inválido.");
    if (! isSafeLoopPathName (category))
        return text (u8"Nome de categoria inválido.");

    if (category == rhythm.category && n == rhythm.name)
        return {};

    if (saveCountdown > 0)
        saveLoop();

    const auto oldPath = currentLoopPath();
    const auto newPath = rhythm.isMidiFolder ? loopFolderIn (category, n) : loopFileIn (category, n);
    const auto alreadyThere = text (u8"Já existe um loop com esse nome em ") + category + ".";

    if (! newPath.getFullPathName().equalsIgnoreCase (oldPath.getFullPathName()) && (loopFileIn (category, n).existsAsFile() || loopFolderIn (category, n).isDirectory()))
        return alreadyThere;

    // Whatever else stands at the new path (another loop that differs only by case, a stray
    // file) is never replaced.
    if (newPath.exists() && ! isSameFile (newPath, oldPath))
        return alreadyThere;

    loopCategoryFolder (category).createDirectory();

    if (oldPath == juce::File() || ! oldPath.exists() || ! moveLoopPath (oldPath, newPath))
        return text (u8"Não foi possível mudar o arquivo (está aberto em outro programa?):\n") + oldPath.getFullPathName();

    auto renamed = rhythm;
    renamed.name = n;
    renamed.category = category;

    if (! renamed.isMidiFolder)
        writeRhythmFile (renamed, newPath);

    rhythm = Rhythm();
    loadLoop (loopIdOf (renamed));
    return {};
}

bool LoopSession::deleteCurrentLoop()
{
    if (rhythm.name.isEmpty())
        return false;

    engine->postStop();
    const int pendingSave = saveCountdown;
    saveCountdown = -1; // pending edits go with the loop

    const auto path = currentLoopPath();

    if (path != juce::File() && path.exists() && ! common::moveToTrash (path))
    {
        saveCountdown = pendingSave; // the loop stays, and so do its edits
        return false;
    }

    juce::String nextId;

    for (const auto& entry : scanLoopLibrary())
        if (entry.category == rhythm.category)
        {
            nextId = entry.id;
            break;
        }

    rhythm = Rhythm();
    loadLoop (nextId); // an empty id loads the library's first loop
    return true;
}

} // namespace groovana
