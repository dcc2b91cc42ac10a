// The phone remote's checks: a server of the self-test's own on the loopback address, talked to
// the way the phone pages do (pages, codes, roles, band streams, kicked devices, lock-out), then
// the fixed ".local" name answered over multicast and a quick stop with a phone still connected.
// Every server, stream and socket belongs to one session object, so whatever a check decides,
// nothing is left running when the group ends.
#include "trilhora/selftest/SelfTestRun.h"

#include "common/net/HttpServer.h"
#include "common/net/LocalAddresses.h"
#include "common/net/MdnsResponder.h"
#include "trilhora/remote/RemotePages.h"
#include "trilhora/remote/RemoteServer.h"

#include <atomic>
#include <memory>
#include <mutex>

namespace tra
{

namespace
{
const char* const adminCode = "trava70816";
const char* const bandCode = "grupo31524";
const char* const hostWord = "trilhora-selftest";
const char* const hostName = "trilhora-selftest.local";
constexpr int firstPort = 18765;
constexpr int streamReadMs = 4000;

struct HttpAnswer
{
    int status = 0;
    juce::String body;
};

/** The self-test's HTTP request: status 0 and an empty text when no connection is made. */
HttpAnswer httpRequest (const juce::String& address, bool post, const juce::String& body, int timeoutMs = 5000)
{
    // The address goes out as it stands: parsed, its query would become form fields of the body.
    auto url = juce::URL::createWithoutParsing (address);

    if (post)
        url = url.withPOSTData (body);

    juce::WebInputStream stream (url, post);
    stream.withConnectionTimeout (timeoutMs);

    if (! stream.connect (nullptr) || stream.isError() || stream.getStatusCode() <= 0)
        return {};

    HttpAnswer answer;
    answer.status = stream.getStatusCode();
    answer.body = stream.readEntireStreamAsString();
    return answer;
}

/** What reaches the program: the last command's name and how many came, under one mutex. */
struct CommandCapture
{
    void take (const juce::var& command)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        last = command.getProperty ("c", {}).toString();
        ++count;
    }

    int getCount()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return count.load();
    }

    juce::String getLast()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return last;
    }

    std::mutex mutex;
    std::atomic<int> count { 0 };
    juce::String last;
};

/** An "/events" stream as a phone's page holds it, over a socket of its own. Reads take what
    has arrived, in chunks of at most the given size, so that waiting for a marker ends at once
    when it comes and never outlasts its time (a web input stream fills its whole buffer before
    a read returns, which on an event stream means waiting for the connection's time-out). */
class EventStream
{
public:
    EventStream (int port, const juce::String& pathAndQuery)
    {
        if (port <= 0 || ! socket.connect ("127.0.0.1", port, 5000))
            return;

        const auto request = "GET " + pathAndQuery + " HTTP/1.1\r\nHost: 127.0.0.1:" + juce::String (port) + "\r\nAccept: text/event-stream\r\n\r\n";
        const auto size = (int) request.getNumBytesAsUTF8();
        connected = socket.write (request.toRawUTF8(), size) == size;
    }

    ~EventStream() { close(); }

    /** Reads until the text holds the marker, streamReadMs have passed, or a read gives nothing. */
    bool readUntil (const juce::String& marker, int chunkSize)
    {
        const auto start = juce::Time::getMillisecondCounter();
        char buffer[512];
        chunkSize = juce::jlimit (1, (int) sizeof (buffer), chunkSize);

        while (connected && ! text.contains (marker))
        {
            const auto elapsed = (int) (juce::Time::getMillisecondCounter() - start);

            if (elapsed >= streamReadMs || socket.waitUntilReady (true, streamReadMs - elapsed) <= 0)
                break;

            const auto got = socket.read (buffer, chunkSize, false);

            if (got <= 0)
                break;

            received.append (buffer, (size_t) got);
            text = common::HttpServer::decodeText (received.getData(), received.getSize());
        }

        return text.contains (marker);
    }

    /** The status of the answer's first line; 0 before it came. */
    int status() const
    {
        if (! text.startsWith ("HTTP/1."))
            return 0;

        return text.fromFirstOccurrenceOf (" ", false, false).getIntValue();
    }

