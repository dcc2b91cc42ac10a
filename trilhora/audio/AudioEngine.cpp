// AudioEngine, message-thread side: construction, the device, song loading, the mix, the
// transport and the settings. The device thread's side is in AudioEngineCallback.cpp.
#include "trilhora/audio/AudioEngine.h"
#include "common/input/AudioReaders.h"
#include "common/util/AudioWriter.h"
#include "trilhora/audio/TakeWriting.h"

#include "common/platform/DefaultAudioDevice.h"
#include "common/platform/JackClientName.h"
#include "common/platform/ThreadPrecedence.h"
#include "trilhora/audio/GroovanaHost.h"
#include "trilhora/audio/MidiDeviceListWatch.h"
#include "trilhora/audio/MidiInputs.h"
#include "trilhora/model/FileIdentity.h"
#include "trilhora/model/Helpers.h"

namespace tra
{

namespace
{
double clampBpm (double value)
{
    return juce::jlimit (20.0, 400.0, value);
}
int clampMeter (int value)
{
    return juce::jlimit (1, 32, value);
}

juce::String notFoundText()
{
    return juce::String::fromUTF8 (u8": arquivo não encontrado");
}
juce::String unsupportedText()
{
    return juce::String::fromUTF8 (u8": formato não suportado");
}
} // namespace

AudioEngine::AudioEngine()
{
    common::setJackClientName ("TRILHORA"); // what JACK patchbays show for our ports
    common::registerAudioFormats (formatManager);
    startReadAheadThread();

    paBus.setSize (2, minimumBusLength);
    clickBus.setSize (2, minimumBusLength);
    monitorBus.setSize (2, minimumBusLength);
    scratchBus.setSize (2, minimumBusLength);
    inputCopy.setSize (inputCopyChannels, minimumInputCopyLength);
    recordSilence.clear();
    midiInputs = MidiInputs::forDeviceManager (deviceManager);
}

AudioEngine::~AudioEngine()
{
    // The drum slot goes first, while the device still runs: taking it out under the lock
    // keeps the callback from ever seeing a host that is being destroyed.
    unloadDrumHost();

    deviceManager.removeAudioCallback (this);
    deviceManager.closeAudioDevice();

    stopRecording();
    recorderThread.stopThread (threadStopTimeoutMs);

    stopPreview();
    voices.clear();
    readAheadThread.stopThread (threadStopTimeoutMs);

    std::atomic_store (&previewRegions, std::shared_ptr<const RegionList>());
    std::atomic_store (&cueList, std::shared_ptr<const CueList>());
    midiDeviceListWatch.reset();
    enabledMidiInputs.clear();
    releasePool.clear();
}

//==============================================================================
void AudioEngine::initialise (const juce::XmlElement* savedState)
{
    const auto* state = (savedState != nullptr && savedState->hasTagName ("DEVICESETUP")) ? savedState : nullptr;
    deviceManager.initialise (0, 2, state, true, {}, nullptr);

    // Without a saved setup, or with none open (the device settings would start blank): the
    // platform's usual type, JACK while a server runs, else ALSA (the drum machine's rule too).
    if (state == nullptr || deviceManager.getCurrentAudioDeviceType().isEmpty())
        common::selectDefaultAudioDeviceType (deviceManager, false);

    deviceManager.addAudioCallback (this);
}

juce::AudioIODevice* AudioEngine::getRoutingDevice() const
{
    // An offline render drives the callback without the device manager: the device of the
    // last start notification then stands for the open one.
    if (auto* device = deviceManager.getCurrentAudioDevice())
        return device;

    return startedDevice;
}

//==============================================================================
std::unique_ptr<AudioEngine::Voice> AudioEngine::openVoice (const Sub& sub, int trackIndex, int subIndex, double rate, int busLength, juce::String& error)
{
    const auto file = storedPathFile (sub.file);

    if (sub.file.isEmpty() || file == juce::File() || ! file.existsAsFile())
    {
        error = notFoundText();
        return nullptr;
    }

    auto reader = common::openAudioReader (formatManager, file);

    if (reader == nullptr)
    {
        error = unsupportedText();
        return nullptr;
    }

    auto voice = std::make_unique<Voice>();
    voice->fileSampleRate = reader->sampleRate > 0 ? reader->sampleRate : 44100.0;
    voice->fileLengthSamples = reader->lengthInSamples;
    voice->trackIndex = trackIndex;
    voice->subIndex = subIndex;

    const int readAhead = (int) (rate * readAheadSeconds);
    const int even = (int) (rate * evenFillSeconds);
    voice->readAhead = std::make_unique<VoiceReadAhead> (std::move (reader), readAhead, startFramesFor (busLength), even, rate);
    voice->readAhead->setFillLimit (startFramesFor (busLength)); // until every voice of the song has its start
    return voice;
}

void AudioEngine::prepareVoice (Voice& voice, double rate, int busLength)
{
    voice.readAhead->prepareToPlay (busLength, rate);
}

juce::StringArray AudioEngine::loadSong (const Song& song)
{
    stopTransport();

    double rate;
    int busLength;
    {
        const juce::ScopedLock sl (stateLock);
        rate = sampleRate;
        busLength = getBusLength();
    }

    if (! readAheadThread.isThreadRunning())
        startReadAheadThread();

    const auto loadStarted = juce::Time::getMillisecondCounterHiRes();
    juce::StringArray errors;
    VoiceList newVoices;
    double longest = 0.0;

    for (int t = 0; t < (int) song.tracks.size(); ++t)
    {
        const auto& track = song.tracks[(size_t) t];

        for (int s = 0; s < (int) track.subs.size(); ++s)
        {
            const auto& sub = track.subs[(size_t) s];
            juce::String error;

            if (auto voice = openVoice (sub, t, s, rate, busLength, error))
            {
                // The disk thread starts on this voice while the next ones open.
                prepareVoice (*voice, rate, busLength);
                voice->readAhead->start (readAheadThread);
                longest = juce::jmax (longest, (double) voice->fileLengthSamples / voice->fileSampleRate);
                newVoices.push_back (std::move (voice));
            }
            else
            {
                errors.add (track.name + " / " + sub.name + error);
            }
        }
    }

    waitForStart (newVoices, rate, busLength, loadStarted);

    // The new voices get their mix and start at their full level before the audio thread can
    // see them; from then on their applied gain belongs to the audio thread alone.
    applyMix (newVoices, song);

    for (auto& voice : newVoices)
    {
        voice->appliedGain = voice->gain.load();
        voice->appliedMonitor = voice->monitor.load();
    }

    {
        const juce::ScopedLock sl (stateLock);
        std::swap (voices, newVoices);
        songId = song.id;
        bpm = clampBpm (song.bpm);
        beatsPerBar = clampMeter (song.beatsPerBar);
        beatUnit = clampMeter (song.beatUnit);
        clickOffsetMs = song.clickOffsetMs;
        lengthSeconds = voices.empty() ? 0.0 : longest;
        lengthSamples = (juce::int64) (lengthSeconds * sampleRate);
        positionSamples = 0;
        countInRemaining = 0;
        beatIndex = -1;
        reachedEnd = false;
    }

    newVoices.clear(); // the old voices, destroyed outside the lock
    releasePool.sweep();
    return errors;
}

void AudioEngine::startReadAheadThread()
{
    readAheadRealtime = common::startAheadOfOrdinaryThreads (readAheadThread, juce::Thread::Priority::high);
}

void AudioEngine::waitForStart (const VoiceList& list, double rate, int busLength, double loadStartedMs)
{
    // First every voice gets what its first buses need, and until then no voice reads further:
    // the voices open one after the other, and the first ones would otherwise keep the disk
    // thread from the last. Then the disk thread brings every voice up evenly, the emptiest
    // first, and playing starts once every voice holds
    // - startMargin times the time the disk thread has taken since the last voice opened: a
    //   disk thread held up while the song loaded (a slow or busy disk, a busy computer) has
    //   the margin to be held up as long again, twice over, once playing;
    // - and, unless the disk thread runs ahead of ordinary threads (realtime), its even level:
    //   beside a busy thread on every core an ordinary thread goes without the CPU for up to a
    //   quarter of a second (measured on 15 cores, and on the 64-stem test with 15 busy
    //   threads), where one realtime at the lowest priority waits under a millisecond.
    // On an idle computer with a realtime disk thread the first buses are that margin already.
    // A disk or a file that does not deliver holds the load up for prefillTimeoutMs at most:
    // such a voice plays silence until its frames arrive.
    const auto opened = juce::Time::getMillisecondCounterHiRes();
    const auto deadline = loadStartedMs + prefillTimeoutMs;
    auto msLeft = [deadline]
    { return (int) juce::jmax (0.0, deadline - juce::Time::getMillisecondCounterHiRes()); };

    for (auto& voice : list)
        voice->readAhead->waitUntilBuffered (startFramesFor (busLength), msLeft());

    for (auto& voice : list)
        voice->readAhead->setFillLimit (std::numeric_limits<int>::max());

    const int floor = readAheadRealtime ? startFramesFor (busLength) : juce::jmax (startFramesFor (busLength), (int) (evenFillSeconds * rate));

    for (bool waited = true; waited && msLeft() > 0;)
    {
        waited = false;

        for (auto& voice : list)
        {
            const double taken = (juce::Time::getMillisecondCounterHiRes() - opened) / 1000.0;
            const int margin = juce::jmax (floor, (int) std::ceil (startMargin * taken * rate));

            if (voice->readAhead->getBufferedFrames() >= juce::jmin (margin, voice->readAhead->getBufferFrames()))
                continue;

            waited = true;

            if (! voice->readAhead->waitUntilBuffered (margin, msLeft()))
                return;
        }
    }
}

void AudioEngine::unloadSong()
{
    stopTransport();

    VoiceList oldVoices;
    {
        const juce::ScopedLock sl (stateLock);
        std::swap (voices, oldVoices);
        songId = {};
        lengthSamples = 0;
        lengthSeconds = 0.0;
        positionSamples = 0;
    }

    oldVoices.clear();
    releasePool.sweep();
}

void AudioEngine::applyMix (const VoiceList& list, const Song& song)
{
    bool anySolo = false;

    for (const auto& track : song.tracks)
    {
        anySolo = anySolo || track.solo;

        for (const auto& sub : track.subs)
            anySolo = anySolo || sub.solo;
    }

    for (const auto& voice : list)
    {
        const bool trackInRange = juce::isPositiveAndBelow (voice->trackIndex, (int) song.tracks.size());
        const auto* track = trackInRange ? &song.tracks[(size_t) voice->trackIndex] : nullptr;

        if (track == nullptr || ! juce::isPositiveAndBelow (voice->subIndex, (int) track->subs.size()))
        {
            voice->gain = 0.0f;
            continue;
        }

        const auto& sub = track->subs[(size_t) voice->subIndex];
        const bool silent = track->mute || sub.mute || (anySolo && ! track->solo && ! sub.solo);
        voice->gain = silent ? 0.0f : sub.volume * track->volume;
        voice->monitor = sub.monitor;

        auto regions = std::make_shared<const RegionList> (sub.regions);
        releasePool.add (regions);
        std::atomic_store (&voice->regions, std::shared_ptr<const RegionList> (std::move (regions)));
    }
}

void AudioEngine::updateMix (const Song& song)
{
    applyMix (voices, song);
}

void AudioEngine::setTempo (double newBpm, int newBeatsPerBar, double newClickOffsetMs)
{
    const juce::ScopedLock sl (stateLock);
    bpm = clampBpm (newBpm);
    beatsPerBar = clampMeter (newBeatsPerBar);
    clickOffsetMs = newClickOffsetMs;
}

void AudioEngine::setCueList (const juce::String& cueSongId, std::vector<CueClip> clips)
{
    auto list = std::make_shared<CueList>();
    list->songId = cueSongId;
    list->clips = std::move (clips);

    std::shared_ptr<const CueList> installed (std::move (list));
    releasePool.add (installed);
    std::atomic_store (&cueList, std::move (installed));
}

//==============================================================================
void AudioEngine::stopTransport() noexcept
{
    playing = false;
    countInRemaining = 0;
    beatIndex = -1;
}

void AudioEngine::seekVoice (Voice& voice, double seconds)
{
    // The same frame as the song's position: the read-ahead plays at the device's rate.
    voice.readAhead->setNextReadPosition ((juce::int64) (seconds * sampleRate));
}

void AudioEngine::play()
{
    const juce::ScopedLock sl (stateLock);
    const bool studio = studioMode;

    if (lengthSamples > 0)
    {
        if (! studio && positionSamples >= lengthSamples)
        {
            for (auto& voice : voices)
                seekVoice (*voice, 0.0);

            positionSamples = 0;
        }
    }
    else if (! studio)
    {
        return;
    }

    const int bars = countInBars;
    clickFirstBeat = 0;

    if (bars > 0 && (studio || positionSamples < (juce::int64) (sampleRate * 0.05)))
    {
        // The count-in ticks on the song's own grid: its bars lead into the song's first
        // click, the first beat (beat 0 at the earliest) at most 50 ms before the start, and
        // it lasts from its first tick to the start. Ticks that fall after the start (a click
        // offset longer than the rest of the count-in) sound over the song's opening.
        const double beat = sampleRate * 60.0 / bpm;
        const double offset = clickOffsetMs * sampleRate / 1000.0;
        const juce::int64 beats = (juce::int64) bars * beatsPerBar;
        const double lead = ((double) positionSamples - offset - sampleRate * 0.05) / beat;
        const auto target = juce::jmax ((juce::int64) 0, (juce::int64) std::ceil (lead - 1.0e-9));
        const double firstTick = offset + (double) (target - beats) * beat;

        countInTotal = juce::jmax ((juce::int64) 0, (juce::int64) ((double) positionSamples - firstTick));
        countInGridStart = (double) positionSamples - offset - (double) countInTotal;
        clickFirstBeat = target - beats;
        countInRemaining = countInTotal;
    }

    reachedEnd = false;
    previewPlaying = false;
    clickAlone = false;
    playing = true;
}

void AudioEngine::pause()
{
    stopTransport();
    waitForTransportFade();
}

void AudioEngine::stop()
{
    pause();
    seek (0.0);
}

void AudioEngine::waitForTransportFade() const
{
    // The callback fades the song and the click out over the chunk after the stop. A seek
    // right after would take their sound away first, so a running device gets that chunk;
    // callbacks driven by hand on this thread, or none, are not waited for.
    if (! transportSounding || callbackThread == juce::Thread::getCurrentThreadId())
        return;

    const auto start = juce::Time::getMillisecondCounter();

    if (start - lastCallbackMs.load() > 500)
        return;

    const auto bound = (juce::uint32) (50.0 + 2000.0 * getBusLength() / juce::jmax (1.0, sampleRate));

    while (transportSounding && juce::Time::getMillisecondCounter() - start < bound)
        juce::Thread::sleep (1);
}

void AudioEngine::togglePlay()
{
    if (! playing && countInRemaining <= 0)
        play();
    else
        pause();
}

void AudioEngine::seek (double seconds)
{
    const double bound = juce::jmax (lengthSeconds, 0.0) + (studioMode ? 3600.0 : 0.0);
    const double target = seconds < 0.0 ? 0.0 : juce::jmin (seconds, bound);

    {
        const juce::ScopedLock sl (stateLock);
        countInRemaining = 0;
        clickFirstBeat = 0;

        for (auto& voice : voices)
            seekVoice (*voice, target);

        positionSamples = (juce::int64) (target * sampleRate);
    }

    if (playing)
        return;

    // Stopped: let the read-ahead catch up, so the first block after play comes from memory;
    // the wait is one for all voices together.
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) seekWaitMs;

