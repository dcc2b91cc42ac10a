// The library file (format, safe replacement, failures, damaged files), the list operations
// and the folders derived from the user's home.
#include "trilhora/model/Library.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
/** Counts the change messages a library sends. */
struct ChangeCounter : juce::ChangeListener
{
    // Registers itself here and unregisters in the destructor through the stored reference, so the
    // library has to be declared before the counter and outlive it.
    explicit ChangeCounter (tra::Library& l) :
        library (l) { library.addChangeListener (this); }
    ~ChangeCounter() override { library.removeChangeListener (this); }
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }

    /** Delivers pending messages, then gives the number received so far. */
    int settle()
    {
        // JUCE hands over change messages from the message loop, so the loop has to run before the
        // count means anything. The count is a running total: a second settle without a new
        // message returns the same number.
        tra::test::pumpFor (50);
        return count;
    }

    tra::Library& library;
    int count = 0;
};

tra::Song makeSong (const juce::String& id, const juce::String& title)
{
    tra::Song song;
    song.id = id;
    song.title = title;
    return song;
}

// Takes one list of song ids per block. The show id comes from the name, so two shows of the same
// name share an id.
tra::Show makeShow (const juce::String& name, std::initializer_list<juce::StringArray> blocks)
{
    tra::Show show;
    show.id = "show-" + name;
    show.name = name;

    for (const auto& songs : blocks)
        show.blocks.push_back ({ "block", "Bloco", songs });

    return show;
}

/** A library with a little of everything. */
void fill (tra::Library& library)
{
    // Assigns the lists, so earlier content is replaced. The line break in the title and the CR LF
    // in the lyrics are there to show that breaks inside texts are written as escapes.
    library.songs = { makeSong ("a", juce::String::fromUTF8 (u8"Canção\nnova")), makeSong ("b", "Segunda") };
    library.songs[0].markers.push_back ({ "m", "Intro", 1.5, "la\r\nla", "", "" });
    library.shows = { makeShow ("Sexta", { { "a", "b" } }) };
    tra::Cifra cifra;
    cifra.id = "c";
    cifra.title = "Asa";
    cifra.songId = "a";
    // Too large for 32 bits, so it shows that the value is kept as a 64-bit integer.
    cifra.updated = 1767173000123LL;
    library.cifras = { cifra };
}

juce::MemoryBlock bytesOf (const juce::File& file)
{
    // Raw bytes rather than text, so that line endings and a byte-order mark take part in
    // comparisons. An unreadable file gives an empty block.
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return block;
}

/** Points the user's home (and so every folder derived from it) at a temporary folder. */
struct ScopedHome
{
    explicit ScopedHome (const juce::File& home)
    {
        // Copied into a String at once, since setenv may invalidate the pointer from getenv; an
        // unset HOME leaves the text empty.
        if (auto* old = getenv ("HOME"))
            previous = old;

        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        // If set, these could point folders outside the temporary home.
        unsetenv ("XDG_CONFIG_HOME");
        unsetenv ("XDG_DOCUMENTS_DIR");
    }

    ~ScopedHome() { setenv ("HOME", previous.toRawUTF8(), 1); }

    juce::String previous;
};
} // namespace

