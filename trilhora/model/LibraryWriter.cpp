/*
 * Turns songs, shows and charts into one indented JSON document in a single pass. The entry point
 * at the end opens the root object and hands each record to a small function, which works down
 * through the nested records to the plain values. They share one JsonStreamWriter, which tracks
 * the open containers for commas and indents, buffers the bytes and remembers printed numbers.
 * Calls must follow the document's grammar: a key or element first, then one value or container,
 * with each begin matched by its end. The success of the stream's writes is known only at finish.
 */
#include "trilhora/model/LibraryWriter.h"

#include "common/util/ExactlyEqual.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>

namespace tra
{

namespace
{
/** Collects the document in a large buffer and hands it to the stream in big writes. The
    layout rules are those of juce::JSON (JSONFormatter and DynamicObject::writeAsJSON):
    "{" CR LF, each member on its own line indented two spaces deeper, "," CR LF between
    members, the closing bracket on its own line at the container's indent; "[]" when empty. */
class JsonStreamWriter
{
public:
    explicit JsonStreamWriter (juce::OutputStream& stream) :
        out (stream)
    {
        buffer.resize (bufferSize);
    }

    // Must be the last call: no destructor flushes, so without it the tail of the document stays
    // in the buffer. The stream's own flush() is not called.
    bool finish()
    {
        flush();
        return ok;
    }

    //==============================================================================
    void beginObject()
    {
        put ('{');
        // The line break goes out before any member exists, so even an empty object spans two
        // lines; an array holds its break back until the first element.
        put ("\r\n", 2);
        push();
    }

    void endObject()
    {
        // Read before the pop, since the flag belongs to the container being closed, while the
        // bracket is indented by its parent's scope.
        const bool empty = scopes[(size_t) depth].first;
        --depth;

        if (! empty)
            put ("\r\n", 2);

        spaces (scopes[(size_t) depth].indent);
        put ('}');
    }

    void beginArray()
    {
        put ('[');
        push();
    }

    void endArray()
    {
        const bool empty = scopes[(size_t) depth].first;
        --depth;

        if (! empty)
        {
            put ("\r\n", 2);
            spaces (scopes[(size_t) depth].indent);
        }

        put (']');
    }

    /** Starts a member of the current object; the value follows. Names are plain ASCII. */
    template <size_t size>
    void key (const char (&name)[size])
    {
        auto& scope = scopes[(size_t) depth];

        if (! scope.first)
            put (",\r\n", 3);

        scope.first = false;
        spaces (scope.indent);
        put ('"');
        // size counts the literal's closing NUL, hence the minus one. The name is copied without
        // escaping, so it must hold no quote or backslash.
        put (name, size - 1);
        put ("\": ", 3);
    }

    /** Starts an element of the current array; the value follows. */
    void element()
    {
        auto& scope = scopes[(size_t) depth];
        // The first element supplies the line break that beginArray left out; later ones put a
        // comma before it.
        put (scope.first ? "\r\n" : ",\r\n", scope.first ? 2 : 3);
        scope.first = false;
        spaces (scope.indent);
    }

    template <size_t size>
    void text (const char (&name)[size], const juce::String& value)
    {
        key (name);
        string (value);
    }

    template <size_t size>
    void flag (const char (&name)[size], bool value)
    {
        key (name);
        boolean (value);
    }

    template <size_t size>
    void number (const char (&name)[size], double value)
    {
        key (name);
        number (value);
    }

    template <size_t size>
    void integer (const char (&name)[size], juce::int64 value)
    {
        key (name);
        integer (value);
    }

