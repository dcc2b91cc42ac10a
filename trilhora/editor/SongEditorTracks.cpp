// The template editor's tracks: adding and organising files, the sub-track menu, recording
// through the studio, the three note buttons and "Compactar VS".
#include "trilhora/editor/SongEditorScreen.h"

#include "common/platform/Trash.h"
#include "trilhora/audio/AudioEngine.h"
#include "trilhora/editor/CompactionReport.h"
#include "trilhora/editor/EditorRows.h"
#include "trilhora/editor/MarkerEditor.h"
#include "trilhora/model/FileIdentity.h"
#include "trilhora/model/Helpers.h"
#include "trilhora/model/Instruments.h"
#include "trilhora/model/Library.h"
#include "trilhora/ui/Dialogs.h"
#include "trilhora/ui/ProgressTask.h"
#include "trilhora/ui/TextsDialog.h"

namespace tra
{

namespace
{
// Used as the filter of both file choosers. It lists the same six extensions as hasAudioExtension;
// one added only here could be picked in the dialog but would then be skipped by addChosenFiles
// when appending to a track.
const juce::String audioPatterns = "*.wav;*.mp3;*.aif;*.aiff;*.flac;*.ogg";

bool hasAudioExtension (const juce::File& file)
{
    // JUCE compares without regard to case and takes the semicolon list as alternatives, so
    // "Baixo.WAV" passes and "Baixo.txt" does not.
    return file.hasFileExtension ("wav;mp3;aif;aiff;flac;ogg");
}

// A count-in counts as busy although playback has not started. Callers pair this with getSongId to
// tell this song from another one on the same engine.
bool playingOrCountingIn (const AudioEngine& engine)
{
    return engine.isPlaying() || engine.isCountingIn();
}

/** "Guitarra 1 - Solo" gives "Guitarra 1". */
juce::String trackNameFromSub (const juce::String& subName)
{
    // A name without " - " comes back whole, so "Baixo" stays "Baixo". A name that begins with the
    // separator, such as " - Solo", gives an empty string, for which moveSub substitutes the
    // instrument.
    return subName.upToFirstOccurrenceOf (" - ", false, false).trim();
}
} // namespace

//==============================================================================
void SongEditorScreen::addFiles (int trackIndex)
{
    // The dialog opens in the user's music folder when that exists; otherwise an empty File leaves
    // the starting place to the chooser.
    auto start = juce::File::getSpecialLocation (juce::File::userMusicDirectory);
    chooser = std::make_unique<juce::FileChooser> (utf8 (u8"Escolha os arquivos de áudio (mp3/wav)"),
                                                   start.isDirectory() ? start : juce::File(),
                                                   audioPatterns);
    // The dialog answers later, when the screen may already be gone. The safe pointer then reads
    // null and the callback does nothing. The chooser itself is a member because it has to outlive
    // this call for the dialog to stay open.
    juce::Component::SafePointer<SongEditorScreen> safe (this);
    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles | juce::FileBrowserComponent::canSelectMultipleItems,
                          [safe, trackIndex] (const juce::FileChooser& fc)
                          {
                              // A cancelled dialog reports no results, so the song is not marked
                              // as changed.
                              if (safe != nullptr && ! fc.getResults().isEmpty())
                                  safe->addChosenFiles (trackIndex, fc.getResults());
                          });
}

