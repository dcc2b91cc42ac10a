// The vendor web-service client against a stub service on 127.0.0.1: the version request, the
// update button it drives, the download page it may open, and a service destroyed while a
// request hangs.
#include "EditorTestSupport.h"

#include "common/input/BoundedRead.h"
#include "common/net/HttpServer.h"
#include "groovana/editor/WebService.h"

#include <condition_variable>

using namespace groovana;
using namespace groovana::test;

namespace
{
juce::String u (const char* text)
{
    // The accented literals hold UTF-8 bytes, so they are decoded explicitly; juce::String built
    // straight from a const char* expects plain ASCII.
    return juce::String::fromUTF8 (text);
}

/** Answers every request with one JSON text, or holds it until released. */
struct StubService : public common::HttpServer
{
    StubService() :
        common::HttpServer ("servico de teste", "teste")
    {
        // The bind address is set before start(). Tests take the port from address(), which asks
        // getPort(), rather than repeating 38700.
        setBindAddress ("127.0.0.1");
        EXPECT_TRUE (start (38700));
    }

    // A handler may still be parked in handleRequest, so it is released before the server is
    // stopped. Both steps belong here and not in the base destructor, because mutex, wake and
    // answer are already gone when that one runs.
    ~StubService() override
    {
        release();
        stop();
    }

    juce::String address() const { return "http://127.0.0.1:" + juce::String (getPort()); }

    void release()
    {
        // hold changes under the mutex, so a handler that has just tested it cannot go to sleep
        // and miss the notification. It stays false, and later requests pass straight through.
        const std::lock_guard<std::mutex> lock (mutex);
        hold = false;
        wake.notify_all();
    }

    void handleRequest (Connection& connection, const Request& request) override
    {
        {
            std::unique_lock<std::mutex> lock (mutex);
            // The request is logged before the wait, so a test can see that it has arrived while
            // it is still held. The "?" is added even when the query is empty.
            requests.add (request.path + "?" + request.query);
            wake.wait (lock, [this]
                       { return ! hold; });
        }
        // The lock ends with the inner block, so sending never holds the mutex that release()
        // needs.
        sendText (connection, 200, "OK", "application/json; charset=utf-8", answer);
    }

    std::mutex mutex;
    std::condition_variable wake;
    bool hold = false;
    juce::String answer = "{}";
    juce::StringArray requests;
};

/** Waits for the next change message of a broadcaster. */
struct ChangeCounter : public juce::ChangeListener
{
    explicit ChangeCounter (juce::ChangeBroadcaster& b) :
        broadcaster (b) { broadcaster.addChangeListener (this); }
    ~ChangeCounter() override { broadcaster.removeChangeListener (this); }
    // JUCE delivers change messages through the message loop and merges those still pending into
    // one callback. The tests therefore pump to each expected count before asking again.
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
    juce::ChangeBroadcaster& broadcaster;
    int count = 0;
};
} // namespace

TEST (GroovanaWebService, VersionAnswersFillOrClearTheLatestVersion)
{
    StubService stub;
    WebService service (stub.address());
    ChangeCounter changes (service);

    stub.answer = R"({"ok":true,"atualizar":true,"ultima":{"versao":"1.1.0","url":"https://127.0.0.1/baixar"},"obrigatoria":true})";
    service.checkForUpdate();
    ASSERT_TRUE (tra::test::pumpUntil ([&]
                                       { return changes.count == 1; }));
    // The running version is written out here, so this line has to follow the version the client
    // reports.
    EXPECT_EQ (stub.requests[0], "/versao?atual=1.0.1");
    EXPECT_EQ (service.latestVersion, "1.1.0");
    EXPECT_EQ (service.downloadUrl, "https://127.0.0.1/baixar");
    EXPECT_EQ (service.releaseNotes, juce::String());
    EXPECT_TRUE (service.mandatory);
    // The link differs from the stub's address in scheme and port, but names the same host and is
    // accepted.
    EXPECT_EQ (service.downloadPage(), "https://127.0.0.1/baixar");

    // Without "ok" nothing changes, but listeners still hear of the answer.
    stub.answer = R"({"atualizar":false})";
    service.checkForUpdate();
    ASSERT_TRUE (tra::test::pumpUntil ([&]
                                       { return changes.count == 2; }));
    EXPECT_EQ (service.latestVersion, "1.1.0");

    stub.answer = R"({"ok":true,"atualizar":false})";
    service.checkForUpdate();
    ASSERT_TRUE (tra::test::pumpUntil ([&]
                                       { return changes.count == 3; }));
    // An "ok" answer without an update clears what the first answer stored, including mandatory,
    // although this answer has no "obrigatoria" key.
    EXPECT_EQ (service.latestVersion, juce::String());
    EXPECT_FALSE (service.mandatory);
}

