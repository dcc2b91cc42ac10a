/*
 * Shows the song library as a folder list beside a filtered song list, and acts on the selected
 * song. refresh and setMode run rebuildList, which derives the folders from the library and ends
 * in applyFilter, which fills songIds from the selected folder and the search text. The two list
 * models draw from those results and report selection changes back. Rows hold song ids, looked up
 * again on use, so no song pointer is kept between events. Questions and file choosers answer
 * later, through a SafePointer that is null once the screen has gone. Editing and playing go to
 * callbacks in AppContext, which may be unset.
 */
#include "trilhora/library/LibraryScreen.h"
#include "common/input/OwnerOnlySettings.h"
#include "trilhora/model/Helpers.h"

#include "trilhora/audio/AudioEngine.h"
#include "trilhora/library/CatalogPanel.h"
#include "trilhora/library/LibraryHelpers.h"
#include "trilhora/model/Instruments.h"
#include "trilhora/model/Library.h"
#include "trilhora/ui/Dialogs.h"
#include "trilhora/ui/FontShim.h"
#include "trilhora/ui/Palette.h"
#include "trilhora/ui/TraLookAndFeel.h"

#include <algorithm>
#include <map>

namespace tra
{

namespace
{
const juce::Colour folderSelectedFill { 0x597c5cff };
const juce::Colour songSelectedFill { 0x477c5cff };

juce::String allSongsName()
{
    return utf8 (u8"Todas as músicas");
}

/** The folder outline of a folder row, in a 10 x 10 box. */
juce::Path folderOutline()
{
    juce::Path p;
    p.startNewSubPath (0.0f, 1.5f);
    p.lineTo (4.0f, 1.5f);
    p.lineTo (5.0f, 3.0f);
    p.lineTo (10.0f, 3.0f);
    p.lineTo (10.0f, 9.0f);
    p.lineTo (0.0f, 9.0f);
    p.closeSubPath();
    return p;
}
} // namespace

//==============================================================================
struct LibraryScreen::FolderModel : public juce::ListBoxModel
{
    explicit FolderModel (LibraryScreen& s) :
        screen (s) {}

    int getNumRows() override { return (int) screen.folders.size(); }

    void paintListBoxItem (int row, juce::Graphics& g, int w, int h, bool selected) override
    {
        if (row < 0 || row >= getNumRows())
            return;

        const auto& entry = screen.folders[(size_t) row];

        if (selected)
        {
            g.setColour (folderSelectedFill);
            g.fillRoundedRectangle (4.0f, 2.0f, (float) (w - 8), (float) (h - 4), 8.0f);
        }

        // The row is split into icon, name and count. At w = 262 the icon column runs from 4 to
        // 38, the count takes the last 34 pixels and the name gets the 190 between. In a narrow
        // row the jmin and jmax calls shrink the columns without letting a width go negative.
        const auto c = juce::jmin (w - 8, 34);
        const juce::Rectangle<float> iconColumn (4.0f, 0.0f, (float) c, (float) h);
        const auto square = juce::Rectangle<float> (16.0f, 16.0f).withCentre (iconColumn.getCentre());
        auto outline = folderOutline();
        // The fit keeps the proportions: the outline is 10 wide and 7.5 high, so in the 16 x 16
        // square it becomes 16 x 12.
        outline.applyTransform (outline.getTransformToScaleToFit (square, true));
        g.setColour (row == 0 ? Palette::cyan : Palette::textMuted);
        g.fillPath (outline);

        const auto countWidth = juce::jmax (0, juce::jmin (w - 8 - c, 34));
        g.setFont (makeFont (12.0f));
        g.setColour (Palette::textMuted);
        g.drawText (juce::String (entry.count), w - countWidth, 0, countWidth, h, juce::Justification::centred, false);

        g.setFont (makeFont (14.5f, selected ? juce::Font::bold : juce::Font::plain));
        g.setColour (Palette::text);
        g.drawText (entry.name, 4 + c, 0, juce::jmax (0, w - countWidth - 4 - c), h, juce::Justification::centredLeft, true);
    }

    void selectedRowsChanged (int) override { screen.applyFilter(); }

