/*
    The show builder "Montar Show": the shows of the library, each a set list of blocks of songs
    with date, venue, notices and thanks, built from the library's repertoire. Every edit goes to
    the library file at once; "Abrir no Palco" hands the show and a position in it to the stage.

    Includes: the shared widgets and dialogs, trilhora/model. Threads: message thread only
    (prompts, questions and the texts dialog answer later on the message thread and look the
    show up again by id).
*/
#pragma once

#include "trilhora/ui/AppContext.h"
#include "trilhora/ui/IconButton.h"
#include "trilhora/ui/Screen.h"

#include <memory>
#include <vector>

namespace tra
{

struct Show;

class ShowBuilderScreen : public Screen
{
public:
    /** One row of the set list: a block's header (songIndex -1) or one song of the block. */
    struct SetlistRow
    {
        int blockIndex = 0;
        int songIndex = -1;

        bool operator== (const SetlistRow& other) const noexcept
        {
            return blockIndex == other.blockIndex && songIndex == other.songIndex;
        }
    };

    explicit ShowBuilderScreen (AppContext& context);
    ~ShowBuilderScreen() override;

    void refresh() override;
    void paint (juce::Graphics&) override;
    void resized() override;

    /** The library's first show with the selected id, or null. */
    Show* selectedShow() const;
    const juce::String& getSelectedShowId() const noexcept { return selectedShowId; }

    void selectShowAt (int row);
    void updateShowDetails();
    void updateTextsButton();
    void updateSetlistButtons();
    void filterRepertoire();
    void selectSetlistRow (int blockIndex, int songIndex);
    int targetBlockIndex() const;

    // Actions of the buttons
    void newShow();
    void renameShow();
    void deleteShow();
    void editTexts();
    void newBlock();
    void renameSelectedBlock();
    void moveSelected (int step);
    void removeSelected();
    void addSelectedSongToBlock();
    void openOnStage();

    /** Saves the library, then shows it again keeping the set-list row. */
    void saveLibrary();

    /** The position in the show's song list that "Abrir no Palco" starts at for the selected row. */
    int stageStartIndex() const;

    const std::vector<SetlistRow>& getSetlistRows() const noexcept { return setlistRows; }
    const juce::StringArray& getRepertoireIds() const noexcept { return repertoireIds; }

    juce::Label showsLabel, nameLabel, summaryLabel, dateCaption, venueCaption, singerCaption, hintLabel, repertoireLabel;
    juce::ListBox showsList, setlist, repertoireList;
    IconButton newShowButton, renameShowButton, deleteShowButton;
    juce::TextEditor dateEditor, venueEditor, repertoireSearch;
    juce::TextButton textsButton;
    IconButton blockButton, renameBlockButton, upButton, downButton, removeButton, openButton, addButton;

private:
    struct ShowsModel;
    struct SetlistModel;
    struct RepertoireModel;

    bool isValidSetlistRow (int row) const noexcept { return row >= 0 && row < (int) setlistRows.size(); }
    void commitDate();
    void commitVenue();

    AppContext& context;
    juce::String selectedShowId;
    std::vector<SetlistRow> setlistRows;
    juce::StringArray repertoireIds;
    juce::Rectangle<int> showsPanel, setlistPanel, repertoirePanel;
    std::unique_ptr<ShowsModel> showsModel;
    std::unique_ptr<SetlistModel> setlistModel;
    std::unique_ptr<RepertoireModel> repertoireModel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ShowBuilderScreen)
};

} // namespace tra
