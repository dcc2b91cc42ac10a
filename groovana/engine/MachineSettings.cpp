/*
 * Converts the machine's settings to and from JSON and works out where the settings, the last
 * session and the presets are kept. Reading uses the settings document when it parses to an
 * object; otherwise it starts from the last session and writes the result, so that later starts
 * find a document. The folders derive from userFolder, except when an absolute presets override is
 * set. That override is shared between threads and is reached only under its spin lock.
 */
#include "groovana/engine/MachineSettings.h"
#include "common/input/Json.h"
#include "common/input/SavedFiles.h"
#include "common/util/JsonText.h"

#include "groovana/engine/PresetState.h"
#include "groovana/engine/TextFile.h"

namespace groovana
{

namespace
{
juce::SpinLock overrideLock;
juce::String presetsOverride; // guarded by overrideLock

// Also the property names under "botoesLoop", in button order. Changing a text would leave
// bindings saved under the old one unread.
constexpr const char* loopButtonKeys[MachineSettings::numLoopButtons] {
    "A",
    "B",
    "C",
    "D",
    "E",
    "F",
    "G",
    "H",
    "V1",
    "V2",
    "V3",
    "V4",
    "Final",
    "Stop",
    "Tempo-",
    "Tempo+"
};
} // namespace

MachineSettings::MachineSettings()
{
    // 0 is a usable note and CC number, so zero-filled arrays would bind every button; -1 lies
    // outside 0 to 127 and stands for none.
    loopButtonNotes.fill (-1);
    loopButtonCcs.fill (-1);
}

juce::String loopButtonKey (int button)
{
    return button >= 0 && button < MachineSettings::numLoopButtons ? juce::String (loopButtonKeys[button]) : juce::String();
}

juce::var machineSettingsToVar (const MachineSettings& s)
{
    juce::DynamicObject::Ptr o (new juce::DynamicObject());
    o->setProperty ("audiosFolder", s.audiosFolder);
    o->setProperty ("presetsFolder", s.presetsFolder);
    o->setProperty ("hiHatPedal", hiHatPedalToVar (s.hiHatPedal));
    o->setProperty ("seguirTempoDoHost", s.seguirTempoDoHost);

    juce::DynamicObject::Ptr buttons (new juce::DynamicObject());

    for (int i = 0; i < MachineSettings::numLoopButtons; ++i)
    {
        juce::DynamicObject::Ptr b (new juce::DynamicObject());
        b->setProperty ("nota", s.loopButtonNotes[(size_t) i]);
        b->setProperty ("cc", s.loopButtonCcs[(size_t) i]);
        buttons->setProperty (loopButtonKeys[i], juce::var (b.get()));
    }

    o->setProperty ("botoesLoop", juce::var (buttons.get()));
    return juce::var (o.get());
}

MachineSettings machineSettingsFromVar (const juce::var& document)
{
    MachineSettings s;
    s.audiosFolder = document.getProperty ("audiosFolder", {}).toString();
    s.presetsFolder = document.getProperty ("presetsFolder", {}).toString();
    readHiHatPedal (document.getProperty ("hiHatPedal", {}), s.hiHatPedal);
    s.seguirTempoDoHost = (bool) document.getProperty ("seguirTempoDoHost", true);

    const auto buttons = document.getProperty ("botoesLoop", {});

    // When "botoesLoop" or a button's entry is absent, getProperty falls back to -1 and the button
    // stays unassigned.
    for (int i = 0; i < MachineSettings::numLoopButtons; ++i)
    {
        const auto b = buttons.getProperty (loopButtonKeys[i], {});
        s.loopButtonNotes[(size_t) i] = clampedInt (b.getProperty ("nota", -1), -1, 127, -1);
        s.loopButtonCcs[(size_t) i] = clampedInt (b.getProperty ("cc", -1), -1, 127, -1);
    }

    return s;
}

MachineSettings readMachineSettings()
{
    const auto file = machineSettingsFile();

    // Saves cut short by a crash leave their temporaries beside the settings.
    common::removeStaleSaveTemporaries (configFolder(), ".json");
    const auto document = common::parseJsonFile (file);

    // Any object counts, even an incomplete one: machineSettingsFromVar supplies defaults for
    // missing properties.
    if (document.getDynamicObject() != nullptr)
        return machineSettingsFromVar (document);

    // First start on this computer (or a damaged file): take over what the last session held.
    MachineSettings s;
    PresetState last;

    if (readPresetFile (lastSessionFile(), last))
    {
        s.audiosFolder = last.audiosFolder;

        // A session without pedal data leaves the default pedal settings in place.
        if (last.hiHatPedalPresent)
            s.hiHatPedal = last.hiHatPedal;
    }

    // Written even if no session could be read, so a damaged document is replaced by a readable
    // one.
    writeMachineSettings (s);
    return s;
}

bool writeMachineSettings (const MachineSettings& settings)
{
    // The folder may not exist yet on a first start, and the file is written inside it.
    configFolder().createDirectory();
    return replaceFileWithText (machineSettingsFile(), common::jsonToString (machineSettingsToVar (settings)));
}

juce::File userFolder (juce::File::SpecialLocationType type)
{
    // An absolute path in this variable moves all user folders: with /tmp/x, settings go to
    // /tmp/x/.config/Groovana and presets to /tmp/x/Documents/Groovana/Presets. An empty or
    // relative value is ignored.
    const auto home = juce::SystemStats::getEnvironmentVariable (homeFolderVariable, {});

    if (home.isEmpty() || ! juce::File::isAbsolutePath (home))
        return juce::File::getSpecialLocation (type);

    // The layout these folders have under a Linux home.
    return juce::File (home).getChildFile (type == juce::File::userApplicationDataDirectory ? ".config" : "Documents");
}

juce::File configFolder()
{
    return userFolder (juce::File::userApplicationDataDirectory).getChildFile ("Groovana");
}

juce::File machineSettingsFile()
{
    return configFolder().getChildFile ("maquina.json");
}
juce::File lastSessionFile()
{
    return configFolder().getChildFile ("configuracao.json");
}

juce::String presetsFolderOverride()
{
    const juce::SpinLock::ScopedLockType lock (overrideLock);
    return presetsOverride;
}

void setPresetsFolderOverride (const juce::String& path)
{
    // Declared before the lock because locals are destroyed in reverse order: the lock opens first
    // and the previous text is released afterwards, so the lock covers only a swap.
    juce::String copy (path);
    const juce::SpinLock::ScopedLockType lock (overrideLock);
    std::swap (presetsOverride, copy);
}

juce::File presetsFolder()
{
    const auto o = presetsFolderOverride();

    // A relative override is passed over and the default folder is used, since juce::File expects
    // an absolute path.
    if (o.isNotEmpty() && juce::File::isAbsolutePath (o))
        return juce::File (o);

    return userFolder (juce::File::userDocumentsDirectory).getChildFile ("Groovana").getChildFile ("Presets");
}

bool isAbsolutePathText (const juce::String& path)
{
    // Only this system's own absolute paths can name a folder here.
    return path.isNotEmpty() && juce::File::isAbsolutePath (path);
}

} // namespace groovana