    LibraryScreen& screen;
};

// Draws the songs named by screen.songIds, looking each one up in the library while painting. A
// row whose id is no longer found stays blank until applyFilter builds the list again.
struct LibraryScreen::SongModel : public juce::ListBoxModel
{
    explicit SongModel (LibraryScreen& s) :
        screen (s) {}

    int getNumRows() override { return screen.songIds.size(); }

    void paintListBoxItem (int row, juce::Graphics& g, int w, int h, bool selected) override
    {
        if (row < 0 || row >= getNumRows() || screen.context.library == nullptr)
            return;

        const auto* song = screen.context.library->findSong (screen.songIds[row]);

        if (song == nullptr)
            return;

        g.setColour (selected ? songSelectedFill : Palette::control);
        g.fillRoundedRectangle (4.0f, 3.0f, (float) (w - 8), (float) (h - 6), 10.0f);

        // The details on the right take up to 360 pixels first and the title gets what remains. At
        // w = 638, rest is 612, so mw is 360 and tw is 252; at w = 300 the details take all 274
        // and no width is left for the title.
        const auto lead = juce::jmin (w - 8, 18);
        const auto x1 = 4 + lead;
        const auto rest = w - 8 - lead;
        const auto mw = juce::jmin (rest, 360);
        const auto tw = rest - mw;
        // m divides the row between the two text lines. At the row height of 62 it is 33: the
        // title sits at the bottom of 9 to 36, and the artist line starts at 38 and ends at 59, on
        // the card's lower edge.
        const auto m = juce::jmin (h - 6, h / 2 + 2);

        g.setFont (makeFont (17.0f, juce::Font::bold));
        g.setColour (Palette::text);
        g.drawText (song->title, x1, 9, tw, m - 6, juce::Justification::bottomLeft, true);

        auto second = song->artist;

        if (song->style.isNotEmpty())
            second << "   -   " << song->style;

        g.setFont (makeFont (13.5f));
        g.setColour (Palette::textMuted);
        g.drawText (second, x1, m + 5, tw, h - 6 - m - 2, juce::Justification::topLeft, true);

        juce::StringArray meta;
        meta.add (libraryui::formatBpm (song->bpm) + " BPM");
        meta.add (song->getTimeSignatureText());

        if (song->key.isNotEmpty())
            meta.add ("Tom " + song->key);

        meta.add (juce::String ((int) song->tracks.size()) + " faixas / " + juce::String (song->countSubs()) + " arquivos");

        if (song->durationSec > 0.0)
            meta.add (formatMinutesSeconds (song->durationSec));

        g.setFont (makeFont (13.0f));
        g.drawText (meta.joinIntoString ("   "), x1 + tw + 12, 3, mw - 24, h - 6, juce::Justification::centredRight, true);
    }

    void selectedRowsChanged (int) override { screen.updateSongButtons(); }

    // Double-clicking edits the row that was clicked, by its id, without going through the
    // selection.
    void listBoxItemDoubleClicked (int row, const juce::MouseEvent&) override
    {
        if (row >= 0 && row < getNumRows() && screen.context.editSong)
            screen.context.editSong (screen.songIds[row]);
    }

    LibraryScreen& screen;
};

//==============================================================================
class LibraryScreen::CatalogWindow : public juce::DialogWindow
{
public:
    CatalogWindow (LibraryScreen& s, AppContext& context) :
        juce::DialogWindow (utf8 (u8"TRILHORA - Catálogo de VS"), juce::Colour (0xff0c0e13), true, false),
        screen (s)
    {
        setUsingNativeTitleBar (true);
        // The window takes over the panel and deletes it with itself; the true makes the window
        // take the panel's size. This has to come before centreAroundComponent, which uses that
        // size.
        setContentOwned (std::make_unique<CatalogPanel> (context).release(), true);
        setResizable (true, false);
        setResizeLimits (760, 480, 2000, 1400);
        centreAroundComponent (&s, getWidth(), getHeight());
        addToDesktop(); // once set up: see showModalWindow
        setVisible (true);
    }

