// Recording in the studio: a take from the play head (into the chosen sub-track or a new one),
// re-recording a selected stretch with pre-roll and automatic stop, and committing a take as a
// new file and version. Then the versions of each item: use, undo, redo, delete, and deleting a
// whole sub-track with the takes of this window.
#include "common/input/AudioReaders.h"
#include "trilhora/audio/TakeWriting.h"
#include "trilhora/studio/RecordStudio.h"

#include "trilhora/audio/AudioEngine.h"
#include "trilhora/model/Helpers.h"
#include "trilhora/ui/Dialogs.h"
#include "trilhora/ui/FontShim.h"
#include "trilhora/ui/SettingsKeys.h"
#include "trilhora/ui/TraLookAndFeel.h"

namespace tra
{

namespace
{
// Each audio take is first written under this one name in the take folder. stopRecording then
// deletes it, or keepUnsavedTake tries to move it to a name of its own.
const char* const takeInProgressName = "tomada-em-andamento.wav";

juce::String noInputText()
{
    return juce::String::fromUTF8 (u8"Nenhuma entrada da interface está ativa.\n\nEm Configurações > Interface de áudio, ligue a "
                                   u8"ENTRADA onde o microfone/instrumento está conectado e abra esta janela de novo.");
}

juce::String cannotStartText()
{
    return juce::String::fromUTF8 (u8"Não foi possível começar a gravação (verifique a pasta dos VS e a interface de áudio).");
}

juce::String unreadableSubText (const juce::String& fileName)
{
    return juce::String::fromUTF8 (u8"Não foi possível ler o áudio da sub-faixa (\"") + fileName + juce::String::fromUTF8 (u8"\": arquivo danificado ou formato não suportado). A gravação não foi aplicada: "
                                                                                                                           u8"a sub-faixa continua com o arquivo que tinha.");
}

juce::String cannotSaveText()
{
    return juce::String::fromUTF8 (u8"Não foi possível salvar a gravação (espaço em disco ou permissão da pasta).");
}

/** The bytes of the sub-track's audio with the take in it, as the 24-bit WAV it is saved as. */
juce::int64 savedTakeBytes (juce::AudioFormatManager& formats, const juce::String& base, const Take& take)
{
    // Starts from the take's own format, with 48000 as the rate when the take reports none. This
    // is all that counts when there is no base audio.
    double rate = take.sampleRate > 0.0 ? take.sampleRate : 48000.0;
    juce::int64 frames = 0;
    int channels = take.channels;

    // With readable base audio the estimate uses its rate and length, and the larger channel count
    // of the two.
    if (base.isNotEmpty() && juce::File::isAbsolutePath (base))
        if (auto reader = common::openAudioReader (formats, juce::File (base)); reader != nullptr && reader->sampleRate > 0.0)
        {
            rate = reader->sampleRate;
            frames = reader->lengthInSamples;
            channels = juce::jmax (channels, (int) reader->numChannels);
        }

    // The result lasts until the later of the two ends. A base of 10 s at 48000 with a mono take
    // from 8 s to 12 s gives 576000 frames, 3 bytes each plus the 44-byte header: 1728044 bytes.
    frames = juce::jmax (frames, (juce::int64) std::ceil ((take.rawStart + take.length) * rate));
    return frames * juce::jlimit (1, 2, channels) * 3 + 44;
}

/** Why a take could not be saved: the disk filled during the take, or it has less room left
    than the sub-track with the take needs, or the generic reason. */
juce::String cannotSaveText (const Take& take, const juce::File& folder, juce::int64 bytesNeeded)
{
    // A disk that filled during the take is reported first, because that message also tells how
    // much was recorded. The free space is only measured when the take itself ended normally.
    if (take.diskFull)
        return diskFullText (take.length) + juce::String::fromUTF8 (u8" Não há espaço no disco para salvar a gravação.");

    if (folder.getBytesFreeOnVolume() < bytesNeeded)
        return juce::String::fromUTF8 (u8"Disco cheio: não há espaço para salvar a gravação.");

    return cannotSaveText();
}
} // namespace

juce::File RecordStudio::takeFolder() const
{
    return recordingsFolder (song.id);
}

// Sends a mix to the engine without loading the song again. Recording uses it for a changed copy
// of the song, and passes the song itself to bring back the normal mix when a take fails.
void RecordStudio::mixToEngine (const Song& mix)
{
    lastMix = mix;
    getEngine().updateMix (mix);
}

// For changes of the files themselves: the whole song is loaded again, and the seek comes after
// the load so that the play head ends at the time asked for.
void RecordStudio::reloadMixAndSeek (double t)
{
    auto& engine = getEngine();
    lastMix = song;
    engine.loadSong (song);
    engine.seek (t);
    refreshTimelineData();
}

//==============================================================================
void RecordStudio::toggleRecording()
{
    if (recording)
        stopRecording();
    else if (currentItemId == groovanaTrackId)
        startMidiRecording();
    else
        startRecording (false);
}

// Records from the play head until stopped. With wholeAgain the take replaces the chosen
// sub-track's audio instead of going into it; only that case asks checkEditable first. The
// recording flags are set after the engine has accepted the take, so an early return leaves the
// studio in its stopped state.
void RecordStudio::startRecording (bool wholeAgain)
{
    if (recording || (wholeAgain && ! checkEditable (true)))
        return;

    stopEffectsPreview();
    auto& engine = getEngine();

    if (inputChoices.empty() || ! engine.hasActiveInput())
    {
        showMessageBox ("Gravar", noInputText());
        return;
    }

    applyInput();

    // Works on a copy: the chosen sub-track is silent in the engine during the take, while its
    // mute setting in the song stays untouched. With no item chosen nothing is muted, and the take
    // will become a new sub-track.
    auto mix = song;

    for (auto& sub : mix.tracks[(size_t) trackIndex].subs)
        if (currentItemId.isNotEmpty() && sub.id == currentItemId)
            sub.mute = true;

    mixToEngine (mix);

    const double t = snapToBar (engine.getPosition());
    engine.pause();
    engine.seek (t);

    if (! engine.startRecording (takeFolder().getChildFile (takeInProgressName), true))
    {
        // The engine still has the muted copy, so the song's own mix has to go back before
        // leaving.
        mixToEngine (song);
        showMessageBox ("Gravar", cannotStartText());
        return;
    }

    punch = false;
    // stopRecording reads these two flags to decide how the take joins the sub-track, so both are
    // set for each take, whatever the last one left.
    replaceWhole = wholeAgain;
    recording = true;
    timeline.setRecording (true, t);
    statusText = (wholeAgain ? "REGRAVANDO TUDO a partir de " : "GRAVANDO a partir de ") + formatTime (t) + "  -  aperte R, " + juce::String::fromUTF8 (u8"Espaço") + " ou PARAR para terminar.";
    updateRecordButton();
    // Playback starts last, when the engine is already recording and the position is set.
    engine.play();
}

// Records over the selection only. Playback starts earlier to give a lead-in, and the limits kept
// in punchStart and punchEnd are what stopRecording later passes to the writer, so they do not
// follow a selection changed during the take.
void RecordStudio::startPunchRecording()
{
    if (recording || ! hasSelection() || ! checkEditable (true))
        return;

    stopEffectsPreview();
    auto& engine = getEngine();
    const auto title = juce::String::fromUTF8 (u8"Regravar seleção");

    if (inputChoices.empty() || ! engine.hasActiveInput())
    {
        showMessageBox (title, noInputText());
        return;
    }

    applyInput();
    punchStart = timeline.getSelectionStart();
    punchEnd = juce::jmax (timeline.getSelectionEnd(), timeline.getSelectionStart());

    auto mix = song;

    for (auto& sub : mix.tracks[(size_t) trackIndex].subs)
    {
        if (sub.id != currentItemId)
            continue;

        // The old audio is turned down inside the selection instead of muting the whole sub-track,
        // so the lead-in is heard at its normal level. At -31 dB about 3% of the amplitude
        // remains. The region lives only in the copied mix.
        Region region;
        region.id = createUniqueId();
        region.name = "punch";
        region.start = punchStart;
        region.end = punchEnd;
        region.gainDb = -31.0f;
        region.fadeMs = 5.0;
        sub.regions.push_back (region);
    }

    mixToEngine (mix);

    // The lead-in is one bar when snapping is on, otherwise 2 s. Near the start it gets shorter: a
    // start at 1.5 s with 2 s of lead-in begins at 0.
    const double preRoll = snapToggle.getToggleState() ? barLength() : 2.0;
    const double s = snapToBar (punchStart);
    engine.pause();
    engine.seek (juce::jmax (0.0, s - preRoll));

    if (! engine.startRecording (takeFolder().getChildFile (takeInProgressName), true))
    {
        mixToEngine (song);
        showMessageBox (title, cannotStartText());
        return;
    }

    // The input of the selection's last sample reaches the take one round trip after the play
    // head passed it, and a negative record offset moves the take earlier still: the automatic
    // stop waits for both, so the take covers the whole selection.
    const double offsetMs = settings() != nullptr ? settings()->getDoubleValue (settingsKeys::recOffsetMs, 0.0) : 0.0;
    // A positive offset adds nothing here. With a latency of 0.012 s and an offset of -20 ms the
    // wait is 0.012 + 0.02 + 0.05 = 0.082 s.
    punchStopDelay = engine.getRecordLatencySeconds() + juce::jmax (0.0, -offsetMs / 1000.0) + 0.05;

    punch = true;
    recording = true;
    timeline.setRecording (true, punchStart);
    statusText = "REGRAVANDO " + formatTime (punchStart) + " a " + formatTime (punchEnd) + "  -  para sozinho no fim do trecho.";
    updateRecordButton();
    engine.play();
}

// An existing sub-track keeps its name, whatever is in the name field. For a new one the typed
// name is used, and the suggestion when the field is blank.
juce::String RecordStudio::newSubName() const
{
    const auto& t = song.tracks[(size_t) trackIndex];

    for (const auto& sub : t.subs)
        if (currentItemId.isNotEmpty() && sub.id == currentItemId)
            return sub.name;

    auto typed = nameField.getText().trim();

    if (typed.isEmpty())
        typed = subNameSuggestion();

    return typed;
}

// Moves a take that could not be saved to a free name. Returns false only when there is no file to
// keep.
bool RecordStudio::keepUnsavedTake (const Take& take, const juce::String& name, juce::String& keptPath)
{
    const juce::File source (take.file);
    // Set before the move, so that if the move fails the message still shows where the take really
    // is.
    keptPath = source.getFullPathName();

    if (! source.existsAsFile())
        return false;

    const auto kept = nextTakeFileName (takeFolder(), name + " tomada nao salva");

    if (source.moveFileTo (kept))
        keptPath = kept.getFullPathName();

    return true;
}

// Ends any kind of recording. For audio it stops the engine, applies the record offset, has the
// take written with the sub-track's audio into a new file, and then makes that file the newest
// version. Until that new file exists the sub-track's path is not changed, so each failure branch
// only has to restore the mix and report.
void RecordStudio::stopRecording()
{
    if (! recording)
        return;

    // Cleared first: a second call returns at once, and updateRecordButton below already sees the
    // stopped state.
    recording = false;

    // A MIDI take has no audio file, so finishMidiTake handles it and the rest of this method is
    // skipped.
    if (midiRecording)
    {
        getEngine().pause();
        timeline.setRecording (false, 0.0);
        updateRecordButton();
        finishMidiTake();
        refreshControls();
        return;
    }

    // The kind of take is copied to locals before the flags are reset, as every return below must
    // leave them clear. A punch take is never treated as a full replacement.
    const bool wasPunch = punch;
    const bool replace = replaceWhole && ! wasPunch;
    punch = replaceWhole = false;

    auto& engine = getEngine();
    engine.pause();
    auto take = engine.stopRecording();
    timeline.setRecording (false, 0.0);
    updateRecordButton();

    const auto inProgress = takeFolder().getChildFile (takeInProgressName);

    // Too short to be a take, under 0.05 s, or nothing captured. The file in progress is also
    // deleted by its fixed name, whatever path the take reports.
    if (! take.valid || take.length < 0.05)
    {
        mixToEngine (song);
        juce::File (take.file).deleteFile();
        inProgress.deleteFile();
        statusText = take.diskFull ? diskFullText (take.length)
                                   : juce::String::fromUTF8 (u8"Nada gravado (a gravação começa depois da contagem).");
        refreshControls();
        return;
    }

    const double offsetMs = settings() != nullptr ? settings()->getDoubleValue (settingsKeys::recOffsetMs, 0.0) : 0.0;
    // The offset may push the start below zero: 0.01 s with -30 ms gives a raw start of -0.02 and
    // a start of 0. The raw value is kept because the take's real end is rawStart plus length.
    take.rawStart += offsetMs / 1000.0;
    take.start = juce::jmax (0.0, take.rawStart);
    const double shownStart = take.start;

    auto* sub = currentSub();
    const auto name = toUpperPortuguese (newSubName());
    // An empty base means the take stands alone, either as a new sub-track or in place of the
    // whole old audio. Otherwise the take goes into the existing file's audio.
    const juce::String base = (replace || sub == nullptr) ? juce::String() : sub->file;
    const auto target = nextTakeFileName (takeFolder(), name);
    // Without a punch both limits are -1, a time no selection limit on the timeline stands for.
    const double punchFrom = wasPunch ? punchStart : -1.0;
    const double punchTo = wasPunch ? punchEnd : -1.0;

    // Audio the take goes into that cannot be read would come out as silence around the take:
    // the sub-track keeps its file, and the take is kept beside it.
    if (base.isNotEmpty() && juce::File::isAbsolutePath (base) && juce::File (base).existsAsFile() && ! canReadAudioFile (engine.getFormatManager(), juce::File (base)))
    {
        mixToEngine (song);
        juce::String kept;
        auto message = unreadableSubText (juce::File (base).getFileName());

        if (keepUnsavedTake (take, name, kept))
            message << "\n\n"
                    << juce::String::fromUTF8 (u8"A tomada ficou guardada em: ") << kept;

        statusText = juce::String::fromUTF8 (u8"Gravação não aplicada: o áudio da sub-faixa não pôde ser lido.");
        refreshControls();
        showMessageBox ("Gravar", message);
        return;
    }

    // A takeWriter that is set stands in for writeTakeFile and gets the same arguments. Both
    // report failure with an empty result.
    const auto result = takeWriter ? takeWriter (engine.getFormatManager(), base, take, target, punchFrom, punchTo)
                                   : writeTakeFile (engine.getFormatManager(), base, take, target, punchFrom, punchTo);

    if (result.isEmpty())
    {
        mixToEngine (song);
        // A punch stopped during the lead-in is no saving error. With a selection from 10 to 14, a
        // take from 8 that lasts 1.5 s ends at 9.5 and never reaches it, so the take is discarded.
        const bool nothingInside = wasPunch && ! (take.rawStart + take.length > punchStart && take.rawStart < punchEnd);

        if (nothingInside)
        {
            juce::File (take.file).deleteFile();
            statusText = juce::String::fromUTF8 (u8"Nada foi gravado dentro do trecho selecionado.");
            refreshControls();
            showMessageBox ("Gravar", statusText);
            return;
        }

        // The take is never lost: it stays on disk under a name the next recording cannot reuse.
        juce::String kept;
        statusText = cannotSaveText (take, takeFolder(), savedTakeBytes (engine.getFormatManager(), base, take));
        auto message = statusText;

        if (keepUnsavedTake (take, name, kept))
            message << "\n\n"
                    << juce::String::fromUTF8 (u8"A tomada ficou guardada em: ") << kept;

        refreshControls();
        showMessageBox ("Gravar", message);
        return;
    }

    // The raw take is deleted only now, when its sound is in the result file.
    juce::File (take.file).deleteFile();

    const double from = wasPunch ? punchStart : shownStart;
    // A punch ends at the selection's end or at the take's end, whichever comes first: for 10 to
    // 14, a take ending at 15 gives 14 and one stopped at 12.5 gives 12.5.
    const double to = wasPunch ? juce::jmin (take.rawStart + take.length, punchEnd) : take.rawStart + take.length;

    if (sub != nullptr)
    {
        const auto label = (replace ? "Regravou tudo: " : "Regravou ") + formatTime (from) + " a " + formatTime (to);
        // Must run before the sub-track's file is changed, because the old path is what gets
        // listed as the original.
        addVersionEntry (currentItemId, sub->file, result, label);
        sub->file = result;
    }
    else
    {
        Sub created;
        created.id = createUniqueId();
        created.name = name;
        created.file = result;
        track().subs.push_back (created);
        // The new sub-track becomes the chosen item, so the version just added is the one listed
        // and the next take goes into this same sub-track.
        currentItemId = created.id;
        addVersionEntry (currentItemId, {}, result, juce::String::fromUTF8 (u8"Gravação ") + formatMinutesSeconds (from) + " a " + formatMinutesSeconds (to) + (take.channels < 2 ? juce::String::fromUTF8 (u8" (mono)") : juce::String::fromUTF8 (u8" (estéreo)")));
        nameField.setText (subNameSuggestion(), juce::dontSendNotification);
    }

    fillSubChooser();
    updateVersionsList();

    // New versions go at the end of the list, so the last row is the one now in use.
    if (auto* list = currentVersions())
        selectVersionRow ((int) list->size() - 1);

    reloadMixAndSeek (from);
    statusText = "Gravado: " + formatMinutesSeconds (from) + " a " + formatMinutesSeconds (to) + juce::String::fromUTF8 (u8".  Espaço para ouvir. Não gostou? Desfazer (Ctrl+Z) ou grave de novo por cima.");

    // A take cut short by a full disk is kept, but never shown as whole.
    if (take.diskFull)
        statusText = diskFullText (take.length);

    refreshControls();
    resized();

    handSongOn();
}

void RecordStudio::updateRecordButton()
{
    recordButton.setButtonText (recording ? juce::String::fromUTF8 (u8"■  PARAR") : juce::String::fromUTF8 (u8"●  GRAVAR"));
    recordButton.setColour (juce::TextButton::buttonColourId, recording ? juce::Colour (0xffef4444) : juce::Colour (0x8cef4444));
    recordButton.setColour (juce::TextButton::textColourOffId, juce::Colours::white);
    setRecordingControlsEnabled (! recording);
    refreshControls();
}

//==============================================================================
// Versions

const std::vector<RecordStudio::Version>* RecordStudio::currentVersions() const
{
    const auto it = versions.find (currentItemId);
    // An item has no list until its first version is added, so callers treat null as an empty
    // list.
    return it != versions.end() && currentItemId.isNotEmpty() ? &it->second : nullptr;
}

juce::String RecordStudio::inUseFile() const
{
    const auto& t = song.tracks[(size_t) trackIndex];

    if (currentItemId == groovanaTrackId)
        return t.midi;

    for (const auto& sub : t.subs)
        if (currentItemId.isNotEmpty() && sub.id == currentItemId)
            return sub.file;

    return {};
}

// Finds the version by comparing paths; the position is not stored anywhere. Returns -1 when the
// item has no list or its file is not in it.
int RecordStudio::findVersionInUse() const
{
    const auto* list = currentVersions();

    if (list == nullptr)
        return -1;

    const auto file = inUseFile();

    for (size_t i = 0; i < list->size(); ++i)
        if ((*list)[i].file == file)
            return (int) i;

    return -1;
}

// Adds to the list only. The callers change the item's file themselves, and must pass the old path
// as it was before that change.
void RecordStudio::addVersionEntry (const juce::String& item, const juce::String& oldFile, const juce::String& file, const juce::String& label)
{
    // This list decides which files deleteVersion and deleteSub may remove from disk. The old file
    // is not added here, so listing it as the original does not make it deletable.
    recordedFiles.addIfNotAlreadyThere (file);
    auto& list = versions[item];

    // Only the first edit adds the original, and only if its file exists. The first take over an
    // existing file therefore gives two rows, original and take, and undo can go back to the
    // first.
    if (list.empty() && oldFile.isNotEmpty() && juce::File::isAbsolutePath (oldFile) && juce::File (oldFile).existsAsFile())
        list.push_back ({ oldFile, juce::String::fromUTF8 (u8"Original (antes de editar)") });

    list.push_back ({ file, label });
}

// Makes an already written file the newest version of an item and puts it in use, for MIDI as well
// as audio.
void RecordStudio::addVersion (const juce::String& item, const juce::String& file, const juce::String& label)
{
    stopEffectsPreview();
    auto& t = track();
    juce::String oldFile;
    Sub* sub = nullptr;

    if (item == groovanaTrackId)
        oldFile = t.midi;
    else
        for (auto& s : t.subs)
            if (s.id == item)
                sub = &s;

    // Read here, before the assignment further down replaces the path.
    if (sub != nullptr)
        oldFile = sub->file;

    addVersionEntry (item, oldFile, file, label);

    if (item == groovanaTrackId)
        t.midi = file;
    else if (sub != nullptr)
        sub->file = file;

    updateVersionsList();

    if (auto* list = currentVersions())
        selectVersionRow ((int) list->size() - 1);

    // The file changed but the play head should not, so the song is reloaded at the current
    // position.
    reloadMixAndSeek (getEngine().getPosition());

    handSongOn();
}

void RecordStudio::useVersion (int index)
{
    const auto* list = currentVersions();

    if (list == nullptr || index < 0 || index >= (int) list->size())
        return;

    stopEffectsPreview();
    // A copy, so the path and label do not depend on the list during the reloads below.
    const auto entry = (*list)[(size_t) index];

    if (currentItemId == groovanaTrackId)
    {
        track().midi = entry.file;
        selectVersionRow (index);
        // A MIDI version only needs its pattern read again, while an audio version has to go
        // through a full reload of the song.
        reloadPatternFromMidi();
        refreshTimelineData();
    }
    else
    {
        auto* sub = currentSub();

        if (sub == nullptr)
            return;

        sub->file = entry.file;
        selectVersionRow (index);
        reloadMixAndSeek (getEngine().getPosition());
    }

    statusText = juce::String::fromUTF8 (u8"Versão em uso: ") + entry.label;
    refreshControls();

    handSongOn();
}

void RecordStudio::undoVersion()
{
    const int i = findVersionInUse();

    // Covers two cases at once: 0 is the oldest version, and -1 means the file in use is not in
    // the list.
    if (i > 0 && ! recording)
        useVersion (i - 1);
}

void RecordStudio::redoVersion()
{
    const int i = findVersionInUse();
    const auto* list = currentVersions();

    // The i >= 0 test matters: without it, a file not in the list (-1) would make redo jump to
    // version 0.
    if (list != nullptr && i >= 0 && i < (int) list->size() - 1 && ! recording)
        useVersion (i + 1);
}

void RecordStudio::deleteVersion (int index)
{
    auto it = versions.find (currentItemId);

    if (it == versions.end() || currentItemId.isEmpty())
        return;

    // A version list alone is not enough: unless the item is the MIDI part, its sub-track must
    // still exist.
    if (currentItemId != groovanaTrackId && currentSub() == nullptr)
        return;

    auto& list = it->second;

    if (index < 0 || index >= (int) list.size())
        return;

    stopEffectsPreview(); // the file in use is the sub-track's own again

    // Refused, because the item would be left pointing to a file deleted just below.
    if (list[(size_t) index].file == inUseFile())
    {
        showMessageBox (juce::String::fromUTF8 (u8"Excluir versão"),
                        juce::String::fromUTF8 (u8"Esta é a versão em uso. Escolha outra versão antes de excluir esta."));
        return;
    }

    // Only files this window wrote are ever deleted; they stay listed as written.
    if (recordedFiles.contains (list[(size_t) index].file))
        juce::File (list[(size_t) index].file).deleteFile();

    list.erase (list.begin() + index);
    updateVersionsList();
}

void RecordStudio::confirmDeleteSub()
{
    if (recording || currentItemId.isEmpty() || currentItemId == groovanaTrackId)
        return;

    auto* sub = currentSub();

    if (sub == nullptr)
        return;

    // Id and name are copied because the answer comes later, when the pointer to the sub-track may
    // no longer hold.
    const auto id = sub->id;
    const auto name = toUpperPortuguese (sub->name);
    juce::Component::SafePointer<RecordStudio> safe (this);

    confirmYesNo (juce::String::fromUTF8 (u8"Apagar gravação"),
                  "Apagar a sub-faixa \"" + name + juce::String::fromUTF8 (u8"\" desta faixa?\n\nAs versões gravadas agora, nesta "
                                                                           u8"janela, também são apagadas do disco."),
                  [safe, id, name]
                  {
                      if (safe != nullptr)
                          safe->deleteSub (id, name);
                  });
}

void RecordStudio::deleteSub (const juce::String& id, const juce::String& name)
{
    // Tested again here, as a recording may have started while the question was open.
    if (recording)
        return;

    stopEffectsPreview();
    auto& engine = getEngine();
    engine.pause();

    auto& subs = track().subs;
    subs.erase (std::remove_if (subs.begin(), subs.end(), [&id] (const Sub& s)
                                { return s.id == id; }),
                subs.end());

    if (auto it = versions.find (id); it != versions.end())
    {
        // Versions that this window did not write, such as a listed original, leave the list but
        // stay on disk.
        for (const auto& v : it->second)
        {
            if (recordedFiles.contains (v.file))
            {
                juce::File (v.file).deleteFile();
                recordedFiles.removeString (v.file);
            }
        }

        versions.erase (it);
    }

    // With no item chosen, the next recording creates a new sub-track, and the controls refreshed
    // below show an empty version list.
    currentItemId.clear();
    fillSubChooser();
    nameField.setText (toUpperPortuguese (subNameSuggestion()), juce::dontSendNotification);
    updateVersionsList();
    timeline.setSelection (0.0, 0.0);
    refreshSelectionLabel();
    reloadMixAndSeek (engine.getPosition());
    resized();
    statusText = juce::String::fromUTF8 (u8"Gravação apagada: ") + name + ".  Aperte GRAVAR para gravar de novo.";

    handSongOn();
}

//==============================================================================
// The versions list

void RecordStudio::updateVersionsList()
{
    // The list box asks getNumRows again here. Call this after a change of versions or of the
    // chosen item and before selecting a row, or the new row may not be known yet.
    versionsList.updateContent();
    versionsList.repaint();
    refreshControls();
}

void RecordStudio::selectVersionRow (int row)
{
    versionsList.selectRow (row, false, true);
    versionsList.repaint();
}

int RecordStudio::getNumRows()
{
    const auto* list = currentVersions();
    return list != nullptr ? (int) list->size() : 0;
}

void RecordStudio::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    const auto* list = currentVersions();

