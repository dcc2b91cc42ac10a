// The studio's audio edits of a selection (each a new file and version), their menus and
// labels, and the timeline's data: the mix overview, the chosen sub-track's peaks (on the
// studio's pool, newest request wins) or the MIDI part's notes.
#include "common/input/AudioReaders.h"
#include "trilhora/studio/RecordStudio.h"

#include "trilhora/audio/AudioEngine.h"
#include "trilhora/audio/MidiPartFile.h"
#include "trilhora/model/Helpers.h"
#include "trilhora/studio/StudioTexts.h"
#include "trilhora/ui/Dialogs.h"

namespace tra
{

namespace
{
// Edits share one path: a button or menu method fills an EditOp from the timeline's selection, and
// applyEdit renders the sub-track's file into a new one, records a version, points the sub-track
// at the result and reloads the mix. The volume and move menus are asynchronous, so their choice
// arrives in a second method that reads the selection afresh. refreshTimelineData stands apart
// from the edits: it fills the timeline, and peaks computed on the pool return to the message
// thread, where a generation number decides whether they are still wanted.
const char* const editTitle = "Editar";

// Volume menu items 1..7.
const float volumeSteps[] = { 6.0f, 3.0f, 1.0f, -1.0f, -3.0f, -6.0f, -12.0f };

// Rounds before choosing the sign, so 0.3 gives "0" rather than "+0". Negative numbers bring their
// own minus: 6.0 becomes "+6" and -12.0 becomes "-12".
juce::String signedWhole (double value)
{
    const int n = juce::roundToInt (value);
    return (n > 0 ? "+" : "") + juce::String (n);
}
} // namespace

// Explains a failed edit: true, with the message shown, only when start falls at or past the last
// sample. A file that cannot be read returns false, leaving the caller to show its own message.
// With 441000 samples at 44100 Hz, 10.0 s is sample 441000 and is refused, while 9.99 s is sample
// 440559 and passes.
bool RecordStudio::refusedPastFileEnd (const juce::String& title, const juce::File& file, double start)
{
    auto reader = common::openAudioReader (getEngine().getFormatManager(), file);

    if (reader == nullptr || reader->sampleRate <= 0.0 || std::nearbyint (start * reader->sampleRate) < (double) reader->lengthInSamples)
        return false;

    showMessageBox (title, juce::String::fromUTF8 (u8"A seleção começa depois do fim da gravação desta sub-faixa: nada para editar."));
    return true;
}

// With showMessages false this is a silent test; the result is the same either way.
bool RecordStudio::checkEditable (bool showMessages)
{
    if (currentItemId == groovanaTrackId)
    {
        if (showMessages)
            showMessageBox (editTitle, juce::String::fromUTF8 (u8"A bateria em MIDI é editada nota por nota no editor da bateria.\n"
                                                               u8"Estes botões editam o áudio das sub-faixas."));
        return false;
    }

    const auto* sub = currentSub();
    // The absolute-path test comes first because juce::File expects a full path; an empty or
    // relative one must not reach its constructor.
    const bool usable = sub != nullptr && juce::File::isAbsolutePath (sub->file) && juce::File (sub->file).existsAsFile();

    if (! usable && showMessages)
        showMessageBox (editTitle, juce::String::fromUTF8 (u8"Escolha em \"GRAVAR / EDITAR\" a sub-faixa que você quer editar "
                                                           u8"(ou grave uma primeiro)."));

    return usable;
}

bool RecordStudio::requireSelection()
{
    if (hasSelection())
        return true;

    showMessageBox (editTitle, juce::String::fromUTF8 (u8"Selecione o trecho primeiro: arraste com o mouse na onda da GRAVAÇÃO "
                                                       u8"(parte de baixo).\n\nDica: botão direito numa marcação > \"Selecionar até "
                                                       u8"a próxima marcação\"."));
    return false;
}

bool RecordStudio::applyEdit (const EditOp& op, const juce::String& label)
{
    if (recording || ! checkEditable (true))
        return false;

    // Must come before sub->file is read. During a preview that path names the temporary render,
    // so the edit would otherwise start from the previewed effects and the version entry would
    // name a file about to be deleted.
    stopEffectsPreview();
    auto* sub = currentSub();
    auto& engine = getEngine();
    // Taken before the pause and the render, so the reload at the end can put the playhead back
    // where it was.
    const double position = engine.getPosition();
    engine.pause();

    juce::MouseCursor::showWaitCursor();
    const auto target = nextTakeFileName (takeFolder(), toUpperPortuguese (sub->name));
    const auto result = applyEditToFile (engine.getFormatManager(), juce::File (sub->file), op, target);
    juce::MouseCursor::hideWaitCursor();

    if (result.isEmpty())
    {
        // Only an op with a real range can start past the end. refusedPastFileEnd shows its own
        // message when it returns true, so the user gets exactly one message per failure.
        if (! (op.start < op.end && refusedPastFileEnd (editTitle, juce::File (sub->file), op.start)))
            showMessageBox (editTitle, op.kind == AudioEdit::normalise ? juce::String::fromUTF8 (u8"O trecho está em silêncio: nada para normalizar.") : juce::String::fromUTF8 (u8"Não foi possível editar o áudio (espaço em disco ou trecho vazio)."));
        return false;
    }

    // Needs the old path as well as the new one, so it has to run before sub->file is overwritten.
    addVersionEntry (currentItemId, sub->file, result, label);
    sub->file = result;

    if (op.kind == AudioEdit::move)
    {
        // The selection follows the moved audio and keeps its length, with the start held at zero.
        // A selection of 2.0 to 3.5 s moved to -0.2 becomes 0.0 to 1.5.
        const double from = juce::jmax (op.targetTime, 0.0);
        timeline.setSelection (from, from + (op.end - op.start));
    }

    updateVersionsList();

    if (auto* list = currentVersions())
        selectVersionRow ((int) list->size() - 1);

    reloadMixAndSeek (position);
    statusText = label + "  (Ctrl+Z desfaz)";
    refreshSelectionLabel();

    // Comes last, so the listener is called once the sub-track already points at its new file and
    // the version has been added.
    handSongOn();

    return true;
}

void RecordStudio::runSelectionEdit (int kind)
{
    if (! requireSelection())
        return;

    // Indexed directly by kind, so the order here must match the AudioEdit values from silence to
    // fadeOut, with silence as 0.
    static const char* const prefixes[] = { "Silenciou ", u8"Manteve só ", "Fade in ", "Fade out " };

    // Keeps the index inside the prefixes table; any other kind is dropped without a message.
    if (kind < AudioEdit::silence || kind > AudioEdit::fadeOut)
        return;

    EditOp op;
    op.kind = kind;
    op.start = timeline.getSelectionStart();
    op.end = juce::jmax (timeline.getSelectionEnd(), timeline.getSelectionStart());
    applyEdit (op, juce::String::fromUTF8 (prefixes[kind]) + selectionText());
}

// Unlike the other selection edits, this one does not insist on a selection: without one, the op
// keeps its default start and end and the label speaks of the whole sub-track.
void RecordStudio::normalise()
{
    EditOp op;
    op.kind = AudioEdit::normalise;

    if (hasSelection())
    {
        op.start = timeline.getSelectionStart();
        op.end = juce::jmax (timeline.getSelectionEnd(), timeline.getSelectionStart());
        applyEdit (op, "Normalizou " + selectionText());
    }
    else
        applyEdit (op, "Normalizou a sub-faixa inteira");
}

void RecordStudio::duplicateAtCursor()
{
    if (! requireSelection())
        return;

    EditOp op;
    op.kind = AudioEdit::duplicateAtCursor;
    op.start = timeline.getSelectionStart();
    op.end = juce::jmax (timeline.getSelectionEnd(), timeline.getSelectionStart());
    // Read once, so the copy's target and the time in the label agree even if the song is playing.
    op.targetTime = getEngine().getPosition();
    applyEdit (op, "Duplicou " + selectionText() + " em " + formatTime (op.targetTime));
}

void RecordStudio::showVolumeMenu()
{
    if (! checkEditable (true))
        return;

    juce::PopupMenu menu;
    menu.addSectionHeader (hasSelection() ? juce::String::fromUTF8 (u8"VOLUME DA SELEÇÃO") : "VOLUME DA SUB-FAIXA INTEIRA");

    // Item ids start at 1 because JUCE reports 0 when a menu is dismissed. Id 1 is +6 dB and id 7
    // is -12 dB.
    for (int i = 0; i < (int) std::size (volumeSteps); ++i)
        menu.addItem (i + 1, signedWhole (volumeSteps[i]) + " dB");

    // The menu answers later, when the studio may be gone. The lambda holds its own copy of the
    // flag and a safe pointer, and tests both before calling back.
    juce::Component::SafePointer<RecordStudio> safe (this);
    auto flag = alive;
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&getEditButton (4)),
                        [safe, flag] (int item)
                        {
                            if (flag->load() && safe != nullptr)
                                safe->volumeMenuChosen (item);
                        });
}

