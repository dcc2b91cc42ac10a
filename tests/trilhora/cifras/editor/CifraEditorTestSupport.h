// Helpers of the chord editor suites: a song's markers with accented lyrics, the open alert's
// (finding windows and answering alerts come from UiTestSupport.h).
#pragma once

#include "trilhora/cifras/editor/CifraEditor.h"
#include "trilhora/model/Helpers.h"
#include "trilhora/ui/UiTestSupport.h"

#include <gtest/gtest.h>

namespace tra::test
{

inline Marker makeMarker (const juce::String& name, const juce::String& lyrics, const juce::String& chords = {}, const juce::String& partChords = {})
{
    Marker m;
    m.id = createUniqueId();
    m.text = name;
    m.lyrics = lyrics;
    m.chords = chords;
    m.partChords = partChords;
    return m;
}

inline juce::StringArray strings (std::initializer_list<juce::String> items)
{
    juce::StringArray result;

    for (const auto& item : items)
        result.add (item);

    return result;
}

/** A chord line with each chord at its column. */
inline juce::String chordLine (std::initializer_list<std::pair<int, const char*>> chords)
{
    juce::String line;

    for (const auto& [column, chord] : chords)
        line = line.paddedRight (' ', column) + juce::String::fromUTF8 (chord);

    return line;
}

/** "Luz da Manhã": an intro and a final without lyrics, two sung parts (one with a blank line)
    and an empty solo; every chord stands on the first letter of its syllable. */
inline std::vector<Marker> luzDaManha()
{
    const auto verso = juce::StringArray { chordLine ({ { 0, "E" }, { 11, "B" }, { 25, "C#m" } }),
                                           chordLine ({ { 7, "A" }, { 21, "E" } }),
                                           juce::String(),
                                           chordLine ({ { 0, "C#m" }, { 7, "B" }, { 21, "A" } }) };
    const auto refrao = juce::StringArray { chordLine ({ { 0, "E" }, { 7, "B" }, { 19, "C#m" } }),
                                            chordLine ({ { 0, "A" }, { 7, "F#m7" }, { 16, "B4" }, { 25, "B" } }) };
    return {
        makeMarker ("Intro", {}, {}, "E | B | C#m | A"),
        makeMarker ("Verso 1",
                    utf8 (u8"Quando a manhã chegar no céu de São João\n"
                          u8"eu vou cantar de coração\n"
                          u8"\n"
                          u8"tua canção no meu violão"),
                    verso.joinIntoString ("\n")),
        makeMarker (utf8 (u8"Refrão"),
                    utf8 (u8"Ó luz, ilumina o caminho\n"
                          u8"não me deixes sozinho, irmão"),
                    refrao.joinIntoString ("\n")),
        makeMarker ("Solo", {}),
        makeMarker ("Final", {}, {}, "A | B | E"),
    };
}

/** Each case gets the program's look and feel and leaves no alert behind. */
class CifraEditorTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        closeAllAlerts();
        juce::PopupMenu::dismissAllActiveMenus();

        // A window a failed case left open goes before the look and feel it paints with.
        while (auto* window = findOnDesktop<juce::DialogWindow>())
        {
            window->exitModalState (0);

            if (! pumpUntil ([window]
                             { return findOnDesktop<juce::DialogWindow>() != window; }))
                break;
        }

        pumpFor (20);
    }

    ScopedLookAndFeel lookAndFeel;
};

} // namespace tra::test