// An index that names an existing track appends to it; any other value, not just -1, takes the
// sorting path through buildTracksFromFiles. Both paths then share the title fallback, the change
// report and the row rebuild.
void SongEditorScreen::addChosenFiles (int trackIndex, const juce::Array<juce::File>& files)
{
    if (files.isEmpty())
        return;

    if (juce::isPositiveAndBelow (trackIndex, (int) editedSong.tracks.size()))
    {
        // The reference stays valid through the loop because only the track's own sub list grows,
        // never the track list.
        auto& track = editedSong.tracks[(size_t) trackIndex];

        for (auto& file : files)
        {
            if (! hasAudioExtension (file))
                continue;

            // The sub-track takes its name from the file without extension, and that name also
            // decides the monitor flag: a name recognised as click or guide starts with it set.
            Sub sub;
            sub.id = createUniqueId();
            sub.name = file.getFileNameWithoutExtension();
            sub.file = file.getFullPathName();
            sub.monitor = isClickOrGuideName (sub.name);
            track.subs.push_back (std::move (sub));
        }
    }
    else
    {
        juce::StringArray paths;

        for (auto& file : files)
            paths.add (file.getFullPathName());

        buildTracksFromFiles (editedSong, paths);
    }

    // An untitled song takes the name of the folder holding the first file, so files from
    // ".../Minha Banda/" give "MINHA BANDA". The true argument sends the change notification, so
    // the field's listeners react as they do to typing. A title already present is kept.
    if (nameEditor.getText().trim().isEmpty())
        nameEditor.setText (toUpperPortuguese (files.getFirst().getParentDirectory().getFileName()), true);

    markChanged();
    rebuildRows();
}

void SongEditorScreen::chooseSubFile (int trackIndex, int subIndex)
{
    chooser = std::make_unique<juce::FileChooser> (utf8 (u8"Escolha o arquivo de áudio"), juce::File(), audioPatterns);
    // The indexes are captured by value and checked again in applyChosenSubFile, since the track
    // list can change before the dialog answers.
    juce::Component::SafePointer<SongEditorScreen> safe (this);
    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                          [safe, trackIndex, subIndex] (const juce::FileChooser& fc)
                          {
                              if (safe != nullptr)
                                  safe->applyChosenSubFile (trackIndex, subIndex, fc.getResult());
                          });
}

void SongEditorScreen::applyChosenSubFile (int trackIndex, int subIndex, const juce::File& file)
{
    // A cancelled dialog arrives as an empty File and ends here, as does a path that is not an
    // existing file or a track index that is no longer valid.
    if (file == juce::File() || ! file.existsAsFile() || ! juce::isPositiveAndBelow (trackIndex, (int) editedSong.tracks.size()))
        return;

    auto& subs = editedSong.tracks[(size_t) trackIndex].subs;

    if (! juce::isPositiveAndBelow (subIndex, (int) subs.size()))
        return;

    auto& sub = subs[(size_t) subIndex];
    sub.file = file.getFullPathName();

    // Only an unnamed sub-track takes the file's name; replacing the audio of a named one leaves
    // its name alone.
    if (sub.name.isEmpty())
        sub.name = file.getFileNameWithoutExtension();

    markChanged();
    rebuildRows();
}

void SongEditorScreen::addTrack()
{
    Track track;
    track.id = createUniqueId();
    track.name = "Nova faixa";
    track.instrument = "Outros";
    editedSong.tracks.push_back (std::move (track));
    markChanged();
    rebuildRows();
    // Scrolls to the end, where the new track was appended, so the rows must be rebuilt before the
    // height is read. With content 900 high and a view of 500 the position is 400; content shorter
    // than the view would give a negative value, which jmax turns into 0.
    viewport.setViewPosition (0, juce::jmax (0, rowsContent.getHeight() - viewport.getViewHeight()));
}

//==============================================================================
juce::String SongEditorScreen::proposedCategory (int t, int s) const
{
    // Neither index is checked here: showSubMenu and applySubMenuResult both validate them before
    // calling.
    const auto& track = editedSong.tracks[(size_t) t];
    const auto category = classifyFileName (track.subs[(size_t) s].name);
    // When the name reveals no instrument, the sub-track's present instrument is proposed instead
    // of "Outros".
    return category != "Outros" ? category : track.instrument;
}

