// Instrument table, classification of file names, tempo from names and folder import.
#include "common/util/AudioWriter.h"
#include "trilhora/model/Helpers.h"
#include "trilhora/model/Instruments.h"

#include "TestSupport.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

using tra::utf8;

namespace
{
/** A short real WAV file (0.1 s of a quiet sine). */
void writeWav (const juce::File& file)
{
    // Names such as "sub/Vozes Guia.wav" need their folder first, because opening an output stream
    // does not create it.
    file.getParentDirectory().createDirectory();
    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatWriter> writer (common::createWriterFor (format, new juce::FileOutputStream (file), 44100.0, 1, 16, {}, 0));
    ASSERT_NE (writer, nullptr) << file.getFullPathName();

    juce::AudioBuffer<float> buffer (1, 4410);

    for (int i = 0; i < buffer.getNumSamples(); ++i)
        buffer.setSample (0, i, 0.1f * std::sin ((float) i * 0.06f));

    ASSERT_TRUE (writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples()));
}

juce::StringArray subNames (const tra::Track& track)
{
    juce::StringArray names;

    for (const auto& sub : track.subs)
        names.add (sub.name);

    return names;
}
} // namespace

TEST (ModelInstruments, TableHasSixteenRowsInOrder)
{
    const auto& table = tra::getInstrumentKeywordTable();
    ASSERT_EQ (table.size(), 16u);

    juce::StringArray captions;

    for (const auto& row : table)
        captions.add (row.caption);

    EXPECT_EQ (captions.joinIntoString (","),
               utf8 (u8"Bateria,Percussão,Baixo,Guitarra,Violão,Cavaquinho,Sanfona,Teclado,Synth,Pad,Cordas,Metais,Vozes,Loop,Guia,Outros"));
    EXPECT_EQ (table[0].keywords.size(), 22);
    EXPECT_EQ (table[13].keywords.size(), 14);
    EXPECT_TRUE (table[15].keywords.isEmpty());
    // The same address twice: the table is shared between calls and not copied for the caller.
    EXPECT_EQ (&table, &tra::getInstrumentKeywordTable());

    // Colour lookup ignores case, accented letters included, and gives an unknown name a fallback
    // colour. categoryIndex compares case exactly and answers a miss with 16, one past the last
    // row, which sorts unknown instruments after Outros.
    EXPECT_EQ (tra::getCategoryColour ("bateria"), 0xffef4444u);
    EXPECT_EQ (tra::getCategoryColour (utf8 (u8"VIOLÃO")), 0xff22c55eu);
    EXPECT_EQ (tra::getCategoryColour ("Kazoo"), 0xff64748bu);
    EXPECT_EQ (tra::categoryIndex ("Bateria"), 0);
    EXPECT_EQ (tra::categoryIndex ("bateria"), 16);
    EXPECT_EQ (tra::categoryIndex ("Outros"), 15);
}

TEST (ModelInstruments, NormaliseAndMatch)
{
    // Names are trimmed, lower-cased, freed of accents except on ñ, and padded with one space at
    // each end so that keywords can be matched as whole words. Punctuation turns into spaces and
    // runs are not collapsed, hence the two spaces before the 2.
    EXPECT_EQ (tra::normaliseName ("Vozes_Backing (2)"), " vozes backing  2 ");
    EXPECT_EQ (tra::normaliseName (utf8 (u8"  Regência [ÇÃ]+Ñ ")), utf8 (u8" regencia  ca  ñ "));

    // The short keyword gt has to stand as a word of its own, with a following 2 allowed but not a
    // 3 or a letter. The longer guitar is found inside a word too.
    EXPECT_TRUE (tra::matchesKeyword (" gt2 solo ", "gt"));
    EXPECT_TRUE (tra::matchesKeyword (" gt ", "gt"));
    EXPECT_FALSE (tra::matchesKeyword (" gt3 ", "gt"));
    EXPECT_FALSE (tra::matchesKeyword (" gtx ", "gt"));
    EXPECT_TRUE (tra::matchesKeyword (" minhaguitarra ", "guitar"));
}