void RecordStudio::volumeMenuChosen (int item)
{
    // Also catches the 0 of a dismissed menu, which would otherwise index volumeSteps at -1.
    if (item < 1 || item > (int) std::size (volumeSteps))
        return;

    EditOp op;
    op.kind = AudioEdit::volume;
    op.gainDb = volumeSteps[item - 1];
    // Read when the item is chosen, not when the menu opened, and used for both range and label so
    // the two cannot disagree. Item 3 picks volumeSteps[2], giving "+1 dB".
    const bool selected = hasSelection();

    if (selected)
    {
        op.start = timeline.getSelectionStart();
        op.end = juce::jmax (timeline.getSelectionEnd(), timeline.getSelectionStart());
    }

    applyEdit (op, "Volume " + signedWhole (op.gainDb) + " dB em " + (selected ? selectionText() : juce::String ("toda a sub-faixa")));
}

void RecordStudio::showMoveMenu()
{
    if (! requireSelection() || ! checkEditable (true))
        return;

    // The beat length in seconds is fixed as the menu opens, so a tempo change while it is showing
    // does not alter the step. At 120 BPM it is 0.5 s.
    moveMenuBeat = 60.0 / studioBpm (song);

    juce::PopupMenu menu;
    menu.addSectionHeader (juce::String::fromUTF8 (u8"MOVER A SELEÇÃO"));
    menu.addItem (1, "1 compasso antes");
    menu.addItem (2, "1 tempo antes");
    menu.addItem (3, "10 ms antes (adiantar)");
    menu.addItem (4, "10 ms depois (atrasar)");
    menu.addItem (5, "1 tempo depois");
    menu.addItem (6, "1 compasso depois");
    menu.addSeparator();
    menu.addItem (7, juce::String::fromUTF8 (u8"Para o cursor (o trecho começa onde está o cabeçote)"));

    juce::Component::SafePointer<RecordStudio> safe (this);
    auto flag = alive;
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&getEditButton (6)),
                        [safe, flag] (int item)
                        {
                            if (flag->load() && safe != nullptr)
                                safe->moveMenuChosen (item);
                        });
}