    //==============================================================================
    void string (const juce::String& text)
    {
        put ('"');
        auto* p = text.toRawUTF8();

        for (;;)
        {
            // Copy the run of characters that stand as themselves.
            auto* run = p;

            // The terminating NUL is not plain, so this loop stops at the end of the text without
            // a length check.
            while (isPlain ((unsigned char) *p))
                ++p;

            if (p != run)
                put (run, (size_t) (p - run));

            const auto byte = (unsigned char) *p;

            if (byte == 0)
                break;

            if (byte < 0x80)
            {
                ++p;

                switch (byte)
                {
                    case '\"':
                        put ("\\\"", 2);
                        break;
                    case '\\':
                        put ("\\\\", 2);
                        break;
                    case '\a':
                        put ("\\a", 2);
                        break;
                    case '\b':
                        put ("\\b", 2);
                        break;
                    case '\f':
                        put ("\\f", 2);
                        break;
                    case '\t':
                        put ("\\t", 2);
                        break;
                    case '\r':
                        put ("\\r", 2);
                        break;
                    case '\n':
                        put ("\\n", 2);
                        break;
                    default:
                        escaped (byte);
                        break;
                }

                continue;
            }

            // Anything outside ASCII: decoded as juce::String does, written as UTF-16 escapes.
            juce::CharPointer_UTF8 decoder (p);
            const auto c = decoder.getAndAdvance();
            p = decoder.getAddress();

            if (c == 0)
                break;

            if (juce::CharPointer_UTF16::getBytesRequiredFor (c) > 2)
            {
                juce::CharPointer_UTF16::CharType units[2] {};
                juce::CharPointer_UTF16 utf16 (units);
                utf16.write (c);
                escaped ((unsigned short) units[0]);
                escaped ((unsigned short) units[1]);
            }
            else
            {
                escaped ((unsigned short) c);
            }
        }

        put ('"');
    }

    void boolean (bool value)
    {
        if (value)
            put ("true", 4);
        else
            put ("false", 5);
    }

    void integer (juce::int64 value)
    {
        // The longest value, -9223372036854775808, takes 20 characters. to_chars adds no NUL, so
        // the length comes from the returned pointer.
        char digits[24];
        const auto result = std::to_chars (digits, digits + sizeof (digits), value);
        put (digits, (size_t) (result.ptr - digits));
    }

    /** A double as juce::var prints it in JSON: whole numbers of moderate size as "N.0",
        everything else through JUCE's own formatting (kept per bit pattern, since a library
        repeats the same volumes, gains and fades many times); "null" when not finite. */
    void number (double value)
    {
        if (! std::isfinite (value))
        {
            put ("null", 4);
            return;
        }

        const auto magnitude = std::abs (value);

        // The upper bound keeps the cast to int in range. 120.0 passes and prints as "120.0"; 0.5
        // truncates to 0, fails the comparison and goes on to the cache, as do 0.0 and 1000000.0,
        // which lie outside the bounds.
        if (magnitude < 1.0e6 && magnitude > 1.0e-5)
        {
            const auto whole = (int) value;

            if (common::exactlyEqual ((double) whole, value))
            {
                integer (whole);
                put (".0", 2);
                return;
            }
        }

        // Keyed by bit pattern, so 0.0 and -0.0 are kept apart although they compare equal.
        juce::uint64 bits = 0;
        std::memcpy (&bits, &value, sizeof (bits));
        // Each value has one possible slot, and a later value with the same index replaces the
        // earlier one. Round values have zeros in their low bits, so the shifts fold the exponent
        // and upper mantissa down: 0.5 lands in slot 4032 and 0.25 in 4000, where the mask alone
        // would send both to slot 0. The mask needs a power of two as the cache size.
        auto& slot = numberCache[(size_t) ((bits ^ (bits >> 29) ^ (bits >> 47)) & (numberCache.size() - 1))];

        if (! slot.used || slot.bits != bits)
        {
            const auto text = juce::var (value).toString();
            const auto length = text.getNumBytesAsUTF8();

            // Text too long for a slot goes straight out and the slot keeps its former entry. The
            // limit also keeps length within an unsigned char.
            if (length > sizeof (slot.text))
            {
                put (text.toRawUTF8(), length);
                return;
            }

            std::memcpy (slot.text, text.toRawUTF8(), length);
            slot.length = (unsigned char) length;
            slot.bits = bits;
            slot.used = true;
        }

        put (slot.text, slot.length);
    }

private:
    static constexpr int indentSize = 2;
    static constexpr size_t bufferSize = 256 * 1024;

    // One open container: the indent of its members, and whether none has been written yet, which
    // decides on the comma.
    struct Scope
    {
        int indent = 0;
        bool first = true;
    };

    struct CachedNumber
    {
        juce::uint64 bits = 0;
        // Needed because bits starts at 0, the pattern of 0.0: without the flag an unused slot
        // would match that value and print nothing.
        bool used = false;
        unsigned char length = 0;
        char text[40] = {};
    };

