/*
 * Sorts audio files into instrument tracks by keywords in their names and finds a song's tempo in
 * the names around it. importAudioFolder lists the files, buildTracksFromFiles classifies each one
 * and groups them by category, and detectSongBpm then reads the finished tracks. Names and
 * keywords meet in one normalised form: unaccented, lower case, with separators turned into blanks
 * and a blank at each end. The order of the keyword table also sets the order of the tracks.
 */
#include "trilhora/model/Instruments.h"

#include "trilhora/model/Helpers.h"

#include <algorithm>

namespace tra
{

namespace
{
/** Lower case that also folds the accented capitals of Latin-1 (À..Þ), whatever the C locale
        of the process: the library's towlower leaves them alone in the "C" locale. */
juce::String toLowerLatin (const juce::String& text)
{
    std::vector<juce::juce_wchar> chars;
    chars.reserve ((size_t) text.length() + 1);

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        // In this range a capital and its small letter lie 0x20 apart, so 0xc0 becomes 0xe0. The
        // multiplication sign 0xd7 sits among the capitals but has no small form.
        chars.push_back ((c >= 0xc0 && c <= 0xde && c != 0xd7) ? c + 0x20 : juce::CharacterFunctions::toLowerCase (c));
    }

    // The UTF-32 pointer below reads up to a terminating zero, hence the extra element reserved
    // above.
    chars.push_back (0);
    return juce::String (juce::CharPointer_UTF32 (chars.data()));
}

/** The text after the last path separator. */
juce::String fileNamePart (const juce::String& path)
{
    // Without a separator the index is -1, so the substring starts at 0 and the whole text is the
    // name.
    return path.substring (path.lastIndexOfChar (juce::File::getSeparatorChar()) + 1);
}

/** The file name without its extension (the last '.' of the name part, when there is one). */
juce::String fileNameWithoutExtension (const juce::String& path)
{
    const auto name = fileNamePart (path);
    // The last dot counts, so "Bass.L.wav" gives "Bass.L".
    const auto dot = name.lastIndexOfChar ('.');
    return dot >= 0 ? name.substring (0, dot) : name;
}

juce::String extensionOf (const juce::String& path)
{
    const auto name = fileNamePart (path);
    const auto dot = name.lastIndexOfChar ('.');
    return dot >= 0 ? name.substring (dot + 1) : juce::String();
}

bool hasAudioExtension (const juce::String& path)
{
    const auto extension = extensionOf (path);

    for (auto* known : { "wav", "mp3", "aif", "aiff", "flac", "ogg" })
        if (extension.equalsIgnoreCase (known))
            return true;

    return false;
}

/** Keywords pass through the same folding as names, so "hi-hat" matches a name "Hi-Hat". */
const std::vector<juce::StringArray>& normalisedKeywords()
{
    // Built once, with rows in the table's order, so one row index serves both lists. The trim
    // removes the outer blanks normaliseName adds, because matchesKeyword puts its own around
    // short words.
    static const std::vector<juce::StringArray> keywords = []
    {
        std::vector<juce::StringArray> rows;

        for (const auto& row : getInstrumentKeywordTable())
        {
            juce::StringArray words;

            for (const auto& keyword : row.keywords)
                words.add (normaliseName (keyword).trim());

            rows.push_back (words);
        }

        return rows;
    }();

    return keywords;
}

juce::String firstMatchIn (size_t row, const juce::String& normalised)
{
    for (const auto& keyword : normalisedKeywords()[row])
        if (matchesKeyword (normalised, keyword))
            return getInstrumentKeywordTable()[row].caption;

    return {};
}
} // namespace

