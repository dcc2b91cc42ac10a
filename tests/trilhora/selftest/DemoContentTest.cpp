// The demo library and its material: songs, shows and ids, the MIDI parts read back by mido,
// the chord columns, and the tone folder (private, complete tones only, reused).
#include "trilhora/audio/MidiPartFile.h"
#include "trilhora/editor/SongEditorScreen.h"
#include "trilhora/model/Helpers.h"
#include "trilhora/selftest/DemoAudio.h"
#include "trilhora/selftest/DemoLibrary.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

using namespace tra;

namespace
{

/** Reads a MIDI file with mido: "count first last" of the note messages (times in beats), then
    one "channel:count" per channel, then the velocities and notes of the note-ons. */
juce::StringArray midoSummary (const juce::File& file)
{
    // Times in a MIDI file are gaps between messages, so the script adds them up over the merged
    // tracks and divides by the ticks per beat. A note-on with velocity 0 counts in the first two
    // lines but not in the third, which lists note@beat. There %g drops trailing zeros: beat 16
    // prints as 36@16, while the first line prints it as 16.0.
    const char* script = R"PY(
import sys, mido
f = mido.MidiFile(sys.argv[1])
tick, notes, channels, ons = 0, [], {}, []
for m in mido.merge_tracks(f.tracks):
    tick += m.time
    if m.type in ("note_on", "note_off"):
        notes.append(tick / f.ticks_per_beat)
        channels[m.channel + 1] = channels.get(m.channel + 1, 0) + 1
        if m.type == "note_on" and m.velocity > 0:
            ons.append("%d@%g" % (m.note, tick / f.ticks_per_beat))
print(len(notes), min(notes), max(notes))
print(" ".join("%d:%d" % kv for kv in sorted(channels.items())))
print(" ".join(ons))
)PY";
    // Starts at a value that is not success, so a run that leaves it unset fails the check below.
    int exitCode = -1;
    // With "-c" the file path after the script arrives as sys.argv[1].
    const auto out = tra::test::runTool ({ tra::test::systemPython(), "-c", script, file.getFullPathName() }, &exitCode);
    EXPECT_EQ (exitCode, 0) << out;
    // The trim takes off the last line break, and callers insist on exactly three lines. A file
    // without notes does not get that far: min() of an empty list ends the script with an error.
    return juce::StringArray::fromLines (out.trim());
}

/** Points the system's temporary folder at a folder of the test while it lives. */
struct ScopedTempDir
{
    // The old value is copied into a string before setenv runs, because the pointer from getenv
    // may not outlive the change. The variable belongs to the whole process, so code running at
    // the same time sees the new folder too.
    explicit ScopedTempDir (const juce::File& folder) :
        previous (std::getenv ("TMPDIR") != nullptr ? std::getenv ("TMPDIR") : "")
    {
        ::setenv ("TMPDIR", folder.getFullPathName().toRawUTF8(), 1);
    }

    ~ScopedTempDir()
    {
        // An empty string stands for "was not set", so the variable is removed again and not left
        // behind with an empty value.
        if (previous.empty())
            ::unsetenv ("TMPDIR");
        else
            ::setenv ("TMPDIR", previous.c_str(), 1);
    }

    std::string previous;
};

// The permission bits of the entry itself: lstat does not follow a link, so a link is not mistaken
// for the folder it points to.
mode_t modeOf (const juce::File& file)
{
    // Zeroed first, so a path that does not exist gives mode 0, which fails a comparison with
    // 0700.
    struct stat info
    {
    };
    ::lstat (file.getFullPathName().toRawUTF8(), &info);
    // Drops the file type and special bits: a private folder's 040700 becomes 0700.
    return info.st_mode & 0777;
}
} // namespace

