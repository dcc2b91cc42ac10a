/*
    The song template editor ("Criar VS", "Importar VS", "Editar template"): one song's fields,
    tempo, meter and click offset, its note buttons and track rows, listening to it through the
    engine, the automatic save 1.5 s after the last change, the explicit save with its messages,
    the guard before leaving and discarding a new empty song.

    The screen works on a private copy of the song; the library receives it only when it is
    saved. Includes: the shared widgets and dialogs, trilhora/audio, trilhora/model.
    Threads: message thread only.
*/
#pragma once

#include "trilhora/audio/Compaction.h"
#include "trilhora/editor/RegionEditor.h"
#include "trilhora/ui/AppContext.h"
#include "trilhora/ui/IconButton.h"
#include "trilhora/ui/Screen.h"

#include <functional>
#include <memory>
#include <vector>

namespace tra
{

class Fader;

class SongEditorScreen : public Screen, public juce::Timer
{
public:
    explicit SongEditorScreen (AppContext* context);
    ~SongEditorScreen() override;

    /** Opens the library song with this id, or a new empty song when there is none. */
    void openSong (const juce::String& id);

    /** Opens a song built elsewhere (imported files); it saves itself 1.5 s later when it can. */
    void openSongCopy (const Song& song);

    /** Fills every control from the edited song; the title follows the mode. */
    void refreshFromSong();

    /** Validates and stores the edited song; true when it was written. An automatic save names an
        untitled song with content and picks "OUTROS" for it; only an explicit save tells why not. */
    bool saveTemplate (bool automatic);

    /** False when the BPM is out of range, or when the song has neither a title nor content. */
    bool canAutoSave() const;

    /** Stops listening, stores what can be stored, asks before dropping unsaved work, then calls
        onLeaveConfirmed. */
    void confirmLeave();

    /** The "Descartar" button: asks (when there is something to lose) and discards. */
    void discard();

    /** Removes the new song from the library with its recordings folder and leaves. */
    void discardNewSong();

    /** The one entry through which every edit is reported. */
    void markChanged();

    /** Copies title, tempo, meter and click offset into the song without validation. */
    void applyTempoFields();

    void rebuildRows();
    void scheduleRebuildRows();
    void updateNoteButtons();

    // Tracks and files
    /** Chooser for audio files: -1 sorts them into tracks by instrument, a track index appends
        them to that track. */
    void addFiles (int trackIndex);
    void addChosenFiles (int trackIndex, const juce::Array<juce::File>& files);
    void chooseSubFile (int trackIndex, int subIndex);
    void applyChosenSubFile (int trackIndex, int subIndex, const juce::File& file);
    void addTrack();
    void showSubMenu (int trackIndex, int subIndex, juce::Component* anchor);
    /** The category that "Virar faixa própria (pasta)" proposes for a sub-track. */
    juce::String proposedCategory (int trackIndex, int subIndex) const;
    /** The sub menu's result: 1 own track, 100+ into that track, 1000+ new track of that category. */
    void applySubMenuResult (int trackIndex, int subIndex, int result);
    void moveSub (int trackIndex, int subIndex, int targetTrack, const juce::String& category);
    void confirmOrganise();
    void organiseTracks();
    void recordTrack (int trackIndex, int subIndex);
    /** What the studio hands back (after each of its changes): tracks, markers, tempo and meter. */
    void takeStudioResult (const Song& edited);
    void openRegionEditor (int trackIndex, int subIndex);

    // The note buttons
    void openMarkers();
    void openChords();
    void openBandNotes();

    // "Compactar VS"
    void openCompactDialog();
    /** Starts the conversion task (the dialog's "Compactar"). */
    void startCompaction (bool mp3Target, bool deleteSourceFiles);
    void applyCompaction (const compact::Result& result, bool deleteSourceFiles);

    /** The folder the compacted files of this song go to. */
    juce::File compactionFolder() const;

    // Listening
    bool isListening() const;
    void toggleListen();
    void stopListening();
    void updatePlayState();

    /** The shared set-up of a text field and of a row fader (also used by the rows). */
    static void setupTextField (juce::TextEditor& field, const juce::String& emptyText);
    static void setupRowFader (Fader& fader, juce::Colour colour);
    static juce::String gainToText (double gain);
    static double textToGain (const juce::String& text);

    /** The twenty styles, upper-cased, in list order. */
    static juce::StringArray getStyleList();
    static juce::StringArray getMeterList();

    /** "120" for whole numbers, else two decimals ("150.50"). */
    static juce::String formatBpm (double bpm);

    void timerCallback() override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void visibilityChanged() override;
    bool keyPressed (const juce::KeyPress&) override;

    std::function<void()> onLeaveConfirmed;

    /** The local time behind the default name of an untitled song; replaceable for checks. */
    std::function<juce::Time()> clock = []
    { return juce::Time::getCurrentTime(); };

    static constexpr int autoSaveTicks = 15;
    static constexpr int tickMs = 100;
    static constexpr int trackRowHeight = 58;
    static constexpr int subRowHeight = 46;
    static constexpr int trackRowGap = 10;
    static constexpr int minimumContentWidth = 600;

    int autoSaveCountdown = -1; // timer ticks until the automatic save; -1 idle
    bool engineStale = true;
    bool listening = false;
    bool discardOffered = false;
    AppContext& context;
    Song editedSong;
    bool isNewSong = false;
    bool unsavedChanges = false;

    juce::Label titleLabel, descriptionLabel, statusLabel;
    IconButton backButton, saveButton;
    juce::TextButton discardButton;
    IconButton listenButton, stopButton;
    juce::Label positionLabel;
    std::vector<std::unique_ptr<juce::Label>> captions;
    juce::TextEditor nameEditor; // "MÚSICA"
    juce::TextEditor artistField, producerField, keyField, bpmField, clickOffsetField;
    juce::ComboBox styleBox, meterBox;
    juce::Label musiciansLabel;
    juce::TextButton markersButton, chordsButton, notesButton;
    juce::Label tracksLabel;
    IconButton addTrackButton, addFilesButton, organiseButton, compactButton;
    juce::Viewport viewport;
    juce::Component rowsContent;
    std::vector<std::unique_ptr<juce::Component>> rows;
    juce::Label emptyHint;
    std::unique_ptr<juce::FileChooser> chooser;
    RegionEditor regionEditor;

    class TrackRow;
    class SubRow;

private:
    void wireControls();
    void layoutRows();
    void showTempoAndMeter();
    void loadIntoEngine (double startSeconds);
    void pauseEngine();
    bool playingAnotherSong() const;

    bool filling = false;
    bool meterChosen = false; // the user picked the meter; a meter outside the list is kept until then

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SongEditorScreen)
};

} // namespace tra