void RecordStudio::moveMenuChosen (int item)
{
    if (item < 1 || item > 7)
        return;

    // Falls back to the song's present tempo if no positive beat was stored. With a 0.5 s beat and
    // four beats to the bar, a bar is 2.0 s.
    const double beat = moveMenuBeat > 0.0 ? moveMenuBeat : 60.0 / studioBpm (song);
    const double bar = studioBeatsPerBar (song) * beat;
    const double selStart = timeline.getSelectionStart();
    // The order must match item ids 1 to 7 in showMoveMenu. The last entry is the distance from
    // the selection's start to the playhead, negative when the playhead is earlier.
    const double offsets[] = { -bar, -beat, -0.01, 0.01, beat, bar, getEngine().getPosition() - selStart };
    const double offset = offsets[item - 1];

    // A shift under half a millisecond, such as moving to a playhead already at the selection's
    // start, creates no new version.
    if (std::abs (offset) < 0.0005)
        return;

    EditOp op;
    op.kind = AudioEdit::move;
    op.start = selStart;
    op.end = juce::jmax (timeline.getSelectionEnd(), selStart);
    // Can be negative: a start of 0.3 s moved back by a 2.0 s bar gives -1.7. applyEdit holds the
    // new selection at zero in that case.
    op.targetTime = selStart + offset;

    const auto how = item == 7 ? juce::String ("para o cursor") : signedWhole (offset * 1000.0) + " ms";
    applyEdit (op, "Moveu " + selectionText() + " " + how);
}

