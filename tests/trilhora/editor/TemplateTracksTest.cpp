// The template's tracks: adding files, moving and organising sub-tracks, the rows, the editors
// of other folders reached through the context, and "Compactar VS".
#include "EditorTestSupport.h"

#include "trilhora/editor/CompactionReport.h"
#include "trilhora/model/Instruments.h"
#include "trilhora/ui/ProgressTask.h"

using namespace tra;
using namespace tra::test;

namespace
{
// Every call makes a fresh id, so sub-tracks with equal names stay distinct. Without a file it
// gives a sub-track that has no audio yet.
Sub sub (const juce::String& name, const juce::String& file = {})
{
    Sub s;
    s.id = createUniqueId();
    s.name = name;
    s.file = file;
    return s;
}

Track track (const juce::String& name, const juce::String& instrument, std::vector<Sub> subs)
{
    Track t;
    t.id = createUniqueId();
    t.name = name;
    t.instrument = instrument;
    t.subs = std::move (subs);
    return t;
}

// The names come back in track order, so one comparison checks both which tracks exist and how
// they are arranged.
juce::StringArray trackNames (const Song& song)
{
    juce::StringArray names;

    for (auto& t : song.tracks)
        names.add (t.name);

    return names;
}

/** The compaction's own message, once the progress window (itself an alert) has gone. */
AlertText waitForCompactionMessage()
{
    EXPECT_TRUE (pumpUntil ([]
                            {
                                // The progress window carries another title ("Compactando o
                                // VS..."), so matching this name skips it. The wait is up to 30
                                // seconds long because real audio files are being converted.
                                auto* alert = findOnDesktop<juce::AlertWindow>();
                                return alert != nullptr && alert->getName() == "Compactar VS"; },
                            30000));
    return waitForAlert();
}

// Asks ffprobe about the first audio stream. The output options drop the section wrappers and the
// keys, leaving one bare value per line. The values come in ffprobe's own order, not in the order
// of the request: asking for channels, bits and codec yields codec, channels, bits.
juce::String probe (const juce::File& file, const juce::String& entries)
{
    return runTool ({ "ffprobe", "-v", "error", "-select_streams", "a:0", "-show_entries", entries, "-of", "default=nw=1:nk=1", file.getFullPathName() })
        .trim();
}
} // namespace

TEST (TemplateTracks, AddingFilesToATrackSkipsOtherFilesAndNamesTheSong)
{
    EditorFixture f;
    auto& screen = f.makeScreen();
    screen.openSong ({});
    screen.editedSong.tracks.push_back (track ("BAIXO", "Baixo", {}));
    const auto folder = f.temp / "Ensaio de Natal";
    // None of these files is created on disk, so what is accepted and what is skipped has to
    // follow from the file names alone.
    const juce::Array<juce::File> chosen { folder.getChildFile ("Baixo.wav"), folder.getChildFile ("Click.mp3"), folder.getChildFile ("notes.txt") };

    screen.addChosenFiles (0, chosen);
    pumpFor (30);

    const auto& subs = screen.editedSong.tracks[0].subs;
    ASSERT_EQ (subs.size(), 2u);
    EXPECT_EQ (subs[0].name, "Baixo");
    EXPECT_FALSE (subs[0].monitor);
    EXPECT_EQ (subs[1].name, "Click");
    // "Click" is marked as a monitor sub-track while "Baixo" is not, although both were added in
    // the same way: the name decides.
    EXPECT_TRUE (subs[1].monitor);
    EXPECT_EQ (subs[1].file, folder.getChildFile ("Click.mp3").getFullPathName());
    // The song had no title, so it takes the name of the folder the files came from, in capitals.
    EXPECT_EQ (screen.nameEditor.getText(), "ENSAIO DE NATAL");
    EXPECT_TRUE (screen.unsavedChanges);
}