    for (auto& voice : voices)
    {
        const auto now = juce::Time::getMillisecondCounter();
        voice->readAhead->waitUntilBuffered (seekWaitSamples, now < deadline ? (int) (deadline - now) : 0);
    }
}

bool AudioEngine::waitForReadAhead (int numSamples, int timeoutMs)
{
    bool ready = true;
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax (0, timeoutMs);

    for (auto& voice : voices)
    {
        const auto now = juce::Time::getMillisecondCounter();
        ready = voice->readAhead->waitUntilBuffered (numSamples, now < deadline ? (int) (deadline - now) : 0) && ready;
    }

    return ready;
}

double AudioEngine::getPosition() const
{
    return sampleRate > 0.0 ? (double) positionSamples / sampleRate : 0.0;
}

//==============================================================================
float AudioEngine::getTrackLevel (int trackIndex) const
{
    float result = 0.0f;

    for (const auto& voice : voices)
        if (voice->trackIndex == trackIndex)
            result = juce::jmax (result, voice->level.load());

    return result;
}

juce::int64 AudioEngine::getReadAheadMisses() const
{
    juce::int64 total = 0;

    for (const auto& voice : voices)
        total += voice->readAhead->getMissedFrames();

    return total;
}

double AudioEngine::getReadAheadLowestLead() const
{
    double lowest = 0.0;
    bool any = false;

    for (const auto& voice : voices)
    {
        const auto lead = voice->readAhead->getLowestLead();

        if (lead == std::numeric_limits<juce::int64>::max())
            continue;

        const double seconds = (double) lead / sampleRate;
        lowest = any ? juce::jmin (lowest, seconds) : seconds;
        any = true;
    }

    return lowest;
}

