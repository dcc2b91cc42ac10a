/*
 * Makes the app's pictures, together with JSON states, MIDI files and a text of check results,
 * from a demo library and a main component that never goes on screen. generateSnapshots builds one
 * SnapshotRun, whose steps run in a fixed order over the same library, engine and main component.
 * Most steps work on the library's second song and build on what earlier ones left in it, such as
 * the solo tone, the markers and the chords. Names of files that could not be written gather in
 * one list, which is the result. The run pumps the message loop in places, so it belongs on the
 * message thread.
 */
#include "trilhora/app/Snapshots.h"
#include "common/input/Json.h"
#include "common/input/OwnerOnlySettings.h"

#include "common/platform/FrameworkTexts.h"
#include "common/platform/ScreenGrab.h"
#include "trilhora/app/ImageExport.h"
#include "trilhora/app/LiveRemoteStage.h"
#include "trilhora/app/MainComponent.h"
#include "trilhora/app/SettingsScreen.h"
#include "trilhora/app/TrilhoraApplication.h"
#include "trilhora/audio/AudioEngine.h"
#include "trilhora/audio/MidiPartFile.h"
#include "trilhora/audio/WaveformService.h"
#include "trilhora/cifras/PastedChart.h"
#include "trilhora/cifras/editor/CifraEditor.h"
#include "trilhora/cifras/editor/CifraPaste.h"
#include "trilhora/cifras/screens/CifraFullScreen.h"
#include "trilhora/cifras/screens/CifrasScreen.h"
#include "trilhora/editor/MarkerEditor.h"
#include "trilhora/editor/RegionEditor.h"
#include "trilhora/editor/SongEditorScreen.h"
#include "trilhora/library/CatalogPanel.h"
#include "trilhora/live/LiveScreen.h"
#include "trilhora/live/LyricsView.h"
#include "trilhora/phone/RemoteDialog.h"
#include "trilhora/selftest/DemoAudio.h"
#include "trilhora/selftest/DemoDevice.h"
#include "trilhora/selftest/DemoLibrary.h"
#include "trilhora/selftest/SelfTestFolder.h"
#include "trilhora/studio/EffectsPanel.h"
#include "trilhora/studio/RecordStudio.h"
#include "trilhora/studio/midi/DrumEditor.h"
#include "trilhora/update/UpdateCheck.h"

#include <cstdlib>

namespace tra
{

// Keyed by song id, so of two songs with the same id the later one's length is kept.
DurationMap recordDurations (const Library& library)
{
    DurationMap durations;

    for (const auto& song : library.songs)
        durations[song.id] = song.durationSec;

    return durations;
}

// A song the map does not know gets length 0.0 instead of keeping its own, so the map has to be
// taken after the last song is added.
void restoreDemoDurations (Library& library, const DurationMap& durations)
{
    for (auto& song : library.songs)
    {
        const auto found = durations.find (song.id);
        song.durationSec = found != durations.end() ? found->second : 0.0;
    }
}

// Both prefixes are five characters wide, which lines the texts up. No line break is added: the
// caller's text brings its own.
juce::String checkLine (bool ok, const juce::String& text)
{
    return (ok ? "OK   " : "FAIL ") + text;
}

// Written as x, y, width, height: a 300 by 200 rectangle at (10, 20) gives "10 20 300 200".
juce::String rectangleText (juce::Rectangle<int> r)
{
    return juce::String (r.getX()) + " " + juce::String (r.getY()) + " " + juce::String (r.getWidth()) + " " + juce::String (r.getHeight());
}

bool appendTextCrLf (const juce::File& file, const juce::String& text)
{
    // The file is read whole and written again, so old and new text both pass through
    // writeTextCrLf. A file that does not exist reads as empty, and the first call then creates
    // it.
    const auto existing = file.existsAsFile() ? file.loadFileAsString() : juce::String();
    return writeTextCrLf (file, existing + text);
}

namespace
{
// For literals with accents: juce::String's own const char* constructor expects plain ASCII and
// would not read them as UTF-8.
juce::String utf8 (const char* text)
{
    return juce::String::fromUTF8 (text);
}

/** A file of the user's home as a store picture shows it: under the demo user's home. */
juce::String shownInDemoHome (const juce::File& file)
{
    // With the home at /home/x, the file /home/x/a/b.wav becomes the demo home followed by
    // /a/b.wav. A file outside the home keeps its full path.
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    return file.isAChildOf (home) ? juce::String (demo::shownHome) + "/" + file.getRelativePathFrom (home).replaceCharacter ('\\', '/')
                                  : file.getFullPathName();
}

/** Scrolls a multi-line field on to the next line start when its top line is cut: the lines
    begin at the field's top indent, so the view then starts exactly at one. */
void showWholeTopLine (juce::TextEditor& field)
{
    // TextEditor does not hand out its viewport, so it is looked for among the child components.
    for (auto* child : field.getChildren())
    {
        if (auto* viewport = dynamic_cast<juce::Viewport*> (child))
        {
            const auto line = field.getFont().getHeight();
            const auto indent = field.getTopIndent();
            const auto y = viewport->getViewPositionY();

            // With indent 4, line height 20 and the view at 50, (50 - 4) / 20 = 2.3 rounds up to
            // 3, and the view moves to 4 + 60 = 64. A view already at a line start, such as 44,
            // stays there, and one at or above the indent is not touched. The sum holds while the
            // lines share the field's current font height.
            if (line > 0.0f && y > indent)
                viewport->setViewPosition (viewport->getViewPositionX(), indent + (int) (std::ceil ((float) (y - indent) / line) * line));
        }
    }
}

/** One run: the output folder, the files still missing, the check lines and what the steps share. */
class SnapshotRun
{
public:
    // Application, library and engine are kept as references and must outlive the run; the folder
    // is a copy.
    SnapshotRun (TrilhoraApplication& application, const juce::File& outputFolder) :
        app (application), library (application.library), engine (application.engine), folder (outputFolder)
    {
    }

