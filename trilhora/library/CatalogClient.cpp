/*
 * Fetches the catalogue over HTTP and turns the JSON answer into CatalogItem values. fetchCatalog
 * drives the path: it tidies the base address, builds the request address, decides whether the
 * token goes along, connects, reads the body piece by piece and hands it to parseCatalogItems or
 * picks an error text. Failures come back as a CatalogResult with a message to show. A
 * Cancellation is shared between the requesting thread and the one that aborts it, and its mutex
 * guards the pointer to the stream in use.
 */
#include "trilhora/library/CatalogClient.h"
#include "common/input/Json.h"

#include <cmath>

namespace tra
{

namespace
{
/** Nesting of JSON arrays and objects that the answer may have. The framework's reader goes one
    call deeper per level, so a body of brackets alone would otherwise run the worker's stack out. */
constexpr int maxJsonNesting = 64;

juce::var parseBody (const juce::MemoryBlock& body)
{
    return common::parseJson (body.toString(), maxJsonNesting);
}

// A missing key, a JSON null or an element that is not an object gives an empty string. Other
// values become their text, so a numeric id of 7 reads as "7".
juce::String textOf (const juce::var& object, const juce::Identifier& key)
{
    const auto value = object.getProperty (key, juce::var());
    return value.isVoid() || value.isUndefined() ? juce::String() : value.toString();
}

/** A JSON number (or numeric text) as an int, clamped to the int range. */
int intOf (const juce::var& value)
{
    // The clamp is done while the value is still a double, because converting an out-of-range
    // double to int is undefined: 1e12 becomes 2147483647. NaN and infinity give 0.
    if (value.isDouble() || value.isInt64())
    {
        const auto d = (double) value;
        return std::isfinite (d) ? (int) juce::jlimit (-2147483648.0, 2147483647.0, d) : 0;
    }

    return (int) value;
}

// The catalogue path begins with a slash, so the base must not end in one. An address of blanks or
// slashes alone comes out empty, which fetchCatalog answers without a request.
juce::String withoutTrailingSlashes (juce::String address)
{
    address = address.trim();

    while (address.endsWithChar ('/'))
        address = address.dropLastCharacters (1);

    return address;
}

juce::String hostOf (const juce::String& address)
{
    const auto afterScheme = address.fromFirstOccurrenceOf ("://", false, false);
    // The authority is cut out before the check for "@", so an "@" in the path or the query does
    // not reject the address.
    auto authority = afterScheme.upToFirstOccurrenceOf ("/", false, false)
                         .upToFirstOccurrenceOf ("?", false, false)
                         .upToFirstOccurrenceOf ("#", false, false);

    if (authority.containsChar ('@'))
        return {}; // user information: never trusted with the token

    if (authority.startsWithChar ('['))
        return authority.substring (1).upToFirstOccurrenceOf ("]", false, false);

    return authority.upToFirstOccurrenceOf (":", false, false);
}

bool isLoopbackHost (const juce::String& host)
{
    if (host.equalsIgnoreCase ("localhost") || host == "::1")
        return true;

    const auto parts = juce::StringArray::fromTokens (host, ".", {});

    if (parts.size() != 4 || parts[0] != "127")
        return false;

    // The length test comes before getIntValue, so a long run of digits cannot overflow into a
    // small number.
    for (const auto& part : parts)
        if (part.isEmpty() || ! part.containsOnly ("0123456789") || part.length() > 3 || part.getIntValue() > 255)
            return false;

    return true;
}

CatalogResult noConnection()
{
    CatalogResult result;
    result.serverError = true;
    result.message = catalog::noConnectionText();
    return result;
}

CatalogResult serverTrouble()
{
    CatalogResult result;
    result.serverError = true;
    result.message = catalog::serverTroubleText();
    return result;
}

/** Detaches the stream from the cancellation on every way out. */
struct AttachedStream
{
    // Must be declared after the stream it refers to: locals are destroyed in reverse order, so
    // the detach runs while the stream still exists. A null cancellation counts as attached.
    AttachedStream (catalog::Cancellation* c, juce::WebInputStream& stream) :
        cancellation (c)
    {
        attached = cancellation == nullptr || cancellation->attach (&stream);
    }

    ~AttachedStream()
    {
        if (cancellation != nullptr)
            cancellation->detach();
    }

