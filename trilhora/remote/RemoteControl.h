/*
    The bridge between the phone-remote server and the stage: it owns the server and the mDNS
    responder, keeps the remote's settings (enabled, port, the two access codes, band messages,
    producers), feeds the server the stage's two state documents while phones listen, hands every
    phone command to the stage on the message thread, reports the number of connected phones, and
    drives the lyrics monitor.

    The stage and the lyrics monitor are screens, above this folder: the program hands them in
    through RemoteStage and a lyrics-monitor factory, so this folder includes nothing above the
    model. Windows it opens (the "Celular e banda" window) are registered with it and deleted when
    it goes.

    Threads: message thread, except the server's onCommand hook, which runs on a connection thread
    and only puts the command into the bounded queue (posting a message with the shared alive
    flag when the queue was empty); a full queue answers the phone that the stage is busy.
*/
#pragma once

#include "common/net/MdnsResponder.h"
#include "trilhora/remote/CommandQueue.h"
#include "trilhora/remote/RemoteServer.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>

namespace tra
{

class Library;

/** What the bridge needs of the stage screen. */
struct RemoteStage
{
    virtual ~RemoteStage() = default;
    virtual juce::var getControlState() = 0;
    virtual juce::var getBandState() = 0;
    virtual void applyRemoteCommand (const juce::var& command) = 0;
    virtual void setRemoteStatus (bool running, int admins, int band) = 0;
    virtual void setLyricsWindowOpen (bool open) = 0;
};

/** What the bridge needs of the lyrics window on the second monitor. */
struct LyricsMonitor
{
    virtual ~LyricsMonitor() = default;

    /** The band document and the message list, on every tick while the window is open. */
    virtual void setState (const juce::var& bandState, const juce::var& messages) = 0;

    std::function<void()> onClosed;                                   // its close button; it never deletes itself
    std::function<void (int field, const juce::String&)> onPanelEdit; // 0 band notes, 1 notices, 2 thanks
};

class RemoteControl : private juce::Timer
{
public:
    static constexpr int timerMs = 83;
    static constexpr int defaultPort = 8765;
    static constexpr int maxMessages = 20;
    static constexpr int maxMessageLength = 140;

    // Keys of the program's settings file (the same strings as trilhora/ui's settingsKeys).
    static constexpr const char* keyEnabled = "remoteEnabled";
    static constexpr const char* keyPort = "remotePort";
    static constexpr const char* keyAdminCode = "remoteKey";
    static constexpr const char* keyBandCode = "remoteBandKey";
    static constexpr const char* keyMessages = "remoteRecados";
    static constexpr const char* keyProducers = "remoteProducers";

    using LyricsFactory = std::function<std::unique_ptr<LyricsMonitor>()>;

    RemoteControl (Library* library, juce::PropertiesFile* settings, RemoteStage* stage, common::MdnsResponder::Options mdnsOptions = {});
    ~RemoteControl() override;

    /** Marks it active, starts the server when "remoteEnabled" is set, starts the 83 ms timer. */
    void activate();
    bool isActive() const noexcept { return active; }

    /** Switches serving on or off; stores the outcome in "remoteEnabled"; false when no port was free. */
    bool setEnabled (bool on);
    bool isEnabled() const;

    /** Starts the server on the first free port of firstPort and the ten after it. */
    bool startServer (int firstPort);

    void renewAdminCode();
    void renewBandCode();

    juce::String getAdminUrl (const juce::String& host) const;
    juce::String getBandUrl (const juce::String& host) const;

    void pushState();
    void handleCommand (const juce::var& command);

    /** Runs the oldest waiting phone command (the posted message's work). */
    void runNextCommand();
    void updateLiveScreenStatus();

    /** Opens or closes the lyrics monitor (made by the factory the program set). */
    void toggleLyricsWindow();
    bool isLyricsWindowOpen() const noexcept { return lyricsWindow != nullptr; }
    LyricsMonitor* getLyricsWindow() const noexcept { return lyricsWindow.get(); }
    void setLyricsFactory (LyricsFactory factory) { lyricsFactory = std::move (factory); }
    void applyPanelEdit (int field, const juce::String& text);

    // Band messages and producers.
    void addMessage (const juce::String& text, const juce::String& from);
    void removeMessage (juce::int64 id);
    void clearMessages();
    juce::var getMessagesVar() const;
    void saveMessages();
    static juce::StringArray getQuickMessages();
    void setProducer (const juce::String& deviceId, const juce::String& name, bool on);
    void applyProducers();
    static juce::String roleLabel (const RemoteServer::ClientInfo& client);

    /** A window the program opened for this bridge ("Celular e banda"). It may delete itself
        when dismissed; one still open when the bridge goes is deleted with it. */
    void registerWindow (juce::Component* window);
    int getNumOpenWindows() const;

    /** Called by openDialog; the program sets it (the window lives in a screen folder). */
    std::function<void()> onOpenDialog;
    void openDialog();

    RemoteServer& getServer() noexcept { return server; }
    common::MdnsResponder& getMdns() noexcept { return mdns; }

    /** Makes the settings file (it holds the codes) readable by its owner only: after the
        bridge's own saves and every few seconds, for a file written by other means. */
    void keepSettingsPrivate();

    /** A new access code from the system's secure source; empty when that failed. */
    static juce::String makeCode();

private:
    void timerCallback() override;
    void loadMessages();
    void saveSettings();
    void storeCode (const char* key);
    bool restartOnSamePort();

    struct CommandMessage;
    struct CloseLyricsMessage;

    Library* library = nullptr;
    juce::PropertiesFile* settings = nullptr;
    RemoteStage* stage = nullptr;
    CommandQueue commands;
    RemoteServer server;
    common::MdnsResponder mdns;
    std::unique_ptr<LyricsMonitor> lyricsWindow;
    LyricsFactory lyricsFactory;
    std::deque<juce::var> messages;
    bool active = false;
    int lastAdminCount = -1, lastBandCount = -1;
    bool lastRunning = false;
    static constexpr int privacyCheckTicks = 60; // about every 5 s
    int ticksSincePrivacyCheck = 0;
    std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>> (true);
    std::vector<juce::Component::SafePointer<juce::Component>> windows;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RemoteControl)
};

} // namespace tra
