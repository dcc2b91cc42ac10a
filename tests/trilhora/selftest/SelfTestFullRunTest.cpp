// The whole run of the checks in this process, every line in its order with its measured
// values. CTest runs it in a network namespace with loopback only where one can be made, so the
// phone server's fixed ports and the fixed-name announcement never meet this machine's network
// (elsewhere it runs on the machine's own network).
#include "trilhora/selftest/SelfTestRunner.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <regex>

using namespace tra;

// The report is checked by position in three steps. The first lines must match the patterns one by
// one, the phone and chart block is compared with two text files and cut out, and what remains is
// checked by its prefix up to the closing result line. A check added or moved in the early groups
// therefore needs its pattern at the same place in the list.
TEST (SelfTestGroups, EveryLineInOrderWithItsMeasuredValues)
{
    AudioEngine engine;
    // Starts as false, so a run that does not report success fails at the end.
    bool passed = false;
    const auto text = runSelfTestChecks (engine, passed);
    juce::StringArray lines;
    lines.addLines (text);
    // Removes lines with no characters at all. With false, lines made of spaces stay, and nothing
    // is trimmed: some patterns expect a space at the end, and detail lines begin with five.
    lines.removeEmptyStrings (false);

    // Descriptions as the report shows them; measured values by pattern.
    const char* const expected[] = {
        R"(OK   arquivo ausente e reportado)",
        R"(OK   arquivos separados por instrumento \(2 faixas\))",
        R"(OK   carrega stems sem erro )",
        R"(OK   duracao = 2\.000 s)",
        R"(OK   saida principal com audio \(pico 0\.[3-9][0-9][0-9]\))",
        R"(OK   para no fim da musica)",
        R"(OK   tempo de reproducao correto \((18[5-9]|190) blocos\))",
        R"(OK   mute silencia a faixa)",
        R"(OK   solo isola a sub-faixa \(solo 0\.[0-9]{3}, outra 0\.000\))",
        R"(OK   regiao muda o Kick \(0\.[0-9]{3} -> 0\.[0-9]{4}\))",
        R"(OK   regiao \+6 dB no Bass \(0\.[0-9]{3} -> [01]\.[0-9]{3}\))",
        R"(OK   calculo do ganho da regiao)",
        R"(OK   previa inicia)",
        R"(OK   previa toca \(pos [0-9]\.[0-9]{2} s\))",
        R"(OK   previa para)",
        R"(OK   regioes salvas no preset \(JSON\))",
        R"(OK   produtor do VS fica salvo na biblioteca)",
        R"(OK   separa SANFONA, CX, EP, HIT, VINHETA, REGENCIA, CLICK\.\.\. )",
        R"(OK   le o BPM escrito no nome do arquivo)",
        R"(OK   sem BPM no nome: nao inventa valor)",
        R"(OK   BPM da musica vem da faixa de click \(166\))",
        R"(OK   musica ja importada passa a usar o BPM do arquivo)",
        R"(OK   BPM editado pelo usuario e mantido)",
        R"(OK   marcacoes salvas no template \(ordenadas por tempo\))",
        R"(OK   onda sonora calculada dos arquivos)",
        R"(OK   detecta CLICK / REGENCIA / GUIA / CUE pelo nome)",
        R"(OK   nao marca faixas musicais como retorno)",
        R"(OK   split: click do VS so no L/fone \(L 0\.[0-9]{3}, R/PA 0\.000000\))",
        R"(OK   split: musica so no R/PA \(R 0\.[0-9]{3}, L 0\.000000\))",
        R"(OK   musica no fone: aparece no L/fone sem mudar o PA \(L [0-9]\.[0-9]{3}\))",
        R"(OK   musica no fone nao leva o click para o PA)",
        R"(OK   Testar PA: tom so na saida do PA)",
        R"(OK   Testar fone: bips so na saida do fone)",
        R"(OK   sem saida de retorno: click do VS nao vai ao PA)",
        R"(OK   marcacao de retorno salva no template)",
        R"(OK   regencia automatica: voz so no fone, nunca no PA \(L 0\.[0-9]{3}, R/PA 0\.000000\))",
        R"(OK   regencia automatica: sem saida de retorno, fica muda)",
        R"(OK   regencia automatica: desligada nao toca nada)",
        R"(OK   regencia automatica: fala 1 compasso antes de cada parte \(a do inicio nao\))",
        R"(OK   regencia automatica: nao toca em VS que ja tem regencia)",
        R"(OK   regencia automatica: voz do Windows fala a parte \(offline\))",
        R"(     voz em portugues instalada: sim, "Refrao" = [0-3]\.[0-9]{2} s)",
        R"(OK   gravacao: comeca a gravar)",
        R"(OK   gravacao: tomada comeca no ponto da musica \(1\.0[01][0-9] s, 0\.[0-9]{2} s\))",
        R"(OK   gravacao: regravar um trecho substitui so aquele trecho \(antes 0\.10, trecho 0\.30, depois 0\.10\))",
        R"(OK   gravacao: vira a sub-faixa REGENCIA \(gravada\), so no fone)",
        R"(OK   estudio: grava numa musica nova \(sem audio\))",
        R"(OK   estudio: continua tocando alem do fim da musica \([0-9]\.[0-9]{2} s\))",
        R"(OK   estudio: click sai na saida principal quando nao ha fone separado \(pico [0-9]\.[0-9]{2}\))",
        R"(OK   estudio: tomada estereo \([0-9]\.[0-9]{2} s\))",
        R"(OK   estudio: gravacao nova vira arquivo estereo, sem o atraso no comeco)",
        R"(OK   estudio: regravar um trecho troca so aquele trecho \(versao anterior intacta\))",
        R"(OK   estudio: cada tomada vira uma versao nova \(desfazer\))",
        R"re(OK   estudio: gravacao aparece como "Gravado no TRILHORA \(versao 3\)" \(sem o caminho interno\))re",
        R"(OK   editar: silenciar so o trecho selecionado)",
        R"(OK   editar: manter so a selecao \(limpa antes e depois\))",
        R"(OK   editar: volume -6 dB na sub-faixa inteira)",
        R"(OK   editar: normalizar \(pico em -1 dB\))",
        R"(OK   editar: mover o trecho \(o lugar antigo fica em silencio\))",
        R"(OK   editar: duplicar o trecho no cursor)",
        R"(OK   editar: fade in suave ao longo da selecao)",
        R"(OK   editar: regravar selecao troca so o trecho selecionado)",
        R"(OK   efeitos: corte de graves tira o ronco \(pico 0\.(2[6-9]|3[0-9]|4[01])\))",
        R"(OK   efeitos: limitador nunca deixa estourar \(pico 0\.(7[1-9]|8[0-9]|9[0-2])\))",
        R"(OK   efeitos: reverb/delay ganham cauda no fim)",
        R"(OK   efeitos: aplicar so no trecho selecionado \(o resto fica igual\))",
        R"(OK   efeitos: preset sugerido pelo instrumento)",
        R"(OK   compactar: FLAC sem perda e menor \([0-9]+ KB de [0-9]+ KB\))",
        R"(OK   compactar: MP3 do Windows em sincronia com as outras faixas \(-?[0-9]+ amostras\))",
        R"(     mp3: atraso compensado [0-9]+ amostras; clique em 7[12][0-9]{3} \(original 72000\))",
        R"(OK   editar: onda detalhada para o zoom \(5 ms por coluna\))",
        R"(OK   estudio: ouvir o microfone pelo programa liga e desliga)",
        R"(OK   estudio: Tap calcula o BPM pelas batidas)",
        R"(OK   campos de texto em MAIUSCULAS \(com acento e limite de tamanho\))",
        R"(OK   estudio: entradas mono e pares estereo)",
        R"(OK   fora do estudio: musica sem audio nao toca)",
        R"(OK   catalogo \(vitrine\): le os VS do site com preco e contato do produtor)",
        R"(OK   catalogo: preco em reais)",
    };

    // Stops here if the report is too short, since the loop below reads one line for each pattern
    // and the result line must still follow them.
    ASSERT_GT (lines.size(), (int) std::size (expected)) << text;

    // regex_match compares the whole line, so literal brackets, dots and plus signs are escaped in
    // the patterns. For the playing time, 187 blocks match (18[5-9]|190) and 191 do not. A pattern
    // whose text contains a bracket followed by a quote needs a longer raw-string delimiter, as
    // the R"re( one has, or the string would end early. One missing line shifts all later ones, so
    // the first mismatch reported is the one to look at.
    for (int i = 0; i < (int) std::size (expected); ++i)
        EXPECT_TRUE (std::regex_match (lines[i].toStdString(), std::regex (expected[i]))) << lines[i];

    // The phone remote, lyrics, version and chord-chart groups follow the catalogue, as the
    // expected files of their network test list them. Whether the
    // fixed ".local" name is announced and answered depends on this machine's network (the
    // network test fixes it in a namespace of its own), so those lines are left out here.
    {
        // Both ends of the block are found by their exact full text. Rewording either line in the
        // report means changing it here as well, or the search gives -1 and the test stops at the
        // check below.
        const auto first = lines.indexOf ("OK   celular: servidor local inicia");
        const auto last = lines.indexOf ("OK   cifras (tela): colado com Intro:, nbsp e notas minusculas -> transpoe tudo");
        ASSERT_TRUE (first >= 0 && last > first) << text;
        juce::StringArray block, wanted;

        // Both ends are included. The lines skipped here must be the same kinds as those removed
        // from the wanted list below, or the two sides no longer line up.
        for (int i = first; i <= last; ++i)
            if (! lines[i].contains ("nome fixo:") && ! lines[i].contains ("trilhora-selftest.local -> ") && ! lines[i].startsWith ("INFO "))
                block.add (lines[i]);

        const auto folder = juce::File (TRA_TEST_SOURCE_DIR).getChildFile ("tests/trilhora/selftest");
        // The two files are joined with nothing between them, so the first has to end with a line
        // break; otherwise its last line and the first chart line would become one. A file that
        // cannot be read gives no text, which shows up as missing lines in the comparison.
        wanted.addLines (folder.getChildFile ("expected-phone-lines.txt").loadFileAsString() + folder.getChildFile ("expected-chart-lines.txt").loadFileAsString());
        wanted.removeEmptyStrings (false);

        // Runs from the end because removing an entry moves the later ones down, and a forward
        // loop would skip the one after it. The files hold "@INFO@" where the report has a line
        // starting with "INFO ".
        for (int i = wanted.size(); --i >= 0;)
            if (wanted[i].contains ("nome fixo:") || wanted[i].contains ("trilhora-selftest.local -> ") || wanted[i] == "@INFO@")
                wanted.remove (i);

        // Compared as one text, so a failure shows the differing lines in their surroundings and
        // also catches a wrong order.
        EXPECT_EQ (block.joinIntoString ("\n"), wanted.joinIntoString ("\n"));
        lines.removeRange (first, last - first + 1);
    }

    // The later groups (their own suites check their lines) pass too, and so does the run.
    for (int i = (int) std::size (expected); i < lines.size() - 1; ++i)
        EXPECT_TRUE (lines[i].startsWith ("OK   ") || lines[i].startsWith ("     ")) << lines[i];

    // The flag and the last line are two separate reports of the same result, and both must say
    // that the run passed. The loop above stops one line early because the result line has a
    // prefix of its own.
    EXPECT_TRUE (passed) << text;
    EXPECT_EQ (lines[lines.size() - 1], "RESULTADO: OK") << text;
}