TEST (TemplateTracks, MovingSubTracks)
{
    EditorFixture f;
    auto& screen = f.makeScreen();
    screen.openSong ({});
    // A reference to the song's own vector, so it still shows the current tracks after the
    // assignments and moves below. References to single tracks would not survive them.
    auto& tracks = screen.editedSong.tracks;

    // The only sub-track of a track moved into another: the emptied track goes.
    tracks = { track ("BAIXO", "Baixo", { sub ("BAIXO") }), track ("GUITARRAS", "Guitarra", { sub ("Guitarra 1 - Solo"), sub ("Base") }), track ("VOZ", "Vozes", { sub ("Voz") }) };
    // The target index counts the tracks as they are before the move. VOZ is number 2 here, and
    // becomes number 1 once the emptied BAIXO is gone.
    screen.moveSub (0, 0, 2, {});
    EXPECT_EQ (trackNames (screen.editedSong), juce::StringArray ({ "GUITARRAS", "VOZ" }));
    EXPECT_EQ (tracks[1].subs.size(), 2u);
    // The receiving track is unfolded, so the moved sub-track can be seen where it landed.
    EXPECT_TRUE (tracks[1].expanded);

    // "Virar faixa própria" proposes the sub-track's own category and makes a track right after.
    EXPECT_EQ (screen.proposedCategory (0, 0), "Guitarra");
    EXPECT_EQ (screen.proposedCategory (0, 1), "Guitarra"); // "Base" says nothing: the track's instrument
    // Menu result 1 is "Virar faixa própria". The new track is called "Guitarra 1", the part
    // before the dash, while the sub-track keeps its full name. It is inserted at index 1,
    // directly after the track it left.
    screen.applySubMenuResult (0, 0, 1);
    EXPECT_EQ (trackNames (screen.editedSong), juce::StringArray ({ "GUITARRAS", "Guitarra 1", "VOZ" }));
    EXPECT_EQ (tracks[1].instrument, "Guitarra");
    EXPECT_EQ (tracks[1].subs[0].name, "Guitarra 1 - Solo");

    // A new track of a chosen category; stale indices from a late menu do nothing.
    screen.applySubMenuResult (2, 0, 1000 + categoryIndex ("Teclado"));
    // Results from 1000 up carry the category as an offset. Track 2 is VOZ with two sub-tracks,
    // "Voz" and the moved "BAIXO", so taking "Voz" out leaves it in place and the new track
    // becomes number 3.
    EXPECT_EQ (tracks[3].instrument, "Teclado");
    EXPECT_EQ (tracks[3].name, "Voz");
    // Track 9 and sub-track 7 do not exist. A menu answers later than it was opened, so the song
    // may have shrunk in between and the indices have to be checked again.
    screen.applySubMenuResult (9, 0, 1);
    screen.applySubMenuResult (0, 7, 100);
    EXPECT_EQ (tracks.size(), 4u);
}

// Sorting looks at each sub-track in turn: first its name, then its file name, and at last the
// instrument of the track it was in. The sub-tracks here need one of these steps each, and the
// result is one track per instrument.
TEST (TemplateTracks, OrganiseMergesByInstrumentAndKeepsEverySubTracksSettings)
{
    EditorFixture f;
    auto& screen = f.makeScreen();
    screen.openSong ({});

    // The region and the mute are there to show that a sub-track is moved whole and not created
    // anew from its name and file.
    auto solo = sub ("Gtr Solo", "/musica/gtr-solo.wav");
    solo.regions.push_back ({ "r", "SOLO", 10.0, 20.0, 3.0f, 80.0 });
    solo.mute = true;
    auto click = sub ("Click", "/musica/click.wav");
    click.monitor = true;
    auto untitled = sub ("Faixa 7", "/musica/baixo synth.wav"); // the file name tells
    auto plain = sub ("Faixa 9", "/musica/faixa9.wav");         // nothing tells: the old track's instrument

    auto drums = track ("MINHA BATERIA", "Bateria", { plain });
    drums.volume = 0.5f;
    drums.solo = true;
    // Four tracks go in and four come out, but not the same ones: the empty "Vazia" disappears,
    // "Misturado" is split over three instruments, and the two guitar sub-tracks come together.
    screen.editedSong.tracks = { track ("Misturado", "Outros", { click, solo, untitled }), track ("Vazia", "Teclado", {}), drums, track ("Guitarra 2", "Guitarra", { sub ("Guitarra base", "/musica/gb.wav") }) };
    screen.organiseTracks();

    const auto& tracks = screen.editedSong.tracks;
    // The order is no longer that of the input. The drums come first and the guide last, although
    // the click was the very first sub-track before.
    ASSERT_EQ (tracks.size(), 4u);
    EXPECT_EQ (tracks[0].instrument, "Bateria");
    EXPECT_EQ (tracks[0].name, "MINHA BATERIA"); // volume, solo and name of the old track of that instrument
    EXPECT_FLOAT_EQ (tracks[0].volume, 0.5f);
    EXPECT_TRUE (tracks[0].solo);
    EXPECT_EQ (tracks[1].instrument, "Baixo");
    EXPECT_EQ (tracks[1].subs[0].name, "Faixa 7");
    EXPECT_EQ (tracks[2].instrument, "Guitarra");
    ASSERT_EQ (tracks[2].subs.size(), 2u); // merged into one track
    // Within a merged track the sub-tracks keep the order of their old tracks: "Gtr Solo" came
    // from track 0, "Guitarra base" from track 3.
    EXPECT_EQ (tracks[2].subs[0].name, "Gtr Solo");
    EXPECT_TRUE (tracks[2].subs[0].mute);
    ASSERT_EQ (tracks[2].subs[0].regions.size(), 1u);
    EXPECT_EQ (tracks[2].subs[0].regions[0].start, 10.0);
    EXPECT_EQ (tracks[3].instrument, "Guia");
    // The click went to "Guia" because of its name, and its monitor flag went along with it.
    EXPECT_TRUE (tracks[3].subs[0].monitor);
}