    juce::StringArray run();

private:
    // Files and checks
    void note (bool written, const juce::String& name)
    {
        // A failed write does not stop the run: the name is remembered and the next picture is
        // tried.
        if (! written)
            missing.add (name);
    }

    // Needs main, so setUp() has to come first. These pictures follow the application's
    // snapshotScale, while single components are drawn at 1.0.
    void mainShot (const juce::String& name) { note (renderComponentToPng (*main, folder.getChildFile (name), app.snapshotScale), name); }

    bool componentShot (juce::Component& component, const juce::String& name)
    {
        return renderComponentToPng (component, folder.getChildFile (name), 1.0f);
    }

    void shot (juce::Component& component, const juce::String& name) { note (componentShot (component, name), name); }

    // Lines gather in memory until a step writes them out. Nothing separates them here, so each
    // text ends with its own line break.
    void check (bool ok, const char* text) { checks << checkLine (ok, utf8 (text)); }

    void writeJson (const juce::var& document, const juce::String& name)
    {
        note (writeTextCrLf (folder.getChildFile (name), juce::JSON::toString (document, false)), name);
    }

    // Adds to the file that remoteChecks() starts afresh; a call before that step would be
    // overwritten by it.
    void appendChecks (const juce::String& text) { note (appendTextCrLf (folder.getChildFile ("remote-checks.txt"), text), "remote-checks.txt"); }

    // The song most steps share. It is a reference into the library's vector, so changes stay for
    // later steps, and adding songs would leave a held reference dangling.
    Song& song() { return library.songs[1]; }

    // The peaks come back by value from this call, so a picture taken next has no background work
    // to wait for.
    WaveformOverview overviewOf (const juce::StringArray& files)
    {
        return WaveformService::computePeaks (engine.getFormatManager(), files, []
                                              { return false; });
    }

    // Engine and waveform are put at the same 21 seconds by hand, so the drawn position agrees
    // with the engine's.
    void showStageWaveform (const WaveformOverview& overview)
    {
        auto& live = main->getLiveScreen();
        live.waveform.setPeaks (overview);
        engine.seek (21.0);
        live.waveform.setPosition (21.0, engine.getLength());
    }

    void openFirstShow()
    {
        // The live screen is shown even when the library has no shows; it then just has none
        // opened.
        main->showScreen (MainComponent::liveIndex);

        if (! library.shows.empty())
            main->getLiveScreen().openShow (library.shows[0].id, 1);
    }

    // The steps
    void setUp();
    void stageAndLibrary();
    void remoteChecks();
    void lyricsMonitor();
    void chordEditors();
    void markerEditorChecks();
    void phoneRemoteAndCatalogue();
    void recordingStudio();
    void midiParts();
    void screens();

    // No parent lays the studio out, and a component starts with no size, so it gets one here
    // before anything is drawn.
    std::unique_ptr<RecordStudio> makeStudio (const Song& copy, int trackIndex, std::function<void (const Song&)> onChanged)
    {
        auto studio = std::make_unique<RecordStudio> (main->getContext(), copy, trackIndex, std::move (onChanged));
        studio->setSize (1280, 780);
        return studio;
    }

    // Both MIDI pictures for track 0 of the given song: the studio, then its note editor.
    // lowestNote is the lowest key that gets selected in the editor; 0 lets through all keys.
    void midiStudio (const Song& copy, const char* studioShot, const char* editorShot, int editorHeight, int lowestNote);

    TrilhoraApplication& app;
    Library& library;
    AudioEngine& engine;
    juce::File folder;
    // What run() returns: the names of the files that could not be written.
    juce::StringArray missing;
    // Check lines not yet in the file. A step that writes them clears this, or the next write
    // would repeat them.
    juce::String checks;

