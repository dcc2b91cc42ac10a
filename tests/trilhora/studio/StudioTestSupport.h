// Pieces of the studio suites: a rig that opens the studio over an engine driven by hand (a fake
// device with named inputs), with its settings and VS folder in temporary folders, fixture
// songs with WAV files written in code, and helpers for recording a take through the callback.
#pragma once

#include "trilhora/studio/RecordStudio.h"

#include "../audio/recording/RecordingTestSupport.h"
#include "../ui/UiTestSupport.h"

#include "trilhora/audio/AudioFileTools.h"
#include "trilhora/model/Helpers.h"
#include "trilhora/model/Library.h"
#include "trilhora/ui/SettingsKeys.h"

namespace tra::test
{

/** A fake device with named inputs. */
class NamedInputDevice : public LatencyDevice
{
public:
    NamedInputDevice (juce::StringArray names, int outputs = 4) :
        LatencyDevice (outputs, names.size()), inputNames (std::move (names))
    {
    }

    juce::StringArray getInputChannelNames() override { return inputNames; }

    juce::StringArray inputNames;
};

/** A 24-bit WAV of constant or computed samples (value (channel, index)). */
inline juce::File writeWav24 (const juce::File& file, int channels, int numSamples, const std::function<float (int, int)>& value, double rate = 48000.0)
{
    juce::AudioBuffer<float> buffer (channels, numSamples);

    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (c, i, value (c, i));

    ::tra::writeWav24 (buffer, rate, file);
    return file;
}

/** Everything a studio needs, in temporary folders; the studio itself is opened by open(). */
struct StudioRig
{
    explicit StudioRig (juce::StringArray inputs = { "in1", "in2" }) :
        device (std::move (inputs))
    {
        ignoreXErrors();
        juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
        savedVsFolder = currentVsFolderOverride;
        currentVsFolderOverride = (vs / "VS").getFullPathName();
        (vs / "VS").createDirectory();

        auto& s = settings.user();
        s.setValue (settingsKeys::studioCountIn, (int) 0);
        s.setValue (settingsKeys::studioSnap, false);

        engine.setCountInBars (0);
        engine.audioDeviceAboutToStart (&device);
        engine.setOutputs (0, 2);

        context.engine = &engine;
        context.library = &library;
        context.properties = &settings.properties;
    }

    ~StudioRig()
    {
        studio.reset();
        closeAllAlerts();
        engine.stopRecording();
        engine.audioDeviceStopped();
        currentVsFolderOverride = savedVsFolder;
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    }

    /** A song "Teste" with one track "Voz" holding the given sub-tracks (name, seconds of a 0.25 sine). */
    Song song (std::vector<std::pair<juce::String, double>> subs = { { "Voz 1", 8.0 }, { "Voz 2", 8.0 } })
    {
        Song s;
        s.id = "song-1";
        s.title = "Teste";
        Track track;
        track.id = "voz";
        track.name = "Voz";

        for (auto& [name, seconds] : subs)
        {
            Sub sub;
            sub.id = name.toLowerCase().replaceCharacter (' ', '-');
            sub.name = name;
            sub.file = writeWav24 (files.getChildFile (sub.id + ".wav"), 1, (int) (seconds * 48000.0), [] (int, int i)
                                   { return 0.25f * std::sin ((float) i * 0.01f); })
                           .getFullPathName();
            track.subs.push_back (sub);
        }

        s.tracks.push_back (track);
        return s;
    }

    RecordStudio& open (const Song& s, int trackIndex = 0, int subIndex = -1)
    {
        studio.reset();
        changes.clear();
        studio = std::make_unique<RecordStudio> (context, s, trackIndex, [this] (const Song& changed)
                                                 { changes.push_back (changed); });

        if (subIndex >= 0)
            studio->selectSub (subIndex);

        return *studio;
    }

    /** Renders seconds of input (a 0.5 sine, or signal) through the callback. */
    void render (double seconds, InputSignal signal = {})
    {
        if (! signal)
            signal = [] (int, juce::int64 i)
            { return 0.5f * std::sin ((float) i * 0.02f); };

        const int n = (int) std::llround (seconds * 48000.0);
        juce::AudioBuffer<float> out (device.numOutputs, device.blockSize);
        juce::AudioBuffer<float> in (juce::jmax (1, device.numInputs), device.blockSize);

        for (int done = 0; done < n; done += device.blockSize)
        {
            const int count = juce::jmin (device.blockSize, n - done);

            for (int c = 0; c < device.numInputs; ++c)
                for (int i = 0; i < count; ++i)
                    in.setSample (c, i, signal (c, rendered + i));

            engine.audioDeviceIOCallbackWithContext (in.getArrayOfReadPointers(), device.numInputs, out.getArrayOfWritePointers(), device.numOutputs, count, {});
            rendered += count;
        }
    }

    /** Records a take of seconds from the play position at from (record start, render, stop). */
    void recordTake (double from, double seconds, InputSignal signal = {})
    {
        engine.seek (from);
        studio->startRecording (false);
        render (seconds, std::move (signal));
        studio->stopRecording();
    }

    juce::File recordings() const { return recordingsFolder ("song-1"); }

    TempFolder vs;
    juce::File files { (vs / "arquivos") };
    TempSettings settings;
    NamedInputDevice device;
    AudioEngine engine;
    Library library;
    AppContext context;
    TraLookAndFeel lookAndFeel;
    std::vector<Song> changes;
    std::unique_ptr<RecordStudio> studio;
    juce::String savedVsFolder;
    juce::int64 rendered = 0;
};

/** The file of a sub-track of the song. */
inline juce::String subFile (const Song& song, int track, int sub)
{
    return song.tracks[(size_t) track].subs[(size_t) sub].file;
}

/** After a take the studio could not save: the "Gravar" message starts with said and tells
    where the take was kept, the status says said, and the sub-track keeps base without versions.
    The kept take (the one WAV of the recordings folder), or juce::File() when there is not one. */
inline juce::File expectUnsavedTake (StudioRig& rig, const juce::String& said, const juce::String& base)
{
    const auto alert = waitForAlert();
    EXPECT_EQ (alert.title, "Gravar");
    EXPECT_TRUE (alert.message.startsWith (said + "\n\n")) << alert.message;
    closeAllAlerts();
    EXPECT_EQ (rig.studio->getStatusText(), said) << "the status no longer says it records";
    EXPECT_EQ (subFile (rig.studio->getSong(), 0, 0), base);
    EXPECT_EQ (rig.studio->currentVersions(), nullptr);

    const auto kept = rig.recordings().findChildFiles (juce::File::findFiles, false, "*.wav");
    EXPECT_EQ (kept.size(), 1);

    if (kept.size() != 1)
        return {};

    EXPECT_NE (kept[0].getFileName(), "tomada-em-andamento.wav");
    EXPECT_TRUE (alert.message.contains (kept[0].getFullPathName())) << alert.message;
    return kept[0];
}

/** The studio window on the desktop, or null. */
inline juce::DialogWindow* findStudioWindow()
{
    for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
        if (auto* w = dynamic_cast<juce::DialogWindow*> (juce::Desktop::getInstance().getComponent (i)))
            if (w->getName().startsWith ("Gravar e editar - "))
                return w;

    return nullptr;
}

} // namespace tra::test