TEST (ModelLibrary, SaveWritesTheFileFormat)
{
    tra::test::TempFolder temp;
    tra::Library library;
    library.setFile (temp.folder.getChildFile ("sub/dir/library.json")); // the folder is created
    ChangeCounter changes (library);

    ASSERT_TRUE (library.save());
    EXPECT_EQ (changes.settle(), 1);

    auto bytes = bytesOf (library.file);
    auto text = bytes.toString();
    ASSERT_GT (bytes.getSize(), 3u);
    EXPECT_EQ (((const char*) bytes.getData())[0], '{'); // no byte-order mark
    // With the CR LF pairs taken out, a single CR or LF left over would be a wrong line end; -1
    // means none was found.
    EXPECT_EQ (text.replace ("\r\n", "").indexOfAnyOf ("\r\n"), -1) << "every line ends with CR LF";
    EXPECT_TRUE (text.contains ("\r\n"));
    // Parsed and printed on one line, which ignores the layout but keeps the key order.
    EXPECT_EQ (juce::JSON::toString (juce::JSON::parse (text), true),
               R"({"app": "TRILHORA", "version": 1, "songs": [], "shows": [], "cifras": []})");

    // With content: an outside parser reads the same structure, in the same key order.
    fill (library);
    ASSERT_TRUE (library.save());
    text = library.file.loadFileAsString();
    EXPECT_EQ (text.replace ("\r\n", "").indexOfAnyOf ("\r\n"), -1) << "line breaks inside texts are escapes";
    // The value must be written in full as an integer, not in a rounded or exponent form.
    EXPECT_TRUE (text.contains ("\"updated\": 1767173000123"));
    // Floating-point fields carry a fractional part, integers do not.
    EXPECT_TRUE (text.contains ("\"bpm\": 120.0,")) << text.substring (0, 600);
    EXPECT_TRUE (text.contains ("\"clickOffsetMs\": 0.0,"));
    EXPECT_TRUE (text.contains ("\"beatsPerBar\": 4,"));

    // Starts at -1 so that a tool that did not run cannot pass for success.
    int exitCode = -1;
    // Python keeps the keys in file order. The first line printed lists them; the second is True
    // when the title, with its accents and line break, comes back intact. The doubled backslashes
    // leave the escapes for Python to decode.
    const auto keys = tra::test::runTool ({ "python3", "-c", "import json,sys; d=json.load(open(sys.argv[1],encoding='utf-8')); "
                                                             "print(','.join(d)); print(d['songs'][0]['title'] == 'Can\\u00e7\\u00e3o\\nnova')",
                                            library.file.getFullPathName() },
                                          &exitCode);
    EXPECT_EQ (exitCode, 0);
    EXPECT_EQ (keys.trim(), "app,version,songs,shows,cifras\nTrue");

    tra::Library reloaded;
    reloaded.setFile (library.file);
    reloaded.load();
    ASSERT_EQ (reloaded.songs.size(), 2u);
    EXPECT_EQ (reloaded.songs[0].title, library.songs[0].title);
    EXPECT_EQ (reloaded.songs[0].markers.at (0).lyrics, "la\r\nla");
    EXPECT_EQ (reloaded.shows.at (0).blocks.at (0).songs.joinIntoString (","), "a,b");
    EXPECT_EQ (reloaded.cifras.at (0).updated, 1767173000123LL);
}

