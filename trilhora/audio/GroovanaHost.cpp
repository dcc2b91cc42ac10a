#include "trilhora/audio/GroovanaHost.h"
#include "common/platform/QueuedWindowEvents.h"
#include "common/util/AudioWriter.h"
#include "trilhora/audio/PluginCheck.h"
#include "trilhora/model/Helpers.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cmath>
#include <thread>

namespace tra
{

namespace
{
double limitBpm (double bpm)
{
    return std::isnan (bpm) ? 20.0 : juce::jlimit (20.0, 400.0, bpm);
}

bool namesExistingItem (const juce::String& path)
{
    return path.isNotEmpty() && juce::File::isAbsolutePath (path) && juce::File (path).exists();
}

constexpr const char* drumFileName = "Groovana.vst3";
} // namespace

GroovanaHost::GroovanaHost() :
    captureBuffer ((size_t) captureSlots)
{
    renderBuffer.setSize (2, blockSize);
    midiBuffer.ensureSize ((size_t) midiBufferBytes);
    collector.reset (sampleRate);
}

GroovanaHost::~GroovanaHost()
{
    *alive = false;
    unload();

    // A render that has just given the plug-in back still finishes its hand-over under this
    // lock: the host goes only once it has.
    const std::lock_guard<std::mutex> pendingLock (pendingMutex);
}

//==============================================================================
bool GroovanaHost::isDrumPlugin (const juce::PluginDescription& description)
{
    return description.manufacturerName.trim().equalsIgnoreCase ("ZELM") && description.name.trim().equalsIgnoreCase ("Groovana") && description.pluginFormatName == "VST3";
}

juce::File GroovanaHost::getDefaultDrumPluginPath()
{
    // The per-user VST3 folder first, then the system-wide ones; the per-user place is the
    // answer when the drum machine is in none of them.
    const juce::File folders[] = {
        juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".vst3"),
        juce::File ("/usr/local/lib/vst3"),
        juce::File ("/usr/lib/vst3"),
    };

    for (const auto& folder : folders)
        if (folder.getChildFile (drumFileName).exists())
            return folder.getChildFile (drumFileName);

    return folders[0].getChildFile (drumFileName);
}

juce::File GroovanaHost::findDrumPlugin (const juce::String& groovanaPathSetting)
{
    const juce::String candidates[] = {
        juce::SystemStats::getEnvironmentVariable ("TRILHORA_GROOVANA_VST3", {}),
        groovanaPathSetting,
    };

    for (const auto& candidate : candidates)
        if (namesExistingItem (candidate))
            return juce::File (candidate);

    return getDefaultDrumPluginPath();
}

