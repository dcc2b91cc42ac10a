/*
 * Builds list names for samples and finds the folders beside a given one, asking the file system
 * anew on each call and keeping no state.
 */
#include "groovana/editor/PadUtilities.h"

#include "groovana/engine/AudioFolder.h"

namespace groovana
{

juce::String sampleDisplayName (const juce::File& file, const juce::File& folder)
{
    auto name = file.getRelativePathFrom (folder).replaceCharacter ('\\', '/');
    const int slash = name.lastIndexOfChar ('/');
    const int dot = name.lastIndexOfChar ('.');

    // Both positions are -1 when absent. "Caixa/forte 1.wav" has slash 5 and dot 13 and is cut at
    // 13; "a.b/c" keeps its dot.
    if (dot > slash + 1) // an extension of the file's own name, not a leading dot
        name = name.substring (0, dot);
    return name;
}

juce::Array<juce::File> siblingFolders (const juce::File& folder)
{
    juce::Array<juce::File> folders;

    if (! folder.isDirectory())
        return folders;

    const auto parent = folder.getParentDirectory();

    if (parent != folder)
        for (const auto& entry : juce::RangedDirectoryIterator (parent, false, "*", juce::File::findDirectories))
            folders.add (entry.getFile());

    // Covers the root, whose scan was skipped, and a scan that did not return the folder.
    if (! folders.contains (folder))
        folders.add (folder);

    std::sort (folders.begin(), folders.end(), [] (const juce::File& a, const juce::File& b)
               { return compareNatural (a.getFileName(), b.getFileName()) < 0; });
    return folders;
}

} // namespace groovana
