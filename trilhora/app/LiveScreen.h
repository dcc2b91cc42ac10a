/*
    The stage screen "Palco": the current show's set list (or the whole library), the loaded
    song, the next one, and the click switch. The main component turns the stage shortcuts into
    its commands. This form carries the list, loading and navigation; the mixer, waveform and
    transport panels join it later.

    Includes: the app's widgets, trilhora/audio, trilhora/model. Threads: message thread only.
*/
#pragma once

#include "trilhora/ui/AppContext.h"
#include "trilhora/ui/Screen.h"

namespace tra
{

class LiveScreen : public Screen
{
public:
    /** One row of the live list. */
    struct Entry
    {
        juce::String songId;
        juce::String blockName;
        int blockIndex = -1;
    };

    explicit LiveScreen (AppContext* context);
    ~LiveScreen() override;

    /** Rebuilds the list; reloads the current entry when its song changed while stopped. */
    void refresh() override;

    void openShow (const juce::String& newShowId, int index);
    void loadSongAt (int index);
    void previousSong();
    void updateNextSongPanel();
    void saveMix();

    /** Connection state of the phone remote, shown in the header. */
    void setRemoteStatus (bool serverRunning, int controllers, int bandMembers);

    void paint (juce::Graphics&) override;
    void resized() override;

    juce::String showId; // empty: the whole library
    std::vector<Entry> entries;
    int currentIndex = -1;
    int chosenNextIndex = -1;
    juce::String songToReloadId;
    bool mixChanged = false;
    juce::TextButton clickButton { "CLICK" };
    juce::TextButton saveMixButton;

    static constexpr double previousRestartSeconds = 3.0;

    /** The texts shown now (for checks). */
    juce::String getSongText() const { return songLabel.getText(); }
    juce::String getNextText() const { return nextLabel.getText(); }
    juce::String getRemoteText() const { return remoteLabel.getText(); }

private:
    void rebuildEntries();
    const Song* songAt (int index) const;

    AppContext& context;
    juce::Label headingLabel, songLabel, nextLabel, remoteLabel;
    bool remoteRunning = false;
    int remoteControllers = -1, remoteBand = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LiveScreen)
};

} // namespace tra
