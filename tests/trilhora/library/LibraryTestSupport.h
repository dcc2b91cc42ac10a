// Helpers of the library suites: a small library in a temporary folder with the context the
// screens take, answering the prompts, and a loopback HTTP server that plays the vendor's
// catalogue service.
#pragma once

#include "common/util/AudioWriter.h"
#include "trilhora/audio/AudioEngine.h"
#include "trilhora/model/Library.h"
#include "trilhora/ui/AppContext.h"
#include "trilhora/ui/UiTestSupport.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_cryptography/juce_cryptography.h>

#include <atomic>
#include <csignal>
#include <map>
#include <mutex>
#include <thread>

namespace tra::test
{

/** A 0.1 s mono WAV of a 440 Hz tone. */
inline void writeToneWav (const juce::File& file)
{
    juce::AudioBuffer<float> buffer (1, 4800);

    for (int i = 0; i < buffer.getNumSamples(); ++i)
        buffer.setSample (0, i, 0.25f * std::sin ((float) i * 0.0576f));

    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::OutputStream> out (file.createOutputStream().release());
    std::unique_ptr<juce::AudioFormatWriter> writer (common::createWriterFor (wav, out.get(), 48000.0, 1, 16, {}, 0));
    ASSERT_NE (writer, nullptr);
    out.release();
    writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
}

inline juce::String md5Of (const juce::File& file)
{
    return juce::MD5 (file).toHexString();
}

/** The library, its file, the settings and the context in a temporary folder. */
struct LibraryFixture
{
    LibraryFixture()
    {
        library.setFile (temp / "library.json");
        context.library = &library;
        context.engine = &engine;
        context.properties = &settings.properties;
    }

    Song& addSong (const juce::String& title, const juce::String& artist = {}, const juce::String& style = {}, double durationSec = 0.0)
    {
        Song song;
        song.id = "song-" + juce::String ((int) library.songs.size() + 1);
        song.title = title;
        song.artist = artist;
        song.style = style;
        song.durationSec = durationSec;
        library.songs.push_back (song);
        return library.songs.back();
    }

    /** Gives the song one track with one WAV file in the temporary folder. */
    juce::File addAudio (Song& song)
    {
        auto file = temp / ("audio/" + song.id + ".wav");
        writeToneWav (file);
        Track track;
        track.id = song.id + "-t";
        track.name = "Bateria";
        Sub sub;
        sub.id = song.id + "-s";
        sub.name = "Bateria";
        sub.file = file.getFullPathName();
        track.subs.push_back (sub);
        song.tracks.push_back (track);
        return file;
    }

    /** A show whose blocks hold the given song ids. */
    Show& addShow (const juce::String& name, const std::vector<juce::StringArray>& blocks)
    {
        Show show;
        show.id = "show-" + juce::String ((int) library.shows.size() + 1);
        show.name = name;
        int n = 1;

        for (const auto& songs : blocks)
        {
            ShowBlock block;
            block.id = show.id + "-b" + juce::String (n);
            block.name = "Bloco " + juce::String (n++);
            block.songs = songs;
            show.blocks.push_back (block);
        }

        library.shows.push_back (show);
        return library.shows.back();
    }

    /** The library as it is on disk now. */
    std::unique_ptr<Library> reloaded() const
    {
        auto copy = std::make_unique<Library>();
        copy->setFile (library.file);
        copy->load();
        return copy;
    }

    /** Makes the next saves fail: the library file's folder becomes a plain file. */
    void breakLibraryFile()
    {
        auto blocker = temp / "blocked";
        blocker.replaceWithText ("x");
        library.setFile (blocker.getChildFile ("library.json"));
    }

    ScopedLookAndFeel lookAndFeel;
    TempFolder temp;
    TempSettings settings;
    Library library;
    AudioEngine engine;
    AppContext context;
};

/** Clicks a button and lets its (posted) click run. */
inline void click (juce::Button& button)
{
    button.triggerClick();
    pumpFor (30);
}

/** Types the text into the prompt in front and presses "OK". */
inline bool answerPrompt (const juce::String& text)
{
    pumpUntil ([]
               { return findOnDesktop<juce::AlertWindow>() != nullptr; });
    auto* alert = findOnDesktop<juce::AlertWindow>();

    if (alert == nullptr || alert->getTextEditor ("txt") == nullptr)
        return false;

    auto* editor = alert->getTextEditor ("txt");
    editor->selectAll();
    editor->insertTextAtCaret (text); // as typed, through the field's filter
    return answerAlert ("OK");
}

/** The text field of the prompt in front, or empty. */
inline juce::String promptText()
{
    pumpUntil ([]
               { return findOnDesktop<juce::AlertWindow>() != nullptr; });

    if (auto* alert = findOnDesktop<juce::AlertWindow>())
        if (auto* editor = alert->getTextEditor ("txt"))
            return editor->getText();

    return {};
}

/** Whether some pixel of the image is near the colour. */
inline bool hasColour (const juce::Image& image, juce::Colour colour, int tolerance = 24)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (colourDistance (image.getPixelAt (x, y), colour) <= tolerance)
                return true;

