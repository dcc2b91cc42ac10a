#include "common/input/SavedFiles.h"

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
    #include <fcntl.h>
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

    for (int n = 2; aside.exists(); ++n)
        aside = file.getSiblingFile (baseName + "-" + juce::String (n));

    return file.copyFileTo (aside) ? aside : juce::File();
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

    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, ".*", juce::File::findFiles))
    {
        const auto file = entry.getFile();

        if (! isSaveTemporaryName (file.getFileName(), extension, base) || file.isSymbolicLink())
            continue;

        if ((now - file.getLastModificationTime()).inMilliseconds() < minimumAgeMs)
            continue;

        if (file.deleteFile())
            ++removed;
    }

    return removed;
}

} // namespace common