    // True for bytes copied unchanged. NUL, control characters, 127 and the bytes of multi-byte
    // characters end a run.
    static bool isPlain (unsigned char c) noexcept
    {
        return c >= 32 && c < 127 && c != '"' && c != '\\';
    }

    void push()
    {
        jassert (depth + 1 < (int) scopes.size());
        // Members sit one step deeper than their container: those of the document at 2, the
        // entries of its lists at 4. The deepest path, from the document through songs, tracks and
        // subs to a region, reaches depth 9. Depth may not pass 15, so a layout nested deeper
        // needs a larger scopes array.
        const auto indent = scopes[(size_t) depth].indent + indentSize;
        scopes[(size_t) ++depth] = { indent, true };
    }

    void escaped (unsigned short value)
    {
        static constexpr char hex[] = "0123456789abcdef";
        // Four digits, highest four bits first, so small values keep their leading zeros.
        const char text[] = { '\\', 'u', hex[(value >> 12) & 15], hex[(value >> 8) & 15], hex[(value >> 4) & 15], hex[value & 15] };
        put (text, sizeof (text));
    }

    void spaces (int count)
    {
        while (count > 0)
        {
            static constexpr char blanks[] = "                                ";
            const auto n = std::min (count, (int) sizeof (blanks) - 1);
            put (blanks, (size_t) n);
            count -= n;
        }
    }

    void put (char c)
    {
        if (used == bufferSize)
            flush();

        buffer[used++] = c;
    }

    void put (const char* data, size_t size)
    {
        // Keeps the bytes in order: whatever is buffered goes out first. A block larger than the
        // whole buffer then bypasses it, leaving used at 0.
        if (size > bufferSize - used)
        {
            flush();

            if (size > bufferSize)
            {
                ok = out.write (data, size) && ok;
                return;
            }
        }

        std::memcpy (buffer.data() + used, data, size);
        used += size;
    }

    void flush()
    {
        // The write stands left of && so that it runs even after an earlier failure, while ok,
        // once false, stays false.
        if (used > 0)
            ok = out.write (buffer.data(), used) && ok;

        // Reset after a failed write too, so callers can go on without checking each step.
        used = 0;
    }

