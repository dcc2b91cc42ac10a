// The chords a band reads: rows typed over lyrics and the harmonic field, chords placed over the
// syllables on the lyrics monitor, the chord window typed into as a user does, and the
// transposer, ending with the same chord window transposed.
#include "trilhora/selftest/SelfTestAlerts.h"
#include "trilhora/selftest/SelfTestRun.h"

#include "common/input/Json.h"
#include "common/util/ExactlyEqual.h"
#include "trilhora/cifras/ChordText.h"
#include "trilhora/cifras/editor/CifraEditor.h"
#include "trilhora/live/LyricsView.h"
#include "trilhora/model/Song.h"
#include "trilhora/ui/FontShim.h"

#include <memory>

namespace tra
{

namespace
{
juce::String utf8 (const char* text)
{
    return juce::String::fromUTF8 (text);
}

Marker marker (const juce::String& id, const juce::String& name, const juce::String& lyrics = {}, const juce::String& chords = {}, const juce::String& partChords = {})
{
    Marker m;
    m.id = id;
    m.text = name;
    m.lyrics = lyrics;
    m.chords = chords;
    m.partChords = partChords;
    return m;
}

/** Song V: one marker "Verso" with two lyric lines, E and B over the first, C#m over the second. */
Song songV()
{
    Song song;
    song.markers.push_back (marker ("v", "Verso", "A LUA QUANDO BRILHA\nFALO DE AMOR", "E            B\n     C#m"));
    return song;
}

/** Song W: one marker "Solo" without lyrics, with its chord sequence. */
Song songW()
{
    Song song;
    song.markers.push_back (marker ("s", "Solo", {}, {}, "A | E | B"));
    return song;
}

juce::String firstLine (const juce::String& text)
{
    return text.upToFirstOccurrenceOf ("\n", false, false);
}

float totalHeight (const std::vector<LyricsView::Piece>& pieces)
{
    float height = 0.0f;

    for (const auto& piece : pieces)
        height += piece.height;

    return height;
}

//==============================================================================
void checkChordRows (SelfTestReport& report)
{
    report.recordCheck (filterChordText ("e    b  c#m") == "E    B  C#m", "cifra: 1a letra da nota vira maiuscula (A-G)");
    report.recordCheck (filterChordText ("m  x C") == "     C" && filterChordText ("Cm7(b5)5") == "Cm7(b5) ",
                        "cifra: nota que nao comeca com A-G ou passa de 7 caracteres nao entra (sem mover as outras)");
    report.recordCheck (filterChordText (utf8 (u8"Fº C/e Bb")) == utf8 (u8"F° C/E Bb"),
                        "cifra: ordinal vira sinal de grau, baixo maiusculo, b minusculo = bemol");
    report.recordCheck (keepChordColumns ("C     G", "C#     G", 2) == "C#    G" && keepChordColumns ("C#    G", "C    G", 1) == "C     G",
                        "cifra: digitar/apagar no meio nao tira as outras notas do lugar");

    {
        int caret = -1;
        const auto row = setChordAtColumn ("E          B", 5, "A", &caret);
        report.recordCheck (row == "E    A     B" && caret == 6, "cifra: nota entra na coluna sem mover as outras");
    }

    report.recordCheck (setChordAtColumn ("E B", 0, "C#m") == "C#m B", "cifra: trocar nota maior empurra a vizinha (sem colar)");
    report.recordCheck (harmonicField ("E").joinIntoString (" ") == utf8 (u8"E F#m G#m A B C#m D#°") && harmonicField ("Em").joinIntoString (" ") == utf8 (u8"Em F#° G Am Bm C D") && harmonicField ("F").joinIntoString (" ") == utf8 (u8"F Gm Am Bb C Dm E°"),
                        "cifra: campo harmonico maior/menor (com bemois em F)");

    {
        const auto typedC = suggestChords ("C", "E", {}, 14);
        const auto nothingTyped = suggestChords ({}, "E", { "G" }, 14);
        const auto typedGSharp = suggestChords ("G#", "E", {}, 14);
        report.recordCheck (typedC[0] == "C#m" && nothingTyped.contains ("G") && typedGSharp[0] == "G#m",
                            "cifra: sugestoes comecam pelo campo harmonico do tom");
    }

    {
        const auto& spellings = commonChordSpellings();
        bool allValid = true;

        for (const auto& chord : spellings)
            allValid = allValid && isChordToken (chord);

        report.recordCheck (spellings.size() >= 136 && spellings.contains ("C#7M") && spellings.contains ("Bbadd9") && spellings.contains (utf8 (u8"F#m7⁵-")) && spellings.contains ("Cm7(b5)") && allValid,
                            "cifra: lista de notas (maiores, menores, 7, 7M, m7, sus4, add9, dim, m7(b5)) - todas validas, ate 7 caracteres");
    }

    {
        const auto back = songFromVar (songToVar (songV()));
        report.recordCheck (! back.markers.empty() && back.markers[0].chords == "E            B\n     C#m",
                            "cifra: salva junto com a marcacao (template/VS publicado)");
    }
}

/** The lyrics monitor's chord placement and the chord window typed into; the window stays open
    for the transposition checks. */
void checkMonitorAndWindow (SelfTestReport& report, CifraEditor& window)
{
    const auto lyricFont = makeFont (40.0f, juce::Font::bold);
    const auto chordFont = makeFont (25.0f, juce::Font::bold);

    // 1: B at column 13 stands exactly over "BRILHA"; chords make the line taller.
    {
        const auto shown = LyricsView::wrapLyricLine ("A LUA QUANDO BRILHA", "E            B", lyricFont, 2000.0f, chordFont, true);
        const auto hidden = LyricsView::wrapLyricLine ("A LUA QUANDO BRILHA", "E            B", lyricFont, 2000.0f, chordFont, false);
        const bool placed = shown.size() == 1 && shown[0].chords.size() == 2 && common::exactlyEqual (shown[0].chords[0].x, 0.0f) && std::abs (shown[0].chords[1].x - stringWidth (lyricFont, "A LUA QUANDO ")) <= 0.5f;
        report.recordCheck (placed && totalHeight (shown) > totalHeight (hidden), "cifra no monitor: nota exatamente em cima da silaba (B em cima de BRILHA)");
    }

    // 2: the chord over the word that wraps goes along to the start of the second piece.
    {
        const auto width = stringWidth (lyricFont, "A LUA QUANDO BRILHA") + 5.0f;
        const auto pieces = LyricsView::wrapLyricLine ("A LUA QUANDO BRILHA FALO DE AMOR", "E                   G#m", lyricFont, width, chordFont, true);
        report.recordCheck (pieces.size() == 2 && pieces[1].chords.size() == 1 && pieces[1].chords[0].x < 1.0f,
                            "cifra no monitor: linha quebrada leva a nota junto (G#m no inicio da 2a linha)");
    }

    // 3: every lyric line of a part gets its own chord row.
    {
        juce::StringArray names;
        const auto lines = LyricsView::partsFromJson (common::parseJson (R"([{"n":"Verso","l":"linha a\nlinha b","c":"E\n  B"}])"), names);
        report.recordCheck (lines.size() == 3 && lines[1].chords == "E" && lines[2].chords == "  B",
                            "cifra no monitor: cada linha recebe a sua linha de notas");
    }

    // 4: typing lower case and taking the first suggestion, the B typed first keeps its column.
    {
        window.typeAt (0, 13, "b");
        window.typeAt (0, 0, "e");
        window.typeAt (0, 2, "c#");
        window.useFirstSuggestion();
        const auto& markers = window.getMarkers();
        const auto row = markers.empty() ? juce::String() : firstLine (markers[0].chords);
        report.recordCheck (row.startsWith ("E C#m") && row.indexOf ("B") == 13, "cifra (janela): digitar, sugestao do campo harmonico e alinhamento");
    }

    // 5, 6: the part without lyrics has one chord box, whose chords form a sequence with bars.
    report.recordCheck (window.getNumRows() == 3, "cifra (janela): parte sem letra (Intro) tem a sua caixa de notas");

    {
        window.typeAt (2, 0, "e | c#");
        window.useFirstSuggestion();
        window.typeAt (2, 100, "| a");
        const auto& markers = window.getMarkers();
        report.recordCheck (markers.size() == 2 && markers[1].partChords == "E | C#m | A" && markers[1].chords.isEmpty(),
                            "cifra (janela): notas da Intro em sequencia, com | entre os compassos");
    }

    // 7, 8, 9: a part's chord sequence kept with its marker, beside the part's name, and offered again.
    {
        const auto back = songFromVar (songToVar (songW()));
        report.recordCheck (! back.markers.empty() && back.markers[0].partChords == "A | E | B", "cifra: notas da parte sem letra salvas com a marcacao");
    }

    {
        juce::StringArray names;
        const auto lines = LyricsView::partsFromJson (common::parseJson (R"([{"n":"Solo","l":"","pc":"A | E | B"}])"), names);
        report.recordCheck (lines.size() == 1 && lines[0].isHeader && lines[0].chords == "A | E | B",
                            "cifra no monitor: notas do Solo ao lado do nome da parte");
    }

    report.recordCheck (usedChordsOfMarkers (songW().markers).joinIntoString (" ") == "A E B",
                        "cifra: notas da Intro/Solo entram nas ja usadas (sem as barras)");
}

void checkTransposition (SelfTestReport& report, CifraEditor& window)
{
    report.recordCheck (transposeChordSymbol ("E/G#", 3, false) == "G/B" && transposeChordSymbol ("C#m7", 1, true) == "Dm7" && transposeChordSymbol ("A7M", -2, false) == "G7M" && transposeChordSymbol ("C6/9", 2, false) == "D6/9" && transposeChordSymbol ("Bsus4", 1, false) == "Csus4",
                        "transpor: nota, baixo e sufixo (E/G# +3 = G/B, C6/9 nao e baixo)");
    report.recordCheck (transposeChordSymbol ("Em7(b5)", 2, false) == utf8 (u8"F#m7⁵-") && transposeChordSymbol ("Ab", 1, true) == "A",
                        "transpor: forma curta quando passa de 7 caracteres");
    report.recordCheck (transposeKey ("E", -1) == "Eb" && transposeKey ("E", 1) == "F" && transposeKey ("Am", 1) == "Bbm" && transposeKey ("E", 8) == "C" && transposeKey ("Em", 4) == "G#m" && transposeKey ("x", 1).isEmpty(),
                        "transpor: nome do tom de destino");
    report.recordCheck (keyUsesFlats ("F") && keyUsesFlats ("Gm") && ! keyUsesFlats ("E") && ! keyUsesFlats ("F#m"),
                        "transpor: tons com bemol");
    report.recordCheck (keyInterval ("D", "E") == 2 && keyInterval ("E", "D") == -2 && keyInterval ("C", "G") == -5,
                        "transpor: distancia entre tons");

    {
        const auto up = transposeChartWith ("E    B   C#m", 1, true, nullptr, true);
        report.recordCheck (up == "F    C   Dm" && transposeChartWith ("E B", 2, false, nullptr, true) == "F# C#" && transposeChartWith ("E | B", 2, false, nullptr, true) == "F# | C#" && transposeChartWith (up, -1, false, nullptr, true) == "E    B   C#m",
                            "transpor: linha mantem as colunas, empurra quando cresce, barras ficam, ida e volta igual");
    }

    // 7: the chord window of the typing checks, E to F.
    {
        window.transposeBy (1);
        const auto row = window.getRowText (0);
        const auto& markers = window.getMarkers();
        report.recordCheck (window.getKey() == "F" && row.startsWith ("F Dm") && row.indexOf ("C") == 13 && markers.size() == 2 && markers[1].partChords == "F | Dm | Bb",
                            "transpor (janela): E -> F em todas as notas, Intro junto, tom atualizado");
    }

    report.recordCheck (transposeChartWith ("E | C#m | A", 1, true, nullptr, false) == "F | Dm | Bb" && transposeChartWith ("E  B  C#m", 1, true, nullptr, false) == "F  C  Dm",
                        "transpor: notas da Intro/Solo mantem os espacos entre elas");
}
} // namespace

void runChordRowChecks (SelfTestRun& run)
{
    checkChordRows (run.report);
}

void runChordWindowChecks (SelfTestRun& run)
{
    const ScopedAlertCleanup alerts (run.report);

    // The chord window over song V and an "Intro" without lyrics: rows 0 and 1 are the two
    // lyric lines of "Verso", row 2 the chord box of "Intro".
    auto markers = songV().markers;
    markers.push_back (marker ("i", "Intro"));
    auto window = std::make_unique<CifraEditor> ("E", markers, MarkersCallback());
    window->setSize (1240, 860);

    checkMonitorAndWindow (run.report, *window);
    checkTransposition (run.report, *window);
}

} // namespace tra