TEST (TemplateTracks, TrackRows)
{
    EditorFixture f;
    auto& screen = f.makeScreen();
    screen.openSong ({});

    struct Case
    {
        const char* name;
        // Whether choosing another instrument is expected to rename the track as well.
        bool renamed;
    };

    // A name that is only a placeholder follows the instrument: the default name, an empty one, or
    // the old instrument's name in any letter case. "SOLO" is none of these, so it counts as the
    // user's own name and stays.
    for (auto c : { Case { "Nova faixa", true }, Case { "", true }, Case { "outros", true }, Case { "OUTROS", true }, Case { "SOLO", false } })
    {
        SCOPED_TRACE (c.name);
        screen.editedSong.tracks = { track (c.name, "Outros", {}) };
        screen.rebuildRows();
        auto* row = findChild<SongEditorScreen::TrackRow> (screen.rowsContent);
        ASSERT_NE (row, nullptr);
        // Ids are the category index plus 1, because 0 means no selection in a combo box.
        row->instrumentBox.setSelectedId (categoryIndex ("Teclado") + 1, juce::sendNotificationSync);
        EXPECT_EQ (screen.editedSong.tracks[0].instrument, "Teclado");
        EXPECT_EQ (screen.editedSong.tracks[0].name, c.renamed ? juce::String ("TECLADO") : juce::String (c.name));
        // This reads the same row again after the change, so the test relies on the change
        // updating the row in place and not replacing it.
        EXPECT_EQ (row->nameEditor.getText(), c.renamed ? juce::String ("TECLADO") : juce::String (c.name));
    }

    // Up and down at the ends; a one-track song has both disabled.
    screen.editedSong.tracks = { track ("A", "Baixo", {}), track ("B", "Baixo", {}), track ("C", "Baixo", {}) };
    screen.rebuildRows();
    // The three tracks have no sub-tracks, so the first three rows are their track rows. A row of
    // another type would come out of the cast as a null pointer.
    std::vector<SongEditorScreen::TrackRow*> rows;

    for (auto& r : screen.rows)
        rows.push_back (dynamic_cast<SongEditorScreen::TrackRow*> (r.get()));

    EXPECT_FALSE (rows[0]->upButton.isEnabled());
    EXPECT_TRUE (rows[0]->downButton.isEnabled());
    EXPECT_TRUE (rows[1]->upButton.isEnabled());
    EXPECT_FALSE (rows[2]->downButton.isEnabled());
    rows[2]->moveBy (1); // beyond the end: nothing
    // A goes from place 0 to place 1, which makes B, A, C. The call before it went past the end
    // and must not have changed the order.
    rows[0]->moveBy (1);
    EXPECT_EQ (trackNames (screen.editedSong), juce::StringArray ({ "B", "A", "C" }));

    screen.editedSong.tracks = { track ("A", "Baixo", {}) };
    screen.rebuildRows();
    auto* single = findChild<SongEditorScreen::TrackRow> (screen.rowsContent);
    EXPECT_FALSE (single->upButton.isEnabled());
    EXPECT_FALSE (single->downButton.isEnabled());
}