TEST (ModelLibrary, SaveReplacesTheFileThroughATemporaryFile)
{
    tra::test::TempFolder temp;
    tra::Library library;
    library.setFile (temp / "library.json");
    fill (library);
    ASSERT_TRUE (library.save());

    // A second name for the old file: written in place, it would change too.
    const auto oldBytes = bytesOf (library.file);
    const auto secondName = temp / "old-link.json";
    // The hard link stays on the old data when library.json is replaced by another file.
    ASSERT_EQ (link (library.file.getFullPathName().toRawUTF8(), secondName.getFullPathName().toRawUTF8()), 0);

    library.songs.push_back (makeSong ("c", "Terceira"));
    ASSERT_TRUE (library.save());

    EXPECT_EQ (bytesOf (secondName), oldBytes);
    EXPECT_NE (bytesOf (library.file), oldBytes);

    // Nothing but the library and the second name is left in the folder.
    EXPECT_EQ (temp.folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"), 2);
    // Counts hidden files as well, since a temporary whose name starts with a dot would be missed
    // by the count above.
    EXPECT_EQ (temp.folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 2);
}

TEST (ModelLibrary, FailedWriteKeepsTheOldFileAndSendsNothing)
{
    // Root ignores file permissions, so this uses a limit that holds for every user: the file
    // size limit makes the write of a library larger than the old one fail.
    tra::test::TempFolder temp;
    tra::Library library;
    library.setFile (temp / "library.json");
    // The empty library is small, so its size makes a limit that the larger one cannot fit.
    ASSERT_TRUE (library.save());
    const auto oldBytes = bytesOf (library.file);

    fill (library);

    for (int i = 0; i < 200; ++i)
        library.songs.push_back (makeSong ("x" + juce::String (i), "Muitas"));

    ChangeCounter changes (library);
    changes.settle();
    // Reset so that the failed save alone is counted below.
    changes.count = 0;

    // Old size plus 64 bytes leaves far too little room for the 200 added songs. The limit holds
    // while the lambda runs, and the later save works again without it.
    const bool saved = tra::test::withFileSizeLimit ((juce::int64) oldBytes.getSize() + 64, [&]
                                                     { return library.save(); });

    EXPECT_FALSE (saved);
    EXPECT_EQ (changes.settle(), 0);
    EXPECT_EQ (bytesOf (library.file), oldBytes);
    EXPECT_EQ (temp.folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1) << "temporary file left behind";

    // Once writing works again, the same library saves.
    EXPECT_TRUE (library.save());
    // The failed save added nothing to the total, so this 1 is the new save's message.
    EXPECT_EQ (changes.settle(), 1);
}

TEST (ModelLibrary, SaveIntoAFolderThatCannotBeMadeFails)
{
    // The library's folder would have to be made inside a regular file: this fails for root too.
    tra::test::TempFolder temp;
    const auto notAFolder = temp / "plain-file";
    ASSERT_TRUE (notAFolder.replaceWithText ("keep me"));

    tra::Library library;
    library.setFile (notAFolder.getChildFile ("library.json"));
    fill (library);
    ChangeCounter changes (library);

    EXPECT_FALSE (library.save());
    EXPECT_EQ (changes.settle(), 0);
    EXPECT_EQ (notAFolder.loadFileAsString(), "keep me");
}

TEST (ModelLibrary, SaveIntoAReadOnlyFolderFails)
{
    // Permission bits only stop ordinary users; as root this case cannot happen, and the two
    // tests above cover the failed write and the failed folder instead.
    if (geteuid() == 0)
        GTEST_SKIP() << "running as root: folder permissions do not apply";

    tra::test::TempFolder temp;
    const auto folder = temp / "ro";
    folder.createDirectory();
    tra::Library library;
    library.setFile (folder.getChildFile ("library.json"));
    ASSERT_TRUE (library.save());
    const auto oldBytes = bytesOf (library.file);

    // Without write permission on the folder no new file can be created in it, although
    // library.json itself stays writable; the save has to fail because it goes through a temporary
    // file.
    chmod (folder.getFullPathName().toRawUTF8(), 0555);
    fill (library);
    ChangeCounter changes (library);
    // The result is held until the permissions are back, so that a failing check cannot leave the
    // folder locked and the temporary folder can be deleted.
    const bool saved = library.save();
    chmod (folder.getFullPathName().toRawUTF8(), 0755);

    EXPECT_FALSE (saved);
    EXPECT_EQ (changes.settle(), 0);
    EXPECT_EQ (bytesOf (library.file), oldBytes);
}

TEST (ModelLibrary, LoadOfMissingAndForeignFiles)
{
    tra::test::TempFolder temp;
    tra::Library library;
    library.setFile (temp / "library.json");
    fill (library);
    ChangeCounter changes (library);

    // No file: the lists filled above are emptied, and no message is sent.
    library.load();
    EXPECT_TRUE (library.songs.empty() && library.shows.empty() && library.cifras.empty());
    EXPECT_EQ (changes.settle(), 0);

    // Another application word and version load like any other; lists that are not arrays add nothing.
    (temp / "library.json").replaceWithText (R"({ "app": "OUTRO", "version": 2, "songs": [ { "id": "s" } ], "shows": 5, "cifras": [ {} ] })");
    library.load();
    EXPECT_EQ (changes.settle(), 1);
    ASSERT_EQ (library.songs.size(), 1u);
    EXPECT_EQ (library.songs[0].id, "s");
    EXPECT_TRUE (library.shows.empty());
    // An empty object still makes a record, filled with defaults.
    EXPECT_EQ (library.cifras.size(), 1u);
    // Odd but well-formed content is not damage, so no copy is set aside.
    EXPECT_FALSE (library.getKeptAsideFile().exists());

    // A folder in place of the file reads as missing.
    library.setFile (temp.folder);
    library.load();
    EXPECT_TRUE (library.songs.empty());
    // Still 1, the total from the load before: this load sent nothing.
    EXPECT_EQ (changes.settle(), 1);
}

TEST (ModelLibrary, DamagedFileIsKeptAsideBeforeAnySave)
{
    tra::test::TempFolder temp;
    const auto file = temp / "library.json";
    // Cut off after one complete song, which must not turn up in the lists either.
    const juce::String damaged = juce::String::fromUTF8 (u8"{ \"app\": \"TRILHORA\", \"songs\": [ { \"title\": \"Canção\" }, ");

    // The last two, 70,000 nested arrays and nesting behind a quote read as part of a number,
    // crashed the recursive parser before anything was kept.
    for (const auto& content : { juce::String ("{"), damaged, "{\"songs\":" + juce::String::repeatedString ("[", 70000), tra::test::quoteSwallowingJson ("{\"songs\":") })
    {
        SCOPED_TRACE (content.substring (0, 30));
        file.replaceWithText (content);
        const auto original = bytesOf (file);

        tra::Library library;
        library.setFile (file);
        // Content held in memory before the load must go too.
        library.songs.push_back (makeSong ("old", "antes"));
        ChangeCounter changes (library);
        library.load();

        EXPECT_TRUE (library.songs.empty() && library.shows.empty() && library.cifras.empty());
        // A damaged file sends a message, whereas a missing one sends none.
        EXPECT_EQ (changes.settle(), 1);

        const auto aside = library.getKeptAsideFile();
        ASSERT_TRUE (aside.existsAsFile());
        EXPECT_EQ (aside.getParentDirectory(), temp.folder);
        EXPECT_TRUE (aside.getFileName().startsWith ("library.json.corrupt-")) << aside.getFileName();
        // The copy has to match byte for byte, accents and broken end included, so that its
        // content can still be rescued by hand.
        EXPECT_EQ (bytesOf (aside), original);

        // The user goes on working; saving replaces the library but not the copy.
        library.songs.push_back (makeSong ("new", "depois"));
        ASSERT_TRUE (library.save());
        EXPECT_EQ (bytesOf (aside), original);

        tra::Library reloaded;
        reloaded.setFile (file);
        reloaded.load();
        ASSERT_EQ (reloaded.songs.size(), 1u);
        EXPECT_EQ (reloaded.songs[0].id, "new");
        // After the save the file is well-formed again, so a fresh library has nothing set aside.
        EXPECT_FALSE (reloaded.getKeptAsideFile().exists());
    }

    // Every damaged version is kept under a name of its own.
    EXPECT_EQ (temp.folder.getNumberOfChildFiles (juce::File::findFiles, "library.json.corrupt-*"), 4);
}

TEST (ModelLibrary, LoadRemovesTheTemporariesOfSavesCutShortByACrash)
{
    tra::test::TempFolder temp;
    const auto file = temp / "library.json";
    tra::Library library;
    library.setFile (file);
    library.songs.push_back (makeSong ("a", "A"));
    ASSERT_TRUE (library.save());

    // The name is that of the library with a leading dot, and with _temp and hex digits before the
    // extension; the foreign file below differs in the base name.
    const auto crashed = temp / ".library_temp5e1f00d2.json";
    crashed.replaceWithText ("{\"songs\":[");
    // Dated two hours back, so it looks like the remains of an old save and not like one in
    // progress.
    crashed.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::hours (2));
    const auto foreign = temp / ".notas_temp5e1f00d2.json";
    foreign.replaceWithText ("x");
    foreign.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::hours (2));

    tra::Library reloaded;
    reloaded.setFile (file);
    reloaded.load();
    EXPECT_EQ (reloaded.songs.size(), 1u);
    EXPECT_FALSE (crashed.exists());
    EXPECT_TRUE (foreign.exists()) << "another file's temporary is not the library's";
}