const std::vector<InstrumentCategory>& getInstrumentKeywordTable()
{
    // Row order matters: categoryIndex returns it, tracks are sorted by it, and classifyFileName
    // scans it from the top. "Outros" must stay last and without keywords, since it is the result
    // when nothing matches.
    static const std::vector<InstrumentCategory> table = []
    {
        auto words = [] (std::initializer_list<const char*> list)
        {
            juce::StringArray result;

            for (auto* word : list)
                result.add (word);

            return result;
        };

        return std::vector<InstrumentCategory> {
            { "Bateria", 0xffef4444, words ({ "drum", "drums", "bateria", "groovana", "kick", "bumbo", "snare", "caixa", "cx", "tom", "toms", "hihat", "hi-hat", "hh", "overhead", "oh", "room", "cymbal", "prato", "pratos", "bbox", "bat" }) },
            { utf8 (u8"Percussão"), 0xfff97316, words ({ "perc", "shaker", "conga", "pandeiro", "tamb", "cajon", "clap", "bongo", "timbal", "cowbell", "zabumba", "triangulo", "agogo", "ganza", "chocalho" }) },
            { "Baixo", 0xfff59e0b, words ({ "bass", "baixo", "sub", "808", "contrabaixo" }) },
            { "Guitarra", 0xff84cc16, words ({ "gtr", "guitar", "guitarra", "lead", "riff", "gt" }) },
            { utf8 (u8"Violão"), 0xff22c55e, words ({ "violao", "acoustic", "acustic", "ac gtr", "nylon", "viola", "vl" }) },
            { "Cavaquinho", 0xff34d399, words ({ "cavaquinho", "cavaco", "cavaq", "cvq" }) },
            { "Sanfona", 0xffeab308, words ({ "sanf", "sanfona", "acordeon", "acordeao", "accordion", "gaita", "sanfoneiro" }) },
            { "Teclado", 0xff14b8a6, words ({ "key", "keys", "teclado", "teclas", "piano", "pno", "rhodes", "organ", "orgao", "wurli", "epiano", "ep", "kb" }) },
            { "Synth", 0xff06b6d4, words ({ "synth", "sintetizador", "arp", "seq", "moog" }) },
            { "Pad", 0xff3b82f6, words ({ "pad", "pads", "ambient", "atmos", "texture", "drone" }) },
            { "Cordas", 0xff6366f1, words ({ "string", "strings", "cordas", "violin", "violino", "cello", "orquestra", "orch" }) },
            { "Metais", 0xff8b5cf6, words ({ "brass", "metais", "horn", "horns", "sax", "trumpet", "trompete", "trombone", "sopro", "sopros" }) },
            { "Vozes", 0xffd946ef, words ({ "vox", "voz", "vozes", "vocal", "vocais", "bv", "backing", "coro", "choir", "harmony" }) },
            { "Loop", 0xffec4899, words ({ "loop", "loops", "fx", "efeito", "efeitos", "sfx", "riser", "impact", "sweep", "hit", "hits", "vinheta", "sample", "reverse" }) },
            { "Guia", 0xff94a3b8, words ({ "guia", "guide", "cue", "contagem", "count", "click", "clique", "metronomo", "regencia" }) },
            { "Outros", 0xff64748b, {} },
        };
    }();

    return table;
}

juce::uint32 getCategoryColour (const juce::String& caption)
{
    // Case is ignored here, unlike in categoryIndex, which needs the exact caption. An unknown
    // caption gets the colour of "Outros".
    const auto wanted = toLowerLatin (caption);

    for (const auto& row : getInstrumentKeywordTable())
        if (toLowerLatin (row.caption) == wanted)
            return row.colour;

    return 0xff64748b;
}

int categoryIndex (const juce::String& caption)
{
    const auto& table = getInstrumentKeywordTable();

    for (size_t i = 0; i < table.size(); ++i)
        if (table[i].caption == caption)
            return (int) i;

    // One past the last row, so tracks with an unknown instrument sort after "Outros".
    return (int) table.size();
}

bool categoryLess (const Track& a, const Track& b)
{
    return categoryIndex (a.instrument) < categoryIndex (b.instrument);
}

juce::String normaliseName (const juce::String& name)
{
    static const juce::String accented = utf8 (u8"êéèôóõçãáàâíúÊÉÈÔÓÕÇÃÁÀÂÍÚ");
    static const juce::String plain = "eeeooocaaaaiuEEEOOOCAAAAIU";

    auto text = name;

    // The two strings correspond by index. Folding accents first lets a name written with "ã"
    // match a keyword spelt with "a".
    for (int i = 0; i < accented.length(); ++i)
        text = text.replaceCharacter (accented[i], plain[i]);

    text = toLowerLatin (text);

    for (auto c : juce::String ("_-.()[]+&,"))
        text = text.replaceCharacter (c, ' ');

    // The outer blanks let the first and last words be found as whole words: "Kick-In_01" becomes
    // " kick in 01 ".
    return " " + text.trim() + " ";
}

