/*
    The web catalogue of VS packages, shown in a window of its own from "Meus VS's": a search,
    the offers with their prices, and buttons that open the producer's contact or the VS's page
    in the web browser. Buying happens outside the program.

    Each search runs on a background job of its own; its answer comes back as a posted message and
    is applied only while the panel's still-wanted flag is set. Answers are applied in the order
    they arrive; only setItems and the destructor drop the ones still on their way.

    Includes: the shared widgets, the catalogue client. Threads: message thread only.
*/
#pragma once

#include "trilhora/library/CatalogClient.h"
#include "trilhora/ui/AppContext.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <memory>
#include <vector>

namespace tra
{

class CatalogPanel : public juce::Component, private juce::ListBoxModel
{
public:
    explicit CatalogPanel (AppContext& context);
    ~CatalogPanel() override;

    static constexpr int defaultWidth = 980;
    static constexpr int defaultHeight = 640;

    /** Starts a fetch for the current search text (an earlier one still in flight is kept). */
    void startSearch();

    /** Shows a fetch's answer (message thread). */
    void applyResult (const CatalogResult& result);

    /** Shows these items instead of any fetch; fetches in flight are dropped when they return. */
    void setItems (std::vector<CatalogItem> newItems);

    /** The item of the selected row, or null. */
    const CatalogItem* selectedItem() const;

    void updateTexts();

    /** Opens the selected item's contact, or its page when it has no contact. */
    void openProducerContact();
    void openSelectedPage();

    /** Opens an address of the catalogue in the browser: "@" without ":" becomes "mailto:", and
        only http, https and mailto addresses are opened. False when nothing was opened. */
    static bool openAddress (const juce::String& address);

    /** The address openAddress would hand to the desktop, or empty when it refuses it. */
    static juce::String addressToOpen (const juce::String& address);

    bool isLoading() const noexcept { return loading; }
    const juce::String& getMessage() const noexcept { return message; }
    const std::vector<CatalogItem>& getItems() const noexcept { return items; }

    void paint (juce::Graphics&) override;
    void resized() override;

    juce::Label titleLabel, subtitleLabel, statusLabel, detailsLabel;
    juce::TextEditor searchField;
    juce::TextButton searchButton { "Buscar" }, buyButton, pageButton { "Ver no site" };
    juce::ListBox list { "catalogo" };

private:
    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
    void selectedRowsChanged (int lastRowSelected) override;
    void listBoxItemDoubleClicked (int row, const juce::MouseEvent&) override;

    AppContext& context;
    std::vector<CatalogItem> items;
    bool loading = false;
    juce::String message;
    std::shared_ptr<std::atomic<bool>> stillWanted;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CatalogPanel)
};

} // namespace tra
