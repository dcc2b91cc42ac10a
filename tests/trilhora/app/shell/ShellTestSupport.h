// Fixtures of the shell suites: the program-wide objects in a temporary folder, and a tiny
// HTTP server on 127.0.0.1 that answers every request with one body and notes when it came.
#pragma once

#include "common/util/AudioWriter.h"
#include "trilhora/ui/UiTestSupport.h"

#include "trilhora/app/MainComponent.h"
#include "trilhora/app/TrilhoraApplication.h"
#include "trilhora/audio/AudioEngine.h"
#include "trilhora/model/Library.h"

#include <atomic>
#include <mutex>

namespace tra::test
{

/** The objects the application owns, with the library file in a temporary folder. */
struct ShellObjects
{
    ShellObjects()
    {
        properties.setStorageParameters (settingsOptions (false));
        library.setFile (temp / "library.json");
    }

    ~ShellObjects()
    {
        window = nullptr;
        main = nullptr;
        properties.closeFiles();
    }

    juce::PropertiesFile& settings() { return *properties.getUserSettings(); }

    /** A song whose one sub-track is a short WAV of silence in the temporary folder. */
    Song makeSong (const juce::String& title, double seconds = 2.0)
    {
        Song song;
        song.id = juce::Uuid().toString();
        song.title = title;
        auto file = temp / (title + ".wav");

        if (! file.existsAsFile())
        {
            juce::WavAudioFormat wav;
            std::unique_ptr<juce::AudioFormatWriter> writer (
                common::createWriterFor (wav, new juce::FileOutputStream (file), 48000.0, 1, 16, {}, 0));
            juce::AudioBuffer<float> silence (1, (int) (48000 * seconds));
            silence.clear();
            writer->writeFromAudioSampleBuffer (silence, 0, silence.getNumSamples());
        }

        Track track;
        track.name = "BATERIA";
        Sub sub;
        sub.name = "BATERIA";
        sub.file = file.getFullPathName();
        track.subs.push_back (sub);
        song.tracks.push_back (track);
        return song;
    }

    /** The main component, entered (the posted start-up step has run). */
    MainComponent& enter()
    {
        main = std::make_unique<MainComponent> (library, engine, properties);
        EXPECT_TRUE (pumpUntil ([this]
                                { return main->isEntered(); }));
        return *main;
    }

    /** The main component inside the real main window, entered. */
    MainComponent& enterInWindow()
    {
        auto* content = new MainComponent (library, engine, properties);
        window = std::make_unique<TrilhoraApplication::MainWindow> (content);
        EXPECT_TRUE (pumpUntil ([content]
                                { return content->isEntered(); }));
        pumpFor (50);
        return *content;
    }

    ScopedLookAndFeel lookAndFeel;
    TempFolder temp;
    juce::ApplicationProperties properties;
    Library library;
    AudioEngine engine;
    std::unique_ptr<MainComponent> main;
    std::unique_ptr<TrilhoraApplication::MainWindow> window;
};

/** Closes every modal window (message boxes) with the given result. */
inline void dismissModals (int result = 0)
{
    auto* manager = juce::ModalComponentManager::getInstance();

    while (manager->getNumModalComponents() > 0)
    {
        manager->getModalComponent (0)->exitModalState (result);
        pumpFor (20);
    }
}

inline juce::AlertWindow* topAlert()
{
    auto* manager = juce::ModalComponentManager::getInstance();
    test_support::letAlertOpen ([manager]
                                { return manager->getNumModalComponents() > 0; });
    return manager->getNumModalComponents() > 0 ? dynamic_cast<juce::AlertWindow*> (manager->getModalComponent (0)) : nullptr;
}

/** The message text of an alert window (its accessible description is "<title>. <message>"). */
inline juce::String alertMessage (const juce::AlertWindow& alert)
{
    return alert.getDescription().fromFirstOccurrenceOf (alert.getName() + ". ", false, false);
}

/** One-thread HTTP server on 127.0.0.1 answering every request with the same JSON body. */
class LocalHttpServer : private juce::Thread
{
public:
    explicit LocalHttpServer (juce::String responseBody) :
        juce::Thread ("test http"), body (std::move (responseBody))
    {
        listener.createListener (0, "127.0.0.1");
        startThread();
    }

    ~LocalHttpServer() override
    {
        signalThreadShouldExit();
        listener.close();
        stopThread (3000);
    }

    int getPort() const { return listener.getBoundPort(); }
    juce::String getBaseUrl() const { return "http://127.0.0.1:" + juce::String (getPort()); }

    int getRequestCount() const { return requests.load(); }

    juce::String getLastRequestLine() const
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return lastRequestLine;
    }

    juce::uint32 getFirstRequestTime() const { return firstRequestTime.load(); }

private:
    void run() override
    {
        while (! threadShouldExit())
        {
            if (listener.waitUntilReady (true, 100) != 1)
                continue;

            std::unique_ptr<juce::StreamingSocket> client (listener.waitForNextConnection());

            if (client == nullptr)
                continue;

            juce::String request;
            char buffer[2048];

            while (! request.contains ("\r\n\r\n") && client->waitUntilReady (true, 2000) == 1)
            {
                const auto n = client->read (buffer, sizeof (buffer), false);

                if (n <= 0)
                    break;

                request += juce::String::fromUTF8 (buffer, n);
            }

            if (requests.load() == 0)
                firstRequestTime = juce::Time::getMillisecondCounter();

            {
                const std::lock_guard<std::mutex> lock (mutex);
                lastRequestLine = request.upToFirstOccurrenceOf ("\r\n", false, false);
            }

            ++requests;
            const auto bytes = body.toStdString();
            const auto answer = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string (bytes.size()) + "\r\nConnection: close\r\n\r\n" + bytes;
            // The accepted socket may take only part of a large answer per write.
            for (size_t sent = 0; sent < answer.size() && ! threadShouldExit();)
            {
                const auto n = client->write (answer.data() + sent, (int) (answer.size() - sent));

                if (n > 0)
                    sent += (size_t) n;
                else if (client->waitUntilReady (false, 2000) != 1)
                    break;
            }
        }
    }

    juce::StreamingSocket listener;
    const juce::String body;
    std::atomic<int> requests { 0 };
    std::atomic<juce::uint32> firstRequestTime { 0 };
    mutable std::mutex mutex;
    juce::String lastRequestLine;
};

/** Sets an environment variable for one scope. */
struct ScopedEnvironment
{
    ScopedEnvironment (const char* variableName, const juce::String& value) :
        name (variableName)
    {
        if (auto* old = std::getenv (name))
            previous = juce::String (old), hadValue = true;

        setenv (name, value.toRawUTF8(), 1);
    }

    ~ScopedEnvironment()
    {
        if (hadValue)
            setenv (name, previous.toRawUTF8(), 1);
        else
            unsetenv (name);
    }

    const char* name;
    juce::String previous;
    bool hadValue = false;
};

} // namespace tra::test