//==============================================================================
bool GroovanaHost::load (const juce::String& path, double newSampleRate, int newBlockSize, juce::String& errorText, bool allowOtherInstruments)
{
    unload();
    errorText.clear();

    if (! namesExistingItem (path))
    {
        errorText = allowOtherInstruments ? utf8 (u8"O instrumento não foi encontrado: ") + path
                                          : utf8 (u8"O Groovana não está instalado neste computador.");
        return false;
    }

    // Even the scan below runs the module's code in this process: a bundle that crashes or
    // hangs there, or whose instrument cannot be made, is found out in a child first.
    const auto verdict = plugincheck::check (path);

    if (verdict == plugincheck::Verdict::crashed || verdict == plugincheck::Verdict::failed)
    {
        errorText = plugincheck::failedText();
        return false;
    }

    // JUCE is handed only a module that loads and gives a factory; any other bundle is one
    // that cannot be opened, like a bundle that lists nothing.
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;

    if (plugincheck::moduleGivesFactory (path))
        format.findAllTypesForFile (types, path);

    const juce::PluginDescription* chosen = nullptr;

    for (auto* type : types)
        if (isDrumPlugin (*type))
        {
            chosen = type;
            break;
        }

    if (chosen == nullptr && allowOtherInstruments)
        for (auto* type : types)
            if (type->isInstrument)
            {
                chosen = type;
                break;
            }

    if (chosen == nullptr)
    {
        const auto fileName = juce::File (path).getFileName();

        if (allowOtherInstruments)
            errorText = ! types.isEmpty()
                            ? utf8 (u8"Este plugin não é um instrumento (VSTi). Escolha um instrumento, como o Kontakt.")
                            : utf8 (u8"Não foi possível abrir o plugin (") + fileName + ").";
        else
            errorText = ! types.isEmpty()
                            ? utf8 (u8"Este plugin não é o Groovana. O TRILHORA só abre o Groovana.")
                            : utf8 (u8"Não foi possível abrir o arquivo do Groovana (") + fileName + ").";

        return false;
    }

    const auto chosenIsDrum = isDrumPlugin (*chosen);
    const auto rate = newSampleRate > 0.0 ? newSampleRate : 48000.0;
    const auto size = juce::jmax (64, newBlockSize);

    juce::String formatError;
    auto instance = format.createInstanceFromDescription (*chosen, rate, size, formatError);

    if (instance == nullptr)
    {
        errorText = (chosenIsDrum ? utf8 (u8"O Groovana não abriu: ") : chosen->name + utf8 (u8" não abriu: ")) + formatError;
        return false;
    }

    drumMachine = chosenIsDrum;
    pluginName = chosen->name;
    pluginPath = path;
    sampleRate = rate;
    blockSize = size;

    instance->enableAllBuses();
    instance->setPlayHead (this);
    plugin = std::move (instance);
    prepare (sampleRate, blockSize);
    return true;
}

void GroovanaHost::unload()
{
    // A render in progress keeps the plug-in until it has finished.
    const std::lock_guard<std::mutex> renderLock (renderMutex);

    {
        const juce::ScopedLock sl (editorLock);
        editorEvents.reset();
        editor.reset();
    }

    if (plugin != nullptr)
    {
        plugin->releaseResources();
        plugin.reset();
    }

    drumMachine = true;
    pluginName.clear();
    pluginPath.clear();
    wasPlaying = false;
    expectedTime = 0.0;
}

void GroovanaHost::prepare (double newSampleRate, int newBlockSize)
{
    const std::lock_guard<std::mutex> pendingLock (pendingMutex);

    if (renderMutex.try_lock())
    {
        pendingPrepare.due = false;
        prepareNow (newSampleRate, newBlockSize);
        renderMutex.unlock();
    }
    else
    {
        // An offline render owns the plug-in: it applies these values when it ends.
        pendingPrepare = { true, newSampleRate, newBlockSize };
    }
}

void GroovanaHost::prepareNow (double newSampleRate, int newBlockSize)
{
    if (plugin == nullptr)
        return;

    sampleRate = newSampleRate > 0.0 ? newSampleRate : 48000.0;
    blockSize = juce::jmax (64, newBlockSize);

    const auto channels = juce::jmax (2, plugin->getTotalNumInputChannels(), plugin->getTotalNumOutputChannels());

    if (renderBuffer.getNumSamples() != blockSize || renderBuffer.getNumChannels() != channels)
        renderBuffer.setSize (channels, blockSize);

    midiBuffer.ensureSize ((size_t) midiBufferBytes);

    // Prepare first: a hosted VST3 skips the prepare when it already believes it runs at
    // this rate and size.
    plugin->prepareToPlay (sampleRate, blockSize);
    plugin->setRateAndBufferSizeDetails (sampleRate, blockSize);
    collector.reset (sampleRate);
}

void GroovanaHost::releaseResources()
{
    if (plugin != nullptr)
        plugin->releaseResources();
}

juce::AudioProcessorEditor* GroovanaHost::getOrCreateEditor()
{
    const juce::ScopedLock sl (editorLock);

    if (plugin == nullptr)
        return nullptr;

    if (editor == nullptr && plugin->hasEditor())
    {
        editor.reset (plugin->createEditorIfNeeded());

        // The editor's window shows once the window system's events about it have been
        // handled, also those that Xlib has queued unseen.
        if (editor != nullptr)
            editorEvents = std::make_unique<common::QueuedWindowEventsWatch>();
    }

    return editor.get();
}

