/*
 * Builds and edits shows from the song library: a list of shows, the set list of the chosen show,
 * and a searchable repertoire to draw songs from. The chosen show is held as an id and looked up
 * on use, while setlistRows flattens its blocks and songs into rows that the set list paints and
 * the actions read. An edit changes the show in the library, then calls saveLibrary, which saves,
 * rebuilds the rows and restores the selection by row number. An action that wants another row
 * selected does so after saveLibrary. Dialog answers arrive later, so their callbacks check that
 * the screen still exists and find the show again.
 */
#include "trilhora/library/ShowBuilderScreen.h"

#include "trilhora/library/LibraryHelpers.h"
#include "trilhora/model/Helpers.h"
#include "trilhora/model/Library.h"
#include "trilhora/ui/Dialogs.h"
#include "trilhora/ui/FontShim.h"
#include "trilhora/ui/Palette.h"
#include "trilhora/ui/TextsDialog.h"
#include "trilhora/ui/TraLookAndFeel.h"
#include "trilhora/ui/UpperCaseFilter.h"

#include <algorithm>

namespace tra
{

namespace
{
// The three selection fills share one violet and differ only in alpha: 0x59 is about 35 percent
// for shows, 0x73 about 45 for block headers and 0x4c about 30 for songs.
const juce::Colour showSelectedFill { 0x597c5cff };
const juce::Colour headerSelectedFill { 0x737c5cff };
const juce::Colour rowSelectedFill { 0x4c7c5cff };

juce::String saveTitle()
{
    return "Montar Show";
}

juce::String musicasText (int count)
{
    return juce::String (count) + utf8 (u8" músicas");
}

// Gives the block a fresh id and no songs. The name is only a display text, so two blocks may
// carry the same one; the actions here address blocks by index.
ShowBlock makeBlock (const juce::String& name)
{
    ShowBlock block;
    block.id = createUniqueId();
    block.name = name;
    return block;
}

/** The rectangle inset by dx and dy, never with a negative size. */
juce::Rectangle<int> inset (juce::Rectangle<int> r, int dx, int dy)
{
    return { r.getX() + dx, r.getY() + dy, juce::jmax (0, r.getWidth() - 2 * dx), juce::jmax (0, r.getHeight() - 2 * dy) };
}

void styleEditor (juce::TextEditor& editor, int leftIndent, int topIndent, const juce::String& placeholder)
{
    editor.setFont (makeFont (15.0f));
    editor.setIndents (leftIndent, topIndent);
    editor.setTextToShowWhenEmpty (placeholder, Palette::textMuted);
}
} // namespace

//==============================================================================
struct ShowBuilderScreen::ShowsModel : public juce::ListBoxModel
{
    explicit ShowsModel (ShowBuilderScreen& s) :
        screen (s) {}

    // Reads the count straight from the library, so the list box must get updateContent after
    // shows are added or erased. Without a library the list is empty.
    int getNumRows() override { return screen.context.library != nullptr ? (int) screen.context.library->shows.size() : 0; }

    void paintListBoxItem (int row, juce::Graphics& g, int w, int h, bool selected) override
    {
        // Besides the range, this check covers a missing library, since getNumRows is then 0 and
        // no row passes it.
        if (row < 0 || row >= getNumRows())
            return;

        const auto& show = screen.context.library->shows[(size_t) row];
        g.setColour (selected ? showSelectedFill : Palette::control);
        g.fillRoundedRectangle (4.0f, 3.0f, (float) (w - 8), (float) (h - 6), 8.0f);

        // Splits the height left after 9 pixels above and below into two text lines. With the row
        // height of 54, t is 36: the name takes y 9 to 27 and the date line y 27 to 45.
        const auto t = h - 18;
        g.setFont (makeFont (15.0f, juce::Font::bold));
        g.setColour (Palette::text);
        g.drawText (show.name, 16, 9, w - 32, t / 2, juce::Justification::bottomLeft, true);

        // The separator belongs to the date, so a show without one starts directly with its song
        // count.
        auto line = show.date.isNotEmpty() ? show.date + "  |  " : juce::String();
        line << musicasText (show.countSongs());
        g.setFont (makeFont (12.5f));
        g.setColour (Palette::textMuted);
        g.drawText (line, 16, t / 2 + 9, w - 32, t - t / 2, juce::Justification::topLeft, true);
    }

    // Also fires with row -1 when the selection is cleared; selectShowAt then leaves the id as it
    // is and only redraws the details.
    void selectedRowsChanged (int row) override { screen.selectShowAt (row); }

    ShowBuilderScreen& screen;
};

// Paints two kinds of row from one flat list: an entry with songIndex below 0 is a block header,
// the others are songs of the block at blockIndex.
struct ShowBuilderScreen::SetlistModel : public juce::ListBoxModel
{
    explicit SetlistModel (ShowBuilderScreen& s) :
        screen (s) {}

    int getNumRows() override { return (int) screen.setlistRows.size(); }

