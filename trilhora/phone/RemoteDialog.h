/*
    The "Celular e banda" window's content: switching the phone remote on and off, the controller
    and band addresses as text and QR code, new access codes, the lyrics monitor, the connected and
    the disconnected phones (producers, disconnecting, allowing again) and the band messages.
    It keeps no state of the remote: everything is read from the bridge and its server on every
    refresh; a 700 ms timer refreshes the status, the people and the messages.

    Includes: the UI kit, the phone-remote bridge and its QR view. Threads: message thread.
*/
#pragma once

#include "trilhora/remote/QrView.h"
#include "trilhora/remote/RemoteControl.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tra
{

class RemoteDialog : public juce::Component, private juce::Timer
{
public:
    static constexpr int rowHeight = 60;
    static constexpr int rowPitch = 62;

    explicit RemoteDialog (RemoteControl& remote);
    ~RemoteDialog() override;

    /** Where the LAN addresses come from (the computer's own unless a test sets a list). */
    std::function<juce::StringArray()> localAddresses;

    void refresh();
    void refreshStatus();
    void refreshPeople();
    void refreshMessages();
    void showTab (int index);
    void sendMessage();

    /** One row of the disconnected list or of the messages list. */
    class InfoRow : public juce::Component
    {
    public:
        InfoRow (const juce::String& title, const juce::String& subtitle, juce::Colour accent, const juce::String& buttonText, juce::Colour buttonColour, std::function<void()> action);
        void paint (juce::Graphics&) override;
        void resized() override;

        juce::Colour accent;
        juce::Label title, subtitle;
        juce::TextButton button;
    };

    /** One connected phone. */
    class PersonRow : public juce::Component
    {
    public:
        PersonRow (RemoteControl& remote, const RemoteServer::ClientInfo& client);
        void paint (juce::Graphics&) override;
        void resized() override;

        RemoteServer::ClientInfo client;
        juce::Label name, detail;
        juce::TextButton producerButton, disconnectButton;
    };

    int getTab() const noexcept { return tab; }
    const juce::StringArray& getAddresses() const noexcept { return addresses; }
    int getNumPersonRows() const noexcept { return personRows.size(); }
    int getNumDisconnectedRows() const noexcept { return disconnectedRows.size(); }
    int getNumMessageRows() const noexcept { return messageRows.size(); }
    PersonRow* getPersonRow (int i) const { return personRows[i]; }
    InfoRow* getMessageRow (int i) const { return messageRows[i]; }
    juce::Component& getPeopleHolder() noexcept { return peopleHolder; }

    juce::Label title, addressCaption, status, instructions, addressHint, blockedNote, peopleEmpty, messageCaption,
        messagesHeader, messagesEmpty;
    juce::TextButton onOffButton, newCodeButton, lyricsButton, tabButtons[4], sendButton, deleteAllButton;
    juce::ComboBox addressBox, readyBox;
    juce::TextEditor addressText, messageEntry;
    QrView qr;
    juce::Viewport peopleViewport, messagesViewport;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void timerCallback() override;
    void layOutHolder (juce::Viewport& viewport, juce::Component& holder, int rows);
    void switchOnOff();
    void placeRows (juce::Viewport& viewport, juce::Component& holder, const std::vector<juce::Component*>& rows);
    RemoteServer& server() { return remote.getServer(); }

    RemoteControl& remote;
    int tab = 0;
    juce::StringArray addresses;
    juce::Component peopleHolder, messagesHolder;
    juce::OwnedArray<PersonRow> personRows;
    juce::OwnedArray<InfoRow> disconnectedRows, messageRows;
    juce::String peopleSignature, messagesSignature;
    int sentCountdown = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RemoteDialog)
};

/** Opens a "TRILHORA - Celular e banda" window for the bridge; the bridge deletes it if it is
    still open when the bridge goes. */
void openRemoteDialog (RemoteControl& remote);

} // namespace tra
