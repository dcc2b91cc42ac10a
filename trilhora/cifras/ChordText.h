/*
    The chord-text engine: everything that shows or edits chords builds on it (chord editor,
    chart screens, lyrics monitor, phone band page).

    - ChordSymbols.h: one chord in chart notation, the typing filter, normalisation, suggestions list.
    - ChordLines.h: cleaning and classification of chart lines, section keys, column-keeping edits.
    - ChordKeys.h: keys, harmonic fields, suggestions and the two transposers.
    - PastedChart.h: charts pasted from web pages.
    - LyricMatching.h: markers matched with a pasted chart, chords carried to other wording.

    Plain free functions over juce::String; every length, index and column counts characters
    (code points), never bytes. No screen code: includes juce_core and the song records only.
    Threads: message thread; nothing keeps state besides constant tables built on first use.
*/
#pragma once

#include "trilhora/cifras/ChordKeys.h"
#include "trilhora/cifras/ChordLines.h"
#include "trilhora/cifras/ChordSymbols.h"
#include "trilhora/cifras/LyricMatching.h"
#include "trilhora/cifras/PastedChart.h"