TEST (ModelLibrary, RemoveSongRemovesEveryReference)
{
    tra::Library library;
    library.songs = { makeSong ("a", "A"), makeSong ("gone", "B"), makeSong ("c", "C") };
    // The id appears twice in one block, which catches a removal that stops at the first match,
    // and alone in another, which leaves that block empty but in place.
    library.shows = { makeShow ("Sexta", { { "gone", "a", "gone" }, { "c" } }), makeShow (juce::String::fromUTF8 (u8"Sábado"), { { "a" }, { "gone" } }) };
    tra::Cifra linked;
    linked.id = "chart";
    linked.songId = "gone";
    tra::Cifra other;
    other.id = "other";
    other.songId = "a";
    library.cifras = { linked, other };

    // Entries are counted with repeats: (3 + 1) + (1 + 1) = 6.
    EXPECT_EQ (library.shows[0].countSongs() + library.shows[1].countSongs(), 6);
    library.removeSong ("gone");

    ASSERT_EQ (library.songs.size(), 2u);
    EXPECT_EQ (library.songs[0].id, "a");
    EXPECT_EQ (library.songs[1].id, "c");
    EXPECT_EQ (library.shows[0].blocks[0].songs.joinIntoString (","), "a");
    EXPECT_EQ (library.shows[0].blocks[1].songs.joinIntoString (","), "c");
    EXPECT_EQ (library.shows[1].blocks[0].songs.joinIntoString (","), "a");
    EXPECT_TRUE (library.shows[1].blocks[1].songs.isEmpty());
    ASSERT_EQ (library.cifras.size(), 2u);
    // The chart itself stays; its link to the song is cleared.
    EXPECT_TRUE (library.cifras[0].songId.isEmpty());
    EXPECT_EQ (library.cifras[1].songId, "a");

    // An unknown id changes nothing.
    library.removeSong ("not-there");
    EXPECT_EQ (library.songs.size(), 2u);
}

