// The library file: the two readings of it (the parser's events straight into the records, as
// the load does, and the juce::var tree through every record's reader) must agree on every
// input, and neither may crash.
#include "FuzzSupport.h"
#include "common/input/Json.h"
#include "tests/trilhora/model/RecordsEqual.h"
#include "trilhora/model/LibraryReader.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto text = fuzz::text (data, size);
    juce::var root;
    std::vector<tra::Song> songs;
    std::vector<tra::Show> shows;
    std::vector<tra::Cifra> cifras;

    if (common::parseJson (text, root).wasOk() && root.isObject())
    {
        for (const auto* key : { "songs", "shows", "cifras" })
        {
            if (const auto* list = root[key].getArray())
            {
                for (const auto& item : *list)
                {
                    // Every reader on every element, whatever list it stands in.
                    const auto song = tra::Song::fromVar (item);
                    const auto show = tra::Show::fromVar (item);
                    const auto cifra = tra::Cifra::fromVar (item);

                    if (juce::String (key) == "songs")
                        songs.push_back (song);
                    else if (juce::String (key) == "shows")
                        shows.push_back (show);
                    else
                        cifras.push_back (cifra);
                }
            }
        }
    }
    else
    {
        root = juce::var();
    }

    std::vector<tra::Song> directSongs;
    std::vector<tra::Show> directShows;
    std::vector<tra::Cifra> directCifras;
    bool blank = false;
    const bool read = tra::readLibraryJson (text.toRawUTF8(), directSongs, directShows, directCifras, blank);

    if (read != root.isObject() || ! tra::test::sameRecords (songs, directSongs) || ! tra::test::sameRecords (shows, directShows) || ! tra::test::sameRecords (cifras, directCifras))
        std::abort();

    return 0;
}