//==============================================================================
void GroovanaHost::processBlock (float* left, float* right, int numSamples, const Transport& transportNow)
{
    if (plugin == nullptr || numSamples <= 0)
        return;

    inProcessBlock = true;

    if (renderingOffline)
    {
        inProcessBlock = false;
        return;
    }

    transport = transportNow;
    const auto current = patternEnabled ? std::atomic_load (&pattern) : Pattern();

    bool allNotesOff = false;

    if (! drumMachine)
    {
        const auto jumped = transport.playing && wasPlaying && std::abs (transport.timeSeconds - expectedTime) > 0.05;
        const auto stopped = wasPlaying && ! transport.playing;
        allNotesOff = jumped || stopped;
        wasPlaying = transport.playing;
        expectedTime = numSamples / sampleRate + transport.timeSeconds;
    }

    const auto chunkSize = renderBuffer.getNumSamples();

    for (int done = 0; done < numSamples;)
    {
        const auto m = juce::jmin (chunkSize, numSamples - done);

        renderBuffer.clear (0, m);
        midiBuffer.clear();

        int injected = 0;

        if (done == 0 && allNotesOff)
        {
            for (int channel = 1; channel <= 16; ++channel)
            {
                midiBuffer.addEvent (juce::MidiMessage::controllerEvent (channel, 64, 0), 0);
                midiBuffer.addEvent (juce::MidiMessage::controllerEvent (channel, 123, 0), 0);
            }

            injected = 32;
        }

        collector.removeNextBlockOfMessages (midiBuffer, m);

        int skipped = 0;
        int liveNoteOns = 0;

        for (const auto metadata : midiBuffer)
        {
            if (skipped < injected)
            {
                ++skipped;
                continue;
            }

            const auto message = metadata.getMessage();

            if (message.isNoteOn())
                ++liveNoteOns;

            if (capturing && transport.playing && drums::isChannelVoiceEvent (message))
            {
                const auto time = (metadata.samplePosition - captureLatencySamples.load()) / sampleRate + transport.timeSeconds;
                const auto scope = captureFifo.write (1);

                if (scope.blockSize1 > 0)
                    captureBuffer[(size_t) scope.startIndex1] = drums::makeEvent (message, time);
            }
        }

        midiNotesReceived += liveNoteOns;

        schedulePattern (m, current.get());

        juce::AudioBuffer<float> chunk (renderBuffer.getArrayOfWritePointers(), renderBuffer.getNumChannels(), m);
        plugin->processBlock (chunk, midiBuffer);

        juce::FloatVectorOperations::add (left + done, renderBuffer.getReadPointer (0), m);
        juce::FloatVectorOperations::add (right + done, renderBuffer.getReadPointer (1), m);

        if (transport.playing)
        {
            transport.timeSeconds += m / sampleRate;
            transport.timeSamples += m;
        }

        done += m;
    }

    inProcessBlock = false;
}

void GroovanaHost::schedulePattern (int numSamples, const std::vector<drums::Event>* events)
{
    if (! transport.playing || events == nullptr)
        return;

    // Every event belongs to exactly one song sample, so that consecutive blocks (and the
    // chunks of one block) take each event once: the window is a range of whole samples,
    // and an event's sample comes from its own time alone, never from where a block starts.
    const auto secondsPerBeat = 60.0 / limitBpm (transport.bpm);
    const auto first = transport.timeSamples;
    const auto end = first + numSamples;

    auto sampleOf = [&] (double beat)
    {
        // A hair of tolerance so that rounding in the beat arithmetic never moves an event
        // that falls on a sample to the one before it.
        return (juce::int64) std::floor ((beat * secondsPerBeat + transport.offsetSeconds) * sampleRate + 1.0e-6);
    };

    auto it = std::partition_point (events->begin(), events->end(), [&] (const drums::Event& e)
                                    { return sampleOf (e.time) < first; });

    for (; it != events->end(); ++it)
    {
        const auto at = sampleOf (it->time);

        if (at >= end)
            break;

        if (it->size <= 0)
            continue;

        midiBuffer.addEvent (it->data.data(), juce::jmin (3, it->size), (int) (at - first));

        if (it->isNoteOn())
            ++patternNotesSent;
    }
}

