// Markers in the studio: texts stored trimmed and upper-cased (also through "Outro texto..."),
// the marker menu's actions found by id, "Selecionar até a próxima marcação", deleting with and
// without lyrics, and the bar snap of new markers.
#include "StudioTestSupport.h"

namespace tra::test
{

namespace
{
// The id doubles as the text, and the marker goes straight into a song, so its text skips the
// trimming and upper-casing that addMarker applies.
Marker marker (const juce::String& id, double time, const juce::String& lyrics = {})
{
    Marker m;
    m.id = id;
    m.text = id;
    m.time = time;
    m.lyrics = lyrics;
    return m;
}

// Keeps the stored order, so comparing the result checks the sorting as well as which markers are
// left.
std::vector<juce::String> ids (const Song& song)
{
    std::vector<juce::String> result;

    for (auto& m : song.markers)
        result.push_back (m.id);

    return result;
}
} // namespace

TEST (StudioMarkers, TextsAreStoredTrimmedAndUpperCased)
{
    StudioRig rig;
    auto& studio = rig.open (rig.song());

    // Added out of time order on purpose: the marker at 1.0 comes second but must end up at index
    // 0. Its empty text becomes a default name numbered by how many markers there are, not by
    // position, and that name keeps its lower-case letters.
    studio.addMarker (3.0, utf8 (u8"  refrão "));
    studio.addMarker (1.0, {});
    ASSERT_EQ (studio.getSong().markers.size(), 2u);
    EXPECT_EQ (studio.getSong().markers[0].text, utf8 (u8"Marcação 2"));
    EXPECT_EQ (studio.getSong().markers[1].text, utf8 (u8"REFRÃO"));
    EXPECT_EQ (studio.getTimeline().getMarkers().size(), 2u);
    EXPECT_EQ (rig.changes.back().markers.size(), 2u);

    // A suggested name, and "Outro texto..." with a typed text.
    juce::String chosen;
    // Suggestion item ids count from 1, so 2 picks index 1. The callback has run by the time the
    // call returns, as nothing is pumped before the check.
    studio.markerTextChosen (2, {}, [&chosen] (const juce::String& t)
                             { chosen = t; });
    EXPECT_EQ (chosen, toUpperPortuguese (getMarkerNameSuggestions()[1]));

    // The typed text arrives later: the callback runs only once the prompt is answered with OK, so
    // the marker is checked after that.
    studio.markerTextChosen (1000, {}, [&studio] (const juce::String& t)
                             { studio.addMarker (5.0, t); });
    ASSERT_TRUE (pumpUntil ([]
                            { return findOnDesktop<juce::AlertWindow>() != nullptr; }));
    auto* prompt = findOnDesktop<juce::AlertWindow>();
    EXPECT_EQ (prompt->getName(), utf8 (u8"Marcação"));
    prompt->getTextEditor ("txt")->setText (utf8 (u8"refrão"));
    ASSERT_TRUE (answerAlert ("OK"));
    EXPECT_EQ (studio.getSong().markers.back().text, utf8 (u8"REFRÃO"));
    EXPECT_DOUBLE_EQ (studio.getSong().markers.back().time, 5.0);
}

TEST (StudioMarkers, TheMenuActsOnTheMarkerWithThatId)
{
    StudioRig rig;
    auto song = rig.song();
    song.markers = { marker ("a", 1.0), marker ("b", 4.0) };
    auto& studio = rig.open (song, 0, 0);

    // Item 2 moves the playhead to the marker; item 3 below does the reverse, moving "b" from 4.0
    // to the playhead at 0.5, ahead of "a" at 1.0.
    studio.markerMenuChosen ("b", 2);
    EXPECT_DOUBLE_EQ (rig.engine.getPosition(), 4.0);

    rig.engine.seek (0.5);
    studio.markerMenuChosen ("b", 3);
    EXPECT_EQ (ids (studio.getSong()), (std::vector<juce::String> { "b", "a" })); // sorted again
    EXPECT_DOUBLE_EQ (rig.changes.back().markers[0].time, 0.5);

    // An id that is no longer in the song must not even report a change.
    const auto before = rig.changes.size();
    studio.markerMenuChosen ("gone", 3);
    studio.markerMenuChosen ("gone", 4);
    EXPECT_EQ (rig.changes.size(), before);
}

TEST (StudioMarkers, SelectingToTheNextMarker)
{
    struct Case
    {
        std::vector<double> times;
        juce::String from;
        // The minimum length wins over the file's end: 7.8 + 0.5 = 8.3, past the 8 s.
        double expectedEnd;
    };

    // The sub-track's file is 8 s long.
    for (const auto& c : { Case { { 1.0, 1.005, 2.0 }, "m0", 2.0 }, // the one after both close markers
                           Case { { 1.0, 3.0 }, "m1", 8.0 },        // the last: up to the file's end
                           Case { { 1.0, 7.8 }, "m1", 8.3 } })      // but at least 0.5 s
    {
        StudioRig rig;
        auto song = rig.song();

        for (size_t i = 0; i < c.times.size(); ++i)
            song.markers.push_back (marker ("m" + juce::String ((int) i), c.times[i]));

        auto& studio = rig.open (song, 0, 0);
        studio.markerMenuChosen (c.from, 5);
        // Holds only for cases that start at the first or the last marker; one starting in between
        // needs its own start time here.
        const double start = c.from == "m0" ? c.times[0] : c.times.back();
        EXPECT_NEAR (studio.getTimeline().getSelectionStart(), start, 1e-9) << c.from;
        EXPECT_NEAR (studio.getTimeline().getSelectionEnd(), c.expectedEnd, 1e-9) << c.from;
        EXPECT_NEAR (rig.engine.getPosition(), start, 1e-3);
        EXPECT_NE (studio.getSelectionLabel().getText(), utf8 (u8"sem seleção"));
    }
}

TEST (StudioMarkers, DeletingAsksOnlyWhenTheMarkerHasLyrics)
{
    StudioRig rig;
    auto song = rig.song();
    // Lyrics made only of white space count as none, so "spaces" goes without a question.
    song.markers = { marker ("spaces", 1.0, "   \n "), marker ("sung", 2.0, "la la la") };
    auto& studio = rig.open (song);

    studio.markerMenuChosen ("spaces", 4);
    EXPECT_EQ (ids (studio.getSong()), std::vector<juce::String> { "sung" });
    EXPECT_EQ (findOnDesktop<juce::AlertWindow>(), nullptr);

    studio.markerMenuChosen ("sung", 4);
    const auto alert = waitForAlert();
    EXPECT_EQ (alert.title, utf8 (u8"Excluir marcação"));
    EXPECT_EQ (alert.message, utf8 (u8"Esta marcação tem letra. Excluir a marcação e a letra dela?"));
    // Refusing keeps the marker, which the second round then deletes.
    ASSERT_TRUE (answerAlert (utf8 (u8"Não")));
    EXPECT_EQ (studio.getSong().markers.size(), 1u);

    studio.markerMenuChosen ("sung", 4);
    waitForAlert();
    ASSERT_TRUE (answerAlert ("Sim"));
    EXPECT_TRUE (studio.getSong().markers.empty());
    EXPECT_TRUE (rig.changes.back().markers.empty());
}

TEST (StudioMarkers, NewMarkersSnapToTheNearestBarAndTheSelectionToTheNearestBeat)
{
    StudioRig rig;
    auto song = rig.song();
    // Shifts the whole grid by 0.1 s, putting bar lines at 0.1, 4.1 and 6.1. The middle of that
    // last bar is 5.1, so 4.9 falls back to 4.1 while 5.2 goes on to 6.1, and both share the beat
    // at 5.1. With snap off a time passes unchanged, except that a negative one becomes 0.
    song.clickOffsetMs = 100.0;
    auto& studio = rig.open (song);

    struct Case
    {
        bool snap;
        double t, bar, beat;
    };

    for (auto c : { Case { true, 4.9, 4.1, 5.1 }, Case { true, 5.2, 6.1, 5.1 }, Case { true, 0.2, 0.1, 0.1 }, Case { false, 4.9, 4.9, 4.9 }, Case { false, -1.0, 0.0, 0.0 } })
    {
        // No listener is told, so both snap methods have to read the toggle's state at the time of
        // the call.
        studio.getSnapToggle().setToggleState (c.snap, juce::dontSendNotification);
        EXPECT_NEAR (studio.snapToBarNearest (c.t), c.bar, 1e-9) << c.t;
        EXPECT_NEAR (studio.snapToBeatNearest (c.t), c.beat, 1e-9) << c.t;
    }
}

} // namespace tra::test