    void close()
    {
        socket.close();
        connected = false;
    }

    bool isConnected() const noexcept { return connected; }
    const juce::String& getText() const noexcept { return text; }

private:
    juce::StreamingSocket socket;
    bool connected = false;
    juce::MemoryBlock received;
    juce::String text;
};

/** The server under test and what the checks keep open between them. Members go in reverse:
    the streams close first, then the server stops, and only then the capture its handler uses. */
struct PhoneSession
{
    PhoneSession()
    {
        server.onCommand = [this] (const juce::var& command)
        { capture.take (command); return true; };
        server.setAdminCode (adminCode);
        server.setBandCode (bandCode);
        server.setContent (remotePages::controllerPage(), remotePages::bandPage(), remotePages::icon());
        server.setOwnName (hostName);
    }

    ~PhoneSession()
    {
        bandStream.reset();
        secondBandStream.reset();
        adminStream.reset();
        server.stop();
    }

    juce::String address (const juce::String& pathAndQuery) const
    {
        return "http://127.0.0.1:" + juce::String (port) + pathAndQuery;
    }

    HttpAnswer get (const juce::String& pathAndQuery) const
    {
        return httpRequest (address (pathAndQuery), false, {});
    }

    HttpAnswer post (const juce::String& pathAndQuery, const juce::String& body) const
    {
        return httpRequest (address (pathAndQuery), true, body);
    }

    bool hasClientWithDevice (const juce::String& deviceId)
    {
        for (const auto& client : server.getClients())
            if (client.deviceId == deviceId)
                return true;

        return false;
    }

    CommandCapture capture;
    RemoteServer server;
    int port = 0;
    std::unique_ptr<EventStream> bandStream, secondBandStream, adminStream;
};