float AudioEngine::getSubLevel (int trackIndex, int subIndex) const
{
    for (const auto& voice : voices)
        if (voice->trackIndex == trackIndex && voice->subIndex == subIndex)
            return voice->level;

    return 0.0f;
}

//==============================================================================
juce::StringArray AudioEngine::getActiveInputNames() const
{
    juce::StringArray result;

    if (auto* device = getRoutingDevice())
    {
        const auto names = device->getInputChannelNames();
        const auto active = device->getActiveInputChannels();

        for (int i = 0; i < names.size(); ++i)
            if (active[i])
                result.add (names[i]);
    }

    return result;
}

bool AudioEngine::hasActiveInput() const
{
    auto* device = getRoutingDevice();
    return device != nullptr && device->getActiveInputChannels().countNumberOfSetBits() > 0;
}

void AudioEngine::setRecordInputChannel (int channel)
{
    recordInputChannel = juce::jmax (0, channel);
    recordChannels = 1;
}

void AudioEngine::setRecordInput (int channel, int numChannels)
{
    recordInputChannel = juce::jmax (0, channel);
    recordChannels = numChannels < 1 ? 1 : juce::jmin (numChannels, 2);
}

void AudioEngine::setInputMonitor (bool on, float gain)
{
    inputMonitorGain = juce::jlimit (0.0f, 2.0f, gain);
    inputMonitor = on;
}

