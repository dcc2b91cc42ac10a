// The catalogue client against a loopback server: prices, reading the items, the request the
// service sees, every status rule, where the token may go, and stopping requests in flight.
#include "LibraryTestSupport.h"

#include "trilhora/library/CatalogClient.h"

namespace tra::test
{
namespace
{
// Decodes the literal's bytes as UTF-8. JUCE's plain const char* constructor is meant for ASCII,
// so accented text has to pass through here before it is compared or sent.
juce::String u (const char* text)
{
    return juce::String::fromUTF8 (text);
}

// Pins the text for whole-cent prices. Cents are padded to two digits, so 5 gives "R$ 0,05", and
// thousands get no separator, so 123456 gives "R$ 1234,56". Zero is a real price, while -1 means
// there is none and turns into the advice to ask the producer.
TEST (CatalogClient, FormatsPricesInReais)
{
    const std::vector<std::pair<int, const char*>> cases {
        { 4990, "R$ 49,90" },
        { -1, "Consulte o produtor" },
        { 0, "R$ 0,00" },
        { 5, "R$ 0,05" },
        { 123456, "R$ 1234,56" },
    };

    for (const auto& [cents, expected] : cases)
        EXPECT_EQ (formatCatalogPrice (cents), expected) << cents;
}

// The parser has to cope with loosely typed JSON: an entry without a usable id is dropped, and a
// field of an unexpected type falls back or is converted without losing the entry.
TEST (CatalogClient, ReadsItemsInOrderDroppingThoseWithoutId)
{
    const auto items = parseCatalogItems (juce::JSON::parse (u (R"({"items":[
        {"id":"a","title":"Asa Branca","artist":"Luiz","key":"G","timeSignature":"2/4","style":"Baião","producer":"P",
         "page":"https://x/a","contact":"https://wa.me/1","cover":"c.jpg","bpm":120,"priceCents":4990},
        {"id":"","title":"sem id"},
        {"title":"sem id também"},
        {"id":7,"bpm":98.7,"priceCents":null},
        {"id":"c","priceCents":"4990"},
        {"id":"d","priceCents":1500.0,"bpm":"90"}
    ]})")));

    // Six entries go in; the one with an empty id and the one with no id fall out, leaving four.
    // The check is an ASSERT because the lines below index into the list.
    ASSERT_EQ (items.size(), 4u);
    const auto& first = items[0];
    EXPECT_EQ (first.id, "a");
    EXPECT_EQ (first.title, "Asa Branca");
    EXPECT_EQ (first.artist, "Luiz");
    EXPECT_EQ (first.key, "G");
    EXPECT_EQ (first.timeSignature, "2/4");
    EXPECT_EQ (first.style, u (u8"Baião"));
    EXPECT_EQ (first.producer, "P");
    EXPECT_EQ (first.page, "https://x/a");
    EXPECT_EQ (first.contact, "https://wa.me/1");
    EXPECT_EQ (first.cover, "c.jpg");
    EXPECT_EQ (first.bpm, 120);
    EXPECT_EQ (first.priceCents, 4990);

    // Expected id, bpm and price for the entries after the first. The number 7 becomes the id "7",
    // and bpm 98.7 is cut to 98, not rounded. A missing bpm gives 0, but the text "90" still
    // counts as 90. Prices are stricter: null, missing and the text "4990" all give -1, while the
    // number 1500.0 gives 1500.
    const std::vector<std::tuple<juce::String, int, int>> rest { { "7", 98, -1 }, { "c", 0, -1 }, { "d", 90, 1500 } };

    for (size_t i = 0; i < rest.size(); ++i)
    {
        // The offset of one skips the full entry already checked above.
        EXPECT_EQ (items[i + 1].id, std::get<0> (rest[i]));
        EXPECT_EQ (items[i + 1].bpm, std::get<1> (rest[i]));
        EXPECT_EQ (items[i + 1].priceCents, std::get<2> (rest[i]));
    }

    // A body of the wrong shape must give an empty list: no items member, items as an object or a
    // string, an array at the top level, and no text at all.
    for (const auto* body : { "{}", R"({"items":{"id":"a"}})", R"({"items":"a"})", "[1,2]", "" })
        EXPECT_TRUE (parseCatalogItems (juce::JSON::parse (body)).empty()) << body;
}

TEST (CatalogClient, SendsTheSearchEncodedAndTheBearerToken)
{
    // The answer is the same for each request, since this test looks at what the server recorded
    // and not at the result.
    CatalogServer server ([] (const CatalogServer::Request&)
                          { return CatalogServer::Reply { 200, itemsBody ({}) }; });

    // Two edge cases in one call: the slash at the end of the base must not double the one that
    // starts the path, and a search of blanks alone must leave out the busca parameter.
    EXPECT_TRUE (fetchCatalog (server.base() + "/", "T", "   ").ok);
    // The blanks at the ends are trimmed and the inner one becomes %20, not a plus sign. Accented
    // letters are escaped byte by byte in UTF-8, so ç becomes %C3%A7.
    EXPECT_TRUE (fetchCatalog (server.base(), "T", u (u8" ação rock ")).ok);
    // Separators such as / & = + would change the meaning of the query and must be escaped; the
    // marks _ - . ~ ( ) stay as they are.
    EXPECT_TRUE (fetchCatalog (server.base(), "T", "a_b-c.d~(e)/f&g=h+").ok);

    const auto requests = server.requests();
    // fetchCatalog returns its result directly, so the requests are recorded in the order of the
    // calls above and can be told apart by index.
    ASSERT_EQ (requests.size(), 3u);
    EXPECT_EQ (requests[0].target, "/api/app/catalogo");
    EXPECT_EQ (requests[1].target, "/api/app/catalogo?busca=a%C3%A7%C3%A3o%20rock");
    EXPECT_EQ (requests[2].target, "/api/app/catalogo?busca=a_b-c.d~(e)%2Ff%26g%3Dh%2B");
    EXPECT_EQ (requests[0].headers.at ("authorization"), "Bearer T");
}

// A status leads to one of four outcomes: success, a server error, a missing login or a plain
// failure. The flags let the caller tell them apart without reading the message.
TEST (CatalogClient, TurnsEveryStatusIntoItsMessage)
{
    struct Case
    {
        int status;
        const char* body;
        bool ok, serverError, unauthorised;
        juce::String message;
        size_t items;
    };

    // An error text sent by the service wins over the built-in one, so 500 with "Manutenção" shows
    // that word while 503 with no body shows the general trouble text. Other failures without a
    // body name their number, as in "erro 404". A 200 whose body is not JSON still succeeds, with
    // no items, and 302 counts as a plain failure.
    const std::vector<Case> cases {
        { 200, R"({"items":[{"id":"a"},{"id":"b"}]})", true, false, false, {}, 2 },
        { 200, "isto não é JSON", true, false, false, {}, 0 },
        { 404, R"({"error":"X"})", false, false, false, "X", 0 },
        { 404, "", false, false, false, u (u8"Não foi possível abrir o catálogo (erro 404)."), 0 },
        { 401, R"({"error":"Faça login"})", false, false, true, u (u8"Faça login"), 0 },
        { 401, "", false, false, true, u (u8"Não foi possível abrir o catálogo (erro 401)."), 0 },
        { 503, "", false, true, false, catalog::serverTroubleText(), 0 },
        { 500, R"({"error":"Manutenção"})", false, true, false, u (u8"Manutenção"), 0 },
        { 302, "", false, false, false, u (u8"Não foi possível abrir o catálogo (erro 302)."), 0 },
    };

    for (const auto& c : cases)
    {
        // Each case gets its own server, which ends with the loop pass. The handler may therefore
        // hold c by reference.
        CatalogServer server ([&c] (const CatalogServer::Request&)
                              { return CatalogServer::Reply { c.status, u (c.body) }; });
        const auto result = fetchCatalog (server.base(), "T", {});
        // Adds the status and body to any failure reported below, which would otherwise not show
        // which case it came from.
        SCOPED_TRACE (juce::String (c.status) + " " + u (c.body));
        EXPECT_EQ (result.ok, c.ok);
        EXPECT_EQ (result.serverError, c.serverError);
        EXPECT_EQ (result.unauthorised, c.unauthorised);
        EXPECT_EQ (result.message, c.message);
        EXPECT_EQ (result.items.size(), c.items);
    }
}

TEST (CatalogClient, FailsWithoutConnectionOnAClosedPortOrWithoutAnAddress)
{
    int closedPort = 0;

    {
        // This server exists just to obtain a port number. Once the block ends it is gone, so the
        // number is very likely to refuse connections.
        CatalogServer probe ([] (const CatalogServer::Request&)
                             { return CatalogServer::Reply {}; });
        closedPort = probe.base().fromLastOccurrenceOf (":", false, false).getIntValue();
    }

    // A refused connection, an empty address and a blank one must look alike to the caller:
    // serverError is set and the text speaks of the connection.
    for (const auto& base : { "http://127.0.0.1:" + juce::String (closedPort), juce::String(), juce::String ("  ") })
    {
        const auto result = fetchCatalog (base, "T", "rock");
        EXPECT_FALSE (result.ok) << base;
        EXPECT_TRUE (result.serverError);
        EXPECT_EQ (result.message, catalog::noConnectionText());
    }
}

TEST (CatalogClient, SendsTheTokenOnlyOverHttpsOrToThisMachine)
{
    const std::vector<std::pair<const char*, bool>> cases {
        { "https://loja.example/api/app/catalogo", true },
        { "HTTPS://loja.example", true },
        { "http://127.0.0.1:8080/api", true },
        { "http://localhost:9/x", true },
        { "http://[::1]:9/x", true },
        { "http://loja.example/api", false },
        { "http://127.0.0.1.loja.example/", false },
        { "http://127.0.0.1@loja.example/", false },
        { "ftp://127.0.0.1/", false },
        { "file:///etc/passwd", false },
        { "https://", false },
    };

    for (const auto& [address, allowed] : cases)
        EXPECT_EQ (catalog::mayCarryToken (address), allowed) << address;
}

TEST (CatalogClient, CountsAnOversizedOrDeeplyNestedAnswerAsNothingToRead)
{
    // One byte per character, so the body passes the limit by at least ten bytes.
    const auto big = juce::String::repeatedString ("x", catalog::maxBodyBytes + 10);
    const auto deep = juce::String::repeatedString ("[", 200000);

    // The search word picks the body: "grande" the oversized one, "aspas" the quoted one, and
    // anything else the 200000 brackets that are never closed. The handler refers to big and deep,
    // so both must be declared before the server.
    CatalogServer server ([&] (const CatalogServer::Request& r)
                          { return CatalogServer::Reply { 200, r.target.contains ("grande") ? big : r.target.contains ("aspas") ? tra::test::quoteSwallowingJson ("{\"items\":")
                                                                                                                                : "{\"items\":" + deep }; });

    // Too large a body is reported as server trouble, although the status was 200.
    const auto oversized = fetchCatalog (server.base(), "T", "grande");
    EXPECT_FALSE (oversized.ok);
    EXPECT_TRUE (oversized.serverError);
    EXPECT_EQ (oversized.message, catalog::serverTroubleText());

    // Nesting that cannot be read is treated like text that is not JSON: the request itself
    // succeeded, and there are no items.
    for (const auto* search : { "fundo", "aspas" })
    {
        const auto nested = fetchCatalog (server.base(), "T", search);
        EXPECT_TRUE (nested.ok) << search;
        EXPECT_TRUE (nested.items.empty()) << search;
    }
}

TEST (CatalogClient, BackgroundJobsStopAtOnceWhenAskedWhileTheServiceIsSlow)
{
    // The delay of 60000 is far longer than the 5000 allowed for stopping below, so the test
    // cannot pass by simply waiting for the answers.
    CatalogServer server ([] (const CatalogServer::Request&)
                          { return CatalogServer::Reply { 200, itemsBody ({}), 60000 }; });
    std::atomic<int> finished { 0 };

    for (int i = 0; i < 2; ++i)
        catalog::runInBackground ([&] (catalog::Cancellation& cancellation)
                                  {
                                      // Handing the cancellation to the fetch is what lets a stop
                                      // request reach it while it waits for the service. A stopped
                                      // fetch comes back as not ok.
                                      const auto result = fetchCatalog (server.base(), "T", {}, &cancellation);
                                      EXPECT_FALSE (result.ok);
                                      ++finished; });

    // Both requests must have reached the server before the stop, or the test could end up
    // stopping jobs that are not yet waiting for an answer.
    ASSERT_TRUE (pumpUntil ([&server]
                            { return server.numRequests() == 2; }));
    EXPECT_EQ (catalog::numBackgroundJobs(), 2);

    // The jobs refer to the local server and counter, so they must have ended before the test
    // returns. A count of 2 shows that each one ran to its last line.
    EXPECT_TRUE (catalog::stopBackgroundJobs (5000));
    EXPECT_EQ (finished.load(), 2);
    EXPECT_EQ (catalog::numBackgroundJobs(), 0);
}

} // namespace
} // namespace tra::test
