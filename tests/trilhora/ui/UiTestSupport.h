// Helpers of the UI suites: snapshots to PNG, pixel checks, a settings store in a temporary
// folder, a scriptable audio device with a chosen number of outputs, and finding windows and
// answering the alerts on the desktop.
#pragma once

#include "AlertSupport.h"

#include <type_traits>

#include "SettingsSupport.h"
#include "TestSupport.h"
#include "trilhora/ui/TraLookAndFeel.h"

#include <gtest/gtest.h>
#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_gui_basics/juce_gui_basics.h>

#if JUCE_LINUX
    #include <dlfcn.h>
#endif

namespace tra::test
{

using test_support::ignoreXErrors;

/** Installs the program's look and feel as the default for one test. */
struct ScopedLookAndFeel
{
    ScopedLookAndFeel()
    {
        ignoreXErrors();
        juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
    }
    ~ScopedLookAndFeel() { juce::LookAndFeel::setDefaultLookAndFeel (nullptr); }

    TraLookAndFeel lookAndFeel;
};

inline juce::File savePng (const juce::Image& image, const juce::String& name)
{
    auto file = artifactFolder().getChildFile (name + ".png");
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;
    png.writeImageToStream (image, out);
    return file;
}

/** The component painted alone (not on the desktop) at scale 1. */
inline juce::Image snapshot (juce::Component& c)
{
    return c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
}

/** Components drawn side by side on a background, for looking at several states at once. */
inline juce::Image sheetOf (const std::vector<juce::Component*>& parts, int gap = 10, juce::Colour background = Palette::background)
{
    int width = gap, height = 0;

    for (auto* part : parts)
    {
        width += part->getWidth() + gap;
        height = juce::jmax (height, part->getHeight());
    }

    juce::Image sheet (juce::Image::ARGB, width, height + 2 * gap, true);
    juce::Graphics g (sheet);
    g.fillAll (background);
    int x = gap;

    for (auto* part : parts)
    {
        g.drawImageAt (snapshot (*part), x, gap);
        x += part->getWidth() + gap;
    }

    return sheet;
}

/** Largest channel difference of two colours (alpha included). */
inline int colourDistance (juce::Colour a, juce::Colour b)
{
    return juce::jmax (std::abs ((int) a.getRed() - (int) b.getRed()), std::abs ((int) a.getGreen() - (int) b.getGreen()), std::abs ((int) a.getBlue() - (int) b.getBlue()), std::abs ((int) a.getAlpha() - (int) b.getAlpha()));
}

#define EXPECT_COLOUR_NEAR(actual, expected, tolerance)                         \
    EXPECT_LE (::tra::test::colourDistance ((actual), (expected)), (tolerance)) \
        << "actual " << (actual).toDisplayString (true) << " expected " << (expected).toDisplayString (true)

//==============================================================================
/** An audio device that only pretends: fixed channel names, no audio thread. */
class FakeAudioDevice : public juce::AudioIODevice
{
public:
    FakeAudioDevice (const juce::String& deviceName, int outputs, int inputs) :
        juce::AudioIODevice (deviceName, "Teste"), numOutputs (outputs), numInputs (inputs) {}

    ~FakeAudioDevice() override { close(); }

    juce::StringArray getOutputChannelNames() override { return names ("Out", numOutputs); }
    juce::StringArray getInputChannelNames() override { return names ("In", numInputs); }
    juce::Array<double> getAvailableSampleRates() override { return { 48000.0 }; }
    juce::Array<int> getAvailableBufferSizes() override { return { 256, 512 }; }
    int getDefaultBufferSize() override { return 256; }

    juce::String open (const juce::BigInteger& inputChannels, const juce::BigInteger& outputChannels, double, int bufferSizeSamples) override
    {
        bufferSize = bufferSizeSamples > 0 ? bufferSizeSamples : 256;
        activeOutputs = outputChannels;
        activeOutputs.setRange (numOutputs, juce::jmax (0, activeOutputs.getHighestBit() + 1 - numOutputs), false);
        activeInputs = inputChannels;
        activeInputs.setRange (numInputs, juce::jmax (0, activeInputs.getHighestBit() + 1 - numInputs), false);
        opened = true;
        return {};
    }

    void close() override
    {
        stop();
        opened = false;
    }

    bool isOpen() override { return opened; }

    void start (juce::AudioIODeviceCallback* newCallback) override
    {
        if (newCallback != nullptr)
            newCallback->audioDeviceAboutToStart (this);

        callback = newCallback;
    }

    void stop() override
    {
        if (auto* old = std::exchange (callback, nullptr))
            old->audioDeviceStopped();
    }

