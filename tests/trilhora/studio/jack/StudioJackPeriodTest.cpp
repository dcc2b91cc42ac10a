// The studio's punch-in on a JACK server with a long period (punch-large-period.sh starts it at
// 2048 frames: the device reports a round trip of 6144 frames, 128 ms). A loopback client wires
// the monitor outputs (where the studio plays the music) back into the inputs and delays them so that the loop takes exactly what the
// device reports (plus what a record offset then takes back): the punched selection must hold
// the new take from its start to its end, lined up with the song.
#include "../StudioTestSupport.h"
#include "JackSupport.h"

#include <jack/jack.h>

#include <atomic>

namespace tra::test
{

namespace
{
/** Two channels in, the same two out, delayed by a number of frames set from outside. */
class Loopback
{
public:
    explicit Loopback (const juce::String& server)
    {
        jack_status_t status {};
        client = jack_client_open ("tra-loopback", (jack_options_t) (JackNoStartServer | JackServerName), &status, server.toRawUTF8());

        if (client == nullptr)
            return;

        for (int c = 0; c < 2; ++c)
        {
            ins[c] = jack_port_register (client, ("in_" + juce::String (c + 1)).toRawUTF8(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
            outs[c] = jack_port_register (client, ("out_" + juce::String (c + 1)).toRawUTF8(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
        }

        jack_set_process_callback (client, &Loopback::process, this);
        jack_activate (client);
    }

    ~Loopback()
    {
        if (client != nullptr)
        {
            jack_deactivate (client);
            jack_client_close (client);
        }
    }

    bool isOpen() const noexcept { return client != nullptr; }
    int getPeriod() const { return (int) jack_get_buffer_size (client); }
    void setDelay (int frames) { delay = juce::jlimit (0, ringSize - 1, frames); }

    /** Wires the monitor pair of the other client (the one that is neither the server's nor this
        one: in the studio the music plays there, outputs 3 and 4) into this client, and this
        client's outputs into the other's first two inputs. */
    bool wireUp()
    {
        auto others = [this] (unsigned long flags)
        {
            juce::StringArray names;

            if (const char** ports = jack_get_ports (client, nullptr, JACK_DEFAULT_AUDIO_TYPE, flags))
            {
                for (int i = 0; ports[i] != nullptr; ++i)
                {
                    const juce::String name (ports[i]);

                    if (! name.startsWith ("system:") && ! name.startsWith ("tra-loopback:"))
                        names.add (name);
                }

                jack_free (ports);
            }

            return names;
        };

        const auto programOuts = others (JackPortIsOutput);
        const auto programIns = others (JackPortIsInput);

        if (programOuts.size() < 4 || programIns.size() < 2)
            return false;

        bool ok = true;

        for (int c = 0; c < 2; ++c)
        {
            ok = ok && jack_connect (client, programOuts[c + 2].toRawUTF8(), jack_port_name (ins[c])) == 0;
            ok = ok && jack_connect (client, jack_port_name (outs[c]), programIns[c].toRawUTF8()) == 0;
        }

        return ok;
    }

private:
    static constexpr int ringSize = 1 << 16;

    static int process (jack_nframes_t frames, void* self)
    {
        auto& loop = *static_cast<Loopback*> (self);
        const int d = loop.delay.load();

        for (int c = 0; c < 2; ++c)
        {
            const auto* in = static_cast<const float*> (jack_port_get_buffer (loop.ins[c], frames));
            auto* out = static_cast<float*> (jack_port_get_buffer (loop.outs[c], frames));
            auto& ring = loop.rings[c];

            for (jack_nframes_t i = 0; i < frames; ++i)
            {
                const auto at = (loop.written + i) & (ringSize - 1);
                ring[at] = in[i];
                out[i] = ring[(at - (size_t) d) & (ringSize - 1)];
            }
        }

        loop.written += frames;
        return 0;
    }

    jack_client_t* client = nullptr;
    jack_port_t* ins[2] {};
    jack_port_t* outs[2] {};
    std::vector<float> rings[2] { std::vector<float> (ringSize, 0.0f), std::vector<float> (ringSize, 0.0f) };
    size_t written = 0;
    std::atomic<int> delay { 0 };
};

/** The band's part: a noise no stretch of which looks like another. */
float bandSample (int i)
{
    const auto u = (juce::uint32) i * 2654435761u;
    return 0.5f * ((float) (u >> 8) / 16777216.0f - 0.5f) * 2.0f;
}

/** The old take of the punched sub-track: a loud sine. */
float oldSample (int i)
{
    return 0.9f * std::sin ((float) i * 0.0288f);
}
} // namespace

TEST (StudioJackLargePeriod, APunchReplacesTheWholeSelectionLinedUpWithTheSong)
{
    ScopedLookAndFeel lookAndFeel;
    TempFolder vs;
    const juce::ScopedValueSetter<juce::String> vsFolder (currentVsFolderOverride, vs.folder.getFullPathName());
    TempSettings settings;
    settings.user().setValue (settingsKeys::studioCountIn, (int) 0);
    settings.user().setValue (settingsKeys::studioSnap, false);
    settings.user().setValue (settingsKeys::studioMonitor, false);
    settings.user().setValue (settingsKeys::studioClick, false);
    settings.user().setValue (settingsKeys::studioInput, 1);

    AudioEngine engine;
    engine.initialise (nullptr);
    auto& manager = engine.getDeviceManager();
    TRA_OPEN_JACK_DEVICE_OR_SKIP (manager, 4, 2);
    engine.setOutputs (0, 2);

    Loopback loop (juce::SystemStats::getEnvironmentVariable ("TRA_TEST_JACK_SERVER", {}));
    ASSERT_TRUE (loop.isOpen());
    ASSERT_EQ (loop.getPeriod(), 2048) << "punch-large-period.sh starts the server at 2048 frames";
    ASSERT_TRUE (loop.wireUp());
    pumpFor (300);

    // The loop's own hop from the program's output to its input is one period; the rest is
    // the delay line.
    const int roundTrip = juce::roundToInt (engine.getRoundTripLatencyMs() * 48.0);
    ASSERT_EQ (roundTrip, 6144);

    constexpr int rate = 48000;
    Song song;
    song.id = "jack-punch";
    song.title = "Jack";

    // One track of one 8-second sub-track each: the voice's old take and the band's part.
    auto trackOf = [&vs] (const juce::String& name, const juce::String& subName, float (*value) (int))
    {
        Track track;
        track.id = name.toLowerCase();
        track.name = name;
        Sub sub;
        sub.id = subName.toLowerCase();
        sub.name = subName;
        sub.file = writeWav24 (vs.folder.getChildFile (sub.id + ".wav"), 1, 8 * rate, [value] (int, int i)
                               { return value (i); })
                       .getFullPathName();
        track.subs.push_back (sub);
        return track;
    };

    song.tracks = { trackOf ("Voz", "Guia", oldSample), trackOf ("Banda", "Base", bandSample) };
    const auto oldFile = song.tracks[0].subs[0].file;

    Library library;
    AppContext context;
    context.engine = &engine;
    context.library = &library;
    context.properties = &settings.properties;

    struct Case
    {
        double offsetMs; // the musician's record offset
        int extraFrames; // how much longer than reported the loop really is
    };

    for (auto c : { Case { 0.0, 0 }, Case { -20.0, 960 } })
    {
        SCOPED_TRACE ("record offset " + juce::String (c.offsetMs) + " ms");
        settings.user().setValue (settingsKeys::recOffsetMs, c.offsetMs);
        loop.setDelay (roundTrip - loop.getPeriod() + c.extraFrames);

        std::vector<Song> changes;
        RecordStudio studio (context, song, 0, [&changes] (const Song& s)
                             { changes.push_back (s); });
        studio.selectSub (0);
        studio.setSelection (3.0, 4.0);
        studio.startPunchRecording();
        ASSERT_TRUE (studio.isRecording());
        ASSERT_TRUE (pumpUntil ([&studio]
                                { return ! studio.isRecording(); },
                                20000));
        EXPECT_TRUE (studio.getStatusText().startsWith ("Gravado: 00:03 a 00:04.")) << studio.getStatusText();

        const juce::File result (subFile (studio.getSong(), 0, 0));
        ASSERT_NE (result.getFullPathName(), oldFile);
        const auto after = readTake (result);
        ASSERT_GE (after.getNumSamples(), 8 * rate);

        // Lined up: the take inside the selection is the band's part at the same song time.
        const int from = 3 * rate + 2400, to = 4 * rate - 2400;
        int bestLag = 0;
        double best = -1.0;

        for (int lag = -300; lag <= 300; ++lag)
        {
            double sum = 0.0;

            for (int i = from; i < to; i += 3)
                sum += after.getSample (0, i) * bandSample (i + lag);

            if (sum > best)
            {
                best = sum;
                bestLag = lag;
            }
        }

        EXPECT_LE (std::abs (bestLag), 2) << "the take lies " << bestLag << " samples off the song";

        double gainNum = 0.0, gainDen = 0.0;

        for (int i = from; i < to; ++i)
        {
            gainNum += after.getSample (0, i) * bandSample (i + bestLag);
            gainDen += bandSample (i + bestLag) * bandSample (i + bestLag);
        }

        const double gain = gainNum / gainDen;
        EXPECT_GT (gain, 0.5);

        // The whole selection, to its last 5 ms, holds the take: the band's part is there in
        // every 5 ms of it (the old take, all sine, has none). What the monitor mix ducked of
        // the old take may leak in around the ducking's ramps; the band stays.
        juce::StringArray missing;

        for (int w = 3 * rate + 240; w + 240 <= 4 * rate - 240; w += 240)
        {
            double num = 0.0, den = 0.0;

            for (int i = w; i < w + 240; ++i)
            {
                num += after.getSample (0, i) * bandSample (i + bestLag);
                den += bandSample (i + bestLag) * bandSample (i + bestLag);
            }

            if (std::abs (num / den / gain - 1.0) > 0.2)
                missing.add (juce::String ((double) w / rate, 3));
        }

        EXPECT_TRUE (missing.isEmpty()) << "5 ms stretches of the selection without the new take, from: " << missing.joinIntoString (" ");

        studio.finish();
    }

    manager.closeAudioDevice();
}

} // namespace tra::test
