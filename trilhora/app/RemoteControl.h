/*
    The phone remote's controller: switched on once at start-up, it starts the server when the
    user enabled it and keeps the stage screen's remote status current from an 83 ms timer. This
    form carries the switching, the status and the lyrics window with its side-panel edits; the
    HTTP server, mDNS name and phone pages join it later, so startServer finds no server yet.

    Includes: the app's context, trilhora/model. Threads: message thread only.
*/
#pragma once

#include "trilhora/ui/AppContext.h"
#include "trilhora/live/LyricsView.h"

#include <juce_events/juce_events.h>

#include <memory>

namespace tra
{

class LiveScreen;
class LyricsWindow;

class RemoteControl : private juce::Timer
{
public:
    RemoteControl (AppContext* context, LiveScreen* liveScreen);
    ~RemoteControl() override;

    void setActive (bool shouldBeActive);

    /** Starts the server on the first free port from firstPort; true when one is running. */
    bool startServer (int firstPort);

    void updateLiveScreenStatus();

    /** Opens the lyrics window on the band's monitor, or closes it when it is open. */
    void toggleLyricsWindow();
    LyricsWindow* getLyricsWindow() const noexcept { return lyricsWindow.get(); }

    /** A side-panel edit of the lyrics window: band notes into the playing song, notices and
        thanks into the show on stage; saved, then the window gets a new state. */
    void applyPanelEdit (LyricsView::PanelField field, const juce::String& text);

    /** Hands the live screen's band state (and the band messages) to the open lyrics window. */
    void pushState();

    /** The band messages, oldest first (none until the phone server lands). */
    juce::var getBandMessages() const;

    bool isActive() const noexcept { return active; }
    bool isServerRunning() const noexcept { return serverRunning; }

    /** The port asked for by the last startServer (0 when never asked). */
    int getRequestedPort() const noexcept { return requestedPort; }

    static constexpr int timerMs = 83;
    static constexpr int defaultPort = 8765;

private:
    void timerCallback() override;

    AppContext& context;
    LiveScreen* liveScreen;
    bool active = false;
    bool serverRunning = false;
    int requestedPort = 0;
    std::unique_ptr<LyricsWindow> lyricsWindow;

    JUCE_DECLARE_WEAK_REFERENCEABLE (RemoteControl)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RemoteControl)
};

} // namespace tra
