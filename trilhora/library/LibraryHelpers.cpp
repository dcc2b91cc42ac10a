/*
 * Formats, sums, sorts and searches songs for the library views, and saves with a warning on
 * failure. Search takes two steps: searchQuery prepares the typed text once, then songMatches
 * tests it against each song.
 */
#include "trilhora/library/LibraryHelpers.h"

#include "trilhora/model/Helpers.h"
#include "trilhora/ui/Dialogs.h"

#include <algorithm>
#include <cstdio>

namespace tra::libraryui
{

juce::String formatBpm (double bpm)
{
    char text[32] = {};
    std::snprintf (text, sizeof (text), "%g", bpm);
    return juce::String (text);
}

double totalDuration (Library& library, const juce::StringArray& songIds)
{
    double total = 0.0;

    for (const auto& id : songIds)
        if (const auto* song = library.findSong (id))
            total += song->durationSec;

    return total;
}

void sortByTitle (std::vector<const Song*>& songs)
{
    std::sort (songs.begin(), songs.end(), [] (const Song* a, const Song* b)
               { return a->title.compareNatural (b->title) < 0; });
}

juce::String searchQuery (const juce::String& typed)
{
    return toUpperPortuguese (typed.trim());
}

// The query must come from searchQuery, since only the song's fields are upper-cased here: typed "
// rock " becomes "ROCK" and finds the style "Pop Rock", while a raw "rock" would find nothing. The
// three fields are tested separately, so a query can't span title and artist.
bool songMatches (const Song& song, const juce::String& query)
{
    return query.isEmpty() || toUpperPortuguese (song.title).contains (query) || toUpperPortuguese (song.artist).contains (query) || toUpperPortuguese (song.style).contains (query);
}

juce::String saveFailedText()
{
    return juce::String::fromUTF8 (u8"Não foi possível gravar a biblioteca no disco. A alteração vale enquanto o "
                                   u8"programa estiver aberto; verifique o espaço e a permissão da pasta e tente de novo.");
}

bool saveOrWarn (Library& library, const juce::String& title)
{
    if (library.save())
        return true;

    showMessageBox (title, saveFailedText());
    return false;
}

} // namespace tra::libraryui