int AudioEngine::getOutputLatencySamples() const
{
    auto* device = getRoutingDevice();
    return device != nullptr ? juce::jmax (0, device->getOutputLatencyInSamples()) : 0;
}

double AudioEngine::getRoundTripLatencyMs() const
{
    auto* device = getRoutingDevice();
    const double rate = device != nullptr ? device->getCurrentSampleRate() : 0.0;

    if (rate <= 0.0)
        return 0.0;

    return (device->getOutputLatencyInSamples() + device->getInputLatencyInSamples()) * 1000.0 / rate;
}

//==============================================================================
bool AudioEngine::startRecording (const juce::File& file, bool requireInput)
{
    stopRecording();

    if (requireInput && ! hasActiveInput())
        return false;

    if (file == juce::File())
        return false;

    file.getParentDirectory().createDirectory();
    file.deleteFile();

    // Every write of the take goes through a stream that notices a full disk.
    takeWriteFailure = false;
    auto stream = std::make_unique<CheckedFileStream> (file, (size_t) recordStreamBufferBytes, takeWriteFailure);

    if (! stream->openedOk())
        return false;

    double rate;
    {
        const juce::ScopedLock sl (stateLock);
        rate = sampleRate;
    }

    const int channels = recordChannels;
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (common::createWriterFor (wav, stream.get(), rate, (unsigned int) channels, 24, {}, 0));

    if (writer == nullptr)
    {
        stream.reset();
        file.deleteFile();
        return false;
    }

    stream.release(); // the writer owns it now

    if (! recorderThread.isThreadRunning())
        recorderThread.startThread();

    recordFile = file.getFullPathName();
    recordSampleRate = rate;
    takeChannels = channels;

    auto* device = getRoutingDevice();
    recordLatencySamples = device != nullptr ? juce::jmax (0, device->getOutputLatencyInSamples()) + juce::jmax (0, device->getInputLatencyInSamples())
                                             : 0;
    recordStartSample = -1;
    recordNextSample = -1;
    recordedSamples = 0;
    droppedSamples = 0;

    auto threaded = std::make_unique<juce::AudioFormatWriter::ThreadedWriter> (writer.release(), recorderThread, recordFifoSamples);
    {
        const juce::ScopedLock rl (recorderLock);
        std::swap (recorder, threaded);
        silenceOwed = 0;
    }

    threaded.reset();
    recording = true;
    return true;
}