bool matchesKeyword (const juce::String& normalisedName, const juce::String& keyword)
{
    if (keyword.isEmpty())
        return false;

    // Long keywords may sit anywhere inside a word, so "bass" is found in "contrabass". Short ones
    // would hit too many words by chance and go on to the stricter test.
    if (keyword.length() > 3)
        return normalisedName.contains (keyword);

    // A short keyword must be a whole word, with an optional 1 or 2 after it: "sub" matches " sub2
    // " but not " subida ". This relies on the blanks that normaliseName puts around the name.
    for (auto* suffix : { "", "1", "2" })
        if (normalisedName.contains (" " + keyword + suffix + " "))
            return true;

    return false;
}

juce::String classifyFileName (const juce::String& name)
{
    const auto normalised = normaliseName (name);

    // These categories are tried before the table's order because their words often appear beside
    // a broader one. "Acoustic Guitar" contains "guitar", which the table reaches first, but
    // "acoustic" is found here and gives the category "Violão".
    for (auto* caption : { "Guia", "Cavaquinho", "Sanfona", "Vozes", u8"Violão", "Pad" })
    {
        const auto row = (size_t) categoryIndex (utf8 (caption));
        auto found = firstMatchIn (row, normalised);

        if (found.isNotEmpty())
            return found;
    }

    // Covers the 15 rows before "Outros"; a row added to the table needs this bound raised too.
    for (size_t row = 0; row < 15; ++row)
    {
        auto found = firstMatchIn (row, normalised);

        if (found.isNotEmpty())
            return found;
    }

    return "Outros";
}

bool isClickOrGuideName (const juce::String& name)
{
    static const juce::StringArray words { "click", "clicks", "clik", "clique", "metronomo", "metronome", "regencia", "regencias", "guia", "guide", "cue", "cues", "contagem", "count", "countin", "voicecue", "guides" };

    const auto normalised = normaliseName (name);

    // Whole words are compared here, so "rescue" does not count as "cue"; the search inside words
    // below covers just a few longer terms, such as "click" in "clicktrack".
    for (const auto& token : juce::StringArray::fromTokens (normalised, " ", ""))
        if (words.contains (token))
            return true;

    return normalised.contains ("click") || normalised.contains ("regencia") || normalised.contains ("count in");
}

double parseBpmFromName (const juce::String& name)
{
    // Upper case makes the search for "BPM" independent of how the name writes it.
    const auto u = name.toUpperCase();
    const int length = u.length();

    auto isNumberChar = [] (juce::juce_wchar c)
    { return (c >= '0' && c <= '9') || c == ',' || c == '.'; };
    auto readValue = [&u] (int from, int to)
    { return u.substring (from, to).replaceCharacter (',', '.').getDoubleValue(); };
    auto inRange = [] (double value)
    { return value >= 30.0 && value <= 300.0; };

    // Visits each "BPM" in turn and tries the number before it, then the one after it; the first
    // value from 30 to 300 wins.
    for (int b = u.indexOf ("BPM"); b >= 0; b = (b + 3 <= length ? u.indexOf (b + 3, "BPM") : -1))
    {
        int d = b;

        // Walks back over separators to d, the number's end, then over digits to e, its start. In
        // "SONG 120 BPM" d is 8 and e is 5, which reads "120".
        while (d > 0 && juce::String (" -_").containsChar (u[d - 1]))
            --d;

        int e = d;

        while (e > 0 && isNumberChar (u[e - 1]))
            --e;

        // Digits glued to a letter belong to a word: in "TAKE2 BPM 95" the 2 is refused, and the
        // number after gives 95.
        if (e < d && (e == 0 || ! juce::CharacterFunctions::isLetter (u[e - 1])))
        {
            const auto value = readValue (e, d);

            if (inRange (value))
                return value;
        }

        int i = b + 3;

        while (i < length && juce::String (" -_:=").containsChar (u[i]))
            ++i;

        int j = i;

        while (j < length && isNumberChar (u[j]))
            ++j;

        if (j > i)
        {
            const auto value = readValue (i, j);

            if (inRange (value))
                return value;
        }
    }

    return 0.0;
}

