// Helpers of the editor suites: a processor in a private home folder, snapshots to PNG, pixel
// reading, a registered standalone holder stand-in, and a guard that fails a test on any
// framework assertion.
#pragma once

#include "AlertSupport.h"
#include "groovana/plugin/PluginTestSupport.h"

#include "groovana/editor/MainComponent.h"
#include "groovana/editor/StandaloneHost.h"
#include "groovana/plugin/GroovanaProcessor.h"

#include <gtest/gtest.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <functional>
#include <typeinfo>
#include <unistd.h>
#include <utility>

#if JUCE_LINUX
    #include <dlfcn.h>
#endif

namespace groovana::test
{

using test_support::ignoreXErrors;

inline juce::File savePng (const juce::Image& image, const juce::String& name)
{
    auto file = tra::test::artifactFolder().getChildFile (name + ".png");
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (image, out);
    return file;
}

/** The component painted alone at scale 1. */
inline juce::Image snapshot (juce::Component& c)
{
    return c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
}

/** The alert box on the desktop, or nullptr. */
inline juce::AlertWindow* findAlert()
{
    return test_support::alertOnDesktop();
}

/** An alert's message (its description without the leading title). */
inline juce::String alertMessage (juce::AlertWindow& alert)
{
    auto message = alert.getDescription();
    return message.startsWith (alert.getName() + ". ") ? message.substring (alert.getName().length() + 2) : message;
}

inline void closeAlerts()
{
    while (auto* alert = findAlert())
    {
        alert->exitModalState (0);
        tra::test::pumpUntil ([alert]
                              { return findAlert() != alert; });
    }
}

/** The framework reports a failed assertion on the standard error in a debug build: while this
    lives the standard error goes to a file, and failures() reads what was reported. */
struct AssertionGuard
{
    AssertionGuard()
    {
        std::fflush (stderr);
        saved = dup (2);
        capture = std::tmpfile();
        dup2 (fileno (capture), 2);
    }

    ~AssertionGuard()
    {
        restore();
        EXPECT_EQ (failures(), juce::String()) << "framework assertions";
        std::fclose (capture);
    }

    juce::String failures()
    {
        restore();
        std::rewind (capture);
        juce::String text, lines;
        char buffer[4096];
        size_t n;
        while ((n = std::fread (buffer, 1, sizeof (buffer), capture)) > 0)
            text += juce::String::fromUTF8 (buffer, (int) n);
        for (const auto& line : juce::StringArray::fromLines (text))
            if (line.contains ("JUCE Assertion failure") && ! aboutTheMachine (line))
                lines << line << "\n";
        return lines;
    }

    /** JUCE 8.0.12's first device manager asserts when the machine has no ALSA sequencer (a
        container without /dev/snd): a note about the machine, not about the editor. */
    static bool aboutTheMachine (const juce::String& line)
    {
        return line.contains ("juce_Midi_linux.cpp") && ! juce::File ("/dev/snd/seq").exists();
    }

private:
    void restore()
    {
        if (saved >= 0)
        {
            std::fflush (stderr);
            dup2 (saved, 2);
            close (saved);
            saved = -1;
        }
    }

    int saved = -1;
    std::FILE* capture = nullptr;
};

/** The dialog window on the desktop with that title, or nullptr. */
inline juce::DialogWindow* findDialog (const juce::String& title)
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* window = dynamic_cast<juce::DialogWindow*> (desktop.getComponent (i)); window != nullptr && window->getName() == title)
            return window;
    return nullptr;
}

/** The shown controls inside a page that do not lie wholly within it (cut by its edges or by a
    viewport's), each named by its text or its class. */
inline juce::StringArray cutControls (juce::Component& page)
{
    juce::StringArray cut;
    std::function<void (juce::Component&)> visit = [&] (juce::Component& parent)
    {
        for (auto* c : parent.getChildren())
        {
            if (! c->isVisible() || c->getBounds().isEmpty())
                continue;
            const auto area = page.getLocalArea (c, c->getLocalBounds());
            if (! page.getLocalBounds().contains (area) && dynamic_cast<juce::ScrollBar*> (c) == nullptr && c->getChildren().isEmpty())
            {
                auto name = c->getName().isNotEmpty() ? c->getName() : juce::String (typeid (*c).name());
                if (auto* button = dynamic_cast<juce::Button*> (c))
                    name = button->getButtonText();
                cut.add (name + " " + area.toString());
            }
            visit (*c);
        }
    };
    visit (page);
    return cut;
}

/** Clicks the editor's "Áudio / MIDI" and checks the settings window that opens: its page is
    560 x 520 and shows every control whole (the PNG is left under the name given). */