//==============================================================================
void runServerChecks (SelfTestReport& report, PhoneSession& s)
{
    const juce::String admin = juce::String ("k=") + adminCode, band = juce::String ("k=") + bandCode;

    // 1: the server starts on the first free port from 18765.
    const auto started = s.server.start (firstPort);
    s.port = started ? s.server.getPort() : 0;
    report.recordCheck (started && s.port > 0, "celular: servidor local inicia");

    // 2, 3: the controller page and the icon without any code.
    {
        const auto page = s.get ("/");
        report.recordCheck (page.status == 200 && page.body.contains ("TRILHORA Controle") && page.body.contains ("EventSource"),
                            "celular: entrega a pagina do controle");
        report.recordCheck (s.get ("/icon.png").status == 200, "celular: entrega o icone da Tela de Inicio");
    }

    // 4, 5, 6: a wrong code, a command without a code, a command with the administrator's.
    report.recordCheck (s.get ("/state?k=errada").status == 403, "celular: codigo de acesso errado e recusado");

    {
        const auto answer = s.post ("/cmd", R"({"c":"play"})");
        report.recordCheck (answer.status == 403 && s.capture.getCount() == 0, "celular: comando sem codigo e ignorado");
    }

    {
        const auto answer = s.post ("/cmd?" + admin, R"({"c":"next"})");
        const auto count = s.capture.getCount();
        const auto last = s.capture.getLast();
        const bool ok = answer.status == 200 && count == 1 && last == "next";

        if (! ok)
            report.addInformation ("status " + juce::String (answer.status) + ", comandos " + juce::String (count) + ", ultimo '" + last + "'");

        report.recordCheck (ok, "celular: comando com codigo chega ao programa");
    }

    // 7, 8: the band page, also where the band code opens "/".
    {
        const auto page = s.get ("/m?" + band);
        report.recordCheck (page.status == 200 && page.body.contains ("TRILHORA Banda"), "banda: entrega a pagina dos musicos");
        report.recordCheck (s.get ("/?" + band).body.contains ("TRILHORA Banda"),
                            "banda: codigo de musico abre a pagina dos musicos (nao a do controle)");
    }

    // 9 .. 12: what a band phone may send: only a producer, and only a message.
    {
        const auto before = s.capture.getCount();
        const auto play = s.post ("/cmd?" + band + "&d=aparelho1", R"({"c":"play"})");
        report.recordCheck (play.status == 403 && s.capture.getCount() == before, "banda: musico NAO controla o som (play recusado)");

        const auto message = s.post ("/cmd?" + band + "&d=aparelho1", R"({"c":"recado","text":"oi"})");
        report.recordCheck (message.status == 403 && s.capture.getCount() == before, "banda: musico comum nao envia recado");

        s.server.setProducers ({ "aparelho1" });
        const auto fromProducer = s.post ("/cmd?" + band + "&d=aparelho1&n=Produtor", R"({"c":"recado","text":"Repete o refrao"})");
        report.recordCheck (fromProducer.status == 200 && s.capture.getCount() == before + 1 && s.capture.getLast() == "recado",
                            "banda: produtor envia recado");

        report.recordCheck (s.post ("/cmd?" + band + "&d=aparelho1", R"({"c":"stop"})").status == 403,
                            "banda: produtor tambem NAO controla o som");
    }

    // 13: the band's stream carries the band state, never the controller's.
    const juce::String person = "&d=dev9&n=Pessoa%20Teste";
    s.server.setProducers ({});
    s.server.setBandState (R"({"on":true,"song":{"title":"SoBanda"}})");
    s.server.setControlState (R"({"on":true,"song":{"title":"Teste"}})");
    s.bandStream = std::make_unique<EventStream> (s.port, "/events?" + band + person + "&m=letra");
    {
        const auto got = s.bandStream->readUntil ("SoBanda", 511);
        report.recordCheck (got && ! s.bandStream->getText().contains ("\"Teste\""),
                            "banda: musicos recebem o estado deles (sem o mixer do controle)");
    }

    // 14: the connected person with name, mode and role, while that stream is open.
    {
        const auto clients = s.server.getClients();
        const bool one = clients.size() == 1 && clients[0].name == "Pessoa Teste" && clients[0].mode == "letra" && clients[0].role == RemoteServer::roleBand;
        report.recordCheck (one && s.server.countBandStreams() == 1, "banda: lista as pessoas conectadas (nome e modo)");
    }

    // 15: the same device again, in another mode, replaces its entry.
    s.secondBandStream = std::make_unique<EventStream> (s.port, "/events?" + band + person + "&m=musico");
    {
        const auto opened = s.secondBandStream->readUntil ("data:", 255);
        int named = 0;
        juce::String mode;

        for (const auto& client : s.server.getClients())
        {
            if (client.name == "Pessoa Teste")
            {
                ++named;
                mode = client.mode;
            }
        }

        report.recordCheck (opened && named == 1 && mode == "musico", "banda: aparelho que reconecta nao aparece repetido na lista");
    }

    // 16, 17, 18: the administrator drops the musician, who stays out until allowed again.
    {
        s.server.kickDevice ("dev9", "Pessoa Teste");
        const auto kicked = s.server.getKickedDevices();
        report.recordCheck (! s.hasClientWithDevice ("dev9") && kicked.size() == 1 && kicked.count ("dev9") == 1,
                            "banda: admin desconecta um musico (sai da lista na hora)");

        s.bandStream.reset();
        s.secondBandStream.reset();
        const auto gone = s.get ("/ping?" + band + "&d=dev9").status;
        const auto other = s.get ("/ping?" + band + "&d=outro").status;
        report.recordCheck (gone == 410 && other == 200, "banda: musico desconectado nao volta (os outros continuam)");

        s.server.allowDevice ("dev9");
        const auto again = s.get ("/ping?" + band + "&d=dev9").status;
        report.recordCheck (again == 200 && s.server.getKickedDevices().empty(), "banda: permitir de novo libera o musico");
    }

    // 19, 20: the controller's stream, which stays open through the host name checks.
    s.adminStream = std::make_unique<EventStream> (s.port, "/events?" + admin);
    {
        bool live = false;

        if (s.adminStream->readUntil ("\r\n\r\n", 511) && s.adminStream->status() == 200)
            live = s.adminStream->readUntil ("Teste", 511) && s.adminStream->getText().contains ("data: {");

        report.recordCheck (live, "celular: estado do palco transmitido ao vivo");
        report.recordCheck (s.server.countAdminStreams() == 1, "celular: conta os aparelhos conectados");
    }

    // 21, 22, 23: the lock-out with the short rule (3 wrong codes).
    s.server.useTestLockout();

    for (int i = 0; i < 3; ++i)
        s.get ("/ping?k=chute" + juce::String (i));

    {
        const auto blocked = s.get ("/ping?" + admin).status;
        report.recordCheck (blocked == 429 && s.server.countBlockedDevices() == 1,
                            "celular: bloqueia o aparelho apos varios codigos errados (ate com o codigo certo)");
    }

    s.server.clearBlocks();
    report.recordCheck (s.get ("/ping?" + admin).status == 200, "celular: trocar o codigo libera o aparelho bloqueado");

    s.get ("/ping?k=chute");
    s.get ("/ping?" + admin);
    s.get ("/ping?k=chute");
    s.get ("/ping?k=chute");
    report.recordCheck (s.get ("/ping?" + admin).status == 200, "celular: codigo certo zera as tentativas erradas (dono nao e bloqueado)");
}

