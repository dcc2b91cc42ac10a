#include "trilhora/selftest/DemoAudio.h"
#include "trilhora/selftest/SelfTestFolder.h"
#include "trilhora/selftest/ToneWav.h"

#include <cerrno>
#include <cmath>
#include <map>

#include <sys/stat.h>
#include <unistd.h>

namespace tra::demo
{

namespace
{
bool isPrivateFolder (const juce::File& folder)
{
    struct stat info
    {
    };
    const auto path = folder.getFullPathName().toRawUTF8();

    if (::lstat (path, &info) != 0 || ! S_ISDIR (info.st_mode) || info.st_uid != ::getuid())
        return false;

    // Nobody else could have written into a folder of ours that others may only read: it is
    // closed again. One that others may write into is never trusted.
    if ((info.st_mode & 022) != 0)
        return false;

    return (info.st_mode & 077) == 0 || ::chmod (path, 0700) == 0;
}

juce::File fixedPrivateFolder()
{
    return juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("trilhora-" + juce::String ((int) ::getuid()));
}
} // namespace

bool isFixedPrivateFolder (const juce::File& folder)
{
    return folder == fixedPrivateFolder();
}

juce::File privateTempFolder()
{
    const auto folder = fixedPrivateFolder();
    const auto path = folder.getFullPathName().toRawUTF8();

    // mkdir with 0700 makes it private in one step; a folder already there must be ours.
    if (::mkdir (path, 0700) != 0 && errno != EEXIST)
        return createSelfTestFolder();

    if (isPrivateFolder (folder))
        return folder;

    return createSelfTestFolder();
}

bool writeToneComplete (const juce::File& file, double seconds, double frequencyHz)
{
    juce::TemporaryFile temp (file, juce::TemporaryFile::useHiddenFile);

    if (! writeToneWav (temp.getFile(), seconds, frequencyHz, true))
        return false;

    return temp.overwriteTargetFileWithTemporary();
}

double toneFrequency (int index)
{
    return 82.0 * std::pow (1.26, index);
}

juce::StringArray assignDemoTones (Library& library, const juce::File& folder)
{
    juce::StringArray failed;

    if (! folder.isDirectory() && ! folder.createDirectory())
        failed.add (folder.getFullPathName());

    std::map<juce::String, juce::File> tones;

    for (auto& song : library.songs)
    {
        for (auto& track : song.tracks)
        {
            for (auto& sub : track.subs)
            {
                auto found = tones.find (sub.name);

                if (found == tones.end())
                {
                    const auto file = folder.getChildFile (juce::File::createLegalFileName (sub.name) + ".wav");

                    // A tone under its own name is complete: it was renamed there after writing.
                    if (! file.existsAsFile() && ! writeToneComplete (file, toneSeconds, toneFrequency ((int) tones.size())))
                        failed.add (file.getFileName());

                    found = tones.emplace (sub.name, file).first;
                }

                sub.file = found->second.getFullPathName();
            }
        }

        // The song lasts as long as its audio, on every screen that shows it.
        song.durationSec = toneSeconds;
    }

    return failed;
}

} // namespace tra::demo
