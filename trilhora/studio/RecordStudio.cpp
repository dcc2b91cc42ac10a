/*
 * Runs the studio's life from opening to closing: it takes the engine over, refreshes the display
 * on a timer, and gives the engine back. openStudioWindow() builds a RecordStudio around a copy of
 * the song and puts it in a modal StudioWindow. The constructor remembers the engine's click and
 * count-in, then setUpEngine() loads the copy in studio mode, and tick() moves engine state to the
 * labels and timeline. Closing goes through finish() or through the title bar and the destructor.
 * Both paths meet in restoreEngine(), whose engineRestored flag lets its work happen once.
 */
#include "trilhora/studio/RecordStudio.h"

#include "trilhora/audio/AudioEngine.h"
#include "trilhora/model/Helpers.h"
#include "trilhora/model/Library.h"
#include "trilhora/studio/StudioTexts.h"
#include "trilhora/studio/midi/DrumEditor.h"
#include "trilhora/ui/Dialogs.h"
#include "trilhora/ui/Palette.h"
#include "trilhora/ui/SettingsKeys.h"

namespace tra
{

// The header declares this extern, which gives the const external linkage; a namespace-scope const
// would otherwise be private to its source file.
const juce::String groovanaTrackId ("#groovana");

RecordStudio::RecordStudio (AppContext& ctx, const Song& songToEdit, int index, SongCallback callback) :
    context (ctx),
    song (songToEdit),
    trackIndex (index),
    onSongChanged (std::move (callback)),
    homeButton (IconButton::previous, Palette::textMuted, juce::String::fromUTF8 (u8"Voltar ao início (Home)")),
    playButton (IconButton::play, Palette::green, juce::String::fromUTF8 (u8"Ouvir / pausar (barra de espaço)")),
    pauseButton (IconButton::pause, Palette::amber, juce::String::fromUTF8 (u8"Ouvir / pausar (barra de espaço)")),
    stopButton (IconButton::stop, Palette::textMuted, "Parar")
{
    // Preconditions that openStudioWindow() checks before it constructs the studio. track() and
    // getEngine() use the index and the pointer without a test of their own.
    jassert (context.engine != nullptr);
    jassert (trackIndex >= 0 && trackIndex < (int) song.tracks.size());
    auto& engine = getEngine();
    lastMix = song;

    // 1. children and their actions
    buildControls();

    // 2. the engine's click state as the stage left it
    savedClickEnabled = engine.isClickEnabled();
    // The three saved values have to be read before setUpEngine() below writes the studio's own
    // click and count-in, because restoreEngine() hands these back to the stage.
    savedClickGain = engine.getClickGain();
    savedCountInBars = engine.getCountInBars();

    // 3. title and key hint
    titleLabel.setText ("Gravar e editar: " + toUpperPortuguese (track().name), juce::dontSendNotification);

    // 4. inputs, boxes and settings
    inputChoices = buildInputChoices (engine.getActiveInputNames());

    // Item ids are the index plus one, since a ComboBox reserves id 0 for "nothing selected":
    // inputChoices[0] gets id 1.
    for (size_t i = 0; i < inputChoices.size(); ++i)
        inputBox.addItem (inputChoices[i].label, (int) i + 1);

    // Must come before setUpEngine(), which takes the click state, click level and count-in from
    // the controls rather than from the settings.
    readSettings();
    fillSubChooser();
    showTempo();

    // 5. the timeline's tempo and markers
    timeline.setTempo (song.bpm, song.beatsPerBar, song.clickOffsetMs / 1000.0);
    timeline.setMarkers (song.markers);

    // 6. versions list
    versionsList.setModel (this);
    versionsList.setRowHeight (28);
    versionsList.setColour (juce::ListBox::backgroundColourId, Palette::panel);

    // 7. the engine in studio mode with this song
    setUpEngine();

    // 8. latency
    updateLatencyLabel();

    // 9. the waveform service
    waveforms = std::make_unique<WaveformService> (engine.getFormatManager());

    // 10. data, controls and labels
    refreshTimelineData();
    refreshControls();
    refreshSelectionLabel();
    updateRecordButton();

    // 11. focus, size, timer
    setWantsKeyboardFocus (true);
    setSize (nominalWidth, nominalHeight);
    startTimer (timerMs);
}

// The order matters. The timer stops first so no tick meets a half-closed studio, and the alive
// flag drops so that posted peak results are ignored. The pool is then given up to 2000 ms to end
// its jobs before the waveform service goes.
RecordStudio::~RecordStudio()
{
    stopTimer();

    if (recording)
        stopRecording();

    stopEffectsPreview();
    alive->store (false);

    // After finish() the flag is already set and the clean-up has run. This branch serves a window
    // closed by its title bar.
    if (! engineRestored)
        deleteUnusedRecordings();

    restoreEngine();
    pool.removeAllJobs (true, poolStopTimeoutMs);
    waveforms.reset();
    versionsList.setModel (nullptr);
}

void RecordStudio::setUpEngine()
{
    auto& engine = getEngine();
    engine.pause();
    engine.setCueList (song.id, {});
    engine.setStudioMode (true);
    engine.setClickEnabled (clickToggle.getToggleState());
    engine.setClickGain ((float) clickSlider.getValue());
    // Item id 1, or 0 for no choice, means no count-in; from id 2 on the bars are the id less one,
    // so id 3 counts in 2 bars.
    engine.setCountInBars (countInBox.getSelectedId() >= 2 ? countInBox.getSelectedId() - 1 : 0);
    applyInput();
    // The engine takes the click offset in milliseconds, whereas the timeline was given seconds:
    // 250 here is 0.25 there.
    engine.setTempo (song.bpm, song.beatsPerBar, song.clickOffsetMs);
    engine.loadSong (song);
    engine.seek (0.0);
}

void RecordStudio::updateLatencyLabel()
{
    auto& engine = getEngine();
    auto* device = engine.getDeviceManager().getCurrentAudioDevice();
    const double ms = engine.getRoundTripLatencyMs();
    juce::String text;

    if (device != nullptr)
        text << device->getName() << "  |  ";

    text << "atraso da interface: " << juce::String (juce::roundToInt (ms))
         << juce::String::fromUTF8 (u8" ms (compensado na gravação)");
    latencyLabel.setText (text, juce::dontSendNotification);
}

//==============================================================================
void RecordStudio::finish()
{
    // With unsaved notes the editor puts its own question and nothing has been touched yet, so the
    // studio simply stays open.
    if (askAboutEditorChanges())
        return;

    if (recording)
        stopRecording();

    // Has to precede the deletion. During a preview the sub-track plays the preview file, so its
    // own take would look unused by the song and could be deleted.
    stopEffectsPreview();
    deleteUnusedRecordings();
    restoreEngine();

    handSongOn();

    if (auto* window = findParentComponentOfClass<juce::DialogWindow>())
        window->exitModalState (0);
}

void RecordStudio::deleteUnusedRecordings()
{
    // The library's copy may still name a take that this copy has replaced, so both are asked. For
    // a song the library does not hold, this copy alone decides.
    const Song* stored = context.library != nullptr ? context.library->findSong (song.id) : nullptr;

    auto usedBy = [] (const Song& s, const juce::String& file)
    {
        for (const auto& t : s.tracks)
        {
            if (t.midi == file)
                return true;

            for (const auto& sub : t.subs)
                if (sub.file == file)
                    return true;
        }

        return false;
    };

    // Being listed as a version does not protect a file: a take left only in the undo history is
    // deleted, while one named by a sub-track or as a MIDI part stays.
    for (const auto& file : recordedFiles)
        if (! usedBy (song, file) && (stored == nullptr || ! usedBy (*stored, file)))
            juce::File (file).deleteFile();
}

void RecordStudio::restoreEngine()
{
    if (engineRestored)
        return;

    // Set before the work starts, so a second call, such as the destructor's after finish(),
    // returns at once.
    engineRestored = true;
    closeMidiEditorWindow();
    closeInstrument();

    auto& engine = getEngine();
    engine.setClickAlone (false);
    engine.pause();

    if (engine.isRecording())
        engine.stopRecording();

    engine.setInputMonitor (false, 1.0f);
    engine.setStudioMode (false);
    engine.setClickEnabled (savedClickEnabled);
    engine.setClickGain (savedClickGain);
    engine.setCountInBars (juce::jmax (0, savedCountInBars));

    // The input channel is not among the saved values; it is read from the settings, with 0 when
    // there is no settings file and negative values raised to 0.
    const int channel = settings() != nullptr ? settings()->getIntValue (settingsKeys::recInputChannel, 0) : 0;
    engine.setRecordInputChannel (juce::jmax (0, channel));
    engine.seek (0.0);
}

//==============================================================================
void RecordStudio::tick()
{
    auto& engine = getEngine();
    const double p = engine.getPosition();
    const bool playing = engine.isPlaying();
    // A count-in above 0 counts as running even if the transport is not playing yet. Without that,
    // the first check below would end a recording during its count-in.
    const auto countIn = engine.getCountInRemaining();

    // 1-2. automatic stops
    if (recording && ((! midiRecording && ! engine.isRecording()) || (! playing && countIn <= 0)))
        stopRecording();

    // Tests the flag again because the check above may just have stopped the recording. With
    // punchEnd at 12.0 s and a delay of 0.05 s, the stop comes on the first tick at or after 12.05
    // s.
    if (recording && punch && p >= punchEnd + punchStopDelay)
        stopRecording();

    // 3. tap timeout
    if (tapPending && tapNow() - lastTapMs > 1500.0)
    {
        // Cleared before the commit, so one run of taps is committed once, after more than 1.5 s
        // without a tap.
        tapPending = false;
        commitTempoFields();
    }

    // 4. timeline length in 30 s steps
    const double length = std::ceil (juce::jmax (p + 15.0, engine.getLength() + 20.0, 60.0) / 30.0) * 30.0;
    // With the play head at 50 s and 200 s of song, the wanted length is max(65, 220, 60) = 220,
    // rounded up to 240. The timeline grows at once but shrinks only when more than 60 s too long:
    // from 240, a wanted 210 changes nothing and 150 does.
    const double total = timeline.getTotalLength();

    if ((length > total || length < total - 60.0) && std::abs (length - total) >= 0.001)
        timeline.setTotalLength (length);

    // 5-6. play head and page following
    timeline.setPlayHead (p);

    if (playing)
        timeline.followPlayHead (p);

    // 7. click preview
    const bool running = playing || countIn > 0;
    const bool alone = engine.isClickAlone();
    clickPreviewButton.setButtonText (alone ? juce::String::fromUTF8 (u8"■ Parar") : juce::String::fromUTF8 (u8"▶ Ouvir"));
    clickPreviewButton.setColour (juce::TextButton::buttonColourId, alone ? juce::Colour (0x9922d3ee) : juce::Colour (0xff1d2230));
    clickPreviewButton.setEnabled (! running && ! recording);

    // 8. play / pause
    if (pauseButton.isVisible() != running)
    {
        // The pause button's visibility doubles as the remembered state, so the two buttons swap
        // only when running changes.
        pauseButton.setVisible (running);
        playButton.setVisible (! running);
    }

    // 9-11. time, bar and status
    timeLabel.setText (formatTime (p), juce::dontSendNotification);

    if (countIn > 0)
    {
        barLabel.setText ("CONTAGEM...", juce::dontSendNotification);
        barLabel.setColour (juce::Label::textColourId, juce::Colour (0xfffbbf24));
    }
    else
    {
        barLabel.setText (barText (song, p), juce::dontSendNotification);
        barLabel.setColour (juce::Label::textColourId, juce::Colour (0xff22d3ee));
    }

    statusLabel.setText (statusText, juce::dontSendNotification);
    statusLabel.setColour (juce::Label::textColourId, recording ? juce::Colour (0xffef4444) : juce::Colour (0xff8b94a8));

    // 12. input meter
    repaint (meterArea);
}

//==============================================================================
namespace
{
class StudioWindow : public juce::DialogWindow
{
public:
    explicit StudioWindow (const juce::String& title) :
        juce::DialogWindow (title, Palette::background, false, false)
    {
    }