TEST (TemplateTracks, SubRows)
{
    EditorFixture f;
    auto& screen = f.makeScreen();
    screen.openSong ({});
    const auto present = writeTestWav (f.temp / "baixo.wav", 0.2);
    auto withRegions = sub ("BAIXO", present.getFullPathName());
    withRegions.regions = { { "a", "A", 0.0, 1.0, 3.0f, 80.0 }, { "b", "B", 2.0, 3.0, 3.0f, 80.0 } };
    // One sub-track for each state a row can show: a file that exists, a file that is named but
    // was never written, and neither a name nor a file.
    screen.editedSong.tracks = { track ("BAIXO", "Baixo", { withRegions, sub ("TECLADO", (f.temp / "sumiu.wav").getFullPathName()), sub ("", "") }) };
    screen.rebuildRows();

    std::vector<SongEditorScreen::SubRow*> rows;

    // The list also holds the row of the track itself, which the cast leaves out, so that rows[0]
    // to rows[2] match sub-tracks 0 to 2.
    for (auto& r : screen.rows)
        if (auto* s = dynamic_cast<SongEditorScreen::SubRow*> (r.get()))
            rows.push_back (s);

    ASSERT_EQ (rows.size(), 3u);
    // The number appears only when there are regions, and the button then leaves the neutral
    // control colour.
    EXPECT_EQ (rows[0]->regionsButton.getLabel(), juce::String::fromUTF8 (u8"Regiões (2)"));
    EXPECT_EQ (rows[1]->regionsButton.getLabel(), juce::String::fromUTF8 (u8"Regiões"));
    EXPECT_EQ (rows[1]->regionsButton.getBaseColour(), Palette::control);
    EXPECT_NE (rows[0]->regionsButton.getBaseColour(), Palette::control);

    EXPECT_EQ (rows[0]->fileButton.getButtonText(), "baixo.wav");
    EXPECT_TRUE (rows[0]->editButton.isEnabled());
    EXPECT_EQ (rows[1]->fileButton.getButtonText(), "sumiu.wav");
    // Editing needs the audio, so the button is off while the file is missing. The file name stays
    // visible in red, which tells the user what to look for.
    EXPECT_FALSE (rows[1]->editButton.isEnabled());
    EXPECT_EQ (rows[1]->fileButton.findColour (juce::TextButton::textColourOffId), Palette::red.brighter (0.3f));
    EXPECT_EQ (rows[2]->fileButton.getButtonText(), "Escolher arquivo...");

    // A chosen file names an unnamed sub-track after itself, up to the last dot.
    for (auto [file, name] : { std::pair<const char*, const char*> { "kick.wav", "kick" }, { "bass.mix.wav", "bass.mix" } })
    {
        // The name is emptied before each file, because the rule is for unnamed sub-tracks and the
        // first round leaves "kick" behind. "bass.mix.wav" then shows that just the last extension
        // is cut off.
        screen.editedSong.tracks[0].subs[2].name = {};
        screen.applyChosenSubFile (0, 2, writeTestWav (f.temp / file, 0.1));
        EXPECT_EQ (screen.editedSong.tracks[0].subs[2].name, name);
    }

    // A folder, a missing file or stale indices change nothing.
    const auto before = screen.editedSong.tracks[0].subs[2].file;
    screen.applyChosenSubFile (0, 2, f.temp.folder);
    screen.applyChosenSubFile (0, 2, f.temp / "nada.wav");
    // The file is a real one here, so the index 9 is the only reason to refuse it.
    screen.applyChosenSubFile (0, 9, present);
    EXPECT_EQ (screen.editedSong.tracks[0].subs[2].file, before);
}

TEST (TemplateTracks, ChordsAndStudioGoThroughTheContext)
{
    EditorFixture f;
    juce::String passedTitle, passedKey;
    // The test plays the part of the chord editor: it keeps the callback and calls it later, as a
    // window does when the user is finished.
    std::function<void (std::vector<Marker>)> chordsDone;
    f.context.openChordEditor = [&] (const juce::String& title, const juce::String& key, const std::vector<Marker>&, std::function<void (std::vector<Marker>)> done)
    {
        passedTitle = title;
        passedKey = key;
        chordsDone = std::move (done);
    };

    std::function<void (const Song&)> studioDone;
    // Starts at -2, which is no index, so a call that is not made cannot pass for one with the
    // right numbers.
    int studioTrack = -2, studioSub = -2;
    f.context.openStudioWindow = [&] (const Song&, int t, std::function<void (const Song&)> done, int s)
    {
        studioTrack = t;
        studioSub = s;
        studioDone = std::move (done);
    };

    auto& screen = f.makeScreen();
    screen.openSong ({});
    // The false suppresses the change messages, so the screen was not told about either text.
    // openChords() has to read the fields themselves to pass "Am" on.
    screen.nameEditor.setText ("HINO", false);
    screen.keyField.setText ("Am", false);
    screen.editedSong.markers = { { "m1", "INTRO", 0.0, "", "", "" } };
    screen.openChords();
    EXPECT_EQ (passedKey, "Am"); // the key field, not the title
    ASSERT_TRUE (chordsDone != nullptr);
    // The reply also alters the text and the time of "m1" and brings a marker the song does not
    // have. Markers are matched by id, and the chords are taken over while the text stays "INTRO".
    chordsDone ({ { "m1", "OUTRO TEXTO", 9.0, "LETRA", "Am", "" }, { "x", "?", 0.0, "", "G", "" } });
    EXPECT_EQ (screen.editedSong.markers[0].chords, "Am");
    EXPECT_EQ (screen.editedSong.markers[0].text, "INTRO");
    EXPECT_EQ (screen.chordsButton.getButtonText(), juce::String::fromUTF8 (u8"Cifra ✓"));

    screen.editedSong.tracks = { track ("BAIXO", "Baixo", { sub ("BAIXO") }) };
    screen.recordTrack (0, 0);
    EXPECT_EQ (studioTrack, 0);
    EXPECT_EQ (studioSub, 0);
    ASSERT_TRUE (studioDone != nullptr);

    // The studio reports after each of its changes; every report is taken whole, and the
    // song is saved at the next tick.
    for (int i = 1; i <= 3; ++i)
    {
        // Each report is built on the song as the screen holds it now, so a dropped report would
        // be missing from the next one too. One sub-track plus three takes makes 4, and the tempo
        // ends at 90 + 3 = 93.
        Song edited = screen.editedSong;
        edited.tracks[0].subs.push_back (sub ("TAKE " + juce::String (i)));
        edited.bpm = 90.0 + i;
        studioDone (edited);
    }

    // A countdown of 1 means that the very next tick saves, instead of the fifteenth as after an
    // ordinary edit.
    EXPECT_EQ (screen.autoSaveCountdown, 1);
    EXPECT_EQ (screen.editedSong.tracks[0].subs.size(), 4u);
    EXPECT_EQ (screen.bpmField.getText(), "93");

    // The screen's own timer may tick while the rows rebuild; the save happens once either way.
    pumpFor (30);
    // If the screen's own timer has already saved, the countdown is at -1, which stands for no
    // pending save, and this extra call changes nothing.
    screen.timerCallback();
    EXPECT_EQ (screen.autoSaveCountdown, -1);
    EXPECT_EQ (screen.statusLabel.getText(), "Salvo automaticamente");
    EXPECT_EQ (f.jq (".songs[0].tracks[0].subs | map(.name) | join(\"|\")"), "BAIXO|TAKE 1|TAKE 2|TAKE 3");
    EXPECT_EQ (f.jq (".songs[0].bpm"), "93");

    // A report arriving after the editor has gone is dropped.
    f.screen = nullptr;
    // The screen is destroyed at this point, so the local reference to it must not be used any
    // more. The callback is still held here and has to notice by itself that its editor is gone.
    Song late;
    studioDone (late);
}