void SongEditorScreen::showSubMenu (int t, int s, juce::Component* anchor)
{
    if (! juce::isPositiveAndBelow (t, (int) editedSong.tracks.size()) || ! juce::isPositiveAndBelow (s, (int) editedSong.tracks[(size_t) t].subs.size()))
        return;

    juce::PopupMenu menu;
    menu.addSectionHeader ("\"" + editedSong.tracks[(size_t) t].subs[(size_t) s].name + "\"");
    // The item ids are a contract with applySubMenuResult: 1 is an own track, 100 plus a track
    // index moves into that track, and 1000 plus a table index creates a track of that category.
    // Changing one side requires changing the other.
    menu.addItem (1, utf8 (u8"Virar faixa própria (pasta) - ") + proposedCategory (t, s));

    // The sub-track's own track is left out, but the ids still carry real track indexes: with
    // three tracks and t = 1, the items are 100 and 102, not 100 and 101.
    juce::PopupMenu into;

    for (int i = 0; i < (int) editedSong.tracks.size(); ++i)
        if (i != t)
        {
            const auto& other = editedSong.tracks[(size_t) i];
            into.addItem (100 + i, other.name.isNotEmpty() ? other.name : other.instrument);
        }

    // The submenu is disabled when the song has no other track to move into.
    menu.addSubMenu ("Mover para a faixa", into, into.getNumItems() > 0);

    juce::PopupMenu categories;
    const auto& table = getInstrumentKeywordTable();

    for (int i = 0; i < (int) table.size(); ++i)
        categories.addItem (1000 + i, table[(size_t) i].caption);

    menu.addSubMenu ("Nova faixa de instrumento", categories);

    // The menu closes later, so the callback keeps plain indexes rather than references into the
    // track vectors, which an edit could invalidate in the meantime.
    juce::Component::SafePointer<SongEditorScreen> safe (this);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (anchor), [safe, t, s] (int result)
                        {
                            if (safe != nullptr)
                                safe->applySubMenuResult (t, s, result); });
}

void SongEditorScreen::applySubMenuResult (int t, int s, int result)
{
    // A menu dismissed without a choice reports 0. The indexes are checked again because the song
    // may have changed while the menu was open.
    if (result <= 0 || ! juce::isPositiveAndBelow (t, (int) editedSong.tracks.size()) || ! juce::isPositiveAndBelow (s, (int) editedSong.tracks[(size_t) t].subs.size()))
        return;

    const auto& table = getInstrumentKeywordTable();

    // Decodes the id ranges: 102 moves into track index 2, and 1003 makes a track from the fourth
    // table entry. A target of -1 tells moveSub to create a new track, and an empty category goes
    // with an existing target, where it is not used.
    if (result == 1)
        moveSub (t, s, -1, proposedCategory (t, s));
    else if (result >= 100 && result < 1000)
        moveSub (t, s, result - 100, {});
    else if (result >= 1000 && result - 1000 < (int) table.size())
        moveSub (t, s, -1, table[(size_t) (result - 1000)].caption);
}

// Takes the sub-track out, puts it into the target or into a new track just after the source, then
// removes the source track if nothing is left in it. The target index refers to the list as it was
// before the call, so no track may be erased until the end.
void SongEditorScreen::moveSub (int t, int s, int target, const juce::String& category)
{
    auto& tracks = editedSong.tracks;

    if (! juce::isPositiveAndBelow (t, (int) tracks.size()) || ! juce::isPositiveAndBelow (s, (int) tracks[(size_t) t].subs.size()))
        return;

    // Copied out first, because the erase below destroys the element in the vector.
    auto sub = tracks[(size_t) t].subs[(size_t) s];
    tracks[(size_t) t].subs.erase (tracks[(size_t) t].subs.begin() + s);
    int emptied = t;

    if (juce::isPositiveAndBelow (target, (int) tracks.size()))
    {
        // If the target were the source track itself, the sub-track would simply move to the end
        // of that track, which then is not empty and survives.
        tracks[(size_t) target].subs.push_back (std::move (sub));
        tracks[(size_t) target].expanded = true;
    }
    else
    {
        Track track;
        track.id = createUniqueId();
        track.instrument = category.isNotEmpty() ? category : juce::String ("Outros");
        // The name has to be read before the sub-track is moved into the new track below.
        track.name = trackNameFromSub (sub.name);

        if (track.name.isEmpty())
            track.name = track.instrument;

        track.subs.push_back (std::move (sub));
        // Inserting at t + 1 leaves the source at index t, so the emptied index still names it. If
        // track 2 gives up its only sub-track, the new track goes in at 3, track 2 is erased, and
        // the new one ends up at 2, in the old place.
        tracks.insert (tracks.begin() + t + 1, std::move (track));
    }

    if (tracks[(size_t) emptied].subs.empty())
        tracks.erase (tracks.begin() + emptied);

    markChanged();
    scheduleRebuildRows();
}

