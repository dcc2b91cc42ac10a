/*
 * Ties the phone server, the mDNS responder and the stored settings together. Construction
 * configures the server first and starts it last, so no phone is served before the code, the pages
 * and the command handler are in place. From then on a timer publishes the loop state and reports
 * status changes, while commands arriving on connection threads are posted to the message thread.
 * Switch, access code and port share one JSON file, which starting and stopping alone leave
 * untouched.
 */
#include "groovana/remote/RemoteControl.h"
#include "common/input/Json.h"
#include "common/util/JsonText.h"

#include "common/net/AccessCode.h"
#include "groovana/engine/MachineSettings.h"
#include "groovana/engine/TextFile.h"
#include "groovana/remote/RemoteContent.h"

namespace groovana
{

std::atomic<int> RemoteControl::runningRemoteServers { 0 };

RemoteControl::Options::Options()
{
    mdns.threadName = "Groovana mDNS";
    mdns.addresses = []
    { return RemoteServer::getLocalAddresses(); };
}

RemoteControl::RemoteControl (DrumEngine& engineToUse, LoopSession& loopsToUse) :
    RemoteControl (engineToUse, loopsToUse, Options())
{
}

RemoteControl::RemoteControl (DrumEngine& engineToUse, LoopSession& loopsToUse, Options options) :
    engine (engineToUse), loops (loopsToUse), mdns ("groovana", options.mdns)
{
    server.setBindAddress (options.bindAddress);
    // Both must use one name: phones reach the server under the name the responder answers for.
    server.setOwnName (mdns.localHostName());

    if (options.lockoutClock)
        server.setClock (options.lockoutClock);

    readSettings();

    // A missing or unreadable file gives an empty code, so the first use lands here too; storing
    // the new code at once lets it survive a restart.
    if (accessCode.length() < minCodeLength)
    {
        accessCode = makeAccessCode();
        writeSettings();
    }

    server.setAccessCode (accessCode);
    server.setContent (phonePage(), phoneIcon());

    // Runs on a connection thread: the command travels to the message thread as a copy, with
    // the alive flag, so a message delivered after this object is gone does nothing.
    server.onCommand = [this, flag = alive] (const juce::var& command)
    {
        juce::MessageManager::callAsync ([this, flag, command]
                                         {
            if (flag->load())
                handleCommand (command); });
    };

    // A second instance in the same process stays off: the first keeps the port and the name.
    if (enabled && runningRemoteServers.load() == 0)
        start();

    startTimer (timerIntervalMs);
}

RemoteControl::~RemoteControl()
{
    // Commands already posted hold a copy of this flag. Clearing it first makes them return before
    // they touch the object.
    alive->store (false);
    stopTimer();
    stop();
    server.onCommand = nullptr;
}

//==============================================================================
juce::String RemoteControl::makeAccessCode()
{
    return common::AccessCode::make (10);
}

juce::File RemoteControl::settingsFile()
{
    return configFolder().getChildFile ("celular.json");
}

void RemoteControl::readSettings()
{
    const auto file = settingsFile();
    const auto document = common::parseJsonFile (file);
    const auto isNumber = [] (const juce::var& v)
    { return v.isInt() || v.isInt64() || v.isDouble(); };

    const auto ligado = document.getProperty ("ligado", {});
    // Only a real JSON boolean counts: a 1 or a quoted "true" leaves the remote off.
    enabled = ligado.isBool() && (bool) ligado;

    const auto codigo = document.getProperty ("codigo", {});
    accessCode = codigo.isString() ? codigo.toString() : juce::String();

    const auto porta = document.getProperty ("porta", {});
    // Clamped as a double before the cast, so 1e12 becomes 65000 instead of overflowing the int;
    // 80 becomes 1024.
    port = isNumber (porta) ? (int) juce::jlimit ((double) minPort, (double) maxPort, (double) porta) : defaultPort;
}

void RemoteControl::writeSettings()
{
    auto* object = new juce::DynamicObject();
    object->setProperty ("ligado", enabled);
    object->setProperty ("codigo", accessCode);
    object->setProperty ("porta", port);

    // The file holds the access code: only its owner may read it. A failed write is ignored.
    replaceFileWithText (settingsFile(), common::jsonToString (juce::var (object)), true);
}

//==============================================================================
bool RemoteControl::start()
{
    if (server.isRunning())
        return true;

    if (! server.start (port))
        return false;

    ++runningRemoteServers;
    // Keeps the bound port, for example 8781 when 8780 was taken, so the next start begins its
    // search there.
    port = server.getPort();

    if (! mdns.isRunning())
        mdns.start(); // without it phones use the network numbers

    catalogSignature.clear();
    stateJson();
    return true;
}

void RemoteControl::stop()
{
    // Guards the process-wide count: a second stop, or the destructor after one, must not lower it
    // again.
    if (server.isRunning())
        stopServing();
}

void RemoteControl::stopServing()
{
    // Goes first because open streams can pass on this last state only while the server still
    // runs.
    server.setState (R"({"on":false})");
    mdns.stop();
    server.stop();
    --runningRemoteServers;
}

bool RemoteControl::setEnabled (bool on)
{
    bool ok = true;

    if (on)
    {
        ok = start();
        // A failed start is stored as off, so the next construction does not try again.
        enabled = ok;
    }
    else
    {
        stop();
        enabled = false;
    }

    writeSettings();

    reportStatus();
    return ok;
}

void RemoteControl::regenerateAccessCode()
{
    accessCode = makeAccessCode();
    writeSettings();
    server.setAccessCode (accessCode);
    server.clearBlocks();

    // The restart ends the streams opened under the old code. The second write is for the port,
    // which the restart may have changed.
    if (server.isRunning())
    {
        stopServing();
        start();
        writeSettings();
    }
}

juce::String RemoteControl::phoneAddress (const juce::String& host) const
{
    // The code travels as k, the parameter the server compares with its own copy.
    return "http://" + host + ":" + juce::String (server.getPort()) + "/?k=" + accessCode;
}

void RemoteControl::timerCallback()
{
    if (server.isRunning())
        stateJson();

    const auto phones = connectedPhones();
    const auto running = isRunning();

    if (phones != lastPhoneCount || running != lastRunning)
        reportStatus();
}

void RemoteControl::reportStatus()
{
    // Remembered as what the editor was last told, so the next tick does not tell it again.
    lastPhoneCount = connectedPhones();
    lastRunning = isRunning();

    if (onStatusChanged)
        onStatusChanged();
}

} // namespace groovana
