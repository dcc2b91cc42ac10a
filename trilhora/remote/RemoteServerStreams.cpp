// The API routes once past the access check: event streams, state documents, commands, ping.
#include "trilhora/remote/RemoteServer.h"

namespace tra
{

void RemoteServer::setControlState (const juce::String& text)
{
    storeDocument (controlState, controlVersion, text);
}

void RemoteServer::setBandState (const juce::String& text)
{
    storeDocument (bandState, bandVersion, text);
}

// Shared by both setters, which pass a document together with its own version counter; the counter
// tells open streams that there is something new to send.
void RemoteServer::storeDocument (juce::String& document, juce::int64& version, const juce::String& text)
{
    {
        std::lock_guard<std::mutex> lock (stateMutex);

        // An unchanged text leaves the version alone and wakes nobody, so the owner may store the
        // same state repeatedly without phones receiving it again.
        if (text == document)
            return;

        document = text;
        ++version;
    }

    streamsCondition.notify_all();
}

void RemoteServer::serveState (Connection& connection, int role)
{
    juce::String document;

    {
        std::lock_guard<std::mutex> lock (stateMutex);
        document = role == roleAdmin ? controlState : bandState;
    }

    // Before the first state is stored the phone gets an empty object, which still parses as JSON.
    sendText (connection, 200, "OK", "application/json; charset=utf-8", document.isEmpty() ? juce::String ("{}") : document);
}

void RemoteServer::servePing (Connection& connection, int role)
{
    sendText (connection, 200, "OK", "application/json", role == roleAdmin ? R"({"ok":true,"role":"admin"})" : R"({"ok":true,"role":"band"})");
}

void RemoteServer::serveCommand (Connection& connection, const Request& request, int role)
{
    const auto device = cleanParam (request.getParam ("d"), 64);

    // The role decides first whether the body is worth reading at all: only the
    // administrator and producer band phones may send anything.
    const bool mayCommand = role == roleAdmin || (role == roleBand && isProducer (device));
    const auto command = mayCommand ? parseJsonObject (request.body) : juce::var();

    if (mayCommand && command.getDynamicObject() == nullptr)
    {
        sendText (connection, 400, "Bad Request", "application/json", R"({"error":"comando invalido"})");
        return;
    }

    // The administrator may send any command, a producer band phone only "recado". Without
    // permission the body was never parsed, and the first test ends the condition before the void
    // var is looked into.
    if (! mayCommand || (role != roleAdmin && command.getProperty ("c", {}).toString() != "recado"))
    {
        sendText (connection, 403, "Forbidden", "application/json", R"({"error":"sem permissao"})");
        return;
    }

    auto* object = command.getDynamicObject();
    // Set after parsing, so these replace any "_role", "_device" or "_name" the phone put in its
    // own body. The var refers to this same object, so onCommand sees them.
    object->setProperty ("_role", role == roleAdmin ? "admin" : "band");
    object->setProperty ("_device", device);
    object->setProperty ("_name", cleanParam (request.getParam ("n"), 40));

    if (onCommand && ! onCommand (command))
    {
        sendText (connection, 503, "Service Unavailable", "application/json", R"({"error":"ocupado"})");
        return;
    }

    sendText (connection, 200, "OK", "application/json", R"({"ok":true})");
}

void RemoteServer::serveEvents (Connection& connection, const Request& request, int role)
{
    // A stream holds its connection for as long as the phone stays: band streams leave the
    // reserved slots to the administrator's phone.
    if (role != roleAdmin && ! hasRoomForUnprivileged())
    {
        sendText (connection, 503, "Service Unavailable", "application/json", R"({"error":"servidor cheio"})");
        return;
    }

    ClientInfo info;
    info.deviceId = cleanParam (request.getParam ("d"), 64);
    info.name = cleanParam (request.getParam ("n"), 40);
    info.mode = cleanParam (request.getParam ("m"), 16);
    info.address = connection.address;
    info.role = role;
    info.since = now();

    {
        std::lock_guard<std::mutex> lock (stateMutex);

        // A reconnecting device replaces its earlier entry of the same role and keeps the earlier
        // start: first seen at 1000, back at 5000, it still shows 1000. Phones without an id
        // cannot be matched, so each stream stays listed.
        if (info.deviceId.isNotEmpty())
        {
            for (auto it = clients.begin(); it != clients.end();)
            {
                if (it->second.deviceId == info.deviceId && it->second.role == role)
                {
                    info.since = juce::jmin (info.since, it->second.since);
                    it = clients.erase (it);
                }
                else
                {
                    ++it;
                }
            }
        }

        info.id = nextClientId++;
        clients[info.id] = info;
    }

    // Wakes a stream whose entry was just replaced, so that it finds its id gone and ends.
    streamsCondition.notify_all();

    auto& counter = role == roleAdmin ? adminStreams : bandStreams;
    ++counter;

    const auto& version = role == roleAdmin ? controlVersion : bandVersion;
    const auto& document = role == roleAdmin ? controlState : bandState;
    // Versions start at 0, so -1 makes the first hasNews test true and a new stream gets the
    // current state at once. The -1 flag likewise forces a first "me" event for the band.
    juce::int64 lastSent = -1, lastProducers = -1;
    int lastProducerFlag = -1;

    // The hooks read fields guarded by stateMutex without locking it, so they rely on
    // serveEventStream, which is given that mutex, to hold it around them.
    EventStreamHooks hooks;
    hooks.hasNews = [&]
    { return version != lastSent || producersVersion != lastProducers; };
    // Kicking a band device or a newer connection from the same device erases the entry, and that
    // is what ends this stream.
    hooks.hasEnded = [&]
    { return clients.count (info.id) == 0; };
    hooks.takeNews = [&]
    {
        lastSent = version;
        lastProducers = producersVersion;
        juce::String text;

        // A band phone hears first whether it may send messages, and again when that changes.
        if (role == roleBand)
        {
            const auto producer = (int) isProducerLocked (info.deviceId);

            if (producer != lastProducerFlag)
                text << "event: me\ndata: {\"producer\":" << (producer != 0 ? "true" : "false") << "}\n\n";

            lastProducerFlag = producer;
        }

        // An event-stream data field ends at a line break, so the stored document has to be a
        // single line.
        if (document.isNotEmpty())
            text << "data: " << document << "\n\n";

        return text;
    };

    serveEventStream (connection, stateMutex, streamsCondition, hooks, streamWakeMs);

    --counter;

    std::lock_guard<std::mutex> lock (stateMutex);
    // Ids are not reused on reconnection, so this removes only this stream's own entry, and does
    // nothing if a kick or a newer connection already took it out.
    clients.erase (info.id);
}

} // namespace tra
