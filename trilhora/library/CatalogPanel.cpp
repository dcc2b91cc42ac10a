/*
 * Shows the catalogue as a searchable list and opens the producer's contact or web page for the
 * selected row. A search runs fetchCatalog on a background thread, and its result is posted back
 * to the message thread, where applyResult replaces the items and refreshes the view. The list
 * draws its rows from the same items vector, so every change to it is followed by updateContent.
 * Visibility and captions are set in updateTexts, and resized then places the buttons accordingly.
 * The shared stillWanted flag lets a late result find out that the panel is gone or has moved on.
 */
#include "trilhora/library/CatalogPanel.h"
#include "trilhora/model/Helpers.h"

#include "common/platform/DesktopOpen.h"
#include "trilhora/ui/Dialogs.h"
#include "trilhora/ui/FontShim.h"
#include "trilhora/ui/Palette.h"
#include "trilhora/ui/TraLookAndFeel.h"

namespace tra
{

namespace
{
const juce::Colour rowSelectedFill { 0x477c5cff };
const juce::Colour askPriceBadge { 0x298b94a8 };
const juce::Colour priceBadge { 0x2922c55e };

// Empty parts are skipped so that no separator is doubled or left at an end: "A", "" and "B" give
// A and B with one separator between them.
juce::String joinPresent (const juce::StringArray& parts, const juce::String& separator)
{
    juce::StringArray present;

    for (const auto& part : parts)
        if (part.isNotEmpty())
            present.add (part);

    return present.joinIntoString (separator);
}
} // namespace

CatalogPanel::CatalogPanel (AppContext& c) :
    context (c),
    stillWanted (std::make_shared<std::atomic<bool>> (true))
{
    setLabelFont (titleLabel, 24.0f, 1, Palette::text, juce::Justification::centredLeft);
    titleLabel.setText (utf8 (u8"Catálogo de VS"), juce::dontSendNotification);
    setLabelFont (subtitleLabel, 13.5f, 0, Palette::textMuted, juce::Justification::topLeft);
    subtitleLabel.setText (utf8 (u8"VS dos produtores. A compra é direto com o produtor (WhatsApp): ele envia as faixas em "
                                 u8"WAV ou MP3 e você importa em Meus VS's → Importar pasta."),
                           juce::dontSendNotification);
    addAndMakeVisible (titleLabel);
    addAndMakeVisible (subtitleLabel);

    searchField.setFont (makeFont (16.0f));
    searchField.setIndents (12, 9);
    searchField.setTextToShowWhenEmpty (utf8 (u8"Buscar música, intérprete, estilo ou produtor..."), Palette::textMuted);
    searchField.onReturnKey = [this]
    { startSearch(); };
    addAndMakeVisible (searchField);

    searchButton.onClick = [this]
    { startSearch(); };
    addAndMakeVisible (searchButton);

    list.setRowHeight (64);
    list.setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    list.setModel (this);
    addAndMakeVisible (list);

    setLabelFont (statusLabel, 15.0f, 0, Palette::textMuted, juce::Justification::centred);
    // Added hidden, as are the two buttons below; updateTexts decides when each one shows.
    addChildComponent (statusLabel);
    setLabelFont (detailsLabel, 13.0f, 0, Palette::textMuted, juce::Justification::centredLeft);
    addAndMakeVisible (detailsLabel);

    buyButton.setColour (juce::TextButton::buttonColourId, Palette::green.withAlpha ((juce::uint8) 0xcc));
    buyButton.onClick = [this]
    { openProducerContact(); };
    addChildComponent (buyButton);
    pageButton.onClick = [this]
    { openSelectedPage(); };
    addChildComponent (pageButton);

    setSize (defaultWidth, defaultHeight);
    // Comes last because it already updates the list, the labels and the buttons set up above. The
    // panel thus opens in its loading state.
    startSearch();
}

// Lowering the flag makes results still to be delivered skip this panel. Both this and the posted
// callbacks run on the message thread, so the panel cannot vanish between their check and their
// use of it. The list is a member and outlives this body, so it must lose its model first.
CatalogPanel::~CatalogPanel()
{
    stillWanted->store (false);
    list.setModel (nullptr);
}

//==============================================================================
void CatalogPanel::startSearch()
{
    // The old rows go at once and loading takes precedence in updateTexts, so the status label
    // shows the loading text until a result arrives.
    loading = true;
    message.clear();
    items.clear();
    list.updateContent();
    updateTexts();
    repaint();

    // Everything the job needs is copied here, on the message thread, so the worker reads neither
    // the panel nor the context. The shared pointer keeps the flag alive after the panel is
    // deleted.
    const auto wanted = stillWanted;
    // Without an address provider the base is empty, and fetchCatalog then reports no connection
    // without making a request.
    const auto base = context.apiBaseUrl ? context.apiBaseUrl() : juce::String();
    const auto token = context.catalogToken;
    const auto text = searchField.getText();
    auto* panel = this;

    catalog::runInBackground ([wanted, panel, base, token, text] (catalog::Cancellation& cancellation)
                              {
                                  auto result = fetchCatalog (base, token, text, &cancellation);

                                  // A cancelled job posts nothing, since its failure result is not
                                  // meant for the user.
                                  if (cancellation.isCancelled())
                                      return;

                                  juce::MessageManager::callAsync ([wanted, panel, result = std::move (result)]
                                                                   {
                                                                       // The raw panel pointer may dangle by now, so the
                                                                       // flag has to be read before it is used.
                                                                       if (wanted->load())
                                                                           panel->applyResult (result);
                                                                   }); });
}

// Items and message are set before updateContent, because that asks getNumRows and may call
// selectedRowsChanged, which reads both. A failed request carries no items, so its message appears
// in the place of the list.
void CatalogPanel::applyResult (const CatalogResult& result)
{
    loading = false;
    items = result.items;
    message = result.ok ? juce::String() : result.message;
    list.updateContent();
    list.repaint();

    if (! items.empty())
        list.selectRow (0);

    // Called explicitly because selecting a row that is already selected, or having no rows at
    // all, brings no selection callback.
    updateTexts();
    resized();
}

void CatalogPanel::setItems (std::vector<CatalogItem> newItems)
{
    // Requests in flight hold the old flag, so their results are dropped and cannot overwrite the
    // items given here. The fresh flag lets later searches deliver again.
    stillWanted->store (false);
    stillWanted = std::make_shared<std::atomic<bool>> (true);
    loading = false;
    message.clear();
    items = std::move (newItems);
    list.updateContent();
    list.repaint();

    if (! items.empty())
        list.selectRow (0);

    updateTexts();
    resized();
}

// The pointer goes into the items vector and is valid until that vector changes, so it must not be
// kept. The range check covers both no selection (-1) and a row left over from a longer list.
const CatalogItem* CatalogPanel::selectedItem() const
{
    const auto row = list.getSelectedRow();
    return row >= 0 && row < (int) items.size() ? &items[(size_t) row] : nullptr;
}

// Needs items, loading and message to be up to date. Callers that may change the page button's
// visibility follow it with resized, because the layout depends on that.
void CatalogPanel::updateTexts()
{
    const auto* item = selectedItem();

    buyButton.setVisible (item != nullptr);
    // The caption follows what openProducerContact will do: with no contact given, the button
    // opens the item's page.
    buyButton.setButtonText (item != nullptr && item->contact.isNotEmpty() ? "Comprar com o produtor (WhatsApp)"
                                                                           : "Contatos do produtor");
    pageButton.setVisible (item != nullptr && item->page.isNotEmpty());

    statusLabel.setVisible (items.empty());

    // The order matters: loading hides an older message, and a failure must not be reported as an
    // empty search. Only then does the search text choose between "nothing found" and "nothing
    // yet".
    if (loading)
        statusLabel.setText (utf8 (u8"Carregando o catálogo..."), juce::dontSendNotification);
    else if (message.isNotEmpty())
        statusLabel.setText (message, juce::dontSendNotification);
    else if (searchField.getText().trim().isNotEmpty())
        statusLabel.setText ("Nenhum VS encontrado para esta busca.", juce::dontSendNotification);
    else
        statusLabel.setText (utf8 (u8"Nenhum VS no catálogo ainda."), juce::dontSendNotification);

    detailsLabel.setText (item != nullptr ? "Produtor: " + item->producer + utf8 (u8". Depois da compra, ele envia as faixas: importe em Importar pasta.")
                                          : juce::String(),
                          juce::dontSendNotification);
}

//==============================================================================
juce::String CatalogPanel::addressToOpen (const juce::String& address)
{
    // The address comes from the service's answer, so just three schemes are let through to the
    // desktop; other text, such as a "file:" address, gives an empty string.
    auto text = address.trim();

    // A bare mail address gets its scheme: "a@b" becomes "mailto:a@b". Text with a colon is left
    // alone, as it may already have one.
    if (text.containsChar ('@') && ! text.containsChar (':'))
        text = "mailto:" + text;

    for (const auto* scheme : { "https://", "http://", "mailto:" })
        if (text.startsWithIgnoreCase (scheme) && text.length() > (int) strlen (scheme))
            return text;

    return {};
}

// Returns false without a message for an address that addressToOpen refuses, which includes an
// empty one. The box below appears just when the desktop fails to open an accepted address.
bool CatalogPanel::openAddress (const juce::String& address)
{
    const auto target = addressToOpen (address);

    if (target.isEmpty())
        return false;

    if (common::openInDesktop (target))
        return true;

    // Nothing on this desktop could open it: the address is shown so it can be copied.
    showMessageBox (utf8 (u8"Catálogo de VS"),
                    utf8 (u8"Não foi possível abrir o navegador. Abra este endereço:\n") + target);
    return false;
}

void CatalogPanel::openProducerContact()
{
    if (const auto* item = selectedItem())
        openAddress (item->contact.isNotEmpty() ? item->contact : item->page);
}

void CatalogPanel::openSelectedPage()
{
    if (const auto* item = selectedItem())
        openAddress (item->page);
}

//==============================================================================
int CatalogPanel::getNumRows()
{
    return (int) items.size();
}

void CatalogPanel::paintListBoxItem (int row, juce::Graphics& g, int w, int h, bool selected)
{
    if (row < 0 || row >= (int) items.size())
        return;

    const auto& item = items[(size_t) row];
    // The fill is inset by 4 pixels at the sides and 3 above and below, which leaves gaps between
    // rows. Negative sizes are held at 0 for a very small list.
    const juce::Rectangle<float> background (4.0f, 3.0f, (float) juce::jmax (0, w - 8), (float) juce::jmax (0, h - 6));
    g.setColour (selected ? rowSelectedFill : Palette::control);
    g.fillRoundedRectangle (background, 10.0f);

    // Splits the width into lead, text and price column. A row 600 wide gives a lead of 16, text
    // from x = 20 with a width of 376, and a price column of 200 from x = 396. In a narrow row the
    // price column is served first and the text gets what remains.
    const auto lead = juce::jmin (w - 8, 16);
    const auto x1 = 4 + lead;
    const auto rest = juce::jmax (0, w - 8 - lead);
    const auto pw = juce::jmin (rest, 200);
    const auto tw = rest - pw;

    const auto askPrice = item.priceCents < 0;
    const auto priceColumn = juce::Rectangle<float> ((float) (x1 + tw), background.getY(), (float) pw, background.getHeight());
    const auto badge = juce::Rectangle<float> (176.0f, 28.0f).withCentre (priceColumn.getCentre());
    g.setColour (askPrice ? askPriceBadge : priceBadge);
    g.fillRoundedRectangle (badge, 14.0f);
    g.setColour (askPrice ? Palette::textMuted : Palette::green);
    g.setFont (makeFont (askPrice ? 12.0f : 14.0f, juce::Font::bold));
    g.drawText (formatCatalogPrice (item.priceCents), badge, juce::Justification::centred, true);

    // The line where title and second line meet. For a height of 64 it is 34: the title is
    // bottom-aligned in y 9 to 37 and the second line starts at 39 with a height of 22, ending at
    // 61 with the fill.
    const auto m = juce::jmin (h - 6, h / 2 + 2);
    g.setColour (Palette::text);
    g.setFont (makeFont (17.0f, juce::Font::bold));
    g.drawText (item.title, x1, 9, tw, m - 6, juce::Justification::bottomLeft, true);

    // A missing tempo is stored as 0 and is left out here, like the empty texts.
    const auto second = joinPresent ({ item.artist,
                                       item.key.isNotEmpty() ? "Tom " + item.key : juce::String(),
                                       item.bpm > 0 ? juce::String (item.bpm) + " BPM" : juce::String(),
                                       item.style,
                                       item.producer.isNotEmpty() ? "Produtor: " + item.producer : juce::String() },
                                     utf8 (u8"   ·   "));
    g.setColour (Palette::textMuted);
    g.setFont (makeFont (13.0f));
    g.drawText (second, x1, m + 5, tw, h - 6 - m - 2, juce::Justification::topLeft, true);
}

void CatalogPanel::selectedRowsChanged (int)
{
    updateTexts();
    resized(); // "Ver no site" comes and goes with the selected item
}

void CatalogPanel::listBoxItemDoubleClicked (int row, const juce::MouseEvent&)
{
    // openProducerContact works on the selection, so the clicked row has to be selected first.
    list.selectRow (row);
    openProducerContact();
}

//==============================================================================
void CatalogPanel::paint (juce::Graphics& g)
{
    g.fillAll (Palette::background);
    drawPanel (g, juce::Rectangle<float> (12.0f, 12.0f, (float) juce::jmax (0, getWidth() - 24), (float) juce::jmax (0, getHeight() - 24)), Palette::panel, 12.0f);
}

// Cuts strips off one rectangle, so the order of the calls is the layout. At 800 by 600 the area
// starts as 736 by 552, the search row lies at y 106 to 146, the list at 156 to 524 and the bottom
// row at 534 to 576.
void CatalogPanel::resized()
{
    juce::Rectangle<int> area (32, 24, juce::jmax (0, getWidth() - 64), juce::jmax (0, getHeight() - 48));
    titleLabel.setBounds (area.removeFromTop (34));
    subtitleLabel.setBounds (area.removeFromTop (40));
    area.removeFromTop (8);

    auto searchRow = area.removeFromTop (40);
    searchButton.setBounds (searchRow.removeFromRight (110));
    searchRow.removeFromRight (8);
    searchField.setBounds (searchRow);
    area.removeFromTop (10);

    auto bottom = area.removeFromBottom (42);
    buyButton.setBounds (bottom.removeFromRight (300));
    bottom.removeFromRight (8);

    // A hidden page button gives its 138 pixels to the details text: at a panel width of 800 that
    // text gets 428 instead of 290.
    if (pageButton.isVisible())
    {
        pageButton.setBounds (bottom.removeFromRight (130));
        bottom.removeFromRight (8);
    }

    detailsLabel.setBounds (bottom);
    area.removeFromBottom (10);
    list.setBounds (area);
    // Shares the list's bounds, which works because updateTexts shows the label just when there
    // are no rows.
    statusLabel.setBounds (area);
}

} // namespace tra
