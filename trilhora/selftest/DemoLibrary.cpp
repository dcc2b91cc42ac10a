/*
 * Turns constant tables into library records, charts, markers and MIDI events for the demo. Songs
 * are built before shows, because a show block names its songs by table number and stores the ids
 * those songs were just given. Record ids are made anew on each call, so two results of the same
 * function hold equal texts but different ids. Texts stay as UTF-8 literals in the tables and are
 * decoded when a record is filled. Both MIDI parts are written as pairs of note-on and note-off
 * and sorted at the end.
 */
#include "trilhora/selftest/DemoLibrary.h"
#include "trilhora/model/Helpers.h"

namespace tra::demo
{

namespace
{
juce::String utf8 (const char* text)
{
    return juce::String::fromUTF8 (text);
}

// Texts of the second song and of the charts; in chord rows every blank counts, since a chord
// stands above the syllable at its column.
const char* const lyr2 = u8"Na noite clara eu vi você chegar\nCom as estrelas a brilhar";
// Each row belongs to the row of lyr2 with the same position, so the two texts need the same line
// breaks, and a change to the words moves the syllables under the chords.
const char* const chd2 = u8"E                  B\nC#m             A";
const char* const lyr3 = u8"E o coração já sabe o que fazer\nSó falta a gente se entender";
const char* const lyr6 = u8"Noite de estrelas, vem iluminar\nTodo o caminho até o mar\nNoite de estrelas, deixa eu cantar";
const char* const chd6 = u8"A              E\nB              C#m\nA                 B       E";
const char* const thanks = u8"Prefeitura Municipal\nEquipe de som e luz\nTeatro Municipal";
const char* const chart1 = u8"Tom: E\n\n[Intro] E  B  C#m  A\n\n[Primeira Parte]\n\nE                  B\nNa noite clara eu vi você chegar\nC#m              A\nCom as estrelas a brilhar\n\n[Refrão]\n\nA             E\nNoite de estrelas, vem iluminar\nB               C#m\nTodo o caminho até o mar\n\n[Solo] A | E | B | C#m\n\nE|-----7--9--|\nB|---9--------|";
const char* const chart2 = u8"[Intro] G  D  Em  C\n\nG               D\nPela estrada eu vou cantar\n";
const char* const sep = u8"\n\n";
// Begins and ends with a blank line, so it can follow a section label directly and be followed by
// the next one.
const char* const verse = u8"\n\nE                  B\nNa noite clara eu vi você chegar\nC#m              A\nCom as estrelas a brilhar\nE                  B\nE o coração já sabe o que fazer\nC#m              A\nSó falta a gente se entender\n\n";
const char* const paste = u8"Tom: D\n\n[Intro] D  A  Bm  G\n\n[Primeira Parte]\n\nD                    A\nNa noite clara eu vi você chegar\nBm               G\nCom as estrelas a brilhar\n\n[Refrão]\n\nG             D\nNoite de estrelas, vem iluminar\nA               Bm\nTodo o caminho até o mar\n\n[Solo] G | D | A | Bm\n";
const char* const full = u8"Na noite clara eu vi você chegar\nCom as estrelas a brilhar\n\nE o coração já sabe o que fazer\nSó falta a gente se entender\n\nOh oh oh\n\nNoite de estrelas, vem iluminar\nTodo o caminho até o mar\nNoite de estrelas, deixa eu cantar\n\nNoite de estrelas...";

// The key is copied into the song without UTF-8 decoding, so it has to stay plain ASCII; title,
// artist and style may hold accents.
struct SongRow
{
    const char* title;
    const char* artist;
    const char* style;
    const char* key;
    double bpm;
    int beatsPerBar;
    double durationSec;
};

// The position of a row, counted from 1, is the number showRows uses. A row inserted in the middle
// shifts the songs of the shows without any error.
const SongRow songRows[] = {
    { "Abertura (Intro)", u8"Banda Demonstração", "Rock", "E", 128, 4, 95 },
    { "Noite de Estrelas", u8"Banda Demonstração", "Rock", "A", 118, 4, 242 },
    { "Caminhos", "Cantora Solista", "MPB", "D", 92, 4, 228 },
    { "Valsa da Lua", "Cantora Solista", "MPB", "G", 84, 3, 201 },
    { u8"Fogo no Salão", "Dupla Sertaneja", "Sertanejo", "C", 140, 4, 187 },
    { u8"Coração de Estrada", "Dupla Sertaneja", "Sertanejo", "F", 132, 4, 214 },
    { "Eletrizante", u8"Projeto Eletrônico", u8"Eletrônico", "Am", 126, 4, 256 },
    { "Grande Final", u8"Banda Demonstração", "Rock", "B", 150, 4, 233 },
};

struct TrackRow
{
    const char* name;
    std::vector<const char*> subs;
};

// Every song gets this same layout. The sub-tracks add up to 3 + 1 + 2 + 2 + 1 = 9 in 5 tracks,
// which the header's subsPerSong and tracksPerSong repeat by hand. The nine names differ, so
// assignDemoTones, which goes by name, makes nine tones.
const TrackRow trackRows[] = {
    { "Bateria", { "Kick", "Snare", "Overheads" } },
    { "Baixo", { "Bass DI" } },
    { "Guitarra", { "Guitarra Base", "Guitarra Solo" } },
    { "Teclado", { "Piano", "Pad" } },
    { "Vozes", { "Backing Vocals" } },
};

struct BlockRow
{
    const char* name;
    std::vector<int> songs; // numbers of the song table, from 1
};

struct ShowRow
{
    const char* name;
    const char* date;
    const char* venue;
    std::vector<BlockRow> blocks;
};

// Song 5 stands in both shows, so a block of each holds the same song id. Dates are copied
// undecoded and must be ASCII.
const ShowRow showRows[] = {
    { "Show Teatro Municipal", "21/11/2026", "Teatro Municipal", { { "Bloco 1 - Abertura", { 1, 2, 3 } }, { u8"Bloco 2 - Acústico", { 4, 5 } }, { "Bloco 3 - Final", { 7, 8 } } } },
    { "Festa Sertaneja", "05/12/2026", "", { { u8"Bloco Único", { 5, 6 } } } },
};

// The title has to be set before the track loop, because the path of each sub-track is built from
// it.
Song makeSong (const SongRow& row)
{
    Song song;
    song.id = createUniqueId();
    song.title = utf8 (row.title);
    song.artist = utf8 (row.artist);
    song.style = utf8 (row.style);
    song.key = row.key;
    song.bpm = row.bpm;
    song.beatsPerBar = row.beatsPerBar;
    song.durationSec = row.durationSec;

    for (const auto& trackRow : trackRows)
    {
        Track track;
        track.id = createUniqueId();
        track.name = track.instrument = utf8 (trackRow.name);

        for (auto* subName : trackRow.subs)
        {
            Sub sub;
            sub.id = createUniqueId();
            sub.name = utf8 (subName);
            sub.file = demoSubFilePath (song.title, sub.name);
            track.subs.push_back (sub);
        }

        song.tracks.push_back (track);
    }

    // These positions rely on the order of trackRows: 0 is "Bateria", 1 is "Baixo", and sub-track
    // 1 of track 2 is "Guitarra Solo". Reordering the table would expand, turn down or mute
    // something else.
    song.tracks[0].expanded = true;
    song.tracks[1].volume = 0.85f;
    song.tracks[2].subs[1].mute = true;
    return song;
}
} // namespace

juce::String producer()
{
    return utf8 (u8"Estúdio ZELM");
}

// Joins the parts as they are, so "Caminhos" and "Kick" give "/VS/Caminhos/Kick.wav"; characters
// that a file name may not hold are not replaced.
juce::String demoSubFilePath (const juce::String& songTitle, const juce::String& subName)
{
    return "/VS/" + songTitle + "/" + subName + ".wav";
}

void createDemoLibrary (Library& library)
{
    // Emptying the songs first also makes the table numbers hold: song 1 must be the first entry
    // of library.songs when the blocks are filled.
    library.songs.clear();
    library.shows.clear();

    for (const auto& row : songRows)
        library.songs.push_back (makeSong (row));

    for (const auto& row : showRows)
    {
        Show show;
        show.id = createUniqueId();
        show.name = utf8 (row.name);
        show.date = row.date;
        show.venue = utf8 (row.venue);

        for (const auto& blockRow : row.blocks)
        {
            ShowBlock block;
            block.id = createUniqueId();
            block.name = utf8 (blockRow.name);

            // Numbers start at 1 and the vector at 0, so number 7 reads songs[6]. A number must
            // lie between 1 and the number of songs.
            for (auto number : blockRow.songs)
                block.songs.add (library.songs[(size_t) number - 1].id);

            show.blocks.push_back (block);
        }

        library.shows.push_back (show);
    }
}

juce::String defaultSiteAddress()
{
    return "https://www.trilhora.com.br";
}

// The address is joined to paths that start with a slash, so it should not end with one. Every
// item gets the same page and contact. The price is stored as given, including the -1 of item
// "c3".
void addDemoCatalogItem (std::vector<CatalogItem>& items, const juce::String& id, const juce::String& title, const juce::String& artist, const juce::String& key, int bpm, int priceCents, const juce::String& siteAddress)
{
    CatalogItem item;
    item.id = id;
    item.title = title;
    item.artist = artist;
    item.key = key;
    item.bpm = bpm;
    item.priceCents = priceCents;
    item.style = "Pop";
    item.producer = utf8 (u8"ZELM Produções");
    item.page = siteAddress + "/vs/x";
    item.contact = siteAddress + "/whatsapp/x";
    items.push_back (item);
}

std::vector<CatalogItem> catalogItems (const juce::String& siteAddress)
{
    std::vector<CatalogItem> items;
    addDemoCatalogItem (items, "c1", "NOITE CLARA", utf8 (u8"Banda Demonstração"), "E", 120, 4990, siteAddress);
    addDemoCatalogItem (items, "c2", "ESTRELA GUIA", utf8 (u8"Banda Demonstração"), "G", 96, 3990, siteAddress);
    addDemoCatalogItem (items, "c3", "CAMINHO DE LUZ", "Grupo Vocal", "D", 72, -1, siteAddress);
    addDemoCatalogItem (items, "c4", "MAR ABERTO", utf8 (u8"Conjunto Acústico"), "A", 128, 5990, siteAddress);
    return items;
}

// Note 72 at beat 16 with length 1 gives a note-on at 16.0 and a note-off at 17.0. Both use the
// masked key, so they always pair up, and the mask and the velocity limit keep each data byte
// below 0x80, where MIDI status bytes begin. A velocity of 0 would count as a note-off in MIDI.
void addDemoNote (std::vector<drums::Event>& events, int note, double startBeat, double lengthBeats, std::uint8_t velocity)
{
    const auto key = (std::uint8_t) (note & 0x7f);
    events.push_back ({ startBeat, { { 0x90, key, juce::jmin<std::uint8_t> (velocity, 127) } }, 3 });
    events.push_back ({ startBeat + lengthBeats, { { 0x80, key, 0 } }, 3 });
}

std::vector<drums::Event> drumPart()
{
    std::vector<drums::Event> events;

    // The low half of 0x99 and 0x89 is 9, which is MIDI channel 10 counted from 1. The note-off
    // comes 0.1 beat later, well before the same note can return half a beat on.
    const auto hit = [&events] (double t, std::uint8_t note, std::uint8_t velocity)
    {
        events.push_back ({ t, { { 0x99, note, velocity } }, 3 });
        events.push_back ({ t + 0.1, { { 0x89, note, 0 } }, 3 });
    };

    for (int bar = 4; bar <= 19; ++bar)
    {
        for (int j = 0; j < 8; ++j)
        {
            // Bars count from 0 with four beats each, in eight half-beat steps. Bar 4 starts at
            // beat 16, and the last step of bar 19 falls on 4 * 19 + 3.5 = 79.5. Note 36 sounds at
            // 0 and 2.5 beats into the bar, note 38 at 1 and 3.
            const auto t = 4.0 * bar + 0.5 * j;
            hit (t, 42, 80);

            if (j == 0 || j == 5)
                hit (t, 36, 110);

            if (j == 2 || j == 6)
                hit (t, 38, 105);
        }
    }

    // Needed because hit() appends its note-off at t + 0.1 before another note at t is added.
    drums::sortEvents (events);
    return events;
}

std::vector<drums::Event> keyboardPart()
{
    static const int chords[4][3] = { { 60, 64, 67 }, { 55, 59, 62 }, { 57, 60, 64 }, { 53, 57, 60 } };
    static const int melody[16] = { 72, 74, 76, 79, 76, 74, 72, 71, 69, 71, 72, 74, 72, 69, 67, 65 };
    std::vector<drums::Event> events;

    for (int k = 0; k < 8; ++k)
    {
        // The four chords are played twice, from beat 16 to a last start at beat 44. Holding them
        // for 3.9 of 4 beats releases a note that the next chord shares, such as 60 in the third
        // and fourth, before it is struck again.
        const auto start = 16.0 + 4.0 * k;

        for (auto note : chords[k % 4])
        {
            events.push_back ({ start, { { 0x90, (std::uint8_t) note, 80 } }, 3 });
            events.push_back ({ start + 3.9, { { 0x80, (std::uint8_t) note, 0 } }, 3 });
        }
    }

    // Notes start every two beats, and every fourth one lasts until the next begins. The velocity
    // runs from 70 to at most 119: j = 7 gives 49 + 70 = 119, while j = 8 wraps to 6 + 70 = 76.
    for (int j = 0; j < 16; ++j)
        addDemoNote (events, melody[j], 16.0 + 2.0 * j, j % 4 == 3 ? 2.0 : 1.0, (std::uint8_t) ((7 * j) % 50 + 70));

    drums::sortEvents (events);
    return events;
}

// The table is built on the first call and lives until the program ends, so the reference may be
// kept. Its texts are raw UTF-8 pointers that the reader must decode, and a missing lyric or chord
// is an empty string, not null.
const std::vector<MarkerValues>& markerTable()
{
    static const std::vector<MarkerValues> table = {
        { "Intro", 0.0, "", "" },
        { "Entrada", 8.1, lyr2, chd2 },
        { u8"Preparação", 14.2, lyr3, "" },
        { "Solo", 16.3, "", "" },
        { "Virada", 32.5, "Oh oh oh", "" },
        { u8"Refrão", 34.0, lyr6, chd6 },
        { "Final", 52.0, u8"Noite de estrelas...", "" },
    };
    return table;
}

juce::String firstPartChords()
{
    return "E | B | C#m | A";
}

juce::String fourthPartChords()
{
    return "A | E | B | C#m";
}

std::vector<Region> soloRegions()
{
    Region solo;
    solo.id = createUniqueId();
    solo.name = "Solo de guitarra";
    solo.start = 16.271;
    solo.end = 32.542;
    solo.gainDb = 4.0f;

    Region effect;
    effect.id = createUniqueId();
    effect.name = "Efeito";
    effect.start = 44.746;
    effect.end = 48.814;
    effect.gainDb = -30.0f;

    return { solo, effect };
}

// Keeps the order of the table, so marker i belongs to row i and a later step can find its lyrics
// and chords by position.
std::vector<Marker> plainMarkers()
{
    std::vector<Marker> markers;

    for (const auto& row : markerTable())
    {
        Marker marker;
        marker.id = createUniqueId();
        marker.text = utf8 (row.text);
        marker.time = row.time;
        markers.push_back (marker);
    }

    return markers;
}

juce::String songNotes()
{
    return utf8 (u8"Intro só teclado. Refrão final 2x. Baixo entra no 2º verso.");
}

juce::String showNotices()
{
    return utf8 (u8"Próximo show: dia 10 na Praça Central.\nSiga a banda no Instagram @bandademonstracao");
}

juce::String showThanks()
{
    return utf8 (thanks);
}

juce::var bandMessage()
{
    // DynamicObject is reference-counted: the returned var takes hold of it, and it is freed with
    // the last var that refers to it.
    auto* object = new juce::DynamicObject();
    object->setProperty ("id", 1);
    object->setProperty ("text", utf8 (u8"Repete o refrão"));
    object->setProperty ("from", "Admin");
    object->setProperty ("time", "21:40");
    return juce::var (object);
}

// Copies the id the song has now, so the library must be filled first; filling it again gives the
// songs new ids and leaves this link behind. The second chart is given no songId.
std::vector<Cifra> charts (const Song& firstSong)
{
    Cifra first;
    first.id = createUniqueId();
    first.title = firstSong.title;
    first.artist = firstSong.artist;
    first.key = "E";
    first.songId = firstSong.id;
    first.text = utf8 (chart1);

    Cifra second;
    second.id = createUniqueId();
    second.title = utf8 (u8"Canção da Estrada");
    second.artist = "Banda Exemplo";
    second.key = "G";
    second.text = utf8 (chart2);

    return { first, second };
}

// chart1 ends without a line break, so the separator supplies the blank line before the first
// label; the later labels get theirs from the end of the verse before them.
juce::String fullScreenChartText (const juce::String& firstChartText)
{
    auto text = firstChartText + utf8 (sep);

    for (auto* label : { "[Segunda Parte]", u8"[Refrão]", "[Final]" })
        text << utf8 (label) << utf8 (verse);

    return text;
}

juce::String pastedChartText()
{
    return utf8 (paste);
}

juce::String fullLyrics()
{
    return utf8 (full);
}

juce::String typedChord()
{
    return "g#";
}

juce::String studioMarkerText()
{
    return utf8 (u8"preparação");
}

juce::String keyboardInstrumentPath()
{
    // Another maker's instrument in the system-wide VST3 folder: only the path is stored.
    return "/usr/lib/vst3/Kontakt.vst3";
}

std::vector<RemoteMessage> remoteMessages()
{
    return { { utf8 (u8"REPETE O REFRÃO"), "Admin" }, { utf8 (u8"PRÓXIMA MÚSICA"), "Baterista (produtor)" } };
}

} // namespace tra::demo
