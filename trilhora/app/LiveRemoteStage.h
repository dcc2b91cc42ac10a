/*
    The stage screen and the lyrics window as the phone-remote bridge sees them: the bridge lives
    below the screens, so the program hands it these adapters over the live screen and its
    lyrics window.

    Includes: the live screen and lyrics window, the bridge. Threads: message thread.
*/
#pragma once

#include "trilhora/live/LiveScreen.h"
#include "trilhora/live/LyricsWindow.h"
#include "trilhora/remote/RemoteControl.h"

#include <memory>

namespace tra
{

class LiveRemoteStage : public RemoteStage
{
public:
    explicit LiveRemoteStage (LiveScreen* screen) :
        live (screen) {}

    juce::var getControlState() override { return live != nullptr ? live->getControlState() : juce::var(); }
    juce::var getBandState() override { return live != nullptr ? live->getBandState() : juce::var(); }

    void applyRemoteCommand (const juce::var& command) override
    {
        if (live != nullptr)
            live->applyRemoteCommand (command);
    }

    void setRemoteStatus (bool running, int admins, int band) override
    {
        if (live != nullptr)
            live->setRemoteStatus (running, admins, band);
    }

    void setLyricsWindowOpen (bool open) override
    {
        if (live != nullptr)
            live->setLyricsWindowOpen (open);
    }

private:
    LiveScreen* live;
};

/** The lyrics window on the second monitor, fed and closed by the bridge. */
class LyricsWindowMonitor : public LyricsMonitor
{
public:
    explicit LyricsWindowMonitor (juce::PropertiesFile* settings) :
        window (std::make_unique<LyricsWindow> (settings))
    {
        window->onClosed = [this]
        { if (onClosed) onClosed(); };
        window->onPanelEdit = [this] (LyricsView::PanelField field, const juce::String& text)
        {
            if (onPanelEdit)
                onPanelEdit ((int) field, text);
        };
    }

    void setState (const juce::var& bandState, const juce::var& messages) override
    {
        window->getView().setState (bandState, messages);
    }

    LyricsWindow& getWindow() noexcept { return *window; }

private:
    std::unique_ptr<LyricsWindow> window;
};

inline std::unique_ptr<LyricsMonitor> makeLyricsMonitor (juce::PropertiesFile* settings)
{
    return std::make_unique<LyricsWindowMonitor> (settings);
}

} // namespace tra
