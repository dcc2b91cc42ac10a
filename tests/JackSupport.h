// The JACK device of the end-to-end suites: scripts/test.sh starts a private server on its dummy
// driver and names it in TRA_TEST_JACK_SERVER (the other tests see no server); without a
// reachable server a case is skipped, or fails under CI (CI=true).
#pragma once

#include "TestSupport.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <cstdlib>

namespace tra::test
{

inline bool jackRequired()
{
    return juce::SystemStats::getEnvironmentVariable ("CI", {}) == "true";
}

/** The manager's JACK type and the first output and input device it lists; output is empty,
    with the reason in problem, when no server can be reached. */
struct JackDevice
{
    juce::AudioIODeviceType* type = nullptr;
    juce::String output, input, problem;
};

inline JackDevice findJackDevice (juce::AudioDeviceManager& manager)
{
    JackDevice found;

    // The test script's server, for this process only (the JACK library reads the name at each
    // open); never one started by the library itself.
    setenv ("JACK_NO_START_SERVER", "1", 1);
    if (const auto server = juce::SystemStats::getEnvironmentVariable ("TRA_TEST_JACK_SERVER", {}); server.isNotEmpty())
        setenv ("JACK_DEFAULT_SERVER", server.toRawUTF8(), 1);

    for (auto* type : manager.getAvailableDeviceTypes())
        if (type->getTypeName() == "JACK")
            found.type = type;

    if (found.type == nullptr)
        return found;

    found.type->scanForDevices();
    const auto outputs = found.type->getDeviceNames (false);

    if (outputs.isEmpty())
    {
        found.problem = "no JACK server reachable (JACK_DEFAULT_SERVER=" + juce::SystemStats::getEnvironmentVariable ("JACK_DEFAULT_SERVER", "default") + "); scripts/test.sh starts one with: jackd --no-realtime -d dummy";
        return found;
    }

    found.output = outputs[0];
    found.input = found.type->getDeviceNames (true)[0];
    return found;
}

/** Opens the JACK device with its first numOutputs outputs and numInputs inputs (0: no input
    device); the manager's error text, empty when it opened. */
inline juce::String openJackDevice (juce::AudioDeviceManager& manager, const JackDevice& device, int numOutputs, int numInputs)
{
    manager.setCurrentAudioDeviceType ("JACK", true);
    auto setup = manager.getAudioDeviceSetup();
    setup.outputDeviceName = device.output;
    setup.inputDeviceName = numInputs > 0 ? device.input : juce::String();
    setup.useDefaultInputChannels = setup.useDefaultOutputChannels = false;
    setup.inputChannels.clear();
    setup.outputChannels.clear();

    if (numInputs > 0)
        setup.inputChannels.setRange (0, numInputs, true);

    setup.outputChannels.setRange (0, numOutputs, true);
    const auto error = manager.setAudioDeviceSetup (setup, true);

    // The device connects its ports to the server's own, and learns of each connection through a
    // message: until those have arrived it may count fewer active channels than it has.
    if (error.isEmpty())
    {
        const auto connected = [&manager, numOutputs, numInputs]
        {
            auto* open = manager.getCurrentAudioDevice();
            return open != nullptr && open->getActiveOutputChannels().countNumberOfSetBits() == numOutputs && open->getActiveInputChannels().countNumberOfSetBits() == numInputs;
        };

        pumpUntil (connected);
    }

    return error;
}

} // namespace tra::test

/** In a test body: finds the JACK device of the manager and opens it with the given numbers of
    outputs and inputs, or ends the test: skipped without a server (failed under CI), failed
    when the device does not open. */
#define TRA_OPEN_JACK_DEVICE_OR_SKIP(manager, numOutputs, numInputs)                                    \
    do                                                                                                  \
    {                                                                                                   \
        const auto jackFound = ::tra::test::findJackDevice (manager);                                   \
        ASSERT_NE (jackFound.type, nullptr) << "this build has no JACK device type";                    \
                                                                                                        \
        if (jackFound.output.isEmpty())                                                                 \
        {                                                                                               \
            if (::tra::test::jackRequired())                                                            \
                FAIL() << jackFound.problem;                                                            \
                                                                                                        \
            GTEST_SKIP() << jackFound.problem;                                                          \
        }                                                                                               \
                                                                                                        \
        const auto jackError = ::tra::test::openJackDevice (manager, jackFound, numOutputs, numInputs); \
        ASSERT_TRUE (jackError.isEmpty()) << jackError;                                                 \
    } while (false)