    bool isPlaying() override { return callback != nullptr; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return bufferSize; }
    double getCurrentSampleRate() override { return 48000.0; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return activeOutputs; }
    juce::BigInteger getActiveInputChannels() const override { return activeInputs; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

private:
    static juce::StringArray names (const juce::String& prefix, int count)
    {
        juce::StringArray result;

        for (int i = 1; i <= count; ++i)
            result.add (prefix + " " + juce::String (i));

        return result;
    }

    const int numOutputs, numInputs;
    juce::BigInteger activeOutputs, activeInputs;
    bool opened = false;
    int bufferSize = 256;
    juce::AudioIODeviceCallback* callback = nullptr;
};

/** One device type "Teste" with one device of the given output count. */
class FakeAudioDeviceType : public juce::AudioIODeviceType
{
public:
    explicit FakeAudioDeviceType (int outputs, int inputs = 2) :
        juce::AudioIODeviceType ("Teste"), numOutputs (outputs), numInputs (inputs) {}

    juce::String deviceName() const { return "Interface " + juce::String (numOutputs) + " saidas"; }

    void scanForDevices() override {}
    juce::StringArray getDeviceNames (bool) const override { return { deviceName() }; }
    int getDefaultDeviceIndex (bool) const override { return 0; }
    int getIndexOfDevice (juce::AudioIODevice*, bool) const override { return 0; }
    bool hasSeparateInputsAndOutputs() const override { return false; }

    juce::AudioIODevice* createDevice (const juce::String&, const juce::String&) override
    {
        return new FakeAudioDevice (deviceName(), numOutputs, numInputs);
    }

private:
    const int numOutputs, numInputs;
};

/** Makes the fake type the only one of the manager and opens its device with the default channels. */
inline void openFakeDevice (juce::AudioDeviceManager& manager, int outputs)
{
    manager.addAudioDeviceType (std::make_unique<FakeAudioDeviceType> (outputs));
    const auto error = manager.initialiseWithDefaultDevices (0, 2);
    ASSERT_TRUE (error.isEmpty()) << error;
    ASSERT_NE (manager.getCurrentAudioDevice(), nullptr);
}

//==============================================================================
// Windows on the desktop and the alerts the dialogs open.

template <typename WindowType>
WindowType* findOnDesktopNow()
{
    auto& desktop = juce::Desktop::getInstance();

    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* w = dynamic_cast<WindowType*> (desktop.getComponent (i)))
            return w;

    return nullptr;
}

/** The topmost window of the type. JUCE 8 opens an alert one message after it is asked for
    (JUCE 7 at once), so an alert is waited for a moment. */
template <typename WindowType>
WindowType* findOnDesktop()
{
    if constexpr (std::is_base_of_v<juce::AlertWindow, WindowType>)
        test_support::letAlertOpen ([]
                                    { return findOnDesktopNow<WindowType>() != nullptr; });

    return findOnDesktopNow<WindowType>();
}

/** The first descendant of this type (the component itself included). */
template <typename Type>
Type* findChild (juce::Component& root)
{
    if (auto* c = dynamic_cast<Type*> (&root))
        return c;

    for (auto* child : root.getChildren())
        if (auto* found = findChild<Type> (*child))
            return found;

    return nullptr;
}

inline juce::TextButton* findButton (juce::Component& root, const juce::String& text)
{
    if (auto* b = dynamic_cast<juce::TextButton*> (&root); b != nullptr && b->getButtonText() == text)
        return b;

    for (auto* child : root.getChildren())
        if (auto* found = findButton (*child, text))
            return found;

    return nullptr;
}

struct AlertText
{
    juce::String title, message;
};

/** Title and text of the alert in front, after pumping until one is there; empty when none came. */
inline AlertText waitForAlert (int timeoutMs = hangLimitMs)
{
    pumpUntil ([]
               { return findOnDesktop<juce::AlertWindow>() != nullptr; },
               timeoutMs);

    if (auto* alert = findOnDesktop<juce::AlertWindow>())
    {
        const auto title = alert->getName();
        auto message = alert->getDescription();

        if (message.startsWith (title + ". "))
            message = message.substring (title.length() + 2);

        return { title, message };
    }

    return {};
}

/** Clicks a button of the alert in front and waits until that alert has gone; true when it
    had the button. */
inline bool clickAlertButton (const juce::String& buttonText)
{
    auto* alert = findOnDesktop<juce::AlertWindow>();

    if (alert == nullptr)
        return false;

    auto* button = findButton (*alert, buttonText);

    if (button == nullptr)
        return false;

    button->triggerClick();
    const juce::Component::SafePointer<juce::Component> answered (alert);
    return pumpUntil ([answered]
                      { return answered == nullptr || ! answered->isShowing(); });
}

/** Clicks a button of the alert in front and waits until no alert is left. */
inline bool answerAlert (const juce::String& buttonText)
{
    return clickAlertButton (buttonText) && pumpUntil ([]
                                                       { return findOnDesktop<juce::AlertWindow>() == nullptr; });
}

inline void closeAllAlerts()
{
    while (auto* alert = findOnDesktop<juce::AlertWindow>())
    {
        alert->exitModalState (0);
        pumpUntil ([alert]
                   { return findOnDesktop<juce::AlertWindow>() != alert; });
    }
}

} // namespace tra::test
