/*
    The library screen "Meus VS's": the songs of the library with the actions to create, edit and
    play one. This form carries the list and the requests to the main component; folders,
    filters, import and deletion join it later.

    Includes: the app's widgets, trilhora/model. Threads: message thread only.
*/
#pragma once

#include "trilhora/ui/AppContext.h"
#include "trilhora/ui/Screen.h"

namespace tra
{

class LibraryScreen : public Screen, private juce::ListBoxModel
{
public:
    explicit LibraryScreen (AppContext* context);
    ~LibraryScreen() override;

    void refresh() override;
    void paint (juce::Graphics&) override;
    void resized() override;

    /** Id of the selected song; empty when none. */
    juce::String getSelectedSongId() const;

    juce::ListBox& getList() noexcept { return list; }
    juce::TextButton newButton { "Novo VS" }, editButton { "Editar" }, playButton { "Tocar no Palco" };

private:
    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
    void listBoxItemDoubleClicked (int row, const juce::MouseEvent&) override;

    AppContext& context;
    juce::Label headingLabel, emptyLabel;
    juce::ListBox list;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LibraryScreen)
};

} // namespace tra
