/*
 * Keeps songs, shows and charts in three plain vectors and moves them between memory and one JSON
 * file. Loading empties the vectors and fills them from the file; saving writes a temporary file
 * beside the target and swaps it in once it is complete. A file that cannot be read is copied
 * aside, and a flag shared by load and save blocks overwriting it for as long as no copy exists.
 * Edits such as removing a song or relocating paths change memory alone, so the caller has to save
 * afterwards. The free functions at the end choose the folders and create most of them on demand.
 */
#include "trilhora/model/Library.h"
#include "common/input/Json.h"
#include "common/input/SavedFiles.h"

#include "trilhora/model/JsonSupport.h"
#include "trilhora/model/LibraryReader.h"
#include "trilhora/model/LibraryWriter.h"

namespace tra
{

// Read afresh at each call of getVsFolder, so a new value takes effect at once. A relative path is
// ignored there.
juce::String currentVsFolderOverride;

namespace
{
// Names the folder in the application data, in the Linux cache and in the documents; changing it
// leaves existing files behind in the old places.
juce::String appFolderName()
{
    return "TRILHORA";
}

/** A special location, or the home folder (then the temporary folder) when the system gives none. */
juce::File specialFolderOrFallback (juce::File::SpecialLocationType type)
{
    // The wanted place comes first. JUCE gives an empty File for a location the system does not
    // know, and a child of that would be no usable path.
    for (auto candidate : { type, juce::File::userHomeDirectory, juce::File::tempDirectory })
    {
        auto folder = juce::File::getSpecialLocation (candidate);

        if (folder.getFullPathName().isNotEmpty())
            return folder;
    }

    return juce::File::getCurrentWorkingDirectory();
}

// A linear search in which the first of several equal ids wins. The pointer goes into the vector,
// so adding or removing records, or loading again, can make it dangle.
template <typename Record>
Record* findById (std::vector<Record>& records, const juce::String& id)
{
    for (auto& record : records)
        if (record.id == id)
            return &record;

    return nullptr;
}

} // namespace

//==============================================================================
Library::Library() :
    file (defaultLibraryFile())
{
}

Library::~Library() = default;

// Does not read the new file: the lists stay as they are until load, and a save before that writes
// them to the new place.
void Library::setFile (const juce::File& newFile)
{
    file = newFile;
    // The flag spoke of the previous file and must not block saves to this one.
    unsavedDamagedFile = false;
}

// Returns true when a copy now exists, which lifts the block on saving. On failure the flag stays
// set, so each later save tries the copy again before it touches the file.
bool Library::keepDamagedFileAside()
{
    const auto aside = common::keepCopyAside (file);

    if (aside != juce::File())
    {
        keptAsideFile = aside;
        unsavedDamagedFile = false;
        return true;
    }

    unsavedDamagedFile = true;
    return false;
}

void Library::load()
{
    // Everything from an earlier load goes first, so a missing or damaged file leaves empty lists
    // and not those of another library.
    songs.clear();
    shows.clear();
    cifras.clear();
    keptAsideFile = juce::File();
    unsavedDamagedFile = false;

    // Saves cut short by a crash leave their temporary files beside the library.
    common::removeStaleSaveTemporaries (file.getParentDirectory(), file.getFileExtension(), file.getFileNameWithoutExtension());

    // No file is the normal first start, not damage: nothing is kept aside and saving stays
    // allowed.
    if (! file.existsAsFile())
        return;

    // The records are built straight from the parser's events, without a var tree.
    juce::MemoryBlock bytes;
    // Failing to load the bytes counts as damage too, since the file exists and may still hold
    // songs.
    const bool readOk = common::loadJsonFileBytes (file, bytes);
    bool blank = false;

    const auto* text = static_cast<const char*> (bytes.getData());
    // The && keeps the parser away from bytes that were not loaded.
    const bool read = readOk && readLibraryJson (text, songs, shows, cifras, blank);

    // An empty file or one of blanks holds nothing to rescue and is let through. The text [] is
    // kept aside: it parses, but its root is not an object, so read and blank are both false.
    if (! read && (! readOk || (! blank && juce::String::fromUTF8 (text).trim().isNotEmpty())))
    {
        // The file holds something that is not a library: the user's songs may still be in
        // it. Keep a copy aside so that no later save can destroy the only one.
        keepDamagedFileAside();
    }

    sendChangeMessage();
}

bool Library::save()
{
    // A damaged file that could not be kept aside at load time is never replaced.
    if (unsavedDamagedFile && file.existsAsFile() && ! keepDamagedFileAside())
        return false;

    // The temporary file is made in this same folder, so the folder must exist before the stream
    // opens.
    file.getParentDirectory().createDirectory();

    // Lying beside the target lets the swap be a rename within one disk. The destructor deletes a
    // temporary file still there, so the early returns below leave none behind.
    juce::TemporaryFile temporary (file, juce::TemporaryFile::useHiddenFile);
    bool written = false;

    {
        // The inner block closes the stream before the file is synced and renamed; Windows does
        // not replace a file with one that is still open.
        juce::FileOutputStream out (temporary.getFile());

        if (out.openedOk())
        {
            // Every line of the document ends with CR LF, and texts escape their own line breaks.
            written = writeLibraryJson (out, songs, shows, cifras);
            // Buffered bytes may reach the disk only now, so a full disk can show first in the
            // status after the flush.
            out.flush();
            written = written && out.getStatus().wasOk();
        }
    }

    // Up to here the old library file has not been touched.
    if (! written)
        return false;

    // The data must be on the disk before the rename; after a power cut the library's name could
    // otherwise point to an incomplete file.
    common::syncFileToDisk (temporary.getFile());

    if (! temporary.overwriteTargetFileWithTemporary())
        return false;

    sendChangeMessage();
    return true;
}

Song* Library::findSong (const juce::String& id)
{
    return findById (songs, id);
}
Show* Library::findShow (const juce::String& id)
{
    return findById (shows, id);
}
Cifra* Library::findCifra (const juce::String& id)
{
    return findById (cifras, id);
}

// Charts survive with an empty link, and shows keep their other songs in order. Neither saves nor
// sends a change message.
void Library::removeSong (const juce::String& id)
{
    songs.erase (std::remove_if (songs.begin(), songs.end(), [&id] (const Song& s)
                                 { return s.id == id; }),
                 songs.end());

    for (auto& cifra : cifras)
        if (cifra.songId == id)
            cifra.songId = {};

    for (auto& show : shows)
        for (auto& block : show.blocks)
            block.songs.removeString (id, false);
}

// Rewrites path texts only; no audio file is moved. From /a/VS to /b/VS, /a/VS/x.wav becomes
// /b/VS/x.wav, while /a/VS2/x.wav stays.
int Library::relocateFiles (const juce::File& oldFolder, const juce::File& newFolder)
{
    // Folder prefixes end with the separator, so a sibling folder whose name only starts with
    // the same text never matches. Letter case counts where file names are case-sensitive.
    const auto oldPrefix = juce::File::addTrailingSeparator (oldFolder.getFullPathName());
    const auto newPrefix = juce::File::addTrailingSeparator (newFolder.getFullPathName());
    const bool caseSensitive = juce::File::areFileNamesCaseSensitive();

    int changed = 0;

    for (auto& song : songs)
    {
        for (auto& track : song.tracks)
        {
            for (auto& sub : track.subs)
            {
                const auto head = sub.file.substring (0, oldPrefix.length());

                if (sub.file.length() < oldPrefix.length())
                    continue;

                if (caseSensitive ? head == oldPrefix : head.equalsIgnoreCase (oldPrefix))
                {
                    sub.file = newPrefix + sub.file.substring (oldPrefix.length());
                    ++changed;
                }
            }
        }
    }

    return changed;
}

juce::StringArray Library::showsContaining (const juce::String& songId) const
{
    juce::StringArray names;

    for (const auto& show : shows)
    {
        for (const auto& block : show.blocks)
        {
            if (block.songs.contains (songId))
            {
                // Two shows with the same name give one entry; the break merely spares the
                // remaining blocks of this show.
                names.addIfNotAlreadyThere (show.name);
                break;
            }
        }
    }

    return names;
}

//==============================================================================
juce::File getAppDataFolder()
{
    auto folder = specialFolderOrFallback (juce::File::userApplicationDataDirectory).getChildFile (appFolderName());

    if (! folder.isDirectory())
        folder.createDirectory();

    return folder;
}

juce::File getCacheFolder()
{
#if JUCE_LINUX
    // A relative XDG_CACHE_HOME is ignored, as the XDG convention asks, and ~/.cache is used.
    const auto fromEnvironment = juce::SystemStats::getEnvironmentVariable ("XDG_CACHE_HOME", {});
    const auto base = fromEnvironment.isNotEmpty() && juce::File::isAbsolutePath (fromEnvironment)
                          ? juce::File (fromEnvironment)
                          : specialFolderOrFallback (juce::File::userHomeDirectory).getChildFile (".cache");
    auto folder = base.getChildFile (appFolderName());
#else
    auto folder = getAppDataFolder();
#endif

    if (! folder.isDirectory())
        folder.createDirectory();

    return folder;
}

juce::File defaultLibraryFile()
{
    return getAppDataFolder().getChildFile ("library.json");
}

juce::File getDefaultVsFolder()
{
    return specialFolderOrFallback (juce::File::userDocumentsDirectory).getChildFile (appFolderName()).getChildFile ("Meus VS");
}

juce::File getVsFolder()
{
    if (currentVsFolderOverride.isNotEmpty() && juce::File::isAbsolutePath (currentVsFolderOverride))
    {
        const juce::File chosen (currentVsFolderOverride);

        if (chosen.isDirectory())
            return chosen;

        // Created only when nothing has that path, so a plain file there is left alone. If
        // creation fails, the default folder serves this call and the setting stays, so the next
        // call tries the chosen folder again.
        if (! chosen.exists() && chosen.createDirectory().wasOk())
            return chosen;
    }

    auto folder = getDefaultVsFolder();

    if (! folder.isDirectory())
        folder.createDirectory();

    return folder;
}

juce::String libraryDirKey()
{
    return "vsLibraryDir";
}

} // namespace tra