    return false;
}

/** One list row painted alone by its model. */
inline juce::Image paintRow (juce::ListBox& list, int row, bool selected = false)
{
    juce::Image image (juce::Image::ARGB, juce::jmax (1, list.getVisibleRowWidth()), list.getRowHeight(), true);
    juce::Graphics g (image);
    g.fillAll (Palette::panel);
#if JUCE_MAJOR_VERSION >= 8
    auto* model = list.getListBoxModel();
#else
    auto* model = list.getModel();
#endif
    model->paintListBoxItem (row, g, image.getWidth(), image.getHeight(), selected);
    return image;
}

//==============================================================================
/** A loopback HTTP/1.1 server: one thread per connection, one request per connection. */
class CatalogServer
{
public:
    struct Request
    {
        juce::String target;                          // path and query as sent
        std::map<juce::String, juce::String> headers; // names in lower case
    };

    struct Reply
    {
        int status = 200;
        juce::String body;
        int delayMs = 0;
    };

    using Handler = std::function<Reply (const Request&)>;

    explicit CatalogServer (Handler h) :
        handler (std::move (h))
    {
        std::signal (SIGPIPE, SIG_IGN); // a client that stops reading must not end the tests

        if (! listener.createListener (0, "127.0.0.1"))
            return;

        port = listener.getBoundPort();
        acceptor = std::thread ([this]
                                { acceptLoop(); });
    }

    ~CatalogServer()
    {
        stopping = true;
        listener.close();

        if (acceptor.joinable())
            acceptor.join();

        std::vector<std::thread> finishing;

        {
            std::lock_guard<std::mutex> guard (lock);
            finishing.swap (connections);
        }

        for (auto& t : finishing)
            if (t.joinable())
                t.join();
    }

    juce::String base() const { return "http://127.0.0.1:" + juce::String (port); }

    std::vector<Request> requests()
    {
        std::lock_guard<std::mutex> guard (lock);
        return received;
    }

    int numRequests()
    {
        std::lock_guard<std::mutex> guard (lock);
        return (int) received.size();
    }

    /** Lets the delayed replies go at once. */
    void releaseDelays() { released = true; }

private:
    void acceptLoop()
    {
        while (! stopping)
        {
            std::unique_ptr<juce::StreamingSocket> socket (listener.waitForNextConnection());

            if (socket == nullptr || stopping)
                break;

            std::lock_guard<std::mutex> guard (lock);
            connections.emplace_back ([this, s = std::shared_ptr<juce::StreamingSocket> (socket.release())]
                                      { serve (*s); });
        }
    }

    void serve (juce::StreamingSocket& socket)
    {
        juce::String head;
        char c = 0;

        while (! stopping && ! head.endsWith ("\r\n\r\n") && head.length() < 65536)
        {
            if (socket.waitUntilReady (true, 100) != 1)
                continue;

            if (socket.read (&c, 1, true) != 1)
                return;

            head += juce::String::charToString ((juce::juce_wchar) (juce::uint8) c);
        }

        Request request;
        auto lines = juce::StringArray::fromLines (head.trim());
        request.target = lines[0].fromFirstOccurrenceOf (" ", false, false).upToLastOccurrenceOf (" ", false, false);

        for (int i = 1; i < lines.size(); ++i)
            request.headers[lines[i].upToFirstOccurrenceOf (":", false, false).trim().toLowerCase()] = lines[i].fromFirstOccurrenceOf (":", false, false).trim();

        {
            std::lock_guard<std::mutex> guard (lock);
            received.push_back (request);
        }

        const auto reply = handler (request);
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) reply.delayMs;

        while (! stopping && ! released && juce::Time::getMillisecondCounter() < end)
            juce::Thread::sleep (5);

        if (stopping)
            return;

        const auto body = reply.body.toStdString();
        const auto answer = ("HTTP/1.1 " + juce::String (reply.status) + " X\r\nContent-Type: application/json\r\n" + "Content-Length: " + juce::String ((int) body.size()) + "\r\nConnection: close\r\n\r\n")
                                .toStdString() +
                            body;
        socket.write (answer.data(), (int) answer.size());
        juce::Thread::sleep (20);
        socket.close();
    }

    Handler handler;
    juce::StreamingSocket listener;
    int port = 0;
    std::atomic<bool> stopping { false }, released { false };
    std::thread acceptor;
    std::mutex lock;
    std::vector<std::thread> connections;
    std::vector<Request> received;
};

/** An answer of the service with these items (JSON objects as text). */
inline juce::String itemsBody (const juce::StringArray& itemObjects)
{
    return "{\"items\":[" + itemObjects.joinIntoString (",") + "]}";
}

} // namespace tra::test
