// Answers multicast DNS questions for one name, the host name followed by ".local", with the
// computer's IPv4 address on the asking phone's network, and announces the name on every
// local network it joins. Only A (and ANY) questions are answered; queries from ports other
// than the mDNS port get a classic unicast DNS answer, so "dig -p 5353 @host name.local" works.
//
// Includes only JUCE and the socket library. start/stop on the owner's thread (the message
// thread); receiving and answering on this juce::Thread. The static packet functions are pure.
#pragma once

#include <juce_core/juce_core.h>

#include <map>

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

namespace common
{

class MdnsResponder : public juce::Thread
{
public:
    /** Where the responder listens and announces. The defaults are the real protocol's;
        tests point everything at the loopback interface and give it their own addresses. */
    struct Options
    {
        juce::String threadName { "TRILHORA mDNS" };
        juce::String bindAddress;                     ///< empty: every interface
        int port = 5353;                              ///< port to listen on
        juce::String groupAddress { "224.0.0.251" };  ///< where announcements go (joined when multicast)
        int groupPort = 5353;                         ///< their port; a sender on another port is a classic DNS client
        std::function<juce::StringArray()> addresses; ///< the LAN addresses; empty: the computer's own
        int refreshIntervalMs = 5000;                 ///< how often new networks are looked for
        int multicastIntervalMs = 1000;               ///< least time between two multicasts of one record
        std::function<juce::uint32()> clock;          ///< milliseconds; empty: the system's counter
    };

    /** One packet to send for a received query. */
    struct Reply
    {
        bool multicast = false;        ///< true: announce out of interfaceAddress; false: back to the sender
        juce::String interfaceAddress; ///< the address answered with
        juce::MemoryBlock packet;
    };

    explicit MdnsResponder (const juce::String& hostName);
    MdnsResponder (const juce::String& hostName, Options options);
    ~MdnsResponder() override;

    /** Binds the socket, joins and announces on every LAN address, starts the thread.
        False when the socket cannot be opened or bound; nothing stays open then. */
    bool start();
    void stop();
    bool isRunning() const noexcept { return running.load(); }

    juce::String localHostName() const { return hostName + ".local"; }

    //==============================================================================
    /** The replies a query asks for, given the sender and the address list; empty when it is
        to be ignored. This is the whole decision of the responder, without the sockets. */
    std::vector<Reply> repliesFor (const void* packet, int size, const juce::String& senderAddress, int senderPort, const juce::StringArray& addresses) const;

    static juce::MemoryBlock buildQuery (const juce::String& name, int id);
    static juce::String parseAnswer (const void* packet, int size, const juce::String& name);
    static juce::MemoryBlock buildAnswer (const juce::String& fullName, const juce::String& address, int id, bool legacy);
    static juce::String pickAddress (const juce::StringArray& addresses, const juce::String& senderAddress);

    /** Reads a (possibly compressed) name at offset; on success the offset moves past it. */
    static bool readName (const uint8_t* packet, int size, int& offset, juce::String& name);
    static void writeName (juce::MemoryBlock& out, const juce::String& name);

    static constexpr int answerTtlSeconds = 120;
    static constexpr int maxQuestions = 32;
    static constexpr int maxPointers = 16;

private:
    void run() override;
    juce::StringArray currentAddresses() const;
    void handleQuery (const uint8_t* packet, int size, const juce::String& senderAddress, int senderPort);
    void sendAnnouncement (const juce::String& address);
    juce::uint32 now() const;
    void sendPacket (const juce::MemoryBlock& packet, const juce::String& address, int port);
    void refreshInterfaces();
    void closeSocket();

    juce::String hostName;
    Options options;
    std::atomic<bool> running { false };
    std::intptr_t socketHandle = -1;
    juce::StringArray joined;
    std::map<juce::String, juce::uint32> lastMulticast; ///< per answered address (one record each)
    bool socketLibraryStarted = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MdnsResponder)
};

} // namespace common