//==============================================================================
void RecordStudio::refreshTimelineData()
{
    juce::Component::SafePointer<RecordStudio> safe (this);
    auto flag = alive;

    if (waveforms != nullptr)
        waveforms->request (song, [safe, flag] (const juce::String&, WaveformOverview overview)
                            {
                                if (! flag->load() || safe == nullptr)
                                    return;

                                // The engine's length is read when the overview arrives, with the
                                // song's stored duration used while the engine reports none.
                                const double length = safe->getEngine().getLength();
                                safe->timeline.setMixPeaks (overview, length > 0.0 ? length : safe->song.durationSec); });

    // Raised on every refresh, the MIDI case included, so peaks still being computed for an
    // earlier choice cannot replace what is shown now.
    const int generation = ++peaksGeneration;
    auto& t = track();

    if (currentItemId != groovanaTrackId)
    {
        const auto* sub = currentSub();
        const auto label = sub != nullptr ? sub->name : juce::String();
        // Old notes and peaks are cleared at once and the label is set. If the path turns out to
        // be unusable, the strip simply stays empty under that label.
        timeline.setMidiNotes ({});
        timeline.setRecordingStrip (nullptr, 0.0, label);

        if (sub == nullptr || sub->file.isEmpty() || ! juce::File::isAbsolutePath (sub->file) || juce::File (sub->file).isDirectory())
            return;

        const juce::File file (sub->file);
        // The pool job keeps a reference to this manager, not a copy, so it has to outlive the
        // job.
        auto& formats = getEngine().getFormatManager();

        pool.addJob ([safe, flag, generation, file, label, &formats]
                     {
                         // Reports a stop when the studio's flag drops or the pool asks the job to
                         // exit.
                         auto cancelled = [flag]
                         {
                             auto* job = juce::ThreadPoolJob::getCurrentThreadPoolJob();
                             return ! flag->load() || (job != nullptr && job->shouldExit());
                         };

                         double duration = 0.0;
                         auto peaks = computeFilePeaks (formats, file, duration, cancelled);

                         if (! flag->load())
                             return;

                         // The timeline is touched only on the message thread. The checks are
                         // repeated there because the studio may close, or another sub-track be
                         // chosen, between posting and running.
                         juce::MessageManager::callAsync ([safe, flag, generation, peaks, duration, label]
                                                          {
                                                              if (! flag->load() || safe == nullptr
                                                                  || safe->peaksGeneration != generation)
                                                                  return;

                                                              safe->timeline.setRecordingStrip (peaks, duration, label);
                                                          }); });
        return;
    }

    std::vector<drums::Event> events;

    // A missing or unusable file leaves events empty, and the strip then reads "0 notas".
    if (t.midi.isNotEmpty() && juce::File::isAbsolutePath (t.midi) && juce::File (t.midi).existsAsFile())
        events = readMidiFile (juce::File (t.midi));

    std::vector<StudioTimeline::MidiNote> notes;
    // Event times are in beats. At 120 BPM with a click offset of 250 ms, beat 4 lands at 4 * 0.5
    // + 0.25 = 2.25 s. A tempo of zero or less counts as 120.
    const double beatSeconds = 60.0 / (song.bpm > 0.0 ? song.bpm : 120.0);

    // Keeps note-on messages from any channel. In MIDI a note-on with velocity 0 means note-off,
    // so those are left out.
    for (const auto& e : events)
        if (e.size == 3 && (e.data[0] & 0xf0) == 0x90 && e.data[2] > 0)
            notes.push_back ({ e.time * beatSeconds + song.clickOffsetMs / 1000.0, (double) e.data[1] });

    const bool instrumentTrack = t.plugin.isNotEmpty();

    if (instrumentTrack && ! notes.empty())
    {
        double lowest = notes.front().height, highest = lowest;

        for (const auto& n : notes)
        {
            lowest = juce::jmin (lowest, n.height);
            highest = juce::jmax (highest, n.height);
        }

        // Stretches the part's own pitch range over heights 35 to 82: pitches 60, 64 and 72 become
        // 35, about 50.7 and 82. If all pitches are equal, the middle value 58.5 avoids a division
        // by zero.
        for (auto& n : notes)
            n.height = highest > lowest ? 35.0 + 47.0 * (n.height - lowest) / (highest - lowest) : 58.5;
    }

    // Counted before the notes are moved into the timeline below, after which the vector can no
    // longer be relied on.
    const auto count = juce::String ((int) notes.size());
    const auto label = instrumentTrack ? "MIDI (" + instrumentDisplayName() + ")  " + count + " notas"
                                       : "GROOVANA (MIDI)  " + count + " notas";
    timeline.setRecordingStrip (nullptr, 0.0, label);
    timeline.setMidiNotes (std::move (notes));
}

} // namespace tra
