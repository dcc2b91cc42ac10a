// The catalogue panel over a loopback service: status texts, ready items, answers applied in the
// order they arrive, closing during a slow answer, what the buttons open, and its look.
#include "LibraryTestSupport.h"

#include "common/platform/DesktopOpen.h"
#include "trilhora/library/CatalogPanel.h"

namespace tra::test
{
namespace
{
juce::String u (const char* text)
{
    return juce::String::fromUTF8 (text);
}

// Fills just the fields the panel tests vary; artist, key, style, bpm and price keep the defaults
// of CatalogItem. The title comes from the id, so "a" is shown as "VS a".
CatalogItem item (const juce::String& id, const juce::String& producer, const juce::String& contact, const juce::String& page)
{
    CatalogItem i;
    i.id = id;
    i.title = "VS " + id;
    i.producer = producer;
    i.contact = contact;
    i.page = page;
    return i;
}

// Gives each test a panel on a context of its own and records the addresses it tries to open, so
// no browser starts. The panel is declared last and is therefore destroyed before the context it
// was built on.
class CatalogPanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Returning true tells the caller that the address was opened, which keeps the alert for a
        // failed opening from appearing.
        common::setDesktopOpener ([this] (const juce::String& address)
                                  {
                                      opened.add (address);
                                      return true; });
    }

    void TearDown() override
    {
        // The order matters: the panel goes first, so that nothing new is started, then its jobs
        // are stopped. The opener holds a pointer to this fixture and must be replaced before the
        // fixture goes away.
        panel.reset();
        catalog::stopBackgroundJobs (5000);
        common::setDesktopOpener ({});
        closeAllAlerts();
    }

    // The address and token have to be in the context before the panel is built, because
    // construction already starts the first fetch. The base is captured by value, as the function
    // is called after open has returned. An empty base gives a panel without a service, enough for
    // tests that supply their own items.
    CatalogPanel& open (const juce::String& base)
    {
        f.context.apiBaseUrl = [base]
        { return base; };
        f.context.catalogToken = "T";
        panel = std::make_unique<CatalogPanel> (f.context);
        return *panel;
    }

    // Keeps the message loop running while it waits, so the answer can be delivered to the panel.
    // It gives false if loading has not ended in time, which is why callers wrap it in
    // ASSERT_TRUE.
    bool waitUntilLoaded()
    {
        return pumpUntil ([this]
                          { return ! panel->isLoading(); },
                          10000);
    }

    LibraryFixture f;
    // Addresses in the order they were asked for, so a test can check the sequence as well as the
    // content.
    juce::StringArray opened;
    std::unique_ptr<CatalogPanel> panel;
};

TEST_F (CatalogPanelTest, SaysLoadingUntilTheAnswerThenWhyTheListIsEmpty)
{
    // The short delay keeps the answer away long enough for the loading text to be seen.
    CatalogServer server ([] (const CatalogServer::Request&)
                          { return CatalogServer::Reply { 200, itemsBody ({}), 300 }; });
    open (server.base());

    EXPECT_TRUE (panel->statusLabel.isVisible());
    EXPECT_EQ (panel->statusLabel.getText(), u (u8"Carregando o catálogo..."));
    ASSERT_TRUE (waitUntilLoaded());
    // An empty catalogue and a search without hits have different texts. This one belongs to a
    // fetch with no search word; the same empty answer after searching for "rock" gives the other.
    EXPECT_EQ (panel->statusLabel.getText(), u (u8"Nenhum VS no catálogo ainda."));
    EXPECT_FALSE (panel->buyButton.isVisible());
    EXPECT_FALSE (panel->pageButton.isVisible());

    panel->searchField.setText ("rock");
    click (panel->searchButton);
    EXPECT_EQ (panel->statusLabel.getText(), u (u8"Carregando o catálogo..."));
    ASSERT_TRUE (waitUntilLoaded());
    EXPECT_EQ (panel->statusLabel.getText(), "Nenhum VS encontrado para esta busca.");
    // The last request is the one from the search button; the first came from opening the panel.
    EXPECT_EQ (server.requests().back().target, "/api/app/catalogo?busca=rock");
    EXPECT_EQ (server.requests().back().headers.at ("authorization"), "Bearer T");
}