AudioEngine::Take AudioEngine::stopRecording()
{
    if (! recording && recorder == nullptr)
        return {};

    recording = false;

    std::unique_ptr<juce::AudioFormatWriter::ThreadedWriter> writer;
    juce::int64 owed;
    {
        const juce::ScopedLock rl (recorderLock);
        std::swap (writer, recorder);
        owed = silenceOwed;
        silenceOwed = 0;
    }

    // Input the writer could not take is made up with silence at the end of the queue, so the
    // file is as long as the time the take covered. The writer's thread drains the queue
    // meanwhile; this waits for room, never for the disk as a whole.
    bool complete = true;

    if (writer != nullptr && owed > 0 && ! takeWriteFailure.load())
    {
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) recordCatchUpTimeoutMs;
        const float* zeros[2] = { recordSilence.getReadPointer (0), recordSilence.getReadPointer (1) };

        while (owed > 0)
        {
            const int n = (int) juce::jmin (owed, (juce::int64) recordSilence.getNumSamples());

            if (writer->write (zeros, n))
            {
                owed -= n;
            }
            else if (juce::Time::getMillisecondCounter() > deadline)
            {
                complete = false;
                break;
            }
            else
            {
                juce::Thread::sleep (2);
            }
        }
    }

    writer.reset(); // flushes the queue to the file and closes it

    // Read once the queue is on the disk: the disk may fill with its last blocks, and then the
    // header's sizes were never written either.
    const bool diskFull = takeWriteFailure.load();

    Take take;
    take.file = recordFile;
    take.sampleRate = recordSampleRate;
    take.length = (double) recordedSamples / recordSampleRate;
    take.channels = takeChannels;
    take.droppedSamples = droppedSamples;

    if (recordStartSample < 0)
    {
        take.start = take.rawStart = 0.0;
        take.valid = false;
    }
    else
    {
        take.rawStart = (double) (recordStartSample - recordLatencySamples) / recordSampleRate;
        take.start = juce::jmax (take.rawStart, 0.0);
        take.valid = recordedSamples > 0 && complete;
    }

    // The disk filled up: the file keeps what reached it, as a WAV whose header says so, and
    // the take is as long as that.
    if (diskFull)
    {
        const auto repaired = repairCutShortWav (juce::File (recordFile));
        take.diskFull = true;
        take.length = repaired.ok ? (double) repaired.frames / recordSampleRate : 0.0;
        take.valid = take.valid && repaired.ok && repaired.frames > 0;
    }

    return take;
}

