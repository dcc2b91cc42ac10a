// Chord charts as a band brings them in: a chart pasted from a web site (spellings, chord lines,
// parts, lyric matching, the paste dialog and the chord window after it), then whole chart texts,
// charts in the library file, and the "Cifras" screen pasted into, saved, transposed and discarded.
#include "trilhora/selftest/SelfTestAlerts.h"
#include "trilhora/selftest/SelfTestRun.h"

#include "trilhora/cifras/ChordText.h"
#include "trilhora/cifras/editor/CifraEditor.h"
#include "trilhora/cifras/editor/CifraPaste.h"
#include "trilhora/cifras/screens/CifrasScreen.h"
#include "trilhora/model/Library.h"
#include "trilhora/ui/AppContext.h"

#include <memory>

namespace tra
{

namespace
{
// JUCE expects plain ASCII when a String is built straight from a char pointer, so literals with
// accents, degree signs or no-break spaces go through this explicit UTF-8 conversion.
juce::String utf8 (const char* text)
{
    return juce::String::fromUTF8 (text);
}

/** Chart C1 as copied from a chord web site: title, artist, key, parts, a solo with a repeat
    mark and two lines of tablature. */
juce::String chartC1()
{
    // The spacing is part of the test data: later checks expect rows such as "E
    // B" with the second chord in the column it has here, so moving a chord in this text breaks
    // them.
    return utf8 (u8"Noite de Estrelas\n"
                 u8"Banda Teste\n"
                 u8"\n"
                 u8"Tom: D\n"
                 u8"\n"
                 u8"[Intro] D  A  Bm  G\n"
                 u8"\n"
                 u8"[Primeira Parte]\n"
                 u8"\n"
                 u8"D                  A\n"
                 u8"Na noite clara eu vi você chegar\n"
                 u8"Bm              G\n"
                 u8"Com as estrelas a brilhar\n"
                 u8"\n"
                 u8"[Refrão]\n"
                 u8"\n"
                 u8"G           D\n"
                 u8"Noite de estrelas, vem iluminar\n"
                 u8"A             Bm\n"
                 u8"Todo o caminho até o mar\n"
                 u8"\n"
                 u8"[Solo] G  D  A  Bm  (2x)\n"
                 u8"\n"
                 u8"E|-----5---7---|\n"
                 u8"B|---5---------|\n");
}

/** Chart C2: the head of C1, pasted into the chart screen. */
juce::String chartC2()
{
    return utf8 (u8"Noite de Estrelas\n"
                 u8"Banda Teste\n"
                 u8"\n"
                 u8"Tom: D\n"
                 u8"\n"
                 u8"[Intro] D  A  Bm  G\n"
                 u8"\n"
                 u8"D                  A\n"
                 u8"Na noite clara eu vi você chegar\n");
}

/** Chart C3: an "Intro:" label, lower-case chords and no-break spaces (U+00A0) between them. */
juce::String chartC3()
{
    // Five no-break spaces and one ordinary space put "c#m" in column 7, the column where the last
    // screen check looks for its transposed chord.
    return utf8 (u8"Teste\n"
                 u8"Tom: E\n"
                 u8"\n"
                 u8"Intro: E  B\n"
                 u8"\n"
                 u8"e\u00a0\u00a0\u00a0\u00a0\u00a0 c#m\n"
                 u8"Na noite clara\n");
}

/** Text N: a long web chord, then two no-break spaces and one ordinary space before "A". */
juce::String textN()
{
    return utf8 (u8"C#7(4/9)\u00a0\u00a0 A\nla la");
}

Marker marker (const juce::String& id, const juce::String& name, const juce::String& lyrics = {})
{
    // The chord fields stay at their defaults, so chords found in a marker after a paste can only
    // have come from the pasted chart.
    Marker m;
    m.id = id;
    m.text = name;
    m.lyrics = lyrics;
    return m;
}

/** Markers M4 of a song in E: only "Verso" has lyrics. */
std::vector<Marker> markersM4()
{
    // "Verso" has no part of that name in C1, so only its lyrics can link it to "Primeira Parte".
    // They are in capitals and end in "!", so the match has to ignore case and punctuation.
    // "Intro", "Refrão" and "Solo" can be found by name.
    return { marker ("a", "Intro"),
             marker ("b", "Verso", utf8 (u8"NA NOITE CLARA EU VI VOCÊ CHEGAR\nCOM AS ESTRELAS A BRILHAR!")),
             marker ("c", utf8 (u8"Refrão")),
             marker ("d", "Solo") };
}

juce::StringArray linesOf (const juce::String& text)
{
    return juce::StringArray::fromLines (text);
}

// True when the wanted lines all occur somewhere in the text as whole lines, case included. Their
// order and any additional lines are not checked.
bool containsAll (const juce::StringArray& lines, std::initializer_list<juce::String> wanted)
{
    for (const auto& line : wanted)
        if (! lines.contains (line))
            return false;

    return true;
}

//==============================================================================
void checkPaste (SelfTestReport& report)
{
    // A leading bracket is dropped from "(E", while the brackets inside "A7(9)" belong to the
    // chord and stay. "Da", "Bem" and "Ah" begin with note letters but are words, so they must
    // give an empty string.
    report.recordCheck (normaliseChord ("Cmaj7") == "C7M" && normaliseChord (utf8 (u8"Bº")) == utf8 (u8"B°") && normaliseChord ("Bdim") == utf8 (u8"B°") && normaliseChord ("(E") == "E" && normaliseChord ("A7(9)") == "A7(9)" && normaliseChord ("Da").isEmpty() && normaliseChord ("Bem").isEmpty() && normaliseChord ("Ah").isEmpty(),
                        utf8 (u8"colar cifra: notas do site (maj7, dim, º) e palavras que nao sao nota"));

    {
        // "F#m7(11)" has 8 characters, one over the limit of 7, so it is cut to "F#m7". The second
        // argument receives the original spelling, from which a notice can be given.
        juce::String pasted;
        const auto shortened = normaliseChord ("F#m7(11)", &pasted);
        report.recordCheck (shortened == "F#m7" && pasted.contains ("F#m7(11)"), "colar cifra: nota com mais de 7 caracteres e encurtada e avisada");
    }

    // Starting with a note letter is not enough: "E agora" and "A lua quando brilha" both do, yet
    // their other words are not chords. Bars and a repeat mark do not stop a line from being a
    // chord line.
    report.recordCheck (isChordLine ("E    B   C#m  (2x)") && isChordLine ("| E | B |") && ! isChordLine ("E agora") && ! isChordLine ("A lua quando brilha"),
                        "colar cifra: reconhece a linha de notas");

    // The parsed chart is kept for the whole function because the part matching further down uses
    // it again.
    const auto chart = parsePastedChart (chartC1());
    {
        const auto& parts = chart.parts;
        bool headLinesKept = false; // title, artist or tablature taken as a part or a lyric line

        for (const auto& part : parts)
        {
            for (const auto& text : { juce::String ("Noite de Estrelas"), juce::String ("Banda Teste") })
                headLinesKept = headLinesKept || part.name == text;

            // "|-" is how both tablature lines of C1 go on after their string letter, so finding
            // it in a lyric or chord row means tablature was taken into a part.
            for (const auto& line : part.lines)
                headLinesKept = headLinesKept || line.lyric == "Noite de Estrelas" || line.lyric == "Banda Teste" || line.lyric.contains ("|-") || line.chords.contains ("|-");
        }

        // The part count is tested before any part is indexed, so a parser that returns too few
        // parts gives a failed check instead of an access out of range. The expected four are
        // Intro, Primeira Parte, Refrão and Solo.
        const bool ok = chart.key == "D" && ! chart.keyGuessed && parts.size() == 4 && parts[0].name == "Intro" && parts[0].chords == "D  A  Bm  G" && parts[1].lines.size() == 2 && parts[1].lines[0].chords == "D                  A" && parts[1].lines[0].lyric == utf8 (u8"Na noite clara eu vi você chegar") && parts[2].name == utf8 (u8"Refrão") && parts[3].chords == "G  D  A  Bm" && ! headLinesKept;
        report.recordCheck (ok, "colar cifra: tom, partes, notas em cima da letra; titulo, (2x) e tablatura ignorados");
    }

    {
        // There is no "Tom:" line here, so the key comes from the first chord, C#m, and keyGuessed
        // tells it apart from a key that was read in the text.
        const auto guessed = parsePastedChart ("C#m        A\nNa noite clara");
        report.recordCheck (guessed.keyGuessed && guessed.key == "C#m", "colar cifra: sem 'Tom:' o tom provavel e a 1a nota");
    }

    report.recordCheck (lineSimilarity (utf8 (u8"Na noite clara, eu vi você chegar!"), "NA NOITE CLARA EU VI VOCE CHEGAR") > 0.99f && lineSimilarity ("Na noite clara", "Todo o caminho ate o mar") < 0.5f,
                        "colar cifra: compara a letra sem acento, pontuacao e maiusculas");
    // The second lyric has one more space after "NA", which moves "NOITE" from column 3 to 4. The
    // A stood in column 8, just behind that word, so it has to follow to column 9.
    report.recordCheck (moveChordsToNewLyrics ("D       A", "Na noite clara", "NA  NOITE CLARA").indexOf ("A") == 9,
                        "colar cifra: nota acompanha a palavra quando a letra cadastrada e diferente");
    // The result holds one entry for each marker: the index of a part, or PasteChoiceByLyrics when
    // the marker's own lyrics decide. "Verso" therefore gets that constant and not index 1.
    report.recordCheck (findPastedPart (markersM4(), chart) == std::vector<int> { 0, PasteChoiceByLyrics, 2, 3 },
                        "colar cifra: cada marcacao pega a parte de mesmo nome; com letra, pela letra");

    // 9: the paste dialog over M4, for a song in E.
    std::vector<Marker> pasted;
    {
        CifraPaste dialog ("E", markersM4(), MarkersCallback());
        dialog.setSize (1100, 780);
        // The text goes in without a change notification, so analyse is called directly. It has to
        // come before apply, which works on the chart and choices found there.
        dialog.textBox.setText (chartC1(), false);
        const auto analysed = dialog.analyse();
        const auto shownKey = dialog.keyBox.getText();
        pasted = dialog.apply();
        const auto& choices = dialog.getChoices();
        // Gives an empty array for a missing marker, and JUCE's StringArray answers an index out
        // of range with an empty string, so a short result fails the comparison without reading
        // past the end.
        const auto rows = [&] (size_t i)
        { return i < pasted.size() ? linesOf (pasted[i].chords) : juce::StringArray(); };
        const auto original = markersM4();

        // D to E is two semitones up. In the second Verso row "Bm" becomes the longer "C#m" and
        // the gap gives up one space, so the A stays in the column G had. Verso keeps its own
        // lyrics, while Refrão, which had none, takes the pasted ones in capitals.
        const bool ok = analysed && shownKey == "D" && pasted.size() == 4 && choices.size() == 4 && pasted[0].partChords == "E  B  C#m  A" && pasted[1].lyrics == original[1].lyrics && rows (1)[0] == "E                  B" && rows (1)[1] == "C#m             A" && choices[1] == PasteChoiceByLyrics && choices[2] == 2 && pasted[2].lyrics.startsWith ("NOITE DE ESTRELAS") && rows (2)[0] == "A           E" && pasted[3].partChords == "A  E  B  C#m";
        report.recordCheck (ok, "colar cifra (janela): aplica nas marcacoes e transpoe de D para o tom da musica (E)");
    }

    // 10: a chord window over M4 takes the new markers.
    {
        CifraEditor window ("E", markersM4(), MarkersCallback());
        window.setSize (1240, 860);
        window.replaceMarkers (pasted);
        // Six rows are one chord box for Intro, two lyric lines for Verso, two for Refrão and one
        // box for Solo. Without the pasted lyrics Refrão would have a single box and the total
        // would be five. Row 1 is the first line of Verso.
        report.recordCheck (window.getNumRows() == 6 && window.getRowText (1).trimEnd() == "E                  B",
                            "colar cifra: a janela da cifra mostra o resultado (Refrao ganhou letra)");
    }
}

//==============================================================================
/** The chart screen's own settings store, second engine, context and library read back. */
struct ScreenFixture
{
    ScreenFixture (Library& libraryToShow, const juce::File& folder)
    {
        juce::PropertiesFile::Options options;
        options.applicationName = "TRILHORA-selftest-cifras";
        options.filenameSuffix = ".settings";
        // JUCE takes an absolute folder name as it is, so the settings file lands in the test
        // folder and not among the user's own settings.
        options.folderName = folder.getFullPathName();
        options.storageFormat = juce::PropertiesFile::storeAsXML;
        settings.setStorageParameters (options);

        // The context is filled before the screen is built, because the screen receives a pointer
        // to it and may use the library, engine and settings from its constructor on.
        context.library = &libraryToShow;
        context.engine = &engine;
        context.properties = &settings;
        screen = std::make_unique<CifrasScreen> (&context);
        screen->setSize (1300, 800);
        screen->refresh();
    }

