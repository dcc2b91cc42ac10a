/*
    The studio "Gravar e editar": one track of one song in a modal window of its own. The
    musician records takes into a sub-track (or a new one), re-records a selected stretch, walks
    the versions of each sub-track with undo and redo, edits the audio of a selection, places
    markers and sets or taps the tempo. The studio edits its own copy of the song and hands the
    whole song back through onSongChanged after every change; every file it writes lives in the
    song's recordings folder, and only files it wrote are ever deleted.

    On opening it puts the engine into studio mode and loads its copy of the song; on closing it
    stops a running recording and gives the engine back its click, count-in and input settings.

    Includes: trilhora/model, trilhora/audio, the shared widgets and dialogs, juce_gui_basics.
    Threads: message thread only; peak overviews are computed on the studio's own thread pool
    and come back through posted messages guarded by the alive flag.
*/
#pragma once

#include "trilhora/audio/DrumEvents.h"
#include "trilhora/audio/TakeFiles.h"
#include "trilhora/audio/WaveformService.h"
#include "trilhora/studio/StudioTimeline.h"
#include "trilhora/studio/fx/EffectSettings.h"
#include "trilhora/ui/AppContext.h"
#include "trilhora/ui/IconButton.h"
#include "trilhora/ui/SafeHorizontalSlider.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>

namespace tra
{

class AudioEngine;
class DrumEditor;

/** Item id of a track's MIDI part in the studio's versions and chooser. */
extern const juce::String groovanaTrackId;

/** Component property set on the instrument window. */
extern const juce::Identifier groovanaWindowProperty;

class RecordStudio : public juce::Component, private juce::Timer, private juce::ListBoxModel
{
public:
    using SongCallback = std::function<void (const Song&)>;

    struct Version
    {
        juce::String file;
        juce::String label;
    };

    /** An edit handed from the buttons to applyEdit (the sample work is AudioEdit's). */
    using EditOp = AudioEdit;

    RecordStudio (AppContext& context, const Song& song, int trackIndex, SongCallback onSongChanged);
    ~RecordStudio() override;

    static constexpr int timerMs = 33;
    static constexpr int nominalWidth = 1300;
    static constexpr int nominalHeight = 840;
    static constexpr int midiItemId = 9000;
    static constexpr int newSubItemId = 1;
    static constexpr int poolStopTimeoutMs = 2000;

    //==============================================================================
    // Window-level operations

    /** "Concluir": stops a recording, deletes takes nothing uses, gives the engine back, hands
        the song to the opener and closes the window. */
    void finish();

    /** Runs once: engine transport, recorder, monitoring, studio mode, click and input back. */
    void restoreEngine();

    /** Deletes every file of this window that neither this song nor the library's copy uses. */
    void deleteUnusedRecordings();

    /** The 33 ms tick (the timer calls it; tests may too). */
    void tick();

    //==============================================================================
    // Item, selection and controls

    Sub* currentSub();
    Track& track() { return song.tracks[(size_t) trackIndex]; }
    const juce::String& getCurrentItemId() const noexcept { return currentItemId; }

    void selectSub (int index);
    void selectMidiPart();
    void fillSubChooser();
    void setSelection (double a, double b);
    void refreshControls();
    void refreshSelectionLabel();
    void applyInput();
    bool hasSelection() const;
    juce::String selectionText() const;

    //==============================================================================
    // Tempo

    void tapTempo();
    void commitTempoFields();
    void applyTempo (double bpm, int beatsPerBar, int beatUnit);
    void showTempo();
    bool hasRecordedAudio() const;
    double barLength() const;
    double snapToBar (double t) const;
    double snapToBeatNearest (double t) const;
    double snapToBarNearest (double t) const;

    /** The tap clock in ms (the high-resolution counter unless a test replaces it). */
    void setTapClock (std::function<double()> clock) { tapClock = std::move (clock); }

    //==============================================================================
    // Recording

    void toggleRecording();
    void startRecording (bool replaceWhole);
    void startPunchRecording();
    void stopRecording();
    void updateRecordButton();
    void reloadMixAndSeek (double t);
    bool isRecording() const noexcept { return recording; }
    bool isPunch() const noexcept { return punch; }
    double getPunchStart() const noexcept { return punchStart; }
    double getPunchEnd() const noexcept { return punchEnd; }
    /** How long after the selection's end a punch stops by itself: the round trip the take is
        moved back by, a negative record offset and 50 ms. */
    double getPunchStopDelay() const noexcept { return punchStopDelay; }
    /** The mix the engine got last from the studio (with a mute or the punch region). */
    const Song& getLastMix() const noexcept { return lastMix; }

