// Trilhora's program entry: for now an empty main window titled "TRILHORA".
#include <juce_gui_basics/juce_gui_basics.h>

namespace tra
{

class TrilhoraApplication final : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return JUCE_APPLICATION_NAME_STRING; }
    const juce::String getApplicationVersion() override { return JUCE_APPLICATION_VERSION_STRING; }
    bool moreThanOneInstanceAllowed() override { return false; }

    void initialise (const juce::String&) override
    {
        window = std::make_unique<MainWindow> (*this);
    }

    void shutdown() override { window = nullptr; }

    void systemRequestedQuit() override { quit(); }

private:
    class MainWindow final : public juce::DocumentWindow
    {
    public:
        explicit MainWindow (TrilhoraApplication& a)
            : juce::DocumentWindow ("TRILHORA", juce::Colours::black, juce::DocumentWindow::allButtons),
              app (a)
        {
            setUsingNativeTitleBar (true);
            setResizable (true, true);
            centreWithSize (1280, 800);
            setVisible (true);
        }

        void closeButtonPressed() override { app.systemRequestedQuit(); }

    private:
        TrilhoraApplication& app;
    };

    std::unique_ptr<MainWindow> window;
};

} // namespace tra

START_JUCE_APPLICATION (tra::TrilhoraApplication)
