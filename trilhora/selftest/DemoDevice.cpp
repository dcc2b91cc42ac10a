/*
 * Gives the audio device manager a pretend interface whose answers come from constants and from
 * the values it was last opened with. Opening it runs in a fixed order: the type is registered,
 * made current, and then a setup naming the interface is applied. From there the manager drives
 * the type and the device through JUCE's virtual methods. The type, the device and the setup are
 * matched by name alone, so all of them take their names from the same two functions.
 */
#include "trilhora/selftest/DemoDevice.h"

#include <utility>

namespace tra::demo
{

namespace
{
// Plain char pointers given to juce::String are taken as ASCII, so the accented names have to be
// decoded as UTF-8 here.
juce::String utf8 (const char* text)
{
    return juce::String::fromUTF8 (text);
}

juce::String demoTypeName()
{
    return utf8 (deviceTypeName);
}

juce::String demoInterfaceName()
{
    return utf8 (u8"Interface de demonstração (2 entradas, 4 saídas)");
}

class DemoInterface : public juce::AudioIODevice
{
public:
    DemoInterface() :
        juce::AudioIODevice (demoInterfaceName(), demoTypeName()) {}

    juce::StringArray getOutputChannelNames() override { return { utf8 (u8"Saída 1"), utf8 (u8"Saída 2"), utf8 (u8"Saída 3"), utf8 (u8"Saída 4") }; }
    juce::StringArray getInputChannelNames() override { return { "Entrada 1", "Entrada 2" }; }
    juce::Array<double> getAvailableSampleRates() override { return { 44100.0, 48000.0 }; }
    juce::Array<int> getAvailableBufferSizes() override { return { 128, 256, 512, 1024 }; }
    int getDefaultBufferSize() override { return 256; }

    // Keeps what it is given without comparing it with the lists above; only a rate or size of
    // zero or less is replaced, so a rate of 0 becomes 48000. The empty string is JUCE's sign of
    // success.
    juce::String open (const juce::BigInteger& inputs, const juce::BigInteger& outputs, double rate, int bufferSize) override
    {
        activeInputs = inputs;
        activeOutputs = outputs;
        sampleRate = rate > 0.0 ? rate : 48000.0;
        blockSize = bufferSize > 0 ? bufferSize : 256;
        opened = true;
        return {};
    }

    void close() override
    {
        stop();
        opened = false;
    }

    bool isOpen() override { return opened; }

    void start (juce::AudioIODeviceCallback* callback) override
    {
        // The callback is told before it is stored, so isPlaying() is still false during
        // audioDeviceAboutToStart. A null callback or a closed device leaves the state as it was.
        if (callback != nullptr && opened)
        {
            callback->audioDeviceAboutToStart (this);
            started = callback;
        }
    }

    void stop() override
    {
        // The pointer is cleared before the call, so a second stop(), or one made from inside
        // audioDeviceStopped, finds null and does not notify again.
        if (auto* callback = std::exchange (started, nullptr))
            callback->audioDeviceStopped();
    }

    bool isPlaying() override { return started != nullptr; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return blockSize; }
    double getCurrentSampleRate() override { return sampleRate; }
    int getCurrentBitDepth() override { return 24; }
    juce::BigInteger getActiveOutputChannels() const override { return activeOutputs; }
    juce::BigInteger getActiveInputChannels() const override { return activeInputs; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

private:
    juce::BigInteger activeInputs, activeOutputs;
    double sampleRate = 48000.0;
    int blockSize = 256;
    bool opened = false;
    juce::AudioIODeviceCallback* started = nullptr;
};

class DemoDeviceType : public juce::AudioIODeviceType
{
public:
    DemoDeviceType() :
        juce::AudioIODeviceType (demoTypeName()) {}

    void scanForDevices() override {}
    juce::StringArray getDeviceNames (bool) const override { return { demoInterfaceName() }; }
    int getDefaultDeviceIndex (bool) const override { return 0; }
    int getIndexOfDevice (juce::AudioIODevice* device, bool) const override { return device != nullptr && device->getName() == demoInterfaceName() ? 0 : -1; }
    bool hasSeparateInputsAndOutputs() const override { return false; }

    // Either name is enough, as one object serves both directions. The caller owns the returned
    // device; any other pair of names gives null.
    juce::AudioIODevice* createDevice (const juce::String& outputName, const juce::String& inputName) override
    {
        return outputName == demoInterfaceName() || inputName == demoInterfaceName() ? new DemoInterface() : nullptr;
    }
};
} // namespace

void addDemoDeviceType (juce::AudioDeviceManager& manager)
{
    // Asking for the types makes the computer's own first; a type added to none would be alone.
    for (auto* type : manager.getAvailableDeviceTypes())
        if (type->getTypeName() == demoTypeName())
            return;

    manager.addAudioDeviceType (std::make_unique<DemoDeviceType>());
}

bool openDemoDevice (juce::AudioDeviceManager& manager)
{
    addDemoDeviceType (manager);
    manager.setCurrentAudioDeviceType (demoTypeName(), false);
    // Read after the type switch, so that the setup being edited belongs to the demo type.
    auto setup = manager.getAudioDeviceSetup();
    setup.outputDeviceName = setup.inputDeviceName = demoInterfaceName();
    setup.sampleRate = 48000.0;
    setup.bufferSize = 256;
    // Sets bits 0 to 3 for the outputs and 0 to 1 below for the inputs. The default flags must be
    // off, or the manager would put its own default channels in place of these masks.
    setup.outputChannels.setRange (0, 4, true);
    setup.inputChannels.setRange (0, 2, true);
    setup.useDefaultOutputChannels = setup.useDefaultInputChannels = false;

    // An empty error text alone does not prove that a device exists, so the current device is
    // checked too.
    return manager.setAudioDeviceSetup (setup, false).isEmpty() && manager.getCurrentAudioDevice() != nullptr;
}

} // namespace tra::demo