    /** Replaces the take writer (tests make it fail). */
    using TakeWriter = std::function<juce::String (juce::AudioFormatManager&, const juce::String&, const Take&, const juce::File&, double, double)>;
    void setTakeWriter (TakeWriter writer) { takeWriter = std::move (writer); }

    //==============================================================================
    // Versions

    void addVersion (const juce::String& item, const juce::String& file, const juce::String& label);
    void useVersion (int index);
    void deleteVersion (int index);
    void undoVersion();
    void redoVersion();
    int findVersionInUse() const;
    void confirmDeleteSub();
    void deleteSub (const juce::String& id, const juce::String& name);
    const std::vector<Version>* currentVersions() const;
    const juce::StringArray& getRecordedFiles() const noexcept { return recordedFiles; }
    juce::String inUseFile() const;

    //==============================================================================
    // Timeline and edits

    void refreshTimelineData();
    int getPeaksGeneration() const noexcept { return peaksGeneration; }
    bool applyEdit (const EditOp& op, const juce::String& label);
    bool requireSelection();
    bool checkEditable (bool showMessages);
    void showMoveMenu();
    void showVolumeMenu();
    /** The menus' answers: item ids as the menus number them (0 = dismissed). */
    void moveMenuChosen (int item);
    void volumeMenuChosen (int item);
    void runSelectionEdit (int kind);
    void normalise();
    void duplicateAtCursor();

    //==============================================================================
    // Markers

    void markersChanged();
    void addMarker (double time, const juce::String& text);
    void newMarkerAt (double time);
    void chooseMarkerText (std::function<void (const juce::String&)> callback, const juce::String& currentText);
    void showMarkerMenu (int markerIndex);
    /** The marker menu's answer for the marker with this id (0 = dismissed). */
    void markerMenuChosen (const juce::String& markerId, int item);
    /** The text menu's answer (item 1..N a section name, 1000 "Outro texto..."). */
    void markerTextChosen (int item, const juce::String& currentText, std::function<void (const juce::String&)> callback);

    //==============================================================================
    // Instrument part (the instrument tracks build on these)

    /** The drum machine's bundle: the environment variable, then "groovanaPath", else the default. */
    juce::File findGroovanaPlugin() const;
    /** Track.plugin for an instrument track, else the drum machine's bundle. */
    juce::File instrumentPath() const;
    juce::String instrumentDisplayName() const;
    /** "instrumento-<track id>-<bundle name>.state" in the recordings folder. */
    juce::File instrumentStateFile (const juce::String& pluginPath) const;
    bool isInstrumentTrack() const { return song.tracks[(size_t) trackIndex].plugin.isNotEmpty(); }
    /** The engine's host holds this track's own instrument. */
    bool ownInstrumentLoaded() const;
    bool openInstrument();
    void closeInstrument();
    void setInstrument (const juce::String& path);
    void showInstrumentMenu();
    juce::PopupMenu buildInstrumentMenu (const juce::Array<juce::File>& candidates) const;
    /** The menu's answer (0 dismissed, 1 Groovana, 3 browse, 100 + i a candidate). */
    void instrumentMenuChosen (int item, const juce::Array<juce::File>& candidates);
    /** The bundles the instrument menu offers, sorted by file name. */
    juce::Array<juce::File> scanInstruments() const;
    /** Replaces the folder the instrument menu scans (tests point it at fixtures). */
    void setInstrumentScanFolder (const juce::File& folder) { instrumentScanFolder = folder; }
    juce::File getInstrumentScanFolder() const;
    void refreshInstrumentButtons();
    void reloadPatternFromMidi();
    juce::DocumentWindow* getInstrumentWindow() const noexcept { return instrumentWindow.get(); }
    /** The drum grid or piano roll of the track's MIDI part, in a window of its own (at most one). */
    void openMidiEditor();
    /** The note editor in the MIDI editor window, or nullptr. */
    DrumEditor* getMidiEditor() const;
    juce::DocumentWindow* getMidiEditorWindow() const noexcept { return midiEditorWindow.get(); }
    /** With unsaved edits in the note editor: brings it to the front with its own question
        (save, discard or cancel) and answers true, so closing the studio waits for the answer. */
    bool askAboutEditorChanges();
    /** Whether the component lies in the instrument window or the MIDI editor window (they take
        input while the studio window is modal). */
    bool isInStudioWindow (const juce::Component* component) const;

