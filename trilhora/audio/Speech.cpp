#include "trilhora/audio/Speech.h"
#include "common/util/AudioWriter.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <espeak-ng/espeak_ng.h>
#include <espeak-ng/speak_lib.h>

#include <mutex>
#include <vector>

namespace tra
{

namespace
{
constexpr int clipRate = 22050;

/** espeak-ng keeps global state: one caller at a time. */
std::mutex& speechMutex()
{
    static std::mutex m;
    return m;
}

std::vector<short>* currentSamples = nullptr;

int collectSamples (short* wav, int numSamples, espeak_EVENT*)
{
    if (wav != nullptr && numSamples > 0 && currentSamples != nullptr)
        currentSamples->insert (currentSamples->end(), wav, wav + numSamples);

    return 0; // keep going
}

int engineRate = 0;

/** Initialises espeak-ng on first use. A start that failed (its data missing, say) is tried
    again at the next call, that is the next time a text is needed, so cues come back once the
    data is installed without a restart; a start that succeeded is kept for the process. */
bool ensureInitialised()
{
    static bool ok = false;

    if (ok)
        return true;

    espeak_ng_InitializePath (nullptr);
    espeak_ng_ERROR_CONTEXT context = nullptr;
    const auto status = espeak_ng_Initialize (&context);
    espeak_ng_ClearErrorContext (&context);

    if (status == ENS_OK && espeak_ng_InitializeOutput (ENOUTPUT_MODE_SYNCHRONOUS, 0, nullptr) == ENS_OK)
    {
        espeak_SetSynthCallback (collectSamples);
        engineRate = espeak_ng_GetSampleRate();
        ok = engineRate > 0;
    }

    return ok;
}

std::optional<juce::String> findVoiceLocked()
{
    if (! ensureInitialised())
        return std::nullopt;

    const espeak_VOICE** voices = espeak_ListVoices (nullptr);

    if (voices == nullptr)
        return std::nullopt;

    // Brazilian Portuguese first, then European; voices that need an outside synthesiser
    // (mbrola, "mb/…") are left out.
    for (const char* language : { "pt-br", "pt" })
    {
        for (auto v = voices; *v != nullptr; ++v)
        {
            const auto* voice = *v;

            if (voice->identifier == nullptr || juce::String (voice->identifier).startsWith ("mb/"))
                continue;

            // languages: a priority byte, then a NUL-terminated name, repeated; ends with 0.
            for (const char* p = voice->languages; p != nullptr && *p != 0; p += std::strlen (p + 1) + 2)
                if (juce::String (p + 1).equalsIgnoreCase (language))
                    return juce::String (voice->identifier);
        }
    }

    return std::nullopt;
}
} // namespace

std::optional<juce::String> findPortugueseVoice()
{
    std::lock_guard<std::mutex> lock (speechMutex());
    return findVoiceLocked();
}

bool isSpeechAvailable()
{
    return findPortugueseVoice().has_value();
}

bool speakToWavFile (const juce::String& text, const juce::File& file)
{
    std::vector<short> samples;
    int rate = 0;

    {
        std::lock_guard<std::mutex> lock (speechMutex());

        if (! ensureInitialised())
            return false;

        if (auto voice = findVoiceLocked())
            espeak_SetVoiceByName (voice->toRawUTF8());

        espeak_SetParameter (espeakRATE, 175, 0);
        espeak_SetParameter (espeakVOLUME, 100, 0);

        currentSamples = &samples;
        const auto utf8 = text.toStdString();
        const auto status = espeak_Synth (utf8.c_str(), utf8.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, nullptr);
        espeak_Synchronize();
        currentSamples = nullptr;
        rate = engineRate;

        if (status != EE_OK)
            return false;
    }

    if (samples.empty())
        return false;

    juce::AudioBuffer<float> buffer (1, (int) samples.size());

    for (size_t i = 0; i < samples.size(); ++i)
        buffer.setSample (0, (int) i, (float) samples[i] / 32768.0f);

    if (rate != clipRate)
    {
        const int outLength = (int) ((double) samples.size() * clipRate / rate) + 1;
        juce::AudioBuffer<float> resampled (1, outLength);
        std::vector<float> padded ((size_t) buffer.getNumSamples() + 16, 0.0f);
        std::copy (buffer.getReadPointer (0), buffer.getReadPointer (0) + buffer.getNumSamples(), padded.begin());
        juce::LagrangeInterpolator interpolator;
        interpolator.process ((double) rate / clipRate, padded.data(), resampled.getWritePointer (0), outLength);
        buffer = std::move (resampled);
    }

    // Written under a temporary name and moved into place only when complete, so a failed
    // or cut-short synthesis never sits in the clip cache as a good clip.
    file.getParentDirectory().createDirectory();
    juce::TemporaryFile temp (file);

    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            common::createWriterFor (wav, new juce::FileOutputStream (temp.getFile()), clipRate, 1, 16, {}, 0));

        if (writer == nullptr || ! writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples()))
            return false;
    }

    if (temp.getFile().getSize() <= 1000)
        return false;

    return temp.overwriteTargetFileWithTemporary();
}

} // namespace tra
