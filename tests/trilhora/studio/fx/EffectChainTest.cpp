// The effect chain on signals made in code (tail length, low cut, limiter, channels, repeatable
// output, the delay's feedback limit) and over files (range mode keeps the rest exactly, short
// ranges do the whole file, a range past the end writes nothing, 24-bit output by soxi).
#include "trilhora/studio/fx/EffectChain.h"

#include "trilhora/audio/AudioFileTools.h"

#include "PcmSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <juce_dsp/juce_dsp.h>

namespace tra::fx
{

namespace
{
// Builds test audio sample by sample, runs it in place through render or from file to file through
// applyToFile, and judges the result by length, peak level or comparison of samples. One sample
// rate is shared, so positions translate straight into times: 24000 is half a second. Where a
// settled level matters, the peak is read from the second half of a one-second buffer. Stages are
// isolated by switching others off in Settings, and runs that are compared get separate buffers,
// because render overwrites its input.
constexpr double rate = 48000.0;

// The callback gets only the sample index, so the channels come out identical; the three-channel
// test relies on that when it compares each with one mono run.
juce::AudioBuffer<float> signal (int channels, int samples, const std::function<float (int)>& value)
{
    juce::AudioBuffer<float> b (channels, samples);

    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
            b.setSample (c, i, value (i));

    return b;
}

float sine (double hz, int i)
{
    return (float) std::sin (juce::MathConstants<double>::twoPi * hz * i / rate);
}

float peak (const juce::AudioBuffer<float>& b, int from, int to)
{
    float p = 0.0f;

    for (int c = 0; c < b.getNumChannels(); ++c)
        p = juce::jmax (p, b.getMagnitude (c, from, to - from));

    return p;
}

juce::File writeFile (const juce::File& file, const juce::AudioBuffer<float>& b)
{
    // EXPECT rather than ASSERT, since gtest's fatal checks return without a value and do not
    // compile in a function that returns one.
    EXPECT_TRUE (writeWav24 (b, rate, file));
    return file;
}

juce::AudioBuffer<float> readFile (const juce::File& file)
{
    juce::WavAudioFormat wav;
    // The reader takes ownership of the stream, hence release(); the final true has the stream
    // deleted as well if no reader can be made for it.
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
    juce::AudioBuffer<float> b ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&b, 0, (int) reader->lengthInSamples, 0, true, true);
    return b;
}
} // namespace

TEST (EffectChain, TheTailRingsOnAndEmptyBuffersStayEmpty)
{
    const auto lead = presetSettings ("Voz principal");
    EXPECT_NEAR (tailSeconds (lead, 120.0), 2.5, 1e-9);

    auto burst = signal (1, 2000, [] (int i)
                         { return 0.5f * sine (440.0, i); });
    render (burst, rate, lead, 120.0, true);
    ASSERT_EQ (burst.getNumSamples(), 2000 + 120000);
    // The burst ends at sample 2000, about 42 ms in, so whatever sounds between 0.3 and 0.5 s
    // belongs to the tail.
    EXPECT_GT (peak (burst, 14400, 24000), 0.0005f);

    // Two kinds of empty, channels without samples and no channels at all; neither may gain a tail
    // although the preset has one.
    juce::AudioBuffer<float> empty (2, 0);
    render (empty, rate, lead, 120.0, true);
    EXPECT_EQ (empty.getNumSamples(), 0);
    juce::AudioBuffer<float> none;
    render (none, rate, lead, 120.0, true);
    EXPECT_EQ (none.getNumChannels(), 0);

    auto dry = signal (1, 1000, [] (int i)
                       { return 0.1f * sine (440.0, i); });
    // A tail is asked for here too, but this preset has none, so the length stays as it was.
    render (dry, rate, presetSettings ("Baixo"), 120.0, true);
    EXPECT_EQ (dry.getNumSamples(), 1000);
}