    // A list box may ask to paint rows beyond the last one, so the row is checked before it is
    // used.
    if (list == nullptr || row < 0 || row >= (int) list->size())
        return;

    const auto& entry = (*list)[(size_t) row];

    if (selected)
    {
        g.setColour (juce::Colour (0x597c5cff));
        g.fillRoundedRectangle (4.0f, 2.0f, (float) width - 8.0f, (float) height - 4.0f, 6.0f);
    }

    const bool inUse = entry.file == inUseFile();
    // The badge column takes 70 pixels and the label the rest: at a width of 300 the label starts
    // at 74 and is 222 wide. In a very narrow list the badge shrinks with the width and leaves the
    // label no room.
    const int badge = juce::jmin (width - 8, 70);
    g.setFont (makeFont (12.0f, juce::Font::bold));
    g.setColour (inUse ? juce::Colour (0xff22c55e) : juce::Colour (0xff8b94a8));
    g.drawText (inUse ? juce::String ("EM USO") : "v" + juce::String (row + 1), 12, 2, juce::jmax (0, badge - 8), height - 4, juce::Justification::centredLeft, true);

    g.setFont (makeFont (14.0f));
    g.setColour (juce::Colour (0xffeef1f7));
    g.drawText (entry.label, badge + 4, 2, (width - 8) - badge, height - 4, juce::Justification::centredLeft, true);
}

void RecordStudio::listBoxItemDoubleClicked (int row, const juce::MouseEvent&)
{
    // Changing the file in use during a take would reload the song under the recording.
    if (! recording)
        useVersion (row);
}

} // namespace tra
