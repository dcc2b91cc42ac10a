#pragma once

// The standalone drum machine: the framework's standalone holder runs the same processor and
// editor as the plug-in, in a window of our own. The device setup lives in "dispositivo.settings"
// (copied once from "configuracao.json"); a second start brings the running window to the front.
// Includes: juce_audio_plugin_client's standalone holder (this program's target only).
// Threads: message thread.

#include <juce_audio_plugin_client/juce_audio_plugin_client.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include "common/platform/QuitSignals.h"
#include "common/platform/SingleInstance.h"
#include "groovana/editor/StandaloneHost.h"
#include "groovana/standalone/WindowSizeHints.h"

#include <memory>

namespace groovana
{

class GroovanaApplication : public juce::JUCEApplication, public juce::ApplicationCommandTarget
{
public:
    class MainWindow : public juce::DocumentWindow
    {
    public:
        explicit MainWindow (const juce::String& title);
        void closeButtonPressed() override;
        void resized() override;
        void moved() override;
        void activeWindowStatusChanged() override;

    private:
        SizeLimitsKeeper sizeLimits { *this };
    };

    GroovanaApplication() = default;
    ~GroovanaApplication() override;

    const juce::String getApplicationName() override { return "Groovana"; }
    const juce::String getApplicationVersion() override { return "1.0.1"; }
    bool moreThanOneInstanceAllowed() override;
    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void anotherInstanceStarted (const juce::String& commandLine) override;
    void systemRequestedQuit() override;

    // No commands of its own.
    juce::ApplicationCommandTarget* getNextCommandTarget() override { return nullptr; }
    void getAllCommands (juce::Array<juce::CommandID>&) override {}
    void getCommandInfo (juce::CommandID, juce::ApplicationCommandInfo&) override {}
    bool perform (const InvocationInfo&) override { return false; }

private:
    void deleteWindowAndHolder();

    std::unique_ptr<juce::StandalonePluginHolder> holder;
    std::unique_ptr<MainWindow> mainWindow;
    std::unique_ptr<StandaloneHost> hostParts;
    std::unique_ptr<common::SingleInstance> instance;
    std::unique_ptr<common::QuitSignals> quitSignals; // logout, shutdown, terminal: quit with every save
};

} // namespace groovana