TEST (DemoLibrary, EightSongsTwoShowsDistinctIdsChartsKept)
{
    Library library;
    // One song and one chart are there beforehand. The song must go (8 songs afterwards, not 9),
    // while the chart must stay.
    library.songs.push_back (Song {});
    library.cifras.push_back (Cifra { "cifra-antiga", "Antiga", {}, "C", {}, {}, 0 });
    demo::createDemoLibrary (library);

    ASSERT_EQ (library.songs.size(), 8u);
    ASSERT_EQ (library.cifras.size(), 1u) << "charts stay";
    // A repeated id is stored once, so one duplicate anywhere makes the final count fall short.
    std::set<juce::String> allIds;

    for (const auto& song : library.songs)
    {
        allIds.insert (song.id);
        ASSERT_EQ (song.tracks.size(), 5u) << song.title;
        int subs = 0;

        for (const auto& track : song.tracks)
        {
            allIds.insert (track.id);
            EXPECT_EQ (track.instrument, track.name);

            for (const auto& sub : track.subs)
            {
                allIds.insert (sub.id);
                ++subs;
                EXPECT_EQ (sub.file, "/VS/" + song.title + "/" + sub.name + ".wav");
                EXPECT_TRUE (sub.regions.empty());
            }
        }

        EXPECT_EQ (subs, 9);
        // Compares two truth values, so it fails both when the waltz is not in three and when
        // another song is.
        EXPECT_EQ (song.beatsPerBar == 3, song.title == "Valsa da Lua") << song.title;
        EXPECT_TRUE (song.tracks[0].expanded);
        EXPECT_FALSE (song.tracks[2].expanded);
        EXPECT_FLOAT_EQ (song.tracks[1].volume, 0.85f);
        EXPECT_EQ (song.tracks[2].subs[1].name, "Guitarra Solo");
        EXPECT_TRUE (song.tracks[2].subs[1].mute);
        EXPECT_FALSE (song.tracks[2].subs[0].mute);
        EXPECT_TRUE (song.markers.empty() && song.producer.isEmpty() && song.lyrics.isEmpty());
    }

    EXPECT_EQ (library.songs[1].title, "Noite de Estrelas");
    EXPECT_EQ (library.songs[1].bpm, 118.0);
    EXPECT_EQ (library.songs[1].durationSec, 242.0);
    EXPECT_EQ (library.songs[6].key, "Am");
    EXPECT_EQ (library.songs[6].style, utf8 (u8"Eletrônico"));

    // Each style is one the song editor offers.
    for (const auto& song : library.songs)
        EXPECT_TRUE (SongEditorScreen::getStyleList().contains (toUpperPortuguese (song.style))) << song.style;

    ASSERT_EQ (library.shows.size(), 2u);
    const auto& first = library.shows[0];
    const auto& second = library.shows[1];
    ASSERT_EQ (first.blocks.size(), 3u);
    ASSERT_EQ (second.blocks.size(), 1u);
    EXPECT_EQ (first.venue, "Teatro Municipal");
    EXPECT_TRUE (second.venue.isEmpty());
    EXPECT_EQ (second.date, "05/12/2026");
    EXPECT_TRUE (first.notices.isEmpty() && first.thanks.isEmpty());

    // Takes song numbers from 1, as a set list is read, and turns them into indexes from 0.
    const auto idOf = [&] (int number)
    { return library.songs[(size_t) number - 1].id; };
    const auto ids = [] (auto... id)
    { juce::StringArray list; (list.add (id), ...); return list; };
    EXPECT_EQ (first.blocks[0].songs, ids (idOf (1), idOf (2), idOf (3)));
    EXPECT_EQ (first.blocks[1].name, utf8 (u8"Bloco 2 - Acústico"));
    EXPECT_EQ (first.blocks[1].songs, ids (idOf (4), idOf (5)));
    EXPECT_EQ (first.blocks[2].songs, ids (idOf (7), idOf (8)));
    // Song 5 stands in both shows and song 6 in this one alone, so blocks refer to songs by id and
    // may share them.
    EXPECT_EQ (second.blocks[0].songs, ids (idOf (5), idOf (6)));

    for (const auto& show : library.shows)
    {
        allIds.insert (show.id);
        for (const auto& block : show.blocks)
            allIds.insert (block.id);
    }

    // Eight songs with 1 id of their own, 5 tracks and 9 sub-tracks make 120; 2 shows and 4 blocks
    // (3 + 1) bring it to 126.
    EXPECT_EQ (allIds.size(), 8u * (1 + 5 + 9) + 2 + 4) << "every id is new";

    // A second build replaces the first one, with fresh ids.
    const auto oldId = library.songs[0].id;
    demo::createDemoLibrary (library);
    EXPECT_EQ (library.songs.size(), 8u);
    EXPECT_EQ (library.shows.size(), 2u);
    EXPECT_NE (library.songs[0].id, oldId);
}