    void closeButtonPressed() override
    {
        // Hiding comes first because the window is deleted only later, from a posted message;
        // without this it would stay visible until then.
        setVisible (false);
        screen.closeCatalogWindow (this);
    }

private:
    LibraryScreen& screen;
};

//==============================================================================
LibraryScreen::LibraryScreen (AppContext& c) :
    createButton (IconButton::add, Palette::accent, utf8 (u8"Cria um VS no programa: grave a guia ou adicione os seus áudios (wav/mp3).")),
    importButton (IconButton::folder, Palette::control, "Escolha a pasta com as faixas do seu VS em wav/mp3 (separadas por instrumento automaticamente)."),
    catalogButton (IconButton::down, Palette::cyan.withAlpha ((juce::uint8) 0x59), utf8 (u8"VS dos produtores (vitrine do site). A compra é direto com o produtor, pelo WhatsApp.")),
    editButton (IconButton::edit, Palette::control, {}),
    playButton (IconButton::play, Palette::green.withAlpha ((juce::uint8) 0xcc), {}),
    deleteButton (IconButton::remove, Palette::control, {}),
    folderButton (IconButton::folder, Palette::control, {}),
    context (c),
    folderModel (std::make_unique<FolderModel> (*this)),
    songModel (std::make_unique<SongModel> (*this))
{
    setLabelFont (titleLabel, 28.0f, 1, Palette::text, juce::Justification::centredLeft);
    titleLabel.setText ("Meus VS's", juce::dontSendNotification);
    setLabelFont (subtitleLabel, 14.0f, 0, Palette::textMuted, juce::Justification::centredLeft);
    subtitleLabel.setText (utf8 (u8"Sua biblioteca de playbacks. Organize por pastas e filtre por música, artista/banda, estilo ou show."),
                           juce::dontSendNotification);
    setLabelFont (sectionLabel, 13.0f, 1, Palette::textMuted, juce::Justification::centredLeft);
    sectionLabel.setText ("PASTAS POR", juce::dontSendNotification);

    for (auto* label : { &titleLabel, &subtitleLabel, &sectionLabel })
        addAndMakeVisible (*label);

    // Each button gets the next mode number, so the order artist, style, show in this loop has to
    // match the values of byArtist, byStyle and byShow. The lambda captures the number by value,
    // as buttonMode goes on changing.
    int buttonMode = byArtist;

    for (auto* button : { &artistButton, &styleButton, &showButton })
    {
        button->setClickingTogglesState (true);
        button->setRadioGroupId (101, juce::dontSendNotification);
        styleToggleButton (*button, Palette::accent);
        button->onClick = [this, buttonMode]
        { setMode (buttonMode); };
        addAndMakeVisible (*button);
        ++buttonMode;
    }

    // No notification is sent, so setMode doesn't run here. The constructor leaves folders and
    // songIds empty; refresh fills them.
    artistButton.setToggleState (true, juce::dontSendNotification);

    folderList.setRowHeight (38);
    folderList.setModel (folderModel.get());
    addAndMakeVisible (folderList);

    songList.setRowHeight (62);
    songList.setModel (songModel.get());
    addAndMakeVisible (songList);

    searchField.setFont (makeFont (16.0f));
    searchField.setIndents (12, 9);
    searchField.setTextToShowWhenEmpty (utf8 (u8"Buscar música, artista, estilo..."), Palette::textMuted);
    searchField.onTextChange = [this]
    { applyFilter(); };
    addAndMakeVisible (searchField);

    createButton.setLabel ("Criar VS");
    importButton.setLabel ("Importar pasta");
    catalogButton.setLabel (utf8 (u8"Catálogo"));
    editButton.setLabel ("Editar template");
    playButton.setLabel ("Abrir no Palco");
    deleteButton.setLabel ("Excluir");
    folderButton.setLabel ("Pasta dos VS");

    createButton.onClick = [this]
    { createSong(); };
    importButton.onClick = [this]
    { chooseImportFolder(); };
    catalogButton.onClick = [this]
    { openCatalog(); };
    editButton.onClick = [this]
    { editSelectedSong(); };
    playButton.onClick = [this]
    { playSelectedSong(); };
    deleteButton.onClick = [this]
    { deleteSelectedSong(); };
    folderButton.onClick = [this]
    { chooseVsFolder(); };

    for (auto* button : { &createButton, &importButton, &catalogButton, &editButton, &playButton, &deleteButton, &folderButton })
        addAndMakeVisible (*button);

    setLabelFont (countLabel, 13.0f, 0, Palette::textMuted, juce::Justification::centredRight);
    addAndMakeVisible (countLabel);

    updateFolderTooltip();
    updateSongButtons();
}

// The lists let go of their models before any member is destroyed, so a list can't call a model
// that has already gone. The catalogue windows are closed here too, while the screen they refer to
// is still whole.
LibraryScreen::~LibraryScreen()
{
    folderList.setModel (nullptr);
    songList.setModel (nullptr);
    catalogWindows.clear();
}

//==============================================================================
void LibraryScreen::refresh()
{
    // rebuildList reads the library afresh, so this is the call to make after songs or shows have
    // changed elsewhere.
    rebuildList();
    resized();
}

// The folders a song belongs to in the current mode. Artist and style give exactly one name, with
// a placeholder for an empty field; shows can give several. rebuildList counts by these names and
// applyFilter compares against them, so both have to use this method to agree on what a folder
// holds.
juce::StringArray LibraryScreen::folderNamesOfSong (const Song& song) const
{
    switch (mode)
    {
        case byArtist:
            return { song.artist.isNotEmpty() ? song.artist : juce::String ("(sem artista)") };
        case byStyle:
            return { song.style.isNotEmpty() ? song.style : juce::String ("(sem estilo)") };
        case byShow:
        {
            auto names = context.library != nullptr ? context.library->showsContaining (song.id) : juce::StringArray();
            // A song in two shows is listed and counted under both, so the counts of the show
            // folders can add up to more than the number of songs.
            return names.isEmpty() ? juce::StringArray { "(fora de shows)" } : names;
        }
        default:
            return {};
    }
}

void LibraryScreen::rebuildList()
{
    // The selection is remembered by name, because row numbers shift when folders appear or
    // vanish. It has to be read before folders is cleared.
    const auto selectedRow = folderList.getSelectedRow();
    const auto remembered = selectedRow >= 0 && selectedRow < (int) folders.size() ? folders[(size_t) selectedRow].name
                                                                                   : juce::String();
    folders.clear();
    // Row 0 stands for all songs and is added before the sorted names, so it stays on top. It
    // exists even without a library, with a count of 0.
    folders.push_back ({ allSongsName(), context.library != nullptr ? (int) context.library->songs.size() : 0 });

    if (context.library != nullptr)
    {
        // The map merges equal names: three songs by one artist become one folder with a count of
        // 3. Names are compared exactly, so a different spelling makes a folder of its own.
        std::map<juce::String, int> counts;
        for (const auto& song : context.library->songs)
            for (const auto& name : folderNamesOfSong (song))
                ++counts[name];

        std::vector<FolderEntry> named;

        for (const auto& [name, count] : counts)
            named.push_back ({ name, count });

        // The map's plain text order would put "Show 10" before "Show 2"; natural order puts "Show
        // 2" first.
        std::sort (named.begin(), named.end(), [] (const FolderEntry& a, const FolderEntry& b)
                   { return a.name.compareNatural (b.name) < 0; });
        folders.insert (folders.end(), named.begin(), named.end());
    }

    // Row 0 is the fallback when the remembered folder no longer exists, for instance after its
    // last song was deleted or when the mode changed from artists to styles.
    int toSelect = 0;

    for (int i = (int) folders.size(); --i >= 0;)
        if (folders[(size_t) i].name == remembered)
        {
            toSelect = i;
            break;
        }

    // The list has to learn the new row count before selectRow, which ignores rows beyond the
    // count it knows.
    folderList.updateContent();
    // The selection change calls applyFilter only when the row changes; it runs here in any case.
    folderList.selectRow (toSelect, true, true);
    folderList.repaint();
    applyFilter();
}

// Rebuilds songIds from the selected folder and the search text. It runs on each keystroke and
// each folder change, and both conditions must hold for a song to stay. Without a library the list
// becomes empty and the count shows 0.
void LibraryScreen::applyFilter()
{
    songIds.clear();

    if (context.library != nullptr)
    {
        const auto row = folderList.getSelectedRow();
        // An empty folder name means no folder filter; row 0 and "nothing selected" (-1) both lead
        // to it.
        const auto folder = row > 0 && row < (int) folders.size() ? folders[(size_t) row].name : juce::String();
        const auto query = libraryui::searchQuery (searchField.getText());
        // These pointers point into library->songs and serve only for sorting inside this call;
        // what is kept afterwards are the ids.
        std::vector<const Song*> kept;

        for (const auto& song : context.library->songs)
        {
            // The cheaper test first: in mode "Show" a song's folders cost a walk over every show.
            const auto inFolder = [&]
            { return folder.isEmpty() || folderNamesOfSong (song).contains (folder); };
            const auto matches = [&]
            { return libraryui::songMatches (song, query); };
            const auto keep = mode == byShow ? matches() && inFolder() : inFolder() && matches();

            if (keep)
                kept.push_back (&song);
        }

        libraryui::sortByTitle (kept);

        for (const auto* song : kept)
            songIds.add (song->id);
    }

    // updateContent handles a changed number of rows; the repaint is for a result with as many
    // rows as before but other songs in them.
    songList.updateContent();
    songList.repaint();
    countLabel.setText (juce::String (songIds.size()) + (songIds.size() == 1 ? utf8 (u8" música") : utf8 (u8" músicas")),
                        juce::dontSendNotification);
    // The selected row number can stay the same while another song, or none, now stands there. The
    // list reports no selection change in that case, so the buttons are updated here.
    updateSongButtons();
}

// Goes from the selected row to its id and from there to the library. Null when nothing is
// selected, the row lies outside songIds, there is no library or the id is not found. The pointer
// is for immediate use: removing a song can make it invalid.
Song* LibraryScreen::selectedSong() const
{
    const auto row = songList.getSelectedRow();

    if (row < 0 || row >= songIds.size() || context.library == nullptr)
        return nullptr;

    return context.library->findSong (songIds[row]);
}

void LibraryScreen::updateSongButtons()
{
    const auto hasSong = selectedSong() != nullptr;

    for (auto* button : { &editButton, &playButton, &deleteButton })
        button->setEnabled (hasSong);
}

void LibraryScreen::setMode (int newMode)
{
    mode = newMode;
    // A value other than byStyle or byShow lights the artist button. The toggle is set without a
    // notification, so that it doesn't call onClick and come back here.
    auto* button = newMode == byStyle ? &styleButton : newMode == byShow ? &showButton
                                                                         : &artistButton;
    button->setToggleState (true, juce::dontSendNotification);
    rebuildList();
}

void LibraryScreen::updateFolderTooltip()
{
    folderButton.setTooltip (utf8 (u8"Pasta onde começa a busca ao importar uma pasta") + "\nAtual: " + getVsFolder().getFullPathName());
}

//==============================================================================
void LibraryScreen::createSong()
{
    // An empty id tells editSong that a new song is wanted, where editSelectedSong passes an
    // existing one.
    if (context.editSong)
        context.editSong ({});
}

void LibraryScreen::editSelectedSong()
{
    if (auto* song = selectedSong(); song != nullptr && context.editSong)
        context.editSong (song->id);
}

void LibraryScreen::playSelectedSong()
{
    if (auto* song = selectedSong(); song != nullptr && context.playSong)
        context.playSong (song->id);
}

// Asks first and deletes in the answer's callback. Everything the callback needs is copied
// beforehand, since the selection or the library may have changed by the time the user answers.
void LibraryScreen::deleteSelectedSong()
{
    const auto* song = selectedSong();

    if (song == nullptr)
        return;

    // A copy of the id, not the pointer, goes into the callback: the song could have moved or gone
    // while the question was open.
    const auto id = song->id;
    const auto text = "Excluir \"" + song->title + "\"" + utf8 (u8" da biblioteca?\nEla também sai dos shows. ") + utf8 (u8"Os arquivos de áudio NÃO são apagados do disco.");
    juce::Component::SafePointer<LibraryScreen> safe (this);

    confirmYesNo (utf8 (u8"Excluir música"), text, [safe, id]
                  {
                      if (safe == nullptr || safe->context.library == nullptr)
                          return;

                      // If the engine has this very song loaded, it is unloaded before the library
                      // drops it; another loaded song is left alone.
                      if (auto* engine = safe->context.engine; engine != nullptr && engine->getSongId() == id)
                          engine->unloadSong();

                      safe->context.library->removeSong (id);
                      // The result isn't needed: when saving fails the user is warned, but the
                      // song is already gone from memory, so the lists are refreshed either way.
                      libraryui::saveOrWarn (*safe->context.library, utf8 (u8"Excluir música"));
                      safe->refresh(); });
}

void LibraryScreen::chooseImportFolder()
{
    // The chooser has to outlive this method, because launchAsync returns before the user has
    // picked anything; that is why it is a member. chooseVsFolder uses the same member, so a new
    // chooser replaces the previous one.
    chooser = std::make_unique<juce::FileChooser> ("Escolha a pasta com as faixas do VS (wav/mp3)", getVsFolder());
    juce::Component::SafePointer<LibraryScreen> safe (this);

    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories,
                          [safe] (const juce::FileChooser& fc)
                          {
                              // Cancelling gives an empty result, and then nothing happens.
                              if (safe != nullptr && ! fc.getResults().isEmpty())
                                  safe->importFolder (fc.getResults().getFirst());
                          });
}

