/*
    Reads the library file's text straight into the song, show and chart lists: the parser's
    events build the records as they come, with the reading rules of SongReading.h, without a
    juce::var tree of the whole document. Shows and charts, few and small, go through a var
    tree of their own element each.

    Includes: juce_core and the model. Threads: message thread (readers create ids).
*/
#pragma once

#include "trilhora/model/Show.h"
#include "trilhora/model/Song.h"

namespace tra
{

/** Fills the three lists from the library document (UTF-8, ending with a NUL). False, with
    the lists empty, when the text does not parse, nests too deep, or its root is not an
    object; blank is true set when the text held nothing but blanks. */
bool readLibraryJson (const char* utf8, std::vector<Song>& songs, std::vector<Show>& shows, std::vector<Cifra>& cifras, bool& blank);

} // namespace tra
