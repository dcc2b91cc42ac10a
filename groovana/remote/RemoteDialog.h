#pragma once

// The content of the editor's "Celular" window: the phone remote's switch, the address a phone
// opens, as a QR code and as text, the phones connected, a new access code and the instructions.
// It works only through RemoteControl and keeps itself current every 700 ms.
// Includes: juce_gui_basics, our remote. Threads: message thread.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace groovana
{

class RemoteControl;

/** A QR code on a white rounded square, or a message when there is none. */
class QrView : public juce::Component
{
public:
    QrView() = default;

    void setContent (const juce::String& text, const juce::String& message);
    void paint (juce::Graphics& g) override;

    const juce::String& getText() const noexcept { return text; }
    const juce::String& getMessage() const noexcept { return message; }
    int getModulesPerSide() const noexcept { return modules.isValid() ? modules.getWidth() : 0; }

private:
    juce::String text, message;
    juce::Image modules; // one pixel per module, no quiet zone

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QrView)
};

class RemoteDialog : public juce::Component, public juce::Timer
{
public:
    explicit RemoteDialog (RemoteControl& control);
    ~RemoteDialog() override;

    void refresh();
    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override { refresh(); }

    /** Where the computer's LAN addresses come from (the network's own list; tests give theirs). */
    std::function<juce::StringArray()> localAddresses;

    /** The status line for a running state, a number of LAN addresses and of phones. */
    static juce::String statusText (bool running, int addresses, int phones);

    juce::TextButton& getOnOffButton() noexcept { return onOffButton; }
    juce::TextButton& getNewCodeButton() noexcept { return newCodeButton; }
    juce::ComboBox& getHostBox() noexcept { return hostBox; }
    juce::TextEditor& getAddressField() noexcept { return addressField; }
    juce::Label& getStatusLabel() noexcept { return statusLabel; }
    juce::Label& getHintLabel() noexcept { return hintLabel; }
    QrView& getQrView() noexcept { return qr; }

private:
    juce::Label title, addressLabel, hintLabel, statusLabel, helpText;
    juce::TextButton onOffButton, newCodeButton;
    QrView qr;
    juce::ComboBox hostBox;
    juce::TextEditor addressField;
    juce::StringArray hosts;
    RemoteControl& control;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RemoteDialog)
};

} // namespace groovana
