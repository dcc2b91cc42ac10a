/*
 * Replaces files by way of a hidden temporary beside them, and deals with what interrupted saves
 * or unreadable files leave. replaceFileOwnerOnly writes and syncs the temporary before renaming
 * it over the target. removeStaleSaveTemporaries later deletes leftovers, relying on
 * isSaveTemporaryName to recognise them, so that check has to follow the naming of
 * juce::TemporaryFile.
 */
#include "common/input/SavedFiles.h"

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
    #include <cerrno>
    #include <fcntl.h>
    #include <sys/stat.h>
    #include <unistd.h>
#endif

namespace common
{

void syncFileToDisk (const juce::File& file)
{
#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
    const auto fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC);

    if (fd >= 0)
    {
        ::fsync (fd);
        ::close (fd);
    }
#else
    juce::ignoreUnused (file);
#endif
}

juce::File keepCopyAside (const juce::File& file)
{
    const auto stamp = juce::Time::getCurrentTime().formatted ("%Y%m%d-%H%M%S");
    const auto baseName = file.getFileName() + ".corrupt-" + stamp;
    auto aside = file.getSiblingFile (baseName);

    // Two copies within the same second share a stamp; the second one gets "-2".
    for (int n = 2; aside.exists(); ++n)
        aside = file.getSiblingFile (baseName + "-" + juce::String (n));

    return file.copyFileTo (aside) ? aside : juce::File();
}

bool replaceFileOwnerOnly (const juce::File& file, const juce::MemoryBlock& bytes)
{
    if (file == juce::File() || file.isDirectory() || ! file.getParentDirectory().createDirectory())
        return false;

    // Its destructor deletes the temporary file, so the early returns below leave nothing behind.
    juce::TemporaryFile temp (file, juce::TemporaryFile::useHiddenFile);

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
    // Made with the owner's mode alone (never through a wider one), before a byte is in it.
    const auto fd = ::open (temp.getFile().getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, S_IRUSR | S_IWUSR);

    if (fd < 0)
        return false;

    auto ok = ::fchmod (fd, S_IRUSR | S_IWUSR) == 0; // a umask may have taken more away
    auto* data = static_cast<const char*> (bytes.getData());
    size_t done = 0;

    while (ok && done < bytes.getSize())
    {
        const auto n = ::write (fd, data + done, bytes.getSize() - done);

        if (n < 0 && errno == EINTR)
            continue;

        // A write may take only part of the bytes, so done advances by what was accepted. Zero
        // counts as failure, or the loop could spin forever.
        ok = n > 0;
        done += ok ? (size_t) n : 0;
    }

    // On the disk before the rename, so that a power cut leaves the old file or the new one.
    ok = ok && ::fsync (fd) == 0;
    // close stands first in the expression so that the descriptor is released even when an earlier
    // step failed.
    ok = ::close (fd) == 0 && ok;

    if (! ok)
        return false;
#else
    if (! temp.getFile().replaceWithData (bytes.getData(), bytes.getSize()))
        return false;
#endif

    return temp.overwriteTargetFileWithTemporary();
}

bool isSaveTemporaryName (const juce::String& fileName, const juce::String& extension, const juce::String& base)
{
    if (! fileName.startsWithChar ('.') || ! fileName.endsWithIgnoreCase (extension))
        return false;

    auto stem = fileName.dropLastCharacters (extension.length());

    // getNonexistentChildFile numbers a name that is taken: ".x_temp1a2b (2).json".
    if (stem.endsWithChar (')'))
    {
        const auto open = stem.lastIndexOf (" (");

        if (open < 0 || ! stem.substring (open + 2, stem.length() - 1).containsOnly ("0123456789"))
            return false;

        stem = stem.substring (0, open);
    }

    // The last mark is taken because the base name may itself contain "_temp". For ".x_temp1a2b"
    // the mark is at 2, the base is "x" and the digits are "1a2b"; a mark below 2 would mean an
    // empty base.
    const auto mark = stem.lastIndexOf ("_temp");

    if (mark < 2 || (base.isNotEmpty() && stem.substring (1, mark) != base))
        return false;

    const auto digits = stem.substring (mark + 5);
    return digits.isNotEmpty() && digits.length() <= 16 && digits.containsOnly ("0123456789abcdefABCDEF");
}

int removeStaleSaveTemporaries (const juce::File& folder, const juce::String& extension, const juce::String& base, juce::int64 minimumAgeMs)
{
    if (! folder.isDirectory())
        return 0;

    const auto now = juce::Time::getCurrentTime();
    int removed = 0;

    // The pattern picks names starting with a dot, in this folder only and not in those below it.
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, ".*", juce::File::findFiles))
    {
        const auto file = entry.getFile();

        if (! isSaveTemporaryName (file.getFileName(), extension, base) || file.isSymbolicLink())
            continue;

        // A modification time in the future gives a negative age, so with the default minimum such
        // a file stays.
        if ((now - file.getLastModificationTime()).inMilliseconds() < minimumAgeMs)
            continue;

        if (file.deleteFile())
            ++removed;
    }

    return removed;
}

} // namespace common