TEST (ModelInstruments, ClassifyFileNames)
{
    // Names that match several categories fix the priority, which is not the row order of the
    // table: "Violao Guitarra" goes to Violão although Guitarra is the earlier row. "bat" has to
    // be a whole word, so "batucada" does not become Bateria, while "Teclado Aguia" goes to Guia
    // because guia is found inside Aguia.
    const std::pair<const char*, const char*> cases[] = {
        { "CLICK", "Guia" },
        { "Voz Guia", "Guia" },
        { "Violao Guitarra", u8"Violão" },
        { "Baixo Synth", "Baixo" },
        { "Tom 1", "Bateria" },
        { "Strings Pad", "Pad" },
        { "Sax", "Metais" },
        { "Mix Final", "Outros" },
        { "Vozes Guia", "Guia" },
        { "bat", "Bateria" },
        { "batucada", "Outros" },
        { "Violino", "Cordas" },
        { "Viola", u8"Violão" },
        { "Teclado Aguia", "Guia" },
        { "Hi-Hat", "Bateria" },
        { "GT2", "Guitarra" },
        { "GT3", "Outros" },
        { "Vozes_Backing (2)", "Vozes" },
        { "Pandeiro", u8"Percussão" },
        { "Acordeão", "Sanfona" },
    };

    for (const auto& [name, caption] : cases)
    {
        SCOPED_TRACE (name);
        EXPECT_EQ (tra::classifyFileName (utf8 (name)), utf8 (caption));
    }
}

TEST (ModelInstruments, ClickOrGuideNames)
{
    // This check is stricter than the classification: "Teclado Aguia" is sorted under Guia there
    // but is not a guide name here. "ClickTrack" still counts although another word follows
    // without a gap.
    const std::pair<const char*, bool> cases[] = {
        { "Click-Track", true },
        { "ClickTrack", true },
        { "Count-In", true },
        { u8"Regência", true },
        { "Guitarra Guia", true },
        { "Cues", true },
        { "Baixo", false },
        { "Teclado Aguia", false },
        { "GTR BASE", false },
        { "SANFONA", false },
    };

    for (const auto& [name, expected] : cases)
    {
        SCOPED_TRACE (name);
        EXPECT_EQ (tra::isClickOrGuideName (utf8 (name)), expected);
    }
}

TEST (ModelInstruments, TempoFromNames)
{
    // The number may stand before or after BPM and may have a decimal comma. 20 and 301 are out of
    // range, and digits glued to a letter, as in A120BPM, do not count. A rejected number does not
    // end the search: "bpm 10 bpm 90" gives 90. Zero means that no tempo was found.
    const std::pair<const char*, double> cases[] = {
        { "Click 120bpm", 120.0 },
        { "BAIXO_128_BPM", 128.0 },
        { "tempo BPM: 95", 95.0 },
        { "BPM=72,5", 72.5 },
        { "20 BPM", 0.0 },
        { "A120BPM", 0.0 },
        { "Show 2024 - 140 BPM", 140.0 },
        { "bpm 10 bpm 90", 90.0 },
        { "no tempo", 0.0 },
        { "BPM", 0.0 },
        { "301bpm", 0.0 },
    };

    for (const auto& [name, expected] : cases)
    {
        SCOPED_TRACE (name);
        EXPECT_DOUBLE_EQ (tra::parseBpmFromName (name), expected);
    }
}

TEST (ModelInstruments, DetectSongBpmPassesInOrder)
{
    // Four sources carry four different tempos, so the result tells which one was used. The steps
    // below take away the current winner one at a time; the title, with 70, is the last resort.
    tra::Song song;
    song.title = "Titulo 70 BPM";
    EXPECT_EQ (tra::detectSongBpm (song), 70.0);

    tra::Track track;
    tra::Sub guitar;
    guitar.name = "Guitarra 100bpm";
    guitar.file = "/shows/Noite 80 BPM/Guitarra 100bpm.wav";
    tra::Sub click;
    click.name = "Click";
    click.file = "/shows/Noite 80 BPM/Click 130 bpm.wav";
    track.subs = { guitar, click };
    song.tracks.push_back (track);

    EXPECT_EQ (tra::detectSongBpm (song), 130.0); // click's file name comes first

    song.tracks[0].subs[1].file = "/shows/Noite 80 BPM/Click.wav";
    EXPECT_EQ (tra::detectSongBpm (song), 100.0); // then any sub

    song.tracks[0].subs[0].name = "Guitarra";
    song.tracks[0].subs[0].file = "/shows/Noite 80 BPM/Guitarra.wav";
    EXPECT_EQ (tra::detectSongBpm (song), 80.0); // then the folder of a file

    song.tracks[0].subs[0].file = "relative 90 BPM/Guitarra.wav";
    // The click's absolute path would still offer the 80 of its folder, so it is emptied too.
    song.tracks[0].subs[1].file = "";
    EXPECT_EQ (tra::detectSongBpm (song), 70.0); // folders of relative paths are not asked
}

