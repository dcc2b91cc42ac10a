/*
    The client of the vendor's web catalogue of VS packages: one blocking request that lists the
    packages producers offer (optionally filtered by a search text), the reading of its JSON
    answer and the price text of a row.

    Includes: juce_core. Threads: fetchCatalog on a worker thread (it blocks); the rest anywhere.
*/
#pragma once

#include "common/input/BoundedRead.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

namespace tra
{

/** One VS package of the catalogue. */
struct CatalogItem
{
    juce::String id, title, artist, key, timeSignature, style, producer;
    juce::String page;    // the VS's page on the web site
    juce::String contact; // reaches the producer (opened for buying)
    juce::String cover;   // kept, not shown
    int bpm = 0;
    int priceCents = -1; // negative: the price is asked from the producer
};

/** What a catalogue request gave. */
struct CatalogResult
{
    bool ok = false;           // the service answered 200
    juce::String message;      // empty on success, else the text to show
    bool serverError = false;  // no connection, or a status of 500 or more
    bool unauthorised = false; // status 401
    std::vector<CatalogItem> items;
};

namespace catalog
{
inline constexpr const char* path = "/api/app/catalogo";
inline constexpr int timeoutMs = 30000;

/** Answers longer than this are not read on: they count as a failure of the server. */
inline constexpr int maxBodyBytes = (int) common::maxServiceAnswerBytes;

/** The search text encoded for a URL parameter: every UTF-8 byte other than an ASCII letter or
    digit and _ - . ~ ( ) becomes "%" and two upper-case hex digits. */
juce::String encodeQueryValue (const juce::String& text);

/** base + path, and "?busca=" with the trimmed search when it is not blank. */
juce::String requestAddress (const juce::String& baseUrl, const juce::String& search);

/** True for an https address, and for an http one whose host is this machine (a test server):
    the only places the access token is sent to. */
bool mayCarryToken (const juce::String& address);

juce::String noConnectionText();
juce::String serverTroubleText();

/** Lets another thread abort a request in flight (the owner of the workers at shutdown). */
class Cancellation
{
public:
    void cancel();
    bool isCancelled() const noexcept { return cancelled.load(); }

    /** While a stream is attached, cancel() aborts its connection or read. False when the
        request was cancelled already. */
    bool attach (juce::WebInputStream* stream);
    void detach();

private:
    std::mutex lock;
    juce::WebInputStream* current = nullptr;
    std::atomic<bool> cancelled { false };
};

/** Runs a job on a thread of its own ("TRILHORA catálogo"). The threads belong to one owner that
    the framework deletes at shutdown: it cancels every request still in flight and waits for its
    thread, for a bounded time. Message thread only. */
void runInBackground (std::function<void (Cancellation&)> job);

/** Cancels every job in flight and waits up to waitMs for their threads to end; true when all
    ended. Message thread only. */
bool stopBackgroundJobs (int waitMs);

/** Jobs started and not yet ended. */
int numBackgroundJobs();
} // namespace catalog

/** Asks the service at baseUrl for its catalogue (GET base + "/api/app/catalogo"). Blocks for
    up to the time-out; never throws. With no address no request is made and the result is the
    no-connection failure. The token goes in an "Authorization: Bearer" header, and only where
    catalog::mayCarryToken allows it. */
CatalogResult fetchCatalog (const juce::String& baseUrl, const juce::String& token, const juce::String& search, catalog::Cancellation* cancellation = nullptr);

/** The items of the answer's "items" array, in order; elements without an id are dropped. */
std::vector<CatalogItem> parseCatalogItems (const juce::var& root);

/** "R$ 49,90" for 4990; "Consulte o produtor" for a negative value. */
juce::String formatCatalogPrice (int priceCents);

} // namespace tra
