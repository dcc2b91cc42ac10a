// Files at another rate than the device's: what the engine puts out, measured on its output.
// A tone's spectrum (images and aliases far below the tone, the passband flat) and, over a
// whole song, stems at three rates in step with each other and with the click.
#include "EngineTestSupport.h"

#include <complex>
#include <vector>

namespace tra::test
{

namespace
{
constexpr double pi = juce::MathConstants<double>::pi;

/** In-place radix-2 FFT (size a power of two). */
void fft (std::vector<std::complex<double>>& a)
{
    const size_t n = a.size();

    for (size_t i = 1, j = 0; i < n; ++i)
    {
        size_t bit = n >> 1;

        for (; (j & bit) != 0; bit >>= 1)
            j ^= bit;

        j ^= bit;

        if (i < j)
            std::swap (a[i], a[j]);
    }

    for (size_t length = 2; length <= n; length <<= 1)
    {
        const auto step = std::polar (1.0, -2.0 * pi / (double) length);

        for (size_t i = 0; i < n; i += length)
        {
            std::complex<double> w (1.0);

            for (size_t k = 0; k < length / 2; ++k, w *= step)
            {
                const auto u = a[i + k];
                const auto v = a[i + k + length / 2] * w;
                a[i + k] = u + v;
                a[i + k + length / 2] = u - v;
            }
        }
    }
}

/** The spectrum of samples through a 7-term Blackman-Harris window, whose side lobes lie
    some 180 dB down, so that components 90 dB and more below the tone still show. A
    component's level is the power within its main lobe (lobeBins either side), which does not
    depend on where it falls between two bins. */
struct Spectrum
{
    static constexpr int lobeBins = 8;

    Spectrum (const float* samples, int n, double rate) :
        binHz (rate / n), power ((size_t) n / 2)
    {
        static constexpr double a[] = { 0.27105140069342, 0.43329793923448, 0.21812299954311, 0.06592544638803, 0.01081174209837, 0.00077658482522, 0.00001388721735 };
        std::vector<std::complex<double>> x ((size_t) n);
        double windowEnergy = 0.0;

        for (int i = 0; i < n; ++i)
        {
            double w = 0.0;

            for (int k = 0; k < 7; ++k)
                w += (k % 2 == 0 ? 1.0 : -1.0) * a[k] * std::cos (2.0 * pi * k * i / n);

            x[(size_t) i] = samples[i] * w;
            windowEnergy += w * w;
        }

        fft (x);

        // Scaled so that a lobe's sum is the square of the amplitude of a sine there.
        for (size_t k = 0; k < power.size(); ++k)
            power[k] = 4.0 * std::norm (x[k]) / ((double) n * windowEnergy);
    }

    int binOf (double hz) const { return (int) std::lround (hz / binHz); }

    /** The amplitude of the component around a bin, in dB re 1 (0 dBFS). */
    double levelAt (int bin) const
    {
        double sum = 0.0;

        for (int k = juce::jmax (0, bin - lobeBins); k <= juce::jmin ((int) power.size() - 1, bin + lobeBins); ++k)
            sum += power[(size_t) k];

        return 10.0 * std::log10 (juce::jmax (sum, 1.0e-30));
    }

    /** The loudest component from 20 Hz up that is not the tone at toneBin (none: -1), and
        its frequency. */
    std::pair<double, double> loudestOther (int toneBin) const
    {
        std::pair<double, double> loudest { -300.0, 0.0 };

        for (int k = binOf (20.0); k < (int) power.size(); ++k)
        {
            if (toneBin >= 0 && std::abs (k - toneBin) <= 2 * lobeBins)
                continue;

            if (const double level = levelAt (k); level > loudest.first)
                loudest = { level, k * binHz };
        }

        return loudest;
    }

    /** Everything from 20 Hz up but the tone, against the tone, in dB. */
    double thdPlusNoise (int toneBin) const
    {
        double tone = 0.0, rest = 0.0;

        for (int k = binOf (20.0); k < (int) power.size(); ++k)
            (std::abs (k - toneBin) <= lobeBins ? tone : rest) += power[(size_t) k];

        return 10.0 * std::log10 (juce::jmax (rest, 1.0e-30) / tone);
    }