juce::Optional<juce::AudioPlayHead::PositionInfo> GroovanaHost::getPosition() const
{
    return makePositionInfo (transport);
}

juce::AudioPlayHead::PositionInfo GroovanaHost::makePositionInfo (const Transport& t)
{
    const auto bpm = limitBpm (t.bpm);
    const auto numerator = juce::jlimit (1, 32, t.beatsPerBar);
    const auto ppq = (t.timeSeconds - t.offsetSeconds) * bpm / 60.0;
    const auto bars = (juce::int64) std::floor (ppq / numerator);

    PositionInfo info;
    info.setBpm (bpm);
    info.setTimeSignature (TimeSignature { numerator, juce::jlimit (1, 32, t.beatUnit) });
    info.setTimeInSeconds (t.timeSeconds);
    info.setTimeInSamples (t.timeSamples);
    info.setPpqPosition (ppq);
    info.setBarCount (bars);
    info.setPpqPositionOfLastBarStart ((double) (numerator * bars));
    info.setIsPlaying (t.playing);
    return info;
}

//==============================================================================
void GroovanaHost::setPattern (Pattern newPattern)
{
    auto old = std::atomic_exchange (&pattern, std::move (newPattern));

    // The audio thread may still hold the old list for the rest of its block: it is kept here
    // and freed on this thread once nobody else uses it.
    if (old != nullptr)
        retiredPatterns.push_back (std::move (old));

    retiredPatterns.erase (std::remove_if (retiredPatterns.begin(), retiredPatterns.end(), [] (const Pattern& p)
                                           { return p.use_count() == 1; }),
                           retiredPatterns.end());
}

GroovanaHost::Pattern GroovanaHost::getPattern() const
{
    return std::atomic_load (&pattern);
}

void GroovanaHost::startMidiRecording (int latencySamples)
{
    capturing = false;
    captureFifo.reset();
    captureLatencySamples = juce::jmax (0, latencySamples);
    capturing = true;
}

bool GroovanaHost::stopMidiRecording()
{
    return capturing.exchange (false);
}

void GroovanaHost::takeRecordedEvents (std::vector<drums::Event>& out)
{
    const auto ready = captureFifo.getNumReady();
    const auto scope = captureFifo.read (ready);

    for (int i = 0; i < scope.blockSize1; ++i)
        out.push_back (captureBuffer[(size_t) (scope.startIndex1 + i)]);

    for (int i = 0; i < scope.blockSize2; ++i)
        out.push_back (captureBuffer[(size_t) (scope.startIndex2 + i)]);
}

//==============================================================================
juce::String GroovanaHost::getPluginStateText() const
{
    if (plugin == nullptr)
        return {};

    juce::MemoryBlock state;
    plugin->getStateInformation (state);
    return state.toBase64Encoding();
}

void GroovanaHost::setPluginStateText (const juce::String& text)
{
    if (plugin == nullptr || text.isEmpty())
        return;

    juce::MemoryBlock state;

    if (state.fromBase64Encoding (text) && state.getSize() > 0)
        plugin->setStateInformation (state.getData(), (int) state.getSize());
}