TEST (TemplateTracks, CompactionSummaryTexts)
{
    compact::Result r;
    r.converted = 10;
    r.failed = 2;
    r.bytesBefore = 500LL * 1048576;
    r.bytesAfter = 250LL * 1048576;
    // 500 MB down to 250 MB is 50% smaller, with 1048576 bytes to the MB. The other two arguments
    // say whether originals were to be deleted and how many were.
    EXPECT_EQ (compactionSummary (r, true, 10),
               "10 arquivo(s) compactado(s) (2 com erro, ficaram como estavam).\n\nAntes: 500.0 MB   ->   Depois: 250.0 MB  (50% menor)\n10 original(is) apagado(s) da pasta de VS.");

    r.failed = 0;
    r.bytesBefore = 0;
    // With 0 bytes before there is nothing to divide by, so the percentage is left out. Without
    // failures the part in brackets goes as well, and without deletion the last line says that the
    // originals were kept.
    EXPECT_EQ (compactionSummary (r, false, 0),
               "10 arquivo(s) compactado(s).\n\nAntes: 0.0 MB   ->   Depois: 250.0 MB\nOs originais foram mantidos.");
}

TEST (TemplateTracks, CompactionResultsAppliedToTheSong)
{
    EditorFixture f;
    auto& screen = f.makeScreen();
    auto song = EditorFixture::songWith ("HINO", {});
    // These files do not exist. applyCompaction() only takes over a finished result, so no
    // conversion runs and paths are enough.
    song.tracks = { track ("BAIXO", "Baixo", { sub ("A", "/vs/a.wav"), sub ("B", "/vs/b.wav"), sub ("C", "/vs/c.wav") }) };
    f.library.songs.push_back (song);
    screen.openSong (song.id);

    // A cancel after three files applies those three and reports them like a full run.
    compact::Result cancelled;
    cancelled.cancelled = true;
    cancelled.converted = 2;
    // Pairs each old path with its new one. C is not among them and must keep its old file, while
    // A and B change although the run was cancelled.
    cancelled.files = { { "/vs/a.wav", "/vs/Compactados/a.flac" }, { "/vs/b.wav", "/vs/Compactados/b.flac" } };
    screen.applyCompaction (cancelled, false);
    auto alert = waitForAlert();
    EXPECT_TRUE (alert.message.startsWith ("2 arquivo(s) compactado(s)."));
    closeAllAlerts();
    EXPECT_EQ (screen.editedSong.tracks[0].subs[0].file, "/vs/Compactados/a.flac");
    EXPECT_EQ (screen.editedSong.tracks[0].subs[2].file, "/vs/c.wav");
    // Read from the file on disk without any tick in between: the new paths are saved at once and
    // do not wait for the automatic save.
    EXPECT_EQ (f.jq (".songs[0].tracks[0].subs[1].file"), "/vs/Compactados/b.flac");

    // A result without a single converted file changes nothing in the song, and the message
    // depends on the reason: "Cancelado." after a cancel, otherwise the failure text.
    compact::Result nothing;
    nothing.cancelled = true;
    screen.applyCompaction (nothing, true);
    EXPECT_EQ (waitForAlert().message, "Cancelado.");
    closeAllAlerts();
    nothing.cancelled = false;
    screen.applyCompaction (nothing, true);
    EXPECT_EQ (waitForAlert().message, juce::String::fromUTF8 (u8"Não foi possível compactar os arquivos."));
}

