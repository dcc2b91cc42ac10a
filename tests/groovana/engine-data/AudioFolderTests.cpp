/*
 * Checks where the audio folder is, how its tree is built and how its files are listed, using real
 * files in temporary folders. The configured folder is one setting shared by the whole process:
 * listKits(), listPercussionCategories() and prepareAudioFolder() take no path and depend on it,
 * while listAudioFiles() is handed its folder. A test that sets it must therefore clear it again,
 * through ConfiguredFolder or by hand on its last line. Results are reduced to lists of names in
 * their original order, so one comparison covers filtering and sorting together.
 */
#include "groovana/engine/AudioFolder.h"

#include "TestSupport.h"
#include "groovana/engine-data/WavFixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace groovana;

namespace
{
/** The configured audio folder points into a temporary folder for the test's lifetime. */
struct ConfiguredFolder
{
    // Only the setting is made here; the folder itself does not exist until a test creates
    // something below it. root() can be used in this body because tmp, a member, is already
    // constructed.
    ConfiguredFolder() { setConfiguredAudioFolder (root().getFullPathName()); }
    // An empty path brings back the default location, so the next test in this process does not
    // inherit a folder that is about to be deleted.
    ~ConfiguredFolder() { setConfiguredAudioFolder ({}); }

    juce::File root() const { return tmp / "Audios"; }

    tra::test::TempFolder tmp;
};

juce::StringArray names (const std::vector<FolderEntry>& entries)
{
    juce::StringArray result;
    for (auto& e : entries)
        result.add (e.name);
    return result;
}

juce::StringArray relativeNames (const juce::Array<juce::File>& files, const juce::File& base)
{
    juce::StringArray result;
    for (auto& f : files)
        result.add (f.getRelativePathFrom (base));
    return result;
}

// Maps each file and folder below root to one number made of its modification time and size: 2000
// ms and 42 bytes give 2000042. Folders are included because adding or removing an entry changes
// their time too.
std::map<juce::String, juce::int64> snapshotTree (const juce::File& root)
{
    std::map<juce::String, juce::int64> result;
    for (const auto& e : juce::RangedDirectoryIterator (root, true, "*", juce::File::findFilesAndDirectories))
        result[e.getFile().getRelativePathFrom (root)] = e.getModificationTime().toMilliseconds() * 1000 + e.getFileSize();
    return result;
}
} // namespace