    // Does not call finish(): stopping a recording, deleting unused takes and restoring the engine
    // are left to the studio's destructor. Unsaved notes keep the window open.
    void closeButtonPressed() override
    {
        if (auto* studio = dynamic_cast<RecordStudio*> (getContentComponent()); studio != nullptr && studio->askAboutEditorChanges())
            return;

        exitModalState (0);
    }

    // The studio is modal, but the instrument's window and the note editor it opened are part of
    // it and take the mouse and the keys.
    bool canModalEventBeSentToComponent (const juce::Component* target) override
    {
        if (auto* studio = dynamic_cast<RecordStudio*> (getContentComponent()))
            return studio->isInStudioWindow (target);

        return false;
    }
};
} // namespace

// Sizes are capped by the area, so the minimum never exceeds the screen. An area of 1920 x 1080
// gives 1300 x 840 at (310, 120); 1280 x 720 is filled completely, with a minimum of 1100 x 640.
StudioWindowGeometry studioWindowGeometry (juce::Rectangle<int> area)
{
    StudioWindowGeometry g;
    g.minimum = { juce::jmin (area.getWidth(), 1100), juce::jmin (area.getHeight(), 640) };
    g.bounds = juce::Rectangle<int> (juce::jmin (area.getWidth(), RecordStudio::nominalWidth),
                                     juce::jmin (area.getHeight(), RecordStudio::nominalHeight))
                   .withCentre (area.getCentre());
    return g;
}

// The index must be valid, as it is used unchecked.
juce::String studioWindowTitle (const Song& song, int trackIndex)
{
    const auto title = song.title.isEmpty() ? juce::String::fromUTF8 (u8"nova música") : song.title;
    return "Gravar e editar - " + toUpperPortuguese (title) + " / " + toUpperPortuguese (song.tracks[(size_t) trackIndex].name);
}

void openStudioWindow (AppContext& context, const Song& song, int trackIndex, RecordStudio::SongCallback onSongChanged, int subIndex)
{
    if (trackIndex < 0 || trackIndex >= (int) song.tracks.size() || context.engine == nullptr)
        return;

    // The unique_ptr owns the studio until setContentOwned() takes it over, so the sub-track can
    // be chosen before there is a window.
    auto studio = std::make_unique<RecordStudio> (context, song, trackIndex, std::move (onSongChanged));

    if (subIndex >= 0)
        studio->selectSub (subIndex);

    auto* window = new StudioWindow (studioWindowTitle (song, trackIndex));
    window->setContentOwned (studio.release(), true);
    window->setResizable (true, false);
    window->setUsingNativeTitleBar (true);

    juce::Rectangle<int> area (0, 0, RecordStudio::nominalWidth, RecordStudio::nominalHeight);

    if (auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        area = display->userArea;

    const auto geometry = studioWindowGeometry (area);
    window->setResizeLimits (geometry.minimum.x, geometry.minimum.y, 2600, 1500);
    window->setBounds (geometry.bounds);
    showModalWindow (window);

    // The window may be closed and deleted within the 150 ms; the SafePointer then reads null and
    // the second centring is skipped.
    juce::Component::SafePointer<juce::DialogWindow> safe (window);
    juce::Timer::callAfterDelay (150, [safe, area]
                                 {
        if (safe != nullptr)
            safe->setBounds (safe->getBounds().withCentre (area.getCentre())); });

    if (auto* content = dynamic_cast<RecordStudio*> (window->getContentComponent()))
        content->grabKeyboardFocus();
}

// The windows the studio opens and the note editor's window, which the instrument part and the
// note editor both reach through here.

void placeWindowInArea (juce::Component& window, juce::Rectangle<int> area)
{
    // Component bounds leave out the native frame, so its borders are taken off first; without a
    // peer or a known frame size the whole area counts. A 1400 x 500 window in a free 1264 x 704
    // becomes 1264 x 500, centred.
    auto free = area;

    if (auto* peer = window.getPeer())
        if (auto frame = peer->getFrameSizeIfPresent())
            free = frame->subtractedFrom (free);

    const int w = juce::jmin (window.getWidth(), free.getWidth());
    const int h = juce::jmin (window.getHeight(), free.getHeight());
    window.setBounds (juce::Rectangle<int> (w, h).withCentre (free.getCentre()).constrainedWithin (free));
}

juce::Rectangle<int> RecordStudio::windowArea() const
{
    // The display that shows the studio (the one under the mouse while the studio is not on
    // screen), else the main one; a fixed area when there is no display at all.
    juce::Rectangle<int> area (0, 0, 1280, 720);
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    const juce::Displays::Display* display = nullptr;

    if (auto* top = getTopLevelComponent(); top != nullptr && top->isOnDesktop() && top->isShowing())
        display = displays.getDisplayForRect (top->getScreenBounds());
    else
        display = displays.getDisplayForPoint (juce::Desktop::getMousePosition());

    if (display == nullptr)
        display = displays.getPrimaryDisplay();

    if (display != nullptr)
        area = display->userArea;

    // Leaves 8 pixels on each side, so the fallback area of 1280 x 720 yields 1264 x 704.
    return area.reduced (8);
}

DrumEditor* RecordStudio::getMidiEditor() const
{
    return midiEditorWindow != nullptr ? midiEditor.getComponent() : nullptr;
}

void RecordStudio::closeMidiEditorWindow()
{
    // The pointer is cleared before the window that owns the editor is destroyed, so
    // getMidiEditor() already answers nullptr while it goes.
    midiEditor = nullptr;
    midiEditorWindow.reset();
}

} // namespace tra