TEST (DemoLibrary, NotesAreMaskedAndClamped)
{
    struct Case
    {
        int note;
        std::uint8_t velocity;
        int wantNote;
        int wantVelocity;
    };
    // Note and velocity are treated differently when too large. The note keeps its low seven bits,
    // so 200 becomes 200 - 128 = 72. The velocity stops at the top, so 200 becomes 127, where
    // masking would have given 72.
    const Case cases[] = { { 60, 100, 60, 100 }, { 64, 200, 64, 127 }, { 200, 90, 72, 90 }, { 127, 127, 127, 127 } };

    for (const auto& c : cases)
    {
        std::vector<drums::Event> events;
        demo::addDemoNote (events, c.note, 3.5, 0.25, c.velocity);
        ASSERT_EQ (events.size(), 2u);
        EXPECT_EQ (events[0].size, 3);
        EXPECT_EQ (events[0].data[0], 0x90);
        EXPECT_EQ (events[0].data[1], c.wantNote);
        EXPECT_EQ (events[0].data[2], c.wantVelocity);
        EXPECT_EQ (events[0].time, 3.5);
        EXPECT_EQ (events[1].data[0], 0x80);
        EXPECT_EQ (events[1].data[1], c.wantNote);
        EXPECT_EQ (events[1].data[2], 0);
        // The note-off comes at start plus length, 3.5 + 0.25. These values are exact in binary,
        // so plain equality works.
        EXPECT_EQ (events[1].time, 3.75);
    }
}

TEST (DemoLibrary, MidiPartsAsMidoReadsThem)
{
    tra::test::TempFolder temp;
    const auto drums = temp / "bateria-demo.mid";
    const auto keys = temp / "teclado-demo.mid";
    ASSERT_TRUE (writeMidiFile (demo::drumPart(), 118.0, 4, 4, drums));
    ASSERT_TRUE (writeMidiFile (demo::keyboardPart(), 118.0, 4, 4, keys));

    const auto drumLines = midoSummary (drums);
    ASSERT_EQ (drumLines.size(), 3);
    // 384 messages are 192 note-ons and their 192 note-offs. The first falls on beat 16 and the
    // last note-off on 79.6, just after the note at 79.5.
    EXPECT_EQ (drumLines[0], "384 16.0 79.6");
    EXPECT_EQ (drumLines[1], "10:384");
    const auto drumOns = juce::StringArray::fromTokens (drumLines[2], false);
    EXPECT_EQ (drumOns.size(), 192);
    EXPECT_TRUE (drumOns.contains ("36@16") && drumOns.contains ("36@18.5") && drumOns.contains ("38@17") && drumOns.contains ("38@19") && drumOns.contains ("42@79.5"));
    EXPECT_FALSE (drumOns.contains ("36@17"));

    const auto keyLines = midoSummary (keys);
    ASSERT_EQ (keyLines.size(), 3);
    EXPECT_EQ (keyLines[0], "80 16.0 48.0");
    EXPECT_EQ (keyLines[1], "1:80");
    const auto keyOns = juce::StringArray::fromTokens (keyLines[2], false);
    EXPECT_TRUE (keyOns.contains ("65@46") && keyOns.contains ("76@20") && keyOns.contains ("55@20") && keyOns.contains ("53@28") && keyOns.contains ("60@44"));

    // Melody velocities (7j mod 50) + 70: the fourth note (79 at beat 22) has 91, the last 75.
    const auto part = demo::keyboardPart();
    // Looks the note up by pitch and beat, with a small tolerance because beats are floating-point
    // numbers. The -1 for "not found" lies outside the MIDI range, so a missing note cannot pass
    // as a velocity.
    const auto velocityAt = [&] (int note, double beat)
    {
        for (const auto& e : part)
            if (e.isNoteOn() && e.data[1] == note && std::abs (e.time - beat) < 1.0e-9)
                return (int) e.data[2];
        return -1;
    };
    // With j counted from 0, the fourth note has j = 3: 21 mod 50 + 70 = 91. The last has j = 15:
    // 105 mod 50 + 70 = 75. The notes tested stand two beats apart per step, so j = 15 falls on 16
    // + 30 = 46.
    EXPECT_EQ (velocityAt (79, 22.0), 91);
    EXPECT_EQ (velocityAt (65, 46.0), 75);
    EXPECT_EQ (velocityAt (72, 16.0), 70);
}