//==============================================================================
std::unique_ptr<GroovanaHost> AudioEngine::installDrumHost (std::unique_ptr<GroovanaHost> host)
{
    if (host != nullptr)
    {
        double rate;
        int busLength;
        {
            const juce::ScopedLock sl (stateLock);
            rate = sampleRate;
            busLength = getBusLength();
        }

        host->prepare (rate, busLength);
    }

    const juce::ScopedLock sl (stateLock);
    std::swap (drumHost, host);
    return host;
}

bool AudioEngine::loadDrumHost (const juce::File& pluginFile, juce::String& errorText, bool allowAnyInstrument)
{
    // The bundle asked for is already in the slot (and acceptable for this caller).
    if (drumHost != nullptr && drumHost->isLoaded() && juce::File (drumHost->getPluginPath()) == pluginFile && (allowAnyInstrument || drumHost->isDrumMachine()))
    {
        errorText.clear();
        return true;
    }

    double rate;
    int busLength;
    {
        const juce::ScopedLock sl (stateLock);
        rate = sampleRate;
        busLength = getBusLength();
    }

    auto host = std::make_unique<GroovanaHost>();

    if (! host->load (pluginFile.getFullPathName(), rate, busLength, errorText, allowAnyInstrument))
        return false; // whatever was loaded before stays

    midiInputs->addCallback (&host->getCollector());
    auto previous = installDrumHost (std::move (host));

    if (previous != nullptr)
        midiInputs->removeCallback (&previous->getCollector());

    previous.reset();
    refreshMidiInputs();

    midiDeviceListWatch = std::make_unique<MidiDeviceListWatch> (
        [this]
        {
            juce::StringArray identifiers;

            for (const auto& info : midiInputs->getAvailableInputs())
                identifiers.add (info.identifier);

            return identifiers;
        },
        [this]
        { refreshMidiInputs(); });

    return true;
}

