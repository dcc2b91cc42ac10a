#include "groovana/engine/TextFile.h"
#include "common/input/SavedFiles.h"

#if JUCE_LINUX || JUCE_MAC
    #include <sys/stat.h>
#endif

namespace groovana
{

bool replaceFileWithText (const juce::File& file, const juce::String& text, bool ownerOnly)
{
    if (file == juce::File() || file.isDirectory())
        return false;

    file.getParentDirectory().createDirectory(); // a failure shows up when writing

    juce::TemporaryFile temp (file, juce::TemporaryFile::useHiddenFile);

    {
        juce::FileOutputStream out (temp.getFile(), 16384);

        if (! out.openedOk())
            return false;

#if JUCE_LINUX || JUCE_MAC
        if (ownerOnly && ::chmod (temp.getFile().getFullPathName().toRawUTF8(), S_IRUSR | S_IWUSR) != 0)
            return false;
#else
        juce::ignoreUnused (ownerOnly);
#endif

        if (! out.writeText (text, false, false, "\r\n"))
            return false;

        out.flush();

        if (out.getStatus().failed())
            return false;
    }

    // On the disk before the rename, so that a power cut leaves the old file or the new one.
    common::syncFileToDisk (temp.getFile());
    return temp.overwriteTargetFileWithTemporary();
}

juce::String withUnixLineEnds (const juce::String& text)
{
    return text.replace ("\r\n", "\n");
}

} // namespace groovana
