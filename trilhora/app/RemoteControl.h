/*
    The phone remote's controller: switched on once at start-up, it starts the server when the
    user enabled it and keeps the stage screen's remote status current from an 83 ms timer. This
    form carries the switching and the status; the HTTP server, mDNS name and phone pages join
    it later, so startServer finds no server to start yet.

    Includes: the app's context, trilhora/model. Threads: message thread only.
*/
#pragma once

#include "trilhora/ui/AppContext.h"

#include <juce_events/juce_events.h>

namespace tra
{

class LiveScreen;

class RemoteControl : private juce::Timer
{
public:
    RemoteControl (AppContext* context, LiveScreen* liveScreen);
    ~RemoteControl() override;

    void setActive (bool shouldBeActive);

    /** Starts the server on the first free port from firstPort; true when one is running. */
    bool startServer (int firstPort);

    void updateLiveScreenStatus();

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

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RemoteControl)
};

} // namespace tra