    // soloTone is written in stageAndLibrary(), used by the marker, studio and region pictures,
    // and deleted in screens().
    juce::File privateFolder, soloTone;
    DurationMap durations;
    // Holds a pointer to main's live screen, so it must be gone before main is.
    std::unique_ptr<LiveRemoteStage> remoteStage;
    std::unique_ptr<MainComponent> main;
};

// The order matters: setUp() makes main, stageAndLibrary() writes the solo tone and adds the
// markers, lyricsMonitor() fills those markers with lyrics and chords for the editors, and
// screens() deletes the tone, so it comes last.
juce::StringArray SnapshotRun::run()
{
    setUp();
    stageAndLibrary();
    remoteChecks();
    lyricsMonitor();
    chordEditors();
    markerEditorChecks();
    phoneRemoteAndCatalogue();
    recordingStudio();
    midiParts();
    screens();

    // The screens go first, since their library file and tones live in the folder that may be
    // removed next.
    main = nullptr;
    durations.clear();

    // A fresh folder made in place of an unusable fixed one is never found again: not kept.
    if (privateFolder.isDirectory() && ! demo::isFixedPrivateFolder (privateFolder))
        removeSelfTestFolder (privateFolder);

    return missing;
}

//==============================================================================
void SnapshotRun::setUp()
{
    // 1-3: the library's file, if any screen saves, is the run's own; the demo songs get tones.
    privateFolder = demo::privateTempFolder();
    // The hosted drum machine's first start writes its settings, factory presets and audio
    // folder into the run's folder, never the user's; for the rest of the process, which quits
    // after the run (the plug-in may still save when the engine lets it go).
    const auto drumMachineHome = privateFolder.getChildFile ("groovana-home");
    drumMachineHome.createDirectory();
    ::setenv (DrumMachineHomeOverride::variable, drumMachineHome.getFullPathName().toRawUTF8(), 1);
    library.setFile (privateFolder.getChildFile (demo::libraryFileName));
    demo::createDemoLibrary (library);

    for (auto& s : library.songs)
        s.producer = demo::producer();

    // What assignDemoTones hands back is counted as missing files, so a tone that fails shows up
    // in the run's result.
    for (const auto& tone : demo::assignDemoTones (library, privateFolder.getChildFile (demo::toneFolderName)))
        missing.add (tone);

    // Taken before any show is opened, so stageAndLibrary() can put these lengths back afterwards.
    durations = recordDurations (library);
    soloTone = privateFolder.getChildFile (demo::soloToneName);

    // 4: the main component, never on screen, with the demo library as built. Its settings
    // screen lists the run's own audio interface, which the settings picture shows.
    demo::addDemoDeviceType (engine.getDeviceManager());
    main = std::make_unique<MainComponent> (library, engine, app.properties);
    // Both flags are set before enterApp(), which thus runs with them in place.
    main->snapshotMode = true;
    main->phoneRemoteAllowed = false;
    main->setSize (MainComponent::defaultWidth, MainComponent::defaultHeight);
    main->enterApp();
}

void SnapshotRun::stageAndLibrary()
{
    // 5-7
    openFirstShow();
    // Comes after the show is opened and before the refresh, so the screen is drawn from the
    // recorded lengths.
    restoreDemoDurations (library, durations);
    main->getLiveScreen().refresh();

    // Files of all sub-tracks of the song together, so the first picture's waveform is that of the
    // whole mix.
    juce::StringArray files;
    for (const auto& track : song().tracks)
        for (const auto& sub : track.subs)
            files.add (sub.file);

    showStageWaveform (overviewOf (files));
    mainShot ("02-palco.png");
    main->showScreen (MainComponent::libraryIndex);
    mainShot ("03-meus-vs.png");

    // 8: the solo tone, the guitar's sub-tracks open, its regions and the markers.
    if (! demo::writeToneComplete (soloTone, demo::toneSeconds, demo::soloFrequency))
        missing.add (soloTone.getFullPathName());

    // Track 2, sub-track 1 is the pair that the recording studio and the region editor open later,
    // so the tone and regions given here are what those pictures show.
    auto& guitar = song().tracks[2];
    guitar.expanded = true;
    auto& solo = guitar.subs[1];
    solo.file = soloTone.getFullPathName();
    solo.mute = false;
    solo.regions = demo::soloRegions();

    // Appended behind the markers the song already has; later steps address markers by their index
    // in this order.
    for (auto& marker : demo::plainMarkers())
        song().markers.push_back (marker);

    // 9
    openFirstShow();
    // Opened again after the changes to the song, this time with the waveform of the solo tone
    // alone.
    showStageWaveform (overviewOf ({ soloTone.getFullPathName() }));
    mainShot ("02b-palco-subfaixas.png");
}

void SnapshotRun::remoteChecks()
{
    auto& live = main->getLiveScreen();
    // Written before the first command, so the file holds the mix as the demo has it.
    writeJson (live.getControlState(), "remote-state.json");

    // The commands take the route of JSON text through the parser to applyRemoteCommand. The
    // checks read song and engine straight after each call, without running the message loop, so a
    // command has to act at once to pass.
    const auto send = [&live] (const char* json)
    { live.applyRemoteCommand (common::parseJson (json)); };

    // 11.1-11.3
    const auto firstVolume = song().tracks[0].volume;
    send (R"({"c":"vol","t":0,"v":0.5})");
    // Compared with a tolerance because the value travels as text and double into a float, where a
    // number such as 0.7 has no exact form.
    check (std::abs (song().tracks[0].volume - 0.5f) < 0.001f, "volume da faixa pelo celular\n");
    send (R"({"c":"mute","t":1,"on":true})");
    check (song().tracks[1].mute, "mute pelo celular\n");
    send (R"({"c":"master","v":0.7})");
    check (std::abs (engine.getMasterGain() - 0.7f) < 0.001f, "volume do PA pelo celular\n");

    // 11.4: the click changes, then goes back to where it was.
    const auto clickWasOn = engine.isClickEnabled();
    // Toggled relative to the present state, so the check means something either way: with the
    // click on, "off" is sent, the check expects off, and "on" follows.
    send (clickWasOn ? R"({"c":"click","on":false})" : R"({"c":"click","on":true})");
    check (engine.isClickEnabled() != clickWasOn, "liga/desliga click pelo celular\n");
    send (clickWasOn ? R"({"c":"click","on":true})" : R"({"c":"click","on":false})");

    // 11.5-11.7
    const auto state = live.getControlState();
    // getArray() gives null when the property is absent or not an array; the checks then fail
    // instead of crashing.
    const auto* tracks = state["tracks"].getArray();
    // isBool() is tested as well, because a missing property would read as false without telling
    // the two cases apart.
    check (state["dirty"].isBool() && (bool) state["dirty"], "mix alterado aparece como nao salvo\n");
    check (tracks != nullptr && tracks->size() == (int) song().tracks.size(), "faixas enviadas ao celular\n");
    const auto* subs = tracks != nullptr && ! tracks->isEmpty() ? tracks->getReference (0)["subs"].getArray() : nullptr;
    check (subs != nullptr && subs->size() == (int) song().tracks[0].subs.size(), "sub-faixas enviadas ao celular\n");

    // 11.8-11.9 on the first track's second sub-track.
    const auto subVolume = song().tracks[0].subs[1].volume;
    const auto subMonitor = song().tracks[0].subs[1].monitor;
    send (R"({"c":"subVol","t":0,"s":1,"v":0.3})");
    send (R"({"c":"subMute","t":0,"s":1,"on":true})");
    // Names sub-track 9, while the check below looks at sub-track 1: that one must have its new
    // volume and mute, and its monitor mark must be unchanged, as no command so far named it.
    send (R"({"c":"subSolo","t":0,"s":9,"on":true})");
    {
        const auto& sub = song().tracks[0].subs[1];
        check (std::abs (sub.volume - 0.3f) < 0.001f && sub.mute && sub.monitor == subMonitor, "volume e mute da sub-faixa pelo celular\n");
    }
    send (subMonitor ? R"({"c":"subMon","t":0,"s":1,"on":false})" : R"({"c":"subMon","t":0,"s":1,"on":true})");
    check (song().tracks[0].subs[1].monitor != subMonitor, "marcacao F (so no fone) pelo celular\n");

    // The song as it was, the master at full.
    auto& sub = song().tracks[0].subs[1];
    // Volume and monitor mark go back to the remembered values, the mutes to plain false. Later
    // pictures show this same song, so what the checks changed must not stay in it.
    sub.volume = subVolume;
    sub.monitor = subMonitor;
    sub.mute = false;
    song().tracks[0].volume = firstVolume;
    song().tracks[1].mute = false;
    send (R"({"c":"master","v":1.0})");

    // 12
    note (writeTextCrLf (folder.getChildFile ("remote-checks.txt"), checks), "remote-checks.txt");
    checks.clear();
}

void SnapshotRun::lyricsMonitor()
{
    // 13: notes, lyrics in the markers, chords, the show's texts.
    auto& s = song();
    s.notes = demo::songNotes();
    s.lyrics.clear();
    const auto& table = demo::markerTable();

    // Runs to the shorter of the two lists: with eight markers and six table rows, the last two
    // markers keep their lyrics.
    for (size_t i = 0; i < s.markers.size() && i < table.size(); ++i)
        s.markers[i].lyrics = utf8 (table[i].lyrics);

    // Index 5 is the highest one used, so six markers are needed; with fewer, no chords are set at
    // all.
    if (s.markers.size() > 5)
    {
        s.markers[1].chords = utf8 (table[1].chords);
        s.markers[5].chords = utf8 (table[5].chords);
        s.markers[0].partChords = demo::firstPartChords();
        s.markers[3].partChords = demo::fourthPartChords();
    }

    // Places the engine before the band state is read below.
    engine.seek (36.0);

    if (! library.shows.empty())
    {
        library.shows[0].notices = demo::showNotices();
        library.shows[0].thanks = demo::showThanks();
    }

    // 14
    auto& live = main->getLiveScreen();
    writeJson (live.getBandState(), "band-state.json");

    auto* settings = app.properties.getUserSettings();
    const juce::var noMessages { juce::Array<juce::var>() };

    // 15: the parts without chords (the chords have a picture of their own), the setting put back.
    {
        LyricsView view (settings);
        view.setSize (1600, 900);
        view.setState (live.getBandState(), noMessages);
        // Read before it is changed, since the view works on the user's settings and the choice
        // has to go back in at the end.
        const auto chordsWereShown = view.areChordsShown();
        view.setShowChords (false);
        // The picture follows at once with no message loop in between, so the scroll is brought to
        // its place by hand.
        view.settleScroll();
        shot (view, "08a-letra-partes.png");

        juce::Array<juce::var> messages;
        messages.add (demo::bandMessage());
        // The same view again, now with one message, so the two pictures differ in that alone.
        view.setState (live.getBandState(), juce::var (messages));
        view.settleScroll();
        shot (view, "08-letra-monitor.png");
        view.setShowChords (chordsWereShown);
    }

    // 16: chords shown for the picture, the setting put back.
    {
        LyricsView view (settings);
        view.setSize (1600, 900);
        view.setState (live.getBandState(), noMessages);
        // The block above has put the choice back, so this reads the user's own value once more.
        const auto chordsWereShown = view.areChordsShown();
        view.setShowChords (true);
        view.settleScroll();
        shot (view, "08b-letra-cifra.png");
        view.setShowChords (chordsWereShown);
    }
}

void SnapshotRun::chordEditors()
{
    // 17
    {
        CifraEditor editor ("E", song().markers, {});
        editor.setSize (1240, 860);
        editor.typeAt (3, 2, demo::typedChord());
        shot (editor, "09b-cifra.png");
        // Goes on in the same editor, so the chord typed for the first picture is in the second
        // one too, transposed.
        editor.transposeBy (3);
        shot (editor, "09c-cifra-transposta.png");
    }

    // 18
    auto markers = song().markers;

    // Only the local copy loses its chords, so the paste starts from bare parts while the song
    // keeps its chords for later steps.
    for (auto& m : markers)
    {
        m.chords.clear();
        m.partChords.clear();
    }

    CifraPaste paste ("E", markers, {});
    paste.setSize (1100, 780);
    // The text is set without a change message, so the analysis is started by hand on the next
    // line.
    paste.textBox.setText (demo::pastedChartText(), false);
    paste.analyse();
    shot (paste, "09d-colar-cifra.png");
}

void SnapshotRun::markerEditorChecks()
{
    // 19
    auto copy = song();
    copy.lyrics = demo::fullLyrics();

    // Emptied in the copy, so that the text found there after attaching can only come from the
    // attach step.
    if (copy.markers.size() > 1)
        copy.markers[1].lyrics.clear();

    MarkerEditor editor (main->getContext(), copy, overviewOf ({ soloTone.getFullPathName() }), {}, {});
    editor.setSize (1320, 800);

    // Turns an index into the marker's id, which is what the editor selects by. An index out of
    // range leaves the selection as it was.
    const auto selectMarkerAt = [&editor] (int index)
    {
        if (index >= 0 && index < (int) editor.markers.size())
            editor.selectMarker (editor.markers[(size_t) index].id);
    };

    const auto lyrics = editor.fullLyrics.getText();
    check (lyrics.contains (utf8 (u8"VOCÊ CHEGAR")), "letra completa aparece em MAIUSCULAS (com acento)\n");

    const auto verse = utf8 (u8"NA NOITE CLARA EU VI VOCÊ CHEGAR\nCOM AS ESTRELAS A BRILHAR");
    // The text is searched in capitals because the editor shows it so. If the verse is not found,
    // p is -1, nothing is attached and the first check below fails on p >= 0.
    const auto p = lyrics.indexOf (verse);
    selectMarkerAt (1);
    editor.fullLyrics.setHighlightedRegion ({ p, p + verse.length() });

    // An empty selection would only ask the user to select (a message box nobody answers here).
    if (p >= 0)
        editor.attachSelectedLyrics();

    check (p >= 0 && editor.markers.size() > 1 && editor.markers[1].lyrics == verse, "atrelar selecao: trecho vai para a marcacao escolhida\n");
    // Marker 1 was selected before, so attaching must have moved the selection on to marker 2.
    check (editor.markers.size() > 2 && editor.selectedId == editor.markers[2].id, "atrelar selecao: passa para a proxima marcacao\n");
    appendChecks (checks);
    checks.clear();

    const auto chorus = utf8 (u8"NOITE DE ESTRELAS, VEM ILUMINAR");
    const auto q = lyrics.indexOf (chorus);
    selectMarkerAt (5);
    // Reaches 60 characters past the chorus, into the text that follows: with q at 100 and the 31
    // characters of the chorus, the selection runs from 100 to 191.
    editor.fullLyrics.setHighlightedRegion ({ q, q + chorus.length() + 60 });
    // Selecting may scroll the field to a place that cuts its top line, so this comes after it.
    showWholeTopLine (editor.fullLyrics);
    shot (editor, "09-marcacoes-e-letra.png");
}

void SnapshotRun::phoneRemoteAndCatalogue()
{
    // 20: the remote's settings as they are, no saved messages for the pictures.
    auto* settings = app.properties.getUserSettings();
    const char* keys[] = { RemoteControl::keyEnabled, RemoteControl::keyPort, RemoteControl::keyMessages };
    std::map<juce::String, juce::String> remembered;

    if (settings != nullptr)
    {
        // A key that is absent is remembered as an empty text, which tells the restoring loop to
        // remove it.
        for (auto* key : keys)
            remembered[key] = settings->getValue (key);

        // Set before the RemoteControl is made, so it starts from an empty list of messages.
        settings->setValue (RemoteControl::keyMessages, "[]");
    }

    // 21-23
    remoteStage = std::make_unique<LiveRemoteStage> (&main->getLiveScreen());
    auto remote = std::make_unique<RemoteControl> (&library, settings, remoteStage.get());
    remote->setEnabled (true);

    {
        auto dialog = std::make_unique<RemoteDialog> (*remote);
        shot (*dialog, "07-celular-qrcode.png");

        // Calls the handler of the first text button whose caption matches, with no mouse event.
        // The search ends right there, which also keeps it from walking on through children the
        // handler may have changed. If no caption matches, nothing happens and the next picture
        // shows the same page.
        const auto clickButton = [&dialog] (const std::function<bool (const juce::String&)>& matches)
        {
            for (auto* child : dialog->getChildren())
                if (auto* button = dynamic_cast<juce::TextButton*> (child); button != nullptr && matches (button->getButtonText()))
                {
                    if (button->onClick)
                        button->onClick();
                    return;
                }
        };

        clickButton ([] (const juce::String& text)
                     { return text.contains (utf8 (u8"Músicos")); });
        shot (*dialog, "07b-banda-qrcode.png");

        // Added before the messages page is opened, so the page is built with them.
        for (const auto& message : demo::remoteMessages())
            remote->addMessage (message.text, message.from);

        clickButton ([] (const juce::String& text)
                     { return text.startsWith ("Recados"); });
        shot (*dialog, "07c-recados.png");
    }

    // Turned off before the keys are restored, so whatever this call stores is overwritten by the
    // user's own values.
    remote->setEnabled (false);

    // 24: the three keys back in this order; a key that was absent goes again.
    if (settings != nullptr)
    {
        for (auto* key : { RemoteControl::keyMessages, RemoteControl::keyEnabled, RemoteControl::keyPort })
        {
            // Since empty stands for absent, a key the user had stored as an empty text is removed
            // as well.
            if (remembered[key].isNotEmpty())
                settings->setValue (key, remembered[key]);
            else
                settings->removeValue (key);
        }

        common::saveSettingsOwnerOnly (*settings);
    }

    // 25
    {
        CatalogPanel panel (main->getContext());
        // Without a site address of its own the catalogue shows the demo's default one.
        const auto site = update::downloadSiteUrl();
        panel.setItems (demo::catalogItems (site.isNotEmpty() ? site : demo::defaultSiteAddress()));
        panel.setSize (980, 640);
        shot (panel, "07d-catalogo.png");
    }

    // The remote goes first, as it still points at the stage.
    remote = nullptr;
    remoteStage = nullptr;

    // 26
    MarkerEditor editor (main->getContext(), song(), overviewOf ({ soloTone.getFullPathName() }), {}, {});
    editor.setSize (1180, 680);
    shot (editor, "02c-marcacoes.png");
}

/** The studio as it is once it has drawn its state: its first tick (time, bar, status) and the
    waveforms it reads in the background (the mix, and the chosen sub-track's audio), for at
    most five seconds with the message loop running. */
void settleStudio (RecordStudio& studio)
{
    studio.tick();
    const auto& timeline = studio.getTimeline();
    // Recorded audio is waited for only with a sub-track chosen and an item other than the drum
    // machine's track; otherwise the mix alone decides.
    const auto wantsAudio = studio.currentSub() != nullptr && studio.getCurrentItemId() != groovanaTrackId;
    // Peaks that are null and peaks that are empty both count as not there yet.
    const auto drawn = [] (const PeakList& peaks)
    { return peaks != nullptr && ! peaks->empty(); };
    const auto end = juce::Time::getMillisecondCounter() + 5000;

    // Goes on while the mix, or the recording if one is wanted, is still undrawn. The dispatch
    // loop lets messages through in slices of 10 ms. When the time is up, the picture is taken as
    // things stand.
    while ((! drawn (timeline.getMixPeaks()) || (wantsAudio && ! drawn (timeline.getRecordingPeaks()))) && juce::Time::getMillisecondCounter() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

    studio.tick();
}

/** The studio with its hosted instrument's window over it, as the user sees the two: the
    window's pixels as the screen shows them (the plug-in draws its editor itself), scaled to
    sit inside the studio below its title. Only the studio when the screen cannot be read. */
juce::Image studioWithInstrumentWindow (RecordStudio& studio, juce::Rectangle<int> window)
{
    auto picture = studio.createComponentSnapshot (studio.getLocalBounds(), true, 1.0f);
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (window);
    // The window is measured in logical units and the screen is grabbed in pixels. At scale 1.5 a
    // window 801 wide at x 100 covers 150 to 1351.5, and the container rounds this outwards to
    // 1202 pixels. With no display found, the scale is 1.
    const auto scale = display != nullptr ? display->scale : 1.0;
    const auto grabbed = common::grabScreenArea ((window.toDouble() * scale).getSmallestIntegerContainer());

    if (! grabbed.isValid())
        return picture;

    // A studio of 1280 by 780 leaves 1200 by 670 at (40, 70). A larger window is shrunk into this
    // with its proportions kept; a smaller one is centred at its own size.
    const auto room = picture.getBounds().reduced (40).withTrimmedTop (30).toFloat();
    const auto placed = juce::RectanglePlacement (juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize)
                            .appliedTo (grabbed.getBounds().toFloat(), room);
    juce::Graphics g (picture);
    // The shadow is drawn first, 6 to the right and 8 down, so the window covers the rest of it.
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.fillRect (placed.translated (6.0f, 8.0f));
    // Images are drawn with the current opacity, so the shadow's half-transparent black has to be
    // undone first.
    g.setOpacity (1.0f);
    g.drawImage (grabbed, placed);
    return picture;
}

/** The studio's hosted-instrument window with its native frame; empty when none is open. */
juce::Rectangle<int> instrumentWindowBounds (RecordStudio& studio)
{
    auto* window = studio.getInstrumentWindow();

    if (window == nullptr)
        return {};

    auto bounds = window->getScreenBounds();

    // The component's bounds leave out the native frame, which is added when the system tells its
    // size. A window of 800 by 600 at (100, 100) with a 30 high title bar becomes 800 by 630 at
    // (100, 70).
    if (auto* peer = window->getPeer())
        if (const auto frame = peer->getFrameSizeIfPresent())
            bounds = frame->addedTo (bounds);

    return bounds;
}

void SnapshotRun::recordingStudio()
{
    // 27
    const Song copy = song();
    // Filled by the studio's change callback, which holds a reference to it, so it is declared
    // before the studio and outlives it. It has no markers until the callback has run.
    Song templateSong;
    auto studio = makeStudio (copy, 2, [&templateSong] (const Song& changed)
                              { templateSong = changed; });
    studio->selectSub (1);
    studio->addMarker (demo::studioMarkerSeconds, demo::studioMarkerText());
    studio->setSelection (demo::studioSelectionStart, demo::studioSelectionEnd);
    settleStudio (*studio);
    shot (*studio, "04c-gravar.png");

    // 28: only when the drum machine's window opened; its picture once it has drawn itself.
    if (studio->openInstrument() && studio->getInstrumentWindow() != nullptr)
    {
        // Waits the full three seconds with messages running, because there is no sign from the
        // plug-in that it has finished drawing.
        const auto end = juce::Time::getMillisecondCounter() + 3000;
        while (juce::Time::getMillisecondCounter() < end)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);

        // Measured after the wait, as the window may have changed its size while it opened.
        const auto window = instrumentWindowBounds (*studio);
        // Lets the studio take up the open window in its display before it is drawn.
        studio->tick();
        note (writePng (studioWithInstrumentWindow (*studio, window), folder.getChildFile ("04e-gravar-groovana.png")), "04e-gravar-groovana.png");
        // Written in this branch alone, so the file's presence tells that the instrument's window
        // did open.
        writeTextCrLf (folder.getChildFile ("groovana-janela-aberta.txt"), "aberta");

        const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (window);
        const auto usable = display != nullptr ? display->userArea : juce::Rectangle<int>();
        // All four edges have to lie inside: in a user area of 1920 by 1040, a window at y 60 and
        // 1000 high ends at 1060 and fails. Without a display the area is empty, so a real window
        // fails too.
        const auto fits = usable.getX() <= window.getX() && usable.getY() <= window.getY() && usable.getRight() >= window.getRight() && usable.getBottom() >= window.getBottom();
        appendChecks (checkLine (fits, "janela do Groovana cabe na tela (tela util " + rectangleText (usable) + ", janela " + rectangleText (window) + ")\n"));
    }

    // 29
    {
        EffectsPanel panel ("Voz principal", true, {});
        panel.setSize (1000, 760);
        shot (panel, "04d-efeitos.png");
    }

    // 30
    bool reached = false;

    // Both the text and the time, to within a hundredth of a second, must match. If the callback
    // never ran there are no markers, and the result stays false.
    for (const auto& marker : templateSong.markers)
        reached = reached || (marker.text == utf8 (u8"PREPARAÇÃO") && std::abs (marker.time - demo::studioMarkerSeconds) < 0.01);

    appendChecks (juce::String ("gravar: marcacao nova vai para o template = ") + (reached ? "OK" : "FALHOU") + "\n");
    studio = nullptr;
}

void SnapshotRun::midiStudio (const Song& copy, const char* studioShot, const char* editorShot, int editorHeight, int lowestNote)
{
    auto studio = makeStudio (copy, 0, [] (const Song&) {});
    // Sent synchronously, so the box's change handler has run before the studio is settled; an
    // asynchronous one would wait for the message loop.
    studio->getSubChooser().setSelectedId (RecordStudio::midiItemId, juce::sendNotificationSync);
    settleStudio (*studio);
    shot (*studio, studioShot);

    studio->openMidiEditor();

    // Drum part and keyboard part are both expected in a DrumEditor; if none is open, the editor's
    // picture is left out.
    if (auto* editor = dynamic_cast<DrumEditor*> (studio->getMidiEditor()))
    {
        editor->setSize (1240, editorHeight);
        // Takes notes that start from 20 up to but not including 22. With lowestNote 70, key 70 at
        // 21.0 is selected, while key 69 at 21.0 and key 70 at 22.0 are not.
        editor->selectWhere ([lowestNote] (const DrumEditor::Note& n)
                             { return n.start >= 20.0 && n.start < 22.0 && n.key >= lowestNote; });
        componentShot (*editor, editorShot);
    }
}

void SnapshotRun::midiParts()
{
    // 31-32
    {
        // A copy, so the MIDI part is not left in the song that later pictures show.
        auto copy = song();
        const auto file = folder.getChildFile ("bateria-demo.mid");
        // Written with the song's own tempo and metre before the studio is made, as the studio is
        // given just the path.
        note (writeMidiFile (demo::drumPart(), copy.bpm, copy.beatsPerBar, copy.beatUnit, file), "bateria-demo.mid");
        copy.tracks[0].midi = file.getFullPathName();
        midiStudio (copy, "04g-gravar-bateria-midi.png", "04h-editor-bateria.png", 680, 0);
    }

    // 33-34
    {
        auto copy = song();
        // The instrument is what sets this case apart from the drum part: same track, same steps,
        // but with a plug-in of its own.
        copy.tracks[0].plugin = demo::keyboardInstrumentPath();
        const auto file = folder.getChildFile ("teclado-demo.mid");
        note (writeMidiFile (demo::keyboardPart(), copy.bpm, copy.beatsPerBar, copy.beatUnit, file), "teclado-demo.mid");
        copy.tracks[0].midi = file.getFullPathName();
        midiStudio (copy, "04i-gravar-instrumento.png", "04j-piano-roll.png", 760, 70);
    }
}

void SnapshotRun::screens()
{
    // 35
    if (main->getContext().editSong)
        main->getContext().editSong (song().id);

    mainShot ("04-template.png");

    // 36: the region editor once its waveform is in (it loads on its own thread).
    auto& editorScreen = main->getEditorScreen();
    // The guitar's solo sub-track, with the regions given to it in stageAndLibrary().
    editorScreen.openRegionEditor (2, 1);
    auto& regions = editorScreen.regionEditor;

    // At most 250 rounds of 20 ms, five seconds in all. Plain sleeping is enough, as the loading
    // thread needs nothing from this one.
    for (int waited = 0; waited < 5000 && ! regions.thumbnail.isFullyLoaded(); waited += 20)
        juce::Thread::sleep (20);

    // The solo tone shown where a user keeps the song's files, not in the run's temporary folder.
    regions.fileLabel.setText (shownInDemoHome (getDefaultVsFolder().getChildFile (song().title).getChildFile (soloTone.getFileName())),
                               juce::dontSendNotification);
    // Laid out again by hand, since the label's text has just changed.
    regions.resized();
    regions.selectRegion (0);
    mainShot ("04b-regioes.png");
    regions.close();
    // The last use of the tone is over, and the editor that read it was closed just before.
    soloTone.deleteFile();

    // 37
    main->showScreen (MainComponent::showBuilderIndex);
    mainShot ("05-montar-show.png");

    // 38
    library.cifras = demo::charts (library.songs[0]);
    // The charts are in the library before the screen is shown, so it opens with them.
    main->showScreen (MainComponent::cifrasIndex);
    auto& cifras = main->getCifrasScreen();
    cifras.openChart (library.cifras[0].id);
    mainShot ("05b-cifras.png");
    cifras.setViewMode (true);
    mainShot ("05c-cifras-editar.png");
    cifras.setViewMode (false);

    // 39
    {
        CifraFullScreen full (library.cifras[0].title, "E", normaliseChartText (demo::fullScreenChartText (library.cifras[0].text)), app.properties.getUserSettings());
        full.setSize (1600, 900);
        shot (full, "05d-cifra-tela-cheia.png");
    }

    // 40: as a user with a four-output interface sees it, with the library where a user's is.
    // The run's own interface (it plays nothing) is closed again after the picture.
    auto& manager = engine.getDeviceManager();
    // False when the interface did not open; the settings picture is then still taken, and there
    // is no device to close at the end.
    const auto withDevice = demo::openDemoDevice (manager);
    // Change messages of the device manager normally wait for the message loop, which does not run
    // here.
    manager.dispatchPendingMessages();       // the device panel follows the device now
    applyOutputRouting (main->getContext()); // as a start with this interface routes it
    main->showScreen (MainComponent::settingsIndex);
    auto& settingsScreen = main->getSettingsScreen();
    settingsScreen.showLibraryPath (shownInDemoHome (defaultLibraryFile()));
    // Has to follow the dispatch above, as it works on the controls the panel has by then.
    common::translateDevicePanel (settingsScreen.getDeviceSelector()); // as on screen: "amostras"

    // The advice names the computer's own device types only.
    juce::StringArray ownTypes;

    // The demo interface's own type is left out, since no user's computer has it.
    for (auto* type : manager.getAvailableDeviceTypes())
        if (type->getTypeName() != juce::String::fromUTF8 (demo::deviceTypeName))
            ownTypes.add (type->getTypeName());

    settingsScreen.getRoutingHelpLabel().setText (SettingsScreen::routingHelpText (ownTypes), juce::dontSendNotification);
    mainShot ("06-configuracoes.png");

    if (withDevice)
        manager.closeAudioDevice();
}
} // namespace

// Blocks until the run is over; an empty result means that no noted file failed.
juce::StringArray generateSnapshots (TrilhoraApplication& app, const juce::File& folder)
{
    SnapshotRun run (app, folder);
    return run.run();
}

} // namespace tra
