/*
 * Turns the events of a JSON parser directly into songs, shows and charts, without building a tree
 * of the whole file. Reader keeps a stack of frames, one per open object or list, and each record
 * frame collects its values in slots numbered by a key table. When a record's object closes, the
 * functions of SongReading.h read it from those slots and it joins the list of its owner, so
 * regions are finished before their sub, subs before their track and tracks before their song.
 * Shows and charts are the exception: each is built as a juce::var and then converted. Unknown
 * keys and their contents are skipped, and a failed parse hands back empty lists.
 */
#include "trilhora/model/LibraryReader.h"
#include "common/input/Json.h"

#include "trilhora/model/SongReading.h"

#include <array>
#include <cstring>

namespace tra
{

namespace
{
/** A key of a record's table: its name, and whether its value is one of the record's lists. */
struct Key
{
    // The length is measured once, so key() can reject most names without comparing their bytes.
    Key (const char* name, const juce::Identifier* identifier, bool isList = false) :
        text (name), length (std::strlen (name)), id (identifier), list (isList) {}

    // Not copied: it must point to text that lives as long as the table, such as a literal.
    const char* text;
    size_t length;
    // A pointer to the shared Identifier, so building the tables reads no Identifier.
    const juce::Identifier* id;
    bool list = false;
};

using Table = std::vector<Key>;

namespace ids = json::ids;

// A key missing from its table is dropped on reading, so a new field needs an entry here as well
// as in its reader. Entries with true are lists of records and go through listNamed. The order
// affects speed, not the result.
const Table songKeys { { "id", &ids::id }, { "title", &ids::title }, { "artist", &ids::artist }, { "style", &ids::style }, { "producer", &ids::producer }, { "key", &ids::key }, { "notes", &ids::notes }, { "lyrics", &ids::lyrics }, { "bpm", &ids::bpm }, { "beatsPerBar", &ids::beatsPerBar }, { "beatUnit", &ids::beatUnit }, { "clickOffsetMs", &ids::clickOffsetMs }, { "durationSec", &ids::durationSec }, { "created", &ids::created }, { "bpmChecked", &ids::bpmChecked }, { "tracks", &ids::tracks, true }, { "markers", &ids::markers, true } };
const Table trackKeys { { "id", &ids::id }, { "name", &ids::name }, { "instrument", &ids::instrument }, { "volume", &ids::volume }, { "mute", &ids::mute }, { "solo", &ids::solo }, { "midi", &ids::midi }, { "plugin", &ids::plugin }, { "subs", &ids::subs, true } };
const Table subKeys { { "id", &ids::id }, { "name", &ids::name }, { "file", &ids::file }, { "volume", &ids::volume }, { "mute", &ids::mute }, { "solo", &ids::solo }, { "monitor", &ids::monitor }, { "regions", &ids::regions, true } };
const Table regionKeys { { "id", &ids::id }, { "name", &ids::name }, { "start", &ids::start }, { "end", &ids::end }, { "gainDb", &ids::gainDb }, { "fadeMs", &ids::fadeMs } };
const Table markerKeys { { "id", &ids::id }, { "text", &ids::text }, { "time", &ids::time }, { "lyrics", &ids::lyrics }, { "chords", &ids::chords }, { "partChords", &ids::partChords } };
// Other root properties are passed over without being looked at.
const Table rootKeys { { "songs", &ids::songs, true }, { "shows", &ids::shows, true }, { "cifras", &ids::cifras, true } };

// At least the size of the longest record table, now the 17 entries of songKeys. SlotFields::reset
// writes one slot per key, so a longer table would run past the arrays.
constexpr size_t maxKeys = 17;

/** The first key of the table from start on, going round past its end, that matches; -1 when
    none does. Files name a record's keys, and the readers ask for its fields, in the table's
    order: a search that starts after the key found last mostly ends at its first step. */
template <typename Matches>
int findKey (const Table& table, size_t start, Matches matches)
{
    // With 6 keys and start 4 the order is 4, 5, 0, 1, 2, 3; a start of 6 wraps to 0. Each key is
    // tried once at most, and an empty table never reaches the modulo.
    const auto count = table.size();

    for (size_t n = 0, i = count > 0 ? start % count : 0; n < count; ++n, i = i + 1 == count ? 0 : i + 1)
        if (matches (table[i]))
            return (int) i;

    return -1;
}

/** The properties of one record object as the parser gave them, for the readers of
    SongReading.h; its lists arrive already read. */
struct SlotFields
{
    // Frames are used again for one object after another, so whatever the last one left must go,
    // or a song without a title would take the title of the song before it. Slots beyond this
    // table's keys may keep old values, since findKey cannot return them.
    void reset (const Table& keys)
    {
        table = &keys;
        next = 0;
        present.fill (false);

        for (size_t i = 0; i < keys.size(); ++i)
            values[i] = juce::var();

        tracks.clear();
        subs.clear();
        regions.clear();
        markers.clear();
    }