TEST_F (CatalogPanelTest, ShowsTheFailureMessageOfTheService)
{
    // With no body there is no error text from the service, so the general one for a 503 must
    // appear, and the list stays empty.
    CatalogServer server ([] (const CatalogServer::Request&)
                          { return CatalogServer::Reply { 503, {} }; });
    open (server.base());
    ASSERT_TRUE (waitUntilLoaded());
    EXPECT_EQ (panel->statusLabel.getText(), catalog::serverTroubleText());
    EXPECT_TRUE (panel->getItems().empty());
}

TEST_F (CatalogPanelTest, ReadyItemsSelectTheFirstRowAndDropTheFetchInFlight)
{
    // The answer is held back until releaseDelays, and its id differs from the ones set by hand,
    // so it would be noticed if it replaced them.
    CatalogServer server ([] (const CatalogServer::Request&)
                          { return CatalogServer::Reply { 200, itemsBody ({ R"({"id":"servidor"})" }), 60000 }; });
    open (server.base());
    // Without this wait the items might be set before the request is out, and no fetch would be in
    // flight to drop.
    ASSERT_TRUE (pumpUntil ([&server]
                            { return server.numRequests() == 1; }));

    // The two items take opposite paths: "a" has a contact but no page, "b" a page but no contact.
    // The buy button's caption and the page button's visibility follow from that.
    panel->setItems ({ item ("a", "P", "https://wa.me/5511", {}), item ("b", "Q", {}, "https://loja.example/b") });
    EXPECT_EQ (panel->list.getSelectedRow(), 0);
    EXPECT_FALSE (panel->statusLabel.isVisible());
    EXPECT_EQ (panel->detailsLabel.getText(), "Produtor: P. Depois da compra, ele envia as faixas: importe em Importar pasta.");
    EXPECT_EQ (panel->buyButton.getButtonText(), "Comprar com o produtor (WhatsApp)");
    EXPECT_FALSE (panel->pageButton.isVisible());

    // Lets the late answer go and gives it time to arrive. The two items must still be there
    // afterwards.
    server.releaseDelays();
    pumpFor (500);
    ASSERT_EQ (panel->getItems().size(), 2u);
    EXPECT_EQ (panel->getItems()[0].id, "a");

    panel->list.selectRow (1);
    EXPECT_EQ (panel->buyButton.getButtonText(), "Contatos do produtor");
    EXPECT_TRUE (panel->pageButton.isVisible());
    // Without a contact the buy button falls back on the page, so clicking it for "b" opens the
    // page address. For "a" it opens the contact, giving the order checked below.
    click (panel->buyButton);
    panel->list.selectRow (0);
    click (panel->buyButton);
    pumpFor (20);
    EXPECT_EQ (opened, (juce::StringArray { "https://loja.example/b", "https://wa.me/5511" }));

    // Emptying the list has to undo the selection's effects too: the status text returns and both
    // buttons vanish.
    panel->setItems ({});
    EXPECT_TRUE (panel->statusLabel.isVisible());
    EXPECT_EQ (panel->statusLabel.getText(), u (u8"Nenhum VS no catálogo ainda."));
    EXPECT_FALSE (panel->buyButton.isVisible());
    EXPECT_FALSE (panel->pageButton.isVisible());
}

// Unlike setItems, a new search does not drop the one still running. Both answers are applied, and
// the later arrival replaces the earlier.
TEST_F (CatalogPanelTest, AppliesEveryAnswerInTheOrderItArrives)
{
    // The first search answers last, so its list is the one that stays.
    CatalogServer server ([] (const CatalogServer::Request& r)
                          { return r.target.contains ("lenta") ? CatalogServer::Reply { 200, itemsBody ({ R"({"id":"lenta"})" }), 800 }
                                                               : CatalogServer::Reply { 200, itemsBody ({ R"({"id":"rapida"})" }) }; });
    open (server.base());
    ASSERT_TRUE (waitUntilLoaded());

    panel->searchField.setText ("lenta");
    panel->startSearch();
    // The fetch made on opening is the first request, so a count of 2 means the slow search has
    // reached the server before the quick one starts.
    ASSERT_TRUE (pumpUntil ([&server]
                            { return server.numRequests() == 2; }));
    panel->searchField.setText ("rapida");
    panel->startSearch();

    ASSERT_TRUE (pumpUntil ([this]
                            { return ! panel->getItems().empty() && panel->getItems()[0].id == "rapida"; }));
    // The slow answer comes in after the quick one and takes its place, although the search field
    // now says "rapida".
    ASSERT_TRUE (pumpUntil ([this]
                            { return ! panel->getItems().empty() && panel->getItems()[0].id == "lenta"; }));
}