void SongEditorScreen::confirmOrganise()
{
    juce::Component::SafePointer<SongEditorScreen> safe (this);
    confirmYesNo ("Organizar faixas",
                  utf8 (u8"Separar de novo todas as sub-faixas por instrumento, pelo nome dos arquivos?\nVolumes, mute, solo, \"F\" (fone) e regiões das sub-faixas são mantidos."),
                  [safe]
                  {
                      if (safe != nullptr)
                          safe->organiseTracks();
                  });
}

// Rebuilds the track list from the sub-tracks, one track per instrument category. Tracks that
// share an instrument are merged, and a track without sub-tracks disappears, since only a
// sub-track can create an entry in the result.
void SongEditorScreen::organiseTracks()
{
    // The old tracks stay in a local list because their volume, mute, solo and names are looked up
    // while the new list grows. The explicit clear matters: a moved-from vector has no guaranteed
    // content.
    auto old = std::move (editedSong.tracks);
    editedSong.tracks.clear();
    auto& result = editedSong.tracks;

    for (const auto& oldTrack : old)
        for (const auto& sub : oldTrack.subs)
        {
            // The category is sought in three places, in this order: the sub-track's name, its
            // file name, and finally the instrument of the track it came from. It stays "Outros"
            // only when all three give nothing.
            auto category = classifyFileName (sub.name);

            // A relative path is cut up as text because juce::File expects an absolute one:
            // "audio/Baixo.wav" becomes "Baixo". Without a slash or a dot, the corresponding cut
            // leaves the text as it is.
            if (category == "Outros")
                category = classifyFileName (juce::File::isAbsolutePath (sub.file) ? juce::File (sub.file).getFileNameWithoutExtension()
                                                                                   : sub.file.fromLastOccurrenceOf ("/", false, false)
                                                                                         .upToLastOccurrenceOf (".", false, false));

            if (category == "Outros" && oldTrack.instrument != "Outros")
                category = oldTrack.instrument;

            auto it = std::find_if (result.begin(), result.end(), [&category] (const Track& t)
                                    { return t.instrument == category; });

            if (it == result.end())
            {
                Track track;
                track.id = createUniqueId();
                track.name = track.instrument = category;

                // The new track inherits its fader state and name from the first old track with
                // that instrument. A category that had no track before keeps the Track defaults
                // and is named after the category.
                auto source = std::find_if (old.begin(), old.end(), [&category] (const Track& t)
                                            { return t.instrument == category; });

                if (source != old.end())
                {
                    track.volume = source->volume;
                    track.mute = source->mute;
                    track.solo = source->solo;

                    if (source->name.isNotEmpty())
                        track.name = source->name;
                }

                result.push_back (std::move (track));
                // push_back may reallocate the vector and invalidate the iterator, so it is taken
                // again before the sub-track is added through it.
                it = std::prev (result.end());
            }

            // The sub-track is copied whole, so its id, settings and regions survive; only the
            // track it belongs to changes.
            it->subs.push_back (sub);
        }

    // A stable sort keeps tracks that categoryLess ranks as equal in the order in which their
    // categories were first met.
    std::stable_sort (result.begin(), result.end(), categoryLess);
    markChanged();
    scheduleRebuildRows();
}

