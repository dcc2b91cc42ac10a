// The instrument suites' rig: a drum track whose drum machine is the fixture bundle of
// tests/fixtures/plugins, notes queued as a controller would, drum events made in code, and the
// note-ons of a MIDI file as python3-mido reads them (and punched parts, MidoSupport.h).
#pragma once

#include "MidoSupport.h"
#include "StudioTestSupport.h"

#include "trilhora/audio/GroovanaHost.h"
#include "trilhora/audio/MidiPartFile.h"

#include <cstdlib>
#include <string>

namespace tra::test
{

inline const juce::File groovanaBundle { TRA_FIXTURE_GROOVANA };
inline const juce::File synthBundle { TRA_FIXTURE_SYNTH };
inline const juce::File effectBundle { TRA_FIXTURE_EFFECT };

/** Sets or clears an environment variable for one scope; the value it had comes back after. */
struct ScopedEnv
{
    ScopedEnv (const char* nameIn, const juce::String& value) :
        name (nameIn)
    {
        if (const char* old = std::getenv (name))
        {
            hadValue = true;
            previous = old;
        }

        if (value.isEmpty())
            ::unsetenv (name);
        else
            ::setenv (name, value.toRawUTF8(), 1);
    }

    ~ScopedEnv()
    {
        if (hadValue)
            ::setenv (name, previous.c_str(), 1);
        else
            ::unsetenv (name);
    }

    const char* name;
    bool hadValue = false;
    std::string previous;
};

/** The studio's file chooser, answered by the test: what it was asked, and the answer pending. */
struct FakeChooser
{
    RecordStudio::FileAsker asker()
    {
        return [this] (const juce::String& t, const juce::File& s, const juce::String& p, std::function<void (const juce::File&)> a)
        {
            title = t;
            start = s;
            pattern = p;
            answer = std::move (a);
        };
    }

    bool asked() const { return answer != nullptr; }

    /** Gives the answer (juce::File() for a cancel). */
    void choose (const juce::File& file)
    {
        auto a = std::move (answer);
        answer = nullptr;
        ASSERT_TRUE (a != nullptr);
        a (file);
    }

    juce::String title, pattern;
    juce::File start;
    std::function<void (const juce::File&)> answer;
};

/** A drum track "Bateria" (no sub-tracks) whose drum machine is the fixture bundle. */
struct InstrumentRig : StudioRig
{
    InstrumentRig()
    {
        settings.user().setValue (settingsKeys::groovanaPath, groovanaBundle.getFullPathName());
    }

    Song drumSong (const juce::String& midi = {})
    {
        auto s = song ({});
        s.tracks[0].id = "bateria";
        s.tracks[0].name = "Bateria";
        s.tracks[0].midi = midi;
        return s;
    }

    /** Queues a note on and off for the host's MIDI input, as a controller would. */
    void playNote (int note)
    {
        auto* host = engine.getDrumHost();
        ASSERT_NE (host, nullptr);
        const double now = juce::Time::getMillisecondCounterHiRes() * 0.001;
        auto on = juce::MidiMessage::noteOn (10, note, (juce::uint8) 100);
        on.setTimeStamp (now);
        auto off = juce::MidiMessage::noteOff (10, note);
        off.setTimeStamp (now);
        host->getCollector().addMessageToQueue (on);
        host->getCollector().addMessageToQueue (off);
    }

    /** Queues a controller change for the host's MIDI input. */
    void playController (int number, int value)
    {
        auto* host = engine.getDrumHost();
        ASSERT_NE (host, nullptr);
        auto message = juce::MidiMessage::controllerEvent (10, number, value);
        message.setTimeStamp (juce::Time::getMillisecondCounterHiRes() * 0.001);
        host->getCollector().addMessageToQueue (message);
    }

    ScopedEnv env { "TRILHORA_GROOVANA_VST3", {} };
};

inline drums::Event note (double beat, int key, bool on)
{
    return drums::makeEvent (on ? juce::MidiMessage::noteOn (10, key, (juce::uint8) 100) : juce::MidiMessage::noteOff (10, key), beat);
}

/** Note-on beats of a MIDI file, read by mido (times in beats at 480 or whatever the file says). */
inline juce::StringArray midoNoteOns (const juce::File& file)
{
    const auto script = "import mido,sys\n"
                        "m=mido.MidiFile(sys.argv[1]);t=0\n"
                        "for tr in m.tracks:\n"
                        "  t=0\n"
                        "  for e in tr:\n"
                        "    t+=e.time\n"
                        "    if e.type=='note_on' and e.velocity>0: print('%d@%.2f'%(e.note,t/m.ticks_per_beat))\n";
    return juce::StringArray::fromLines (runTool ({ systemPython(), "-c", script, file.getFullPathName() }).trim());
}

} // namespace tra::test
