// Chord charts in the text layout of chord web sites, for the paste suites and the benchmark.
#pragma once

#include "CifraTestUtil.h"

namespace tra::test
{

/** A chart as copied from a chord site: site and song title, "Tom:", capo, tuning, bracketed
    parts, chord-over-lyric lines (one of them indented), tablature, "x2" repeats, a chord that
    must be shortened, web spellings (maj7, º) and the site's footer. */
inline juce::String noiteDeEstrelasChart()
{
    return u (u8"Cifras e Letras - o seu site de cifras\n"
              u8"Noite de Estrelas\n"
              u8"Banda Teste\n"
              u8"\n"
              u8"Tom: D\n"
              u8"Capotraste na 2ª casa\n"
              u8"Afinação: E A D G B E\n"
              u8"\n"
              u8"[Intro] D  A  Bm  G\n"
              u8"\n"
              u8"[Tab - Intro]\n"
              u8"E|-----------------------------|\n"
              u8"B|---3---2---3---3-------------|\n"
              u8"G|---2---2---4---0-------------|\n"
              u8"D|---0---2---4---0-------------|\n"
              u8"A|-----------------------------|\n"
              u8"E|-----------------------------|\n"
              u8"\n"
              u8"[Primeira Parte]\n"
              u8"\n"
              u8"D                         A\n"
              u8"Na noite clara eu vi você chegar\n"
              u8"Bm                      Gmaj7\n"
              u8"Com o céu inteiro a nos guiar\n"
              u8"D                       A\n"
              u8"Cada estrela acesa é um sinal\n"
              u8"          Bm       G   A\n"
              u8"    Que o amor não tem final\n"
              u8"\n"
              u8"[Refrão]\n"
              u8"\n"
              u8"G      D          A\n"
              u8"Ô ô ô, coração na mão\n"
              u8"G            D    F#m7(11)\n"
              u8"Canta comigo essa canção\n"
              u8"Em7       G           A7(4)  x2\n"
              u8"E a noite inteira vai brilhar\n"
              u8"\n"
              u8"[Solo] G  D  A  Bm  (2x)\n"
              u8"\n"
              u8"E|--7--5--3--2--|\n"
              u8"B|--------------|\n"
              u8"\n"
              u8"[Segunda Parte]\n"
              u8"\n"
              u8"D                    A\n"
              u8"Todo o caminho até o mar\n"
              u8"Bm        F#m7(11)   Bº\n"
              u8"Eu sigo a luz do teu olhar\n"
              u8"\n"
              u8"[Final] G  A  D\n"
              u8"\n"
              u8"Composição de Fulano de Tal. Enviada por Beltrano.\n");
}

/** A chart body of about `lines` lines, made by repeating the parts above (for the benchmark). */
inline juce::String longChart (int lines)
{
    juce::StringArray body;
    body.addLines (noiteDeEstrelasChart());
    juce::StringArray out;

    for (int i = 0; i < 8; ++i)
        out.add (body[i]);

    while (out.size() < lines)
        for (int i = 8; i < body.size() - 2 && out.size() < lines; ++i)
            out.add (body[i]);

    return out.joinIntoString ("\n");
}

} // namespace tra::test
