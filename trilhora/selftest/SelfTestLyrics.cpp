// The lyrics monitor's parts: plain lyrics cut at "[Name]" headers, the band state's "parts"
// array, markers finding their part, alternating colours, and lyrics kept with the marker.
#include "trilhora/selftest/SelfTestRun.h"

#include "common/input/Json.h"
#include "trilhora/live/LyricsView.h"
#include "trilhora/model/Song.h"

namespace tra
{

void runLyricsChecks (SelfTestRun& run)
{
    auto& report = run.report;
    using Line = LyricsView::LyricLine;

    // 1: a plain lyrics text with five headers, one empty line among the eleven.
    const auto lyrics = juce::String::fromUTF8 (u8"[Intro]\nla la\n[Verso 1]\nlinha 1\n\n[Refrão]\nrefrao 1\n[Verso 2]\nlinha 2\n[Refrão]\nrefrao 2");
    juce::StringArray names;
    const auto lines = LyricsView::partsFromLyrics (lyrics, names);
    report.recordCheck (names.size() == 5 && lines.size() == 11 && lines[0].isHeader && ! lines[1].isHeader && lines[1].partIndex == 0,
                        "letra: separa as partes marcadas com [ ]");

    // 2, 3, 4: the part a marker names: n-th occurrence, accents and case folded, prefixes, none.
    report.recordCheck (LyricsView::findPartIndex (names, "Refrao", 1) == 2 && LyricsView::findPartIndex (names, juce::String::fromUTF8 (u8"REFRÃO"), 2) == 4,
                        juce::String::fromUTF8 (u8"letra: 1a e 2a marcacao Refrao vao para o 1o e 2o [Refrão] (sem acento/maiuscula)"));
    report.recordCheck (LyricsView::findPartIndex (names, "Verso", 2) == 3, "letra: marcacao Verso acha [Verso 2]");
    report.recordCheck (LyricsView::findPartIndex (names, "Solo", 1) == -1 && LyricsView::findPartIndex (names, {}, 1) == -1,
                        "letra: marcacao sem parte na letra nao muda nada");

    // 5: one part per element of the parts array, a repeated name twice.
    {
        const auto parts = common::parseJson (R"([{"n":"Intro","l":""},{"n":"Verso 1","l":"linha a\nlinha b"},)"
                                              R"({"n":"Coral","l":"oh"},{"n":"Verso 1","l":"linha c"}])");
        juce::StringArray partNames;
        const auto fromParts = LyricsView::partsFromJson (parts, partNames);
        const auto at = [&] (size_t i)
        { return i < fromParts.size() ? fromParts[i] : Line(); };
        report.recordCheck (partNames.size() == 4 && fromParts.size() == 8 && at (0).isHeader && at (0).partIndex == 0 && ! at (2).isHeader && at (2).partIndex == 1 && at (7).partIndex == 3,
                            "letra por marcacao: cada marcacao vira uma parte (mesmo nomes repetidos)");
    }

    // 6: neighbouring parts in different colours.
    report.recordCheck (LyricsView::partColour (0) != LyricsView::partColour (1) && LyricsView::partColour (0) == LyricsView::partColour (2),
                        "letra por marcacao: cores alternam branco/amarelo entre as partes");

    // 7: a marker's lyrics through the song's JSON.
    {
        Song song;
        song.markers.push_back ({ "a", "Intro", 0.0, {}, {}, {} });
        song.markers.push_back ({ "b", "Verso 1", 10.0, "Primeira linha\nSegunda linha", {}, {} });
        const auto back = songFromVar (songToVar (song));
        report.recordCheck (back.markers.size() == 2 && back.markers[1].lyrics == "Primeira linha\nSegunda linha" && back.markers[0].lyrics.isEmpty(),
                            "letra por marcacao: salva junto com a marcacao");
    }
}

} // namespace tra