    // Gives nullptr for an unknown name, for a key the object did not have and for a list, which
    // is fetched through list instead.
    const juce::var* raw (const juce::Identifier& name) const
    {
        const auto found = findKey (*table, next, [&name] (const Key& key)
                                    { return *key.id == name; });

        if (found < 0)
            return nullptr;

        const auto i = (size_t) found;
        // Moves on even when the field is absent from the object, so a reader asking in table
        // order keeps finding its key at the first step.
        next = i + 1;
        return present[i] && ! (*table)[i].list ? &values[i] : nullptr;
    }

    // The name and the converter are not needed: the record type alone picks the list, and its
    // elements are already converted. This relies on no record having two lists of the same type.
    template <typename Record, typename Read>
    void list (const juce::Identifier&, std::vector<Record>& out, Read) const
    {
        auto& read = listOf (out);

        // An empty target takes the whole vector by swapping, without moving single records;
        // otherwise the records are added behind those already there.
        if (out.empty())
            out.swap (read);
        else
            for (auto& record : read)
                out.push_back (std::move (record));

        // After the loop the source still holds moved-from records, which must not be handed out a
        // second time.
        read.clear();
    }

    // The argument serves only to select the overload by its element type; its content is not
    // looked at.
    std::vector<Track>& listOf (const std::vector<Track>&) const { return tracks; }
    std::vector<Sub>& listOf (const std::vector<Sub>&) const { return subs; }
    std::vector<Region>& listOf (const std::vector<Region>&) const { return regions; }
    std::vector<Marker>& listOf (const std::vector<Marker>&) const { return markers; }

    const Table* table = nullptr;
    mutable size_t next = 0; // where raw starts its search
    // Index i belongs to entry i of the table, here and in present.
    std::array<juce::var, maxKeys> values;
    // Tells a key given as null, whose slot holds a void var, from a key the object does not have.
    std::array<bool, maxKeys> present {};
    // Mutable because a finished record is read through a const reference, while list empties
    // these vectors.
    mutable std::vector<Track> tracks;
    mutable std::vector<Sub> subs;
    mutable std::vector<Region> regions;
    mutable std::vector<Marker> markers;
};

// The order matters: isList takes everything from songs to markers as a list, so a new list kind
// belongs between those two and any other kind outside them.
enum class Kind
{
    root,
    song,
    track,
    sub,
    region,
    marker, // objects read into records
    songs,
    shows,
    cifras,
    tracks,
    subs,
    regions,
    markers, // arrays of records
    skip,    // a value nobody reads
    tree     // a show or a chart, as a juce::var
};

class Reader final : public common::JsonEvents
{
public:
    Reader (std::vector<Song>& s, std::vector<Show>& sh, std::vector<Cifra>& c) :
        songs (s), shows (sh), cifras (c)
    {
        // Allocated once for the deepest nesting and not resized afterwards, so references to
        // frames stay valid across push and close.
        frames.resize ((size_t) common::jsonDepthLimit + 2);
    }

    // Still false after a successful parse when the text held no value at all; that is how a blank
    // file is recognised.
    bool sawRoot = false;
    bool rootIsObject = false;