    /** Asks for a file or bundle folder: a title, the folder to start in and the file pattern;
        the answer (juce::File() for a cancel) reaches the callback, now or later. */
    using FileAsker = std::function<void (const juce::String& title, const juce::File& start, const juce::String& pattern, std::function<void (const juce::File&)> answer)>;
    /** Replaces the system's file chooser (tests answer it themselves). */
    void setFileAsker (FileAsker asker) { fileAsker = std::move (asker); }

    // MIDI recording and versions of the MIDI part
    void startMidiRecording();
    void finishMidiTake();
    bool saveMidiVersion (const std::vector<drums::Event>& events, const juce::String& label);
    bool isMidiRecording() const noexcept { return midiRecording; }

    // Rendering the MIDI part to audio
    void renderMidiToAudio();
    void onRenderFinished (const juce::File& file, float peak);
    void applyListenMode();
    void toggleListenSource();
    bool isListeningLive() const noexcept { return listenLive; }
    juce::TextButton& getListenButton() noexcept { return listenButton; }
    juce::TextButton& getInstrumentButton() noexcept { return instrumentButton; }
    juce::TextButton& getInstrumentWindowButton() noexcept { return instrumentWindowButton; }
    /** A render that failed (not cancelled): the audio could not be written. */
    static constexpr float renderFailed = -2.0f;
    /** Replaces the render's progress window by a direct call (tests): the peak, a negative value
        for a cancel, renderFailed for a failure. */
    using Renderer = std::function<float (const std::vector<drums::Event>&, double lengthSeconds, const juce::File&)>;
    void setRenderer (Renderer r) { renderer = std::move (r); }

    //==============================================================================
    // Effects

    /** "Efeitos / EQ...": the effects panel over the chosen sub-track, in a modal window. */
    void openEffectsPanel();
    /** Renders the chain into a preview file the chosen sub-track plays (always from the file it
        had before the first preview). */
    void previewEffects (const fx::Settings& settings, bool selectionOnly);
    /** Gives the previewed sub-track its own file back and deletes the preview file. */
    void stopEffectsPreview();
    /** Hands the song to the opener (onSongChanged); a running preview ends first, so the song
        handed on never names the preview file. */
    void handSongOn();
    bool applyEffects (const fx::Settings& settings, bool selectionOnly, const juce::String& summary);
    void cancelEffects();
    bool isPreviewingEffects() const noexcept { return previewSourceFile.isNotEmpty(); }
    const juce::String& getPreviewFile() const noexcept { return previewFile; }

    /** Replaces the effect chain's file writer (tests make it fail). */
    using EffectsWriter = std::function<juce::String (juce::AudioFormatManager&, const juce::File&, const fx::Settings&, double, const juce::File&, double, double)>;
    void setEffectsWriter (EffectsWriter writer) { effectsWriter = std::move (writer); }

    //==============================================================================
    const Song& getSong() const noexcept { return song; }
    AudioEngine& getEngine() { return *context.engine; }
    const juce::String& getStatusText() const noexcept { return statusText; }
    bool isEngineRestored() const noexcept { return engineRestored; }