inline void expectDeviceSettingsWhole (MainComponent& editor, const juce::String& pngName)
{
    const auto title = juce::String::fromUTF8 (u8"Configurações de Áudio e MIDI");
    editor.getAudioMidiButton().triggerClick();
    ASSERT_TRUE (tra::test::pumpUntil ([&]
                                       { return findDialog (title) != nullptr; }));
    tra::test::pumpFor (200);
    auto* page = findDialog (title)->getContentComponent();
    ASSERT_NE (page, nullptr);
    EXPECT_EQ (page->getBounds().withZeroOrigin(), juce::Rectangle<int> (560, 520));
    EXPECT_EQ (cutControls (*page).joinIntoString ("\n"), juce::String());
    savePng (snapshot (*page), pngName);
}

/** A device of a type of its own with a chosen block and output latency, at 48 kHz. */
struct LatencyDevice : public juce::AudioIODevice
{
    LatencyDevice (const juce::String& type, int block, int latency) :
        juce::AudioIODevice ("Saida de teste", type), blockSize (block), outputLatency (latency) {}

    juce::StringArray getOutputChannelNames() override { return { "1", "2" }; }
    juce::StringArray getInputChannelNames() override { return {}; }
    juce::Array<double> getAvailableSampleRates() override { return { 48000.0 }; }
    juce::Array<int> getAvailableBufferSizes() override { return { blockSize }; }
    int getDefaultBufferSize() override { return blockSize; }
    juce::String open (const juce::BigInteger&, const juce::BigInteger& outputs, double, int) override
    {
        active = outputs;
        opened = true;
        return {};
    }
    void close() override { opened = false; }
    bool isOpen() override { return opened; }
    void start (juce::AudioIODeviceCallback* cb) override
    {
        if (cb != nullptr)
            cb->audioDeviceAboutToStart (this);
        callback = cb;
    }
    void stop() override
    {
        if (auto* old = std::exchange (callback, nullptr))
            old->audioDeviceStopped();
    }
    bool isPlaying() override { return callback != nullptr; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return blockSize; }
    double getCurrentSampleRate() override { return 48000.0; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return active; }
    juce::BigInteger getActiveInputChannels() const override { return {}; }
    int getOutputLatencyInSamples() override { return outputLatency; }
    int getInputLatencyInSamples() override { return 0; }

    int blockSize, outputLatency;
    juce::BigInteger active;
    bool opened = false;
    juce::AudioIODeviceCallback* callback = nullptr;
};

struct LatencyDeviceType : public juce::AudioIODeviceType
{
    LatencyDeviceType (const juce::String& name, int block, int latency) :
        juce::AudioIODeviceType (name), blockSize (block), outputLatency (latency) {}

    void scanForDevices() override {}
    juce::StringArray getDeviceNames (bool input) const override { return input ? juce::StringArray() : juce::StringArray ("Saida de teste"); }
    int getDefaultDeviceIndex (bool) const override { return 0; }
    int getIndexOfDevice (juce::AudioIODevice*, bool) const override { return 0; }
    bool hasSeparateInputsAndOutputs() const override { return false; }
    juce::AudioIODevice* createDevice (const juce::String&, const juce::String&) override
    {
        return new LatencyDevice (getTypeName(), blockSize, outputLatency);
    }

    int blockSize, outputLatency;
};

/** A processor over a private home folder with a kit on disk. */
struct EditorFixture : public ::testing::Test
{
    EditorFixture()
    {
        ignoreXErrors();
        home.writeKit();
        processor = std::make_unique<GroovanaProcessor>();
        waitForKit (*processor);
    }

    static void waitForKit (GroovanaProcessor& p)
    {
        EXPECT_TRUE (tra::test::pumpUntil ([&]
                                           { return ! p.getSession().isLoading() && ! p.getSession().isKitThreadBusy(); }));
    }

    TempHome home;
    std::unique_ptr<GroovanaProcessor> processor;
};

/** A processor of the standalone program (its wrapper type is fixed at construction) with a
    registered device manager and player, as the standalone shell registers the holder's. */
struct ScopedStandalone
{
    ScopedStandalone()
    {
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
        processor = std::make_unique<GroovanaProcessor>();
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        setStandaloneHost (&host);
        EditorFixture::waitForKit (*processor);
    }

    ~ScopedStandalone() { setStandaloneHost (nullptr); }

    juce::AudioDeviceManager deviceManager;
    juce::AudioProcessorPlayer player;
    StandaloneHost host { deviceManager, player };
    std::unique_ptr<GroovanaProcessor> processor;
};

} // namespace groovana::test