    catalog::Cancellation* cancellation;
    bool attached = false;
};
} // namespace

//==============================================================================
namespace catalog
{
juce::String encodeQueryValue (const juce::String& text)
{
    static const char* const hex = "0123456789ABCDEF";
    juce::String encoded;
    const auto* bytes = text.toRawUTF8();

    for (size_t i = 0; bytes[i] != 0; ++i)
    {
        // The unsigned cast keeps the table index within 0 to 15 for bytes above 127. "é" is the
        // bytes C3 A9 and becomes "%C3%A9"; a space becomes "%20".
        const auto c = (unsigned char) bytes[i];

        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.' || c == '~' || c == '(' || c == ')')
        {
            encoded << (char) c;
        }
        else
        {
            encoded << '%' << hex[c >> 4] << hex[c & 15];
        }
    }

    return encoded;
}

juce::String requestAddress (const juce::String& baseUrl, const juce::String& search)
{
    auto address = baseUrl + path;
    const auto query = search.trim();

    if (query.isNotEmpty())
        address << "?busca=" << encodeQueryValue (query);

    return address;
}

// An address with user information has an empty host from hostOf, so it fails on both branches. A
// refusal here does not stop the request; fetchCatalog then sends it without the header.
bool mayCarryToken (const juce::String& address)
{
    const auto trimmed = address.trim();

    if (trimmed.startsWithIgnoreCase ("https://"))
        return hostOf (trimmed).isNotEmpty();

    return trimmed.startsWithIgnoreCase ("http://") && isLoopbackHost (hostOf (trimmed));
}

juce::String noConnectionText()
{
    return juce::String::fromUTF8 (u8"Sem conexão com o site TRILHORA. Verifique a internet e tente de novo.");
}

juce::String serverTroubleText()
{
    return juce::String::fromUTF8 (u8"O site TRILHORA está com problemas no momento. Tente de novo em alguns minutos.");
}

void Cancellation::cancel()
{
    // The flag and the pointer change under one lock, so a racing attach either sees the flag and
    // refuses, or has stored the stream that is cancelled here. Holding the lock during the call
    // also makes detach wait, which keeps the stream alive until the call returns.
    const std::lock_guard<std::mutex> guard (lock);
    cancelled = true;

    if (current != nullptr)
        current->cancel();
}

bool Cancellation::attach (juce::WebInputStream* stream)
{
    const std::lock_guard<std::mutex> guard (lock);

    if (cancelled)
        return false;

    current = stream;
    return true;
}

void Cancellation::detach()
{
    const std::lock_guard<std::mutex> guard (lock);
    current = nullptr;
}
} // namespace catalog

//==============================================================================
CatalogResult fetchCatalog (const juce::String& baseUrl, const juce::String& token, const juce::String& search, catalog::Cancellation* cancellation)
{
    const auto base = withoutTrailingSlashes (baseUrl);

    if (base.isEmpty())
        return noConnection();

    const auto address = catalog::requestAddress (base, search);
    // The query is already percent-encoded, so the URL is built without parsing its parameters out
    // again. The false selects GET instead of POST.
    juce::WebInputStream stream (juce::URL::createWithoutParsing (address), false);

    // Line breaks are taken out of the token because one inside it would end the header early and
    // start another.
    if (catalog::mayCarryToken (address))
        stream.withExtraHeaders ("Authorization: Bearer " + token.removeCharacters ("\r\n") + "\r\n");

    // A redirect could lead the token somewhere it must not go.
    stream.withNumRedirectsToFollow (0);
    stream.withConnectionTimeout (catalog::timeoutMs);

    const AttachedStream attachment (cancellation, stream);

    if (! attachment.attached)
        return noConnection();

    // Taken before connecting, so the time spent on the connection counts against the reading too.
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) catalog::timeoutMs;

    if (! stream.connect (nullptr) || stream.isError() || stream.getStatusCode() <= 0)
        return noConnection();

    juce::MemoryBlock body;
    char buffer[8192];

    while (! stream.isExhausted())
    {
        if ((cancellation != nullptr && cancellation->isCancelled()) || juce::Time::getMillisecondCounter() > deadline)
            return noConnection();

        const auto got = stream.read (buffer, (int) sizeof (buffer));

        if (got <= 0)
            break;

        body.append (buffer, (size_t) got);

        // Checked after each piece, so the body exceeds the limit by at most one buffer of 8192
        // bytes before reading stops.
        if (body.getSize() > (size_t) catalog::maxBodyBytes)
            return serverTrouble();
    }

    // The loop also ends on a failed or aborted read. Without this test a truncated body would be
    // parsed as if it were the whole answer.
    if (stream.isError() || (cancellation != nullptr && cancellation->isCancelled()))
        return noConnection();

    const auto status = stream.getStatusCode();
    const auto json = parseBody (body);
    CatalogResult result;

    if (status == 200)
    {
        result.ok = true;
        result.items = parseCatalogItems (json);
        return result;
    }

    result.unauthorised = status == 401;
    result.serverError = status >= 500;
    result.message = json.isObject() ? textOf (json, "error") : juce::String();

    // The service's own "error" text wins. Without one, 404 gives the text with "(erro 404)" and
    // 503 gives the server trouble text.
    if (result.message.isEmpty())
        result.message = status < 500 ? juce::String::fromUTF8 (u8"Não foi possível abrir o catálogo (erro ") + juce::String (status) + ")."
                                      : catalog::serverTroubleText();

    return result;
}

std::vector<CatalogItem> parseCatalogItems (const juce::var& root)
{
    std::vector<CatalogItem> items;
    const auto* array = root.getProperty ("items", juce::var()).getArray();

    if (array == nullptr)
        return items;

    for (const auto& element : *array)
    {
        CatalogItem item;
        item.id = textOf (element, "id");

        if (item.id.isEmpty())
            continue;

        item.title = textOf (element, "title");
        item.artist = textOf (element, "artist");
        item.key = textOf (element, "key");
        item.timeSignature = textOf (element, "timeSignature");
        item.style = textOf (element, "style");
        item.producer = textOf (element, "producer");
        item.page = textOf (element, "page");
        item.contact = textOf (element, "contact");
        item.cover = textOf (element, "cover");
        item.bpm = intOf (element.getProperty ("bpm", juce::var()));

        // Only a real number counts as a price. A missing or textual one becomes -1, "ask the
        // producer", where intOf alone would turn a missing price into 0 and show it as "R$ 0,00".
        const auto price = element.getProperty ("priceCents", juce::var());
        item.priceCents = price.isInt() || price.isInt64() || price.isDouble() ? intOf (price) : -1;

        items.push_back (item);
    }

    return items;
}

juce::String formatCatalogPrice (int priceCents)
{
    if (priceCents < 0)
        return "Consulte o produtor";

    // The padding keeps two digits of cents: 5 gives 0 and "05", hence "R$ 0,05".
    return "R$ " + juce::String (priceCents / 100) + "," + juce::String (priceCents % 100).paddedLeft ('0', 2);
}

} // namespace tra
