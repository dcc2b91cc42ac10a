// The loop catalogue and state documents the phones read, and the commands they send.
#include "common/util/JsonText.h"
#include "groovana/remote/RemoteControl.h"

#include <cmath>

namespace groovana
{

namespace
{
// Takes finite ints and doubles only. A bool, a string such as "120", a missing member, NaN and
// infinity are refused, so the values that pass can be clamped and compared.
bool isNumber (const juce::var& v)
{
    return (v.isInt() || v.isInt64() || v.isDouble()) && std::isfinite ((double) v);
}

/** A numeric member as int; a missing member or one that is not a number gives fallback. */
int intMember (const juce::var& object, const char* name, int fallback)
{
    const auto v = object.getProperty (name, {});
    // The clamp comes before the cast because casting a double outside the range of int is
    // undefined: 1e12 becomes 1000000000. The cast cuts fractions toward zero, so 2.9 gives 2.
    return isNumber (v) ? (int) juce::jlimit (-1.0e9, 1.0e9, (double) v) : fallback;
}

/** The value as JSON without any blank: the documents go to phones several times a second. */
void writeCompact (juce::String& out, const juce::var& value)
{
    if (auto* object = value.getDynamicObject())
    {
        out << "{";
        bool first = true;

        for (auto& property : object->getProperties())
        {
            out << (first ? "" : ",") << common::jsonToString (property.name.toString());
            out << ":";
            writeCompact (out, property.value);
            first = false;
        }

        out << "}";
    }
    else if (auto* array = value.getArray())
    {
        out << "[";

        for (int i = 0; i < array->size(); ++i)
        {
            out << (i > 0 ? "," : "");
            writeCompact (out, array->getReference (i));
        }

        out << "]";
    }
    else
    {
        out << common::jsonToString (value, true);
    }
}

juce::String compactJson (const juce::var& value)
{
    juce::String out;
    writeCompact (out, value);
    return out;
}

// Integer division gives the octave, counted from -2: note 0 is "C-2", 36 is "C1" and 60 is "C3".
// The note must not be negative, since the remainder indexes the table; partButtons checks this
// before it calls.
juce::String noteName (int note)
{
    static const char* const names[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    return juce::String (names[note % 12]) + juce::String (note / 12 - 2);
}

const char* partKind (int part)
{
    return LoopParts::isGroove (part) ? "levada" : LoopParts::isFill (part) ? "virada"
                                                                            : "final";
}

bool hasHits (const RhythmPart& part)
{
    return ! part.notas.empty();
}

/** The part buttons a phone shows for the loop. */
juce::var partButtons (const Rhythm& rhythm)
{
    juce::Array<juce::var> parts;

    // An empty name means that no loop is loaded; the phone then gets an empty list.
    if (rhythm.name.isEmpty())
        return parts;

    // Some parts are skipped below, so "s" carries the part's own index and not its place in the
    // list. The "press" command sends that index back.
    for (int s = 0; s < LoopParts::count; ++s)
    {
        const auto& part = rhythm.padroes[(size_t) s];
        juce::String title, sub;

        if (rhythm.isMidiFolder)
        {
            // A part of a MIDI folder is shown if it has hits or a note of its own. This is the
            // reverse of the test for "vazio" below, which is therefore false for every button of
            // such a loop.
            if (! hasHits (part) && part.nota < 0)
                continue;

            title = partDisplayName (s, true);
            sub = rhythm.partTitles[(size_t) s];
        }
        else if (rhythm.externo)
        {
            // An external loop shows every part, even one without a note; a part with note 36 gets
            // the subtitle "nota C1".
            title = partDisplayName (s, true);
            sub = part.nota >= 0 ? "nota " + noteName (part.nota) : juce::String();
        }
        else
        {
            if (! isDrumLoopPart (s))
                continue;

            title = partLabel (s);
        }

        // The var made from this object holds a reference to it, so the raw pointer needs no
        // delete.
        auto* button = new juce::DynamicObject();
        button->setProperty ("s", s);
        button->setProperty ("t", title);
        button->setProperty ("sub", sub);
        button->setProperty ("tipo", partKind (s));
        button->setProperty ("vazio", ! hasHits (part) && part.nota < 0);
        parts.add (juce::var (button));
    }

    return parts;
}

// Any engine state not listed here is reported as stopped.
const char* phaseName (int phase)
{
    switch (phase)
    {
        case DrumEngine::stateCountIn:
            return "contagem";
        case DrumEngine::statePlaying:
            return "tocando";
        case DrumEngine::stateWaiting:
            return "esperando";
        default:
            return "parado";
    }
}

// Groups the entries under the categories, in the order of the category list, and keeps the scan
// order inside each one. A category without loops still appears, with an empty "itens"; an entry
// whose category is not in the list is left out.
juce::String catalogDocument (int version, const juce::StringArray& categories, const std::vector<LoopEntry>& entries)
{
    juce::Array<juce::var> cats;

    for (auto& category : categories)
    {
        juce::Array<juce::var> items;

        for (auto& entry : entries)
        {
            if (entry.category != category)
                continue;

            auto* item = new juce::DynamicObject();
            item->setProperty ("id", entry.id);
            item->setProperty ("nome", entry.name);
            // The folder test comes first, as in partButtons, so a loop with both flags set counts
            // as "midi" in both documents.
            item->setProperty ("tipo", entry.isMidiFolder ? "midi" : entry.externo ? "kontakt"
                                                                                   : "gravado");
            items.add (juce::var (item));
        }

        auto* cat = new juce::DynamicObject();
        cat->setProperty ("nome", category);
        cat->setProperty ("itens", items);
        cats.add (juce::var (cat));
    }

    auto* document = new juce::DynamicObject();
    document->setProperty ("v", version);
    document->setProperty ("cats", cats);
    return compactJson (juce::var (document));
}
} // namespace

//==============================================================================
juce::String RemoteControl::librarySignature (const juce::StringArray& categories)
{
    // The category names lead the text, so adding, removing or reordering a category changes the
    // signature even when it has no loops.
    auto signature = categories.joinIntoString ("|");

    for (auto& category : categories)
    {
        const auto folder = loopCategoryFolder (category);

        if (! folder.isDirectory())
            continue;

        // The entries a scan finds: every ".ritmo" file, and every folder that is not hidden.
        juce::StringArray names;

        for (auto& file : folder.findChildFiles (juce::File::findFiles, false, "*.ritmo"))
            names.add (file.getFileName());

        // The slash tells a folder from a file of the same name.
        for (auto& sub : folder.findChildFiles (juce::File::findDirectories | juce::File::ignoreHiddenFiles, false, "*"))
            names.add (sub.getFileName() + "/");

        // The file system promises no order, so the names are sorted; otherwise an unchanged
        // library could give a different signature and force a full scan.
        names.sort (false);

        // Each name carries its category, so moving a loop is noticed: "Rock/a.ritmo" becomes
        // "Samba/a.ritmo".
        for (auto& name : names)
            signature << "|" << category << "/" << name;
    }

    return signature;
}

// Returns nothing: it hands the server a new catalogue if the library changed, then the current
// state. Calling it often is cheap for the phones, because setState ignores a text equal to the
// stored one.
void RemoteControl::stateJson()
{
    // The catalogue's ids come from file and folder names alone, so a listing of the folders
    // tells whether it changed; the loop files themselves are read only when it did. (Reading
    // every file on each 83 ms tick takes longer than the tick with a large library.)
    const auto categories = listLoopCategories();
    const auto signature = librarySignature (categories);

    if (signature != catalogSignature)
    {
        catalogSignature = signature;
        // The same number goes out as "v" in the catalogue and "catV" in the state. The catalogue
        // is stored before the state, so a phone that sees a new "catV" can already fetch the
        // matching list.
        ++catalogVersion;
        server.setCatalog (catalogDocument (catalogVersion, categories, scanLoopLibrary()));
    }

    const auto& rhythm = loops.getRhythm();
    const bool loaded = rhythm.name.isNotEmpty();
    const bool anyHits = std::any_of (rhythm.padroes.begin(), rhythm.padroes.end(), hasHits);

    auto* state = new juce::DynamicObject();
    state->setProperty ("on", true);
    state->setProperty ("catV", catalogVersion);
    state->setProperty ("id", loopIdOf (rhythm));
    state->setProperty ("nome", rhythm.name);
    state->setProperty ("cat", rhythm.category);
    state->setProperty ("tempo", (int) std::nearbyint ((double) engine.tempoInUse.load()));
    state->setProperty ("tempoHost", loops.isFollowingHostTempo());
    state->setProperty ("compasso", rhythm.compasso);
    state->setProperty ("metro", rhythm.metronomo);
    // -1 stands for no play filter: nothing is loaded, the loop is external or no part has hits.
    state->setProperty ("tocar", loaded && ! rhythm.externo && anyHits ? rhythm.toca : -1);
    state->setProperty ("fase", phaseName (engine.playState.load()));
    state->setProperty ("slot", engine.currentPart.load());
    state->setProperty ("prox", engine.nextPart.load());
    state->setProperty ("sel", loops.getSelectedPart());
    // The beat moves in steps of a twentieth, so 3.4567 is sent as 3.45. Smaller movements leave
    // the text equal and wake no stream.
    state->setProperty ("beat", std::round ((double) engine.beatPosition.load() * 20.0) / 20.0);
    state->setProperty ("len", (double) engine.partLengthBeats.load());
    // True from the moment recording is requested, not only once the engine records.
    state->setProperty ("grav", engine.recording.load() || loops.isRecordRequested());
    state->setProperty ("partes", partButtons (rhythm));

    server.setState (compactJson (juce::var (state)));
}

// Runs one command from a phone. An unknown "c" matches no branch and only publishes the state
// again.
void RemoteControl::handleCommand (const juce::var& command)
{
    const auto c = command.getProperty ("c", {}).toString();
    const bool loaded = loops.getRhythm().name.isNotEmpty();

    if (c == "press")
    {
        const auto s = intMember (command, "s", -1);

        // A missing "s", or one that is not a number, arrives as -1 and is refused here together
        // with indexes past the last part.
        if (loaded && s >= 0 && s < LoopParts::count)
        {
            loops.selectPart (s);
            engine.postPress (s);
        }
    }
    else if (c == "stop")
    {
        engine.postStop();
    }
    else if (c == "tempo")
    {
        if (! loaded || loops.isFollowingHostTempo())
            return; // the host's tempo rules: nothing changed, nothing to publish

        if (command.hasProperty ("v"))
        {
            // A "v" that is not a number is ignored rather than read as 0 (which would clamp to 30).
            const auto v = command.getProperty ("v", {});

            if (isNumber (v))
                loops.setTempo ((double) v);
        }
        else
        {
            // A step is held to 20 BPM either way and is added to the rounded tempo: 97.6 with a
            // "d" of 1 gives 99. Without "d" the tempo is only rounded.
            const auto d = juce::jlimit (-20, 20, intMember (command, "d", 0));
            loops.setTempo (std::round (loops.getRhythm().tempo) + d);
        }
    }
    else if (c == "ritmo")
    {
        const auto id = command.getProperty ("id", {}).toString();

        // The id must match an entry of a fresh scan, so loadLoop never receives a text from the
        // phone that the library does not list.
        for (auto& entry : scanLoopLibrary())
        {
            if (id.isNotEmpty() && entry.id == id)
            {
                loops.loadLoop (id);
                break;
            }
        }
    }
    else if (c == "metro")
    {
        if (loaded)
            loops.setMetronome ((bool) command.getProperty ("on", false));
    }
    else if (c == "tocar")
    {
        // A missing "v" counts as 0, which is a filter in range; the -1 that the state uses for no
        // filter is refused.
        const auto v = intMember (command, "v", 0);

        if (loaded && v >= 0 && v <= 2)
            loops.setPlayFilter (v);
    }

    // Publishes the outcome at once instead of leaving it to the next tick.
    stateJson();
}

} // namespace groovana