TEST (TemplateTracks, CompactingConvertsOnceNamesFreshFilesAndTrashesOnlyUnusedOriginals)
{
    EditorFixture f;
    // Stereo with 24 bits, so that the probe at the end can tell whether the FLAC file kept both.
    const auto shared = writeTestWav (f.vsFolder.getChildFile ("a/baixo.wav"), 0.5, 2, 24);
    const auto second = writeTestWav (f.vsFolder.getChildFile ("b/baixo.wav"), 0.5);
    const auto usedElsewhere = writeTestWav (f.vsFolder.getChildFile ("c/voz.wav"), 0.5);
    // The four files differ in what may happen to them. Two belong to this song alone and lie in
    // the VS folder, one is also used by the other song, and one lies outside the folder. All are
    // converted, but only the first two may be trashed.
    const auto outside = writeTestWav (f.temp / "fora/guitarra.wav", 0.5);

    auto other = EditorFixture::songWith ("OUTRA", { usedElsewhere.getFullPathName() });
    auto song = EditorFixture::songWith ("HINO", {});
    song.tracks = { track ("BAIXO", "Baixo", { sub ("B1", shared.getFullPathName()), sub ("B2", shared.getFullPathName()), sub ("B3", second.getFullPathName()) }),
                    track ("VOZ", "Vozes", { sub ("V", usedElsewhere.getFullPathName()), sub ("G", outside.getFullPathName()) }) };
    f.library.songs = { other, song };
    auto& screen = f.makeScreen();
    screen.openSong (song.id);

    screen.compactButton.triggerClick();
    const auto question = waitForAlert();
    EXPECT_EQ (question.title, "Compactar VS");
    EXPECT_TRUE (question.message.startsWith (juce::String::fromUTF8 (u8"5 arquivo(s) de áudio, "))) << question.message; // two sub-tracks, one file: counted twice
    // The question is closed without a choice, and the compaction is started directly with its two
    // options.
    closeAllAlerts();

    // The first argument chooses MP3 instead of FLAC, the second asks for the originals to be
    // removed.
    screen.startCompaction (false, true);
    const auto summary = waitForCompactionMessage();
    // Five sub-tracks but four files: B1 and B2 share one, which is converted once and then
    // entered in both.
    EXPECT_TRUE (summary.message.startsWith ("4 arquivo(s) compactado(s).")) << summary.message;
    EXPECT_TRUE (summary.message.endsWith ("\n2 original(is) apagado(s) da pasta de VS.")) << summary.message;
    closeAllAlerts();

    const auto out = f.vsFolder.getChildFile ("Compactados").getChildFile (song.id);
    const auto subs = screen.editedSong.tracks[0].subs;
    EXPECT_EQ (subs[0].file, out.getChildFile ("baixo.flac").getFullPathName());
    EXPECT_EQ (subs[1].file, subs[0].file);
    // Both originals are called "baixo.wav" in different folders and end up in the same output
    // folder, so the second one gets a number instead of overwriting the first.
    EXPECT_EQ (subs[2].file, out.getChildFile ("baixo(2).flac").getFullPathName());
    EXPECT_EQ (probe (out.getChildFile ("baixo.flac"), "stream=channels,bits_per_raw_sample,codec_name"), "flac\n2\n24");

    // Trashed, not deleted: unused originals inside the VS folder; the rest stays.
    EXPECT_FALSE (shared.exists());
    EXPECT_FALSE (second.exists());
    EXPECT_TRUE (usedElsewhere.existsAsFile());
    EXPECT_TRUE (outside.existsAsFile());
    // The desktop trash lies under XDG_DATA_HOME, so the test needs this variable to be set. Just
    // one name is looked up, because two trashed files called "baixo.wav" cannot both keep it.
    const auto trash = juce::File (juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {})).getChildFile ("Trash/files");
    EXPECT_TRUE (trash.getChildFile ("baixo.wav").existsAsFile());
    // The song is number 1 in the library because the other one was put in first.
    EXPECT_EQ (f.jq (".songs[1].tracks[0].subs[2].file"), subs[2].file);
}

