/*
 * Moves chords and keys by semitones and builds the chord lists that depend on a key. The work is
 * done on Text in chordtext: a chord is split into root, suffix and bass, the notes become pitch
 * classes, are shifted and spelt again, and the suffix is carried over. The juce::String overloads
 * of the same names convert and forward. For charts and markers, the text is split into lines and
 * a mapper struct is handed to mapChords. A key without a readable root gives an empty result,
 * false or 0.
 */
#include "trilhora/cifras/ChordKeys.h"
#include "trilhora/cifras/ChordLines.h"
#include "trilhora/cifras/ChordSymbols.h"
#include "trilhora/cifras/ChordTextCore.h"

namespace tra::chordtext
{

// Each table is indexed by semitones above C. Chords use the first two, chosen by useFlats; keys
// use the last two with one fixed spelling per note, so 1 gives Db as a major key but C#m as a
// minor one.
static const char32_t* const sharpNames[] = { U"C", U"C#", U"D", U"D#", U"E", U"F", U"F#", U"G", U"G#", U"A", U"A#", U"B" };
static const char32_t* const flatNames[] = { U"C", U"Db", U"D", U"Eb", U"E", U"F", U"Gb", U"G", U"Ab", U"A", U"Bb", U"B" };
static const char32_t* const majorKeyNames[] = { U"C", U"Db", U"D", U"Eb", U"E", U"F", U"F#", U"G", U"Ab", U"A", U"Bb", U"B" };
static const char32_t* const minorKeyRoots[] = { U"C", U"C#", U"D", U"Eb", U"E", U"F", U"F#", U"G", U"G#", U"A", U"Bb", U"B" };

static int wrap12 (int p) noexcept
{
    // The remainder of a negative number is negative in C++: -1 first gives -1, then 11.
    return ((p % 12) + 12) % 12;
}

Text noteName (int pitchClass, bool useFlats)
{
    const int p = wrap12 (pitchClass);
    return useFlats ? flatNames[p] : sharpNames[p];
}

static bool rootUsesFlats (const Text& root, bool minor)
{
    static const std::vector<Text> majorFlats { U"F", U"Bb", U"Eb", U"Ab", U"Db", U"Gb" };
    static const std::vector<Text> minorFlats { U"D", U"G", U"C", U"F", U"Bb", U"Eb" };

    if (endsWith (root, U"b"))
        return true;

    const auto& list = minor ? minorFlats : majorFlats;
    return std::find (list.begin(), list.end(), root) != list.end();
}

bool keyUsesFlats (const Text& key)
{
    const Text t = trim (key);
    const Text root = chordRoot (t);

    if (root.empty())
        return false;

    return rootUsesFlats (root, isMinorKey (t));
}

// Keeps only root and mode, so any other suffix is lost: Am up 1 is 9 + 1 = 10, hence Bbm. Even a
// shift of 0 goes through the tables and turns Gb into F#.
Text transposeKey (const Text& key, int semitones)
{
    const Text t = trim (key);
    const Text root = chordRoot (t);

    if (root.empty())
        return {};

    const int i = wrap12 (semitones + pitchClassOf (root));

    if (isMinorKey (t))
        return Text (minorKeyRoots[i]) + U"m";

    return majorKeyNames[i];
}

// The sums may leave 0 to 11 because noteName wraps them. D/F# up 3 with flats turns 2 into 5 and
// 6 into 9, giving F/A.
static Text buildChord (const Text& root, const Text& suffix, const Text& bass, int semitones, bool useFlats)
{
    Text out = noteName (pitchClassOf (root) + semitones, useFlats) + suffix;

    if (! bass.empty())
        out += U"/" + noteName (pitchClassOf (bass) + semitones, useFlats);

    return out;
}

Text transposeChordSymbol (const Text& chord, int semitones, bool useFlats)
{
    Text root, suffix, bass;

    if (! isChordToken (chord) || ! splitChord (chord, root, suffix, bass))
        return chord;

    const int k = wrap12 (semitones);

    // Without a shift the chord is returned untouched, as rebuilding it could respell Db as C#.
    if (k == 0)
        return chord;

    // Am7(b5) up 1 with flats becomes Bbm7(b5), which has 8 characters, so the form with the
    // shortened ending wins with 6. If no form fits, the first one is returned although it is too
    // long.
    const Text compact = replaceAll (suffix, U"(b5)", U"\u2075-");
    const Text candidates[] = { buildChord (root, suffix, bass, k, useFlats),
                                buildChord (root, compact, bass, k, useFlats),
                                buildChord (root, suffix, bass, k, ! useFlats),
                                buildChord (root, compact, bass, k, ! useFlats) };

    for (const auto& c : candidates)
        if ((int) c.size() <= 7)
            return c;

    return candidates[0];
}

Text transposeChord (const Text& token, int semitones, bool useFlats)
{
    if (isRepeatMarker (token))
        return token;

    // A group such as (Am D7) arrives as two tokens with one bracket each. The lone bracket is
    // taken off so that the chord can be read, and is put back at the end: (Am up 2 gives (Bm.
    const bool open = startsWith (token, U"(") && ! contains (token, U')');
    const bool close = endsWith (token, U")") && ! contains (token, U'(');

    Text core = token;

    if (open)
        core.erase (0, 1);

    if (close && ! core.empty())
        core.pop_back();

    // Turns the ordinal sign into the degree sign before the chord test; the degree sign stays in
    // the result.
    core = replaceChar (core, 0x00BA, 0x00B0);

    Text root, suffix, bass;

    if (wrap12 (semitones) != 0 && ! normaliseChord (core, nullptr).empty() && splitChord (core, root, suffix, bass))
        core = buildChord (root, suffix, bass, semitones, useFlats);

    return (open ? U"(" : U"") + core + (close ? U")" : U"");
}

} // namespace tra::chordtext