    bool null() override { return scalar ({}); }
    bool boolean (bool value) override { return scalar (value); }
    bool integer (juce::int64 value) override
    {
        // Whole numbers inside a show or chart go directly to the builder; through scalar they
        // would arrive as doubles.
        if (tree())
            return builder.integer (value);

        // The kinds juce::JSON gives: an int below 2^31 in magnitude, else an int64.
        const bool small = value > -2147483648LL && value < 2147483648LL;
        // 2147483647 stays an int, 2147483648 becomes an int64. So does -2147483648, as the lower
        // bound is exclusive.
        return scalar (small ? juce::var ((int) value) : juce::var (value));
    }
    bool number (double value) override { return scalar (value); }
    bool string (const char* utf8, size_t bytes) override
    {
        if (tree())
            return builder.string (utf8, bytes);

        // A text nobody reads is not made.
        if (depth > 0 && ! isList (top().kind) && top().slot < 0)
            return true;

        // The byte count is passed on, so the text needs no terminating zero.
        return scalar (juce::String::fromUTF8 (utf8, (int) bytes));
    }

    bool startObject() override { return open (true); }
    bool startArray() override { return open (false); }
    bool endObject() override { return close(); }
    bool endArray() override { return close(); }

    bool key (const char* utf8, size_t bytes) override
    {
        auto& frame = top();

        if (frame.kind == Kind::tree)
            return builder.key (utf8, bytes);

        // Forgets the previous key first, so the value of an unknown key is dropped and not stored
        // under the key before it.
        frame.slot = -1;

        // Keys inside a skipped value, whose frame has no table.
        if (frame.table == nullptr)
            return true;

        // Starts behind the key found last: after "title" in slot 1 the search begins at "artist"
        // in slot 2. At the start of an object lastSlot is -1, which gives slot 0. An unknown key
        // in between does not move this position.
        const auto found = findKey (*frame.table, (size_t) (frame.lastSlot + 1), [utf8, bytes] (const Key& key)
                                    { return key.length == bytes && std::memcmp (key.text, utf8, bytes) == 0; });

        if (found >= 0)
            frame.slot = frame.lastSlot = found;

        return true;
    }

    // Drops all that was read so far, so that going through the text again does not add records
    // twice. The frames need no clearing, as push prepares each one.
    bool restart() override
    {
        songs.clear();
        shows.clear();
        cifras.clear();
        depth = 0;
        sawRoot = rootIsObject = false;
        return true;
    }

private:
    struct Frame
    {
        Kind kind = Kind::skip;
        const Table* table = nullptr; // the keys of a record or of the root
        int slot = -1;                // the key whose value comes next, -1 for one nobody reads
        int lastSlot = -1;            // the key found last in this object
        // Starts at 1 for the object or array that opened the frame; the frame is popped when the
        // count is back at 0.
        int skipped = 0;              // nesting inside a skipped or var value
        SlotFields fields;
    };

    // Needs at least one open frame; callers that may run at the root test depth first.
    Frame& top() { return frames[(size_t) depth - 1]; }
    bool tree() const { return depth > 0 && frames[(size_t) depth - 1].kind == Kind::tree; }

    Frame& push (Kind kind, const Table* table = nullptr)
    {
        auto& frame = frames[(size_t) depth++];
        frame.kind = kind;
        frame.table = table;
        frame.slot = frame.lastSlot = -1;
        frame.skipped = 0;

        // The root needs no slots: its three keys are all lists, and their records go straight
        // into the caller's vectors.
        if (table != nullptr && kind != Kind::root)
            frame.fields.reset (*table);

        return frame;
    }

    static const Table* keysOf (Kind record)
    {
        return record == Kind::song     ? &songKeys
               : record == Kind::track  ? &trackKeys
               : record == Kind::sub    ? &subKeys
               : record == Kind::region ? &regionKeys
               : record == Kind::marker ? &markerKeys
                                        : nullptr;
    }

    // Shows and charts fall through to tree, because their fromVar functions take a whole
    // juce::var.
    static Kind elementOf (Kind list)
    {
        return list == Kind::songs     ? Kind::song
               : list == Kind::tracks  ? Kind::track
               : list == Kind::subs    ? Kind::sub
               : list == Kind::regions ? Kind::region
               : list == Kind::markers ? Kind::marker
                                       : Kind::tree;
    }

    static bool isList (Kind kind) { return kind >= Kind::songs && kind <= Kind::markers; }

    /** The list that a key of a record or of the root names. */
    static Kind listNamed (const juce::Identifier& id)
    {
        if (id == ids::songs)
            return Kind::songs;
        if (id == ids::shows)
            return Kind::shows;
        if (id == ids::cifras)
            return Kind::cifras;
        if (id == ids::tracks)
            return Kind::tracks;
        if (id == ids::subs)
            return Kind::subs;
        if (id == ids::regions)
            return Kind::regions;
        // Called only for table entries marked as lists, so markers is what remains. A new list
        // key needs its own test above, or its elements would be read as markers.
        return Kind::markers;
    }