TEST (GroovanaAudioFolder, DefaultLocationIsDocumentsGroovanaAudiosAndPrepareBuildsTheTree)
{
    tra::test::TempFolder home;
    ::setenv ("HOME", home.folder.getFullPathName().toRawUTF8(), 1); // this test's process only
    // With no configured folder the location is derived from HOME, which is why HOME is redirected
    // first; otherwise the test would build its tree in the real home folder.
    setConfiguredAudioFolder ({});

    const auto root = audioFolder();
    EXPECT_EQ (root, home.folder.getChildFile ("Documents/Groovana/Audios"));
    EXPECT_FALSE (root.exists()) << "not created by the lookup";

    prepareAudioFolder();

    EXPECT_EQ (names (listKits()), juce::StringArray ({ "Groovana 1", "Groovana 2", "Groovana 3", "Groovana 4", "Groovana 5" }));
    EXPECT_EQ (names (listPercussionCategories()).joinIntoString ("|"), juce::String::fromUTF8 (u8"Forró|Pagode|Sertanejo"));
    EXPECT_TRUE (root.getChildFile ("Loops").isDirectory());
    EXPECT_TRUE (root.getChildFile ("Efeitos").isDirectory());

    for (const auto& kit : listKits())
    {
        SCOPED_TRACE (kit.name);
        const juce::File kitFolder (kit.path);
        EXPECT_EQ (kitFolder.getNumberOfChildFiles (juce::File::findDirectories), 12);
        for (int p = 0; p < numKitPieces; ++p)
            EXPECT_TRUE (kitFolder.getChildFile (pieceTable[(size_t) p].folder).isDirectory()) << p;
        // Folder names carry no accents, although this piece is displayed as "Prato Condução".
        EXPECT_TRUE (kitFolder.getChildFile ("Prato Conducao").isDirectory());
    }

    // Read-me: CRLF on disk, "\n" in memory, the fixed lines in place.
    const auto readMe = root.getChildFile ("LEIA-ME.txt");
    ASSERT_TRUE (readMe.existsAsFile());
    const auto onDisk = readMe.loadFileAsString();
    EXPECT_EQ (onDisk.replace ("\r\n", "\n"), composeReadMe());
    // Once the CRLF pairs are removed, any "\n" that remains would be a bare line feed.
    EXPECT_FALSE (onDisk.replace ("\r\n", "").containsChar ('\n'));

    const auto text = composeReadMe();
    EXPECT_TRUE (text.startsWith ("PASTA DE AUDIOS DO GROOVANA\n=========================\n"));
    // Each heading must be found further on than the one before. A missing heading gives -1, which
    // is not greater than the starting -1 either, so absence fails the same check as wrong order.
    int last = -1;
    for (auto* heading : { "KITS DE BATERIA", "PERCUSSAO (CATEGORIAS)", "EFEITOS", "LOOPS (ABA LOOP)", "AUDIOS MISTURADOS (BATERIA)", "KIT.JSON (opcional, para kits gravados em estudio)", "\nPastas das pecas (dentro de cada kit):\n" })
    {
        const auto at = text.indexOf (heading);
        EXPECT_GT (at, last) << heading;
        last = at;
    }
    EXPECT_TRUE (text.contains ("\n\nPastas das pecas (dentro de cada kit):\n  Bumbo   (Bumbo, \"bumbo\" no kit.json)\n"));
    EXPECT_TRUE (text.contains (juce::String::fromUTF8 (u8"  Prato Conducao   (Prato Condução, \"prato_conducao\" no kit.json)\n")));
    EXPECT_TRUE (text.trimEnd().endsWith ("Nao renomeie as pastas das pecas: o Groovana usa esses nomes."));

    // A second run changes nothing.
    const auto before = snapshotTree (root);
    // The pause gives any file rewritten by the second run a later modification time; within the
    // same millisecond a rewrite with equal size would go unnoticed.
    juce::Thread::sleep (20);
    prepareAudioFolder();
    EXPECT_EQ (snapshotTree (root), before);

    // A read-me edited by hand is restored.
    readMe.replaceWithText ("outro texto");
    // The content is compared, not just the existence of the file, so a changed read-me is written
    // again.
    prepareAudioFolder();
    EXPECT_EQ (readMe.loadFileAsString().replace ("\r\n", "\n"), composeReadMe());
}

TEST (GroovanaAudioFolder, KitsAndCategoriesInNaturalOrderWithCaseSensitiveExclusions)
{
    ConfiguredFolder cf;
    const auto root = cf.root();
    // The names "Percussao", "Efeitos" and "Loops" are reserved only in this exact spelling, so
    // "loops" counts as a kit. Having both spellings side by side needs a case-sensitive file
    // system. Names that start with a dot are left out.
    for (auto* name : { "Kit 10", "kit 2", "Percussao", "Efeitos", "Loops", "loops", ".oculto", "Acustico" })
        root.getChildFile (name).createDirectory();
    // A loose file beside the kits must not be listed as a kit.
    root.getChildFile ("solto.wav").create();
    for (auto* name : { "Samba 12", "Samba 3", ".lixo" })
        root.getChildFile ("Percussao").getChildFile (name).createDirectory();

    // Natural order ignores case and compares numbers by value, so "kit 2" comes before "Kit 10".
    EXPECT_EQ (names (listKits()), juce::StringArray ({ "Acustico", "kit 2", "Kit 10", "loops" }));
    EXPECT_EQ (listKits()[0].path, root.getChildFile ("Acustico").getFullPathName());
    EXPECT_EQ (names (listPercussionCategories()), juce::StringArray ({ "Samba 3", "Samba 12" }));

    // A configured folder that vanished is still the audio folder; lists are then empty.
    setConfiguredAudioFolder (cf.tmp.folder.getChildFile ("sumiu").getFullPathName());
    EXPECT_EQ (audioFolder(), cf.tmp.folder.getChildFile ("sumiu"));
    EXPECT_TRUE (listKits().empty());
}

