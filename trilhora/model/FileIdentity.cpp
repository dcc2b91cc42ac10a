#include "trilhora/model/FileIdentity.h"

#include <filesystem>

namespace tra
{

namespace
{
std::filesystem::path toPath (const juce::String& text)
{
    return std::filesystem::u8path (text.toStdString());
}

std::filesystem::path resolved (const juce::String& text)
{
    std::error_code error;
    auto path = std::filesystem::weakly_canonical (toPath (text), error);

    if (error)
        path = toPath (text).lexically_normal();

    // A path to a folder may end in a separator; the folder is the same without it.
    if (! path.has_filename() && path.has_parent_path() && path != path.root_path())
        path = path.parent_path();

    return path;
}
} // namespace

juce::String resolvedPath (const juce::String& path)
{
    if (path.isEmpty())
        return {};

    return juce::String::fromUTF8 (resolved (path).u8string().c_str());
}

bool isSameFile (const juce::String& a, const juce::String& b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;

    if (a == b)
        return true;

    std::error_code error;

    if (std::filesystem::equivalent (toPath (a), toPath (b), error) && ! error)
        return true;

    return resolved (a) == resolved (b);
}

bool isInsideFolder (const juce::String& path, const juce::File& folder)
{
    if (path.isEmpty() || folder.getFullPathName().isEmpty())
        return false;

    const auto file = resolved (path);
    const auto root = resolved (folder.getFullPathName());
    auto fileIt = file.begin();

    for (auto rootIt = root.begin(); rootIt != root.end(); ++rootIt, ++fileIt)
        if (fileIt == file.end() || *fileIt != *rootIt)
            return false;

    return fileIt != file.end();
}

} // namespace tra