    double binHz;
    std::vector<double> power;
};

/** A mono 24-bit FLAC file: silent but for a raised-cosine pulse of 4 ms and amplitude 0.5
    centred on each of the given whole seconds. Mostly silence, so five minutes stay small. */
juce::File writePulses (const juce::File& file, double rate, double seconds, const std::vector<int>& centres)
{
    const auto length = (juce::int64) (seconds * rate);
    const int half = (int) (0.002 * rate);
    juce::FlacAudioFormat flac;
    file.deleteFile();
    std::unique_ptr<juce::OutputStream> stream (file.createOutputStream().release());
    std::unique_ptr<juce::AudioFormatWriter> writer (common::createWriterFor (flac, stream.get(), rate, 1, 24, {}, 0));

    if (writer == nullptr)
    {
        ADD_FAILURE() << "could not write " << file.getFullPathName();
        return file;
    }

    stream.release();
    juce::AudioBuffer<float> block (1, 65536);

    for (juce::int64 done = 0; done < length;)
    {
        const int n = (int) juce::jmin ((juce::int64) block.getNumSamples(), length - done);
        block.clear();

        for (int centre : centres)
        {
            const auto c = (juce::int64) centre * (juce::int64) rate;

            for (auto i = juce::jmax (done, c - half); i <= juce::jmin (done + n - 1, c + half); ++i)
                block.setSample (0, (int) (i - done), (float) (0.25 * (1.0 + std::cos (pi * (double) (i - c) / half))));
        }

        writer->writeFromAudioSampleBuffer (block, 0, n);
        done += n;
    }

    return file;
}
} // namespace

TEST (EngineResampling, TonesKeepTheirLevelAndTheirImagesAndAliasesStayFarBelow)
{
    // A tone of amplitude 0.5 in a stem at the file's rate, played on a device at another
    // rate: the tone comes out at its own level (within 0.1 dB up to 18 kHz), and nothing else
    // comes within 90 dB of it. A tone above the device's Nyquist frequency must not come out
    // at all: its alias stays 90 dB below what went in.
    struct Case
    {
        double fileRate, tone, deviceRate;
    };

    const Case cases[] = {
        { 44100.0, 1000.0, 48000.0 },
        { 44100.0, 15000.0, 48000.0 },
        { 44100.0, 18000.0, 48000.0 },
        { 96000.0, 30000.0, 48000.0 },
        { 44100.0, 1000.0, 44100.0 },
        { 44100.0, 15000.0, 44100.0 },
        { 48000.0, 15000.0, 44100.0 },
        { 96000.0, 30000.0, 44100.0 },
    };

    const double toneDb = 20.0 * std::log10 (0.5);
    TempFolder temp;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.tone) + " Hz in a " + juce::String (c.fileRate) + " Hz file on a " + juce::String (c.deviceRate) + " Hz device");
        const auto file = writeWav (temp / ("tom-" + juce::String (c.fileRate) + "-" + juce::String (c.tone) + ".wav"), 1, c.fileRate, (int) (2.5 * c.fileRate), [&] (int, int i)
                                    { return (float) (0.5 * std::sin (2.0 * pi * c.tone * i / c.fileRate)); });

        EngineRig rig (2, c.deviceRate);
        ASSERT_TRUE (rig.engine.loadSong (makeSong ({ makeTrack ("T", { makeSub ("Tom", file) }) })).isEmpty());
        rig.engine.play();

        // 65536 samples from half a second on, well inside the file.
        constexpr int n = 65536;
        const int from = (int) (0.5 * c.deviceRate);
        const auto out = rig.render (from + n);
        const Spectrum spectrum (out.getReadPointer (0, from), n, c.deviceRate);
        const bool inBand = c.tone < c.deviceRate / 2.0;
        const int toneBin = inBand ? spectrum.binOf (c.tone) : -1;
        const auto [loudest, at] = spectrum.loudestOther (toneBin);

        if (inBand)
        {
            EXPECT_NEAR (spectrum.levelAt (toneBin), toneDb, 0.1) << "the passband is not flat";
            EXPECT_LT (loudest, toneDb - 90.0) << "an image or alias at " << at << " Hz";
            EXPECT_LT (spectrum.thdPlusNoise (toneBin), -90.0);
        }
        else
        {
            EXPECT_LT (loudest, toneDb - 90.0) << "the alias at " << at << " Hz";
        }
    }
}

