/*
 * Keeps a flat list of entries, built from the current show or else from the whole library, and
 * moves through it by index. currentIndex and chosenNextIndex point into that list, so refresh
 * rebuilds it first and corrects both before using them. loadSongAt is where a song goes to the
 * engine, the cues and the labels; openShow, previousSong and a delayed reload end up there. The
 * engine, library and settings may each be null, and the methods check before using them.
 */
#include "trilhora/app/LiveScreen.h"

#include "trilhora/ui/Palette.h"
#include "trilhora/ui/TraLookAndFeel.h"
#include "trilhora/audio/AudioEngine.h"
#include "trilhora/model/Library.h"

namespace tra
{

namespace
{
const char* clickEnabledKey = "clickEnabled";
const char* saveMixText = "Salvar mix no preset";

juce::String describe (const Song& song)
{
    return song.artist.isNotEmpty() ? song.title + " - " + song.artist : song.title;
}
} // namespace

LiveScreen::LiveScreen (AppContext* c) :
    context (*c)
{
    setLabelFont (headingLabel, 22.0f, 1, Palette::text, juce::Justification::centredLeft);
    headingLabel.setText ("PALCO", juce::dontSendNotification);
    setLabelFont (songLabel, 30.0f, 1, Palette::text, juce::Justification::centredLeft);
    setLabelFont (nextLabel, 16.0f, 0, Palette::textMuted, juce::Justification::centredLeft);
    setLabelFont (remoteLabel, 13.0f, 0, Palette::textMuted, juce::Justification::centredRight);

    for (auto* label : { &headingLabel, &songLabel, &nextLabel, &remoteLabel })
        addAndMakeVisible (*label);

    auto* settings = context.getSettings();
    clickButton.setClickingTogglesState (true);
    // Without settings, or without a stored value, the click starts switched on.
    clickButton.setToggleState (settings == nullptr || settings->getBoolValue (clickEnabledKey, true),
                                juce::dontSendNotification);
    clickButton.onClick = [this]
    {
        // The button toggles itself before onClick runs, so this reads the new state.
        const auto on = clickButton.getToggleState();

        if (context.engine != nullptr)
            context.engine->setClickEnabled (on);

        if (auto* s = context.getSettings())
            s->setValue (clickEnabledKey, on);
    };
    addAndMakeVisible (clickButton);

    saveMixButton.setButtonText (saveMixText);
    saveMixButton.onClick = [this]
    { saveMix(); };
    addAndMakeVisible (saveMixButton);

    disableChildFocus (*this);
}

LiveScreen::~LiveScreen() = default;

void LiveScreen::rebuildEntries()
{
    // Cleared before the library check, so a missing library leaves no old rows behind.
    entries.clear();

    if (context.library == nullptr)
        return;

    if (showId.isNotEmpty())
    {
        // An unknown show id gives an empty list, not the whole library. Songs no longer in the
        // library are skipped, so an entry index is not a position in the show: a block with A, X,
        // B and no X in the library gives A = 0, B = 1.
        if (auto* show = context.library->findShow (showId))
            for (int b = 0; b < (int) show->blocks.size(); ++b)
                for (auto& id : show->blocks[(size_t) b].songs)
                    if (context.library->findSong (id) != nullptr)
                        entries.push_back ({ id, show->blocks[(size_t) b].name, b });

        return;
    }

    // Block index -1 and an empty name mark a row that belongs to no block.
    for (auto& song : context.library->songs)
        entries.push_back ({ song.id, {}, -1 });
}

const Song* LiveScreen::songAt (int index) const
{
    // Returns null for an index out of range and for a song that has left the library, so callers
    // test the pointer instead of the index.
    if (index < 0 || index >= (int) entries.size() || context.library == nullptr)
        return nullptr;

    return context.library->findSong (entries[(size_t) index].songId);
}

void LiveScreen::refresh()
{
    rebuildEntries();

    // When the list shrinks from 5 entries to 3, index 4 becomes 2; an empty list gives -1.
    if (currentIndex >= (int) entries.size())
        currentIndex = (int) entries.size() - 1;

    // A chosen next song that fell off the list is dropped, not moved to another row; the panel
    // then falls back to the entry after the current one.
    if (chosenNextIndex >= (int) entries.size())
        chosenNextIndex = -1;

    auto* engine = context.engine;

    // Reloading would cut into a running song or count-in, so the id stays set and a later refresh
    // tries again once the engine has stopped.
    if (engine != nullptr && songToReloadId.isNotEmpty() && songToReloadId == engine->getSongId() && ! engine->isPlaying() && ! engine->isCountingIn())
    {
        songToReloadId.clear();
        loadSongAt (currentIndex);
    }

    updateNextSongPanel();
}

void LiveScreen::openShow (const juce::String& newShowId, int index)
{
    showId = newShowId;
    refresh();

    // While the engine plays or counts in, only the list changes and the loaded song stays.
    // Otherwise the index is clamped: with 3 entries, 7 loads entry 2 and -1 loads entry 0.
    if (context.engine != nullptr && ! context.engine->isPlaying() && ! context.engine->isCountingIn() && ! entries.empty())
        loadSongAt (juce::jlimit (0, (int) entries.size() - 1, index));
}

void LiveScreen::loadSongAt (int index)
{
    if (index < 0 || index >= (int) entries.size())
        return;

    // Loading a song forgets the hand-picked next one and the mark for unsaved mix changes, so a
    // caller that wants the mix kept has to save it first.
    currentIndex = index;
    chosenNextIndex = -1;
    mixChanged = false;
    saveMixButton.setButtonText (saveMixText);

    if (auto* song = songAt (index))
    {
        if (context.engine != nullptr)
            context.engine->loadSong (*song);

        // The cues are asked for after the engine has been given the song.
        if (context.rebuildCues)
            context.rebuildCues (*song);

        songLabel.setText (describe (*song), juce::dontSendNotification);
    }

    updateNextSongPanel();
}

void LiveScreen::previousSong()
{
    auto* engine = context.engine;

    if (engine == nullptr)
        return;

    // Near the start it goes back one song, later it restarts the current one: at 2.5 s with index
    // 4 it loads entry 3, at 10 s it returns to 0. The first entry has nothing before it and
    // restarts at any position.
    if (engine->getPosition() <= previousRestartSeconds && currentIndex > 0)
    {
        loadSongAt (currentIndex - 1);
        return;
    }

    engine->pause();
    engine->seek (0.0);
}

void LiveScreen::updateNextSongPanel()
{
    // With nothing loaded yet, currentIndex is -1 and the next song is entry 0. After the last
    // entry songAt returns null and the label is emptied.
    const auto next = chosenNextIndex >= 0 ? chosenNextIndex : currentIndex + 1;

    if (auto* song = songAt (next))
        nextLabel.setText (juce::String::fromUTF8 (u8"Próxima: ") + describe (*song), juce::dontSendNotification);
    else
        nextLabel.setText ({}, juce::dontSendNotification);
}

void LiveScreen::saveMix()
{
    // When the engine's song is not in the library, nothing is written and mixChanged keeps its
    // value.
    if (context.library == nullptr || context.engine == nullptr || context.library->findSong (context.engine->getSongId()) == nullptr)
        return;

    context.library->save();
    mixChanged = false;
    saveMixButton.setButtonText (saveMixText);
}

void LiveScreen::setRemoteStatus (bool serverRunning, int controllers, int bandMembers)
{
    // Repeated reports leave the label alone. The counts start at -1, so a first report of 0 and 0
    // still gets through.
    if (serverRunning == remoteRunning && controllers == remoteControllers && bandMembers == remoteBand)
        return;

    remoteRunning = serverRunning;
    remoteControllers = controllers;
    remoteBand = bandMembers;
    remoteLabel.setText (serverRunning ? "Controle remoto: " + juce::String (controllers) + " controle(s), " + juce::String (bandMembers) + " da banda"
                                       : juce::String(),
                         juce::dontSendNotification);
}

void LiveScreen::paint (juce::Graphics& g)
{
    drawPanel (g, getLocalBounds().reduced (16).toFloat(), Palette::panel, 12.0f);
}

void LiveScreen::resized()
{
    auto area = getLocalBounds().reduced (32);
    auto top = area.removeFromTop (40);
    remoteLabel.setBounds (top.removeFromRight (360));
    headingLabel.setBounds (top);
    area.removeFromTop (12);
    songLabel.setBounds (area.removeFromTop (48));
    nextLabel.setBounds (area.removeFromTop (28));
    area.removeFromTop (16);
    auto buttons = area.removeFromTop (42);
    clickButton.setBounds (buttons.removeFromLeft (120));
    buttons.removeFromLeft (12);
    saveMixButton.setBounds (buttons.removeFromLeft (220));
}

} // namespace tra
