#include "groovana/plugin/GroovanaProcessor.h"

#include "common/input/SavedFiles.h"
#include "common/platform/JackClientName.h"
#include "common/platform/JackMessages.h"

#include "groovana/editor/MainComponent.h"
#include "groovana/engine/AudioFolder.h"
#include "groovana/engine/FactoryPresets.h"
#include "groovana/engine/PresetState.h"

namespace groovana
{

std::atomic<int> GroovanaProcessor::liveProcessors { 0 };

GroovanaProcessor::GroovanaProcessor() :
    juce::AudioProcessor (BusesProperties().withOutput ("Saida", juce::AudioChannelSet::stereo(), true))
{
    // A host may build its plug-ins on a thread of its own while the framework's message thread
    // (on Linux a thread inside the plug-in, until the host lends it a run loop) delivers the kit
    // thread's results to the session this constructor is filling. The building holds that
    // thread, as the framework's wrapper does when the host lets an instance go, so the two never
    // touch the session at once.
    const juce::MessageManagerLock messageThreadHeld;

    ++liveProcessors;
    webService = WebService::getShared(); // the first one asks for the version

    // The standalone program opens its own device: patchbays show it as "Groovana", and JACK's
    // complaints when no server runs go to its log.
    if (isStandalone())
    {
        common::setJackClientName ("Groovana");
        common::sendJackMessagesTo (configFolder().getChildFile ("groovana.log"));
    }

    applyMachineSettings (readMachineSettings());

    prepareAudioFolder();
    installFactoryPresets();

    loopSession.onLoopChanged = [this] (const juce::String& id)
    { session.setRhythmName (id); };
    session.onRhythmApplied = [this] (const juce::String& id)
    {
        if (id.isEmpty() || id != loopSession.loopFilePath())
            loopSession.loadLoop (id);
    };

    PresetState state;
    if (isStandalone() && ! readPresetFile (lastSessionFile(), state)) // missing or unreadable: the defaults
        keepDamagedLastSessionAside();

    session.applyState (state, true);

    if (isStandalone())
        session.onStateChanged = [this]
        { saveCountdown = saveDelayTicks; };

    startTimer (timerIntervalMs);
}

GroovanaProcessor::~GroovanaProcessor()
{
    alive->store (false);
    stopTimer();

    if (isStandalone())
        writeLastSession();

    session.onStateChanged = nullptr;
    juce::MidiBuffer().swapWith (outMidi);
    --liveProcessors;
}

//==============================================================================
void GroovanaProcessor::prepareToPlay (double newSampleRate, int maximumBlockSize)
{
    engine.prepare (newSampleRate, maximumBlockSize);
    outMidi.ensureSize (outMidiBytes);
}

void GroovanaProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const juce::ScopedNoDenormals noDenormals;

    double bpm = 0.0, ppq = 0.0, quarterNotesPerBar = 0.0;
    bool playing = false, looping = false;

    if (auto* head = getPlayHead())
    {
        if (const auto position = head->getPosition())
        {
            if (const auto tempo = position->getBpm())
                bpm = *tempo;

            if (const auto ppqPosition = position->getPpqPosition())
                ppq = *ppqPosition;

            if (const auto meter = position->getTimeSignature())
                quarterNotesPerBar = meter->numerator * 4.0 / juce::jmax (1, meter->denominator);

            playing = position->getIsPlaying();
            looping = position->getIsLooping();
        }
    }

    followHostTransport (playing, ppq, bpm, looping, buffer.getNumSamples());

    engine.hostBpm.store (bpm);
    engine.hostPpq.store (ppq);
    engine.hostQuarterNotesPerBar.store (quarterNotesPerBar);
    engine.hostPlaying.store (playing);

    engine.render (buffer, midi, outMidi);

    // The host gets the engine's output; the next block's output starts from the input's storage.
    midi.swapWith (outMidi);
}

void GroovanaProcessor::followHostTransport (bool playing, double ppq, double bpm, bool looping, int numSamples) noexcept
{
    // A loop started along with the host's song (by a loop button in its drum part) stops with
    // the song, and when the song jumps it would no longer fall on the song's beats: it stops
    // there too and waits for the part's next loop button. A loop recording goes on, and so
    // does a loop started while the host stands still, until the host has played and stopped.
    // A host's own cycle (looping) is not a jump.
    constexpr double jumpBeats = 1.0e-3;
    const bool stopped = hostWasPlaying && ! playing;
    const bool jumped = hostWasPlaying && playing && ! looping && std::abs (ppq - expectedHostPpq) > jumpBeats;

    if ((stopped || jumped) && ! engine.recording.load())
        engine.postStop();

    hostWasPlaying = playing;
    const double rate = engine.getSampleRate();
    expectedHostPpq = ppq + (bpm > 0.0 && rate > 0.0 ? numSamples * bpm / (60.0 * rate) : 0.0);
}