    void paintListBoxItem (int row, juce::Graphics& g, int w, int h, bool selected) override
    {
        // A show that was found implies a library, because selectedShow returns null without one.
        // That is why the library is dereferenced below with no check of its own.
        auto* show = screen.selectedShow();

        if (show == nullptr || ! screen.isValidSetlistRow (row))
            return;

        const auto entry = screen.setlistRows[(size_t) row];

        // setlistRows is a snapshot taken by updateShowDetails, while the blocks are read live.
        // The index checks here and for the song cover a repaint that comes while the two differ.
        if (entry.blockIndex >= (int) show->blocks.size())
            return;

        const auto& block = show->blocks[(size_t) entry.blockIndex];
        auto& library = *screen.context.library;

        if (entry.songIndex < 0)
        {
            g.setColour (selected ? headerSelectedFill : Palette::raised);
            g.fillRoundedRectangle (4.0f, 2.0f, (float) (w - 8), (float) (h - 4), 8.0f);
            g.setFont (makeFont (15.0f, juce::Font::bold));
            g.setColour (Palette::cyan);
            g.drawText (block.name, 18, 2, w - 36, h - 4, juce::Justification::centredLeft, true);

            auto info = musicasText (block.songs.size());
            const auto duration = libraryui::totalDuration (library, block.songs);

            // A total of 0 means there is no duration to show, so the header gives just the song
            // count.
            if (duration > 0.0)
                info << "  |  " << formatMinutesSeconds (duration);

            g.setFont (makeFont (12.5f));
            g.setColour (Palette::textMuted);
            g.drawText (info, 18, 2, w - 36, h - 4, juce::Justification::centredRight, true);
            return;
        }

        if (entry.songIndex >= block.songs.size())
            return;

        if (selected)
        {
            g.setColour (rowSelectedFill);
            g.fillRoundedRectangle (4.0f, 2.0f, (float) (w - 8), (float) (h - 4), 8.0f);
        }

        // The number column starts at x 30 in a row at least 34 wide, and further left in a
        // narrower one. It is 30 wide with a gap of 4, which puts the title at x 64.
        const auto x = 4 + juce::jmin (w - 8, 26);
        g.setFont (makeFont (13.0f, juce::Font::bold));
        g.setColour (Palette::textMuted);
        // Positions count from 1 within their block and are padded to two digits, so songIndex 0
        // shows as 01 and the numbering starts again under each header.
        g.drawText (juce::String (entry.songIndex + 1).paddedLeft ('0', 2), x, 0, 30, h, juce::Justification::centredLeft, false);

        const auto textX = x + 30 + 4;
        const auto* song = library.findSong (block.songs[entry.songIndex]);

        // The show stores song ids, so an entry can outlive its song in the library. It stays
        // visible in red and can still be selected, moved or removed.
        if (song == nullptr)
        {
            g.setFont (makeFont (15.5f, juce::Font::bold));
            g.setColour (Palette::red);
            g.drawText (utf8 (u8"(música removida)"), textX, 0, juce::jmax (0, w - textX), h, juce::Justification::centredLeft, true);
            return;
        }

        // Shares out the width from the right: up to 220 for tempo, time signature and duration,
        // the rest for title and artist. In a row 506 wide, rest is 442, c is 220 and rightX is
        // 282.
        const auto rest = juce::jmax (0, w - 4 - (x + 30));
        const auto c = juce::jmin (rest, 220);
        const auto rightX = w - 4 - c;
        auto meta = libraryui::formatBpm (song->bpm) + " BPM   " + song->getTimeSignatureText();

        if (song->durationSec > 0.0)
            meta << "   " << formatMinutesSeconds (song->durationSec);

        // No colour is set here: the text uses the muted one still active from the position
        // number. A colour change placed between the two would show in this text.
        g.setFont (makeFont (13.5f));
        g.drawText (meta, rightX, 0, juce::jmax (0, c - 10), h, juce::Justification::centredRight, true);

        // The title gets half of the free space plus 60, but no more than all of it, and the
        // artist what remains after a gap of 4. For rightX 282 and textX 64, space is 218, the
        // title gets 169 and the artist 45.
        const auto space = juce::jmax (0, rightX - textX);
        const auto titleWidth = juce::jmin (space, space / 2 + 60);
        g.setFont (makeFont (15.5f, juce::Font::bold));
        g.setColour (Palette::text);
        g.drawText (song->title, textX, 0, titleWidth, h, juce::Justification::centredLeft, true);
        g.setFont (makeFont (13.5f));
        g.setColour (Palette::textMuted);
        g.drawText (song->artist, textX + titleWidth + 4, 0, juce::jmax (0, space - titleWidth - 4), h, juce::Justification::centredLeft, true);
    }

    void selectedRowsChanged (int) override { screen.updateSetlistButtons(); }

    void listBoxItemDoubleClicked (int row, const juce::MouseEvent&) override
    {
        // Only a header reacts to the double click, although the rename button also works from a
        // song row and then renames the block that holds it.
        if (screen.isValidSetlistRow (row) && screen.setlistRows[(size_t) row].songIndex < 0)
            screen.renameSelectedBlock();
    }

    ShowBuilderScreen& screen;
};

// Lists the library songs that pass the search. It holds ids rather than songs, so each paint
// looks the song up and draws nothing for an id that is no longer found.
struct ShowBuilderScreen::RepertoireModel : public juce::ListBoxModel
{
    explicit RepertoireModel (ShowBuilderScreen& s) :
        screen (s) {}

