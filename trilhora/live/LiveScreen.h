/*
    The stage screen "Palco": the set list of the chosen show (or of the whole library) by
    blocks, the loaded song with its header and waveform, the transport, the metronome and the
    count-in, the mixer strips of the loaded song, the next-song panel and the buttons that hand
    over to the phone remote and to the lyrics window. It also obeys the phones' small commands
    and describes the stage in two state documents (band state, control state).

    The current song is never stored: it is always the library song whose id is the engine's
    loaded song id. Everything that edits the mix edits that library record in place.

    Includes: trilhora/model, trilhora/audio, the shared widgets. Threads: message thread only;
    the engine's values are read and written as atomics.
*/
#pragma once

#include "trilhora/audio/WaveformService.h"
#include "trilhora/audio/ui/WaveformView.h"
#include "trilhora/live/BeatIndicator.h"
#include "trilhora/live/ChannelStrip.h"
#include "trilhora/live/StripHolder.h"
#include "trilhora/ui/AppContext.h"
#include "trilhora/ui/IconButton.h"
#include "trilhora/ui/SafeHorizontalSlider.h"
#include "trilhora/ui/Screen.h"

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace tra
{

class LiveScreen : public Screen, private juce::Timer, public juce::ListBoxModel
{
public:
    /** One song of the set list. */
    struct Entry
    {
        juce::String songId;
        juce::String blockName; // empty in library mode
        int blockIndex = -1;    // -1 in library mode
    };

    /** One row of the list box: a block header or a song. */
    struct SetlistRow
    {
        bool isHeader = false;
        juce::String text;
        int entryIndex = -1;
    };

    explicit LiveScreen (AppContext* context);
    ~LiveScreen() override;

    std::function<void()> onRemoteClicked;
    std::function<void()> onLyricsClicked;

    juce::TextButton remoteButton, lyricsButton;

    //==============================================================================
    // Set list and loading

    void refresh() override;
    void openShow (const juce::String& newShowId, int index);
    void loadSongAt (int index);
    void previousSong();
    void nextSong();
    int getNextIndex() const;
    void chooseEntry (int index);
    void updateNextSongPanel();
    void saveMix();
    /** Plays (or, while playing, chooses as next) a library song on the stage in library mode. */
    void playSongFromLibrary (const juce::String& songId);

    //==============================================================================
    // Transport, mix and header

    void togglePlayPause();
    void stopAndRewind();
    void editMarkers();
    void showMetronomeDialog();
    void markMixChanged();
    void resetMix();
    void rebuildMixer();
    void applyRemoteMix();
    void updateSongHeader();
    void updateClickRouting();
    void updateAutoPlayText();

    /** Phone status on the remote button. */
    void setRemoteStatus (bool running, int admins, int band);
    void setLyricsWindowOpen (bool open);

    /** One phone command, a parsed JSON object. */
    void applyRemoteCommand (const juce::var& command);

    juce::var getBandState() const;
    juce::var getControlState() const;

    /** The library song loaded in the engine, or null. */
    Song* currentSong() const;

    //==============================================================================
    juce::String showId; // empty: the whole library
    std::vector<Entry> entries;
    std::vector<SetlistRow> rows;
    int currentIndex = -1;
    int chosenNextIndex = -1;
    juce::String songToReloadId; // the loaded song, edited elsewhere: reload at the next refresh
    bool mixChanged = false;

    //==============================================================================
    // Controls, public for the main component's keys, the phone commands and the checks

    juce::Label navigationLabel;
    juce::ComboBox showCombo;
    juce::ListBox setlistBox;

    juce::Label titleLabel, subtitleLabel, problemsLabel, producerLabel;
    juce::StringArray infoChips;
    juce::Rectangle<int> bpmChipBounds;

    BeatIndicator beatIndicator;
    juce::Label metronomeLabel;
    juce::TextButton clickButton { "CLICK" };
    SafeHorizontalSlider clickVolumeSlider;
    juce::ComboBox countInCombo;
    juce::Label clickRoutingLabel;

    IconButton previousButton, playButton, stopButton, nextButton;
    WaveformView waveform { false };
    WaveformOverview peaks;
    IconButton editMarkersButton;

    juce::Label elapsedLabel, remainingLabel;

    juce::Label mixerLabel;
    juce::TextButton saveMixButton, resetMixButton;
    juce::Viewport stripViewport;
    StripHolder stripHolder;
    juce::OwnedArray<ChannelStrip> strips;
    std::vector<std::pair<int, int>> stripKeys; // (track, sub), sub -1 for a track strip
    std::unique_ptr<ChannelStrip> masterStrip;

    juce::Label hintLabel;

    juce::Label nextHeaderLabel, nextTitleLabel, nextInfoLabel;
    juce::TextButton loadNowButton, autoPlayButton;

    //==============================================================================
    // Component, list box and timer

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent&) override;
    void listBoxItemDoubleClicked (int row, const juce::MouseEvent&) override;

    /** One tick of the screen's 33 ms timer (position, play button, beat, meters, song end). */
    void timerCallback() override;

    /** What the metronome dialog does with its result (1 save, 2 use the file's bpm, 0 cancel). */
    void applyMetronomeDialog (int result, const juce::String& songId, const juce::String& bpmText, const juce::String& bpbText, double fileBpm);

    /** The automatic step at the end of a song. */
    void advanceAfterSongEnd();

    static constexpr int timerMs = 33;
    static constexpr int rowHeight = 44;
    static constexpr int trackStripWidth = 98;
    static constexpr int subStripWidth = 86;

    /** bpm with no decimals when whole, else one ("120", "92.5"). */
    static juce::String bpmText (double bpm);

    static juce::String saveMixText() { return "Salvar mix no preset"; }

    /** Previous rewinds the current song once more than this has played. */
    static constexpr double previousRestartSeconds = 3.0;

    /** The engine plays or counts in. */
    bool isEngineActive() const;

private:
    void rebuildSetlist();
    void fillShowCombo();
    void showComboChanged();
    void layoutSubtitle();
    void layoutStrips();
    void scrollToEntry (int index);
    int indexOfLoadedSong() const;
    const Song* songOfEntry (int index) const;
    int currentMarkerIndex (const Song& song) const;
    juce::var buildQueue (bool band) const;

    AppContext& context;
    std::unique_ptr<WaveformService> waveformService;
    bool wasActive = false;
    juce::Rectangle<int> headerArea, chipsArea, nextPanelArea, navArea, mixerArea;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LiveScreen)
};

} // namespace tra
