/*
    The library of songs, shows and chord charts, and its file "library.json";
    also the folders the rest of the program derives from.

    Includes: juce_core, juce_events (ChangeBroadcaster). Threads: message thread only.
*/
#pragma once

#include "trilhora/model/Show.h"
#include "trilhora/model/Song.h"

#include <juce_events/juce_events.h>

namespace tra
{

class Library : public juce::ChangeBroadcaster
{
public:
    Library();
    ~Library() override;

    void setFile (const juce::File& newFile);

    /** Replaces the lists with the content of file. A file that exists but does not parse
        is kept aside (".corrupt-<time>") so a later save cannot destroy it. */
    void load();

    /** Writes the lists to file through a temporary file; true when the file was replaced. */
    bool save();

    Song* findSong (const juce::String& id);
    Show* findShow (const juce::String& id);
    Cifra* findCifra (const juce::String& id);

    /** Removes the song, its ids from every show block and the link of every chart to it. */
    void removeSong (const juce::String& id);

    /** Moves sub-track paths below oldFolder to newFolder; returns how many changed. */
    int relocateFiles (const juce::File& oldFolder, const juce::File& newFolder);

    /** Names of the shows listing the song, in show order, each once. */
    juce::StringArray showsContaining (const juce::String& songId) const;

    std::vector<Song> songs;
    std::vector<Show> shows;
    std::vector<Cifra> cifras;
    juce::File file;

    /** Where load kept a library file that could not be read, or no file when none was. */
    juce::File getKeptAsideFile() const { return keptAsideFile; }

    /** True when load found a file it could not read, whether or not a copy could be kept. */
    bool foundDamagedFile() const { return keptAsideFile != juce::File() || unsavedDamagedFile; }

private:
    bool keepDamagedFileAside();

    juce::File keptAsideFile;
    bool unsavedDamagedFile = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Library)
};

/** Folder chosen by the user for imported and recorded audio; empty when none. */
extern juce::String currentVsFolderOverride;

/** The application-data folder ("TRILHORA" in the user's application data), created when missing. */
juce::File getAppDataFolder();

/** The folder of caches that can be made again ("ondas", "vozes"): on Linux TRILHORA in
    $XDG_CACHE_HOME, else in ~/.cache; elsewhere the application-data folder. Created when missing. */
juce::File getCacheFolder();

/** "library.json" in the application-data folder. */
juce::File defaultLibraryFile();

/** Documents/TRILHORA/Meus VS (not created here). */
juce::File getDefaultVsFolder();

/** Where imported and recorded audio goes: the chosen folder when usable, else the default one. */
juce::File getVsFolder();

/** "vsLibraryDir" */
juce::String libraryDirKey();

} // namespace tra