    /** Empties the list a key names (a repeated key takes the last value, as in a var). */
    void clearList (Frame& frame, Kind list)
    {
        if (list == Kind::songs)
            songs.clear();
        if (list == Kind::shows)
            shows.clear();
        if (list == Kind::cifras)
            cifras.clear();
        if (list == Kind::tracks)
            frame.fields.tracks.clear();
        if (list == Kind::subs)
            frame.fields.subs.clear();
        if (list == Kind::regions)
            frame.fields.regions.clear();
        if (list == Kind::markers)
            frame.fields.markers.clear();
    }

    /** A record for an element that is not an object: all defaults, as fromVar gives. */
    void appendPlain (Kind list, const juce::var& value)
    {
        const reading::VarFields plain { value };
        // The top frame is the list and the one below it the record that owns it. The second
        // always exists, because a root array is opened as skip and not as a list.
        auto& owner = frames[(size_t) depth - 2].fields;

        if (list == Kind::songs)
            songs.push_back (reading::readSong (plain));
        if (list == Kind::shows)
            shows.push_back (Show::fromVar (value));
        if (list == Kind::cifras)
            cifras.push_back (Cifra::fromVar (value));
        if (list == Kind::tracks)
            owner.tracks.push_back (reading::readTrack (plain));
        if (list == Kind::subs)
            owner.subs.push_back (reading::readSub (plain));
        if (list == Kind::regions)
            owner.regions.push_back (reading::readRegion (plain));
        if (list == Kind::markers)
            owner.markers.push_back (reading::readMarker (plain));
    }

    bool scalar (juce::var value)
    {
        if (depth == 0)
            return false; // the root is an object or an array

        auto& frame = top();

        // Only null, flags and fractional numbers get here for a tree, since integer() and
        // string() serve the builder themselves; the cast to double therefore loses nothing.
        if (frame.kind == Kind::tree)
            return value.isVoid() ? builder.null() : value.isBool() ? builder.boolean ((bool) value)
                                                                    : builder.number ((double) value);

        if (frame.kind == Kind::skip)
            return true;

        if (isList (frame.kind))
        {
            appendPlain (frame.kind, value);
            return true;
        }

        if (frame.slot < 0)
            return true;

        const auto& key = (*frame.table)[(size_t) frame.slot];

        // A plain value where a list belongs, such as "tracks": null, still counts as the key's
        // last value and empties a list read earlier.
        if (key.list)
        {
            clearList (frame, listNamed (*key.id));
        }
        else
        {
            // A repeated key overwrites its slot, so the last value wins.
            frame.fields.values[(size_t) frame.slot] = std::move (value);
            frame.fields.present[(size_t) frame.slot] = true;
        }

        return true;
    }

    bool open (bool object)
    {
        if (depth == 0)
        {
            sawRoot = true;
            rootIsObject = object;
            // A root array is read through to its end as a skipped value, so its syntax is still
            // checked, but rootIsObject stays false and readLibraryJson refuses it.
            push (object ? Kind::root : Kind::skip, object ? &rootKeys : nullptr).skipped = object ? 0 : 1;
            return true;
        }

        auto& frame = top();

        if (frame.kind == Kind::skip || frame.kind == Kind::tree)
        {
            // Nested values in a skipped part or a tree are merely counted and take no frame of
            // their own.
            ++frame.skipped;
            return frame.kind == Kind::skip || (object ? builder.startObject() : builder.startArray());
        }

        if (isList (frame.kind))
        {
            const auto element = elementOf (frame.kind);

            if (element == Kind::tree)
            {
                // One builder serves all shows and charts in turn, so it is emptied before each.
                // The opening event is passed on as well, because it belongs to the value being
                // built.
                builder.restart();
                push (Kind::tree).skipped = 1;
                return object ? builder.startObject() : builder.startArray();
            }

            // An array in place of a record gives a default record, as a plain value does, and its
            // content is skipped.
            if (! object)
            {
                appendPlain (frame.kind, juce::var (juce::Array<juce::var>()));
                push (Kind::skip).skipped = 1;
                return true;
            }

            // Clears the slots of this frame for the new record; the owner's frame below keeps
            // what it has collected.
            push (element, keysOf (element));
            return true;
        }

        // A value of a record's key (or of the root's).
        if (frame.slot < 0)
        {
            push (Kind::skip).skipped = 1;
            return true;
        }

        const auto& key = (*frame.table)[(size_t) frame.slot];

        if (key.list)
        {
            const auto list = listNamed (*key.id);
            clearList (frame, list);

            // An object where a list belongs is skipped, and the list, emptied just above, stays
            // empty.
            if (object)
                push (Kind::skip).skipped = 1;
            else
                push (list);

            return true;
        }

        // An object or an array where a text, a number or a flag belongs: what a var holding
        // one converts to does not depend on what is inside.
        frame.fields.values[(size_t) frame.slot] = object ? juce::var (new juce::DynamicObject()) : juce::var (juce::Array<juce::var>());
        frame.fields.present[(size_t) frame.slot] = true;
        push (Kind::skip).skipped = 1;
        return true;
    }