//==============================================================================
namespace tra
{

using namespace chordtext;

juce::String noteName (int pitchClass, bool useFlats)
{
    return toString (chordtext::noteName (pitchClass, useFlats));
}
bool keyUsesFlats (const juce::String& key)
{
    return chordtext::keyUsesFlats (toText (key));
}
juce::String transposeKey (const juce::String& key, int semitones)
{
    return toString (chordtext::transposeKey (toText (key), semitones));
}

juce::String transposeChordSymbol (const juce::String& chord, int semitones, bool useFlats)
{
    return toString (chordtext::transposeChordSymbol (toText (chord), semitones, useFlats));
}

juce::String transposeChord (const juce::String& token, int semitones, bool useFlats)
{
    return toString (chordtext::transposeChord (toText (token), semitones, useFlats));
}

juce::StringArray harmonicField (const juce::String& key)
{
    static constexpr int majorIntervals[] = { 0, 2, 4, 5, 7, 9, 11 };
    static constexpr int minorIntervals[] = { 0, 2, 3, 5, 7, 8, 10 };
    static const char* const majorSuffixes[] = { "", "m", "m", "", "", "m", "\xc2\xb0" };
    static const char* const minorSuffixes[] = { "m", "\xc2\xb0", "", "m", "m", "", "" };

    Text t = trim (toText (key));

    if (! t.empty())
        t[0] = upperChar (t[0]);

    const Text root = chordtext::chordRoot (t);
    const int p = chordtext::pitchClassOf (root);

    if (p < 0)
        return {};

    const bool minor = chordtext::isMinorKey (t);
    const bool flats = rootUsesFlats (root, minor);
    juce::StringArray field;

    for (int degree = 0; degree < 7; ++degree)
    {
        const int interval = minor ? minorIntervals[degree] : majorIntervals[degree];
        // The first chord keeps the root's own spelling, since noteName would respell roots
        // outside its tables. For Em the sums 4, 6, 7, 9, 11, 12 and 14 give Em F#° G Am Bm C D.
        const Text name = degree == 0 ? root : chordtext::noteName (p + interval, flats);
        field.add (toString (name) + juce::String::fromUTF8 (minor ? minorSuffixes[degree] : majorSuffixes[degree]));
    }

    return field;
}

// Same order as harmonicField, so an index means the same degree in both.
juce::StringArray degreeLabels (bool minor)
{
    if (minor)
        return { "i", juce::String::fromUTF8 (u8"ii\u00b0"), "III", "iv", "v", "VI", "VII" };

    return { "I", "ii", "iii", "IV", "V", "vi", juce::String::fromUTF8 (u8"vii\u00b0") };
}

juce::StringArray suggestChords (const juce::String& prefix, const juce::String& key, const juce::StringArray& usedChords, int maxCount)
{
    juce::StringArray result;

    // Earlier offers win when maxCount cuts the list, so the order of the loops below is the
    // ranking. The prefix match is case-sensitive.
    auto offer = [&] (const juce::String& chord)
    {
        if (result.size() < maxCount && chord.startsWith (prefix) && ! result.contains (chord))
            result.add (chord);
    };

    for (const auto& chord : harmonicField (key))
        offer (chord);

    for (const auto& chord : usedChords)
        offer (chord);

    if (prefix.isNotEmpty())
        for (const auto& chord : commonChordSpellings())
            offer (chord);

    return result;
}

int keyInterval (const juce::String& fromKey, const juce::String& toKey)
{
    const int from = chordtext::pitchClassOf (chordtext::chordRoot (trim (toText (fromKey))));
    const int to = chordtext::pitchClassOf (chordtext::chordRoot (trim (toText (toKey))));

    if (from < 0 || to < 0)
        return 0;

    const int d = (((to - from) % 12) + 12) % 12;
    // Goes the shorter way round: C to A is 9 up, returned as -3, while 6 stays +6. Major or minor
    // plays no part.
    return d > 6 ? d - 12 : d;
}

juce::String mapChords (const juce::String& line, const ChordMapper& f, bool keepColumns)
{
    return toString (chordtext::mapChords (
        toText (line), [&f] (const Text& token)
        { return toText (f (toString (token))); },
        keepColumns));
}

namespace
{
// Working-form mappers, so that whole charts are transposed without converting every token.
struct SymbolMapper
{
    int semitones;
    bool useFlats;
    juce::StringArray* longChords;

