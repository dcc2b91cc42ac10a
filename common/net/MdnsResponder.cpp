/*
 * Runs a small UDP service: start binds one socket and makes the first announcements on the
 * caller's thread, then run waits on that socket and hands each datagram to handleQuery.
 * repliesFor decides what to answer without touching a socket, and handleQuery sends the result
 * straight back or through sendAnnouncement, which holds the rate limit. refreshInterfaces, called
 * by start and then regularly by run, joins the group for new addresses and announces them. The
 * socket, joined addresses and send times have no lock: start prepares them before the thread
 * begins, and stop waits for the thread before closing.
 */
#include "common/net/MdnsResponder.h"
#include "common/net/HttpServer.h"
#include "common/net/LocalAddresses.h"

#if JUCE_WINDOWS
    #include <winsock2.h>
    #include <ws2tcpip.h>
using SocketLength = int;
#else
    #include <arpa/inet.h>
    #include <netinet/in.h>
    #include <sys/select.h>
    #include <sys/socket.h>
    #include <unistd.h>
using SocketLength = socklen_t;
#endif

namespace common
{

namespace
{
constexpr int datagramLimit = 1500;
// Bounds how long run sits in select before it looks at the exit flag again, well inside the 2000
// ms that stop allows. Keep it below 1000: run puts it all into the microseconds field of a
// timeval, 300 becoming 300000.
constexpr int receiveWaitMs = 300;

// High byte first, the order DNS uses for its 16-bit fields whatever the machine's own order is:
// 0x8400 goes out as 84 then 00.
void putShort (juce::MemoryBlock& out, int value)
{
    const uint8_t bytes[2] = { (uint8_t) ((value >> 8) & 0xff), (uint8_t) (value & 0xff) };
    out.append (bytes, 2);
}

int getShort (const uint8_t* p)
{
    return (p[0] << 8) | p[1];
}

bool isMulticastGroup (const juce::String& address)
{
    const auto first = address.upToFirstOccurrenceOf (".", false, false).getIntValue();
    return first >= 224 && first <= 239;
}

in_addr toInAddr (const juce::String& address)
{
    in_addr result {};
    inet_pton (AF_INET, address.toRawUTF8(), &result);
    return result;
}

#if JUCE_WINDOWS
void closeHandle (std::intptr_t h)
{
    closesocket ((SOCKET) h);
}
#else
void closeHandle (std::intptr_t h)
{
    ::close ((int) h);
}
#endif
} // namespace

//==============================================================================
MdnsResponder::MdnsResponder (const juce::String& name) :
    MdnsResponder (name, Options())
{
}

MdnsResponder::MdnsResponder (const juce::String& name, Options newOptions) :
    juce::Thread (newOptions.threadName),
    hostName (name),
    options (std::move (newOptions))
{
}

MdnsResponder::~MdnsResponder()
{
    // The thread uses this object's members, so it has to end before they are destroyed.
    stop();
}

juce::StringArray MdnsResponder::currentAddresses() const
{
    return options.addresses ? options.addresses() : getLocalAddresses();
}

// A second call while running changes nothing and returns true. Failures once the socket library
// is up go through stop, which copes with a start that got only part of the way.
bool MdnsResponder::start()
{
    if (running)
        return true;

#if JUCE_WINDOWS
    WSADATA data;

    if (WSAStartup (MAKEWORD (2, 2), &data) != 0)
        return false;

    socketLibraryStarted = true;
#endif

    const auto handle = ::socket (AF_INET, SOCK_DGRAM, 0);

    // The cast turns Windows' unsigned INVALID_SOCKET into -1, so one sign test serves all
    // platforms.
    if ((std::intptr_t) handle < 0)
    {
        stop();
        return false;
    }

    socketHandle = (std::intptr_t) handle;

    const int one = 1;
    // Has to be set before bind to count. It lets the port be shared with other sockets that allow
    // it, as other mDNS software may already be listening on 5353.
    setsockopt (handle, SOL_SOCKET, SO_REUSEADDR, (const char*) &one, sizeof (one));

    sockaddr_in local {};
    local.sin_family = AF_INET;
    local.sin_port = htons ((uint16_t) options.port);
    local.sin_addr = options.bindAddress.isEmpty() ? in_addr { htonl (INADDR_ANY) } : toInAddr (options.bindAddress);

    if (::bind (handle, (const sockaddr*) &local, sizeof (local)) != 0)
    {
        stop();
        return false;
    }

    const unsigned char ttl = 255;
    setsockopt (handle, IPPROTO_IP, IP_MULTICAST_TTL, (const char*) &ttl, sizeof (ttl));

    joined.clear();
    // Send times left from an earlier run could make sendAnnouncement hold back the first
    // announcement after a quick restart.
    lastMulticast.clear();
    running = true;
    // Runs before startThread, so joined and lastMulticast are not touched by two threads at once.
    refreshInterfaces();
    startThread();
    return true;
}

void MdnsResponder::stop()
{
    signalThreadShouldExit();
    // The thread must be out of select and recvfrom before closeSocket, or it would go on using a
    // closed handle.
    stopThread (2000);
    closeSocket();

#if JUCE_WINDOWS
    // Matches the one successful WSAStartup; the flag keeps a repeated stop, such as the
    // destructor's, from calling WSACleanup again.
    if (socketLibraryStarted)
        WSACleanup();
#endif

    socketLibraryStarted = false;
    running = false;
    joined.clear();
}

void MdnsResponder::closeSocket()
{
    if (socketHandle >= 0)
        closeHandle (socketHandle);

    // Marks the handle as gone, so another call does not close a number the system may have given
    // to something else.
    socketHandle = -1;
}

//==============================================================================
void MdnsResponder::run()
{
    auto lastRefresh = juce::Time::getMillisecondCounter();
    uint8_t buffer[datagramLimit];

    while (! threadShouldExit())
    {
        // select overwrites the set and may change the time-out, so both are built anew on each
        // pass.
        fd_set readable;
        FD_ZERO (&readable);
        FD_SET (socketHandle, &readable);
        timeval wait { 0, receiveWaitMs * 1000 };

        if (select ((int) socketHandle + 1, &readable, nullptr, nullptr, &wait) > 0 && FD_ISSET (socketHandle, &readable))
        {
            sockaddr_in sender {};
            SocketLength senderLength = sizeof (sender);
            const auto got = recvfrom (socketHandle, (char*) buffer, (int) sizeof (buffer), 0, (sockaddr*) &sender, &senderLength);

            if (got > 0)
            {
                char text[INET_ADDRSTRLEN] = {};
                inet_ntop (AF_INET, &sender.sin_addr, text, sizeof (text));
                handleQuery (buffer, (int) got, juce::String (text), ntohs (sender.sin_port));
            }
        }

        // The unsigned difference stays right when the millisecond counter wraps to 0. The test
        // follows the wait in select, so on a quiet network a refresh comes up to about 300 ms
        // late.
        if (juce::Time::getMillisecondCounter() - lastRefresh > (juce::uint32) options.refreshIntervalMs)
        {
            lastRefresh = juce::Time::getMillisecondCounter();
            refreshInterfaces();
        }
    }
}

void MdnsResponder::refreshInterfaces()
{
    for (auto& address : currentAddresses())
    {
        if (joined.contains (address))
            continue;

        if (isMulticastGroup (options.groupAddress))
        {
            ip_mreq request {};
            request.imr_multiaddr = toInAddr (options.groupAddress);
            // Membership belongs to one interface, so the join is repeated for each local address.
            request.imr_interface = toInAddr (address);
            setsockopt (socketHandle, IPPROTO_IP, IP_ADD_MEMBERSHIP, (const char*) &request, sizeof (request));
        }

        joined.add (address);
        sendAnnouncement (address);
    }
}

juce::uint32 MdnsResponder::now() const
{
    return options.clock ? options.clock() : juce::Time::getMillisecondCounter();
}

void MdnsResponder::sendAnnouncement (const juce::String& address)
{
    // A record goes out on the group at most once a second (RFC 6762, section 6): a flood of
    // queries gets one multicast answer a second, not one each. Answers sent straight back to
    // the asker are not limited.
    const auto t = now();
    const auto last = lastMulticast.find (address);

    // The difference is taken modulo 2^32 and so survives a counter wrap: last 4294967200 and t
    // 904 give 1000, which is not below the default 1000, so the packet goes out. At t 903 it
    // would be held back.
    if (last != lastMulticast.end() && (juce::int64) (juce::int32) (t - last->second) < options.multicastIntervalMs)
        return;

    lastMulticast[address] = t;

    const auto packet = buildAnswer (localHostName(), address, 0, false);
    const auto outgoing = toInAddr (address);
    // Picks the network the multicast leaves by. Left to the system's choice, an address could be
    // announced on a network where it cannot be reached.
    setsockopt (socketHandle, IPPROTO_IP, IP_MULTICAST_IF, (const char*) &outgoing, sizeof (outgoing));
    sendPacket (packet, options.groupAddress, options.groupPort);
}

void MdnsResponder::sendPacket (const juce::MemoryBlock& packet, const juce::String& address, int port)
{
    sockaddr_in target {};
    target.sin_family = AF_INET;
    target.sin_port = htons ((uint16_t) port);
    target.sin_addr = toInAddr (address);
    sendto (socketHandle, (const char*) packet.getData(), packet.getSize(), 0, (const sockaddr*) &target, sizeof (target));
}

void MdnsResponder::handleQuery (const uint8_t* packet, int size, const juce::String& senderAddress, int senderPort)
{
    for (auto& reply : repliesFor (packet, size, senderAddress, senderPort, currentAddresses()))
    {
        // A multicast reply's own packet is not sent: sendAnnouncement builds the same answer
        // again from the address, after checking the rate limit.
        if (reply.multicast)
            sendAnnouncement (reply.interfaceAddress);
        else
            sendPacket (reply.packet, senderAddress, senderPort);
    }
}

//==============================================================================
std::vector<MdnsResponder::Reply> MdnsResponder::repliesFor (const void* data, int size, const juce::String& senderAddress, int senderPort, const juce::StringArray& addresses) const
{
    const auto* packet = static_cast<const uint8_t*> (data);

    // A DNS header is 12 bytes, and the top bit of its third byte marks a response. Dropping
    // responses keeps the responder from answering other answers, its own announcements included.
    if (size < 12 || (packet[2] & 0x80) != 0)
        return {};

    const auto id = getShort (packet);
    // The count comes from the network and can claim up to 65535 questions, so the work for one
    // packet is capped.
    const auto questions = juce::jmin (getShort (packet + 4), maxQuestions);
    const auto wanted = localHostName();
    int offset = 12;
    bool matched = false, unicastAsked = false;

    for (int i = 0; i < questions; ++i)
    {
        juce::String name;

        // Type and class take 4 bytes after the name. One malformed question discards the whole
        // packet, even if an earlier question matched.
        if (! readName (packet, size, offset, name) || offset + 4 > size)
            return {};

        const auto type = getShort (packet + offset);
        // In mDNS the top bit of a question's class asks for a unicast answer.
        const bool unicastBit = (packet[offset + 2] & 0x80) != 0;
        offset += 4;

        if (name.equalsIgnoreCase (wanted) && (type == 1 || type == 255))
        {
            matched = true;
            unicastAsked = unicastAsked || unicastBit;
        }
    }

    if (! matched)
        return {};

    const auto address = pickAddress (addresses, senderAddress);

    if (address.isEmpty())
        return {};

    const bool legacy = senderPort != options.groupPort;
    std::vector<Reply> replies;

    // With groupPort 5353, a query from port 50000 gets one direct reply carrying its id. From
    // port 5353 it gets a multicast, plus a direct reply when the unicast bit was set.
    if (legacy || unicastAsked)
        replies.push_back ({ false, address, buildAnswer (wanted, address, id, legacy) });

    if (! legacy)
        replies.push_back ({ true, address, buildAnswer (wanted, address, 0, false) });

    return replies;
}

juce::String MdnsResponder::pickAddress (const juce::StringArray& addresses, const juce::String& senderAddress)
{
    // Compares the first three numbers, as if each network were a /24. The final dot is kept so
    // that "192.168.1." does not match 192.168.10.7.
    const auto network = senderAddress.upToLastOccurrenceOf (".", true, false);

    if (network.isNotEmpty())
        for (auto& address : addresses)
            if (address.startsWith (network))
                return address;

    // No shared network: the first address is the best guess. An empty list gives an empty string,
    // on which repliesFor sends nothing.
    return addresses[0];
}

//==============================================================================
void MdnsResponder::writeName (juce::MemoryBlock& out, const juce::String& name)
{
    // Each label goes out as a length byte and its text, with a zero byte to end: "desk.local"
    // becomes 4 desk 5 local 0, 12 bytes in all.
    juce::StringArray labels;
    labels.addTokens (name, ".", "");

    for (auto& label : labels)
    {
        // An empty label would end the name early; there is none to write.
        const auto length = juce::jmin ((int) label.getNumBytesAsUTF8(), 63);

        if (length == 0)
            continue;

        const auto lengthByte = (uint8_t) length;
        out.append (&lengthByte, 1);
        out.append (label.toRawUTF8(), (size_t) length);
    }

    const uint8_t end = 0;
    out.append (&end, 1);
}

// Follows labels and compression pointers with a position of its own. On false, offset may already
// have moved, so callers give up on the packet.
bool MdnsResponder::readName (const uint8_t* packet, int size, int& offset, juce::String& name)
{
    name.clear();
    int position = offset;
    bool jumped = false;
    int pointers = 0;

    while (position >= 0 && position < size)
    {
        const int length = packet[position];

        if (length == 0)
        {
            // After a jump the name ends elsewhere in the packet; offset was already set just past
            // the first pointer.
            if (! jumped)
                offset = position + 1;

            return true;
        }

        if (length >= 192)
        {
            // Pointers can form a loop, such as one that points at itself. The seventeenth jump
            // fails, which ends it.
            if (position + 1 >= size || ++pointers > maxPointers)
                return false;

            // The low 6 bits and the next byte form a position counted from the packet's start:
            // 0xC0 0x0C gives 12, the first byte after the header.
            const auto target = (length & 0x3f) * 256 + packet[position + 1];

            if (! jumped)
                offset = position + 2;

            jumped = true;
            position = target;
            continue;
        }

        // The label has to lie wholly inside the packet before its bytes are read.
        if (position + 1 + length > size)
            return false;

        if (name.isNotEmpty())
            name << ".";

        // Bytes from the network: invalid UTF-8 is read one character per byte, never past the label.
        name << HttpServer::decodeText (packet + position + 1, (size_t) length);
        position += 1 + length;
    }

    return false;
}

juce::MemoryBlock MdnsResponder::buildAnswer (const juce::String& fullName, const juce::String& address, int id, bool legacy)
{
    juce::MemoryBlock out;
    putShort (out, legacy ? id : 0);
    // Sets the response and authoritative bits. The four counts follow: questions, answers,
    // authority and additional records.
    putShort (out, 0x8400);
    putShort (out, legacy ? 1 : 0);
    putShort (out, 1);
    putShort (out, 0);
    putShort (out, 0);

    // A classic DNS client matches an answer by its id and repeated question, so both are echoed;
    // the mDNS form has id 0 and no question.
    if (legacy)
    {
        writeName (out, fullName);
        putShort (out, 1);
        putShort (out, 1);
    }

    writeName (out, fullName);
    putShort (out, 1);
    // Class 1 is IN. The added top bit is mDNS's cache-flush mark, which a classic client would
    // take for an unknown class.
    putShort (out, legacy ? 0x0001 : 0x8001);
    // The lifetime is a 32-bit field written as two halves: 120 goes out as 0 and 120.
    putShort (out, answerTtlSeconds >> 16);
    putShort (out, answerTtlSeconds & 0xffff);
    putShort (out, 4);

    const juce::IPAddress ip (address);
    out.append (ip.address, 4);
    return out;
}

juce::MemoryBlock MdnsResponder::buildQuery (const juce::String& name, int id)
{
    juce::MemoryBlock out;
    putShort (out, id);
    putShort (out, 0);
    putShort (out, 1);
    putShort (out, 0);
    putShort (out, 0);
    putShort (out, 0);
    writeName (out, name);
    putShort (out, 1);
    putShort (out, 1);
    return out;
}

juce::String MdnsResponder::parseAnswer (const void* data, int size, const juce::String& name)
{
    const auto* packet = static_cast<const uint8_t*> (data);

    if (size < 12 || (packet[2] & 0x80) == 0)
        return {};

    int offset = 12;
    juce::String read;

    // Questions are read just to move offset past them. A count larger than the packet holds ends
    // in readName, which fails at the packet's end.
    for (int i = getShort (packet + 4); --i >= 0;)
    {
        if (! readName (packet, size, offset, read))
            return {};

        offset += 4;
    }

    for (int i = getShort (packet + 6); --i >= 0;)
    {
        if (! readName (packet, size, offset, read) || offset + 10 > size)
            return {};

        const auto type = getShort (packet + offset);
        // Type, class and lifetime take 8 bytes, so the data length sits at 8 and the data starts
        // at 10.
        const auto length = getShort (packet + offset + 8);
        offset += 10;

        if (offset + length > size)
            return {};

        if (type == 1 && length == 4 && read.equalsIgnoreCase (name))
            return juce::String (packet[offset]) + "." + juce::String (packet[offset + 1]) + "." + juce::String (packet[offset + 2]) + "." + juce::String (packet[offset + 3]);

        // Steps over records of another type or name, so the wanted address may stand anywhere
        // among the answers.
        offset += length;
    }

    return {};
}

} // namespace common