    juce::Label& getTitleLabel() noexcept { return titleLabel; }
    juce::Label& getLatencyLabel() noexcept { return latencyLabel; }
    juce::Label& getSelectionLabel() noexcept { return selectionLabel; }
    juce::Label& getTimeLabel() noexcept { return timeLabel; }
    juce::Label& getBarLabel() noexcept { return barLabel; }
    juce::Label& getStatusLabel() noexcept { return statusLabel; }
    juce::Label& getLastHeading() noexcept { return editHeading; }
    juce::ComboBox& getInputBox() noexcept { return inputBox; }
    juce::ComboBox& getSubChooser() noexcept { return subChooser; }
    juce::ComboBox& getCountInBox() noexcept { return countInBox; }
    juce::ComboBox& getMeterBox() noexcept { return meterBox; }
    juce::TextEditor& getBpmField() noexcept { return bpmField; }
    juce::TextEditor& getNameField() noexcept { return nameField; }
    juce::ToggleButton& getClickToggle() noexcept { return clickToggle; }
    juce::ToggleButton& getSnapToggle() noexcept { return snapToggle; }
    juce::ToggleButton& getMonitorToggle() noexcept { return monitorToggle; }
    SafeHorizontalSlider& getClickSlider() noexcept { return clickSlider; }
    SafeHorizontalSlider& getMonitorSlider() noexcept { return monitorSlider; }
    juce::TextButton& getClickPreviewButton() noexcept { return clickPreviewButton; }
    juce::TextButton& getRecordButton() noexcept { return recordButton; }
    juce::TextButton& getRerecordButton() noexcept { return rerecordButton; }
    juce::TextButton& getDeleteSubButton() noexcept { return deleteSubButton; }
    juce::TextButton& getUndoButton() noexcept { return undoButton; }
    juce::TextButton& getRedoButton() noexcept { return redoButton; }
    juce::TextButton& getEditButton (int index) noexcept { return *editButtons[(size_t) index]; }
    juce::TextButton& getDrumEditorButton() noexcept { return drumEditorButton; }
    juce::TextButton& getRenderButton() noexcept { return renderButton; }
    juce::TextButton& getZoomInButton() noexcept { return zoomInButton; }
    juce::TextButton& getZoomOutButton() noexcept { return zoomOutButton; }
    juce::TextButton& getUseVersionButton() noexcept { return useVersionButton; }
    juce::TextButton& getDeleteVersionButton() noexcept { return deleteVersionButton; }
    juce::TextButton& getFinishButton() noexcept { return finishButton; }
    juce::TextButton& getTapButton() noexcept { return tapButton; }
    IconButton& getHomeButton() noexcept { return homeButton; }
    IconButton& getStopButton() noexcept { return stopButton; }
    IconButton& getPlayButton() noexcept { return playButton; }
    IconButton& getPauseButton() noexcept { return pauseButton; }
    StudioTimeline& getTimeline() noexcept { return timeline; }
    juce::ListBox& getVersionsList() noexcept { return versionsList; }
    juce::Rectangle<int> getMeterArea() const noexcept { return meterArea; }
    const std::vector<InputChoice>& getInputChoices() const noexcept { return inputChoices; }

    /** "Silenciar" .. "Efeitos / EQ..." (Desfazer and Refazer are buttons of their own). */
    static constexpr int numEditButtons = 10;

    //==============================================================================
    void paint (juce::Graphics&) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress&) override;

    // ListBoxModel
    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
    void listBoxItemDoubleClicked (int row, const juce::MouseEvent&) override;

private:
    void timerCallback() override { tick(); }
    void buildControls();
    void readSettings();
    void setUpEngine();
    void updateLatencyLabel();
    void subChooserChanged();
    void countInChanged();
    void monitorChanged();
    void clickPreviewClicked();
    void playClicked();
    void stopClicked();
    void homeClicked();
    void zoomIn();
    void zoomOut();
    void selectVersionRow (int row);
    void updateVersionsList();
    juce::File takeFolder() const;
    juce::String newSubName() const;
    juce::String subNameSuggestion() const;
    bool keepUnsavedTake (const Take& take, const juce::String& name, juce::String& keptPath);
    /** When a selection from start begins at or after the file's last sample, says so under the
        title (nothing to edit there) and returns true. */
    bool refusedPastFileEnd (const juce::String& title, const juce::File& file, double start);
    void setRecordingControlsEnabled (bool enabled);
    void addVersionEntry (const juce::String& item, const juce::String& oldFile, const juce::String& file, const juce::String& label);
    void paintMeter (juce::Graphics&);
    juce::PropertiesFile* settings() const { return context.getSettings(); }
    void mixToEngine (const Song& mix);
    double tapNow() const;
    int findMarker (const juce::String& id) const;
    /** The work area the instrument window and the note editor window are placed in. */
    juce::Rectangle<int> windowArea() const;
    void closeMidiEditorWindow();
    void askForFile (const juce::String& title, const juce::File& start, const juce::String& pattern, std::function<void (const juce::File&)> answer);

    //==============================================================================
    // Instrument part buttons
    juce::TextButton renderButton, listenButton, drumEditorButton, instrumentWindowButton, instrumentButton;

    // Tempo state
    double lastTapMs = 0.0;
    std::vector<double> tapTimes;
    bool tapPending = false;
    bool tempoDialogOpen = false;
    std::function<double()> tapClock;

