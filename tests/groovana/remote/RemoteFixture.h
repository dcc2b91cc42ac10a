// A phone remote over an engine and a loop session whose library lives in the test's own audio
// folder, listening on 127.0.0.1 from a port block of the case, with its responder on loopback.
#pragma once

#include "RemoteTestSupport.h"

#include "groovana/engine/AudioFolder.h"
#include "groovana/remote/RemoteControl.h"
#include "groovana/rhythm/RhythmFile.h"

namespace groovana::test
{

/** mDNS ports of a case: the responder's and its "group" socket's. */
inline int mdnsPort (int slot)
{
    return 27800 + slot * 2;
}

inline RemoteControl::Options loopbackOptions (int slot)
{
    RemoteControl::Options options;
    options.bindAddress = "127.0.0.1";
    options.mdns.bindAddress = "127.0.0.1";
    options.mdns.port = mdnsPort (slot);
    options.mdns.groupAddress = "127.0.0.1";
    options.mdns.groupPort = mdnsPort (slot) + 1;
    options.mdns.addresses = []
    { return juce::StringArray ("192.168.1.20"); };
    return options;
}

inline void writeSettingsText (const juce::String& json)
{
    auto file = RemoteControl::settingsFile();
    file.getParentDirectory().createDirectory();
    ASSERT_TRUE (file.replaceWithText (json));
}

/** "celular.json" with the given switch and the case's first port. */
inline void writeSettings (bool on, int port, const juce::String& code = "codigo2345")
{
    writeSettingsText ("{\"ligado\":" + juce::String (on ? "true" : "false") + ",\"codigo\":\"" + code + "\",\"porta\":" + juce::String (port) + "}");
}

inline juce::var settingsOnDisk()
{
    return juce::JSON::parse (RemoteControl::settingsFile().loadFileAsString());
}

struct LoopLibrary
{
    LoopLibrary() { setConfiguredAudioFolder (tmp.folder.getFullPathName()); }
    ~LoopLibrary() { setConfiguredAudioFolder ({}); }

    juce::File loopsRoot() const { return tmp.folder.getChildFile ("Loops"); }

    /** Writes a ".ritmo" file and returns its catalogue id. */
    juce::String add (Rhythm rhythm)
    {
        const auto file = loopsRoot().getChildFile (rhythm.category).getChildFile (rhythm.name + ".ritmo");
        file.getParentDirectory().createDirectory();
        EXPECT_TRUE (writeRhythmFile (rhythm, file));
        return rhythm.category + "/" + rhythm.name + ".ritmo";
    }

    static Rhythm recorded (const juce::String& category, const juce::String& name, double tempo = 100.0)
    {
        Rhythm r;
        r.name = name;
        r.category = category;
        r.tempo = tempo;
        r.padroes[0].notas = { { 0.0, 0, 100 }, { 1.0, 1, 90 } };
        r.padroes[8].notas = { { 0.5, 20, 80 } }; // a percussion pad
        return r;
    }

    tra::test::TempFolder tmp;
};

/** The library, the engine, the loop session and the remote, in that order of construction. */
struct RemoteFixture
{
    explicit RemoteFixture (int slotToUse, bool on = false) :
        slot (slotToUse)
    {
        writeSettings (on, testPort (slot));
        loops.stopTimer();
    }

    RemoteControl& make()
    {
        remote = std::make_unique<RemoteControl> (engine, loops, loopbackOptions (slot));
        return *remote;
    }

    juce::var state()
    {
        remote->stateJson();
        return juce::JSON::parse (remote->getServer().getState());
    }

    juce::String withCode (const juce::String& path) const
    {
        return path + "?k=" + remote->getAccessCode();
    }

    int slot;
    LoopLibrary library;
    DrumEngine engine;
    LoopSession loops { &engine };
    std::unique_ptr<RemoteControl> remote;
};

} // namespace groovana::test