TEST (TemplateTracks, CompactingComparesFilesNotPathTexts)
{
    EditorFixture f;
    const auto vs = f.vsFolder.getChildFile ("VS");
    const auto baixo = writeTestWav (vs.getChildFile ("Baixo.wav"), 0.5);
    const auto teclado = writeTestWav (vs.getChildFile ("Teclado.wav"), 0.5);
    const auto guitarra = writeTestWav (f.vsFolder.getChildFile ("real/Guitarra.wav"), 0.5);
    const auto voz = writeTestWav (f.temp / "fora/Voz.wav", 0.5);
    const auto pandeiro = writeTestWav (vs.getChildFile ("Pandeiro.wav"), 0.5);
    const auto violao = writeTestWav (vs.getChildFile ("Violao.wav"), 0.5);
    const auto cavaco = writeTestWav (vs.getChildFile ("Cavaco.wav"), 0.5);
    const auto sanfona = writeTestWav (vs.getChildFile ("Sanfona.wav"), 0.5);
    // The folder has to exist for the path through "sub/.." below to lead anywhere on disk.
    vs.getChildFile ("sub").createDirectory();
    // The call is made on the target, and the argument is the link to create. This link and its
    // target both lie in the VS folder, so Guitarra is a true member of it. The next link lies
    // inside but leads to a file outside, which therefore must survive.
    ASSERT_TRUE (f.vsFolder.getChildFile ("real").createSymbolicLink (f.vsFolder.getChildFile ("link"), true));
    ASSERT_TRUE (voz.createSymbolicLink (vs.getChildFile ("Voz.wav"), true));

    // The same files written as the stored paths of an older library or a package may be: the
    // home folder as "~" (which the readers expand) and a trailing separator among them.
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    const auto fromHome = [&home] (const juce::File& file)
    { return "~/" + file.getRelativePathFrom (home); };
    // If the folder were not below the home folder, the relative path would climb out with ".."
    // and the "~" forms would no longer test what they should.
    ASSERT_TRUE (vs.isAChildOf (home));
    const juce::StringArray stored { vs.getFullPathName() + "//Baixo.wav", vs.getFullPathName() + "/sub/../Teclado.wav", f.vsFolder.getFullPathName() + "/link/Guitarra.wav", vs.getFullPathName() + "/Voz.wav", fromHome (pandeiro), violao.getFullPathName() + "/", cavaco.getFullPathName(), sanfona.getFullPathName() };
    // Another song names three of them, two in those forms: they must stay where they are.
    auto other = EditorFixture::songWith ("OUTRA", { baixo.getFullPathName(), fromHome (cavaco), sanfona.getFullPathName() + "/" });
    auto song = EditorFixture::songWith ("HINO", stored);
    // A ninth sub-track with the plain path of Baixo, while the first one writes the same file
    // with a doubled separator. Compared as texts they would be two files and give two outputs.
    song.tracks[0].subs.push_back (sub ("B2", baixo.getFullPathName()));
    f.library.songs = { other, song };
    // The songs pass through the library file first, so the odd spellings reach the compaction as
    // the loader delivers them.
    ASSERT_TRUE (f.library.save());
    f.library.load();
    auto& screen = f.makeScreen();
    screen.openSong (song.id);

    screen.startCompaction (false, true);
    const auto summary = waitForCompactionMessage().message;
    EXPECT_TRUE (summary.startsWith ("8 arquivo(s) compactado(s).")) << summary;
    // Of the eight originals, Baixo, Cavaco and Sanfona are used by the other song and Voz lies
    // outside the VS folder. That leaves Teclado, Guitarra, Pandeiro and Violao, hence 4.
    EXPECT_TRUE (summary.endsWith ("\n4 original(is) apagado(s) da pasta de VS.")) << summary;
    closeAllAlerts();

    // Every sub-track of the song names its new file, the doubled Baixo among them, once.
    const auto out = f.vsFolder.getChildFile ("Compactados").getChildFile (song.id);
    EXPECT_EQ (out.getNumberOfChildFiles (juce::File::findFiles), 8);

    // Nine sub-tracks, numbers 0 to 8, all have to point into the output folder, while the folder
    // itself holds eight files.
    for (int i = 0; i < 9; ++i)
        EXPECT_TRUE (f.jq (".songs[1].tracks[0].subs[" + juce::String (i) + "].file").startsWith (out.getFullPathName())) << i;

    EXPECT_EQ (f.jq (".songs[1].tracks[0].subs[0].file"), f.jq (".songs[1].tracks[0].subs[8].file"));

    // No file the library names went away, however it names it (the other song's Baixo, Cavaco
    // and Sanfona stay), and neither did the file outside the VS folder reached through a link
    // inside it. The rest went to the trash, those named through "~" or with a trailing
    // separator too.
    f.library.load();

    for (auto& s : f.library.songs)
        for (auto& t : s.tracks)
            for (auto& u : t.subs)
                EXPECT_TRUE (juce::File (u.file).existsAsFile()) << u.file;

    for (auto& kept : { baixo, voz, cavaco, sanfona })
        EXPECT_TRUE (kept.existsAsFile()) << kept.getFullPathName();

    for (auto& trashed : { teclado, guitarra, pandeiro, violao })
        EXPECT_FALSE (trashed.exists()) << trashed.getFullPathName();
}