void AudioEngine::unloadDrumHost()
{
    if (drumHost == nullptr)
        return;

    midiDeviceListWatch.reset();
    auto host = installDrumHost (nullptr);

    if (host != nullptr)
        midiInputs->removeCallback (&host->getCollector());

    for (const auto& identifier : enabledMidiInputs)
        midiInputs->setInputEnabled (identifier, false);

    enabledMidiInputs.clear();
    host.reset();
}

void AudioEngine::refreshMidiInputs()
{
    // The inputs feed the drum slot: with the slot empty nothing is enabled on its behalf.
    if (drumHost == nullptr)
        return;

    for (const auto& info : midiInputs->getAvailableInputs())
    {
        if (midiInputs->isInputEnabled (info.identifier))
            continue;

        midiInputs->setInputEnabled (info.identifier, true);

        // Only an input that did open counts as ours; one that failed stays the user's.
        if (midiInputs->isInputEnabled (info.identifier))
            enabledMidiInputs.addIfNotAlreadyThere (info.identifier);
    }
}

juce::Array<juce::MidiDeviceInfo> AudioEngine::getEnabledMidiInputs() const
{
    juce::Array<juce::MidiDeviceInfo> result;

    for (const auto& info : midiInputs->getAvailableInputs())
        if (midiInputs->isInputEnabled (info.identifier))
            result.add (info);

    return result;
}

void AudioEngine::setMidiInputs (std::unique_ptr<MidiInputs> inputs)
{
    unloadDrumHost();
    midiInputs = inputs != nullptr ? std::move (inputs) : MidiInputs::forDeviceManager (deviceManager);
}

//==============================================================================
bool AudioEngine::startPreview (const juce::File& file, double startSeconds, const std::vector<Region>& regions)
{
    stopPreview();

    if (file == juce::File() || ! file.existsAsFile())
        return false;

    auto reader = common::openAudioReader (formatManager, file);

    if (reader == nullptr)
        return false;

    const double fileRate = reader->sampleRate > 0.0 ? reader->sampleRate : 44100.0;
    auto source = std::make_unique<juce::AudioFormatReaderSource> (reader.release(), true);
    auto transport = std::make_unique<juce::AudioTransportSource>();
    transport->setSource (source.get(), previewReadAheadSamples, &readAheadThread, fileRate, 2);

    double rate;
    int busLength;
    {
        const juce::ScopedLock sl (stateLock);
        rate = sampleRate;
        busLength = getBusLength();
    }

    const double start = juce::jmax (0.0, startSeconds);
    transport->prepareToPlay (busLength, rate);
    transport->setPosition (start); // in the transport's own rate, once it has one
    transport->start();

    stopTransport();

    // The regions go in before the audition is switched on, so its first block never ramps
    // towards the regions of an earlier file.
    auto list = std::make_shared<const RegionList> (regions);
    releasePool.add (list);
    std::atomic_store (&previewRegions, std::shared_ptr<const RegionList> (std::move (list)));

    {
        const juce::ScopedLock sl (stateLock);
        std::swap (previewSource, source);
        std::swap (previewTransport, transport);
        appliedPreviewGain = regions.empty() ? 1.0f : regionGainAt (regions, start);
        previewPlaying = true;
    }

    return true;
}

void AudioEngine::setPreviewRegions (std::shared_ptr<const RegionList> regions)
{
    if (regions == nullptr)
        regions = std::make_shared<const RegionList>();

    releasePool.add (regions);
    std::atomic_store (&previewRegions, std::move (regions));
}

void AudioEngine::stopPreview()
{
    previewPlaying = false;

    std::unique_ptr<juce::AudioTransportSource> oldTransport;
    std::unique_ptr<juce::AudioFormatReaderSource> oldSource;
    {
        const juce::ScopedLock sl (stateLock);
        oldTransport = std::move (previewTransport);
        oldSource = std::move (previewSource);
    }

    // Detaching stops it at once; the transport's own stop would wait for a callback that no
    // longer runs it.
    if (oldTransport != nullptr)
        oldTransport->setSource (nullptr);

    oldTransport.reset();
    oldSource.reset();
}

double AudioEngine::getPreviewPosition() const
{
    const juce::ScopedLock sl (stateLock);
    return previewTransport != nullptr ? previewTransport->getCurrentPosition() : 0.0;
}

} // namespace tra