    Text operator() (const Text& token) const
    {
        auto result = chordtext::transposeChordSymbol (token, semitones, useFlats);

        if (longChords != nullptr && (int) result.size() > maxChordLength)
            longChords->addIfNotAlreadyThere (toString (result));

        return result;
    }
};

struct ChartMapper
{
    int semitones;
    bool useFlats;

    Text operator() (const Text& token) const
    {
        return chordtext::transposeChord (token, semitones, useFlats);
    }
};
} // namespace

// The returned mapper keeps the raw longChords pointer, so a list passed here must live as long as
// the mapper is called.
ChordMapper symbolTransposer (int semitones, bool useFlats, juce::StringArray* longChords)
{
    return [mapper = SymbolMapper { semitones, useFlats, longChords }] (const juce::String& token)
    {
        return toString (mapper (toText (token)));
    };
}

ChordMapper chartTransposer (int semitones, bool useFlats)
{
    return [mapper = ChartMapper { semitones, useFlats }] (const juce::String& token)
    {
        return toString (mapper (toText (token)));
    };
}

juce::String transposeChartWith (const juce::String& text, int semitones, bool useFlats, juce::StringArray* longChords, bool keepColumns)
{
    return toString (chordtext::mapChords (toText (text), SymbolMapper { semitones, useFlats, longChords }, keepColumns));
}

static Text transposeKeyLine (Text line, int semitones)
{
    // Brackets become spaces one for one, so columns found in the copy also hold in line.
    Text copy = replaceChar (replaceChar (line, U'(', U' '), U')', U' ');
    const auto tokens = chordtext::splitChordColumns (copy);

    // Works from the right, because a replacement can change the length and shift what comes after
    // it. In "Tom: C (Am)" up 1, Am at column 8 becomes Bbm, then C at column 5 becomes Db.
    for (auto it = tokens.rbegin(); it != tokens.rend(); ++it)
    {
        const Text& token = it->text;

        if (chordtext::normaliseChord (token, nullptr).empty())
            continue;

        const Text root = chordtext::chordRoot (token);

        // Only a bare root with an optional m counts as a key; C7 is left alone.
        if (token != root + (chordtext::isMinorKey (token) ? U"m" : U""))
            continue;

        line.replace ((size_t) it->column, token.size(), chordtext::transposeKey (token, semitones));
    }

    return line;
}

juce::String transposeChart (const juce::String& text, int semitones, bool useFlats)
{
    const ChartMapper mapper { semitones, useFlats };
    std::vector<Text> lines = splitLines (toText (text));

    for (auto& line : lines)
    {
        // Cleaned first so that the columns used below refer to the text being edited; lyric lines
        // come out cleaned as well.
        line = chordtext::cleanPastedText (line);

        switch ((ChartLineKind) chordtext::chartLineKind (line))
        {
            case ChartLineKind::ChordLine:
                line = chordtext::mapChords (line, mapper, true);
                break;

            case ChartLineKind::LabelledChords:
            {
                const auto start = (size_t) chordtext::chordStartColumn (line);
                // substr throws when the start lies past the end, hence the min. A bare [Intro]
                // leaves an empty rest, which is no chord line, so it stays as it is.
                const Text rest = line.substr (std::min (start, line.size()));

                if (chordtext::isChordLine (rest))
                    line = line.substr (0, start) + chordtext::mapChords (rest, mapper, false);

                break;
            }

            case ChartLineKind::Header:
                // Capo and tuning lines are headers too, but they are left as they are.
                if (startsWith (lower (trim (line)), U"tom:"))
                    line = transposeKeyLine (line, semitones);

                break;

            case ChartLineKind::Blank:
            case ChartLineKind::Tablature:
            case ChartLineKind::Text:
                break;
        }
    }

    return toString (joinLines (lines));
}

void transposeMarkers (std::vector<Marker>& markers, int semitones, bool useFlats, juce::StringArray* longChords)
{
    const SymbolMapper mapper { semitones, useFlats, longChords };

    for (auto& marker : markers)
    {
        if (marker.chords.isNotEmpty())
        {
            auto rows = splitLines (toText (marker.chords));

            for (auto& row : rows)
                row = trimEnd (chordtext::mapChords (row, mapper, true));

            marker.chords = toString (joinLines (rows));
        }

        if (marker.partChords.isNotEmpty())
            marker.partChords = toString (trim (chordtext::mapChords (toText (marker.partChords), mapper, false)));
    }
}

} // namespace tra
