/*
 * Converts shows and charts to and from juce::var trees, and counts the song entries of a show.
 * Reading fills a new record field by field; a show's blocks go through two local helpers, one for
 * each direction. Properties are set in the order in which LibraryWriter.cpp emits them, so the
 * two must change together.
 */
#include "trilhora/model/Show.h"

#include "trilhora/model/JsonSupport.h"

namespace tra
{

namespace
{
ShowBlock blockFromVar (const juce::var& value)
{
    ShowBlock block;
    block.id = json::idOrNew (value);
    block.name = getStringProperty (value, json::ids::name);

    // Without an array the list stays empty. Ids are added in their given order, with duplicates
    // kept and no check that such a song exists; an element of another type is taken as its text,
    // so 12 becomes "12".
    if (auto* songs = json::getArray (value, json::ids::songs))
        for (const auto& song : *songs)
            block.songs.add (song.toString());

    return block;
}

juce::var blockToVar (const ShowBlock& block)
{
    // Reference-counted: the var returned below holds the object and frees it with the last
    // reference, so nothing here deletes it.
    auto* object = new juce::DynamicObject();
    object->setProperty (json::ids::id, block.id);
    object->setProperty (json::ids::name, block.name);

    object->setProperty (json::ids::songs, json::arrayOf (block.songs, [] (const juce::String& id)
                                                          { return juce::var (id); }));
    return juce::var (object);
}
} // namespace

Show Show::fromVar (const juce::var& value)
{
    Show show;
    show.id = json::idOrNew (value);
    show.name = getStringProperty (value, json::ids::name);
    show.date = getStringProperty (value, json::ids::date);
    show.venue = getStringProperty (value, json::ids::venue);
    show.notices = getStringProperty (value, json::ids::notices);
    show.thanks = getStringProperty (value, json::ids::thanks);

    json::appendEach (show.blocks, value, json::ids::blocks, blockFromVar);

    return show;
}

juce::var Show::toVar (const Show& show)
{
    auto* object = new juce::DynamicObject();
    // DynamicObject keeps its properties in order of insertion, so this sequence decides the key
    // order in the JSON.
    object->setProperty (json::ids::id, show.id);
    object->setProperty (json::ids::name, show.name);
    object->setProperty (json::ids::date, show.date);
    object->setProperty (json::ids::venue, show.venue);
    object->setProperty (json::ids::notices, show.notices);
    object->setProperty (json::ids::thanks, show.thanks);

    object->setProperty (json::ids::blocks, json::arrayOf (show.blocks, blockToVar));
    return juce::var (object);
}

// Counts entries, not distinct songs: an id listed in two blocks counts twice, and blocks of 3 and
// 2 songs give 5. A show without blocks gives 0.
int Show::countSongs() const
{
    int count = 0;

    for (const auto& block : blocks)
        count += block.songs.size();

    return count;
}

//==============================================================================
Cifra Cifra::fromVar (const juce::var& value)
{
    Cifra cifra;
    cifra.id = json::idOrNew (value);
    cifra.title = getStringProperty (value, json::ids::title);
    cifra.artist = getStringProperty (value, json::ids::artist);
    cifra.key = getStringProperty (value, json::ids::key);
    cifra.text = getStringProperty (value, json::ids::text);
    cifra.songId = getStringProperty (value, json::ids::songId);
    cifra.updated = json::getInt64 (value, json::ids::updated, 0);
    return cifra;
}

juce::var Cifra::toVar (const Cifra& cifra)
{
    auto* object = new juce::DynamicObject();
    object->setProperty (json::ids::id, cifra.id);
    object->setProperty (json::ids::title, cifra.title);

    // artist, key and songId become properties only when they hold text; title and text are set
    // even when empty.
    if (cifra.artist.isNotEmpty())
        object->setProperty (json::ids::artist, cifra.artist);

    if (cifra.key.isNotEmpty())
        object->setProperty (json::ids::key, cifra.key);

    object->setProperty (json::ids::text, cifra.text);

    if (cifra.songId.isNotEmpty())
        object->setProperty (json::ids::songId, cifra.songId);

    object->setProperty (json::ids::updated, cifra.updated);
    return juce::var (object);
}

} // namespace tra