    AppContext& context;
    Song song;
    int trackIndex = 0;
    SongCallback onSongChanged;
    juce::String currentItemId;
    std::map<juce::String, std::vector<Version>> versions;
    juce::StringArray recordedFiles;
    std::vector<InputChoice> inputChoices;

    bool recording = false, engineRestored = false, punch = false, replaceWhole = false;
    double punchStart = 0.0, punchEnd = 0.0;
    double punchStopDelay = 0.05; // how long after punchEnd the automatic stop comes, in seconds
    juce::String statusText;
    bool savedClickEnabled = true;
    float savedClickGain = 0.8f;
    int savedCountInBars = 1;
    bool listenLive = true;
    Song lastMix;
    TakeWriter takeWriter;

    // A running effects preview: the sub-track it plays on, that sub-track's own file, the
    // preview file, and the selection taken when the panel opened.
    juce::String previewSubId, previewSourceFile, previewFile;

    // The instrument part: its window, MIDI recording, the menu's scan folder, the render.
    std::unique_ptr<juce::DocumentWindow> instrumentWindow;
    bool midiRecording = false;
    double midiTakeStart = 0.0;
    juce::File instrumentScanFolder;
    std::unique_ptr<juce::DocumentWindow> midiEditorWindow;
    juce::Component::SafePointer<DrumEditor> midiEditor; // the editor inside that window
    FileAsker fileAsker;
    Renderer renderer;
    double panelSelectionStart = -1.0, panelSelectionEnd = -1.0;
    EffectsWriter effectsWriter;

    juce::Label titleLabel, keyHintLabel, latencyLabel, statusLabel, timeLabel, barLabel;
    juce::Label inputHeading, recordHeading, clickHeading, countInHeading, monitorHeading, versionsHeading,
        tempoHeading, levelHeading, editHeading;
    juce::Label selectionLabel;

    juce::ComboBox inputBox, subChooser, countInBox, meterBox;
    juce::TextEditor bpmField, nameField;
    juce::TextButton tapButton { "Tap (T)" };

    juce::TextButton clickPreviewButton;
    juce::ToggleButton clickToggle, snapToggle, monitorToggle;
    SafeHorizontalSlider clickSlider, monitorSlider;

    IconButton homeButton, playButton, pauseButton, stopButton;
    juce::TextButton recordButton, rerecordButton;
    juce::TextButton zoomInButton { "+" }, zoomOutButton, zoomAllButton { "Tudo" };
    std::vector<std::unique_ptr<juce::TextButton>> editButtons;
    juce::TextButton undoButton { "Desfazer" }, redoButton { "Refazer" };

    StudioTimeline timeline;
    juce::ListBox versionsList;
    juce::TextButton useVersionButton, deleteVersionButton, deleteSubButton, finishButton { "Concluir" };

    std::unique_ptr<WaveformService> waveforms;
    juce::ThreadPool pool { 1 };
    std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>> (true);
    int peaksGeneration = 0;
    double moveMenuBeat = 0.0;
    juce::Rectangle<int> meterArea;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RecordStudio)
};

/** How a plug-in's editor fits the instrument window's area (the area less 16 x 40 for the
    frame): as it is, scaled down (a resizable editor, never below 0.5) or in a scrolling view
    (a fixed-size one). */
struct InstrumentEditorFit
{
    float scale = 1.0f;
    bool scrolls = false;
    int viewportWidth = 0, viewportHeight = 0;
};

InstrumentEditorFit fitInstrumentEditor (int width, int height, bool resizable, juce::Rectangle<int> area, int scrollBarThickness);

/** Centres a window in the area (less its native frame), no larger than the area and kept inside it. */
void placeWindowInArea (juce::Component& window, juce::Rectangle<int> area);

/** Where the studio window goes on a work area, and the smallest size it may take. */
struct StudioWindowGeometry
{
    juce::Rectangle<int> bounds;
    juce::Point<int> minimum;
};

StudioWindowGeometry studioWindowGeometry (juce::Rectangle<int> area);

/** "Gravar e editar - SONG / TRACK" (an empty title reads "nova música"). */
juce::String studioWindowTitle (const Song& song, int trackIndex);

/** Opens the studio for one track of a song in a modal window; nothing for an index outside the
    song. subIndex >= 0 chooses that sub-track at once. */
void openStudioWindow (AppContext& context, const Song& song, int trackIndex, RecordStudio::SongCallback onSongChanged, int subIndex);

} // namespace tra