double detectSongBpm (const Song& song)
{
    // The first usable tempo in track and sub order is returned; 0 means none, as in
    // parseBpmFromName.
    auto fromSubNames = [&song] (bool monitorOnly)
    {
        for (const auto& track : song.tracks)
        {
            for (const auto& sub : track.subs)
            {
                if (monitorOnly && ! (sub.monitor || isClickOrGuideName (sub.name)))
                    continue;

                // The shown name and the file's name can differ, so both are tried, the shown one
                // first.
                for (const auto& name : { sub.name, fileNameWithoutExtension (sub.file) })
                {
                    const auto bpm = parseBpmFromName (name);

                    if (bpm > 0.0)
                        return bpm;
                }
            }
        }

        return 0.0;
    };

    // Goes from the most telling source to the least: click and guide subs, all subs, the folders
    // holding the files, and last the title.
    if (const auto bpm = fromSubNames (true); bpm > 0.0)
        return bpm;

    if (const auto bpm = fromSubNames (false); bpm > 0.0)
        return bpm;

    for (const auto& track : song.tracks)
    {
        for (const auto& sub : track.subs)
        {
            // juce::File expects an absolute path, so other texts are passed over.
            if (! juce::File::isAbsolutePath (sub.file))
                continue;

            const auto bpm = parseBpmFromName (juce::File (sub.file).getParentDirectory().getFileName());

            if (bpm > 0.0)
                return bpm;
        }
    }

    return parseBpmFromName (song.title);
}

int compareFileNames (const juce::String& pathA, const juce::String& pathB)
{
    // Folders play no part in the order, and numbers compare by value: "Tom 2.wav" comes before
    // "Tom 10.wav".
    return fileNamePart (pathA).compareNatural (fileNamePart (pathB));
}

Song importAudioFolder (const juce::File& folder)
{
    Song song;
    song.id = createUniqueId();
    song.title = folder.getFileName();

    // All files are listed and the extension is checked without regard to case: the
    // wildcard matching of the file system iterator is case-sensitive here.
    juce::StringArray paths;

    // Goes into subfolders and follows links, but not round a loop of them.
    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFiles, juce::File::FollowSymlinks::noCycles))
        if (isSupportedAudioFile (entry.getFile()))
            paths.add (entry.getFile().getFullPathName());

    buildTracksFromFiles (song, paths);

    // The tracks must be built first, because the tempo is looked up in their subs.
    const auto bpm = detectSongBpm (song);

    // Without a tempo in the names, the song keeps the value it was constructed with.
    if (bpm > 0.0)
        song.bpm = bpm;

    return song;
}

void buildTracksFromFiles (Song& song, const juce::StringArray& paths)
{
    std::vector<juce::String> sorted (paths.begin(), paths.end());
    // Files are added in this order, so it becomes the order of the new subs within each track.
    std::sort (sorted.begin(), sorted.end(), [] (const juce::String& a, const juce::String& b)
               { return compareFileNames (a, b) < 0; });

    for (const auto& path : sorted)
    {
        if (! hasAudioExtension (path))
            continue;

        const auto name = fileNameWithoutExtension (path);
        const auto category = classifyFileName (name);

        // Tracks already in the song are reused when their instrument equals the category, so a
        // call can add files to a filled song.
        auto trackIt = std::find_if (song.tracks.begin(), song.tracks.end(), [&category] (const Track& t)
                                     { return t.instrument == category; });

        if (trackIt == song.tracks.end())
        {
            Track track;
            track.id = createUniqueId();
            track.name = category;
            track.instrument = category;
            song.tracks.push_back (std::move (track));
            // push_back may move the vector's elements, which invalidates the old iterator, so it
            // is taken again.
            trackIt = std::prev (song.tracks.end());
        }

        Sub sub;
        sub.id = createUniqueId();
        sub.name = name;
        sub.file = path;
        sub.monitor = isClickOrGuideName (name);
        trackIt->subs.push_back (std::move (sub));
    }

    // Stable, so tracks of equal category, including those with unknown instruments, keep their
    // relative order.
    std::stable_sort (song.tracks.begin(), song.tracks.end(), categoryLess);
}

} // namespace tra