TEST (DemoLibrary, ChordsStandOverTheirColumns)
{
    const auto& table = demo::markerTable();
    ASSERT_EQ (table.size(), 7u);
    EXPECT_EQ (table[3].time, 16.3);

    // Column of each chord in each row of a chord text.
    const auto columns = [] (const char* chords)
    {
        juce::StringArray rows;
        for (auto& row : juce::StringArray::fromLines (utf8 (chords)))
        {
            juce::String cols;
            // A chord begins at a character that is not a space and is either first in its row or
            // follows a space. A row with E, 18 spaces and B therefore gives "E@0 B@19". A change
            // in the spacing of the table shows up here as a moved column.
            for (int i = 0; i < row.length(); ++i)
                if (row[i] != ' ' && (i == 0 || row[i - 1] == ' '))
                    cols << row.substring (i).upToFirstOccurrenceOf (" ", false, false) << "@" << i << " ";
            rows.add (cols.trim());
        }
        return rows.joinIntoString ("|");
    };

    EXPECT_EQ (columns (table[1].chords), "E@0 B@19|C#m@0 A@16");
    EXPECT_EQ (columns (table[5].chords), "A@0 E@15|B@0 C#m@15|A@0 B@18 E@26");
    EXPECT_EQ (juce::StringArray::fromLines (utf8 (table[5].lyrics)).size(), 3);

    Song first;
    first.id = "s1";
    first.title = "Abertura (Intro)";
    first.artist = utf8 (u8"Banda Demonstração");
    const auto charts = demo::charts (first);
    ASSERT_EQ (charts.size(), 2u);
    EXPECT_EQ (charts[0].songId, "s1");
    EXPECT_EQ (charts[0].title, first.title);
    // The first chart is tied to the song by its id; this one belongs to no song.
    EXPECT_TRUE (charts[1].songId.isEmpty());
    EXPECT_NE (charts[0].id, charts[1].id);
    EXPECT_TRUE (charts[0].text.endsWith ("\nE|-----7--9--|\nB|---9--------|"));

    const auto full = demo::fullScreenChartText (charts[0].text);
    EXPECT_TRUE (full.startsWith (charts[0].text + "\n\n[Segunda Parte]\n\nE                  B\n"));
    // The full-screen text adds its extra parts after the chart, so the first refrain must still
    // be found at the same position.
    EXPECT_EQ (full.indexOf (utf8 (u8"[Refrão]")), charts[0].text.indexOf (utf8 (u8"[Refrão]")));
    EXPECT_TRUE (full.endsWith ("[Final]\n\nE                  B\nNa noite clara eu vi " + utf8 (u8"você chegar\nC#m              A\nCom as estrelas a brilhar\nE                  B\nE o coração já sabe o que fazer\nC#m              A\nSó falta a gente se entender\n\n")));

    const auto items = demo::catalogItems ("https://site.exemplo");
    ASSERT_EQ (items.size(), 4u);
    const char* prices[] = { "R$ 49,90", "R$ 39,90", "Consulte o produtor", "R$ 59,90" };
    for (size_t i = 0; i < items.size(); ++i)
        EXPECT_EQ (formatCatalogPrice (items[i].priceCents), prices[i]);
    EXPECT_EQ (items[2].title, "CAMINHO DE LUZ");
    EXPECT_EQ (items[0].page, "https://site.exemplo/vs/x");
    EXPECT_EQ (items[0].contact, "https://site.exemplo/whatsapp/x");
    EXPECT_EQ (items[0].producer, utf8 (u8"ZELM Produções"));
    EXPECT_EQ (items[0].style, "Pop");
    EXPECT_TRUE (items[0].timeSignature.isEmpty() && items[0].cover.isEmpty());
}

TEST (DemoTones, OneToneAName_WrittenOnceAndReused)
{
    tra::test::TempFolder temp;
    Library library;
    demo::createDemoLibrary (library);
    // Two songs are enough to meet each name twice: 18 sub-tracks share 9 names, hence the 9 files
    // expected below. The "*" pattern counts files of other names too, so a leftover partial file
    // would make it 10.
    library.songs.resize (2);
    const auto folder = temp / "tons";

    ASSERT_TRUE (demo::assignDemoTones (library, folder).isEmpty());
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles, "*"), 9) << "one tone per name, nothing else left";

    for (const auto& song : library.songs)
    {
        for (const auto& track : song.tracks)
            for (const auto& sub : track.subs)
                EXPECT_EQ (juce::File (sub.file), folder.getChildFile (sub.name + ".wav"));

        // Every screen shows the length of the audio the song plays.
        EXPECT_EQ (song.durationSec, demo::toneSeconds) << song.title;
    }

    // Frequencies grow by 1.26 from 82 Hz in the order the names are met: "Pad" is the eighth.
    EXPECT_NEAR (demo::toneFrequency (7), 413.44, 0.01);
    // The index counts from 0: 82 * 1.26 = 103.32 for the second name, and 82 * 1.26^7 is about
    // 413.44 for the eighth.
    EXPECT_NEAR (demo::toneFrequency (1), 103.32, 0.001);
    // soxi -D prints the length in seconds, so this value is compared with the 60 seconds of a
    // tone.
    const auto rate = tra::test::runTool ({ "soxi", "-D", folder.getChildFile ("Pad.wav").getFullPathName() }).trim();
    EXPECT_NEAR (rate.getDoubleValue(), 60.0, 0.001);

    // A second run keeps the tones it finds.
    const auto kick = folder.getChildFile ("Kick.wav");
    // The marker is not even audio. If the second run wrote the tone again, the text would be
    // gone.
    kick.replaceWithText ("marca");
    ASSERT_TRUE (demo::assignDemoTones (library, folder).isEmpty());
    EXPECT_EQ (kick.loadFileAsString(), "marca");
}

