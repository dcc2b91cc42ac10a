#include "trilhora/audio/TakeFiles.h"
#include "common/input/AudioReaders.h"

#include "trilhora/model/Library.h"

#include <cfenv>

namespace tra
{

namespace
{
    /** Nearest sample position, halves to the even neighbour. */
    juce::int64 nearestSample (double x)
    {
        return (juce::int64) std::nearbyint (x);
    }

    int clampToLength (juce::int64 x, juce::int64 lo, juce::int64 hi)
    {
        return (int) juce::jlimit (lo, hi, x);
    }

    int rampLength (double sampleRate, int length)
    {
        return juce::jmax (1, juce::jmin ((int) (sampleRate * 0.005), length / 2));
    }

    float rampWeight (int k, int length, int ramp)
    {
        if (k < ramp)
            return (float) k / (float) ramp;

        if (k < length - ramp)
            return 1.0f;

        return (float) (length - k) / (float) ramp;
    }

    /** A legal file name that cannot name the folder itself or its parent. */
    juce::String safeFolderName (const juce::String& text)
    {
        auto name = juce::File::createLegalFileName (text);

        if (name.isEmpty() || name.containsOnly ("."))
            return "_";

        return name;
    }
} // namespace

juce::StringArray audioEditCaptions()
{
    return { juce::String::fromUTF8 (u8"Silenciar"),
             juce::String::fromUTF8 (u8"Manter só a seleção"),
             "Fade in",
             "Fade out",
             "Volume...",
             "Normalizar",
             "Mover...",
             "Duplicar no cursor" };
}

juce::File recordingsFolder (const juce::String& songId)
{
    return getVsFolder().getChildFile (juce::String::fromUTF8 (u8"Gravações")).getChildFile (safeFolderName (songId));
}

bool isInRecordingsFolder (const juce::String& path)
{
    if (path.isEmpty() || ! juce::File::isAbsolutePath (path))
        return false;

    return juce::File (path).getParentDirectory().getParentDirectory().getFileName() == juce::String::fromUTF8 (u8"Gravações");
}

juce::File nextTakeFileName (const juce::File& folder, const juce::String& name)
{
    auto base = juce::File::createLegalFileName (name.trim()).replaceCharacter (' ', '-');

    // A base of dots only would read as the folder or its parent next to "-v1.wav"; keep it a plain name.
    if (base.isEmpty() || base.containsOnly ("."))
        base = "gravacao";

    for (int k = 1; k <= 99999; ++k)
    {
        auto candidate = folder.getChildFile (base + "-v" + juce::String (k) + ".wav");

        if (! candidate.exists())
            return candidate;
    }

    return folder.getNonexistentChildFile (base, ".wav", true);
}

bool isGeneratedFile (const Sub& sub)
{
    const auto name = juce::File (sub.file).getFileName();
    return name.startsWith ("GROOVANA-GERADA-v") || name.contains ("-GERADA-v");
}

juce::String recordedFileLabel (const juce::String& path)
{
    const auto base = juce::File (path).getFileNameWithoutExtension();
    const int v = base.lastIndexOf ("-v");
    const auto version = v >= 0 ? base.substring (v + 2) : base;

    if (version.isNotEmpty() && version.containsOnly ("0123456789"))
        return juce::String::fromUTF8 (u8"Gravado no TRILHORA (versão ") + version + ")";

    return "Gravado no TRILHORA";
}

std::vector<InputChoice> buildInputChoices (const juce::StringArray& inputNames)
{
    std::vector<InputChoice> choices;

    for (int i = 0; i < inputNames.size(); ++i)
        choices.push_back ({ inputNames[i] + "  (mono)", i, 1 });

    for (int i = 0; i + 1 < inputNames.size(); i += 2)
        choices.push_back ({ inputNames[i] + " + " + inputNames[i + 1] + juce::String::fromUTF8 (u8"  (estéreo)"), i, 2 });

    return choices;
}

PeakList computeFilePeaks (juce::AudioFormatManager& formats,
                           const juce::File& file,
                           double& durationOut,
                           const std::function<bool()>& shouldCancel)
{
    durationOut = 0.0;
    auto reader = common::openAudioReader (formats, file);

    if (reader == nullptr || reader->sampleRate <= 0.0 || reader->lengthInSamples <= 0)
        return nullptr;

    const auto length = reader->lengthInSamples;
    durationOut = (double) length / reader->sampleRate;

    const int perPoint = juce::jmax (1, (int) (reader->sampleRate / 200.0));
    const auto points = (size_t) ((length + perPoint - 1) / perPoint);
    auto peaks = std::make_shared<std::vector<float>> (points, 0.0f);

    const int channels = juce::jlimit (1, 2, (int) reader->numChannels);
    const int blockSamples = 256 * perPoint;
    juce::AudioBuffer<float> block (channels, blockSamples);

    for (juce::int64 pos = 0; pos < length; pos += blockSamples)
    {
        if (shouldCancel && shouldCancel())
            return nullptr;

        const int n = (int) juce::jmin ((juce::int64) blockSamples, length - pos);
        block.clear();
        reader->read (&block, 0, n, pos, true, channels > 1);

        for (int i = 0; i < n; i += perPoint)
        {
            const int count = juce::jmin (perPoint, n - i);
            float peak = 0.0f;

            for (int c = 0; c < channels; ++c)
                peak = juce::jmax (peak, block.getMagnitude (c, i, count));

            (*peaks)[(size_t) ((pos + i) / perPoint)] = juce::jmin (1.0f, peak);
        }
    }

    return peaks;
}

void applyGainWithRamps (juce::AudioBuffer<float>& buffer, int from, int to, float gain, double sampleRate)
{
    const int length = to - from;

    if (length < 1)
        return;

    const int ramp = rampLength (sampleRate, length);

    for (int c = 0; c < buffer.getNumChannels(); ++c)
    {
        auto* data = buffer.getWritePointer (c, from);

        for (int k = 0; k < length; ++k)
            data[k] *= 1.0f + (gain - 1.0f) * rampWeight (k, length, ramp);
    }
}

void copyWithCrossfade (juce::AudioBuffer<float>& destination,
                        int destStart,
                        const juce::AudioBuffer<float>& source,
                        int sourceStart,
                        int count,
                        double sampleRate)
{
    if (count < 1 || source.getNumChannels() < 1)
        return;

    jassert (destination.getNumSamples() >= destStart + count);
    const int ramp = rampLength (sampleRate, count);

    for (int c = 0; c < destination.getNumChannels(); ++c)
    {
        auto* dest = destination.getWritePointer (c, destStart);
        const auto* src = source.getReadPointer (juce::jmin (c, source.getNumChannels() - 1), sourceStart);

        for (int j = 0; j < count; ++j)
        {
            const float w = rampWeight (j, count, ramp);
            dest[j] = (1.0f - w) * dest[j] + w * src[j];
        }
    }
}

juce::String applyEditToFile (juce::AudioFormatManager& formats,
                              const juce::File& source,
                              const AudioEdit& edit,
                              const juce::File& destination)
{
    double rate = 48000.0;
    auto buffer = readAudioFileToBuffer (formats, source, rate);

    if (buffer == nullptr)
        return {};

    const int length = buffer->getNumSamples();
    const bool hasSelection = edit.start < edit.end;
    int b = 0, a = length;

    if (hasSelection)
    {
        b = clampToLength (nearestSample (edit.start * rate), 0, length);
        a = clampToLength (nearestSample (edit.end * rate), b, length);
    }

    switch (edit.kind)
    {
        case AudioEdit::silence:
            applyGainWithRamps (*buffer, b, a, 0.0f, rate);
            break;

        case AudioEdit::keepSelection:
            applyGainWithRamps (*buffer, 0, b, 0.0f, rate);
            applyGainWithRamps (*buffer, a, length, 0.0f, rate);
            break;

        case AudioEdit::fadeIn:
        case AudioEdit::fadeOut:
        {
            const int n = a - b;

            for (int c = 0; c < buffer->getNumChannels(); ++c)
            {
                auto* data = buffer->getWritePointer (c, b);

                for (int j = 0; j < n; ++j)
                {
                    const double x = std::sin ((double) j / (double) juce::jmax (n, 1) * juce::MathConstants<double>::halfPi);
                    data[j] *= (float) (edit.kind == AudioEdit::fadeIn ? x * x : 1.0 - x * x);
                }
            }

            // The curve already ends (or starts) at silence, so what lies beyond it is cleared
            // outright: a ramp there would bring the file's first or last 5 ms back.
            for (int c = 0; c < buffer->getNumChannels(); ++c)
            {
                if (edit.kind == AudioEdit::fadeIn)
                    buffer->clear (c, 0, b);
                else
                    buffer->clear (c, a, length - a);
            }
            break;
        }

        case AudioEdit::volume:
        {
            const float gain = edit.gainDb > -100.0f ? std::pow (10.0f, edit.gainDb * 0.05f) : 0.0f;
            applyGainWithRamps (*buffer, b, a, gain, rate);
            break;
        }

        case AudioEdit::normalise:
        {
            float peak = 0.0f;

            for (int c = 0; c < buffer->getNumChannels(); ++c)
                peak = juce::jmax (peak, buffer->getMagnitude (c, b, a - b));

            if (buffer->getNumChannels() == 0 || peak < 0.0001f)
                return {};

            applyGainWithRamps (*buffer, b, a, std::pow (10.0f, -0.05f) / peak, rate);
            break;
        }

        case AudioEdit::move:
        case AudioEdit::duplicateAtCursor:
        {
            if (! hasSelection || a <= b)
                return {};

            const int n = a - b;
            juce::AudioBuffer<float> copy (buffer->getNumChannels(), n);

            for (int c = 0; c < copy.getNumChannels(); ++c)
                copy.copyFrom (c, 0, *buffer, c, b, n);

            if (edit.kind == AudioEdit::move)
                applyGainWithRamps (*buffer, b, a, 0.0f, rate);

            const auto m = nearestSample (rate * edit.targetTime);
            const int destStart = (int) juce::jmax ((juce::int64) 0, m);
            const int sourceStart = m < 0 ? (int) -m : 0;
            const int count = m < 0 ? (int) (n + m) : n;

            if (count <= 0)
                return {};

            if (destStart + count > buffer->getNumSamples())
                buffer->setSize (buffer->getNumChannels(), destStart + count, true, true, false);

            copyWithCrossfade (*buffer, destStart, copy, sourceStart, count, rate);
            break;
        }

        default:
            break; // unknown kinds rewrite the file unchanged
    }

    return writeWav24 (*buffer, rate, destination) ? destination.getFullPathName() : juce::String();
}

juce::String writeTakeFile (juce::AudioFormatManager& formats,
                            const juce::String& existingFile,
                            const Take& take,
                            const juce::File& destination,
                            double punchFrom,
                            double punchTo)
{
    double takeRate = take.sampleRate > 0.0 ? take.sampleRate : 48000.0;
    auto takeAudio = readAudioFileToBuffer (formats, juce::File (take.file), takeRate);

    if (takeAudio == nullptr)
        return {};

    std::unique_ptr<juce::AudioBuffer<float>> existing;
    double rate = takeRate;

    if (existingFile.isNotEmpty() && juce::File::isAbsolutePath (existingFile) && juce::File (existingFile).existsAsFile())
    {
        double existingRate = takeRate;
        existing = readAudioFileToBuffer (formats, juce::File (existingFile), existingRate);

        if (existing != nullptr)
            rate = existingRate;
    }

    if (std::abs (takeRate - rate) > 1.0)
        takeAudio = resampleBuffer (*takeAudio, takeRate, rate);

    const int channels = juce::jmin (2, juce::jmax (takeAudio->getNumChannels(), existing != nullptr ? existing->getNumChannels() : 1));

    const auto p = nearestSample (rate * take.rawStart);
    juce::int64 skip = p < 0 ? -p : 0;
    juce::int64 destStart = juce::jmax ((juce::int64) 0, p);
    juce::int64 count = takeAudio->getNumSamples() - skip;

    if (count <= 0)
        return {};

    if (punchFrom >= 0.0 && punchTo > punchFrom)
    {
        const auto lo = juce::jmax ((juce::int64) 0, nearestSample (rate * punchFrom) - destStart);
        const auto hi = juce::jmin (nearestSample (rate * punchTo) - destStart, count);

        if (hi <= lo)
            return {};

        skip += lo;
        destStart += lo;
        count = hi - lo;
    }

    const auto existingLength = existing != nullptr ? (juce::int64) existing->getNumSamples() : 0;
    const auto total = juce::jmax (existingLength, destStart + count);

    if (total > std::numeric_limits<int>::max())
        return {};

    juce::AudioBuffer<float> result (channels, (int) total);
    result.clear();

    if (existing != nullptr)
        for (int c = 0; c < channels; ++c)
            result.copyFrom (c, 0, *existing, juce::jmin (c, existing->getNumChannels() - 1), 0, existing->getNumSamples());

    copyWithCrossfade (result, (int) destStart, *takeAudio, (int) skip, (int) count, rate);

    return writeWav24 (result, rate, destination) ? destination.getFullPathName() : juce::String();
}

double tapTempoBpm (const std::vector<double>& tapTimesMs)
{
    if (tapTimesMs.size() < 3)
        return 0.0;

    const size_t used = juce::jmin ((size_t) 8, tapTimesMs.size());
    const double first = tapTimesMs[tapTimesMs.size() - used];
    const double last = tapTimesMs.back();
    const double meanInterval = (last - first) / (double) (used - 1);

    if (meanInterval <= 0.0)
        return 0.0;

    return juce::jlimit (20.0, 400.0, std::round (60000.0 / meanInterval));
}

} // namespace tra