/** Asks for the fixed name over multicast as a phone's resolver does; empty when no answer came. */
juce::String askForHostName()
{
    juce::DatagramSocket socket (false);

    if (! socket.bindToPort (0))
        return {};

    const auto query = common::MdnsResponder::buildQuery (hostName, 0x4242);
    const auto start = juce::Time::getMillisecondCounter();

    if (socket.write ("224.0.0.251", 5353, query.getData(), (int) query.getSize()) <= 0)
        return {};

    juce::String address;
    juce::uint8 packet[1500];

    while (address.isEmpty() && juce::Time::getMillisecondCounter() - start < 3000)
    {
        const auto ready = socket.waitUntilReady (true, 300);

        if (ready < 0)
            break;

        if (ready == 0)
            continue;

        const auto got = socket.read (packet, (int) sizeof (packet), false);

        if (got > 0)
            address = common::MdnsResponder::parseAnswer (packet, got, hostName);
    }

    socket.shutdown();
    return address;
}

/** The operating system whose resolver the name check asked, as the report names it. */
const char* systemName()
{
#if JUCE_WINDOWS
    return "Windows";
#elif JUCE_MAC
    return "macOS";
#else
    return "Linux";
#endif
}

void runHostNameChecks (SelfTestReport& report, PhoneSession& s)
{
    // Without a LAN address there is no network to announce the name on: nothing is written.
    if (! common::getLocalAddresses().isEmpty())
    {
        common::MdnsResponder responder (hostWord);
        report.recordCheck (responder.start(), "nome fixo: anuncio na rede inicia (porta 5353 compartilhada)");

        const auto answer = askForHostName();
        report.addInformation (juce::String (hostName) + " -> " + (answer.isNotEmpty() ? answer : juce::String ("(sem resposta)")));
        report.recordCheck (answer.isNotEmpty() && common::getLocalAddresses().contains (answer),
                            "nome fixo: responde com o endereco do PC na rede");

        // Whether the system's own resolver knows ".local" names is not the program's doing.
        const auto viaName = httpRequest ("http://" + juce::String (hostName) + ":" + juce::String (s.port) + "/ping",
                                          false,
                                          {},
                                          4000);
        const juce::String system = systemName();
        report.addNote (viaName.status == 403 ? "INFO o " + system + " tambem abre o controle pelo nome fixo"
                                              : "INFO o " + system + " nao resolveu o nome fixo neste teste (o iPhone usa o proprio Bonjour)");
        responder.stop();
    }

    const auto before = juce::Time::getMillisecondCounterHiRes();
    s.server.stop();
    const auto took = juce::Time::getMillisecondCounterHiRes() - before;
    report.recordCheck (! s.server.isRunning() && took <= 2999.0, "celular: desliga sem travar (mesmo com aparelho conectado)");

    report.recordCheck (! common::getLocalAddresses().contains ("127.0.0.1"), "celular: lista so enderecos da rede local");
    s.adminStream.reset();
}
} // namespace

void runPhoneChecks (SelfTestRun& run)
{
    PhoneSession session;
    runServerChecks (run.report, session);
    runHostNameChecks (run.report, session);
}

} // namespace tra