TEST (EffectChain, TheDelaysFeedbackIsLimitedAsTheLineRunsIt)
{
    Settings s;
    s.delayOn = true;
    s.reverbOn = false;
    s.delayDivision = 3; // a sixteenth at 400 bpm: short enough for tails under the 6 s cap

    struct Case
    {
        float repeats;
        double expected;
    };

    const double d = 60.0 / 400.0 * 0.25;

    // Each pass multiplies the level by the feedback, so falling to 0.001 (-60 dB) takes ln 0.001
    // / ln feedback passes: at 0.5 that is 9.97 passes of 0.0375 s, about 0.374 s, and at 0.9
    // about 2.46 s. A feedback of 1 would divide by zero and 5 would turn the time negative, so
    // both must give the time for 0.9. At 0.005 the tail is one full delay, not the formula's 1.3.
    for (auto c : { Case { 0.005f, d }, Case { 0.5f, std::log (0.001) * d / std::log (0.5) }, Case { 0.9f, std::log (0.001) * d / std::log (0.9) }, Case { 1.0f, std::log (0.001) * d / std::log (0.9) }, Case { 5.0f, std::log (0.001) * d / std::log (0.9) } })
    {
        s.delayRepeats = c.repeats;
        const double t = tailSeconds (s, 400.0);
        EXPECT_TRUE (std::isfinite (t)) << c.repeats;
        EXPECT_NEAR (t, c.expected, 1e-5) << c.repeats;

        auto b = signal (1, 4800, [] (int i)
                         { return i < 100 ? 0.5f : 0.0f; });
        render (b, rate, s, 400.0, true);
        // The tail is cut down to whole samples: with repeats at 0.5 it is 17938, which makes a
        // buffer of 22738.
        EXPECT_EQ (b.getNumSamples(), 4800 + (int) (t * rate)) << c.repeats;
        // The peak is taken over the appended tail as well, where a feedback left at 1 or more
        // would not die away.
        EXPECT_LE (peak (b, 0, b.getNumSamples()), 1.0f);
    }
}

TEST (EffectChain, LowCutAndLimiter)
{
    auto s = presetSettings (juce::String::fromUTF8 (u8"Sem efeito (só limpar)"));
    s.lowCutHz = 150.0f;
    s.limiterOn = false;
    auto rumble = signal (1, 48000, [] (int i)
                          { return 0.5f * sine (30.0, i) + 0.3f * sine (1000.0, i); });
    render (rumble, rate, s, 120.0, false);
    // A second-order high-pass at 150 Hz leaves about 4 % of a 30 Hz tone, 0.02 here, so the peak
    // should lie near the 0.3 of the 1000 Hz tone; without the cut it would be near 0.8. The first
    // half is skipped because the filter starts from silence.
    const float second = peak (rumble, 24000, 48000);
    EXPECT_GT (second, 0.25f);
    EXPECT_LT (second, 0.42f);

    Settings limit;
    limit.lowCutOn = false;
    limit.compOn = false;
    limit.limiterOn = true;
    limit.limiterCeilingDb = -1.0f;
    auto loud = signal (2, 48000, [] (int i)
                        { return 1.6f * sine (440.0, i); });
    render (loud, rate, limit, 120.0, false);
    const float limited = peak (loud, 24000, 48000);
    EXPECT_GT (limited, 0.7f);
    EXPECT_LT (limited, 0.93f);
    EXPECT_LE (peak (loud, 0, 48000), 1.0f);
}

namespace
{
/** Every stage switched off but the ones the caller turns on. */
Settings allOff()
{
    Settings s;
    s.lowCutOn = s.gateOn = s.eqOn = s.compOn = s.delayOn = s.reverbOn = s.limiterOn = false;
    return s;
}

float dbOf (float gain)
{
    // The floor turns silence into -200 dB instead of minus infinity, so differences between two
    // levels stay finite.
    return juce::Decibels::gainToDecibels (gain, -200.0f);
}
} // namespace

TEST (EffectChain, TheLimiterIsACeiling)
{
    // Audio below the ceiling passes unchanged; louder audio keeps every sample at or below
    // it and none at full scale, whatever the ceiling.
    for (const float ceilingDb : { -1.0f, -3.0f, -6.0f })
    {
        SCOPED_TRACE (ceilingDb);
        auto s = allOff();
        s.limiterOn = true;
        s.limiterCeilingDb = ceilingDb;
        // The ceilings are gains of about 0.891, 0.708 and 0.501; the quiet tone at 0.1 and the
        // 0.2 before the burst lie under all three.
        const float ceiling = juce::Decibels::decibelsToGain (ceilingDb);

        const auto quiet = signal (2, 48000, [] (int i)
                                   { return juce::Decibels::decibelsToGain (-20.0f) * sine (1000.0, i); });
        auto out = quiet;
        render (out, rate, s, 120.0, false);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < out.getNumSamples(); ++i)
                ASSERT_EQ (out.getSample (c, i), quiet.getSample (c, i)) << "channel " << c << ", sample " << i;

        // +4 dB over full scale, with a burst that jumps in at once.
        auto loud = signal (2, 48000, [] (int i)
                            { return (i < 12000 ? 0.2f : juce::Decibels::decibelsToGain (4.0f)) * sine (440.0, i); });
        render (loud, rate, s, 120.0, false);
        EXPECT_LE (peak (loud, 0, 48000), ceiling * 1.000001f);
        EXPECT_GT (peak (loud, 24000, 48000), ceiling * 0.9f) << "the level comes up to the ceiling";
        EXPECT_LT (peak (loud, 0, 48000), 1.0f) << "nothing clipped at full scale";
        // The range stops 100 samples short of the burst, so the gain may start to fall just ahead
        // of it. A 440 Hz tone repeats its pattern every 1200 samples and one of them lies on the
        // crest, which is why 0.2 can be expected so closely.
        EXPECT_NEAR (peak (loud, 0, 11900), 0.2f, 1e-6f) << "the quiet part before the burst stays as it was";
    }
}

