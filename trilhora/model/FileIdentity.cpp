/*
 * Turns stored path texts into comparable file system paths. Texts go through storedPathFile
 * first, then through resolved, which follows links and gives an empty path for no file; the
 * comparisons treat that as no match.
 */
#include "trilhora/model/FileIdentity.h"

#include <filesystem>

namespace tra
{

namespace
{
std::filesystem::path toPath (const juce::File& file)
{
    return std::filesystem::u8path (file.getFullPathName().toStdString());
}

/** The real path of a file; empty for none. */
std::filesystem::path resolved (const juce::File& file)
{
    if (file == juce::File())
        return {};

    std::error_code error;
    auto path = std::filesystem::weakly_canonical (toPath (file), error);

    // When the file system cannot resolve the path, it is tidied by text alone, so a comparison is
    // still possible.
    if (error)
        path = toPath (file).lexically_normal();

    // A link to a folder resolves with a trailing separator; the folder is the same without it.
    if (! path.has_filename() && path.has_parent_path() && path != path.root_path())
        path = path.parent_path();

    return path;
}
} // namespace

juce::File storedPathFile (const juce::String& path)
{
    return path.isNotEmpty() && juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
}

juce::String resolvedPath (const juce::String& path)
{
    return juce::String::fromUTF8 (resolved (storedPathFile (path)).u8string().c_str());
}

bool isSameFile (const juce::String& a, const juce::String& b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;

    if (a == b)
        return true;

    const auto fileA = storedPathFile (a), fileB = storedPathFile (b);

    if (fileA == juce::File() || fileB == juce::File())
        return false;

    std::error_code error;

    // Asks the disk first, which also matches hard links; a missing file sets the error and leaves
    // the decision to the resolved paths.
    if (std::filesystem::equivalent (toPath (fileA), toPath (fileB), error) && ! error)
        return true;

    return resolved (fileA) == resolved (fileB);
}

bool isInsideFolder (const juce::String& path, const juce::File& folder)
{
    const auto file = resolved (storedPathFile (path));
    const auto root = resolved (folder);

    if (file.empty() || root.empty())
        return false;

    // Compares whole path components, so "/a/bc" is not inside "/a/b". The last test needs a
    // component left over, which keeps the folder from being inside itself.
    auto fileIt = file.begin();

    for (auto rootIt = root.begin(); rootIt != root.end(); ++rootIt, ++fileIt)
        if (fileIt == file.end() || *fileIt != *rootIt)
            return false;

    return fileIt != file.end();
}

} // namespace tra
