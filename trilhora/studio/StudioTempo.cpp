// The studio's tempo tools: tap tempo, the BPM field and meter box, applying a tempo to the
// song, the engine and the ruler, and the bar and beat snaps.
#include "trilhora/studio/RecordStudio.h"

#include "trilhora/audio/AudioEngine.h"
#include "trilhora/studio/StudioTexts.h"
#include "trilhora/ui/Dialogs.h"

#include <cmath>

namespace tra
{

// The unit is milliseconds from either source: a tapClock, when one is set, must count in them
// too, because tapTempo compares the differences with 2000.
double RecordStudio::tapNow() const
{
    if (tapClock)
        return tapClock();

    return juce::Time::getMillisecondCounterHiRes();
}

// Adds one tap to the running series and shows the estimate in the BPM field. The song is not
// touched here: the field is written without a notification, and tapPending and lastTapMs record
// that an estimate is showing and when the last tap came.
void RecordStudio::tapTempo()
{
    const double now = tapNow();

    // A pause of more than two seconds starts a new series. Taps at 0, 500 and 1000 ms followed by
    // one at 3500 leave only the last, so the old rhythm does not bend the new estimate.
    if (! tapTimes.empty() && now - tapTimes.back() > 2000.0)
        tapTimes.clear();

    tapTimes.push_back (now);
    lastTapMs = now;

    const double estimate = tapTempoBpm (tapTimes);

    if (estimate > 0.0)
    {
        const auto text = juce::String (juce::roundToInt (estimate));
        bpmField.setText (text, juce::dontSendNotification);
        tapPending = true;
        statusText = "Tap: " + text + " BPM...";
    }
    else
        statusText = "Tap: continue batendo no ritmo...";

    statusLabel.setText (statusText, juce::dontSendNotification);
}

void RecordStudio::commitTempoFields()
{
    // The question below is asynchronous, so the fields can commit again while it is open; this
    // keeps a second one from stacking on top.
    if (tempoDialogOpen)
        return;

    // A decimal comma is accepted: "98,5" is read as 98.5. Text without a number reads as 0 and
    // fails the range check below.
    const double b = bpmField.getText().replaceCharacter (',', '.').trim().getDoubleValue();

    const auto meter = meterBox.getText().trim();
    // Limits both halves of the meter to 1..32, with 1 for text that is not a positive number.
    // "6/8" gives 6 and 8.
    auto wholeNumber = [] (const juce::String& text)
    {
        const int n = text.trim().getIntValue();
        return n <= 0 ? 1 : juce::jmin (n, 32);
    };
    const int beats = wholeNumber (meter.containsChar ('/') ? meter.upToFirstOccurrenceOf ("/", false, false) : meter);
    const int unit = wholeNumber (meter.containsChar ('/') ? meter.fromFirstOccurrenceOf ("/", false, false) : juce::String());

    if (b < 20.0 || b > 400.0)
    {
        showTempo();
        showMessageBox ("Andamento", "Informe um BPM entre 20 e 400.");
        return;
    }

    // Values that match the song end here, before the question and before applyTempo hands the
    // song on.
    if (std::abs (b - song.bpm) < 0.001 && beats == song.beatsPerBar && unit == song.beatUnit)
        return;

    if (! hasRecordedAudio())
    {
        applyTempo (b, beats, unit);
        return;
    }

    tempoDialogOpen = true;
    const auto message = juce::String::fromUTF8 (u8"Esta música já tem áudio gravado ou importado.\n\nO TRILHORA não estica o áudio: "
                                                 u8"se o BPM mudar, o click e a régua passam para ") +
                         tempoNumber (b, 2) + " BPM  " + meter + juce::String::fromUTF8 (u8", mas o que já está gravado continua no andamento antigo e pode sair do "
                                                                                         u8"tempo.\n\nMude só se o BPM anterior estava errado (não era o andamento real do áudio).");

    const auto options = juce::MessageBoxOptions()
                             .withIconType (juce::MessageBoxIconType::WarningIcon)
                             .withTitle ("Mudar o andamento?")
                             .withMessage (message)
                             .withButton ("Mudar mesmo assim")
                             .withButton ("Manter " + tempoNumber (song.bpm, 2) + " BPM");

    // The answer may arrive after the studio is gone, so the callback tests the copied flag and
    // the safe pointer before it touches a member. The tempo and meter are captured by value: what
    // was asked about is what gets applied.
    juce::Component::SafePointer<RecordStudio> safe (this);
    auto flag = alive;
    juce::AlertWindow::showAsync (options, [safe, flag, b, beats, unit] (int result)
                                  {
                                      if (! flag->load() || safe == nullptr)
                                          return;

                                      safe->tempoDialogOpen = false;

                                      if (result == 1)
                                          safe->applyTempo (b, beats, unit);
                                      else
                                          safe->showTempo(); });
}

// Expects values already checked by the caller and stores them as given. The song is written first
// because showTempo reads it back, and handed on last, when it is complete. The engine takes the
// click offset in milliseconds, the ruler in seconds: 250 becomes 0.25.
void RecordStudio::applyTempo (double newBpm, int beats, int unit)
{
    song.bpm = newBpm;
    song.beatsPerBar = beats;
    song.beatUnit = unit;
    getEngine().setTempo (newBpm, beats, song.clickOffsetMs);
    timeline.setTempo (newBpm, beats, song.clickOffsetMs / 1000.0);
    showTempo();

    if (currentItemId == groovanaTrackId)
        refreshTimelineData();

    handSongOn();
}

void RecordStudio::showTempo()
{
    bpmField.setText (tempoNumber (song.bpm, 2), juce::dontSendNotification);

    const auto meter = meterText (song);
    // 0 is the combo box's id for "nothing selected", so it can stand for "not in the list"; such
    // a meter is shown as free text.
    int id = 0;

    for (int i = 0; i < meterBox.getNumItems(); ++i)
        if (meterBox.getItemText (i) == meter)
            id = meterBox.getItemId (i);

    if (id != 0)
        meterBox.setSelectedId (id, juce::dontSendNotification);
    else
        meterBox.setText (meter, juce::dontSendNotification);
}

// Relative names and files that no longer exist do not count. The path test comes first because
// juce::File expects an absolute path.
bool RecordStudio::hasRecordedAudio() const
{
    // On Linux an absolute path starts with "/": the path test goes through juce::File.
    for (const auto& t : song.tracks)
        for (const auto& sub : t.subs)
            if (juce::File::isAbsolutePath (sub.file) && juce::File (sub.file).existsAsFile())
                return true;

    return false;
}

double RecordStudio::barLength() const
{
    return studioBarLength (song);
}

double RecordStudio::snapToBar (double t) const
{
    if (! snapToggle.getToggleState())
        return t;

    const double bar = barLength();
    const double offset = song.clickOffsetMs / 1000.0;
    // Goes to the bar line at or before t. With 2 s bars and an offset of 0.5 s, 5.0 gives floor
    // (2.25) = 2 and so 4.5. The small addition keeps a time lying on a line from falling a whole
    // bar back through rounding.
    const double snapped = std::floor ((t - offset) / bar + 0.000001) * bar + offset;
    return juce::jmax (snapped, 0.0);
}

double RecordStudio::snapToBeatNearest (double t) const
{
    return snapToggle.getToggleState() ? nearestBeatTime (song, t) : juce::jmax (t, 0.0);
}

double RecordStudio::snapToBarNearest (double t) const
{
    return snapToggle.getToggleState() ? nearestBarTime (song, t) : juce::jmax (t, 0.0);
}

} // namespace tra