void SongEditorScreen::recordTrack (int trackIndex, int subIndex)
{
    if (! juce::isPositiveAndBelow (trackIndex, (int) editedSong.tracks.size()))
        return;

    auto& engine = *context.engine;

    // Only another song blocks recording; when the engine holds this song, the method goes on and
    // pauses it below if the editor was listening.
    if (playingOrCountingIn (engine) && engine.getSongId() != editedSong.id)
    {
        showMessageBox ("Gravar", utf8 (u8"Há uma música tocando no Palco. Pare a música para gravar."));
        return;
    }

    // The song is handed to the studio further down, so tempo, meter and click offset still
    // sitting in the fields must be copied into it first.
    applyTempoFields();

    if (listening)
    {
        engine.pause();
        listening = false;
    }

    // Forces openMarkers to load the song again the next time, even though the engine may still
    // report the same song id.
    engineStale = true;

    if (context.songChanged)
        context.songChanged (editedSong.id);

    if (! context.openStudioWindow)
        return;

    juce::Component::SafePointer<SongEditorScreen> safe (this);
    // The callback can run many times during one studio session, so takeStudioResult must accept
    // repeated results.
    context.openStudioWindow (
        editedSong, trackIndex, [safe] (const Song& edited)
        {
                                  if (safe != nullptr)
                                      safe->takeStudioResult (edited); },
        subIndex);
}

void SongEditorScreen::takeStudioResult (const Song& edited)
{
    // Only tracks, markers, tempo and meter are taken over. The remaining fields, such as title,
    // lyrics and notes, keep the editor's values.
    editedSong.tracks = edited.tracks;
    editedSong.markers = edited.markers;
    updateNoteButtons();

    // The BPM is compared with a tolerance, so 120.0004 against 120 does not count as a change and
    // the tempo controls are left alone. The meter numbers are integers in effect and are compared
    // exactly.
    if (std::abs (edited.bpm - editedSong.bpm) > 0.001 || edited.beatsPerBar != editedSong.beatsPerBar || edited.beatUnit != editedSong.beatUnit)
    {
        editedSong.bpm = edited.bpm;
        editedSong.beatsPerBar = edited.beatsPerBar;
        editedSong.beatUnit = edited.beatUnit;
        showTempoAndMeter();
    }

    markChanged();
    // Cuts the wait to one timer tick, about 100 ms instead of the usual 15 ticks. It has to
    // follow markChanged, so that a countdown set there does not replace it.
    autoSaveCountdown = 1;
    scheduleRebuildRows();
}

void SongEditorScreen::openRegionEditor (int trackIndex, int subIndex)
{
    // The region editor works on the song directly, so the typed tempo and meter must be in it
    // before it opens.
    applyTempoFields();
    regionEditor.setBounds (getLocalBounds());
    juce::Component::SafePointer<SongEditorScreen> safe (this);
    // It receives a pointer to the edited song, not a copy: its edits are already in place when
    // the first callback reports them. The second callback only asks for the rows to be rebuilt.
    regionEditor.open (
        &editedSong, trackIndex, subIndex, [safe]
        {
                           if (safe != nullptr)
                               safe->markChanged(); },
        [safe]
        {
            if (safe != nullptr)
                safe->scheduleRebuildRows();
        });
}

