#include "trilhora/studio/fx/EffectChain.h"

#include "trilhora/audio/AudioFileTools.h"
#include "trilhora/audio/TakeFiles.h"

#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <deque>

namespace tra::fx
{

namespace
{
using Filter = juce::dsp::ProcessorDuplicator<juce::dsp::IIR::Filter<float>, juce::dsp::IIR::Coefficients<float>>;
using Coefficients = juce::dsp::IIR::Coefficients<float>;

float gainOf (float db)
{
    return juce::Decibels::decibelsToGain (db);
}

/** One delay line per channel; the position is shared and carries over between blocks. */
struct DelayLine
{
    DelayLine (int channels, int length, float feedbackIn, float amountIn) :
        lines ((size_t) channels, std::vector<float> ((size_t) length, 0.0f)), size (length), feedback (feedbackIn), amount (amountIn)
    {
    }

    void process (juce::dsp::AudioBlock<float>& block)
    {
        const auto channels = juce::jmin (block.getNumChannels(), lines.size());

        for (size_t i = 0; i < block.getNumSamples(); ++i)
        {
            for (size_t c = 0; c < channels; ++c)
            {
                auto* data = block.getChannelPointer (c);
                const float x = data[i];
                const float d = lines[c][(size_t) position];
                lines[c][(size_t) position] = feedback * d + x;
                data[i] = x + amount * d;
            }

            if (++position >= size)
                position = 0;
        }
    }

