// The set list of the stage screen: building it from a show or the whole library, loading its
// songs into the engine, previous / next / chosen next, the automatic step at a song's end, the
// next-song panel, the list box rows and saving the mix.
#include "trilhora/live/LiveScreen.h"
#include "trilhora/model/Helpers.h"

#include "trilhora/audio/AudioEngine.h"
#include "trilhora/model/Library.h"
#include "trilhora/ui/Dialogs.h"
#include "trilhora/ui/FontShim.h"
#include "trilhora/ui/Palette.h"
#include "trilhora/ui/SettingsKeys.h"
#include "trilhora/ui/TraLookAndFeel.h"

#include <algorithm>

namespace tra
{

namespace
{
const juce::Colour nextRowColour { 0xff262c3b };
} // namespace

bool LiveScreen::isEngineActive() const
{
    return context.engine != nullptr && (context.engine->isPlaying() || context.engine->isCountingIn());
}

// Looks the song up again by id on each call, so no pointer is kept while the library changes. An
// index outside the list gives null, which lets callers pass the -1 of getNextIndex() unchecked.
const Song* LiveScreen::songOfEntry (int index) const
{
    if (! juce::isPositiveAndBelow (index, (int) entries.size()) || context.library == nullptr)
        return nullptr;

    return context.library->findSong (entries[(size_t) index].songId);
}

//==============================================================================
void LiveScreen::fillShowCombo()
{
    showCombo.clear (juce::dontSendNotification);
    // Item ids must not be 0, which the combo box uses for "nothing selected". So 1 is the whole
    // library and the show at position i gets i + 2: the third show has id 4, and
    // showComboChanged() subtracts 2 to find it again.
    showCombo.addItem (utf8 (u8"Biblioteca completa (músicas avulsas)"), 1);
    int selected = 1;

    if (context.library != nullptr)
    {
        const auto& shows = context.library->shows;

        for (int i = 0; i < (int) shows.size(); ++i)
        {
            const auto& show = shows[(size_t) i];
            auto text = "Show: " + show.name;

            if (show.date.isNotEmpty())
                text << "  (" << show.date << ")";

            showCombo.addItem (text, i + 2);

            if (showId.isNotEmpty() && show.id == showId)
                selected = i + 2;
        }
    }

    // Still 1 here means that showId was empty or names a show the library does not have. Clearing
    // it makes the stage fall back to library mode, and rebuildSetlist() then agrees with what the
    // combo shows.
    if (selected == 1)
        showId.clear();

    showCombo.setSelectedId (selected, juce::dontSendNotification);
}

void LiveScreen::showComboChanged()
{
    const int id = showCombo.getSelectedId();

    // 0 means that nothing is selected.
    if (id < 1)
        return;

    juce::String newId;

    if (id >= 2)
    {
        if (context.library == nullptr || ! juce::isPositiveAndBelow (id - 2, (int) context.library->shows.size()))
            return;

        newId = context.library->shows[(size_t) (id - 2)].id;
    }

    // Picking the show that is already open keeps the list and the chosen next song. An empty list
    // goes on, so that it can be filled again.
    if (newId == showId && ! entries.empty())
        return;

    showId = newId;
    rebuildSetlist();
    // The loaded song may also be in the new list; the stage then goes on from its place there.
    // Otherwise the index is -1 and the next song is the first entry.
    currentIndex = indexOfLoadedSong();

    // An idle stage loads the first song at once, and loadSongAt() updates the header and panels
    // itself. While the engine plays or counts in, only the list changes and the sounding song
    // stays loaded.
    if (! isEngineActive() && ! entries.empty())
    {
        loadSongAt (0);
        return;
    }

    updateSongHeader();
    updateNextSongPanel();
}

// Finds the place by song id, so a song that is in the set list twice gives its first place.
int LiveScreen::indexOfLoadedSong() const
{
    if (context.engine == nullptr || context.engine->getSongId().isEmpty())
        return -1;

    const auto& loaded = context.engine->getSongId();

    for (int i = 0; i < (int) entries.size(); ++i)
        if (entries[(size_t) i].songId == loaded)
            return i;

    return -1;
}

// Fills two parallel lists: entries holds only songs, rows also has the block headers. With a
// block of two songs and a block of one, the rows are header, 0, 1, header, 2, so row 4 points to
// entry 2. Callers must set currentIndex again afterwards, because it still refers to the old
// entries.
void LiveScreen::rebuildSetlist()
{
    entries.clear();
    rows.clear();

    if (auto* library = context.library)
    {
        if (auto* show = showId.isNotEmpty() ? library->findShow (showId) : nullptr)
        {
            for (int b = 0; b < (int) show->blocks.size(); ++b)
            {
                const auto& block = show->blocks[(size_t) b];
                rows.push_back ({ true, block.name, -1 });

                for (const auto& id : block.songs)
                {
                    // A show may list an id the library no longer has. Skipping it keeps the entry
                    // numbers without gaps; the block header stays even when no song is left under
                    // it.
                    if (library->findSong (id) == nullptr)
                        continue;

                    // The row goes in before the entry, so the size of entries is the index the
                    // new entry is about to get.
                    rows.push_back ({ false, {}, (int) entries.size() });
                    entries.push_back ({ id, block.name, b });
                }
            }
        }
        else
        {
            // Sorts pointers, so the library keeps its own order. They are used only inside this
            // block, while the songs vector does not change.
            std::vector<const Song*> sorted;

            for (const auto& song : library->songs)
                sorted.push_back (&song);

            // Natural order without regard to case puts "Faixa 2" before "Faixa 10". The stable
            // sort leaves songs with equal titles in library order.
            std::stable_sort (sorted.begin(), sorted.end(), [] (const Song* a, const Song* b)
                              { return a->title.compareNatural (b->title, false) < 0; });

            rows.push_back ({ true, utf8 (u8"Todas as músicas"), -1 });

            for (auto* song : sorted)
            {
                rows.push_back ({ false, {}, (int) entries.size() });
                entries.push_back ({ song->id, {}, -1 });
            }
        }
    }

    // The choice was an index into the old entries and could now point to another song.
    chosenNextIndex = -1;
    setlistBox.updateContent();
    disableChildFocus (setlistBox);
    setlistBox.repaint();
}

void LiveScreen::refresh()
{
    // Must run before the set list is rebuilt, since it clears a showId that no longer matches a
    // show.
    fillShowCombo();
    rebuildSetlist();
    currentIndex = indexOfLoadedSong();

    auto* engine = context.engine;

    // A song edited elsewhere is not reloaded while it sounds. The id is kept, and a later refresh
    // with the engine idle does the reload.
    if (engine != nullptr && songToReloadId.isNotEmpty() && songToReloadId == engine->getSongId() && ! isEngineActive())
    {
        songToReloadId.clear();

        if (currentIndex >= 0)
            loadSongAt (currentIndex);
    }

    // The loaded song is no longer in the library. It is unloaded only when the engine is idle, so
    // a deleted song that is still playing is not cut off.
    if (engine != nullptr && currentSong() == nullptr && ! isEngineActive() && engine->getSongId().isNotEmpty())
        engine->unloadSong();

    rebuildMixer();
    updateSongHeader();
    updateNextSongPanel();
    updateClickRouting();
    setlistBox.updateContent();
    disableChildFocus (setlistBox);
    setlistBox.repaint();
}

// While the engine is active only the list is swapped. When idle, index is limited to the entries:
// with 5 songs, 9 loads entry 4 and -1 loads entry 0.
void LiveScreen::openShow (const juce::String& newShowId, int index)
{
    showId = newShowId;
    refresh();

    // An empty set list loads nothing (there is no entry to clamp to).
    if (! isEngineActive() && ! entries.empty())
        loadSongAt (juce::jlimit (0, (int) entries.size() - 1, index));
}

void LiveScreen::playSongFromLibrary (const juce::String& songId)
{
    // An empty showId selects library mode. refresh() has to come before the search, because it
    // builds the entries searched below and also resets chosenNextIndex.
    showId.clear();
    refresh();

    for (int i = 0; i < (int) entries.size(); ++i)
    {
        if (entries[(size_t) i].songId != songId)
            continue;

        if (isEngineActive())
        {
            chosenNextIndex = i;
            setlistBox.repaint();
        }
        else
        {
            loadSongAt (i);
        }

        break;
    }

    updateNextSongPanel();
}

//==============================================================================
void LiveScreen::loadSongAt (int index)
{
    // Returns before anything changes, so currentIndex stays as it was. advanceAfterSongEnd()
    // relies on this to tell whether a load took place.
    if (! juce::isPositiveAndBelow (index, (int) entries.size()) || context.library == nullptr)
        return;

    auto* song = context.library->findSong (entries[(size_t) index].songId);

    if (song == nullptr)
        return;

    // A mix changed on stage stays marked across loads until it is saved: the strips changed the
    // library's record in place, so the stage shows it again when the song comes back, and the
    // quit must store what the stage shows.
    currentIndex = index;
    // A choice counts for one load only. With entry 2 current and 7 chosen, loading 7 makes 8 the
    // next one, not 3.
    chosenNextIndex = -1;

    juce::StringArray errors;

    if (auto* engine = context.engine)
    {
        errors = engine->loadSong (*song);

        // Stores the measured length in the library record, which the set list rows show. A length
        // of 0 keeps the earlier value.
        if (engine->getLength() > 0.0)
            song->durationSec = engine->getLength();
    }

    problemsLabel.setText (errors.isEmpty() ? juce::String()
                                            : juce::String (errors.size()) + " arquivo(s) com problema (passe o mouse aqui para ver a lista)",
                           juce::dontSendNotification);
    problemsLabel.setTooltip (errors.joinIntoString ("\n"));

    // The regions of all tracks and subs go into one flat list, since the waveform view shows the
    // song as a whole.
    std::vector<std::pair<double, double>> spans;

    for (const auto& track : song->tracks)
        for (const auto& sub : track.subs)
            for (const auto& region : sub.regions)
                spans.emplace_back (region.start, region.end);

    waveform.setRegionSpans (std::move (spans));
    waveform.setMarkers (song->markers);
    // Drops the previous song's waveform before asking for the new one, so it is not shown under
    // the new title during the calculation.
    peaks.reset();
    waveform.setPeaks (nullptr);
    waveform.setStatusText ("calculando a onda sonora...");

    if (waveformService != nullptr)
    {
        juce::Component::SafePointer<LiveScreen> safe (this);
        const auto requestedId = song->id;

        waveformService->request (*song, [safe, requestedId] (const juce::String&, WaveformOverview overview)
                                  {
            // The result can arrive after the screen is gone or after another song was loaded. The
            // safe pointer covers the first case, the comparison with the copied id the second.
            if (safe == nullptr || safe->context.engine == nullptr || safe->context.engine->getSongId() != requestedId)
                return;

            safe->peaks = overview;
            safe->waveform.setPeaks (overview);
            safe->repaint(); });
    }

    if (context.rebuildCues)
        context.rebuildCues (*song);

    // Has to follow the engine's loadSong(), because the current song is found through the id the
    // engine holds.
    rebuildMixer();
    updateSongHeader();
    updateNextSongPanel();
    scrollToEntry (index);
    repaint();
}

// Entry and row numbers differ by the headers above, so the row has to be searched for.
void LiveScreen::scrollToEntry (int index)
{
    for (int r = 0; r < (int) rows.size(); ++r)
    {
        if (! rows[(size_t) r].isHeader && rows[(size_t) r].entryIndex == index)
        {
            setlistBox.scrollToEnsureRowIsOnscreen (r);
            break;
        }
    }

    setlistBox.repaint();
}

// A chosen song wins over the list order. Without a choice, entry 4 of 5 gives -1 (end of the
// list), and a currentIndex of -1 gives entry 0.
int LiveScreen::getNextIndex() const
{
    if (chosenNextIndex >= 0)
        return chosenNextIndex;

    return currentIndex + 1 < (int) entries.size() ? currentIndex + 1 : -1;
}

void LiveScreen::nextSong()
{
    const int next = getNextIndex();

    if (next >= 0)
        loadSongAt (next);
}

void LiveScreen::previousSong()
{
    auto* engine = context.engine;

    if (engine == nullptr)
        return;

    // At 12 s the button rewinds the current song; at 1.5 s on entry 3 it loads entry 2. On the
    // first entry, or when the loaded song is not in the list, it always rewinds, and the song
    // stays paused at the start.
    if (engine->getPosition() > previousRestartSeconds || currentIndex <= 0)
    {
        engine->pause();
        engine->seek (0.0);
        return;
    }

    loadSongAt (currentIndex - 1);
}

void LiveScreen::chooseEntry (int index)
{
    if (! juce::isPositiveAndBelow (index, (int) entries.size()))
        return;

    if (isEngineActive())
    {
        // Clicking the current song during playback takes the choice back, and the list order
        // applies again.
        chosenNextIndex = index == currentIndex ? -1 : index;
        updateNextSongPanel();
        setlistBox.repaint();
        repaint();
    }
    else if (index != currentIndex)
    {
        loadSongAt (index);
    }
}

void LiveScreen::advanceAfterSongEnd()
{
    // Read before loading, since loadSongAt() clears the choice.
    const int next = getNextIndex();

    if (autoPlayButton.getToggleState())
    {
        const int before = currentIndex;

        if (next >= 0)
            loadSongAt (next);

        // Play starts only when the load moved to another entry. At the end of the list next is
        // -1, the index stays the same, and the last song does not start again.
        if (currentIndex != before && currentSong() != nullptr && context.engine != nullptr)
        {
            context.engine->seek (0.0);
            context.engine->play();
        }

        return;
    }

    // Without auto-play, the next song is at most loaded and waits for the play button. The
    // setting counts as on when it is missing or there are no settings.
    auto* settings = context.getSettings();
    const bool autoLoad = settings == nullptr || settings->getBoolValue (settingsKeys::autoLoadNext, true);

    if (autoLoad && next >= 0)
        loadSongAt (next);
}

void LiveScreen::updateNextSongPanel()
{
    const int next = getNextIndex();
    const auto* song = songOfEntry (next);
    loadNowButton.setEnabled (song != nullptr);

    if (song == nullptr)
    {
        nextHeaderLabel.setText (utf8 (u8"PRÓXIMA"), juce::dontSendNotification);
        nextTitleLabel.setText (entries.empty() ? juce::String ("-") : utf8 (u8"Fim do repertório"), juce::dontSendNotification);
        nextInfoLabel.setText ({}, juce::dontSendNotification);
        return;
    }

    auto header = chosenNextIndex >= 0 ? utf8 (u8"PRÓXIMA (escolhida)") : utf8 (u8"PRÓXIMA");

    if (autoPlayButton.getToggleState())
        header << utf8 (u8"  -  começa automaticamente");

    nextHeaderLabel.setText (header, juce::dontSendNotification);
    nextTitleLabel.setText (song->title, juce::dontSendNotification);

    auto info = song->artist;
    // A song was found, so next is a valid index here.
    const auto& entry = entries[(size_t) next];
    const bool hasCurrent = juce::isPositiveAndBelow (currentIndex, (int) entries.size());

    // Announces a block change, also when no entry is current. Blocks are compared by position,
    // not name, so two blocks with the same name still count as different. Library entries have no
    // block name and never show this.
    if (entry.blockName.isNotEmpty() && (! hasCurrent || entries[(size_t) currentIndex].blockIndex != entry.blockIndex))
        info << "   |   novo bloco: " << entry.blockName;

    info << "   |   " << bpmText (song->bpm) << " BPM   " << song->getTimeSignatureText();

    if (song->key.isNotEmpty())
        info << "   Tom " << song->key;

    nextInfoLabel.setText (info, juce::dontSendNotification);
}

void LiveScreen::saveMix()
{
    // The changed mix may be another song's than the one loaded now (or none is loaded).
    if (context.library == nullptr || (currentSong() == nullptr && ! mixChanged))
        return;

    // A failed write keeps the mix marked unsaved and says so.
    if (! context.library->save())
    {
        showMessageBox ("Mix", utf8 (u8"Não foi possível salvar a biblioteca (") + context.library->file.getFullPathName() + ").");
        return;
    }

    // Reached only after a successful write. save() is called on the whole library, so one save
    // also covers mixes changed on songs loaded earlier.
    mixChanged = false;
    saveMixButton.removeColour (juce::TextButton::buttonColourId);
    saveMixButton.setButtonText (saveMixText());
}

//==============================================================================
int LiveScreen::getNumRows()
{
    return (int) rows.size();
}

// The list box's own selection is ignored; the highlight comes from currentIndex and
// getNextIndex(). That is why code changing either of them must repaint the list.
void LiveScreen::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool)
{
    if (! juce::isPositiveAndBelow (row, (int) rows.size()))
        return;

    const auto& item = rows[(size_t) row];

    if (item.isHeader)
    {
        g.setColour (Palette::textMuted);
        g.setFont (makeFont (13.0f, juce::Font::bold));
        g.drawText (item.text, 8, 0, width - 16, height - 4, juce::Justification::bottomLeft, true);
        return;
    }

    const auto* song = songOfEntry (item.entryIndex);
    const bool isCurrent = item.entryIndex == currentIndex;
    const bool isNext = item.entryIndex == getNextIndex();
    const auto box = juce::Rectangle<float> (2.0f, 2.0f, (float) width - 4.0f, (float) height - 4.0f);

    // When the current song is also the next one, it keeps the accent background and still gets
    // the label on the right.
    if (isCurrent)
    {
        g.setColour (Palette::accent.withAlpha ((juce::uint8) 140));
        g.fillRoundedRectangle (box, 8.0f);
    }
    else if (isNext)
    {
        g.setColour (nextRowColour);
        g.fillRoundedRectangle (box, 8.0f);
    }

    auto area = juce::Rectangle<int> (0, 0, width, height).reduced (12, 4);
    const auto right = area.removeFromRight (72);

    if (isNext)
    {
        g.setColour (Palette::cyan);
        g.setFont (makeFont (12.0f, juce::Font::bold));
        g.drawText (utf8 (u8"PRÓXIMA"), right, juce::Justification::centredRight, false);
    }
    else if (song != nullptr && song->durationSec > 0.0)
    {
        // Fractions are cut off and seconds padded to two digits: 245.7 s becomes "4:05".
        const int total = (int) song->durationSec;
        g.setColour (Palette::textMuted);
        g.setFont (makeFont (13.0f));
        g.drawText (juce::String (total / 60) + ":" + juce::String (total % 60).paddedLeft ('0', 2), right, juce::Justification::centredRight, false);
    }

    if (song == nullptr)
        return;

    g.setColour (Palette::text);
    g.setFont (makeFont (14.0f, juce::Font::bold));
    // The number shown is the place in the set list, counted from 1 and running on across blocks.
    // In a 44 px row, 36 px remain after the margins: 20 for the title and 16 for the artist.
    g.drawText (juce::String (item.entryIndex + 1) + ". " + song->title, area.removeFromTop (area.getHeight() / 2 + 2), juce::Justification::bottomLeft, true);
    g.setColour (Palette::textMuted);
    g.setFont (makeFont (12.0f));
    g.drawText (song->artist, area, juce::Justification::topLeft, true);
}

// A click on a header does nothing. On a song, chooseEntry() decides between loading it and
// marking it as next.
void LiveScreen::listBoxItemClicked (int row, const juce::MouseEvent&)
{
    if (juce::isPositiveAndBelow (row, (int) rows.size()) && ! rows[(size_t) row].isHeader)
        chooseEntry (rows[(size_t) row].entryIndex);
}

void LiveScreen::listBoxItemDoubleClicked (int row, const juce::MouseEvent&)
{
    // Loads at once, even during playback, where a single click only chooses the next song.
    if (juce::isPositiveAndBelow (row, (int) rows.size()) && ! rows[(size_t) row].isHeader)
        loadSongAt (rows[(size_t) row].entryIndex);
}

} // namespace tra
