/*
 * Keeps the stage screen's remote status and the lyrics window current from one timer. While
 * active, a tick passes the status to the live screen and its band state to the window, if one is
 * open. The window is created and destroyed here, and its callbacks hold only weak references to
 * this object. Text typed in its side panel goes into the library's song or show, is saved, and
 * comes back to the window as a new state.
 */
#include "trilhora/app/RemoteControl.h"

#include "trilhora/live/LiveScreen.h"
#include "trilhora/live/LyricsWindow.h"
#include "trilhora/model/Library.h"
#include "trilhora/ui/Dialogs.h"
#include "trilhora/ui/SettingsKeys.h"

namespace tra
{

RemoteControl::RemoteControl (AppContext* c, LiveScreen* live) :
    context (*c), liveScreen (live) {}

// Defined here because the window's type is only forward-declared in the header, and the
// unique_ptr needs the complete type to delete it.
RemoteControl::~RemoteControl()
{
    stopTimer();
    lyricsWindow.reset();
}

void RemoteControl::setActive (bool shouldBeActive)
{
    active = shouldBeActive;

    // Switching off only ends the ticks: an open lyrics window stays open and the live screen
    // keeps the last status it was given.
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
    pushState();
}

juce::var RemoteControl::getBandMessages() const
{
    return juce::Array<juce::var>();
}

void RemoteControl::pushState()
{
    if (lyricsWindow != nullptr && liveScreen != nullptr)
        lyricsWindow->getView().setState (liveScreen->getBandState(), getBandMessages());
}

void RemoteControl::toggleLyricsWindow()
{
    if (lyricsWindow != nullptr)
    {
        lyricsWindow.reset();
    }
    else
    {
        lyricsWindow = std::make_unique<LyricsWindow> (context.getSettings());
        juce::WeakReference<RemoteControl> weak (this);

        lyricsWindow->onClosed = [weak]
        {
            // Posted, because resetting the pointer here would destroy the window while its own
            // onClosed is still running. The weak reference covers this object being deleted
            // before the message arrives.
            juce::MessageManager::callAsync ([weak]
                                             {
                if (auto* self = weak.get())
                {
                    self->lyricsWindow.reset();

                    if (self->liveScreen != nullptr)
                        self->liveScreen->setLyricsWindowOpen (false);
                } });
        };
        lyricsWindow->onPanelEdit = [weak] (LyricsView::PanelField field, const juce::String& text)
        {
            if (auto* self = weak.get())
                self->applyPanelEdit (field, text);
        };

        // Fills the new window at once, also when the timer is not running.
        pushState();
    }

    if (liveScreen != nullptr)
        liveScreen->setLyricsWindowOpen (lyricsWindow != nullptr);
}

// BandNotes changes the song named in the band state; other fields change the show,
// AudienceNotices its notices and the rest its thanks. If the library has no such song or show,
// the edit is dropped without a save.
void RemoteControl::applyPanelEdit (LyricsView::PanelField field, const juce::String& text)
{
    if (liveScreen == nullptr || context.library == nullptr)
        return;

    const auto band = liveScreen->getBandState();
    bool changed = false;

    if (field == LyricsView::BandNotes)
    {
        if (auto* song = context.library->findSong (band.getProperty ("song", {}).getProperty ("id", {}).toString()))
        {
            song->notes = text;
            changed = true;
        }
    }
    else if (auto* show = context.library->findShow (band.getProperty ("show", {}).getProperty ("id", {}).toString()))
    {
        (field == LyricsView::AudienceNotices ? show->notices : show->thanks) = text;
        changed = true;
    }

    if (! changed)
        return;

    if (! context.library->save())
        showMessageBox ("Letra", juce::String::fromUTF8 (u8"Não foi possível salvar a biblioteca (") + context.library->file.getFullPathName() + ").");

    // Runs after a failed save too, since the song or show in memory already holds the new text.
    pushState();
}

} // namespace tra