    // Held by reference: the stream must outlive the writer.
    juce::OutputStream& out;
    std::vector<char> buffer;
    size_t used = 0;
    bool ok = true;
    // Entry 0 is the level outside the document; depth indexes the innermost open container.
    std::array<Scope, 16> scopes {};
    int depth = 0;
    std::vector<CachedNumber> numberCache = std::vector<CachedNumber> (4096);
};

//==============================================================================
// The members and their order mirror the records' toVar functions.
void writeRegion (JsonStreamWriter& w, const Region& region)
{
    w.beginObject();
    w.text ("id", region.id);
    w.text ("name", region.name);
    w.number ("start", region.start);
    w.number ("end", region.end);
    w.number ("gainDb", (double) region.gainDb);
    w.number ("fadeMs", region.fadeMs);
    w.endObject();
}

void writeMarker (JsonStreamWriter& w, const Marker& marker)
{
    w.beginObject();
    w.text ("id", marker.id);
    w.text ("text", marker.text);
    w.number ("time", marker.time);

    // lyrics is tested as it stands, chords and partChords after trimming: a lone blank counts as
    // present in the first and absent in the others. Text that is written keeps its outer blanks.
    if (marker.lyrics.isNotEmpty())
        w.text ("lyrics", marker.lyrics);

    if (marker.chords.trim().isNotEmpty())
        w.text ("chords", marker.chords);

    if (marker.partChords.trim().isNotEmpty())
        w.text ("partChords", marker.partChords);

    w.endObject();
}

void writeSub (JsonStreamWriter& w, const Sub& sub)
{
    w.beginObject();
    w.text ("id", sub.id);
    w.text ("name", sub.name);
    w.text ("file", sub.file);
    w.number ("volume", (double) sub.volume);
    w.flag ("mute", sub.mute);
    w.flag ("solo", sub.solo);
    w.flag ("monitor", sub.monitor);
    w.key ("regions");
    w.beginArray();

    for (const auto& region : sub.regions)
    {
        w.element();
        writeRegion (w, region);
    }

    w.endArray();
    w.endObject();
}

void writeTrack (JsonStreamWriter& w, const Track& track)
{
    w.beginObject();
    w.text ("id", track.id);
    w.text ("name", track.name);
    w.text ("instrument", track.instrument);
    w.number ("volume", (double) track.volume);
    w.flag ("mute", track.mute);
    w.flag ("solo", track.solo);
    w.key ("subs");
    w.beginArray();

    for (const auto& sub : track.subs)
    {
        w.element();
        writeSub (w, sub);
    }

    w.endArray();

    if (track.midi.isNotEmpty())
        w.text ("midi", track.midi);

    if (track.plugin.isNotEmpty())
        w.text ("plugin", track.plugin);

    w.endObject();
}

void writeSong (JsonStreamWriter& w, const Song& song)
{
    w.beginObject();
    w.text ("id", song.id);
    w.text ("title", song.title);
    w.text ("artist", song.artist);
    w.text ("style", song.style);
    w.text ("producer", song.producer);
    w.text ("key", song.key);
    w.text ("notes", song.notes);
    w.text ("lyrics", song.lyrics);
    w.number ("bpm", song.bpm);
    // Prints 4 as "4", whereas bpm, going through number(), prints 120 as "120.0".
    w.integer ("beatsPerBar", song.beatsPerBar);
    w.integer ("beatUnit", song.beatUnit);
    w.number ("clickOffsetMs", song.clickOffsetMs);
    w.number ("durationSec", song.durationSec);
    // A constant: no field of the song is consulted.
    w.flag ("bpmChecked", true);

    // Present only when true; "created": false is never written.
    if (song.created)
        w.flag ("created", true);

    w.key ("tracks");
    w.beginArray();

    for (const auto& track : song.tracks)
    {
        w.element();
        writeTrack (w, track);
    }

    w.endArray();
    w.key ("markers");
    w.beginArray();

    for (const auto& marker : song.markers)
    {
        w.element();
        writeMarker (w, marker);
    }

    w.endArray();
    w.endObject();
}

void writeShow (JsonStreamWriter& w, const Show& show)
{
    w.beginObject();
    w.text ("id", show.id);
    w.text ("name", show.name);
    w.text ("date", show.date);
    w.text ("venue", show.venue);
    w.text ("notices", show.notices);
    w.text ("thanks", show.thanks);
    w.key ("blocks");
    w.beginArray();

    // Blocks are written in place, and their songs are bare id strings rather than objects.
    for (const auto& block : show.blocks)
    {
        w.element();
        w.beginObject();
        w.text ("id", block.id);
        w.text ("name", block.name);
        w.key ("songs");
        w.beginArray();

        for (const auto& id : block.songs)
        {
            w.element();
            w.string (id);
        }

        w.endArray();
        w.endObject();
    }

    w.endArray();
    w.endObject();
}

// Same members, order and conditions as Cifra::toVar, so a change in one needs the same change in
// the other.
void writeCifra (JsonStreamWriter& w, const Cifra& cifra)
{
    w.beginObject();
    w.text ("id", cifra.id);
    w.text ("title", cifra.title);

    if (cifra.artist.isNotEmpty())
        w.text ("artist", cifra.artist);

    if (cifra.key.isNotEmpty())
        w.text ("key", cifra.key);

    w.text ("text", cifra.text);

    if (cifra.songId.isNotEmpty())
        w.text ("songId", cifra.songId);

    w.integer ("updated", cifra.updated);
    w.endObject();
}
} // namespace

// The three lists are present even when empty, and no line break follows the final brace. A failed
// write does not stop the work: the remaining records are still formatted, and the result is
// false.
bool writeLibraryJson (juce::OutputStream& out,
                       const std::vector<Song>& songs,
                       const std::vector<Show>& shows,
                       const std::vector<Cifra>& cifras)
{
    JsonStreamWriter w (out);
    w.beginObject();
    w.text ("app", "TRILHORA");
    w.integer ("version", 1);

    w.key ("songs");
    w.beginArray();

    for (const auto& song : songs)
    {
        w.element();
        writeSong (w, song);
    }

    w.endArray();

    w.key ("shows");
    w.beginArray();

    for (const auto& show : shows)
    {
        w.element();
        writeShow (w, show);
    }

    w.endArray();

    w.key ("cifras");
    w.beginArray();

    for (const auto& cifra : cifras)
    {
        w.element();
        writeCifra (w, cifra);
    }

    w.endArray();
    w.endObject();
    return w.finish();
}

} // namespace tra