    int getNumRows() override { return screen.repertoireIds.size(); }

    void paintListBoxItem (int row, juce::Graphics& g, int w, int h, bool selected) override
    {
        if (row < 0 || row >= getNumRows() || screen.context.library == nullptr)
            return;

        const auto* song = screen.context.library->findSong (screen.repertoireIds[row]);

        if (song == nullptr)
            return;

        g.setColour (selected ? rowSelectedFill : Palette::control);
        g.fillRoundedRectangle (4.0f, 2.0f, (float) (w - 8), (float) (h - 4), 8.0f);

        const auto t = h - 12;
        g.setFont (makeFont (14.5f, juce::Font::bold));
        g.setColour (Palette::text);
        g.drawText (song->title, 16, 6, w - 32, t / 2, juce::Justification::bottomLeft, true);
        g.setFont (makeFont (12.5f));
        g.setColour (Palette::textMuted);
        g.drawText (song->artist + "   " + libraryui::formatBpm (song->bpm) + " BPM", 16, t / 2 + 6, w - 32, t - t / 2, juce::Justification::topLeft, true);
    }

    void selectedRowsChanged (int) override { screen.updateSetlistButtons(); }

    // The row argument can be ignored because the first click has already selected the row, and
    // the action reads the list's selection.
    void listBoxItemDoubleClicked (int, const juce::MouseEvent&) override { screen.addSelectedSongToBlock(); }

