#include "trilhora/app/RemoteControl.h"

#include "trilhora/app/LiveScreen.h"
#include "trilhora/ui/SettingsKeys.h"

namespace tra
{

RemoteControl::RemoteControl (AppContext* c, LiveScreen* live) :
    context (*c), liveScreen (live) {}

RemoteControl::~RemoteControl()
{
    stopTimer();
}

void RemoteControl::setActive (bool shouldBeActive)
{
    active = shouldBeActive;

    if (! active)
    {
        stopTimer();
        return;
    }

    if (auto* settings = context.getSettings())
        if (settings->getBoolValue (settingsKeys::remoteEnabled, false) && ! serverRunning)
            startServer (settings->getIntValue (settingsKeys::remotePort, defaultPort));

    startTimer (timerMs);
    updateLiveScreenStatus();
}

bool RemoteControl::startServer (int firstPort)
{
    requestedPort = firstPort;
    serverRunning = false; // no server in this build yet
    return serverRunning;
}

void RemoteControl::updateLiveScreenStatus()
{
    if (liveScreen != nullptr)
        liveScreen->setRemoteStatus (serverRunning, 0, 0);
}

void RemoteControl::timerCallback()
{
    updateLiveScreenStatus();
}

} // namespace tra