    // Ends either one nesting level of a skipped or built value, or a whole frame.
    bool close()
    {
        auto& frame = top();

        if (frame.kind == Kind::skip || frame.kind == Kind::tree)
        {
            const bool inTree = frame.kind == Kind::tree;

            if (inTree && ! builder.endObject())
                return false; // endObject and endArray are alike for the builder

            // For a show like {"blocks": [{}]} the count rises 1, 2, 3 and falls 2, 1, 0; only at
            // 0 is the value complete.
            if (--frame.skipped > 0)
                return true;

            --depth;

            if (inTree)
            {
                const auto value = builder.take();

                // The frame is already popped, so top is the list holding the show or chart. Trees
                // are opened in those two lists alone, which makes the else branch the charts.
                if (top().kind == Kind::shows)
                    shows.push_back (Show::fromVar (value));
                else
                    cifras.push_back (Cifra::fromVar (value));
            }

            return true;
        }

        const auto kind = frame.kind;
        // Popping only lowers the count. The frame's fields stay intact until the next push, so
        // they can still be read below.
        --depth;

        // Nothing is left to do for these: their elements were added one by one as they closed.
        if (kind == Kind::root || isList (kind))
            return true;

        // A record object is complete: read it into the list of its parent array.
        const auto& fields = frame.fields;
        // For a track the open frames are now root, songs, song, tracks: owner is the tracks list
        // at index 3, and ownerFields belongs to the song at index 2.
        auto& owner = frames[(size_t) depth - 1];
        auto& ownerFields = depth >= 2 ? frames[(size_t) depth - 2].fields : owner.fields;

        if (owner.kind == Kind::songs)
            songs.push_back (reading::readSong (fields));
        if (owner.kind == Kind::tracks)
            ownerFields.tracks.push_back (reading::readTrack (fields));
        if (owner.kind == Kind::subs)
            ownerFields.subs.push_back (reading::readSub (fields));
        if (owner.kind == Kind::regions)
            ownerFields.regions.push_back (reading::readRegion (fields));
        if (owner.kind == Kind::markers)
            ownerFields.markers.push_back (reading::readMarker (fields));

        return true;
    }

    std::vector<Song>& songs;
    std::vector<Show>& shows;
    std::vector<Cifra>& cifras;
    std::vector<Frame> frames;
    int depth = 0;
    common::JsonVarBuilder builder;
};
} // namespace

// True means that the root was an object, even an empty one: {} is a valid library without songs.
// blank is set apart from the result, so the caller can tell an empty text from a damaged one.
bool readLibraryJson (const char* utf8, std::vector<Song>& songs, std::vector<Show>& shows, std::vector<Cifra>& cifras, bool& blank)
{
    songs.clear();
    shows.clear();
    cifras.clear();

    Reader reader (songs, shows, cifras);
    const bool parsed = common::parseJsonEvents (utf8, reader).wasOk();
    blank = parsed && ! reader.sawRoot;

    if (parsed && reader.rootIsObject)
        return true;

    // An error halfway leaves the records read before it. They are dropped, so the caller does not
    // take part of a library for the whole and save it.
    songs.clear();
    shows.clear();
    cifras.clear();
    return false;
}

} // namespace tra