    std::vector<std::vector<float>> lines;
    int size = 1, position = 0;
    float feedback = 0.0f, amount = 0.0f;
};

/** The limiter: no sample leaves above the ceiling, and audio that stays below it passes
    unchanged. It looks ahead, so the gain falls in a straight line over the look-ahead before a
    peak instead of clipping it, and comes back with the release time; one gain for every
    channel, so the stereo image stays. The buffer is processed whole (offline), which takes
    the look-ahead's delay out again: a sample stays where it was.

    The gain of frame i is the mean of m' over frames i .. i + L - 1, where m is the smallest gain
    a peak needs within the L frames up to it and m' is m with the release applied. Every one
    of those windows holds frame i, so the mean is never above what frame i itself needs. */
void limitToCeiling (juce::AudioBuffer<float>& buffer, double sampleRate, float ceilingDb, float releaseMs)
{
    constexpr double lookAheadSeconds = 0.002;
    const int channels = buffer.getNumChannels();
    const int length = buffer.getNumSamples();
    const double ceiling = juce::Decibels::decibelsToGain ((double) ceilingDb, -100.0);
    const int window = juce::jmax (1, (int) std::lround (sampleRate * lookAheadSeconds));
    const double release = 1.0 - std::exp (-1.0 / juce::jmax (1.0, (double) releaseMs * 0.001 * sampleRate));
    auto* const* data = buffer.getArrayOfWritePointers();

    const auto neededGain = [&] (int frame)
    {
        if (frame >= length)
            return 1.0;

        float peak = 0.0f;

        for (int c = 0; c < channels; ++c)
            peak = juce::jmax (peak, std::abs (data[c][frame]));

        return (double) peak > ceiling ? ceiling / (double) peak : 1.0;
    };

    std::deque<std::pair<int, double>> smallest; // the window's needed gains, rising from front
    std::vector<double> smoothed ((size_t) window, 1.0);
    double sum = (double) window, held = 1.0;

    for (int k = 0; k < length + window - 1; ++k)
    {
        const double need = neededGain (k);

        while (! smallest.empty() && smallest.back().second >= need)
            smallest.pop_back();

        smallest.emplace_back (k, need);

        if (smallest.front().first <= k - window)
            smallest.pop_front();

        const double m = smallest.front().second;
        held = m < held ? m : held + (m - held) * release;

        if (m - held < 1.0e-9)
            held = m; // the release ends: audio after a peak is left as it was again

        auto& slot = smoothed[(size_t) (k % window)];
        sum += held - slot;
        slot = held;

        const int frame = k - window + 1;

        if (frame < 0)
            continue;

        const double gain = juce::jmin (sum / (double) window, neededGain (frame));

        if (gain < 1.0)
            for (int c = 0; c < channels; ++c)
                data[c][frame] = (float) juce::jlimit (-ceiling, ceiling, (double) data[c][frame] * gain);
    }
}
} // namespace

double delaySeconds (double bpm, int division) noexcept
{
    const double beat = 60.0 / juce::jlimit (20.0, 400.0, bpm);

    switch (division)
    {
        case 0:
            return beat;
        case 1:
            return beat * 0.5;
        case 2:
            return beat * 0.75;
        default:
            return beat * 0.25;
    }
}

double tailSeconds (const Settings& s, double bpm) noexcept
{
    const double reverbTail = s.reverbOn ? 3.0 * s.reverbRoomSize + 1.0 : 0.0;

    if (! s.delayOn)
        return reverbTail;

    // The feedback as the delay line runs it (at most 0.9): ln of 1 or more would divide by
    // zero or give a negative length.
    const double d = delaySeconds (bpm, s.delayDivision);
    const double feedback = juce::jlimit (0.0, 0.9, (double) s.delayRepeats);
    const double delayTail = feedback > 0.01 ? juce::jmin (6.0, std::log (0.001) * d / std::log (feedback)) : d;
    return juce::jmax (reverbTail, delayTail);
}

void render (juce::AudioBuffer<float>& buffer, double sampleRate, const Settings& s, double bpm, bool withTail)
{
    const int channels = buffer.getNumChannels();

    if (channels == 0 || buffer.getNumSamples() == 0)
        return;

    if (withTail && (s.reverbOn || s.delayOn))
    {
        const int extra = (int) (tailSeconds (s, bpm) * sampleRate);

        if (extra > 0)
            buffer.setSize (channels, buffer.getNumSamples() + extra, true, true, false);
    }

    const juce::dsp::ProcessSpec spec { sampleRate, (juce::uint32) maxBlockSamples, (juce::uint32) channels };

    Filter lowCut, low, lowMid, highMid, high;
    *lowCut.state = *Coefficients::makeHighPass (sampleRate, juce::jlimit (20.0f, 500.0f, s.lowCutHz), 0.707f);
    *low.state = *Coefficients::makeLowShelf (sampleRate, 100.0f, 0.707f, gainOf (s.eqLowDb));
    *lowMid.state = *Coefficients::makePeakFilter (sampleRate, juce::jlimit (100.0f, 2000.0f, s.eqLowMidHz), 1.0f, gainOf (s.eqLowMidDb));
    *highMid.state = *Coefficients::makePeakFilter (sampleRate, juce::jlimit (800.0f, 10000.0f, s.eqHighMidHz), 1.0f, gainOf (s.eqHighMidDb));
    *high.state = *Coefficients::makeHighShelf (sampleRate, 8000.0f, 0.707f, gainOf (s.eqHighDb));

    juce::dsp::NoiseGate<float> gate;
    gate.setThreshold (s.gateThresholdDb);
    gate.setRatio (10.0f);
    gate.setAttack (1.0f);
    gate.setRelease (80.0f);

    juce::dsp::Compressor<float> compressor;
    compressor.setThreshold (s.compThresholdDb);
    compressor.setRatio (juce::jmax (1.0f, s.compRatio));
    compressor.setAttack (s.compAttackMs);
    compressor.setRelease (s.compReleaseMs);

    juce::dsp::Gain<float> makeup;
    makeup.setGainLinear (gainOf (s.compMakeupDb));
    makeup.setRampDurationSeconds (0.0);

    juce::dsp::Reverb reverb;
    juce::Reverb::Parameters parameters;
    parameters.roomSize = juce::jlimit (0.0f, 1.0f, s.reverbRoomSize);
    parameters.damping = 0.5f;
    parameters.wetLevel = juce::jlimit (0.0f, 1.0f, s.reverbAmount);
    // The framework's reverb doubles its dry level: half of it gives the dry path 1 - w / 2.
    parameters.dryLevel = (1.0f - parameters.wetLevel / 2.0f) / 2.0f;
    parameters.width = 1.0f;
    parameters.freezeMode = 0.0f;
    reverb.setParameters (parameters);
    reverb.setEnabled (true);

    for (auto* f : { &lowCut, &low, &lowMid, &highMid, &high })
    {
        f->prepare (spec);
        f->reset();
    }

    gate.prepare (spec);
    gate.reset();
    compressor.prepare (spec);
    compressor.reset();
    makeup.prepare (spec);
    makeup.reset();
    reverb.prepare (spec);
    reverb.reset();

    DelayLine delay (channels, juce::jmax (1, (int) (delaySeconds (bpm, s.delayDivision) * sampleRate)), juce::jlimit (0.0f, 0.9f, s.delayRepeats), s.delayAmount);

    juce::dsp::AudioBlock<float> whole (buffer);
    const int total = buffer.getNumSamples();

    for (int start = 0; start < total; start += maxBlockSamples)
    {
        auto block = whole.getSubBlock ((size_t) start, (size_t) juce::jmin (maxBlockSamples, total - start));
        juce::dsp::ProcessContextReplacing<float> context (block);

        if (s.lowCutOn)
            lowCut.process (context);

        if (s.gateOn)
            gate.process (context);

        if (s.eqOn)
            for (auto* f : { &low, &lowMid, &highMid, &high })
                f->process (context);

        if (s.compOn)
        {
            compressor.process (context);
            makeup.process (context);
        }

        if (s.delayOn)
            delay.process (block);

        // The reverb takes mono or stereo only.
        if (s.reverbOn && channels <= 2)
            reverb.process (context);
    }

    // Last in the chain, over the whole buffer: it looks ahead of every block.
    if (s.limiterOn)
        limitToCeiling (buffer, sampleRate, s.limiterCeilingDb, 100.0f);
}

juce::String applyToFile (juce::AudioFormatManager& formats,
                          const juce::File& source,
                          const Settings& settings,
                          double bpm,
                          const juce::File& destination,
                          double rangeStart,
                          double rangeEnd)
{
    double rate = 48000.0;
    bool floatingPoint = false;
    auto buffer = readAudioFileToBuffer (formats, source, rate, &floatingPoint);

    if (buffer == nullptr)
        return {};

    const auto format = resultFormatFor (floatingPoint, *buffer);

    if (rangeStart >= 0.0 && rangeEnd > rangeStart + 0.005)
    {
        juce::AudioBuffer<float> processed (*buffer);
        render (processed, rate, settings, bpm, false);

        const int length = buffer->getNumSamples();
        const int s0 = juce::jlimit (0, length, (int) std::llround (rate * rangeStart));
        const auto s1 = std::llround (rate * rangeEnd);

        if (s1 < s0)
            return {};

        const int e = (int) juce::jmin ((long long) length, s1);

        if (s0 >= e)
            return {};

        copyWithCrossfade (*buffer, s0, processed, s0, e - s0, rate);
    }
    else
    {
        render (*buffer, rate, settings, bpm, true);
    }

    return writeResultWav (*buffer, rate, destination, format) ? destination.getFullPathName() : juce::String();
}

} // namespace tra::fx