juce::AudioProcessorEditor* GroovanaProcessor::createEditor()
{
    return new MainComponent (*this);
}

bool GroovanaProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();
    return output == juce::AudioChannelSet::stereo() || output == juce::AudioChannelSet::mono();
}

//==============================================================================
void GroovanaProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const auto text = session.getCachedState(); // read under the Session's state lock
    destData.replaceAll (text.toRawUTF8(), text.getNumBytesAsUTF8());
}

void GroovanaProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    juce::String text;
    if (data != nullptr && sizeInBytes > 0)
        text = juce::String::fromUTF8 (static_cast<const char*> (data), sizeInBytes);

    PresetState state;
    if (! presetFromJson (text, state))
        return; // foreign, damaged or empty: keep the current state

    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();

    if (messageManager != nullptr && messageManager->currentThreadHasLockedMessageManager())
    {
        session.applyState (state, true);
        return;
    }

    juce::MessageManager::callAsync ([this, state, flag = alive]
                                     {
        if (flag->load())
            session.applyState (state, true); });
}

void GroovanaProcessor::timerCallback()
{
    engine.freeRetired();

    if (saveCountdown > 0 && --saveCountdown == 0)
        writeLastSession();
}

void GroovanaProcessor::keepDamagedLastSessionAside()
{
    // A file that is there but is no session (a save cut short, a damaged disk) may still hold
    // the user's pad set-up: a copy of it stays beside it before anything is written over it.
    const auto file = lastSessionFile();

    if (! file.existsAsFile() || file.getSize() == 0)
        return;

    lastSessionDamaged = true;
    keptAsideLastSession = common::keepCopyAside (file);
}

void GroovanaProcessor::writeLastSession()
{
    const auto file = lastSessionFile();

    // A damaged file that could not be kept aside is never written over.
    if (lastSessionDamaged && keptAsideLastSession == juce::File() && file.exists())
    {
        keptAsideLastSession = common::keepCopyAside (file);

        if (keptAsideLastSession == juce::File())
            return;
    }

    writePresetFile (session.snapshotState(), file);
}

//==============================================================================
void GroovanaProcessor::saveMachineSettings()
{
    MachineSettings settings;

    if (const auto folder = configuredAudioFolder(); folder.isNotEmpty())
        settings.audiosFolder = folder;

    if (const auto folder = presetsFolderOverride(); folder.isNotEmpty())
        settings.presetsFolder = folder;

    auto& pedal = settings.hiHatPedal;
    pedal.enabled = engine.pedalEnabled.load();
    pedal.source = engine.pedalSource.load();
    pedal.number = engine.pedalNumber.load();
    pedal.invert = engine.pedalInvert.load();
    pedal.threshold = engine.pedalThreshold.load();
    pedal.somAoFechar = engine.pedalCloseSound.load();
    pedal.pisadaRapidaMs = engine.pedalFastMs.load();

    for (size_t b = 0; b < (size_t) MachineSettings::numLoopButtons; ++b)
    {
        settings.loopButtonNotes[b] = engine.loopButtonNotes[b].load();
        settings.loopButtonCcs[b] = engine.loopButtonCcs[b].load();
    }

    settings.seguirTempoDoHost = engine.followHostTempo.load();
    writeMachineSettings (settings);
}

void GroovanaProcessor::applyMachineSettings (const MachineSettings& settings)
{
    if (juce::File::isAbsolutePath (settings.audiosFolder))
        setConfiguredAudioFolder (settings.audiosFolder);

    if (juce::File::isAbsolutePath (settings.presetsFolder))
        setPresetsFolderOverride (settings.presetsFolder);

    const auto& pedal = settings.hiHatPedal;
    engine.pedalEnabled.store (pedal.enabled);
    engine.pedalSource.store (pedal.source);
    engine.pedalNumber.store (pedal.number);
    engine.pedalInvert.store (pedal.invert);
    engine.pedalThreshold.store (pedal.threshold);
    engine.pedalCloseSound.store (pedal.somAoFechar);
    engine.pedalFastMs.store (pedal.pisadaRapidaMs);

    for (size_t b = 0; b < (size_t) MachineSettings::numLoopButtons; ++b)
    {
        engine.loopButtonNotes[b].store (settings.loopButtonNotes[b]);
        engine.loopButtonCcs[b].store (settings.loopButtonCcs[b]);
    }

    engine.followHostTempo.store (settings.seguirTempoDoHost);
}

} // namespace groovana
