// MidiInputs: the system's MIDI inputs as the engine's drum slot uses them: which inputs exist,
// which are enabled, enabling and disabling one, and the callbacks that receive every enabled
// input. The engine's own version goes through its device manager; another one can stand in
// where no MIDI hardware exists (tests).
//
// Includes: juce_audio_devices. Threads: message thread only (the callbacks themselves are
// called on the MIDI thread).
#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <memory>

namespace tra
{

class MidiInputs
{
public:
    virtual ~MidiInputs() = default;

    /** Every MIDI input of the system, in the system's order. */
    virtual juce::Array<juce::MidiDeviceInfo> getAvailableInputs() = 0;

    virtual bool isInputEnabled (const juce::String& identifier) = 0;
    virtual void setInputEnabled (const juce::String& identifier, bool shouldBeEnabled) = 0;

    /** A callback that receives the messages of every enabled input. */
    virtual void addCallback (juce::MidiInputCallback* callback) = 0;
    virtual void removeCallback (juce::MidiInputCallback* callback) = 0;

    /** The inputs of a device manager (its MIDI callbacks for all inputs). */
    static std::unique_ptr<MidiInputs> forDeviceManager (juce::AudioDeviceManager& deviceManager);
};

} // namespace tra