    ~ScreenFixture()
    {
        // The screen goes first because it works with the settings, engine and context. Closing
        // the settings afterwards writes pending values and releases the file while the test
        // folder is still in use by this group.
        screen.reset();
        settings.closeFiles();
    }

    /** A text put into the chart editor with its change handled, as a paste would. */
    void setChartText (const juce::String& text)
    {
        // With false JUCE sends no change notification. The handler is called directly instead, so
        // its effects are in place when this method returns, without running the message loop.
        screen->chartEditor.setText (text, false);

        if (screen->chartEditor.onTextChange)
            screen->chartEditor.onTextChange();
    }

    /** A text put into the key field with its change handled, then confirmed (Return). */
    void setKeyField (const juce::String& text)
    {
        screen->keyEditor.setText (text, false);

        if (screen->keyEditor.onTextChange)
            screen->keyEditor.onTextChange();

        // Typing alone is only half of the input: this is the step that confirms the key and
        // transposes the chart.
        screen->applyKeyField();
    }

    // Copies the fields into the screen's chart before handing it out, so what was typed is
    // included. The reference is to the screen's own object, so later edits show through it and
    // the checks fetch it again after an action.
    const Cifra& editedChart()
    {
        screen->readFields();
        return screen->editedChart;
    }

    // The screen is declared last so that it would also be destroyed before the objects it points
    // to if the destructor did not reset it.
    juce::ApplicationProperties settings;
    AudioEngine engine;
    AppContext context;
    std::unique_ptr<CifrasScreen> screen;
};

void checkChartTexts (SelfTestReport& report)
{
    // The near misses matter here: "E|--5--|" starts with a note letter but is tablature, and
    // "Tom: E" holds a chord but is a header. A line of spaces counts as blank.
    report.recordCheck (chartLineKind (utf8 (u8"[Refrão] E B")) == ChartLineKind::LabelledChords && chartLineKind ("E    B") == ChartLineKind::ChordLine && chartLineKind ("Na noite clara") == ChartLineKind::Text && chartLineKind ("E|--5--|") == ChartLineKind::Tablature && chartLineKind ("Tom: E") == ChartLineKind::Header && chartLineKind ("  ") == ChartLineKind::Blank,
                        "cifras: tipo de cada linha (para as cores)");

    // Two semitones up, with false giving sharp spellings, so Bm becomes C#m. The title keeps its
    // mixed case, which shows that transposing does not also put the text in capitals.
    report.recordCheck (containsAll (linesOf (transposeChart (chartC1(), 2, false)),
                                     { "Tom: E", "[Intro] E  B  C#m  A", "E                  B", utf8 (u8"Na noite clara eu vi você chegar"), "[Solo] A  E  B  C#m  (2x)", "E|-----5---7---|", "Noite de Estrelas" }),
                        "cifras: transpor o texto (notas, [Parte], Tom:) sem mexer na letra, (2x) e tablatura");
    // With a capo the line names two keys, the sounding one and the one of the chord shapes. Both
    // move by the same interval: D to E and C to D.
    report.recordCheck (transposeChart ("Tom: D (forma dos acordes no tom de C)", 2, false) == "Tom: E (forma dos acordes no tom de D)",
                        "cifras: transpor o Tom com capotraste");

    juce::String title, artist, key;
    keyFromChartText (chartC1(), title, artist, key);
    report.recordCheck (title == "Noite de Estrelas" && artist == "Banda Teste" && key == "D", "cifras: nome, artista e tom lidos do texto colado");
}

void checkLibraryAndScreen (SelfTestReport& report, const juce::File& folder)
{
    // 5, 6: charts through the library file; deleting the VS keeps its chart, unlinked.
    const auto file = folder.getChildFile ("cifras-lib.json");
    // The first library writes and the second reads, so the values compared below come from the
    // file and not from objects still in memory.
    Library first, second;
    first.setFile (file);

    {
        Song song;
        song.id = "vs1";
        song.title = "Noite de Estrelas";
        first.songs.push_back (song);

        Cifra linked;
        linked.id = "c1";
        linked.title = "Noite de Estrelas";
        linked.key = "E";
        linked.text = "E   B\nla la";
        linked.songId = "vs1";
        linked.updated = 123;

        Cifra loose;
        loose.id = "c2";
        loose.title = "Avulsa";
        loose.text = "G\nsolo";
        first.cifras = { linked, loose };
    }

    {
        const auto saved = first.save();
        second.setFile (file);
        second.load();
        const auto& charts = second.cifras;
        // The size is tested before the charts are indexed. The second chart was saved without a
        // song, and its link has to come back empty.
        report.recordCheck (saved && charts.size() == 2 && charts[0].text == "E   B\nla la" && charts[0].songId == "vs1" && charts[0].updated == 123 && charts[1].songId.isEmpty(),
                            "cifras: salvas e lidas da biblioteca");
    }

    second.removeSong ("vs1");
    report.recordCheck (second.cifras.size() == 2 && second.cifras[0].songId.isEmpty(), "cifras: excluir o VS mantem a cifra (so tira o vinculo)");

    // 7 .. 11: the chart screen over the library read back.
    ScreenFixture f (second, folder);
    // The fixture is declared after the library it points to, so it is destroyed first. The steps
    // below share this one screen, and each starts from the state the previous one left.
    auto& screen = *f.screen;

    screen.newChart();
    f.setChartText (chartC2());
    {
        // The library already holds two charts, so the new one is at index 2. Title and key were
        // not typed; they come from the handled text change, and the title is stored in capitals.
        const auto saved = screen.saveChart();
        const auto& charts = second.cifras;
        report.recordCheck (saved && charts.size() == 3 && charts[2].title == "NOITE DE ESTRELAS" && charts[2].key == "D" && ! screen.unsavedEdits,
                            "cifras (tela): nova cifra colada pega nome e tom do texto e salva");
    }

    // Only the screen's working copy moves from D to E. The saved chart stays in D, which is what
    // the discard below relies on.
    screen.transposeBy (2);
    {
        const auto& chart = f.editedChart();
        report.recordCheck (screen.unsavedEdits && chart.key == "E" && chart.text.contains ("[INTRO] E  B  C#m  A"),
                            "cifras (tela): transpor muda o tom e as notas");
    }

    screen.discardChanges();
    report.recordCheck (! screen.unsavedEdits && f.editedChart().key == "D", "cifras (tela): descartar volta ao que estava salvo");

    {
        const auto& chart = f.editedChart();
        // Both halves are needed: the capital label must be there and the mixed-case one gone. The
        // comparison is case-sensitive, so "Bm" also proves that capitals were not forced on the
        // chords.
        report.recordCheck (chart.title == "NOITE DE ESTRELAS" && chart.text.contains ("NA NOITE CLARA") && chart.text.contains ("[INTRO] D  A  Bm  G") && ! chart.text.contains ("[Intro] D  A  Bm  G"),
                            "cifras (tela): nome e letra em MAIUSCULAS, notas intactas");
    }

    // The chart is back in D after the discard, so a lower-case "e" must be read as E and move the
    // whole text up two semitones, as the transpose button did.
    f.setKeyField ("e");
    {
        const auto& chart = f.editedChart();
        report.recordCheck (screen.keyEditor.getText() == "E" && chart.text.contains ("[INTRO] E  B  C#m  A") && chart.text.contains ("E                  B") && screen.unsavedEdits,
                            "cifras (tela): trocar o TOM no campo transpoe a cifra inteira");
    }

    // 12 .. 18: key field input, capitals, long web chords, labels.
    report.recordCheck (keyNameOfChord ("c#M") == "C#m" && keyNameOfChord ("bb") == "Bb" && keyNameOfChord ("x1G") == "G" && keyNameOfChord ("Ebm7") == "Ebm" && keyNameOfChord ("F#mm") == "F#m" && keyNameOfChord ("Hm").isEmpty(),
                        "cifras: campo TOM so aceita nota, # / b e m");
    // The label and the lyric go to capitals, but "Em" must not become "EM" in the labelled line,
    // the chord row or the "Tom:" line.
    report.recordCheck (normaliseChartText (utf8 (u8"[Refrão] Em C\nEm      C\nNa noite clara\nTom: Em")) == utf8 (u8"[REFRÃO] Em C\nEm      C\nNA NOITE CLARA\nTom: Em"),
                        "cifras: letra em maiusculas sem mudar as notas (Em continua Em)");
    // The first chord has 8 characters and is kept in full here, unlike in normaliseChord. The two
    // no-break spaces come out as ordinary ones, so B stands in column 11, where A was.
    report.recordCheck (linesOf (transposeChart (textN(), 2, false))[0] == "D#7(4/9)   B",
                        "cifras: transpoe notas longas do site e espacos especiais (nbsp)");
    // Column 6 is the place right after the colon, so the space before the first chord belongs to
    // the chord area. "Obs:" has a colon too, but what follows is not chords, so the line stays
    // text.
    report.recordCheck (chartLineKind ("Intro: E  B  C#m  A") == ChartLineKind::LabelledChords && chordStartColumn ("Intro: E  B") == 6 && chartLineKind ("Obs: tocar devagar") == ChartLineKind::Text,
                        "cifras: 'Intro: E B C#m A' e nome da parte com notas");
    {
        // The two chord lines follow different rules. After a label the gaps of two spaces are
        // kept and the chords drift right. In the plain row the columns are kept: C# stays in
        // column 3 and "(repete)" in column 6, each gap shrinking to one space.
        const auto lines = linesOf (transposeChart ("Intro: E  B  C#m  A\nE  B  (repete)\nla", 2, false));
        report.recordCheck (lines.size() == 3 && lines[0] == "Intro: F#  C#  D#m  B" && lines[1] == "F# C# (repete)" && lines[2] == "la",
                            "cifras: transpoe 'Intro:' e linhas com anotacao (repete)");
    }
    // The line decides how a letter is read: "a" in "a lua" is a word and goes to capitals, while
    // "em" and "EM" in chord rows become "Em". The M of "C7M" is part of the chord and stays.
    report.recordCheck (normaliseChartText ("em    c\na lua\nEM  C7M\nIntro: em c") == "Em    C\nA LUA\nEm  C7M\nINTRO: Em C",
                        "cifras: notas digitadas em minusculas viram notas (Em, nao EM); 7M continua");
    {
        // The blank line ends Intro, so the chords over the lyric form a second part and are not
        // added to its sequence.
        const auto chart = parsePastedChart ("Tom: E\n\nIntro: E  B  C#m  A\n\nE          B\nNa noite clara\n");
        report.recordCheck (chart.parts.size() == 2 && chart.parts[0].name == "Intro" && chart.parts[0].chords == "E  B  C#m  A",
                            "colar cifra: 'Intro: E B' vira a parte Intro com as notas");
    }

    // 19: pasted with "Intro:", no-break spaces and lower-case chords, then transposed.
    screen.newChart();
    // The next step depends on the change handler having normalised this text: lower-case "e" and
    // "c#m" must already count as chords for one semitone up to give F and Dm.
    f.setChartText (chartC3());
    screen.transposeBy (1);
    {
        const auto& text = f.editedChart().text;
        report.recordCheck (text.contains ("INTRO: F  C") && text.contains ("F      Dm") && text.contains ("NA NOITE CLARA"),
                            "cifras (tela): colado com Intro:, nbsp e notas minusculas -> transpoe tudo");
    }
}
} // namespace

void runChartPasteChecks (SelfTestRun& run)
{
    // The guard is created before the checks because it remembers the failure count at this point.
    // Being the first local, it is destroyed after the dialogs and windows of the checks have
    // gone.
    const ScopedAlertCleanup alerts (run.report);
    checkPaste (run.report);
}

void runChartScreenChecks (SelfTestRun& run)
{
    const ScopedAlertCleanup alerts (run.report);
    checkChartTexts (run.report);
    // The library file and the screen's settings both go into the run's folder. The screen is gone
    // when this returns, before the guard closes leftover alerts.
    checkLibraryAndScreen (run.report, run.folder);
}

} // namespace tra
