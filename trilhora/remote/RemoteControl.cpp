/*
 * Connects the phone server, the stage, the library and the settings file. Commands arrive through
 * server.onCommand, wait in the queue and run one per posted message; state goes the other way,
 * from the stage through pushState to the server and the lyrics window. Codes, port, producers and
 * messages are kept in the settings, and a new code or producer list is also handed to the server.
 * Posted messages share the alive flag, which the destructor clears first, so one that arrives
 * late does nothing. Nothing is served until activate or setEnabled starts the server.
 */
#include "trilhora/remote/RemoteControl.h"
#include "common/input/Json.h"
#include "common/input/OwnerOnlySettings.h"
#include "common/util/JsonText.h"
#include "trilhora/model/Helpers.h"

#include "common/net/AccessCode.h"
#include "trilhora/model/Library.h"
#include "trilhora/remote/RemotePages.h"

#if JUCE_LINUX || JUCE_MAC
    #include <sys/stat.h>
#endif

namespace tra
{

namespace
{
} // namespace

// Shares ownership of the flag, so it can still be read when the RemoteControl is gone; remote is
// touched only after that check.
struct RemoteControl::CommandMessage : public juce::CallbackMessage
{
    CommandMessage (std::shared_ptr<std::atomic<bool>> flag, RemoteControl* owner) :
        alive (std::move (flag)), remote (owner) {}

    void messageCallback() override
    {
        if (alive->load())
            remote->runNextCommand();
    }

    std::shared_ptr<std::atomic<bool>> alive;
    RemoteControl* remote;
};

// Closes the lyrics window from a separate message, because onClosed belongs to the window itself,
// which must not be deleted while its own callback is running.
struct RemoteControl::CloseLyricsMessage : public juce::CallbackMessage
{
    CloseLyricsMessage (std::shared_ptr<std::atomic<bool>> flag, RemoteControl* owner) :
        alive (std::move (flag)), remote (owner) {}

    void messageCallback() override
    {
        if (! alive->load())
            return;

        auto window = std::move (remote->lyricsWindow); // the pointer is null before the window goes
        window.reset();

        if (remote->stage != nullptr)
            remote->stage->setLyricsWindowOpen (false);
    }

