/*
    One running program per set of files (Trilhora's library, the standalone Groovana's settings).
    The first start holds a lock file in the folder of those files and listens on a local socket
    whose path it writes into the lock file; a later start that would use the same folder finds
    the lock taken, reads the socket's path there, hands its command line to the first one and
    ends. So every start that would open the same files meets the first one, whatever its
    environment says ($XDG_RUNTIME_DIR set, unset or another folder). Separate folders (another
    HOME or XDG_CONFIG_HOME) are separate instances.

    Earlier builds kept the lock and the socket in the user's runtime folder under a name made
    from the settings folder's path; that lock is held too and the socket stays there, so an
    earlier build started beside this one (from the same environment) hands over to it, and a
    start beside a running earlier build hands over to that one.

    Linux only (elsewhere the framework signals the running instance itself).

    Includes: juce_core, juce_events. Threads: the listener has its own thread
    ("instancia unica"); the callback is delivered on the message thread.
*/
#pragma once

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <functional>
#include <memory>

namespace common
{

class SingleInstance
{
public:
    /** dataFolder: the folder of the files one running copy owns; the lock lives there (the
        folder is created when missing). legacyName: the base name of the earlier builds' lock
        and socket in the runtime folder (nameFor of the settings folder); runtime: that folder. */
    SingleInstance (const juce::File& dataFolder, const juce::String& legacyName, const juce::File& runtime = runtimeFolder());
    ~SingleInstance();

    /** The runtime folder: $XDG_RUNTIME_DIR when usable, else a private per-user folder. */
    static juce::File runtimeFolder();

    /** The base name for a program's settings folder (the program's name, "-" and 16 hex digits of
        the folder path's hash). */
    static juce::String nameFor (const juce::File& settingsFolder, const juce::String& program = "trilhora");

    /** True when another process holds the instance (checked without taking it). */
    bool isAnotherRunning();

    /** Hands the command line to the running instance; true when it confirmed receipt. */
    bool sendToRunningInstance (const juce::String& commandLine, int timeoutMs = 3000);

    /** Takes the instance and starts listening; false when another process holds it. Each later
        start's command line reaches onAnotherInstance on the message thread. */
    bool becomePrimary (std::function<void (const juce::String&)> onAnotherInstance);

    bool isPrimary() const noexcept { return primary; }

    /** The lock in the data folder; while the instance runs it holds the socket's path. */
    juce::File getLockFile() const { return dataFolder.getChildFile (lockFileName); }
    /** The earlier builds' lock and socket (the socket is this instance's too when it can be). */
    juce::File getLegacyLockFile() const { return runtime.getChildFile (legacyName + ".lock"); }
    juce::File getLegacySocketFile() const { return runtime.getChildFile (legacyName + ".sock"); }
    /** Where this instance listens (empty until it does). */
    juce::File getSocketFile() const { return socketFile; }

    static constexpr int maxMessageBytes = 65536;
    static constexpr const char* lockFileName = ".instancia-unica.lock";

private:
    struct Listener;

    bool listen (std::function<void (const juce::String&)> onAnotherInstance);
    juce::File runningSocket();

    juce::File dataFolder, runtime;
    juce::String legacyName;
    juce::File socketFile;
    int lockHandle = -1, legacyLockHandle = -1;
    bool primary = false, legacyHeldElsewhere = false;
    std::unique_ptr<Listener> listener;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SingleInstance)
};

} // namespace common