TEST (ModelInstruments, NaturalFileOrder)
{
    // Digit runs compare as numbers, 2 before 10, where plain character order would put 10 first.
    // Folders and case play no part, so names equal apart from those compare as 0.
    EXPECT_LT (tra::compareFileNames ("/x/2 Baixo.wav", "/a/10 Baixo.wav"), 0);
    EXPECT_LT (tra::compareFileNames ("/z/1 baixo.wav", "/a/2 Baixo.wav"), 0);
    EXPECT_EQ (tra::compareFileNames ("/x/Baixo.wav", "/y/BAIXO.wav"), 0);
}

TEST (ModelImport, GroupsSortsAndFlagsFiles)
{
    tra::test::TempFolder temp;
    const auto folder = temp / "Show 2024 - 140 BPM";

    for (auto* name : { "10 Baixo.wav", "2 Baixo.wav", "1 baixo.wav", "Click.wav", "Drums.WAV", "sub/Vozes Guia.wav", ".hidden pad.wav" })
        writeWav (folder.getChildFile (name));

    folder.getChildFile ("notas.txt").replaceWithText ("letra");
    folder.getChildFile ("Piano.m4a").replaceWithText ("not audio");
    // A folder with an audio extension must not be taken for a file.
    folder.getChildFile ("folder.wav").createDirectory();

    const auto song = tra::importAudioFolder (folder);

    EXPECT_EQ (song.id.length(), 32);
    EXPECT_EQ (song.title, "Show 2024 - 140 BPM");
    EXPECT_EQ (song.bpm, 140.0);
    EXPECT_EQ (song.getTimeSignatureText(), "4/4");
    EXPECT_TRUE (song.markers.empty());

    juce::StringArray tracks;

    for (const auto& track : song.tracks)
        tracks.add (track.instrument + "=" + subNames (track).joinIntoString ("|"));

    // Tracks follow the row order of the instrument table and subs the natural file order, 1, 2,
    // 10. The subfolder and the hidden file are included, and "Vozes Guia" joins Click under Guia.
    EXPECT_EQ (tracks.joinIntoString (" ; "), "Bateria=Drums ; Baixo=1 baixo|2 Baixo|10 Baixo ; Pad=.hidden pad ; Guia=Click|Vozes Guia");

    for (const auto& track : song.tracks)
    {
        EXPECT_EQ (track.name, track.instrument);
        EXPECT_EQ (track.id.length(), 32);

        for (const auto& sub : track.subs)
        {
            SCOPED_TRACE (sub.name);
            // Click and guide subs start with the monitor flag set, those of other instruments
            // without it.
            EXPECT_EQ (sub.monitor, track.instrument == "Guia");
            EXPECT_TRUE (juce::File (sub.file).existsAsFile());
            EXPECT_EQ (sub.volume, 1.0f);
            EXPECT_EQ (sub.id.length(), 32);
        }
    }

    // An empty folder gives a song without tracks at the default tempo.
    const auto emptyFolder = temp / "vazio";
    emptyFolder.createDirectory();
    const auto empty = tra::importAudioFolder (emptyFolder);
    EXPECT_TRUE (empty.tracks.empty());
    EXPECT_EQ (empty.bpm, 120.0);
}

TEST (ModelImport, AddingFilesToASongKeepsUserTracksLast)
{
    tra::Song song;
    tra::Track own;
    own.id = "own";
    own.instrument = "Meu Instrumento";
    tra::Track bass;
    bass.id = "bass";
    bass.instrument = "Baixo";
    song.tracks = { own, bass };

    // Paths are judged by name alone, with no need for the files to exist. The bass file joins the
    // track already there, which keeps its id; Kick starts a new Bateria track; the text file and
    // the name without extension are skipped.
    tra::buildTracksFromFiles (song, { "/m/Baixo 2.flac", "/m/Kick.ogg", "/m/Readme.txt", "/m/noext" });

    juce::StringArray order;

    for (const auto& track : song.tracks)
        order.add (track.instrument + ":" + juce::String ((int) track.subs.size()));

    EXPECT_EQ (order.joinIntoString (","), "Bateria:1,Baixo:1,Meu Instrumento:0");
    EXPECT_EQ (song.tracks[1].id, "bass");
    EXPECT_EQ (song.tracks[1].subs[0].file, "/m/Baixo 2.flac");
}
