/*
    One running program per user configuration (Trilhora, the standalone Groovana). The first start holds a lock file and listens
    on a local socket in the user's runtime folder; a later start finds the lock taken, hands its
    command line to the first one over the socket and ends. The socket and the lock live in
    $XDG_RUNTIME_DIR, else in a private folder of the user's own under the temporary folder.
    Their names carry a short hash of the settings folder, so separate configurations (another
    HOME or XDG_CONFIG_HOME) are separate instances.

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
    /** Folder and base name of the lock and socket files. */
    SingleInstance (const juce::File& folder, const juce::String& name);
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

    bool isPrimary() const noexcept { return listener != nullptr; }

    juce::File getSocketFile() const { return folder.getChildFile (name + ".sock"); }
    juce::File getLockFile() const { return folder.getChildFile (name + ".lock"); }

    static constexpr int maxMessageBytes = 65536;

private:
    struct Listener;

    int openLock();

    juce::File folder;
    juce::String name;
    int lockHandle = -1;
    std::unique_ptr<Listener> listener;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SingleInstance)
};

} // namespace common