//==============================================================================
void SongEditorScreen::openMarkers()
{
    auto& engine = *context.engine;
    const auto title = utf8 (u8"Marcações e letra");

    if (playingOrCountingIn (engine) && engine.getSongId() != editedSong.id)
    {
        showMessageBox (title, utf8 (u8"Há uma música tocando no Palco. Pare a música para abrir esta e editar ouvindo."));
        return;
    }

    if (listening)
    {
        engine.pause();
        listening = false;
    }

    // The song is loaded only when the engine holds another one or an outdated state of this one;
    // otherwise the loaded audio is reused. The tempo fields are applied first so that the engine
    // gets the typed values.
    if (engine.getSongId() != editedSong.id || engineStale)
    {
        applyTempoFields();
        engine.loadSong (editedSong);
        engineStale = false;

        if (context.songChanged)
            context.songChanged (editedSong.id);
    }

    // The length describes whatever the engine has loaded, so this test is meaningful only after
    // the load above.
    if (engine.getLength() <= 0.0)
    {
        showMessageBox (title, utf8 (u8"Esta música ainda não tem áudio. Adicione os arquivos das faixas antes de marcar."));
        return;
    }

    juce::Component::SafePointer<SongEditorScreen> safe (this);
    openMarkerEditor (
        context, editedSong, nullptr, [safe] (std::vector<Marker> markers, juce::String lyrics)
        {
                          if (safe == nullptr)
                              return;

                          // Markers and lyrics replace the edited song's own, and the markers are
                          // sorted before the change is reported, so what gets saved is in order.
                          safe->editedSong.markers = std::move (markers);
                          safe->editedSong.lyrics = lyrics;
                          safe->editedSong.sortMarkers();
                          safe->markChanged();
                          safe->updateNoteButtons(); },
        [safe] (const Song& changed)
        {
            if (safe == nullptr)
                return;

            // The marker editor can also hand back a changed song; only its tracks are taken,
            // because markers and lyrics arrive through the other callback.
            safe->editedSong.tracks = changed.tracks;
            safe->markChanged();
            safe->rebuildRows();
        });
}

void SongEditorScreen::openChords()
{
    if (editedSong.markers.empty())
    {
        showMessageBox ("Cifra", utf8 (u8"Primeiro crie as marcações (botão \"Marcações e letra\"). A cifra fica em cima da letra de cada uma (e ao lado do nome nas partes sem letra, como Intro e Solo)."));
        return;
    }

    if (! context.openChordEditor)
        return;

    juce::Component::SafePointer<SongEditorScreen> safe (this);
    // The chord editor's key box starts from the key field.
    context.openChordEditor (editedSong.title, keyField.getText(), editedSong.markers, [safe] (std::vector<Marker> edited)
                             {
                                 if (safe == nullptr)
                                     return;

                                 // Merges by marker id instead of replacing the list. A marker
                                 // deleted here in the meantime does not come back, one added in
                                 // the meantime stays, and fields other than these three keep
                                 // their present values. Lyrics are included because the chord
                                 // editor returns them too.
                                 for (auto& e : edited)
                                     for (auto& m : safe->editedSong.markers)
                                         if (m.id == e.id)
                                         {
                                             m.chords = e.chords;
                                             m.partChords = e.partChords;
                                             m.lyrics = e.lyrics;
                                         }

                                 safe->markChanged();
                                 safe->updateNoteButtons(); });
}

void SongEditorScreen::openBandNotes()
{
    const auto name = nameEditor.getText().isNotEmpty() ? nameEditor.getText() : juce::String (utf8 (u8"música"));
    // The dialog gets a single field, so its text comes back as texts[0]. An emptied field is
    // still a valid answer and clears the notes, whereas an empty list changes nothing.
    std::vector<TextsDialog::Field> fields { { utf8 (u8"OBSERVAÇÕES DA BANDA (todos os músicos veem)"),
                                               utf8 (u8"Ex.: Intro só teclado. Refrão final 2x. Baixo entra no 2º verso."),
                                               editedSong.notes,
                                               1.0f } };
    juce::Component::SafePointer<SongEditorScreen> safe (this);
    showTextsDialog (
        utf8 (u8"Observações da banda - ") + name, std::move (fields), [safe] (const juce::StringArray& texts)
        {
                         if (safe == nullptr || texts.isEmpty())
                             return;

                         safe->editedSong.notes = texts[0];
                         safe->markChanged();
                         safe->updateNoteButtons(); },
        820,
        420,
        this);
}

//==============================================================================
juce::File SongEditorScreen::compactionFolder() const
{
    // Each song id has its own folder, so equal file names in two songs do not meet. The id is
    // reduced to characters that are legal in a file name.
    return getVsFolder().getChildFile ("Compactados").getChildFile (juce::File::createLegalFileName (editedSong.id));
}