TEST (GroovanaWebService, AnswersPastTheCeilingAreNotRead)
{
    StubService stub;
    WebService service (stub.address());

    // The same object padded to just under and to past 4 MiB: only the first is an answer.
    for (const auto total : { common::maxServiceAnswerBytes - 1024, common::maxServiceAnswerBytes + 4096 })
    {
        SCOPED_TRACE ((juce::int64) total);
        const juce::String head (R"({"ok":true,"pad":")");
        // The head has 18 characters and the closing quote and brace 2, so the padding is total
        // minus 20 and the text is exactly total bytes, all of it ASCII. For 4194304 - 1024 =
        // 4193280 bytes that makes 4193260 times "x".
        stub.answer = head + juce::String::repeatedString ("x", (int) (total - (size_t) head.length() - 2)) + "\"}";
        bool answered = false;
        Resposta got;
        service.request (
            "/versao", {}, [&] (const Resposta& r)
            { got = r; answered = true; },
            false);
        ASSERT_TRUE (tra::test::pumpUntil ([&]
                                           { return answered; },
                                           20000));
        // An answer over the limit still reports its HTTP status; only valid tells the caller that
        // there is no usable content.
        EXPECT_EQ (got.status, 200);
        EXPECT_EQ (got.valid, total < common::maxServiceAnswerBytes);
    }
}

TEST (GroovanaWebService, DownloadPagesStayOnTheServicesSite)
{
    WebService service ("https://servico.exemplo.com/api/v1");
    // The path /api/v1 is dropped: site pages are built from the root of the host.
    EXPECT_EQ (service.sitePage ("download"), "https://servico.exemplo.com/download");

    // A refused link is replaced by the site's download page. Refused here are plain http, another
    // host, a link with a space and an empty one. In the fourth link the text before "@" is user
    // info and the host is outro.com, so comparing only the beginning of the text would not be
    // enough.
    const std::pair<const char*, const char*> cases[] = {
        { "https://servico.exemplo.com/groovana-1.1.0", "https://servico.exemplo.com/groovana-1.1.0" },
        { "http://servico.exemplo.com/groovana", "https://servico.exemplo.com/download" },
        { "https://outro.exemplo.com/groovana", "https://servico.exemplo.com/download" },
        { "https://servico.exemplo.com@outro.com/x", "https://servico.exemplo.com/download" },
        { "https://servico.exemplo.com/a b", "https://servico.exemplo.com/download" },
        { "", "https://servico.exemplo.com/download" },
    };
    for (const auto& [answer, opened] : cases)
    {
        service.downloadUrl = answer;
        EXPECT_EQ (service.downloadPage(), opened) << answer;
    }

    // With an empty address the callback is not called at all, not even to report a failure. Here
    // opened counts callbacks.
    WebService none ({});
    int opened = 0;
    none.request (
        "/versao", {}, [&] (const Resposta&)
        { ++opened; },
        false);
    tra::test::pumpFor (100);
    EXPECT_EQ (opened, 0) << "no service address, no request";
}

TEST (GroovanaWebService, DestroyedWhileARequestHangs)
{
    StubService stub;
    stub.hold = true;
    bool answered = false;
    {
        WebService service (stub.address());
        // With true as the last argument the service is expected to be busy as soon as the call
        // returns.
        service.request (
            "/versao", {}, [&] (const Resposta&)
            { answered = true; },
            true);
        EXPECT_TRUE (service.isBusy());
        // Waiting for the log entry makes sure the request is hanging inside the stub, and not
        // still on its way, when the service is destroyed.
        ASSERT_TRUE (tra::test::pumpUntil ([&]
                                           { return stub.requests.size() == 1; }));
    }
    // The answer is let go only after the service has been destroyed, and the pumping gives a late
    // callback time to show up. answered is declared outside the block so that it outlives the
    // service.
    stub.release();
    tra::test::pumpFor (100);
    EXPECT_FALSE (answered);
}

//==============================================================================
TEST (GroovanaUpdateButton, ShownExactlyWhileANewerVersionIsNamed)
{
    ignoreXErrors();
    TempHome home;
    StubService stub;
    stub.answer = R"({"ok":true,"atualizar":true,"ultima":{"versao":"1.1.0","url":"https://127.0.0.1/x"}})";
    // The variable has to be set before the processor is built and can be removed right after: the
    // later checkForUpdate() still reaches the stub. Declared first, the stub also outlives
    // processor and editor.
    setenv (WebService::addressVariable, stub.address().toRawUTF8(), 1);
    auto processor = std::make_unique<GroovanaProcessor>();
    unsetenv (WebService::addressVariable);
    MainComponent editor (*processor);

    // No check is requested here; building the processor and its editor has to start one.
    ASSERT_TRUE (tra::test::pumpUntil ([&]
                                       { return editor.getUpdateButton().isVisible(); }));
    EXPECT_EQ (editor.getUpdateButton().getButtonText(), u (u8"Versão nova 1.1.0: baixar"));
    // A visible button could still have no area, so the width shows that the layout made room for
    // it.
    EXPECT_GT (editor.getUpdateButton().getWidth(), 0);

    stub.answer = R"({"ok":true,"atualizar":false})";
    processor->getWebService().checkForUpdate();
    ASSERT_TRUE (tra::test::pumpUntil ([&]
                                       { return ! editor.getUpdateButton().isVisible(); }));
}

TEST (GroovanaUpdateButton, AServiceThatDoesNotAnswerLeavesItHidden)
{
    ignoreXErrors();
    TempHome home;
    setenv (WebService::addressVariable, "http://127.0.0.1:9", 1); // nothing listens there
    auto processor = std::make_unique<GroovanaProcessor>();
    unsetenv (WebService::addressVariable);
    MainComponent editor (*processor);
    // There is no event to wait for when nothing should happen, so the test pumps for a fixed time
    // and then looks.
    tra::test::pumpFor (500);
    EXPECT_FALSE (editor.getUpdateButton().isVisible());
}