#if JUCE_LINUX
TEST (DemoTones, AToneThatCouldNotBeFinishedLeavesNoFileOfItsName)
{
    tra::test::TempFolder temp;
    const auto tone = temp / "Kick.wav";

    // 100 kB allowed: the 60-second tone (10 MB) fails part way.
    const auto written = tra::test::withFileSizeLimit (100000, [&]
                                                       { return demo::writeToneComplete (tone, 60.0, 82.0); });
    EXPECT_FALSE (written);
    EXPECT_FALSE (tone.exists()) << "a truncated tone under its name would be reused by every later run";
    EXPECT_EQ (temp.folder.getNumberOfChildFiles (juce::File::findFiles, "*"), 0) << "the partial file is gone too";

    // The same folder without the limit: the failed attempt must not stand in the way, and the
    // tone has to come out complete, at over a hundred times the 100000 bytes allowed before.
    Library library;
    demo::createDemoLibrary (library);
    library.songs.resize (1);
    ASSERT_TRUE (demo::assignDemoTones (library, temp.folder).isEmpty());
    EXPECT_GT (tone.getSize(), 10000000);
}

TEST (DemoTones, PrivateFolderIsThisUsersOnly)
{
    tra::test::TempFolder temp;
    // Declared after temp and so destroyed before it: TMPDIR is put back while the test's folder
    // object is still alive.
    const ScopedTempDir scoped (temp.folder);
    // The user id is part of the name, so user 1000 gets "trilhora-1000" and two users of one
    // machine do not share a folder.
    const auto fixed = temp / ("trilhora-" + juce::String ((int) ::getuid()));

    const auto made = demo::privateTempFolder();
    EXPECT_EQ (made, fixed);
    EXPECT_EQ (modeOf (made), 0700u);
    EXPECT_EQ (demo::privateTempFolder(), fixed) << "found again on the next run";
    EXPECT_TRUE (demo::isFixedPrivateFolder (made));

    // Ours and readable by others (an older run's umask): closed again and used.
    ::chmod (fixed.getFullPathName().toRawUTF8(), 0755);
    EXPECT_EQ (demo::privateTempFolder(), fixed);
    EXPECT_EQ (modeOf (fixed), 0700u);

    // A folder others may write into, or a link planted under the name, is not used.
    struct Case
    {
        const char* what;
        std::function<void()> plant;
    };
    // The link's target lies outside the folder TMPDIR names, so a result inside it can only have
    // come through the link.
    tra::test::TempFolder elsewhere;
    // The mode is set with chmod after the folder is made, since the umask could take bits away at
    // creation. Unlike the 0755 case above, 0777 lets others write, so closing the folder again is
    // not enough: its contents may already be someone else's.
    const Case cases[] = {
        { "open to others", [&]
          { fixed.createDirectory(); ::chmod (fixed.getFullPathName().toRawUTF8(), 0777); } },
        { "a link", [&]
          { elsewhere.folder.createSymbolicLink (fixed, true); } },
        { "a file", [&]
          { fixed.replaceWithText ("x"); } },
    };

    for (const auto& c : cases)
    {
        // Clears the entry of the round before, whatever its kind. Passing false keeps the
        // deletion from following the link into elsewhere, and the unlink after it removes a link
        // or file that is still there.
        fixed.deleteRecursively (false);
        ::unlink (fixed.getFullPathName().toRawUTF8());
        c.plant();
        const auto other = demo::privateTempFolder();
        // The name is taken by something unusable, so a different folder must come back, with the
        // same 0700 mode and not reported as the fixed one.
        EXPECT_NE (other, fixed) << c.what;
        EXPECT_TRUE (other.isDirectory()) << c.what;
        EXPECT_EQ (modeOf (other), 0700u) << c.what;
        EXPECT_FALSE (other.isAChildOf (elsewhere.folder)) << c.what;
        EXPECT_FALSE (demo::isFixedPrivateFolder (other)) << c.what;
        // The replacement is not at the fixed path, so the clearing at the top of the loop would
        // not reach it.
        other.deleteRecursively (false);
    }

    ::unlink (fixed.getFullPathName().toRawUTF8());
}
#endif