TEST (GroovanaAudioFolder, AudioFilesInDepthThenNaturalOrder)
{
    tra::test::TempFolder tmp;
    // Files directly in the folder come first, then those in Sub, then those in Sub/Fundo,
    // whatever their names. Within a level numbers count by value: 01, 2, 10. The ending is
    // matched without regard to case, and notas.txt is dropped.
    for (auto* name : { "2 Agogo.wav", "01 Zabumba.wav", "Sub/1 Apito.wav", "10 Surdo.WAV", "a.mp3", "b.flac", "c.ogg", "d.aif", "e.aiff", "notas.txt", "Sub/Fundo/0 x.wav", "Sub/B.wav" })
    {
        tmp.folder.getChildFile (name).getParentDirectory().createDirectory();
        tmp.folder.getChildFile (name).create();
    }

    EXPECT_EQ (relativeNames (listAudioFiles (tmp.folder, 5000), tmp.folder),
               juce::StringArray ({ "01 Zabumba.wav", "2 Agogo.wav", "10 Surdo.WAV", "a.mp3", "b.flac", "c.ogg", "d.aif", "e.aiff", "Sub/1 Apito.wav", "Sub/B.wav", "Sub/Fundo/0 x.wav" }));
    EXPECT_EQ (listAudioFiles (tmp.folder, 3).size(), 3);

    // A big folder: the limit holds and the result is sorted.
    const auto many = tmp / "Muitos";
    many.createDirectory();
    // 7919 shares no factor with 6000, so the remainders hit each number from 0 to 5999 once, in
    // scrambled order: 0, 1919, 3838 and so on. The files are thus not created in the order the
    // listing must return.
    for (int i = 0; i < 6000; ++i)
        many.getChildFile ("Som " + juce::String ((i * 7919) % 6000) + ".wav").create();
    const auto listed = listAudioFiles (many, 5000);
    ASSERT_EQ (listed.size(), 5000);
    // The comparison is strict, so it rules out duplicates as well as wrong order.
    for (int i = 1; i < listed.size(); ++i)
        ASSERT_LT (compareNatural (listed[i - 1].getFileName(), listed[i].getFileName()), 0) << i;
    // A folder that does not exist gives an empty list rather than an error.
    EXPECT_TRUE (listAudioFiles (tmp / "nada", 5000).isEmpty());
}

TEST (GroovanaAudioFolder, DisplayNamesAndPieceMatching)
{
    // A leading number is removed only when a separator follows it, so "12Pandeiro" stays whole.
    // If nothing would be left, the trimmed name is kept, as with "07" and "01 )". The last case
    // shows that a backslash also separates folders.
    const struct
    {
        const char* path;
        const char* expected;
    } names[] {
        { "/a/01 Zabumba.wav", "Zabumba" },
        { "/a/02-Triangulo.wav", "Triangulo" },
        { "/a/07.wav", "07" },
        { "/a/12Pandeiro.wav", "12Pandeiro" },
        { "/a/01 ) .wav", "01 )" },
        { "/a/3_-. Ganza .wav", "Ganza" },
        { "/a/ Agogo .mp3", "Agogo" },
        { "/a/10) Cuica.wav", "Cuica" },
        { "Caixa\\05 Aro.wav", "Aro" },
    };
    for (auto& c : names)
        EXPECT_EQ (sampleDisplayName (c.path), juce::String (c.expected)) << c.path;

    // Short forms such as "sd" and "hh" may be followed by digits but not by further letters,
    // while longer words such as "snare" and "crash" also match as the start of a longer word.
    // "tom" fits more than one piece, and a percussion piece matches none of the kit words.
    const struct
    {
        const char* file;
        const char* piece;
        bool matches;
    } matches[] {
        { "Kick_02.wav", "bumbo", true },
        { "sd1.wav", "caixa", true },
        { "sdx.wav", "caixa", false },
        { "snareroll.wav", "caixa", true },
        { "Bumbo Forte.wav", "bumbo", true },
        { "BD-3.wav", "bumbo", true },
        { "hh12.wav", "chimbal", true },
        { "hhx.wav", "chimbal", false },
        { "ride_bell.wav", "prato_conducao", true },
        { "crashy.wav", "prato_ataque", true },
        { "cry.wav", "prato_ataque", false },
        { "kick.wav", "caixa", false },
        { "tom.wav", "tom1", true },
        { "tom.wav", "tom2", true },
        { "kick.wav", "perc1", false },
    };
    for (auto& c : matches)
        EXPECT_EQ (fileMatchesPiece (juce::File ("/x/" + juce::String (c.file)), pieceIndexForId (c.piece)), c.matches)
            << c.file << " / " << c.piece;
}

