/*
    The library screen "Meus VS's": the songs of the library grouped into folders by artist,
    style or show, a search over title, artist and style, and the actions to create, import,
    edit, play and delete a VS, to choose the VS folder and to open the web catalogue.
    The screen keeps no song data: every row is looked up in the library by id.

    Includes: the shared widgets and dialogs, trilhora/audio, trilhora/model. Threads: message
    thread only (chooser results and dialog answers arrive as asynchronous callbacks).
*/
#pragma once

#include "trilhora/ui/AppContext.h"
#include "trilhora/ui/IconButton.h"
#include "trilhora/ui/Screen.h"

#include <memory>
#include <vector>

namespace tra
{

class LibraryScreen : public Screen
{
public:
    struct FolderEntry
    {
        juce::String name;
        int count = 0;
    };

    enum Mode
    {
        byArtist = 0,
        byStyle = 1,
        byShow = 2
    };

    explicit LibraryScreen (AppContext& context);
    ~LibraryScreen() override;

    void refresh() override;
    void paint (juce::Graphics&) override;
    void resized() override;

    /** Folder list of the current mode (keeping the selected folder when it is still there), then applyFilter. */
    void rebuildList();

    /** The song list for the selected folder and the search text; count label and buttons follow. */
    void applyFilter();

    /** The folders the song belongs to in the current mode. */
    juce::StringArray folderNamesOfSong (const Song& song) const;

    /** The library song of the selected row, or null. */
    Song* selectedSong() const;

    /** Selects the grouping (as its button does) and rebuilds the lists. */
    void setMode (int newMode);
    int getMode() const noexcept { return mode; }

    void updateFolderTooltip();

    // Actions of the buttons; the two choosers hand their folder to the functions after them.
    void createSong();
    void editSelectedSong();
    void playSelectedSong();
    void deleteSelectedSong();
    void chooseImportFolder();
    void importFolder (const juce::File& folder);
    void chooseVsFolder();
    void useVsFolder (const juce::File& folder);
    void openCatalog();

    const std::vector<FolderEntry>& getFolders() const noexcept { return folders; }
    const juce::StringArray& getSongIds() const noexcept { return songIds; }
    int getNumCatalogWindows() const noexcept { return (int) catalogWindows.size(); }
    juce::DocumentWindow* getCatalogWindow (int index) const { return catalogWindows[(size_t) index].get(); }

    juce::Label titleLabel, subtitleLabel, sectionLabel, countLabel;
    juce::TextButton artistButton { "Artista / Banda" }, styleButton { "Estilo" }, showButton { "Show" };
    juce::ListBox folderList, songList;
    juce::TextEditor searchField;
    IconButton createButton, importButton, catalogButton, editButton, playButton, deleteButton, folderButton;

private:
    struct FolderModel;
    struct SongModel;
    class CatalogWindow;

    void updateSongButtons();
    void closeCatalogWindow (juce::DocumentWindow* window);

    AppContext& context;
    int mode = byArtist;
    std::vector<FolderEntry> folders;
    juce::StringArray songIds;
    std::unique_ptr<juce::FileChooser> chooser;
    std::unique_ptr<FolderModel> folderModel;
    std::unique_ptr<SongModel> songModel;
    std::vector<std::unique_ptr<juce::DocumentWindow>> catalogWindows;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LibraryScreen)
};

} // namespace tra