    ShowBuilderScreen& screen;
};

//==============================================================================
ShowBuilderScreen::ShowBuilderScreen (AppContext& c) :
    newShowButton (IconButton::add, Palette::accent, {}),
    renameShowButton (IconButton::edit, Palette::control, "Renomear show"),
    deleteShowButton (IconButton::remove, Palette::control, "Excluir show"),
    blockButton (IconButton::add, Palette::control, "Adicionar bloco ao show"),
    renameBlockButton (IconButton::edit, Palette::control, {}),
    upButton (IconButton::up, Palette::control, "Mover para cima"),
    downButton (IconButton::down, Palette::control, "Mover para baixo"),
    removeButton (IconButton::remove, Palette::control, "Remover do show"),
    openButton (IconButton::play, Palette::green.withAlpha (0.85f), {}),
    addButton (IconButton::back, Palette::accent, utf8 (u8"Adiciona a música selecionada ao bloco selecionado (ou duplo clique na música)")),
    context (c),
    showsModel (std::make_unique<ShowsModel> (*this)),
    setlistModel (std::make_unique<SetlistModel> (*this)),
    repertoireModel (std::make_unique<RepertoireModel> (*this))
{
    // Shared setup for the small headings, which differ only in text and height. Adding the label
    // here means that callers need no addAndMakeVisible of their own.
    auto caption = [this] (juce::Label& label, const juce::String& text, float height)
    {
        setLabelFont (label, height, 1, Palette::textMuted, juce::Justification::centredLeft);
        label.setText (text, juce::dontSendNotification);
        addAndMakeVisible (label);
    };

    caption (showsLabel, "MEUS SHOWS", 13.0f);

    showsList.setRowHeight (54);
    showsList.setModel (showsModel.get());
    addAndMakeVisible (showsList);

    newShowButton.setLabel ("Novo show");
    newShowButton.onClick = [this]
    { newShow(); };
    renameShowButton.onClick = [this]
    { renameShow(); };
    deleteShowButton.onClick = [this]
    { deleteShow(); };

    for (auto* button : { &newShowButton, &renameShowButton, &deleteShowButton })
        addAndMakeVisible (*button);

    setLabelFont (nameLabel, 26.0f, 1, Palette::text, juce::Justification::centredLeft);
    addAndMakeVisible (nameLabel);
    setLabelFont (summaryLabel, 14.0f, 0, Palette::textMuted, juce::Justification::centredLeft);
    addAndMakeVisible (summaryLabel);
    caption (dateCaption, "DATA", 12.0f);
    caption (venueCaption, "LOCAL", 12.0f);

    styleEditor (dateEditor, 10, 7, "dd/mm/aaaa");
    styleEditor (venueEditor, 10, 7, "Casa de show / cidade");
    installUpperCaseFilter (venueEditor, 0);
    // Return and loss of focus both commit, for the date as for the venue. Typing alone saves
    // nothing, so the library is not written at every key.
    dateEditor.onReturnKey = [this]
    { commitDate(); };
    dateEditor.onFocusLost = [this]
    { commitDate(); };
    venueEditor.onReturnKey = [this]
    { commitVenue(); };
    venueEditor.onFocusLost = [this]
    { commitVenue(); };
    addAndMakeVisible (dateEditor);
    addAndMakeVisible (venueEditor);

    caption (singerCaption, "TELA DO VOCALISTA", 12.0f);
    textsButton.setButtonText ("Avisos e agradecimentos...");
    textsButton.setTooltip (utf8 (u8"Avisos para o público e agradecimentos que o vocalista lê durante o show"));
    textsButton.onClick = [this]
    { editTexts(); };
    addAndMakeVisible (textsButton);

    setlist.setRowHeight (46);
    setlist.setModel (setlistModel.get());
    addAndMakeVisible (setlist);

    blockButton.setLabel ("Bloco");
    renameBlockButton.setLabel ("Renomear bloco");
    openButton.setLabel ("Abrir no Palco");
    blockButton.onClick = [this]
    { newBlock(); };
    renameBlockButton.onClick = [this]
    { renameSelectedBlock(); };
    upButton.onClick = [this]
    { moveSelected (-1); };
    downButton.onClick = [this]
    { moveSelected (1); };
    removeButton.onClick = [this]
    { removeSelected(); };
    openButton.onClick = [this]
    { openOnStage(); };

    for (auto* button : { &blockButton, &renameBlockButton, &upButton, &downButton, &removeButton, &openButton })
        addAndMakeVisible (*button);

    setLabelFont (hintLabel, 16.0f, 0, Palette::textMuted, juce::Justification::centred);
    hintLabel.setText (utf8 (u8"Crie um show em \"Novo show\" e adicione músicas do repertório."), juce::dontSendNotification);
    // Added without being made visible: updateShowDetails shows it only while no show is selected,
    // as it occupies the same area as the set list.
    addChildComponent (hintLabel);

    caption (repertoireLabel, utf8 (u8"REPERTÓRIO (biblioteca)"), 13.0f);
    repertoireSearch.setFont (makeFont (15.0f));
    repertoireSearch.setIndents (10, 8);
    repertoireSearch.setTextToShowWhenEmpty (utf8 (u8"Buscar música ou artista..."), Palette::textMuted);
    installUpperCaseFilter (repertoireSearch, 0);
    repertoireSearch.onTextChange = [this]
    { filterRepertoire(); };
    addAndMakeVisible (repertoireSearch);

    repertoireList.setRowHeight (48);
    repertoireList.setModel (repertoireModel.get());
    addAndMakeVisible (repertoireList);

    addButton.setLabel ("Adicionar ao bloco");
    addButton.onClick = [this]
    { addSelectedSongToBlock(); };
    addAndMakeVisible (addButton);

    // Puts labels, fields and buttons into a state that fits the current selection from the start.
    // The selection of a first show is left to refresh.
    updateShowDetails();
}

// The list boxes keep raw pointers to the models this screen owns. Detaching them first means that
// no list can call a model already destroyed, whatever the order in which the members go.
ShowBuilderScreen::~ShowBuilderScreen()
{
    showsList.setModel (nullptr);
    setlist.setModel (nullptr);
    repertoireList.setModel (nullptr);
}

//==============================================================================
Show* ShowBuilderScreen::selectedShow() const
{
    // Looking the show up by id on each call avoids keeping a pointer into the shows vector, which
    // adding or erasing a show would invalidate. Callers must handle null: no library, nothing
    // selected, or an id no longer found.
    if (context.library == nullptr || selectedShowId.isEmpty())
        return nullptr;

    return context.library->findShow (selectedShowId);
}

void ShowBuilderScreen::refresh()
{
    // Keeps the current show if it still exists and falls back to the first one otherwise. With an
    // empty library the old id may remain, but selectedShow still returns null for it.
    if (context.library != nullptr && selectedShow() == nullptr && ! context.library->shows.empty())
        selectedShowId = context.library->shows.front().id;

    // Must come before selectRow, because the list box only accepts rows within the count it
    // learned at its last update.
    showsList.updateContent();

    if (context.library != nullptr)
        for (int i = 0; i < (int) context.library->shows.size(); ++i)
            if (context.library->shows[(size_t) i].id == selectedShowId)
            {
                // The first flag suppresses scrolling, so a refresh does not move the list under
                // the user; the second drops any other selection.
                showsList.selectRow (i, true, true);
                break;
            }

    showsList.repaint();
    // Called explicitly because selecting a row that is already selected triggers no callback, and
    // the details would then keep their old content.
    updateShowDetails();
    filterRepertoire();
}

void ShowBuilderScreen::saveLibrary()
{
    // Read before the rebuild: updateContent drops a selected row that lies past the new end, and
    // its number would be lost.
    const auto row = setlist.getSelectedRow();

    if (context.library != nullptr)
        libraryui::saveOrWarn (*context.library, saveTitle());

    showsList.updateContent();
    showsList.repaint();
    updateShowDetails();

    // Restores by number, not by entry. After the last of 8 rows is removed, row 7 becomes min(7,
    // 6) = 6; after a middle song is removed, the one that moved up is selected. If no rows are
    // left the result is -1, which clears the selection.
    if (row >= 0)
        setlist.selectRow (juce::jmin (row, (int) setlistRows.size() - 1));
}

void ShowBuilderScreen::updateShowDetails()
{
    // Rebuilds the flat rows from scratch, each header directly followed by its songs. Blocks of 2
    // and 1 songs give (0,-1), (0,0), (0,1), (1,-1), (1,0). The other methods depend on this
    // order, above all stageStartIndex.
    setlistRows.clear();
    auto* show = selectedShow();

    if (show != nullptr)
    {
        int entries = 0;
        double total = 0.0;

        for (int b = 0; b < (int) show->blocks.size(); ++b)
        {
            const auto& block = show->blocks[(size_t) b];
            setlistRows.push_back ({ b, -1 });

            for (int j = 0; j < block.songs.size(); ++j)
                setlistRows.push_back ({ b, j });

            entries += block.songs.size();
            total += libraryui::totalDuration (*context.library, block.songs);
        }

        auto summary = juce::String ((int) show->blocks.size()) + " blocos   |   " + musicasText (entries);

        if (total > 0.0)
            summary << utf8 (u8"   |   duração aprox. ") << formatMinutesSeconds (total);

        nameLabel.setText (show->name, juce::dontSendNotification);
        summaryLabel.setText (summary, juce::dontSendNotification);
        // Replaces whatever the field holds, so text typed but not yet committed is lost when the
        // details are rebuilt. The false flag suppresses the change notification.
        dateEditor.setText (show->date, false);
        venueEditor.setText (toUpperPortuguese (show->venue), false);
    }
    else
    {
        nameLabel.setText ("Nenhum show selecionado", juce::dontSendNotification);
        summaryLabel.setText ({}, juce::dontSendNotification);
        dateEditor.clear();
        venueEditor.clear();
    }

    const auto hasShow = show != nullptr;
    hintLabel.setVisible (! hasShow);

    for (juce::Component* widget : { (juce::Component*) &dateEditor, (juce::Component*) &venueEditor, (juce::Component*) &textsButton, (juce::Component*) &blockButton, (juce::Component*) &openButton, (juce::Component*) &renameShowButton, (juce::Component*) &deleteShowButton })
        widget->setEnabled (hasShow);

    updateTextsButton();
    // Comes after setlistRows is complete, since the list box asks the model for its row count
    // here. The button update follows because the selected row may have dropped out.
    setlist.updateContent();
    setlist.repaint();
    updateSetlistButtons();
}

void ShowBuilderScreen::updateTextsButton()
{
    const auto* show = selectedShow();
    // One of the two texts is enough for the tick; with no show the plain caption is used.
    const auto filled = show != nullptr && (show->notices.isNotEmpty() || show->thanks.isNotEmpty());
    textsButton.setButtonText (filled ? utf8 (u8"Avisos e agradecimentos ✓") : juce::String ("Avisos e agradecimentos..."));
}

void ShowBuilderScreen::updateSetlistButtons()
{
    const auto hasShow = selectedShow() != nullptr;
    // Depends on a valid row only, not on whether a move is possible: the up button stays enabled
    // on the first row, and moveSelected then does nothing.
    const auto rowOk = hasShow && isValidSetlistRow (setlist.getSelectedRow());

    for (auto* button : { &renameBlockButton, &upButton, &downButton, &removeButton })
        button->setEnabled (rowOk);

    addButton.setEnabled (hasShow && repertoireList.getSelectedRow() >= 0);
}

void ShowBuilderScreen::selectShowAt (int row)
{
    // A row out of range, such as the -1 of a cleared selection, keeps the current id. deleteShow
    // relies on this: it empties the id before deselecting, and the callback does not fill it
    // again.
    if (context.library != nullptr && row >= 0 && row < (int) context.library->shows.size())
        selectedShowId = context.library->shows[(size_t) row].id;

    updateShowDetails();
}

void ShowBuilderScreen::selectSetlistRow (int blockIndex, int songIndex)
{
    // Searches the current setlistRows, so after an edit it must run once saveLibrary has rebuilt
    // them. If the entry is not found the selection stays as it was.
    const SetlistRow wanted { blockIndex, songIndex };

    for (int i = 0; i < (int) setlistRows.size(); ++i)
        if (setlistRows[(size_t) i] == wanted)
        {
            setlist.selectRow (i); // scrolls the least that shows the row whole
            return;
        }
}

void ShowBuilderScreen::filterRepertoire()
{
    repertoireIds.clear();

    if (context.library != nullptr)
    {
        const auto query = libraryui::searchQuery (repertoireSearch.getText());
        // The pointers serve only for sorting and do not outlive this call. The list keeps ids,
        // which stay usable when the songs vector is reallocated.
        std::vector<const Song*> kept;

        for (const auto& song : context.library->songs)
            if (libraryui::songMatches (song, query))
                kept.push_back (&song);

        libraryui::sortByTitle (kept);

        for (const auto* song : kept)
            repertoireIds.add (song->id);
    }

    repertoireList.updateContent();
    repertoireList.repaint();
    updateSetlistButtons();
}

// The block that receives an added song: that of the selected row, header or song, otherwise the
// last one. The result is -1 with no show and also for a show without blocks.
int ShowBuilderScreen::targetBlockIndex() const
{
    const auto* show = selectedShow();

    if (show == nullptr)
        return -1;

    const auto row = setlist.getSelectedRow();

    if (isValidSetlistRow (row))
        return setlistRows[(size_t) row].blockIndex;

    return (int) show->blocks.size() - 1;
}

// Turns the selected row into a position among all songs of the show by counting the song rows
// above it. With blocks of 2 and 1 songs, row 3 is the second header and gives 2; row 4, its first
// song, gives 2 as well. So a header starts at the first song of its block.
int ShowBuilderScreen::stageStartIndex() const
{
    const auto row = setlist.getSelectedRow();

    if (row <= 0 || row >= (int) setlistRows.size())
        return 0;

    int index = 0;

    for (int i = 0; i < row; ++i)
        if (setlistRows[(size_t) i].songIndex >= 0)
            ++index;

    return index;
}

//==============================================================================
void ShowBuilderScreen::newShow()
{
    // The name arrives after this method has returned, when the screen may be gone. The safe
    // pointer then reads as null, where a captured this would dangle.
    juce::Component::SafePointer<ShowBuilderScreen> safe (this);

    promptForText ("Novo show", "Nome do show:", {}, [safe] (const juce::String& name)
                   {
                       if (safe == nullptr || safe->context.library == nullptr)
                           return;

                       Show show;
                       show.id = createUniqueId();
                       show.name = name;
                       // A new show starts with one block, so songs can be added to it straight
                       // away.
                       show.blocks.push_back (makeBlock ("Bloco 1"));

                       auto& shows = safe->context.library->shows;
                       shows.push_back (show);
                       // Set before saveLibrary so that the details it rebuilds are those of the
                       // new show. The row is selected afterwards, when the list box knows the new
                       // count.
                       safe->selectedShowId = show.id;
                       safe->saveLibrary();
                       safe->showsList.selectRow ((int) shows.size() - 1); });
}

void ShowBuilderScreen::renameShow()
{
    const auto* show = selectedShow();

    if (show == nullptr)
        return;

    juce::Component::SafePointer<ShowBuilderScreen> safe (this);

    promptForText ("Renomear show", "Nome do show:", show->name, [safe] (const juce::String& name)
                   {
                       if (safe == nullptr)
                           return;

                       // Looked up again instead of capturing the pointer from above, which may no
                       // longer be valid when the answer comes.
                       if (auto* current = safe->selectedShow())
                       {
                           current->name = name;
                           safe->saveLibrary();
                       } });
}

void ShowBuilderScreen::deleteShow()
{
    const auto* show = selectedShow();

    if (show == nullptr)
        return;

    juce::Component::SafePointer<ShowBuilderScreen> safe (this);
    // Copied by value so that the callback erases exactly the show named in the question, whatever
    // is selected by then. If it is already gone, nothing is erased.
    const auto id = show->id;

    confirmYesNo ("Excluir show", "Excluir o show \"" + show->name + utf8 (u8"\"? As músicas continuam na biblioteca."), [safe, id]
                  {
                      if (safe == nullptr || safe->context.library == nullptr)
                          return;

                      auto& shows = safe->context.library->shows;
                      shows.erase (std::remove_if (shows.begin(), shows.end(), [&id] (const Show& s) { return s.id == id; }),
                                   shows.end());
                      // After a delete no show takes its place. Without the deselection the list
                      // would keep the row number and highlight the show that moved up into it.
                      safe->selectedShowId.clear();
                      safe->showsList.deselectAllRows();
                      safe->saveLibrary(); });
}

void ShowBuilderScreen::commitDate()
{
    // Return followed by a loss of focus calls this twice; the comparison makes the second call do
    // nothing. The date is stored as typed, with no check of its format here.
    if (auto* show = selectedShow(); show != nullptr && dateEditor.getText() != show->date)
    {
        show->date = dateEditor.getText();
        saveLibrary();
    }
}

void ShowBuilderScreen::commitVenue()
{
    if (auto* show = selectedShow(); show != nullptr && venueEditor.getText() != show->venue)
    {
        show->venue = venueEditor.getText();
        saveLibrary();
    }
}

void ShowBuilderScreen::editTexts()
{
    const auto* show = selectedShow();

    if (show == nullptr)
        return;

    juce::Component::SafePointer<ShowBuilderScreen> safe (this);
    // The texts are written back to the show they were read from, found by its id, and not to
    // whichever one is selected when the dialog answers.
    const auto id = show->id;
    std::vector<TextsDialog::Field> fields {
        { utf8 (u8"AVISOS PARA O PÚBLICO"), utf8 (u8"Ex.: Próximo show dia 10 na praça. Siga a banda no Instagram @..."), show->notices },
        { "AGRADECIMENTOS", "Ex.: Prefeitura, equipe de som, patrocinadores...", show->thanks }
    };

    showTextsDialog (
        "Avisos e agradecimentos - " + show->name, std::move (fields), [safe, id] (const juce::StringArray& texts)
        {
                         if (safe == nullptr || safe->context.library == nullptr)
                             return;

                         if (auto* found = safe->context.library->findShow (id))
                         {
                             // The indices follow the order of the fields above: notices first,
                             // then thanks. Reordering the fields means changing these too.
                             found->notices = texts[0];
                             found->thanks = texts[1];
                             safe->saveLibrary();
                             safe->updateTextsButton();
                         } },
        TextsDialog::defaultWidth,
        TextsDialog::defaultHeight,
        this);
}

void ShowBuilderScreen::newBlock()
{
    const auto* show = selectedShow();

    if (show == nullptr)
        return;

    juce::Component::SafePointer<ShowBuilderScreen> safe (this);

    // Suggests the next number from the block count, so a show with 2 blocks offers "Bloco 3".
    // After deletions the suggestion can repeat an existing name, which is allowed.
    promptForText ("Novo bloco", "Nome do bloco:", "Bloco " + juce::String ((int) show->blocks.size() + 1), [safe] (const juce::String& name)
                   {
                       if (safe == nullptr)
                           return;

                       if (auto* current = safe->selectedShow())
                       {
                           current->blocks.push_back (makeBlock (name));
                           const auto last = (int) current->blocks.size() - 1;
                           safe->saveLibrary();
                           safe->selectSetlistRow (last, -1);
                       } });
}

void ShowBuilderScreen::renameSelectedBlock()
{
    const auto* show = selectedShow();
    const auto row = setlist.getSelectedRow();

    if (show == nullptr || ! isValidSetlistRow (row))
        return;

    // A song row works too, as it carries the index of its block. The index is checked again in
    // the callback because the blocks may have changed by then.
    const auto blockIndex = setlistRows[(size_t) row].blockIndex;

    if (blockIndex >= (int) show->blocks.size())
        return;

    juce::Component::SafePointer<ShowBuilderScreen> safe (this);

    promptForText ("Renomear bloco", "Nome do bloco:", show->blocks[(size_t) blockIndex].name, [safe, blockIndex] (const juce::String& name)
                   {
                       if (safe == nullptr)
                           return;

                       if (auto* current = safe->selectedShow(); current != nullptr && blockIndex < (int) current->blocks.size())
                       {
                           current->blocks[(size_t) blockIndex].name = name;
                           safe->saveLibrary();
                       } });
}

// Moves the selected entry one place, with step -1 for up and 1 for down. A header moves its whole
// block; a song moves within its block and crosses into the neighbouring one at the edge. At
// either end of the show nothing changes and nothing is saved.
void ShowBuilderScreen::moveSelected (int step)
{
    auto* show = selectedShow();
    const auto row = setlist.getSelectedRow();

    if (show == nullptr || ! isValidSetlistRow (row))
        return;

    // Copies the two indices, since saveLibrary rebuilds setlistRows while they are still needed
    // to select the moved entry.
    const auto [b, s] = setlistRows[(size_t) row];
    auto& blocks = show->blocks;
    const auto other = b + step;
    const auto otherExists = other >= 0 && other < (int) blocks.size();

    if (b >= (int) blocks.size())
        return;

    if (s < 0)
    {
        if (! otherExists)
            return;

        // Songs live inside their block, so the swap carries them along.
        std::swap (blocks[(size_t) b], blocks[(size_t) other]);
        saveLibrary();
        selectSetlistRow (other, -1);
        return;
    }

    auto& songs = blocks[(size_t) b].songs;

    if (s >= songs.size())
        return;

    const auto target = s + step;

    if (target >= 0 && target < songs.size())
    {
        songs.strings.swap (s, target);
        saveLibrary();
        selectSetlistRow (b, target);
        return;
    }

    if (! otherExists)
        return;

    // The id must be a copy, because remove destroys the string in the array. Going down, a song
    // enters the next block at the top; going up, it joins the end of the previous one. With
    // blocks [x, y] and [z], moving y down gives [x] and [y, z].
    const auto id = songs[s];
    songs.remove (s);
    auto& otherSongs = blocks[(size_t) other].songs;
    const auto position = step < 0 ? otherSongs.size() : 0;
    otherSongs.insert (position, id);
    saveLibrary();
    selectSetlistRow (other, position);
}

void ShowBuilderScreen::removeSelected()
{
    auto* show = selectedShow();
    const auto row = setlist.getSelectedRow();

    if (show == nullptr || ! isValidSetlistRow (row))
        return;

    const auto [b, s] = setlistRows[(size_t) row];

    if (b >= (int) show->blocks.size())
        return;

    auto& block = show->blocks[(size_t) b];

    // A single song goes at once, without a question, and stays in the library. Removing a block
    // takes all its entries with it, so that path asks first.
    if (s >= 0)
    {
        if (s < block.songs.size())
        {
            block.songs.remove (s);
            saveLibrary();
        }

        return;
    }

    juce::Component::SafePointer<ShowBuilderScreen> safe (this);
    const auto blockIndex = b;

    confirmYesNo ("Remover bloco", "Remover o bloco \"" + block.name + utf8 (u8"\" e suas músicas deste show?"), [safe, blockIndex]
                  {
                      if (safe == nullptr)
                          return;

                      if (auto* current = safe->selectedShow(); current != nullptr && blockIndex < (int) current->blocks.size())
                      {
                          current->blocks.erase (current->blocks.begin() + blockIndex);
                          safe->saveLibrary();
                      } });
}

// Inserts right after the selected song, or at the end of the block if a header is selected, or at
// the end of the last block if nothing is. The same song may be added more than once.
void ShowBuilderScreen::addSelectedSongToBlock()
{
    auto* show = selectedShow();
    const auto r = repertoireList.getSelectedRow();

    if (show == nullptr || r < 0 || r >= repertoireIds.size())
        return;

    // Must precede the reference to the songs below, which needs an existing block. With the new
    // block the target index becomes 0.
    if (show->blocks.empty())
        show->blocks.push_back (makeBlock ("Bloco 1"));

    const auto b = juce::jmax (targetBlockIndex(), 0);
    auto& songs = show->blocks[(size_t) b].songs;
    auto position = songs.size();
    const auto row = setlist.getSelectedRow();

    // With [x, y] and x selected, the position is 1 and the result [x, new, y]. The new entry is
    // selected afterwards, so several additions in a row keep their order.
    if (isValidSetlistRow (row) && setlistRows[(size_t) row].songIndex >= 0)
        position = juce::jmin (setlistRows[(size_t) row].songIndex + 1, songs.size());

    songs.insert (position, repertoireIds[r]);
    saveLibrary();
    selectSetlistRow (b, position);
}

void ShowBuilderScreen::openOnStage()
{
    const auto index = stageStartIndex();

    if (selectedShow() == nullptr)
        return;

    // The callback is optional; without one the button has no effect.
    if (context.playShow)
        context.playShow (selectedShowId, index);
}

//==============================================================================
void ShowBuilderScreen::paint (juce::Graphics& g)
{
    // The rectangles come from resized, which also places the widgets inside them.
    for (const auto& panel : { showsPanel, setlistPanel, repertoirePanel })
        drawPanel (g, panel.toFloat(), Palette::panel, 12.0f);
}

void ShowBuilderScreen::resized()
{
    // Divides the width inside a 12 pixel margin. At 1200 wide, a is 1176, the shows panel 270,
    // the repertoire 340 and the set list 542, with gaps of 12. In a narrow window the set list
    // shrinks first, then the repertoire, then the shows; the minimums keep sizes from going
    // negative.
    const auto a = juce::jmax (0, getWidth() - 24);
    const auto c = juce::jmax (0, getHeight() - 24);
    const auto d = juce::jmin (a, 270);
    const auto g = juce::jmin (a - d, 12);
    const auto e = a - d - g;
    const auto repertoireWidth = juce::jmin (e, 340);
    const auto setlistX = 12 + d + g;
    const auto setlistRest = e - repertoireWidth;
    const auto setlistWidth = setlistRest - juce::jmin (setlistRest, 12);

    showsPanel = { 12, 12, d, c };
    repertoirePanel = { 12 + a - repertoireWidth, 12, repertoireWidth, c };
    setlistPanel = { setlistX, 12, juce::jmax (0, setlistWidth), c };

    // Shows
    auto area = inset (showsPanel, 14, 14);
    showsLabel.setBounds (area.removeFromTop (20));
    area.removeFromTop (8);
    auto bottom = area.removeFromBottom (40);
    deleteShowButton.setBounds (bottom.removeFromRight (40));
    bottom.removeFromRight (6);
    renameShowButton.setBounds (bottom.removeFromRight (40));
    bottom.removeFromRight (6);
    newShowButton.setBounds (bottom);
    area.removeFromBottom (10);
    showsList.setBounds (area);

    // Set list
    area = inset (setlistPanel, 18, 14);
    const auto v = area.getWidth();
    auto top = area.removeFromTop (40);
    openButton.setBounds (top.removeFromRight (juce::jmin (v, 180)));
    nameLabel.setBounds (top);
    summaryLabel.setBounds (area.removeFromTop (22));
    area.removeFromTop (8);
    // Captions and fields are cut in the same steps, which keeps each caption above its field. In
    // a panel 542 wide, 506 remain inside: 160 for the date, 240 for the singer's button and,
    // after two gaps of 12, 82 for the venue.
    auto captions = area.removeFromTop (18);
    auto fields = area.removeFromTop (36);
    const auto dateWidth = juce::jmin (v, 160);
    dateCaption.setBounds (captions.removeFromLeft (dateWidth));
    dateEditor.setBounds (fields.removeFromLeft (dateWidth));
    const auto singerWidth = juce::jmin (captions.getWidth(), 240);
    singerCaption.setBounds (captions.removeFromRight (singerWidth));
    textsButton.setBounds (fields.removeFromRight (singerWidth));
    captions.removeFromLeft (12);
    captions.removeFromRight (12);
    fields.removeFromLeft (12);
    fields.removeFromRight (12);
    venueCaption.setBounds (captions);
    venueEditor.setBounds (fields);
    area.removeFromTop (12);
    bottom = area.removeFromBottom (40);
    blockButton.setBounds (bottom.removeFromLeft (110));
    bottom.removeFromLeft (8);
    removeButton.setBounds (bottom.removeFromRight (44));
    bottom.removeFromRight (6);
    downButton.setBounds (bottom.removeFromRight (44));
    bottom.removeFromRight (6);
    upButton.setBounds (bottom.removeFromRight (44));
    bottom.removeFromRight (6);
    // Taken last from the button row, so when space is short this button gives way before the
    // fixed-width ones.
    renameBlockButton.setBounds (bottom.removeFromLeft (180));
    area.removeFromBottom (10);
    // The list takes whatever height the other rows leave, so it must be placed after them.
    setlist.setBounds (area);
    hintLabel.setBounds (area);

    // Repertoire
    area = inset (repertoirePanel, 14, 14);
    repertoireLabel.setBounds (area.removeFromTop (20));
    area.removeFromTop (8);
    repertoireSearch.setBounds (area.removeFromTop (38));
    area.removeFromTop (8);
    addButton.setBounds (area.removeFromBottom (40));
    area.removeFromBottom (10);
    repertoireList.setBounds (area);
}

} // namespace tra