TEST (EffectChain, TheReverbKeepsTheDryPathAtOneMinusHalfTheAmount)
{
    // The framework's wet signal starts more than a thousand samples after the dry one: the
    // output at an impulse is its dry path alone.
    for (const float amount : { 0.0f, 0.3f, 0.6f })
    {
        SCOPED_TRACE (amount);
        auto s = allOff();
        s.reverbOn = true;
        s.reverbAmount = amount;

        for (const int channels : { 1, 2 })
        {
            auto impulse = signal (channels, 4800, [] (int i)
                                   { return i == 100 ? 0.5f : 0.0f; });
            render (impulse, rate, s, 120.0, false);
            // At amount 0.6 the dry gain is 0.7, so the 0.5 impulse must come out as 0.35, and at
            // the same sample, since the dry path is not delayed.
            EXPECT_NEAR (impulse.getSample (0, 100), 0.5f * (1.0f - amount / 2.0f), 1e-6f) << channels << " channels";
        }

        if (amount <= 0.0f)
        {
            const auto tone = signal (2, 48000, [] (int i)
                                      { return 0.1f * sine (1000.0, i); });
            auto out = tone;
            render (out, rate, s, 120.0, false);
            EXPECT_NEAR (dbOf (peak (out, 24000, 48000)) - dbOf (peak (tone, 24000, 48000)), 0.0f, 1e-4f) << "unity at amount 0";
        }
    }
}

TEST (EffectChain, NoPresetRaisesAQuietTakeBeyondItsEqAndMakeUp)
{
    // A -20 dBFS tone through each preset without its reverb and delay: the level changes by no
    // more than the equaliser's response at the tone and the make-up gain say.
    constexpr double hz = 1000.0;

    for (const auto& name : presetNames())
    {
        SCOPED_TRACE (name);
        auto s = presetSettings (name);
        s.reverbOn = s.delayOn = false;

        // Stages in series multiply their gains, so their decibels add up. Make-up gain counts
        // only while the compressor is on.
        double allowedDb = s.compOn ? s.compMakeupDb : 0.0;
        const auto magnitudeDb = [&] (const juce::dsp::IIR::Coefficients<float>::Ptr& c)
        { return juce::Decibels::gainToDecibels (c->getMagnitudeForFrequency (hz, rate)); };
        using C = juce::dsp::IIR::Coefficients<float>;

        if (s.lowCutOn)
            allowedDb += magnitudeDb (C::makeHighPass (rate, juce::jlimit (20.0f, 500.0f, s.lowCutHz), 0.707f));

        if (s.eqOn)
            allowedDb += magnitudeDb (C::makeLowShelf (rate, 100.0f, 0.707f, juce::Decibels::decibelsToGain (s.eqLowDb))) + magnitudeDb (C::makePeakFilter (rate, juce::jlimit (100.0f, 2000.0f, s.eqLowMidHz), 1.0f, juce::Decibels::decibelsToGain (s.eqLowMidDb))) + magnitudeDb (C::makePeakFilter (rate, juce::jlimit (800.0f, 10000.0f, s.eqHighMidHz), 1.0f, juce::Decibels::decibelsToGain (s.eqHighMidDb))) + magnitudeDb (C::makeHighShelf (rate, 8000.0f, 0.707f, juce::Decibels::decibelsToGain (s.eqHighDb)));

        const auto tone = signal (1, 48000, [] (int i)
                                  { return juce::Decibels::decibelsToGain (-20.0f) * sine (hz, i); });
        auto out = tone;
        render (out, rate, s, 120.0, false);
        const double changeDb = dbOf (peak (out, 24000, 48000)) - dbOf (peak (tone, 24000, 48000));
        // This is an upper bound only, because the gate and the compressor may lower the tone.
        EXPECT_LE (changeDb, allowedDb + 0.05) << "allowed " << allowedDb << " dB";
    }
}

TEST (EffectChain, ThreeChannelsSkipOnlyTheReverbAndRunsRepeat)
{
    const auto lead = presetSettings ("Voz principal");
    auto noReverb = lead;
    noReverb.reverbOn = false;
    auto input = [] (int i)
    { return 0.4f * sine (220.0, i) * (i < 20000 ? 1.0f : 0.0f); };

    auto three = signal (3, 48000, input);
    render (three, rate, lead, 120.0, false);
    auto mono = signal (1, 48000, input);
    render (mono, rate, noReverb, 120.0, false);
    auto monoReverb = signal (1, 48000, input);
    render (monoReverb, rate, lead, 120.0, false);

    // The reference is the chain without reverb but with its delay, so reverb on three channels,
    // or a delay dropped along with it, would show. A step of 97 checks about 495 samples a
    // channel.
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 48000; i += 97)
            ASSERT_FLOAT_EQ (three.getSample (c, i), mono.getSample (0, i)) << c << " " << i;

    EXPECT_GT (std::abs (monoReverb.getSample (0, 30000) - mono.getSample (0, 30000)), 0.0f); // the reverb does ring in mono

    auto again = signal (1, 48000, input);
    render (again, rate, lead, 120.0, false);

    // Equality is exact over the whole buffer: render may carry no state from one call into the
    // next.
    for (int i = 0; i < 48000; ++i)
        ASSERT_EQ (again.getSample (0, i), monoReverb.getSample (0, i)) << i;
}