TEST (EngineResampling, StemsAtThreeRatesStayInStepWithEachOtherAndTheClickForFiveMinutes)
{
    // Three stems of a five-minute song at 44.1, 48 and 96 kHz on a 48 kHz device at 120 bpm.
    // Each carries a pulse every ten seconds on a beat (the 44.1 kHz one at 10 s + 1, the 48
    // kHz one at + 3, the 96 kHz one at + 5): the centre of every pulse must come out on the
    // sample where the click's tick for that beat starts, within a sample, with no drift from
    // the first pulse to the last, also after a seek while playing.
    constexpr double seconds = 300.0;
    constexpr double rate = 48000.0;
    TempFolder temp;
    const double fileRates[] = { 44100.0, 48000.0, 96000.0 };
    std::vector<Sub> subs;
    std::vector<std::vector<int>> centres (3);

    for (int s = 0; s < 3; ++s)
    {
        for (int t = 1 + 2 * s; t < (int) seconds; t += 10)
            centres[(size_t) s].push_back (t);

        subs.push_back (makeSub ("Pulso " + juce::String (s), writePulses (temp / ("pulso" + juce::String (s) + ".flac"), fileRates[s], seconds, centres[(size_t) s])));
    }

    EngineRig rig (4, rate, 512);
    rig.engine.setOutputs (0, 2);
    ASSERT_TRUE (rig.engine.loadSong (makeSong ({ makeTrack ("T", subs) })).isEmpty());
    rig.engine.play();

    // Played to 150 s, moved back to 100 s while playing, then to the end: 350 s of output,
    // rendered block by block; each pulse is measured as it passes.
    const int half = (int) (0.004 * rate);
    std::vector<std::vector<double>> offsets (3);
    const auto seekAt = (juce::int64) (150.0 * rate);
    bool sought = false;
    juce::AudioBuffer<float> out (4, 512);

    struct Window
    {
        juce::int64 start; // song sample of the window's first sample
        int stem;
        double expected;
        std::vector<float> pa, click;
    };

    std::vector<Window> open;

    while (rig.engine.isPlaying())
    {
        if (! sought && rig.engine.getPositionSamples() >= seekAt)
        {
            rig.engine.seek (100.0);
            sought = true;
        }

        const auto position = rig.engine.getPositionSamples();

        for (int s = 0; s < 3; ++s)
            for (int t : centres[(size_t) s])
                if (const auto start = (juce::int64) t * (juce::int64) rate - half; start >= position && start < position + 512)
                    open.push_back ({ start, s, (double) t * rate, {}, {} });

        out.clear();
        rig.engine.waitForReadAhead (512, 2000);
        rig.renderBlock (out, 0, 512);

        for (auto& w : open)
            for (int i = 0; i < 512; ++i)
                if (position + i >= w.start && (int) w.pa.size() < 2 * half + 1)
                {
                    w.pa.push_back (out.getSample (0, i));
                    w.click.push_back (out.getSample (2, i));
                }

        for (auto it = open.begin(); it != open.end();)
        {
            if ((int) it->pa.size() < 2 * half + 1)
            {
                ++it;
                continue;
            }

            double sum = 0.0, moment = 0.0;

            for (size_t i = 0; i < it->pa.size(); ++i)
            {
                sum += it->pa[i];
                moment += (double) i * it->pa[i];
            }

            // A tick's envelope starts at 0: it starts one sample before its first sound.
            int tick = -1;

            for (size_t i = 0; i < it->click.size() && tick < 0; ++i)
                if (std::abs (it->click[i]) > 0.0f)
                    tick = (int) i - 1;

            const double centre = (double) it->start + moment / sum;
            EXPECT_NEAR (sum, 0.5 * 0.002 * rate, 0.02 * 0.002 * rate) << "the pulse at " << it->expected / rate << " s of stem " << it->stem;
            EXPECT_GE (tick, 0) << "no tick at " << it->expected / rate << " s";
            EXPECT_NEAR (centre, (double) (it->start + tick), 1.0) << "pulse at " << it->expected / rate << " s of stem " << it->stem << " against its tick";
            offsets[(size_t) it->stem].push_back (centre - it->expected);
            it = open.erase (it);
        }

        if (rig.engine.getPositionSamples() >= (juce::int64) (seconds * rate))
            break;
    }

    for (int s = 0; s < 3; ++s)
    {
        SCOPED_TRACE ("stem at " + juce::String (fileRates[s]) + " Hz");
        ASSERT_EQ (offsets[(size_t) s].size(), centres[(size_t) s].size() + 5) << "every pulse, five of them twice";
        const auto [low, high] = std::minmax_element (offsets[(size_t) s].begin(), offsets[(size_t) s].end());
        EXPECT_LT (std::abs (*low), 1.0);
        EXPECT_LT (std::abs (*high), 1.0);
        EXPECT_LT (*high - *low, 0.05) << "the offset drifts";
    }

    EXPECT_EQ (rig.engine.getReadAheadMisses(), 0);
}

} // namespace tra::test
