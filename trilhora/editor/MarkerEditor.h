/*
    "Marcações e letra": the song's markers (a section name at a time) made while listening,
    dragged on the waveform, each given its stretch of the pasted lyrics; the chord editor is
    reached from here. The same window records the conductor's spoken cue from the microphone
    over any stretch of the song into the in-ear-only cue track.

    The editor works on copies and hands its results back only through onSave (markers and
    lyrics) and onSongChanged (a recorded cue stored in the song); it never writes the library.

    Includes: the shared widgets, trilhora/audio (engine, waveform view and service, cues).
    Threads: message thread only.
*/
#pragma once

#include "trilhora/audio/WaveformService.h"
#include "trilhora/audio/ui/WaveformView.h"
#include "trilhora/ui/AppContext.h"
#include "trilhora/ui/IconButton.h"
#include "trilhora/ui/WrappingTextEditor.h"

#include <functional>
#include <memory>

namespace tra
{

class MarkerEditor : public juce::Component, private juce::Timer, public juce::ListBoxModel, private juce::KeyListener
{
public:
    using SaveCallback = std::function<void (std::vector<Marker>, juce::String)>;
    using SongCallback = std::function<void (const Song&)>;

    MarkerEditor (AppContext& context, const Song& song, std::shared_ptr<const std::vector<float>> overview, SaveCallback onSave, SongCallback onSongChanged);
    ~MarkerEditor() override;

    int indexOfMarker (const juce::String& id) const;
    void refresh();
    void selectMarker (const juce::String& id);
    void addMarker();
    void updateMarker();
    void deleteSelectedMarker();
    void attachSelectedLyrics();
    void openChords();
    void nudge (double seconds);
    void togglePlay();
    /** "Salvar" (true) or "Cancelar" (false); the title-bar close is a "Cancelar". */
    void closeEditor (bool save);

    // The spoken cue
    void toggleCueRecording();
    void finishCueTake();
    void updateRecordButton();
    /** The scratch file of a running take ("Regencias/tomada-em-andamento.wav" of the VS folder). */
    static juce::File takeFile();

    // Component
    void paint (juce::Graphics&) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress&) override;

    // ListBoxModel
    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
    void listBoxItemDoubleClicked (int row, const juce::MouseEvent&) override;
    void selectedRowsChanged (int lastRowSelected) override;

    AppContext& context;
    juce::String songId;
    std::vector<Marker> markers;
    juce::String selectedId;
    SaveCallback onSave;
    bool dirty = false;

    juce::Label titleLabel, hintLabel;
    juce::TextButton backButton { "-5 s" };
    IconButton playButton;
    juce::TextButton forwardButton { "+5 s" };
    juce::Label timeLabel;
    juce::TextButton gotoButton { juce::String::fromUTF8 (u8"Ir para a marcação") };
    juce::TextButton recordButton;
    juce::Label nowLabel, cueStatus;
    WaveformView waveform { true };
    juce::Label textCaption, positionCaption, listHeader, fullLyricsCaption, lyricsHeader;
    juce::ComboBox nameBox;
    juce::TextEditor positionField;
    juce::TextButton cursorButton { "Usar cursor" };
    juce::TextButton addButton { juce::String::fromUTF8 (u8"Adicionar marcação") };
    juce::TextButton updateButton { "Atualizar" }, deleteButton { "Excluir" };
    juce::ListBox list;
    WrappingTextEditor fullLyrics, markerLyrics;
    juce::TextButton attachButton;
    juce::TextButton chordsButton, saveButton { "Salvar" }, cancelButton { "Cancelar" };

    Song song;
    SongCallback onSongChanged;
    juce::Rectangle<int> meterArea;
    bool recording = false;

    /** Set once the editor has finished (saved or dropped) and asked its window to close. */
    bool finished = false;

private:
    struct UpperFilter : public juce::TextEditor::InputFilter
    {
        juce::String filterNewText (juce::TextEditor&, const juce::String& newInput) override;
    };

    void timerCallback() override;
    bool keyPressed (const juce::KeyPress&, juce::Component* origin) override;
    bool handleTransportKey (const juce::KeyPress&);
    bool textFieldHasFocus() const;
    void pauseEngine();
    void startCueTake();
    void finish (bool save);

    UpperFilter upperFilter;
    std::unique_ptr<WaveformService> ownWaveformService;
    bool shownPlaying = false;
    bool selecting = false; // the editor itself is moving the list's selection

    JUCE_DECLARE_WEAK_REFERENCEABLE (MarkerEditor)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MarkerEditor)
};

/** Opens the editor in its own resizable window; its title-bar close counts as "Cancelar". */
void openMarkerEditor (AppContext& context, const Song& song, std::shared_ptr<const std::vector<float>> overview, MarkerEditor::SaveCallback onSave, MarkerEditor::SongCallback onSongChanged);

} // namespace tra
