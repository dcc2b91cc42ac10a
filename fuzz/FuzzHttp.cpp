// What a phone sends the web server: the request head, the query parameters and a command body,
// read the way the server and its routes read them.
#include "FuzzSupport.h"
#include "common/input/Json.h"
#include "common/net/HttpServer.h"

namespace net = common;

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // The head ends at the first blank line; what follows is the body.
    const auto* end = data + size;
    const uint8_t* split = end;

    for (const auto* p = data; p + 3 < end; ++p)
    {
        if (p[0] == '\r' && p[1] == '\n' && p[2] == '\r' && p[3] == '\n')
        {
            split = p + 4;
            break;
        }
    }

    net::HttpServer::Request request;
    juce::int64 length = 0;

    if (net::HttpServer::parseHead (net::HttpServer::decodeText (data, (size_t) (split - data)), 65536, request, length))
    {
        for (const auto* name : { "k", "d", "n", "m" })
            juce::ignoreUnused (net::HttpServer::cleanParam (request.getParam (name), 64));

        const auto body = net::HttpServer::decodeText (split, (size_t) (end - split));
        juce::ignoreUnused (common::parseJson (body, 16));
    }

    return 0;
}