TEST (EffectChain, Files)
{
    test::TempFolder temp;
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    const auto source = writeFile (temp / "fonte.wav", signal (1, 48000, [] (int i)
                                                               { return 0.3f * sine (110.0, i); }));
    // Read back from disk so that it has been through the same 24-bit rounding as the output,
    // which the exact comparisons below need.
    const auto original = readFile (source);

    const auto out = temp / "baixo.wav";
    // Success is reported as the full path of the output and failure as an empty string. The range
    // is samples 4800 to 9600, so 2400 and 16800 lie outside it and 7200 in its middle.
    ASSERT_EQ (applyToFile (formats, source, presetSettings ("Baixo"), 120.0, out, 0.1, 0.2), out.getFullPathName());
    const auto ranged = readFile (out);
    ASSERT_EQ (ranged.getNumSamples(), 48000);
    EXPECT_EQ (ranged.getSample (0, 2400), original.getSample (0, 2400));
    EXPECT_EQ (ranged.getSample (0, 16800), original.getSample (0, 16800));
    EXPECT_NE (ranged.getSample (0, 7200), original.getSample (0, 7200));
    EXPECT_EQ (test::runTool ({ "soxi", "-b", out.getFullPathName() }).trim(), "24");

    // A range under 5 ms, or none, does the whole file with its tail.
    const auto lead = presetSettings ("Voz principal");

    // The first range is 4 ms long; the pair of -1 stands for no selection.
    for (auto range : { std::pair<double, double> { 0.1, 0.104 }, std::pair<double, double> { -1.0, -1.0 } })
    {
        const auto whole = temp / "inteiro.wav";
        ASSERT_EQ (applyToFile (formats, source, lead, 120.0, whole, range.first, range.second), whole.getFullPathName());
        EXPECT_EQ (readFile (whole).getNumSamples(), 48000 + 120000) << range.first;
    }

    const auto past = temp / "depois.wav";
    // The source lasts one second, so a range from 2 s has nothing to process, and no output file
    // may be left behind.
    EXPECT_TRUE (applyToFile (formats, source, lead, 120.0, past, 2.0, 3.0).isEmpty());
    EXPECT_FALSE (past.exists());
    EXPECT_TRUE (applyToFile (formats, temp / "nada.wav", lead, 120.0, past, -1.0, -1.0).isEmpty());
    EXPECT_FALSE (past.exists());
}

// Effects over a range of a loud 16- or 24-bit file leave every sample outside it as the same
// integer, as sox reads both files; of a float file (past full scale too) every sample outside
// moves by one 24-bit step at most and none is clipped, as ffmpeg reads them.
TEST (EffectChain, ARangeKeepsTheLoudAudioAroundItSampleForSample)
{
    test::TempFolder temp;
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();

    for (const auto format : test::allLoudFormats)
    {
        SCOPED_TRACE (test::loudFormatName (format));
        const auto source = test::writeLoudWav (temp / "alto.wav", format, 2, 96000);
        const auto out = temp / "efeito.wav";
        ASSERT_EQ (applyToFile (formats, source, presetSettings ("Voz principal"), 120.0, out, 0.5, 0.8), out.getFullPathName());
        EXPECT_EQ (test::ffprobeCodec (out), format == test::LoudFormat::floatPast ? "pcm_f32le" : "pcm_s24le");

        const auto before = test::loudSamples (source, format);
        const auto after = test::loudSamples (out, format);
        ASSERT_EQ (before.size(), 2u * 96000u);
        ASSERT_EQ (after.size(), before.size());
        int differing = 0;

        // The samples are interleaved, two to a frame, so the frame limits are doubled: 0.5 and
        // 0.8 s are frames 24000 and 38400, indices 48000 and 76800. The preset's delay and reverb
        // would ring past the range, and none of that may reach the samples after it.
        for (size_t i = 0; i < before.size(); ++i)
            if ((i < 2 * 24000 || i >= 2 * 38400) && std::abs (before[i] - after[i]) > test::allowedChange (format))
                ++differing;

        EXPECT_EQ (differing, 0);
    }
}

} // namespace tra::fx
