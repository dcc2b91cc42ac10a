// AudioEngine, device side: the start and stop notifications, the output routing and the block
// callback that renders voices, cues, click, count-in, audition, test tones, the drum slot and
// the input monitor into the PA, click and monitor buses and routes them to the outputs, and
// hands the recorded input to the take writer.
//
// Everything below the callback runs on the device thread with the state lock held (try-enter
// only): no allocation, no blocking lock of ours, no disk access.
#include "common/util/ExactlyEqual.h"
#include "trilhora/audio/AudioEngine.h"

#include "trilhora/audio/GroovanaHost.h"
#include "trilhora/model/Helpers.h"

namespace tra
{

namespace
{
constexpr double twoPi = juce::MathConstants<double>::twoPi;

float peakOf (const float* data, int numSamples) noexcept
{
    if (data == nullptr || numSamples <= 0)
        return 0.0f;

    const auto range = juce::FloatVectorOperations::findMinAndMax (data, numSamples);
    return juce::jmax (-range.getStart(), range.getEnd());
}

/** dest[i] += source[i] * (start + i * (end - start) / n): the ramp every level change uses. */
void addWithRamp (float* dest, const float* source, int numSamples, float start, float end) noexcept
{
    if (common::exactlyEqual (start, end))
    {
        if (! common::exactlyEqual (start, 0.0f))
            juce::FloatVectorOperations::addWithMultiply (dest, source, start, numSamples);

        return;
    }

    const float step = (end - start) / (float) numSamples;

    for (int i = 0; i < numSamples; ++i)
        dest[i] += source[i] * (start + (float) i * step);
}

void multiplyWithRamp (float* data, int numSamples, float start, float end) noexcept
{
    if (common::exactlyEqual (start, end))
    {
        if (! common::exactlyEqual (start, 1.0f))
            juce::FloatVectorOperations::multiply (data, start, numSamples);

        return;
    }

    const float step = (end - start) / (float) numSamples;

    for (int i = 0; i < numSamples; ++i)
        data[i] *= start + (float) i * step;
}

void add (float* dest, const float* source, int numSamples) noexcept
{
    juce::FloatVectorOperations::add (dest, source, numSamples);
}

void addScaled (float* dest, const float* source, float gain, int numSamples) noexcept
{
    juce::FloatVectorOperations::addWithMultiply (dest, source, gain, numSamples);
}
} // namespace

//==============================================================================
void AudioEngine::audioDeviceAboutToStart (juce::AudioIODevice* device)
{
    {
        const juce::ScopedLock sl (stateLock);
        startedDevice = device;

        const double oldRate = sampleRate;
        const double seconds = oldRate > 0.0 ? (double) positionSamples / oldRate : 0.0;

        const double deviceRate = device != nullptr ? device->getCurrentSampleRate() : 0.0;
        sampleRate = deviceRate > 0.0 ? deviceRate : defaultSampleRate;

        if (device != nullptr && device->getCurrentBufferSizeSamples() > 0)
            blockSize = device->getCurrentBufferSizeSamples();

        const int busLength = getBusLength();

        for (auto* bus : { &paBus, &clickBus, &monitorBus, &scratchBus })
            if (bus->getNumSamples() != busLength || bus->getNumChannels() != 2)
                bus->setSize (2, busLength);

        const int inputLength = juce::jmax (busLength, minimumInputCopyLength);

        if (inputCopy.getNumSamples() != inputLength)
            inputCopy.setSize (inputCopyChannels, inputLength);

        for (auto& voice : voices)
            prepareVoice (*voice, sampleRate, busLength);

        if (drumHost != nullptr)
            drumHost->prepare (sampleRate, busLength);

        if (previewTransport != nullptr)
            previewTransport->prepareToPlay (busLength, sampleRate);

        for (auto& voice : voices)
            seekVoice (*voice, seconds);

        positionSamples = (juce::int64) (seconds * sampleRate);
        lengthSamples = (juce::int64) (lengthSeconds * sampleRate);
    }

    applyOutputRouting();
}

void AudioEngine::audioDeviceStopped()
{
    beatIndex = -1;
    startedDevice = nullptr;
}

//==============================================================================
AudioEngine::Routing AudioEngine::computeRouting (const juce::BigInteger& activeOutputs, int numChannelNames, int mainOutChannel, int clickOutChannel)
{
    auto position = [&] (int channel)
    {
        if (channel < 0 || channel >= numChannelNames || ! activeOutputs[channel])
            return -1;

        return activeOutputs.getBitRange (0, channel).countNumberOfSetBits();
    };

    Routing r;
    r.mainLeft = position (mainOutChannel);
    r.mainRight = position (mainOutChannel + 1);

    if (r.mainLeft < 0 && r.mainRight < 0)
    {
        const int lowest = activeOutputs.findNextSetBit (0);
        const int next = lowest >= 0 ? activeOutputs.findNextSetBit (lowest + 1) : -1;
        r.mainLeft = lowest >= 0 ? position (lowest) : -1;
        r.mainRight = next >= 0 ? position (next) : -1;
    }

    r.monitorLeft = r.monitorRight = -1;
    r.splitMode = false;

    if (clickOutChannel >= 0)
    {
        r.monitorLeft = position (clickOutChannel);
        r.monitorRight = position (clickOutChannel + 1);

        for (auto* m : { &r.monitorLeft, &r.monitorRight })
            if (*m >= 0 && (*m == r.mainLeft || *m == r.mainRight))
                *m = -1;

        if (r.monitorLeft < 0 && r.monitorRight >= 0)
        {
            r.monitorLeft = r.monitorRight;
            r.monitorRight = -1;
        }
    }
    else if (clickOutChannel == -2)
    {
        r.splitMode = r.mainLeft >= 0 && r.mainRight >= 0;
    }

    return r;
}

void AudioEngine::applyOutputRouting()
{
    Routing r;
    int choiceMain, choiceClick;
    {
        const juce::ScopedLock sl (stateLock);
        choiceMain = mainOut;
        choiceClick = clickOut;
    }

    if (auto* device = getRoutingDevice())
    {
        r = computeRouting (device->getActiveOutputChannels(), device->getOutputChannelNames().size(), choiceMain, choiceClick);
    }
    else
    {
        r.splitMode = choiceClick == -2;
    }

    mainLeft = r.mainLeft;
    mainRight = r.mainRight;
    monitorLeft = r.monitorLeft;
    monitorRight = r.monitorRight;
    splitMode = r.splitMode;
}

AudioEngine::Routing AudioEngine::getRouting() const noexcept
{
    return { mainLeft, mainRight, monitorLeft, monitorRight, splitMode };
}

void AudioEngine::setOutputs (int newMainOut, int newClickOut)
{
    {
        const juce::ScopedLock sl (stateLock);
        mainOut = newMainOut;
        clickOut = newClickOut;
    }

    applyOutputRouting();
}

juce::StringArray AudioEngine::getOutputPairNames() const
{
    juce::StringArray result;
    auto* device = getRoutingDevice();

    if (device == nullptr)
        return result;

    const auto names = device->getOutputChannelNames();

    for (int i = 0; i < names.size(); i += 2)
    {
        if (i + 1 < names.size())
            result.add (juce::String::fromUTF8 (u8"Saídas ") + juce::String (i + 1) + "/" + juce::String (i + 2) + "  (" + names[i] + " / " + names[i + 1] + ")");
        else
            result.add (juce::String::fromUTF8 (u8"Saída ") + juce::String (i + 1) + "  (" + names[i] + ")");
    }

    return result;
}

void AudioEngine::startTestTone (int kind)
{
    const juce::ScopedLock sl (stateLock);
    testToneKind = kind;
    testToneCounter = 0;
    testToneRemaining = kind != testToneOff ? (juce::int64) (sampleRate * 2.0) : 0;
}

void AudioEngine::setClickAlone (bool on)
{
    if (on)
    {
        if (! clickAlone)
            clickAloneSamples = 0;

        clickAlone = ! playing;
    }
    else
    {
        clickAlone = false;
    }

    if (! clickAlone)
        beatIndex = -1;
}

//==============================================================================
void AudioEngine::audioDeviceIOCallbackWithContext (const float* const* inputChannelData, int numInputChannels, float* const* outputChannelData, int numOutputChannels, int numSamples, const juce::AudioIODeviceCallbackContext&)
{
    const juce::ScopedNoDenormals noDenormals;
    callbackThread = juce::Thread::getCurrentThreadId();
    lastCallbackMs = juce::Time::getMillisecondCounter();

    measureInputs (inputChannelData, numInputChannels, numSamples);
    const int copiedInputs = copyInputs (inputChannelData, numInputChannels, numSamples);

    for (int i = 0; i < numOutputChannels; ++i)
        if (outputChannelData[i] != nullptr)
            juce::FloatVectorOperations::clear (outputChannelData[i], numSamples);

    const juce::ScopedTryLock stl (stateLock);

    if (! stl.isLocked())
        return; // busy: this block stays silent

    const int busLength = paBus.getNumSamples();

    for (int offset = 0; offset < numSamples; offset += busLength)
        renderChunk (outputChannelData, numOutputChannels, offset, juce::jmin (busLength, numSamples - offset), copiedInputs);
}

void AudioEngine::measureInputs (const float* const* inputs, int numInputs, int numSamples) noexcept
{
    const int first = juce::jmin (numInputs - 1, recordInputChannel.load());
    auto peakAt = [&] (int channel)
    {
        return (channel >= 0 && channel < numInputs && inputs != nullptr) ? peakOf (inputs[channel], numSamples) : 0.0f;
    };

    inputLevelLeft = juce::jmax (0.9f * inputLevelLeft, peakAt (first));
    inputLevelRight = juce::jmax (0.9f * inputLevelRight, recordChannels >= 2 ? peakAt (first + 1) : 0.0f);
}

int AudioEngine::copyInputs (const float* const* inputs, int numInputs, int numSamples) noexcept
{
    if (! (recording || inputMonitor) || numInputs < 1 || numSamples > inputCopy.getNumSamples())
        return 0;

    const int copied = juce::jmin (inputCopyChannels, numInputs);

    for (int c = 0; c < copied; ++c)
    {
        if (inputs[c] != nullptr)
            inputCopy.copyFrom (c, 0, inputs[c], numSamples);
        else
            inputCopy.clear (c, 0, numSamples);
    }

    return copied;
}

void AudioEngine::renderChunk (float* const* outputs, int numOutputs, int d, int m, int k) noexcept
{
    auto output = [&] (int position) -> float*
    {
        return (position >= 0 && position < numOutputs) ? outputs[position] : nullptr;
    };

    float* mainL = output (mainLeft);
    float* mainR = output (mainRight);
    float* monL = output (monitorLeft);
    float* monR = output (monitorRight);

    const bool split = splitMode && mainL != nullptr && mainR != nullptr;
    const bool monitorPresent = split || monL != nullptr;
    const bool studio = studioMode;
    const bool monitorOnMain = studio && ! monitorPresent;
    const bool noMusicOnPA = studio && monitorPresent;

    for (auto* bus : { &paBus, &clickBus, &monitorBus })
        bus->clear (0, m);

    float* clickL = clickBus.getWritePointer (0);
    float* clickR = clickBus.getWritePointer (1);

    const bool clickAudible = clickEnabled && (monitorPresent || studio);
    const bool playingNow = playing;
    const bool rolling = playingNow && countInRemaining <= 0;
    const juce::int64 chunkStart = positionSamples;
    bool voicesMixed = false;

    // The first chunk after a pause or stop still plays, fading out, unless the song was
    // moved meanwhile (its sound is then somewhere else).
    const bool fading = ! playingNow && transportSounded && chunkStart == transportNextPosition;

    if (playingNow || fading)
    {
        const bool ranOut = renderTransport (d, m, k, clickAudible, fading);
        voicesMixed = positionSamples != chunkStart;
        transportSounded = playingNow && ! ranOut;
        transportNextPosition = positionSamples;
    }
    else if (previewPlaying)
    {
        mixPreview (m);
    }
    else if (clickAlone)
    {
        renderClick (clickL, clickR, m, (double) clickAloneSamples.load(), monitorPresent || studio);
        clickAloneSamples += m;
    }

    if (! playingNow)
        transportSounded = false;

    transportSounding = transportSounded;

    // A voice's level is measured while it is mixed: stopped, paused or counting in, nothing
    // of it sounds, so its meters read silence instead of the last block played.
    if (! voicesMixed)
        for (auto& voice : voices)
            voice->level = 0.0f;

    // The PA test of this chunk keeps its tail off the monitor even when it ends here.
    const bool paTest = testToneKind == testTonePA;

    if (testToneRemaining > 0)
    {
        const int count = (int) juce::jmin ((juce::int64) m, testToneRemaining.load());
        renderTestTone (count);

        if ((testToneRemaining -= count) <= 0)
            testToneKind = testToneOff;
    }

    renderDrumHost (m, rolling, chunkStart);
    mixInputMonitor (d, m, k);

    // A share of the music for the monitor, taken before the PA level.
    const float share = (! monitorPresent || paTest) ? 0.0f : (studio ? 1.0f : monitorMusicLevel.load());

    if (paTest)
        appliedMonitorMusicLevel = 0.0f;

    if (share > 0.0f || appliedMonitorMusicLevel > 0.0f)
        for (int ch = 0; ch < 2; ++ch)
            addWithRamp (monitorBus.getWritePointer (ch), paBus.getReadPointer (ch), m, appliedMonitorMusicLevel, share);

    appliedMonitorMusicLevel = share;

    const float master = masterGain;

    for (int ch = 0; ch < 2; ++ch)
        multiplyWithRamp (paBus.getWritePointer (ch), m, appliedMasterGain, master);

    appliedMasterGain = master;
    outputLevel = juce::jmax (peakOf (paBus.getReadPointer (0), m), peakOf (paBus.getReadPointer (1), m));

    const float* paL = paBus.getReadPointer (0);
    const float* paR = paBus.getReadPointer (1);
    float* monBusL = monitorBus.getWritePointer (0);
    float* monBusR = monitorBus.getWritePointer (1);

    if (split)
    {
        if (! noMusicOnPA)
        {
            addScaled (mainR + d, paL, 0.5f, m);
            addScaled (mainR + d, paR, 0.5f, m);
        }

        addScaled (mainL + d, monBusL, 0.5f, m);
        addScaled (mainL + d, monBusR, 0.5f, m);
        add (mainL + d, clickL, m);
        return;
    }

    float* mainRightOrLeft = mainR != nullptr ? mainR : mainL;

    if (mainL != nullptr && ! noMusicOnPA)
    {
        add (mainL + d, paL, m);
        add (mainRightOrLeft + d, paR, m);
    }

    if (monitorOnMain && mainL != nullptr)
    {
        add (clickL, monBusL, m);
        add (clickR, monBusR, m);
        add (mainL + d, clickL, m);
        add (mainRightOrLeft + d, clickR, m);
    }

    if (monitorPresent)
    {
        add (clickL, monBusL, m);
        add (clickR, monBusR, m);
        add (monL + d, clickL, m);

        if (monR != nullptr)
            add (monR + d, clickR, m);
        else
            add (monL + d, monBusR, m);
    }
}

//==============================================================================
bool AudioEngine::renderTransport (int d, int m, int k, bool clickAudible, bool fading) noexcept
{
    bool ranOut = false;
    float* clickL = clickBus.getWritePointer (0);
    float* clickR = clickBus.getWritePointer (1);
    int o = 0;

    // A count-in being faded out goes on from where the last chunk left it (the pause has
    // cleared the shared count), and the song does not start in its fade.
    const juce::int64 c = fading ? countInLeft : countInRemaining.load();

    if (c > 0)
    {
        o = (int) juce::jmin ((juce::int64) m, c);
        renderClick (clickL, clickR, o, countInGridStart + (double) (countInTotal - c), clickAudible, clickFirstBeat);

        // A pause on the message thread may have cleared the count-in meanwhile: it stays cleared.
        auto expected = c;

        if (! fading)
            countInRemaining.compare_exchange_strong (expected, c - o);
    }

    countInLeft = c - o;

    if (o < m && ! (fading && c > 0))
    {
        juce::int64 u = m - o;
        const bool studio = studioMode;

        if (! studio)
            u = juce::jmin (u, juce::jmax ((juce::int64) 0, lengthSamples - positionSamples));

        if (u > 0)
        {
            mixVoices (o, (int) u);
            mixCues (o, (int) u);
            writeRecordedInput (d + o, (int) u, k, positionSamples);
            renderClick (clickL + o, clickR + o, (int) u, (double) positionSamples - clickOffsetMs * sampleRate / 1000.0, clickAudible, clickFirstBeat);
        }

        positionSamples += u;

        // (A fade that runs into the end is already stopped: a play pressed since stays.)
        if (! studio && ! fading && positionSamples >= lengthSamples)
        {
            playing = false;
            reachedEnd = true;
            beatIndex = -1;
            ranOut = true;
        }
    }

    if (fading)
    {
        // So far the buses hold only the song, its cues and the click.
        for (auto* bus : { &paBus, &clickBus, &monitorBus })
            for (int ch = 0; ch < 2; ++ch)
                multiplyWithRamp (bus->getWritePointer (ch), m, 1.0f, 0.0f);

        beatIndex = -1;
    }

    return ranOut;
}

void AudioEngine::renderClick (float* left, float* right, int numSamples, double first, bool audible, juce::int64 firstBeat) noexcept
{
    if (numSamples <= 0)
        return;

    const double beatLength = sampleRate * 60.0 / bpm;
    const double tickLength = 0.035 * sampleRate;
    const float gain = clickGain;
    int lastBeatInBar = -1;

    // Beats before the grid's own 0 belong to a count-in and keep their place in the bar.
    auto beatInBarOf = [this] (double beat)
    {
        const auto bar = (juce::int64) beatsPerBar;
        return (int) ((((juce::int64) beat % bar) + bar) % bar);
    };

    if (! audible)
    {
        const double beat = std::floor ((first + numSamples - 1) / beatLength);

        if (beat >= (double) firstBeat)
            lastBeatInBar = beatInBarOf (beat);
    }
    else
    {
        for (int i = 0; i < numSamples; ++i)
        {
            const double g = first + i;
            const double beat = std::floor (g / beatLength);

            if (beat < (double) firstBeat)
                continue;

            lastBeatInBar = beatInBarOf (beat);
            const double sinceBeat = g - beat * beatLength;

            if (sinceBeat >= tickLength)
                continue;

            const double t = sinceBeat / sampleRate;
            const double envelope = std::exp (-t / 0.007) * juce::jmin (t / 0.0005, 1.0);
            const bool downbeat = lastBeatInBar == 0;
            const double frequency = downbeat ? 2000.0 : 1250.0;
            const double level = downbeat ? 1.0 : 0.65;
            const auto value = (float) (std::sin (twoPi * frequency * t) * envelope * level) * gain;
            left[i] += value;
            right[i] += value;
        }
    }

    if (lastBeatInBar >= 0)
        beatIndex = lastBeatInBar;
}

void AudioEngine::renderTestTone (int numSamples) noexcept
{
    const int kind = testToneKind;
    const auto remaining = (double) testToneRemaining.load();
    const double fade = 0.02 * sampleRate;

    for (int i = 0; i < numSamples; ++i, ++testToneCounter)
    {
        if (kind == testTonePA)
        {
            const double t = (double) testToneCounter / sampleRate;
            const double envelope = juce::jmin (t / 0.02, (remaining - i) / fade, 1.0);
            const auto value = (float) (std::sin (twoPi * 440.0 * t) * 0.25 * envelope);
            paBus.addSample (0, i, value);
            paBus.addSample (1, i, value);
        }
        else if (kind == testToneMonitor)
        {
            const double t = std::fmod ((double) testToneCounter / sampleRate, 0.25);
            const double envelope = std::exp (-t / 0.007) * juce::jmin (t / 0.0005, 1.0) * 0.8;
            const auto value = (float) (std::sin (twoPi * 1600.0 * t) * envelope);
            monitorBus.addSample (0, i, value);
            monitorBus.addSample (1, i, value);
        }
    }
}

void AudioEngine::mixVoices (int o, int u) noexcept
{
    const double chunkEnd = (double) (positionSamples + u) / sampleRate;

    for (auto& voice : voices)
    {
        const auto regions = std::atomic_load (&voice->regions);
        const float r = regions != nullptr && ! regions->empty() ? regionGainAt (*regions, chunkEnd) : 1.0f;
        const float target = r * voice->gain.load();
        auto& destination = voice->monitor ? monitorBus : paBus;
        float* left = destination.getWritePointer (0, o);
        float* right = destination.getWritePointer (1, o);
        float peak;

        if (voice->monitor != voice->appliedMonitor)
            peak = crossfadeBus (*voice, o, u, target);
        else // mixed and metered straight from the read-ahead, in one pass
            peak = voice->readAhead->addNextFrames (left, right, u, voice->appliedGain, target);

        voice->appliedGain = target;
        voice->level = peak * target;
    }
}

float AudioEngine::crossfadeBus (Voice& voice, int o, int u, float target) noexcept
{
    // A voice switched between the PA and the monitor fades out of the one and into the other
    // over the chunk, as any level change does.
    scratchBus.clear (0, u);
    voice.readAhead->addNextFrames (scratchBus.getWritePointer (0), scratchBus.getWritePointer (1), u, 1.0f, 1.0f);

    auto& from = voice.appliedMonitor ? monitorBus : paBus;
    auto& to = voice.appliedMonitor ? paBus : monitorBus;

    for (int ch = 0; ch < 2; ++ch)
    {
        addWithRamp (from.getWritePointer (ch, o), scratchBus.getReadPointer (ch), u, voice.appliedGain, 0.0f);
        addWithRamp (to.getWritePointer (ch, o), scratchBus.getReadPointer (ch), u, 0.0f, target);
    }

    voice.appliedMonitor = ! voice.appliedMonitor;
    return juce::jmax (peakOf (scratchBus.getReadPointer (0), u), peakOf (scratchBus.getReadPointer (1), u));
}

void AudioEngine::mixCues (int o, int u) noexcept
{
    const auto list = std::atomic_load (&cueList);
    const float gain = cueGain;

    if (list == nullptr || list->clips.empty() || list->songId != songId || gain <= 0.0f)
        return;

    const juce::int64 from = positionSamples;
    const juce::int64 to = from + u;

    for (const auto& clip : list->clips)
    {
        if (clip.samples == nullptr || clip.samples->getNumSamples() <= 0 || clip.samples->getNumChannels() < 1 || clip.sampleRate <= 0.0)
            continue;

        const int length = clip.samples->getNumSamples();
        const float* s = clip.samples->getReadPointer (0);
        const double step = clip.sampleRate / sampleRate;
        const auto start = (juce::int64) (sampleRate * clip.time);
        const auto end = start + (juce::int64) (length / step);
        const juce::int64 first = juce::jmax (start, from);
        const juce::int64 last = juce::jmin (end, to);

        for (juce::int64 i = first; i < last; ++i)
        {
            const double x = (double) (i - start) * step;
            const int j = (int) x;

            if (j >= length)
                break;

            const float value = j + 1 < length ? s[j] + (s[j + 1] - s[j]) * (float) (x - j) : s[j];
            const int index = (int) (i - from) + o;
            monitorBus.addSample (0, index, value * gain);
            monitorBus.addSample (1, index, value * gain);
        }
    }
}

void AudioEngine::mixPreview (int m) noexcept
{
    if (previewTransport == nullptr)
        return;

    previewTransport->getNextAudioBlock (juce::AudioSourceChannelInfo (&scratchBus, 0, m));

    const auto regions = std::atomic_load (&previewRegions);
    const float r = regions != nullptr && ! regions->empty()
                        ? regionGainAt (*regions, previewTransport->getCurrentPosition())
                        : 1.0f;

    for (int ch = 0; ch < 2; ++ch)
        addWithRamp (paBus.getWritePointer (ch), scratchBus.getReadPointer (ch), m, appliedPreviewGain, r);

    appliedPreviewGain = r;

    if (previewTransport->hasStreamFinished())
        previewPlaying = false;
}

void AudioEngine::renderDrumHost (int m, bool rolling, juce::int64 chunkStart) noexcept
{
    if (drumHost == nullptr)
        return;

    scratchBus.clear (0, m);

    GroovanaHost::Transport transport;
    transport.playing = rolling;
    transport.bpm = bpm;
    transport.beatsPerBar = beatsPerBar;
    transport.beatUnit = beatUnit;
    transport.timeSeconds = (double) chunkStart / sampleRate;
    transport.offsetSeconds = clickOffsetMs / 1000.0;
    transport.timeSamples = chunkStart;

    drumHost->processBlock (scratchBus.getWritePointer (0), scratchBus.getWritePointer (1), m, transport);

    for (int ch = 0; ch < 2; ++ch)
        add (paBus.getWritePointer (ch), scratchBus.getReadPointer (ch), m);
}

void AudioEngine::mixInputMonitor (int d, int m, int k) noexcept
{
    if (k < 1)
    {
        appliedInputMonitorGain = 0.0f;
        return;
    }

    const float target = inputMonitor ? inputMonitorGain.load() : 0.0f;

    if (target <= 0.0f && appliedInputMonitorGain <= 0.0f)
        return;

    const int c1 = juce::jmin (k - 1, recordInputChannel.load());
    const int c2 = recordChannels < 2 ? c1 : juce::jmin (k - 1, c1 + 1);

    addWithRamp (monitorBus.getWritePointer (0), inputCopy.getReadPointer (c1, d), m, appliedInputMonitorGain, target);
    addWithRamp (monitorBus.getWritePointer (1), inputCopy.getReadPointer (c2, d), m, appliedInputMonitorGain, target);
    appliedInputMonitorGain = target;
}

//==============================================================================
void AudioEngine::writeRecordedInput (int inputOffset, int u, int k, juce::int64 songPosition) noexcept
{
    if (! recording || k < 1)
        return;

    const int c1 = juce::jmin (k - 1, recordInputChannel.load());

    if (c1 < 0)
        return;

    const int c2 = juce::jmin (k - 1, c1 + 1);
    const juce::int64 expected = recordNextSample;

    if (expected >= 0 && songPosition != expected)
    {
        recording = false; // the song jumped: the take ends where it was
        return;
    }

    if (takeWriteFailure.load())
    {
        recording = false; // the disk is full: the take ends with what it could write
        return;
    }

    if (recordStartSample < 0)
        recordStartSample = songPosition;

    recordNextSample = songPosition + u;

    const juce::ScopedTryLock rl (recorderLock);

    if (! rl.isLocked() || recorder == nullptr)
        return;

    // A block that finds the queue full is kept as silence owed to the file; it is paid back
    // before any later input, so everything after it stays in its place.
    const float* channels[2] = { inputCopy.getReadPointer (c1, inputOffset), inputCopy.getReadPointer (c2, inputOffset) };

    if (! writeOwedSilence() || ! recorder->write (channels, u))
    {
        silenceOwed += u;
        droppedSamples += u;
    }

    recordedSamples += u;
}

bool AudioEngine::writeOwedSilence() noexcept
{
    const float* zeros[2] = { recordSilence.getReadPointer (0), recordSilence.getReadPointer (1) };

    while (silenceOwed > 0)
    {
        const int n = (int) juce::jmin (silenceOwed, (juce::int64) recordSilence.getNumSamples());

        if (! recorder->write (zeros, n))
            return false;

        silenceOwed -= n;
    }

    return true;
}

} // namespace tra
