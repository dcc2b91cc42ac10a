/*
 * Passes MIDI input queries, enabling and callback registration straight on to a
 * juce::AudioDeviceManager. forDeviceManager hands the caller an adapter that holds nothing but a
 * reference to that manager, so which inputs are enabled is kept there and not here.
 */
#include "trilhora/audio/MidiInputs.h"

namespace tra
{

namespace
{
class DeviceManagerMidiInputs final : public MidiInputs
{
public:
    explicit DeviceManagerMidiInputs (juce::AudioDeviceManager& manager) :
        deviceManager (manager) {}

    juce::Array<juce::MidiDeviceInfo> getAvailableInputs() override
    {
        return juce::MidiInput::getAvailableDevices();
    }

    bool isInputEnabled (const juce::String& identifier) override
    {
        return deviceManager.isMidiInputDeviceEnabled (identifier);
    }

    void setInputEnabled (const juce::String& identifier, bool shouldBeEnabled) override
    {
        deviceManager.setMidiInputDeviceEnabled (identifier, shouldBeEnabled);
    }

    // An empty identifier: the callback hears every enabled input.
    void addCallback (juce::MidiInputCallback* callback) override
    {
        deviceManager.addMidiInputDeviceCallback ({}, callback);
    }

    // Takes the same empty identifier as addCallback, since JUCE drops a registration only when
    // identifier and callback both match.
    void removeCallback (juce::MidiInputCallback* callback) override
    {
        deviceManager.removeMidiInputDeviceCallback ({}, callback);
    }

private:
    // Not owned: the manager must outlive this object.
    juce::AudioDeviceManager& deviceManager;
};
} // namespace

std::unique_ptr<MidiInputs> MidiInputs::forDeviceManager (juce::AudioDeviceManager& deviceManager)
{
    return std::make_unique<DeviceManagerMidiInputs> (deviceManager);
}

} // namespace tra