TEST (TemplateTracks, CompactionDialogShowsTheDeleteTextOnce)
{
    EditorFixture f;
    auto song = EditorFixture::songWith ("HINO", { writeTestWav (f.vsFolder.getChildFile ("guia.wav"), 0.5).getFullPathName() });
    f.library.songs = { song };
    auto& screen = f.makeScreen();
    screen.openSong (song.id);
    screen.compactButton.triggerClick();
    ASSERT_TRUE (pumpUntil ([]
                            { return findOnDesktop<juce::AlertWindow>() != nullptr; }));
    // The live window is needed here and not just its texts, because the toggle inside it is
    // examined.
    auto* dialog = findOnDesktop<juce::AlertWindow>();
    ASSERT_EQ (dialog->getNumCustomComponents(), 1);
    auto* toggle = dynamic_cast<juce::ToggleButton*> (dialog->getCustomComponent (0));
    ASSERT_NE (toggle, nullptr);
    EXPECT_EQ (toggle->getButtonText(), juce::String::fromUTF8 (u8"Apagar os arquivos originais (só os que estão na pasta de VS do Trilhora)"));
    EXPECT_TRUE (toggle->getName().isEmpty()); // the window draws a custom component's name above it
}

TEST (TemplateTracks, CompactingToMp3AndTheFlacOnlySong)
{
    EditorFixture f;
    // The 48000 Hz are chosen to be found again in the MP3 file, which keeps the rate of its
    // source.
    const auto wav = writeTestWav (f.vsFolder.getChildFile ("guia.wav"), 1.0, 2, 16, 48000.0);
    auto song = EditorFixture::songWith ("HINO", { wav.getFullPathName() });
    f.library.songs = { song };
    auto& screen = f.makeScreen();
    screen.openSong (song.id);

    // MP3 output with the originals kept, so the WAV file must still be there at the end.
    screen.startCompaction (true, false);
    const auto summary = waitForCompactionMessage().message;
    EXPECT_TRUE (summary.endsWith ("\nOs originais foram mantidos.")) << summary;
    closeAllAlerts();
    const juce::File mp3 (screen.editedSong.tracks[0].subs[0].file);
    EXPECT_EQ (mp3.getFileName(), "guia.mp3");
    EXPECT_EQ (probe (mp3, "stream=sample_rate,bit_rate"), "48000\n320000");
    EXPECT_TRUE (wav.existsAsFile());

    // Only FLAC files: counted by the dialog, but the FLAC target collects nothing.
    const auto flac = f.vsFolder.getChildFile ("guia.flac");
    ASSERT_TRUE (writeFlacFile (f.engine.getFormatManager(), wav, flac));
    // The path is put directly into the edited song, so both the dialog and the compaction work on
    // what the editor holds.
    screen.editedSong.tracks[0].subs[0].file = flac.getFullPathName();
    screen.compactButton.triggerClick();
    EXPECT_TRUE (waitForAlert().message.startsWith ("1 arquivo(s)"));
    closeAllAlerts();
    // The song is already FLAC, so nothing is collected and the empty result leads to the same
    // message as a failed run.
    screen.startCompaction (false, false);
    EXPECT_EQ (waitForCompactionMessage().message, juce::String::fromUTF8 (u8"Não foi possível compactar os arquivos."));
}

TEST (TemplateTracks, ProgressTaskCancelHandsOverWhatWasDoneAndFreesItself)
{
    // There is no editor fixture in this test, so the look and feel for the progress window is set
    // up separately.
    ScopedLookAndFeel lookAndFeel;
    int delivered = -1;
    // Atomic because the task's thread writes it while the message thread polls it.
    std::atomic<int> done { 0 };

    // Created with new and not deleted here: the task frees itself after handing over its result,
    // so the pointer must not be used once that may have happened.
    auto* task = new ProgressTask<int> (
        "Compactando o VS...",
        [&done] (ProgressTask<int>& self)
        {
            // Ten "files"; the cancel is noticed between them.
            for (int i = 0; i < 10 && ! self.threadShouldExit(); ++i)
            {
                self.setProgress (i / 10.0);
                // The first three steps take a moment and the other seven 200 ms each. The count
                // of 3 is reached quickly, and about 1.4 seconds then remain to find the window
                // and cancel.
                juce::Thread::sleep (i < 3 ? 1 : 200);
                done = i + 1;
            }

            // The function returns normally after a cancel as well, so the finished part becomes
            // the result and is not thrown away.
            return done.load();
        },
        [&delivered] (int result)
        { delivered = result; });
    task->launchThread();
    ASSERT_TRUE (pumpUntil ([&done]
                            { return done >= 3; }));
    auto* window = findOnDesktop<juce::AlertWindow>();
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getName(), "Compactando o VS...");
    auto* cancel = findButton (*window, "Cancelar");
    ASSERT_NE (cancel, nullptr);
    cancel->triggerClick();

    // The starting value -1 means that nothing has been delivered yet, so any count from 0 up ends
    // the wait.
    ASSERT_TRUE (pumpUntil ([&delivered]
                            { return delivered >= 0; }));
    // At least 3 because that many were done before the click, and fewer than 10 because the
    // cancel stopped the loop before its end.
    EXPECT_GE (delivered, 3);
    EXPECT_LT (delivered, 10);
    pumpFor (50); // the posted message frees the task (the leak detector would tell otherwise)
}
