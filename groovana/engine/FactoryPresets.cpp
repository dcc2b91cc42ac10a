/*
 * Copies preset files into the user's folder, with a text list of names deciding which are still
 * to be handled. The overload without arguments supplies the standard locations; the other
 * prepares the destination, reads the list, copies what it lacks and rewrites it only if it grew.
 */
#include "groovana/engine/FactoryPresets.h"
#include "common/input/SavedFiles.h"

#include "groovana/engine/MachineSettings.h"
#include "groovana/engine/TextFile.h"

namespace groovana
{

juce::File factoryPresetsSource()
{
    return juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory().getChildFile ("Presets");
}

juce::File installedFactoryPresetsList()
{
    return configFolder().getChildFile ("presets-de-fabrica.txt");
}

void installFactoryPresets()
{
    installFactoryPresets (factoryPresetsSource(), presetsFolder(), installedFactoryPresetsList());
}

void installFactoryPresets (const juce::File& source, const juce::File& destination, const juce::File& installedList)
{
    if (! destination.createDirectory() || ! destination.isDirectory())
        return;

    // Preset saves cut short by a crash leave their temporaries in the folder.
    common::removeStaleSaveTemporaries (destination, ".groovana");

    // If both were the same folder, the user's own presets would be recorded as factory ones.
    if (! source.isDirectory() || source.getFullPathName().equalsIgnoreCase (destination.getFullPathName()))
        return;

    juce::StringArray names;

    if (installedList.existsAsFile())
    {
        // LF, CRLF or CR line ends.
        names.addTokens (installedList.loadFileAsString(), "\r\n", "");

        for (int i = names.size(); --i >= 0;)
            if (names[i].trim().isEmpty())
                names.remove (i);
    }

    const auto countBefore = names.size();

    for (const auto& entry : juce::RangedDirectoryIterator (source, false, "*", juce::File::findFiles))
    {
        const auto file = entry.getFile();

        // Matched without regard to case, as the files' own systems do.
        if (! file.hasFileExtension ("groovana"))
            continue;

        const auto name = file.getFileName();

        // The list is asked before the destination, so a preset the user deleted is still known by
        // name and stays deleted.
        if (names.contains (name, false))
            continue;

        const auto target = destination.getChildFile (name);

        // A file already present under this name is left alone but still recorded; only a failed
        // copy stays off the list.
        if (! target.existsAsFile() && ! file.copyFileTo (target))
            continue; // tried again at the next start

        names.add (name);
    }

    if (names.size() > countBefore)
    {
        installedList.getParentDirectory().createDirectory();
        replaceFileWithText (installedList, names.joinIntoString ("\n"));
    }
}

} // namespace groovana