TEST (ModelLibrary, FindIsExactAndShowsContainingListsEachShowOnce)
{
    tra::Library library;
    library.songs = { makeSong ("AbC", "1"), makeSong ("abc", "2") };
    // The id abc is in two blocks of the first show, and the third show has the same name as the
    // first. The result names Sexta once and follows the order of the shows.
    library.shows = { makeShow ("Sexta", { { "abc" }, { "x", "abc" } }), makeShow ("Domingo", { { "x" } }), makeShow ("Sexta", { { "abc" } }), makeShow ("Bis", { { "abc" } }) };
    library.cifras.push_back ({ "c1", "t", "", "", "", "", 0 });

    ASSERT_NE (library.findSong ("abc"), nullptr);
    EXPECT_EQ (library.findSong ("abc")->title, "2");
    EXPECT_EQ (library.findSong ("ABC"), nullptr);
    // The finders return pointers into the library's own lists, not copies, so adding to or
    // removing from a list can invalidate them.
    EXPECT_EQ (library.findShow ("show-Domingo"), &library.shows[1]);
    EXPECT_EQ (library.findCifra ("c1"), &library.cifras[0]);
    EXPECT_EQ (library.findCifra ("C1"), nullptr);

    EXPECT_EQ (library.showsContaining ("abc").joinIntoString (","), "Sexta,Bis");
    EXPECT_TRUE (library.showsContaining ("nothing").isEmpty());
}