void SongEditorScreen::openCompactDialog()
{
    auto& engine = *context.engine;

    // The opposite test to the one in recordTrack: here only this song blocks, because its files
    // are about to be replaced. Another song may go on playing.
    if (playingOrCountingIn (engine) && engine.getSongId() == editedSong.id)
    {
        showMessageBox ("Compactar VS", utf8 (u8"Pare a música antes de compactar."));
        return;
    }

    int count = 0;
    juce::int64 bytes = 0;

    for (auto& track : editedSong.tracks)
        for (auto& sub : track.subs)
            if (needsCompacting (sub.file, true))
            {
                ++count;
                bytes += juce::jmax ((juce::int64) 0, juce::File (sub.file).getSize());
            }

    if (count == 0)
    {
        showMessageBox ("Compactar VS", utf8 (u8"Nada para compactar: os áudios desta música já estão compactados (MP3/FLAC)."));
        return;
    }

    auto* window = new juce::AlertWindow ("Compactar VS",
                                          juce::String (count) + utf8 (u8" arquivo(s) de áudio, ") + juce::String ((double) bytes / 1048576.0, 1) + utf8 (u8" MB no total.\n\nOs arquivos novos substituem os atuais no template (o template é salvo)."),
                                          juce::MessageBoxIconType::QuestionIcon);
    // The callback below reads the choice by position, index 1 being MP3, so the order of these
    // two entries must not change on its own.
    window->addComboBox ("fmt",
                         { utf8 (u8"FLAC - sem perda de qualidade, cerca de metade do tamanho (recomendado)"),
                           utf8 (u8"MP3 320 kbps - o menor arquivo, com pequena perda de qualidade") },
                         "Formato");
    // An alert window does not own its custom components. The shared pointer, captured by the
    // callback, keeps the checkbox alive until the dialog has been answered.
    auto checkbox = std::make_shared<juce::ToggleButton> (utf8 (u8"Apagar os arquivos originais (só os que estão na pasta de VS do Trilhora)"));
    checkbox->setName ({}); // the alert window draws a custom component's name above it: the text is the button's alone
    checkbox->setSize (620, 28);
    checkbox->setToggleState (true, juce::dontSendNotification);
    window->addCustomComponent (checkbox.get());
    window->addButton ("Compactar", 1, juce::KeyPress (juce::KeyPress::returnKey));
    window->addButton ("Cancelar", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    juce::Component::SafePointer<SongEditorScreen> safe (this);
    // The final true makes JUCE delete the window after the callback has run, which is why the
    // callback can still read the combo box through the raw pointer.
    window->enterModalState (true, juce::ModalCallbackFunction::create ([safe, window, checkbox] (int result)
                                                                        {
                                                                            const bool mp3 = window->getComboBoxComponent ("fmt")->getSelectedItemIndex() == 1;
                                                                            const bool deleteSources = checkbox->getToggleState();
                                                                            // Detaches the checkbox, the only custom component,
                                                                            // so the window no longer refers to it when the
                                                                            // callback releases the last shared reference.
                                                                            window->removeCustomComponent (0);

                                                                            if (result == 1 && safe != nullptr)
                                                                                safe->startCompaction (mp3, deleteSources); }),
                             true);
}

void SongEditorScreen::startCompaction (bool mp3Target, bool deleteSourceFiles)
{
    applyTempoFields();
    // The worker thread gets its own copy of the song, so the user can go on editing meanwhile.
    // applyCompaction later matches the results against the song as it is by then.
    auto copy = editedSong;
    auto folder = compactionFolder();
    // A raw pointer into the engine: the engine must outlive the running task.
    auto* formats = &context.engine->getFormatManager();
    juce::Component::SafePointer<SongEditorScreen> safe (this);

    auto* task = new ProgressTask<compact::Result> (
        "Compactando o VS...",
        [copy, mp3Target, folder, formats] (ProgressTask<compact::Result>& self)
        {
            return compactLibrary (*formats, copy, mp3Target, folder, [&self] (double fraction)
                                   {
                                       // The fraction is kept within 0 to 1 for the progress
                                       // display. The return value turns false once the thread has
                                       // been asked to stop, which passes the cancellation on to
                                       // the conversion.
                                       self.setProgress (juce::jlimit (0.0, 1.0, fraction));
                                       return ! self.threadShouldExit(); });
        },
        [safe, deleteSourceFiles] (compact::Result result)
        {
            if (safe != nullptr)
                safe->applyCompaction (result, deleteSourceFiles);
        });

    task->launchThread();
}

// The order protects the originals: sub-tracks are pointed at the new files, the template is
// saved, the engine is reloaded, and only then are old files removed.
void SongEditorScreen::applyCompaction (const compact::Result& result, bool deleteSourceFiles)
{
    // A cancelled run that did convert some files does not stop here; those files are applied as
    // usual.
    if (result.files.empty())
    {
        showMessageBox ("Compactar VS", result.cancelled ? juce::String ("Cancelado.") : utf8 (u8"Não foi possível compactar os arquivos."));
        return;
    }

    // Every sub-track naming a converted file moves to its new file, however its path is written.
    std::vector<bool> replaced (result.files.size(), false);

    for (auto& track : editedSong.tracks)
        for (auto& sub : track.subs)
            for (size_t i = 0; i < result.files.size(); ++i)
                if (isSameFile (sub.file, result.files[i].first))
                {
                    // The first of the pair is the source, the second the new file. The break
                    // keeps the freshly written path from being compared with the remaining
                    // entries.
                    sub.file = result.files[i].second;
                    replaced[i] = true;
                    break;
                }

    // Collects files converted from the task's copy that no sub-track names any longer, for
    // instance because the user removed one during the conversion. They are passed to the summary,
    // and their originals are left alone.
    juce::StringArray notReplaced;

    for (size_t i = 0; i < result.files.size(); ++i)
        if (! replaced[i])
            notReplaced.add (juce::File (result.files[i].first).getFileName());

    markChanged();
    rebuildRows();
    // Saved as an explicit save, not an automatic one, so that the user is told why if it is
    // refused.
    saveTemplate (false);

    // If the save did not go through, the stored template still names the originals, so the method
    // ends before the removal step.
    if (unsavedChanges)
    {
        showMessageBox ("Compactar VS", utf8 (u8"Os arquivos foram compactados, mas o template não foi salvo (veja o nome/BPM). Salve o template; os originais não foram apagados."));
        return;
    }

    auto& engine = *context.engine;

    // An engine holding this song still has the old paths; it is given the new ones before the
    // originals go.
    if (engine.getSongId() == editedSong.id)
        engine.loadSong (editedSong);

    int deleted = 0;

    if (deleteSourceFiles)
    {
        const auto vsFolder = getVsFolder();

        for (size_t i = 0; i < result.files.size(); ++i)
        {
            const auto& source = result.files[i].first;

            // The real file (not a link to it) goes, only from inside the VS folder, and only
            // when no song names it any more under any of its paths.
            if (! replaced[i] || ! isInsideFolder (source, vsFolder))
                continue;

            bool used = false;

            // This relies on the save above: the library's copy of this song already names the new
            // files, so only real remaining uses, in this song or another, keep an original in
            // place.
            if (context.library != nullptr)
                for (auto& song : context.library->songs)
                    for (auto& track : song.tracks)
                        for (auto& sub : track.subs)
                            used = used || isSameFile (sub.file, source);

            if (used)
                continue;

            // Originals go to the desktop's trash, never deleted for good; a file already gone counts.
            const juce::File file (resolvedPath (source));

            if (! file.exists() || common::moveToTrash (file))
                ++deleted;
        }
    }

    showMessageBox ("Compactar VS", compactionSummary (result, deleteSourceFiles, deleted, notReplaced));
}

} // namespace tra
