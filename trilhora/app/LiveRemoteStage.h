/*
    The stage screen as the phone-remote bridge sees it: the bridge lives below the screens, so
    the program hands it this adapter over the live screen. The state documents and the commands
    reach the live screen once it offers them; until then the documents are empty objects.

    Includes: the live screen, the bridge. Threads: message thread.
*/
#pragma once

#include "trilhora/app/LiveScreen.h"
#include "trilhora/remote/RemoteControl.h"

namespace tra
{

class LiveRemoteStage : public RemoteStage
{
public:
    explicit LiveRemoteStage (LiveScreen* screen) : live (screen) {}

    juce::var getControlState() override { return new juce::DynamicObject(); }
    juce::var getBandState() override { return new juce::DynamicObject(); }
    void applyRemoteCommand (const juce::var&) override {}
    void setLyricsWindowOpen (bool) override {}

    void setRemoteStatus (bool running, int admins, int band) override
    {
        if (live != nullptr)
            live->setRemoteStatus (running, admins, band);
    }

private:
    LiveScreen* live;
};

} // namespace tra