TEST (ModelLibrary, RelocateFilesMatchesWholeFolders)
{
    tra::test::TempFolder temp;
    const auto oldFolder = temp / "Meus VS";
    const auto newFolder = temp / "Outra Pasta";

    tra::Library library;
    tra::Song song;
    tra::Track track;
    track.midi = oldFolder.getChildFile ("a.mid").getFullPathName();

    // Two of the five paths lie inside the old folder. The others are a file in a sibling folder
    // whose name starts with the same text, a file in a folder that differs in case, and the old
    // folder itself.
    for (const auto& path : { oldFolder.getChildFile ("Show/Baixo.WAV").getFullPathName(),
                              (temp / "Meus VS 2").getChildFile ("Baixo.wav").getFullPathName(),
                              (temp / "meus vs").getChildFile ("Click.wav").getFullPathName(),
                              oldFolder.getFullPathName(),
                              oldFolder.getChildFile ("Guia.wav").getFullPathName() })
    {
        tra::Sub sub;
        sub.file = path;
        track.subs.push_back (sub);
    }

    song.tracks.push_back (track);
    library.songs.push_back (song);

    EXPECT_EQ (library.relocateFiles (oldFolder, newFolder), 2);

    const auto& subs = library.songs[0].tracks[0].subs;
    EXPECT_EQ (subs[0].file, newFolder.getChildFile ("Show/Baixo.WAV").getFullPathName());
    // A bare text prefix would have turned this into "Outra Pasta 2/Baixo.wav".
    EXPECT_EQ (subs[1].file, (temp / "Meus VS 2").getChildFile ("Baixo.wav").getFullPathName());
    // File names are case-sensitive here, so another folder that differs only in case stays.
    EXPECT_EQ (subs[2].file, (temp / "meus vs").getChildFile ("Click.wav").getFullPathName());
    EXPECT_EQ (subs[3].file, oldFolder.getFullPathName());
    EXPECT_EQ (subs[4].file, newFolder.getChildFile ("Guia.wav").getFullPathName());
    // The MIDI path stays, although it lies in the old folder: relocation covers the files of
    // subs.
    EXPECT_EQ (library.songs[0].tracks[0].midi, oldFolder.getChildFile ("a.mid").getFullPathName());

    EXPECT_EQ (library.relocateFiles (temp / "nada", newFolder), 0);
}

TEST (ModelLibrary, FoldersFollowTheUsersHome)
{
    tra::test::TempFolder home;
    ScopedHome scopedHome (home.folder);

    const auto appData = tra::getAppDataFolder();
    EXPECT_TRUE (appData.isDirectory());
    EXPECT_EQ (appData.getFileName(), "TRILHORA");
    EXPECT_TRUE (appData.isAChildOf (home.folder));
    EXPECT_EQ (tra::defaultLibraryFile(), appData.getChildFile ("library.json"));

    tra::Library library;
    EXPECT_EQ (library.file, tra::defaultLibraryFile());
    EXPECT_TRUE (library.songs.empty());

    const auto defaultVs = tra::getDefaultVsFolder();
    EXPECT_EQ (defaultVs.getFileName(), "Meus VS");
    EXPECT_EQ (defaultVs.getParentDirectory().getFileName(), "TRILHORA");
    EXPECT_TRUE (defaultVs.isAChildOf (home.folder));
    // Asking for the default path does not create the folder; getVsFolder below does.
    EXPECT_FALSE (defaultVs.exists());

    // The override is shared by the whole program, so it is set explicitly before use and cleared
    // at the end for the tests that follow.
    tra::currentVsFolderOverride = {};
    EXPECT_EQ (tra::getVsFolder(), defaultVs);
    EXPECT_TRUE (defaultVs.isDirectory());

    const auto plainFile = home / "arquivo";
    plainFile.replaceWithText ("x");
    // An override that names a regular file cannot serve as a folder, so the default is used; the
    // relative path further down is turned away in the same manner.
    tra::currentVsFolderOverride = plainFile.getFullPathName();
    EXPECT_EQ (tra::getVsFolder(), defaultVs);

    // A missing absolute folder is accepted and created together with its parent.
    const auto chosen = home.folder.getChildFile ("escolhida/audio");
    tra::currentVsFolderOverride = chosen.getFullPathName();
    EXPECT_EQ (tra::getVsFolder(), chosen);
    EXPECT_TRUE (chosen.isDirectory());

    tra::currentVsFolderOverride = "relativa/pasta";
    EXPECT_EQ (tra::getVsFolder(), defaultVs);

    tra::currentVsFolderOverride = {};
    EXPECT_EQ (tra::libraryDirKey(), "vsLibraryDir");
}