// Reads the folder into a new song and passes it to the editor through context.importedSong.
// Nothing is added to the library here. A folder without tracks ends in a message and leaves
// importedSong as it was.
void LibraryScreen::importFolder (const juce::File& folder)
{
    if (! folder.isDirectory())
        return;

    auto song = importAudioFolder (folder);

    if (song.tracks.empty())
    {
        showMessageBox ("Importar pasta",
                        utf8 (u8"Nenhum arquivo de áudio (wav/mp3) encontrado nesta pasta.\n\nOs VS comprados com produtores "
                              u8"chegam como faixas em WAV ou MP3: escolha a pasta onde elas estão."));
        return;
    }

    // The song must be in place before editImportedSong is called, as the callback doesn't receive
    // it as an argument. After the move the local song is no longer used.
    context.importedSong = std::move (song);

    if (context.editImportedSong)
        context.editImportedSong ({});
}

void LibraryScreen::chooseVsFolder()
{
    chooser = std::make_unique<juce::FileChooser> ("Escolha a pasta dos seus VS", getVsFolder());
    juce::Component::SafePointer<LibraryScreen> safe (this);

    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories,
                          [safe] (const juce::FileChooser& fc)
                          {
                              if (safe != nullptr && ! fc.getResults().isEmpty())
                                  safe->useVsFolder (fc.getResults().getFirst());
                          });
}

