// The self-test's temporary folder: a fresh private one for every run (the fixed shared name
// of earlier versions could be replaced by a link, or emptied under another run).
#pragma once

#include <juce_core/juce_core.h>

namespace tra
{

/** A new folder "trilhora-selftest-XXXXXX" in the system's temporary folder, readable by its
    owner only (mode 0700); a non-existent File when it cannot be made. */
juce::File createSelfTestFolder();

/** The same with another name: "<prefix>-XXXXXX", mode 0700, in the system's temporary folder. */
juce::File createPrivateTempFolder (const juce::String& prefix);

/** For the length of a batch run, the hosted drum machine's home ("GROOVANA_HOME", read by the
    drum machine and by the child that tries its bundle first) is the given folder, so that its
    first start writes its settings, factory presets and audio folder there and not into the
    user's folders. What was there before is put back at the end. Message thread; made before the
    run loads any plug-in. */
class DrumMachineHomeOverride
{
public:
    explicit DrumMachineHomeOverride (const juce::File& home);
    ~DrumMachineHomeOverride();

    static constexpr const char* variable = "GROOVANA_HOME";

private:
    bool hadHome;
    juce::String previousHome;

    JUCE_DECLARE_NON_COPYABLE (DrumMachineHomeOverride)
};

/** For the length of a run, the user's folders that the checks would otherwise write into point
    into the run's folder: the hosted drum machine's home ("GROOVANA_HOME", read by the drum
    machine and by the child that tries its bundle first), where it writes its settings, factory
    presets and audio folder on a first start; and Trilhora's VS folder, under which recordings
    are placed. What was there before is put back at the end. Message thread; the variable is set
    before the run loads any plug-in. */
class SelfTestUserFolders
{
public:
    explicit SelfTestUserFolders (const juce::File& runFolder);
    ~SelfTestUserFolders();

    static constexpr const char* drumMachineHomeVariable = DrumMachineHomeOverride::variable;

private:
    DrumMachineHomeOverride drumMachineHome;
    juce::String previousVsFolder;

    JUCE_DECLARE_NON_COPYABLE (SelfTestUserFolders)
};

/** Deletes the folder with what is in it, following no link inside it (a link goes, not what
    it points at). */
bool removeSelfTestFolder (const juce::File& folder);

} // namespace tra