    std::shared_ptr<std::atomic<bool>> alive;
    RemoteControl* remote;
};

//==============================================================================
RemoteControl::RemoteControl (Library* lib, juce::PropertiesFile* settingsFile, RemoteStage* liveStage, common::MdnsResponder::Options mdnsOptions) :
    library (lib), settings (settingsFile), stage (liveStage), mdns ("trilhora", std::move (mdnsOptions))
{
    if (settings != nullptr)
    {
        // A missing value reads as empty, so a first run creates both codes here, before the
        // server is given them.
        for (const auto* key : { keyAdminCode, keyBandCode })
            if (settings->getValue (key).length() < 8)
                storeCode (key);

        saveSettings();
        server.setAdminCode (settings->getValue (keyAdminCode));
        server.setBandCode (settings->getValue (keyBandCode));
    }

    server.setContent (remotePages::controllerPage(), remotePages::bandPage(), remotePages::icon());
    server.setOwnName (mdns.localHostName());
    applyProducers();
    loadMessages();

    // Called from the server's connection threads, so it only queues and posts; the work happens
    // on the message thread. Returning false reports a full queue.
    server.onCommand = [flag = alive, this] (const juce::var& command)
    {
        const auto pushed = commands.push (command);

        // With any other result a drain is already pending, and a second message would start a
        // parallel chain of them.
        if (pushed == CommandQueue::Push::queuedFirst)
            (new CommandMessage (flag, this))->post();

        return pushed != CommandQueue::Push::full;
    };
}

RemoteControl::~RemoteControl()
{
    // Must come first: commands can still arrive until the server stops, and the messages they
    // post have to find the flag cleared.
    alive->exchange (false);
    stopTimer();
    lyricsWindow.reset();

    // Registered windows may use this object and its server, so they are deleted while both still
    // exist. An entry whose window has already gone gives null and is skipped.
    for (auto& window : windows)
        if (auto* w = window.getComponent())
            delete w;

    windows.clear();
    mdns.stop();
    server.stop();
}

//==============================================================================
juce::String RemoteControl::makeCode()
{
    return common::AccessCode::make();
}

// Changes only the settings value; the callers follow with saveSettings and then hand the stored
// code to the server.
void RemoteControl::storeCode (const char* key)
{
    const auto code = makeCode();

    if (code.isNotEmpty() && settings != nullptr) // an empty code would grant nothing; keep the old one
        settings->setValue (key, code);
}

void RemoteControl::saveSettings()
{
    if (settings == nullptr)
        return;

    common::saveSettingsOwnerOnly (*settings); // takes the file's lock
    keepSettingsPrivate();
}

void RemoteControl::keepSettingsPrivate()
{
#if JUCE_LINUX || JUCE_MAC
    // The file holds the access codes: its owner alone may read it. The program's saves keep it
    // so; this puts back a file that an earlier build, or a save through the framework's own
    // writer, left open to others, and is checked again now and then.
    if (settings == nullptr)
        return;

    const auto path = settings->getFile().getFullPathName();
    struct stat info
    {
    };

    // Only the permission bits are compared: 0644 differs from 0600 and is changed, while 0600 is
    // left alone. If the file does not exist yet, stat fails and nothing is done.
    if (::stat (path.toRawUTF8(), &info) == 0 && (info.st_mode & 0777) != (S_IRUSR | S_IWUSR))
        ::chmod (path.toRawUTF8(), S_IRUSR | S_IWUSR);
#endif
}

// Until this has run, pushState and handleCommand do nothing. The timer starts even when the
// remote is off, because the lyrics window gets its state from the same ticks.
void RemoteControl::activate()
{
    active = true;

    if (isEnabled())
        startServer (settings != nullptr ? settings->getIntValue (keyPort, defaultPort) : defaultPort);

    startTimer (timerMs);
    updateLiveScreenStatus();
}

bool RemoteControl::isEnabled() const
{
    return settings != nullptr && settings->getBoolValue (keyEnabled, false);
}

bool RemoteControl::startServer (int firstPort)
{
    if (! server.start (firstPort))
        return false;

    // The port the server reports is stored, so the next start asks for that one first and
    // addresses already given out can keep working.
    if (settings != nullptr)
        settings->setValue (keyPort, server.getPort());

    mdns.start(); // the numeric addresses still work when the name cannot be announced
    return true;
}

// The stored value follows the result, not the request: if the server cannot start, the remote is
// stored as off and the next activate does not try again.
bool RemoteControl::setEnabled (bool on)
{
    bool ok = true, value = false;

    if (on)
    {
        ok = startServer (settings != nullptr ? settings->getIntValue (keyPort, defaultPort) : defaultPort);
        value = ok;
    }
    else
    {
        mdns.stop();
        server.stop();
    }

    if (settings != nullptr)
        settings->setValue (keyEnabled, value);

    saveSettings();
    updateLiveScreenStatus();
    return ok;
}

// Makes a changed code count for phones that are already connected. A server that is not running
// has nobody to disconnect, so that case is a success.
bool RemoteControl::restartOnSamePort()
{
    if (! server.isRunning())
        return true;

    const int port = server.getPort();
    server.stop(); // every connection and stream closes: nobody stays on with the old code

    if (! server.start (port))
        return false;

    if (settings != nullptr)
        settings->setValue (keyPort, server.getPort());

    return true;
}

// The server receives the new code before it restarts, so a phone that reconnects at once is
// checked against it. If makeCode returns nothing, the old code stays in force, but the
// connections are still cut.
void RemoteControl::renewAdminCode()
{
    storeCode (keyAdminCode);
    saveSettings();

    if (settings != nullptr)
        server.setAdminCode (settings->getValue (keyAdminCode));

    server.clearBlocks();
    restartOnSamePort();
}

// Keeps the order of renewAdminCode. Both roles share one server, so the restart also drops the
// controller phones, which can return with their unchanged code.
void RemoteControl::renewBandCode()
{
    storeCode (keyBandCode);
    saveSettings();

    if (settings != nullptr)
        server.setBandCode (settings->getValue (keyBandCode));

    server.clearBlocks();
    restartOnSamePort();
}

// Built from the current port and the stored code on each call, so a text or QR code made earlier
// is out of date after renewAdminCode.
juce::String RemoteControl::getAdminUrl (const juce::String& host) const
{
    return "http://" + host + ":" + juce::String (server.getPort()) + "/?k=" + (settings != nullptr ? settings->getValue (keyAdminCode) : juce::String());
}

juce::String RemoteControl::getBandUrl (const juce::String& host) const
{
    return "http://" + host + ":" + juce::String (server.getPort()) + "/m?k=" + (settings != nullptr ? settings->getValue (keyBandCode) : juce::String());
}

//==============================================================================
void RemoteControl::timerCallback()
{
    updateLiveScreenStatus();
    pushState();

    if (++ticksSincePrivacyCheck >= privacyCheckTicks)
    {
        ticksSincePrivacyCheck = 0;
        keepSettingsPrivate();
    }
}

void RemoteControl::updateLiveScreenStatus()
{
    const bool running = server.isRunning();
    const int admins = server.countAdminStreams();
    const int band = server.countBandStreams();

    // The timer asks on every tick, but the stage is told only when one of the three values has
    // changed.
    if (running == lastRunning && admins == lastAdminCount && band == lastBandCount)
        return;

    lastRunning = running;
    lastAdminCount = admins;
    lastBandCount = band;

    if (stage != nullptr)
        stage->setRemoteStatus (running, admins, band);
}

void RemoteControl::pushState()
{
    if (! active || stage == nullptr)
        return;

    const bool running = server.isRunning();
    const bool adminWanted = running && server.countAdminStreams() > 0;
    const bool bandWanted = running && server.countBandStreams() > 0;
    const bool lyricsWanted = lyricsWindow != nullptr;

    // With no listening phone and no lyrics window, the stage is not asked to build its state at
    // all.
    if (! adminWanted && ! bandWanted && ! lyricsWanted)
        return;

    const auto list = getMessagesVar();

    if (adminWanted)
    {
        auto doc = stage->getControlState();

        // The var refers to a shared object, so a property set through this pointer appears in
        // doc. A state that is not an object goes out without the messages.
        if (auto* object = doc.getDynamicObject())
            object->setProperty ("recados", list);

        server.setControlState (common::jsonToString (doc, true));
    }

    if (bandWanted || lyricsWanted)
    {
        // Built once for both the band phones and the lyrics window, so they show the same moment.
        auto doc = stage->getBandState();

        if (auto* object = doc.getDynamicObject())
            object->setProperty ("recados", list);

        if (bandWanted)
            server.setBandState (common::jsonToString (doc, true));

        if (lyricsWanted)
            lyricsWindow->setState (doc, list);
    }
}

void RemoteControl::runNextCommand()
{
    // One command per message: the stage repaints and the audio callbacks' news come in
    // between, and whatever waits behind is asked for again.
    juce::var command;

    // Ends the chain of messages: the failed pop has also cleared the pending mark, so the next
    // push posts a new message. This is why another message is posted below even after the last
    // command.
    if (! commands.pop (command))
        return;

    handleCommand (command);
    (new CommandMessage (alive, this))->post();
}

void RemoteControl::handleCommand (const juce::var& command)
{
    if (! active)
        return;

    const auto c = command.getProperty ("c", {}).toString();
    const bool admin = command.getProperty ("_role", {}).toString() == "admin";

    // Handled before the role check because both roles may send messages; any other command from a
    // band phone stops at that check.
    if (c == "recado")
    {
        const auto name = command.getProperty ("_name", {}).toString();
        // The sender is built from the role and the phone's name; a band phone without a name
        // becomes "Produtor (produtor)".
        const auto from = admin ? juce::String ("Admin") : (name.isNotEmpty() ? name : juce::String ("Produtor")) + " (produtor)";
        addMessage (command.getProperty ("text", {}).toString(), from);
        return;
    }

    if (! admin) // the server lets band phones through with "recado" only; a second guard
        return;

    if (stage != nullptr)
        stage->applyRemoteCommand (command);

    // Sent right away instead of on the next tick, so the phones see the effect of the command
    // sooner.
    pushState();
}

//==============================================================================
void RemoteControl::toggleLyricsWindow()
{
    if (lyricsWindow != nullptr)
    {
        // Moved out first, so code that runs during the window's destruction already finds
        // lyricsWindow null.
        auto window = std::move (lyricsWindow);
        window.reset();
    }
    else if (lyricsFactory)
    {
        lyricsWindow = lyricsFactory();

        if (lyricsWindow != nullptr)
        {
            lyricsWindow->onClosed = [flag = alive, this]
            { (new CloseLyricsMessage (flag, this))->post(); };
            lyricsWindow->onPanelEdit = [this] (int field, const juce::String& text)
            { applyPanelEdit (field, text); };

            // Gives the new window its content now, so it does not stay blank until the next tick.
            if (stage != nullptr)
                lyricsWindow->setState (stage->getBandState(), getMessagesVar());
        }
    }

    // Reports what really happened: without a factory, or when it returns null, the stage is told
    // that the window is closed.
    if (stage != nullptr)
        stage->setLyricsWindowOpen (lyricsWindow != nullptr);
}

// Field 0 is the song's notes, 1 the show's notices and 2 its thanks. The target comes from the
// stage's band state at this moment, so the edit goes to whatever song or show is current now. An
// unknown id or another field changes and saves nothing.
void RemoteControl::applyPanelEdit (int field, const juce::String& text)
{
    if (stage == nullptr || library == nullptr)
        return;

    const auto doc = stage->getBandState();
    bool found = false;

    if (field == 0)
    {
        if (auto* song = library->findSong (doc["song"]["id"].toString()))
        {
            song->notes = text;
            found = true;
        }
    }
    else if (field == 1 || field == 2)
    {
        if (auto* show = library->findShow (doc["show"]["id"].toString()))
        {
            (field == 1 ? show->notices : show->thanks) = text;
            found = true;
        }
    }

    if (found)
    {
        // A failed save only warns the user: the edit stays in memory and is still pushed to the
        // phones and the window.
        if (! library->save())
            juce::AlertWindow::showAsync (juce::MessageBoxOptions()
                                              .withIconType (juce::MessageBoxIconType::WarningIcon)
                                              .withTitle ("Letra")
                                              .withMessage (utf8 (u8"Não foi possível salvar a biblioteca (") + library->file.getFullPathName() + ").")
                                              .withButton ("OK"),
                                          [] (int) {});

        pushState();
    }
}

//==============================================================================
void RemoteControl::addMessage (const juce::String& text, const juce::String& from)
{
    // Line breaks and tabs are removed, not replaced by spaces. Trimming comes before the cut, so
    // leading blanks do not use up the allowed length.
    const auto t = text.removeCharacters ("\r\n\t").trim().substring (0, maxMessageLength);

    if (t.isEmpty())
        return;

    auto id = juce::Time::currentTimeMillis();

    // Keeps ids rising when two messages share a millisecond or the clock is set back: after id
    // 5000, a clock reading of 4990 gives 5001. removeMessage needs them distinct.
    if (! messages.empty())
        id = juce::jmax (id, (juce::int64) messages.back()["id"] + 1);

    const auto now = juce::Time::getCurrentTime();
    auto* object = new juce::DynamicObject();
    object->setProperty ("id", id);
    object->setProperty ("text", t);
    object->setProperty ("from", from);
    object->setProperty ("time", now.formatted ("%H:%M"));
    object->setProperty ("day", now.formatted ("%d/%m"));
    messages.push_back (juce::var (object));

    // The oldest messages go first, since new ones are added at the back.
    while ((int) messages.size() > maxMessages)
        messages.pop_front();

    saveMessages();
    pushState();
}

void RemoteControl::removeMessage (juce::int64 id)
{
    for (auto it = messages.begin(); it != messages.end(); ++it)
    {
        if ((juce::int64) (*it)["id"] == id)
        {
            // Erasing invalidates the iterator, so the loop must end here. An id that is not found
            // leaves the list as it was.
            messages.erase (it);
            break;
        }
    }

    saveMessages();
    pushState();
}

void RemoteControl::clearMessages()
{
    messages.clear();
    saveMessages();
    pushState();
}

// The array is new, but its elements refer to the same message objects as the queue, so a receiver
// must not modify them.
juce::var RemoteControl::getMessagesVar() const
{
    juce::Array<juce::var> list;

    for (const auto& m : messages)
        list.add (m);

    return list;
}

void RemoteControl::saveMessages()
{
    if (settings == nullptr)
        return;

    settings->setValue (keyMessages, common::jsonToString (getMessagesVar(), true));
    saveSettings();
}

void RemoteControl::loadMessages()
{
    messages.clear();

    if (settings == nullptr)
        return;

    // A stored value that is not an array gives an empty list, and elements without a text are
    // skipped, so a damaged setting costs messages but does not stop the start.
    const auto parsed = common::parseJson (settings->getValue (keyMessages, "[]"));

    if (const auto* array = parsed.getArray())
        for (const auto& element : *array)
            if (element.getDynamicObject() != nullptr && element["text"].toString().isNotEmpty())
                messages.push_back (element);

    while ((int) messages.size() > maxMessages)
        messages.pop_front();
}

juce::StringArray RemoteControl::getQuickMessages()
{
    return { utf8 (u8"Repete o refrão"), "Mais uma vez", "Final!", "Segura", utf8 (u8"Volta pro começo"), utf8 (u8"Próxima música"), "Solo!", "Olha o tempo", "Abaixa o volume", "Intervalo" };
}

// Producers are stored as one JSON object from device id to name, so switching the same phone on
// again only replaces its name. If the stored text is not an object, a new empty one takes its
// place.
void RemoteControl::setProducer (const juce::String& deviceId, const juce::String& name, bool on)
{
    if (settings == nullptr)
        return;

    auto parsed = common::parseJson (settings->getValue (keyProducers, "{}"));

    if (parsed.getDynamicObject() == nullptr)
        parsed = juce::var (new juce::DynamicObject());

    auto* object = parsed.getDynamicObject();

    if (on)
        object->setProperty (deviceId, name);
    else
        object->removeProperty (deviceId);

    settings->setValue (keyProducers, common::jsonToString (parsed, true));
    saveSettings();
    applyProducers();
}

// The server receives only the ids; the names stay in the settings. Without settings it gets an
// empty list.
void RemoteControl::applyProducers()
{
    juce::StringArray ids;

    if (settings != nullptr)
        if (const auto parsed = common::parseJson (settings->getValue (keyProducers, "{}")); auto* object = parsed.getDynamicObject())
            for (const auto& property : object->getProperties())
                ids.add (property.name.toString());

    server.setProducers (ids);
}

// The mode matters only for phones that are not admin; any mode other than "letra" is labelled as
// a musician.
juce::String RemoteControl::roleLabel (const RemoteServer::ClientInfo& client)
{
    if (client.role == RemoteServer::roleAdmin)
        return "Controle (admin)";

    return client.mode == "letra" ? juce::String ("Letra (vocalista)") : utf8 (u8"Músico");
}

//==============================================================================
void RemoteControl::registerWindow (juce::Component* window)
{
    // Entries of closed windows are dropped here, so the list does not grow with every window
    // opened. The one added now is deleted by the destructor if it is still open then.
    windows.erase (std::remove_if (windows.begin(), windows.end(), [] (const auto& w)
                                   { return w == nullptr; }),
                   windows.end());
    windows.emplace_back (window);
}

int RemoteControl::getNumOpenWindows() const
{
    // Closed windows stay in the list as null until the next registerWindow, so the list's size
    // would count too many.
    return (int) std::count_if (windows.begin(), windows.end(), [] (const auto& w)
                                { return w != nullptr; });
}

void RemoteControl::openDialog()
{
    if (onOpenDialog)
        onOpenDialog();
}

} // namespace tra