// Makes the folder current for this session and stores it in the settings when there are any.
// Without settings the choice still holds through currentVsFolderOverride, but isn't written to
// disk. Something that is not a directory changes nothing.
void LibraryScreen::useVsFolder (const juce::File& folder)
{
    if (! folder.isDirectory())
        return;

    currentVsFolderOverride = folder.getFullPathName();

    if (auto* settings = context.getSettings())
    {
        settings->setValue (libraryDirKey(), folder.getFullPathName());
        common::saveSettingsOwnerOnly (*settings);
    }

    // The tooltip shows the current path, so it has to follow the change of folder.
    updateFolderTooltip();
    showMessageBox ("Pasta dos VS", utf8 (u8"Os VS importados agora serão guardados em:\n") + folder.getFullPathName() + utf8 (u8"\n\nOs VS já importados continuam onde estão."));
}

void LibraryScreen::openCatalog()
{
    // Each click opens a further window; those already open stay.
    catalogWindows.push_back (std::make_unique<CatalogWindow> (*this, context));
}

void LibraryScreen::closeCatalogWindow (juce::DocumentWindow* window)
{
    // The window is inside its own close handler: it goes once that has returned.
    juce::Component::SafePointer<LibraryScreen> safe (this);
    // The pointer is used only for comparison and never dereferenced, so a message that arrives
    // after the window has gone, or a second one for the same window, finds no match and erases
    // nothing.
    juce::MessageManager::callAsync ([safe, window]
                                     {
                                         if (safe == nullptr)
                                             return;

                                         auto& windows = safe->catalogWindows;
                                         windows.erase (std::remove_if (windows.begin(), windows.end(),
                                                                        [window] (const auto& w) { return w.get() == window; }),
                                                        windows.end()); });
}