TEST (GroovanaAudioFolder, PieceFoldersChildPathsAndContainment)
{
    tra::test::TempFolder tmp;
    KitSelection sel { "Rock", (tmp / "Audios/Rock").getFullPathName(), "Samba", (tmp / "Audios/Percussao/Samba").getFullPathName() };
    setConfiguredAudioFolder ((tmp / "Audios").getFullPathName());

    // The piece index selects the folder: 11 is in the kit, 12 in the percussion category and 30
    // among the effects, whose folder comes from the configured setting and not from the
    // selection.
    EXPECT_EQ (pieceFolder (sel, 11), tmp / "Audios/Rock/Prato Conducao");
    EXPECT_EQ (pieceFolder (sel, 12), tmp / "Audios/Percussao/Samba");
    EXPECT_EQ (pieceFolder (sel, 30), tmp / "Audios/Efeitos");
    // Without a selected kit the result is an empty File, not a path made from the piece folder
    // alone.
    EXPECT_EQ (pieceFolder (KitSelection(), 0), juce::File());

    EXPECT_EQ (childFileOf (tmp.folder, "Caixa\\caixa 1.wav"), tmp / "Caixa/caixa 1.wav");
    EXPECT_EQ (childFileOf (tmp.folder, "Caixa/caixa 1.wav"), tmp / "Caixa/caixa 1.wav");

    // The folder itself counts as inside, and case is ignored. "Rock2" begins with the same text
    // as "Rock" but is a different folder, so a bare prefix comparison would be wrong. Nothing is
    // inside an empty path.
    EXPECT_TRUE (isWithinFolder ((tmp / "Audios/Rock/Caixa/x.wav").getFullPathName(), sel.kitFolder));
    EXPECT_TRUE (isWithinFolder (sel.kitFolder.toUpperCase(), sel.kitFolder));
    EXPECT_FALSE (isWithinFolder ((tmp / "Audios/Rock2/x.wav").getFullPathName(), sel.kitFolder));
    EXPECT_FALSE (isWithinFolder ((tmp / "Audios/Rock/x.wav").getFullPathName(), {}));
    setConfiguredAudioFolder ({});
}

TEST (GroovanaAudioFolder, PadSamplesListLooseFilesNamedAfterThePieceFirst)
{
    ConfiguredFolder cf;
    const auto root = cf.root();
    // The loose files are those directly in the audio folder and those in the kit outside its
    // piece folders, at any depth shown here. Rock/Bumbo, Rock/Caixa and the other kit, Outro,
    // must not contribute.
    for (auto* name : { "Rock/Bumbo/kick 1.wav", "Rock/Caixa/snare.wav", "Rock/Extras/Kick_02.wav", "Rock/zz snare.wav", "Rock/a pad.wav", "bumbo solto.wav", "Z loose.wav", "Outro/kick.wav", "Rock/Extras/Fundo/kik.mp3" })
    {
        root.getChildFile (name).getParentDirectory().createDirectory();
        root.getChildFile (name).create();
    }

    KitSelection sel { "Rock", root.getChildFile ("Rock").getFullPathName(), {}, {} };
    // Matches for the piece come first, then the rest, each group ordered by path without regard
    // to case. That is why Fundo/kik.mp3 precedes Kick_02.wav: "Fundo" is compared with
    // "Kick_02.wav", not the two file names.
    EXPECT_EQ (relativeNames (listPadSamples (0, sel, 2000), root),
               juce::StringArray ({ "bumbo solto.wav", "Rock/Extras/Fundo/kik.mp3", "Rock/Extras/Kick_02.wav", "Rock/a pad.wav", "Rock/zz snare.wav", "Z loose.wav" }));
    EXPECT_EQ (relativeNames (listPadSamples (1, sel, 2000), root),
               juce::StringArray ({ "Rock/zz snare.wav", "bumbo solto.wav", "Rock/a pad.wav", "Rock/Extras/Fundo/kik.mp3", "Rock/Extras/Kick_02.wav", "Z loose.wav" }));
    EXPECT_EQ (listPadSamples (0, sel, 2).size(), 2);
    EXPECT_TRUE (listPadSamples (12, sel, 2000).isEmpty()) << "only drum-kit pads";
}