//==============================================================================
float GroovanaHost::renderToWav (const std::vector<drums::Event>& events, const Transport& transportNow, double lengthSeconds, const juce::File& file, Progress progress)
{
    std::unique_lock<std::mutex> renderLock (renderMutex);

    if (plugin == nullptr || ! (lengthSeconds > 0.0))
        return -1.0f;

    renderingOffline = true;

    while (inProcessBlock)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));

    const auto peak = renderOffline (events, transportNow, lengthSeconds, file, progress);

    plugin->reset();
    plugin->setNonRealtime (false);
    collector.reset (sampleRate);

    const std::lock_guard<std::mutex> pendingLock (pendingMutex);
    renderLock.unlock();

    if (! pendingPrepare.due)
    {
        renderingOffline = false;
        return peak;
    }

    // A device restart came during the render. The plug-in prepares on the message thread
    // (VST3 wants it there); the live path stays silent until it has.
    const auto flag = alive;

    if (! juce::MessageManager::callAsync ([this, flag]
                                           { if (*flag) handOverAfterRender(); }))
    {
        pendingPrepare.due = false;
        prepareNow (pendingPrepare.sampleRate, pendingPrepare.blockSize);
        renderingOffline = false;
    }

    return peak;
}

void GroovanaHost::handOverAfterRender()
{
    const std::lock_guard<std::mutex> pendingLock (pendingMutex);

    if (! renderMutex.try_lock())
        return; // a newer render hands the plug-in back when it ends

    if (pendingPrepare.due)
    {
        pendingPrepare.due = false;
        prepareNow (pendingPrepare.sampleRate, pendingPrepare.blockSize);
    }

    renderingOffline = false;
    renderMutex.unlock();
}

float GroovanaHost::renderOffline (const std::vector<drums::Event>& events, const Transport& transportNow, double lengthSeconds, const juce::File& file, const Progress& progress)
{
    if (! file.getParentDirectory().createDirectory())
        return -1.0f;

    file.deleteFile();

    // Written next to the target and moved into place only when complete, so neither a failed
    // write nor a cancel leaves a partial file under the target's name.
    juce::TemporaryFile temp (file);
    auto stream = std::make_unique<juce::FileOutputStream> (temp.getFile(), 32768);

    if (! stream->openedOk())
        return -1.0f;

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (common::createWriterFor (wav, stream.get(), sampleRate, 2, 24, {}, 0));

    if (writer == nullptr)
        return -1.0f;

    auto* rawStream = stream.release(); // the writer owns it now

    plugin->setNonRealtime (true);
    plugin->reset();

    const auto total = (juce::int64) std::ceil (lengthSeconds * sampleRate);
    const auto step = juce::jmin (renderBuffer.getNumSamples(), renderStep);

    transport = transportNow;
    transport.playing = true;

    float peak = 0.0f;

    for (juce::int64 p = 0; p < total; p += step)
    {
        transport.timeSeconds = (double) p / sampleRate;
        transport.timeSamples = p;
        const auto m = (int) juce::jmin ((juce::int64) step, total - p);

        renderBuffer.clear();
        midiBuffer.clear();
        schedulePattern (m, &events);

        juce::AudioBuffer<float> chunk (renderBuffer.getArrayOfWritePointers(), renderBuffer.getNumChannels(), m);
        plugin->processBlock (chunk, midiBuffer);

        for (int ch = 0; ch < renderBuffer.getNumChannels(); ++ch)
            peak = juce::jmax (peak, renderBuffer.getMagnitude (ch, 0, m));

        if (! writer->writeFromFloatArrays (renderBuffer.getArrayOfReadPointers(), 2, m))
            return -1.0f;

        if (progress != nullptr && (p / step) % 64 == 0 && ! progress ((double) p / (double) total))
            return -1.0f;
    }

    // Closing writes the header; a stream that failed on the way makes the file unusable.
    const auto streamOk = rawStream->getStatus().wasOk();
    rawStream->flush();
    const auto flushedOk = rawStream->getStatus().wasOk() && streamOk;
    writer.reset();

    if (! flushedOk || temp.getFile().getSize() < total * 6 || ! temp.overwriteTargetFileWithTemporary())
        return -1.0f;

    return peak;
}

} // namespace tra