//==============================================================================
void LibraryScreen::paint (juce::Graphics& g)
{
    // Draws the two background panels. The width lw is worked out exactly as in resized, and the
    // two have to change together or the controls slip off their panels. At w = 1000 the left
    // panel spans 12 to 302 and the right one 314 to 988.
    const auto w = getWidth(), h = getHeight();
    const auto lw = juce::jmax (0, juce::jmin (w - 24, 290));
    const auto gap = juce::jmax (0, juce::jmin (w - 24 - lw, 12));
    const auto panelHeight = (float) juce::jmax (0, h - 24);

    drawPanel (g, { 12.0f, 12.0f, (float) lw, panelHeight }, Palette::panel, 12.0f);
    const auto rightX = 12 + lw + gap;
    drawPanel (g, { (float) rightX, 12.0f, (float) juce::jmax (0, w - 12 - rightX), panelHeight }, Palette::panel, 12.0f);
}

void LibraryScreen::resized()
{
    const auto w = getWidth(), h = getHeight();
    const auto lw = juce::jmax (0, juce::jmin (w - 24, 290));
    const auto ch = juce::jmax (0, h - 52);

    // Insets the column 14 pixels inside the left panel: 26 is 12 + 14, and lw - 28 takes 14 from
    // each side. Each removeFrom call cuts its strip off what remains, so the order of the calls
    // is the layout, and folderList gets the rest.
    juce::Rectangle<int> left (26, 26, juce::jmax (0, lw - 28), ch);
    sectionLabel.setBounds (left.removeFromTop (20));
    left.removeFromTop (6);
    artistButton.setBounds (left.removeFromTop (34));
    left.removeFromTop (6);
    auto modeRow = left.removeFromTop (34);
    // At a column width of 262 this is 262 / 2 - 3 = 128, which with the gap of 6 leaves 128 for
    // the other button.
    styleButton.setBounds (modeRow.removeFromLeft (juce::jmax (0, left.getWidth() / 2 - 3)));
    modeRow.removeFromLeft (6);
    showButton.setBounds (modeRow);
    left.removeFromTop (12);
    folderButton.setBounds (left.removeFromBottom (38));
    left.removeFromBottom (8);
    folderList.setBounds (left);

    // Starts 18 pixels inside the right panel, which begins at lw + 24, and ends 18 before its
    // right edge. At w = 1000 that is x = 332 and a width of 638.
    juce::Rectangle<int> right (lw + 42, 26, juce::jmax (0, w - lw - 72), ch);
    auto top = right.removeFromTop (40);
    createButton.setBounds (top.removeFromRight (160));
    top.removeFromRight (8);
    importButton.setBounds (top.removeFromRight (170));
    top.removeFromRight (8);
    catalogButton.setBounds (top.removeFromRight (150));
    // The title gets what the three buttons leave: of 638 pixels they and their gaps use 496, so
    // 142 remain.
    titleLabel.setBounds (top);
    subtitleLabel.setBounds (right.removeFromTop (24));
    right.removeFromTop (12);
    auto searchRow = right.removeFromTop (42);
    countLabel.setBounds (searchRow.removeFromRight (110));
    searchRow.removeFromRight (8);
    searchField.setBounds (searchRow);
    right.removeFromTop (10);
    auto bottom = right.removeFromBottom (44);
    playButton.setBounds (bottom.removeFromRight (180));
    bottom.removeFromRight (8);
    editButton.setBounds (bottom.removeFromRight (190));
    deleteButton.setBounds (bottom.removeFromLeft (130));
    right.removeFromBottom (10);
    // The song list comes last and takes the height left between the search row and the bottom
    // buttons, so it is the part that grows with the window.
    songList.setBounds (right);
}

} // namespace tra