TEST_F (CatalogPanelTest, ClosingDuringASlowAnswerTouchesNothing)
{
    CatalogServer server ([] (const CatalogServer::Request&)
                          { return CatalogServer::Reply { 200, itemsBody ({ R"({"id":"a"})" }), 60000 }; });
    open (server.base());
    ASSERT_TRUE (pumpUntil ([&server]
                            { return server.numRequests() == 1; }));

    // The panel is destroyed while its job still waits for the server. The answer released next
    // finds no panel, and whatever handles it must notice that.
    panel.reset();
    server.releaseDelays();
    // Waiting for the job to end first ensures that anything it posts is already queued when the
    // loop is run below.
    EXPECT_TRUE (pumpUntil ([]
                            { return catalog::numBackgroundJobs() == 0; }));
    pumpFor (100); // the posted answer, if any, is handled here
}

TEST_F (CatalogPanelTest, OpensOnlyWebAndMailAddresses)
{
    // An empty result means the address is refused. Blanks at the ends are trimmed, and a bare
    // mail address gains "mailto:". File paths, other schemes, a plain phone number and https
    // without a host give nothing; "user@host:/etc" is refused as well, although it contains an @.
    const std::vector<std::pair<const char*, const char*>> cases {
        { "https://wa.me/5511999", "https://wa.me/5511999" },
        { "  http://produtor.example/vs ", "http://produtor.example/vs" },
        { "produtor@example.com", "mailto:produtor@example.com" },
        { "mailto:produtor@example.com", "mailto:produtor@example.com" },
        { "file:///etc/passwd", "" },
        { "/etc/passwd", "" },
        { "javascript:alert(1)", "" },
        { "smb://servidor/share", "" },
        { "user@host:/etc", "" },
        { "5511999999999", "" },
        { "https://", "" },
        { "", "" },
    };

    for (const auto& [given, expected] : cases)
        EXPECT_EQ (CatalogPanel::addressToOpen (given), expected) << given;

    open ({});
    // The contact is present but refused. The buy button must then open nothing at all and must
    // not fall back on the page, as it does when the contact is empty.
    panel->setItems ({ item ("a", "P", "file:///etc/passwd", "https://loja.example/a") });
    click (panel->buyButton);
    pumpFor (20);
    EXPECT_TRUE (opened.isEmpty());
    click (panel->pageButton);
    EXPECT_EQ (opened, juce::StringArray { "https://loja.example/a" });
}

TEST_F (CatalogPanelTest, ShowsTheAddressWhenNothingCanOpenIt)
{
    // Takes the place of the recording opener from SetUp and reports failure. The user must then
    // get the address as the last line of an alert, to copy it by hand.
    common::setDesktopOpener ([] (const juce::String&)
                              { return false; });
    open ({});
    panel->setItems ({ item ("a", "P", "https://wa.me/1", {}) });
    click (panel->buyButton);
    const auto alert = waitForAlert();
    EXPECT_TRUE (alert.message.endsWith ("\nhttps://wa.me/1")) << alert.message;
}

TEST_F (CatalogPanelTest, Snapshot)
{
    open ({});
    // The three items cover a full entry, a title too long for its row with no contact or page,
    // and an entry without a producer whose price is zero.
    auto a = item ("1", u (u8"Estúdio Nordeste"), "https://wa.me/1", "https://loja.example/1");
    a.title = "Asa Branca";
    a.artist = "Luiz Gonzaga";
    a.key = "G";
    a.bpm = 120;
    a.style = u (u8"Baião");
    a.priceCents = 4990;
    auto b = item ("2", "Produtora Sul", {}, {});
    b.title = u (u8"Coração de estudante com um título muito comprido que não cabe na linha do catálogo");
    b.style = "MPB";
    auto c = item ("3", {}, {}, {});
    c.title = "Sem produtor";
    c.priceCents = 0;
    panel->setItems ({ a, b, c });

    const auto image = snapshot (*panel);
    savePng (image, "catalog-panel");
    EXPECT_COLOUR_NEAR (image.getPixelAt (4, 4), Palette::background, 2);
    EXPECT_TRUE (hasColour (paintRow (panel->list, 0, true), Palette::green));
    EXPECT_FALSE (hasColour (paintRow (panel->list, 1), Palette::green));

    panel->setSize (760, 480);
    savePng (snapshot (*panel), "catalog-panel-smallest");
    // At a width of 760 the button must end at 728 or before, which keeps a margin of 32 on the
    // right.
    EXPECT_LE (panel->buyButton.getRight(), 760 - 32);
}

} // namespace
} // namespace tra::test
