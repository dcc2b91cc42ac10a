/*
 * Places recorded takes and selection edits into WAV files on a song's time line, and supplies the
 * names, labels, input choices, waveform peaks and tap tempo that go with them. An edit loads the
 * whole file into a buffer, changes it and writes the result; a take is merged with the existing
 * audio block by block. Both turn seconds into samples with nearestSample and share rampLength and
 * rampWeight, so their edges are shaped alike. The two writers return the destination's full path,
 * or an empty string when there was nothing to do or something failed.
 */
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
    // nearbyint follows the thread's rounding mode, which by default sends ties to the even
    // neighbour: 2.5 gives 2 and 3.5 gives 4.
    return (juce::int64) std::nearbyint (x);
}

// The limiting is done in 64 bits and narrowed afterwards, so a far-off time cannot wrap round
// before it is clamped. Needs lo <= hi, with both inside int range.
int clampToLength (juce::int64 x, juce::int64 lo, juce::int64 hi)
{
    return (int) juce::jlimit (lo, hi, x);
}

// Five milliseconds, but no more than half the stretch so the two ramps do not overlap, and at
// least 1 because rampWeight divides by it. At 48000 Hz a long stretch gets 240 samples and one of
// 100 samples gets 50.
int rampLength (double sampleRate, int length)
{
    return juce::jmax (1, juce::jmin ((int) (sampleRate * 0.005), length / 2));
}

// Weight of sample k in a stretch: it rises from 0, holds 1, then falls. The ends differ slightly:
// the first sample has weight 0, the last 1/ramp. A stretch of one sample has weight 0, so neither
// a gain nor a crossfade changes it.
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
    // The captions stand in the same order as the cases of the switch in applyEditToFile. Those
    // with accents go through fromUTF8, as juce::String's plain char constructor expects ASCII.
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
    // isInRecordingsFolder depends on this depth: one folder per song directly under the
    // recordings folder, with the files directly inside it.
    return getVsFolder().getChildFile (juce::String::fromUTF8 (u8"Gravações")).getChildFile (safeFolderName (songId));
}

bool isInRecordingsFolder (const juce::String& path)
{
    // Relative paths are turned away first because juce::File asserts on them.
    if (path.isEmpty() || ! juce::File::isAbsolutePath (path))
        return false;

    // Compares the name of the grandparent folder and nothing else, so the file need not exist and
    // the tree may lie anywhere on the disk.
    return juce::File (path).getParentDirectory().getParentDirectory().getFileName() == juce::String::fromUTF8 (u8"Gravações");
}

juce::File nextTakeFileName (const juce::File& folder, const juce::String& name)
{
    auto base = juce::File::createLegalFileName (name.trim()).replaceCharacter (' ', '-');

    // A base of dots only would read as the folder or its parent next to "-v1.wav"; keep it a plain name.
    if (base.isEmpty() || base.containsOnly ("."))
        base = "gravacao";

    // Takes the first free number, so a gap is filled: with v1 and v3 on disk the answer is v2.
    // Nothing is created here; until the file exists, a second call gives the same name.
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
    // The last "-v" counts, so "Voz-v2-v13" gives version 13. Without one the whole base is
    // tested, so "12.wav" reads as version 12, while "coro-vocal" leaves "ocal" and gets the label
    // without a number.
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

    // Stereo pairs start at even indices, after all the mono choices. Three inputs give three mono
    // choices and the pair 0 + 1; the third has no partner.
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
    // Set before the scan, so a cancelled scan returns null but still leaves the duration with the
    // caller.
    durationOut = (double) length / reader->sampleRate;

    // About 200 points per second, in whole samples: 220 per point at 44100 Hz. The point count is
    // rounded up, so 1000 samples give 5 points, the last covering 120.
    const int perPoint = juce::jmax (1, (int) (reader->sampleRate / 200.0));
    const auto points = (size_t) ((length + perPoint - 1) / perPoint);
    auto peaks = std::make_shared<std::vector<float>> (points, 0.0f);

    const int channels = juce::jlimit (1, 2, (int) reader->numChannels);
    // A whole number of points per block, so no point straddles two blocks and its peak can be
    // stored outright instead of being merged with an earlier part.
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

            // A point holds the louder of the first two channels, and is capped at 1 below because
            // floating-point files can exceed full scale.
            for (int c = 0; c < channels; ++c)
                peak = juce::jmax (peak, block.getMagnitude (c, i, count));

            (*peaks)[(size_t) ((pos + i) / perPoint)] = juce::jmin (1.0f, peak);
        }
    }

    return peaks;
}

// Scales samples [from, to) of every channel, with the ramps inside that range so its neighbours
// stay untouched. The factor moves from 1 towards gain as the weight grows: for gain 0, weight
// 0.25 gives 0.75. The range must lie within the buffer.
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

    // The caller must have grown the destination already; this check exists in debug builds only.
    jassert (destination.getNumSamples() >= destStart + count);
    const int ramp = rampLength (sampleRate, count);

    for (int c = 0; c < destination.getNumChannels(); ++c)
    {
        auto* dest = destination.getWritePointer (c, destStart);
        // A source with fewer channels repeats its last one, so a mono take sounds on both sides
        // of a stereo destination.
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
    bool floatingPoint = false;
    auto buffer = readAudioFileToBuffer (formats, source, rate, &floatingPoint);

    if (buffer == nullptr)
        return {};

    const auto format = resultFormatFor (floatingPoint, *buffer);
    const int length = buffer->getNumSamples();
    const bool hasSelection = edit.start < edit.end;
    // The edit covers samples [b, a), which is the whole file when there is no selection.
    int b = 0, a = length;

    if (hasSelection)
    {
        b = clampToLength (nearestSample (edit.start * rate), 0, length);
        // The end is limited from b upwards, which keeps the limits in order. In a 48000-sample
        // file at 48000 Hz, a selection from 0.5 to 2 s becomes [24000, 48000).
        a = clampToLength (nearestSample (edit.end * rate), b, length);

        // A selection wholly past the file's end holds nothing to edit: fading in or keeping
        // it would silence the whole file.
        if (a <= b)
            return {};
    }

    switch (edit.kind)
    {
        case AudioEdit::silence:
            applyGainWithRamps (*buffer, b, a, 0.0f, rate);
            break;

        case AudioEdit::keepSelection:
        {
            // Everything outside is silent to the last sample; the ramps lie inside the
            // selection, on each edge that meets the silence.
            const int n = a - b;
            const int ramp = rampLength (rate, n);

            for (int c = 0; c < buffer->getNumChannels(); ++c)
            {
                auto* data = buffer->getWritePointer (c);

                for (int k = 0; k < n; ++k)
                {
                    // An edge lying on the file's own start or end gets no ramp, since no silence
                    // was made next to it. The falling ramp reaches exactly 0 on the last kept
                    // sample. The two ramps can meet only in a selection of one sample, where the
                    // smaller factor wins.
                    const bool rising = b > 0 && k < ramp;
                    const bool falling = a < length && k >= n - ramp;

                    if (rising || falling)
                        data[b + k] *= juce::jmin (rising ? (float) k / (float) ramp : 1.0f,
                                                   falling ? (float) (n - 1 - k) / (float) ramp : 1.0f);
                }

                buffer->clear (c, 0, b);
                buffer->clear (c, a, length - a);
            }
            break;
        }

        case AudioEdit::fadeIn:
        case AudioEdit::fadeOut:
        {
            const int n = a - b;

            for (int c = 0; c < buffer->getNumChannels(); ++c)
            {
                auto* data = buffer->getWritePointer (c, b);

                for (int j = 0; j < n; ++j)
                {
                    // A squared sine, with fade out as its complement. Over 4 samples, fade in
                    // gives about 0, 0.15, 0.5, 0.85 and fade out 1, 0.85, 0.5, 0.15. The division
                    // is by n, so fade in stops just short of 1 and fade out just short of 0.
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
            // Decibels to amplitude: -6 dB gives about 0.5. At -100 dB and below the gain is
            // exactly zero.
            const float gain = edit.gainDb > -100.0f ? std::pow (10.0f, edit.gainDb * 0.05f) : 0.0f;
            applyGainWithRamps (*buffer, b, a, gain, rate);
            break;
        }

        case AudioEdit::normalise:
        {
            // One peak is taken over all channels, and one gain applied to them, so the stereo
            // balance is kept.
            float peak = 0.0f;

            for (int c = 0; c < buffer->getNumChannels(); ++c)
                peak = juce::jmax (peak, buffer->getMagnitude (c, b, a - b));

            // A peak below 0.0001 (-80 dB) counts as silence: dividing by it would only blow up
            // noise, or divide by zero.
            if (buffer->getNumChannels() == 0 || peak < 0.0001f)
                return {};

            // The target is 1 dB below full scale, about 0.891, so a peak of 0.5 gets a gain of
            // about 1.78.
            applyGainWithRamps (*buffer, b, a, std::pow (10.0f, -0.05f) / peak, rate);
            break;
        }

        case AudioEdit::move:
        case AudioEdit::duplicateAtCursor:
        {
            if (! hasSelection || a <= b)
                return {};

            const int n = a - b;
            // The selection is copied out before anything is changed: a move silences its origin
            // next, and the target may overlap it.
            juce::AudioBuffer<float> copy (buffer->getNumChannels(), n);

            for (int c = 0; c < copy.getNumChannels(); ++c)
                copy.copyFrom (c, 0, *buffer, c, b, n);

            if (edit.kind == AudioEdit::move)
                applyGainWithRamps (*buffer, b, a, 0.0f, rate);

            const auto m = nearestSample (rate * edit.targetTime);
            const int destStart = (int) juce::jmax ((juce::int64) 0, m);
            // What would fall before time 0 is cut from the front of the copy. With n = 1000 and m
            // = -100, copying starts at sample 100 and 900 samples land at 0.
            const int sourceStart = m < 0 ? (int) -m : 0;
            const int count = m < 0 ? (int) (n + m) : n;

            if (count <= 0)
                return {};

            // Growing keeps the existing audio and clears the new part, so a target beyond the old
            // end leaves silence in between.
            if (destStart + count > buffer->getNumSamples())
                buffer->setSize (buffer->getNumChannels(), destStart + count, true, true, false);

            copyWithCrossfade (*buffer, destStart, copy, sourceStart, count, rate);
            break;
        }

        default:
            break; // unknown kinds rewrite the file unchanged
    }

    // The destination is first touched here, so the early returns above leave it as it was.
    return writeResultWav (*buffer, rate, destination, format) ? destination.getFullPathName() : juce::String();
}

namespace
{
/** A reader that a merge can take existing audio from. */
bool isUsable (const juce::AudioFormatReader* reader)
{
    // A length of zero is accepted: an empty existing file can still receive a take, whereas
    // writeTakeFile refuses an empty take.
    return reader != nullptr && reader->sampleRate > 0.0 && reader->lengthInSamples >= 0 && reader->numChannels > 0;
}
} // namespace

bool canReadAudioFile (juce::AudioFormatManager& formats, const juce::File& file)
{
    return isUsable (common::openAudioReader (formats, file).get());
}

namespace
{
/** Audio read in blocks from a file, or from a buffer already in memory (a resampled take). */
struct BlockSource
{
    // One of reader and memory must be set before use; memory wins when both are.
    std::unique_ptr<juce::AudioFormatReader> reader;
    std::unique_ptr<juce::AudioBuffer<float>> memory;
    juce::AudioBuffer<float> scratch;

    int numChannels() const
    {
        return memory != nullptr ? memory->getNumChannels() : juce::jlimit (1, 2, (int) reader->numChannels);
    }

    juce::int64 length() const
    {
        return memory != nullptr ? (juce::int64) memory->getNumSamples() : reader->lengthInSamples;
    }

    /** Samples [from, from + n) into the first n samples of scratch (numChannels() channels). */
    bool read (juce::int64 from, int n)
    {
        const int channels = numChannels();

        // The scratch buffer is kept between reads and may be longer than n, so callers must use
        // just the first n samples.
        if (scratch.getNumChannels() != channels || scratch.getNumSamples() < n)
            scratch.setSize (channels, n, false, false, true);

        if (memory != nullptr)
        {
            for (int c = 0; c < channels; ++c)
                scratch.copyFrom (c, 0, *memory, c, (int) from, n);

            return true;
        }

        scratch.clear (0, n);
        return reader->read (&scratch, 0, n, from, true, channels > 1);
    }
};
} // namespace

juce::String writeTakeFile (juce::AudioFormatManager& formats,
                            const juce::String& existingFile,
                            const Take& take,
                            const juce::File& destination,
                            double punchFrom,
                            double punchTo)
{
    // Both files are read and the result written in blocks: a sub-track of any length takes a
    // punch without being held in memory, and every sample outside the take comes out as it was.
    BlockSource takeAudio, existing;
    takeAudio.reader = common::openAudioReader (formats, juce::File (take.file));

    if (takeAudio.reader == nullptr || takeAudio.reader->sampleRate <= 0.0 || takeAudio.reader->lengthInSamples <= 0)
        return {};

    const double takeRate = takeAudio.reader->sampleRate;
    double rate = takeRate;

    // A path that is empty, relative or names no file means there is nothing to merge with, and
    // the take is laid on silence.
    if (existingFile.isNotEmpty() && juce::File::isAbsolutePath (existingFile) && juce::File (existingFile).existsAsFile())
    {
        existing.reader = common::openAudioReader (formats, juce::File (existingFile));

        // Audio that cannot be read is never replaced by silence around the take.
        if (! isUsable (existing.reader.get()))
            return {};

        // The existing file's rate wins, so its samples need no resampling; the take is converted
        // instead.
        rate = existing.reader->sampleRate;
    }

    // Rates within 1 Hz count as equal. Otherwise the whole take is loaded and resampled, and the
    // BlockSource then serves it from memory.
    if (std::abs (takeRate - rate) > 1.0)
    {
        double readRate = takeRate;
        auto whole = readAudioFileToBuffer (formats, juce::File (take.file), readRate);

        if (whole == nullptr)
            return {};

        takeAudio.memory = resampleBuffer (*whole, readRate, rate);
        takeAudio.reader.reset();
    }

    const bool hasExisting = existing.reader != nullptr;
    const int channels = juce::jmin (2, juce::jmax (takeAudio.numChannels(), hasExisting ? existing.numChannels() : 1));

    // Uses rawStart, not the clamped start, so audio from before time 0 is dropped rather than
    // shifted later. At 48000 Hz a rawStart of -0.01 s skips 480 samples and places the rest at 0.
    const auto p = nearestSample (rate * take.rawStart);
    juce::int64 skip = p < 0 ? -p : 0;
    juce::int64 destStart = juce::jmax ((juce::int64) 0, p);
    juce::int64 count = takeAudio.length() - skip;

    if (count <= 0)
        return {};

    if (punchFrom >= 0.0 && punchTo > punchFrom)
    {
        // The punch window, in song time, is made relative to the take's first placed sample. At
        // 48000 Hz, a 10 s take at 2 s punched from 4 to 6 s has destStart 96000, lo 96000 and hi
        // 192000, so 96000 samples land at 192000.
        const auto lo = juce::jmax ((juce::int64) 0, nearestSample (rate * punchFrom) - destStart);
        const auto hi = juce::jmin (nearestSample (rate * punchTo) - destStart, count);

        if (hi <= lo)
            return {};

        skip += lo;
        destStart += lo;
        count = hi - lo;
    }

    const auto existingLength = hasExisting ? existing.length() : (juce::int64) 0;
    // A take shorter than the existing audio does not cut it off, and one reaching past its end
    // lengthens the file.
    const auto total = juce::jmax (existingLength, destStart + count);

    // Keeps the later narrowing of count to int valid.
    if (total > std::numeric_limits<int>::max())
        return {};

    ResultWavWriter writer (destination, rate, channels, hasExisting ? resultFormatFor (*existing.reader) : ResultFormat::pcm24);

    if (! writer.isOpen())
        return {};

    // The crossfade weights are those of copyWithCrossfade over the take's whole stretch.
    const int ramp = rampLength (rate, (int) count);
    constexpr int block = 65536;
    juce::AudioBuffer<float> out (channels, block);

    for (juce::int64 pos = 0; pos < total; pos += block)
    {
        const int n = (int) juce::jmin ((juce::int64) block, total - pos);
        // Clearing makes any gap between the end of the existing audio and the start of the take
        // silent, and gives the crossfade silence to blend with there.
        out.clear();

        // Beyond the existing audio the difference turns negative and is limited to 0, which skips
        // the read.
        if (const int fromExisting = (int) juce::jlimit ((juce::int64) 0, (juce::int64) n, existingLength - pos); fromExisting > 0)
        {
            if (! existing.read (pos, fromExisting))
                return {};

            for (int c = 0; c < channels; ++c)
                out.copyFrom (c, 0, existing.scratch, juce::jmin (c, existing.scratch.getNumChannels() - 1), 0, fromExisting);
        }

        // The part of the take inside this block. With destStart 100000, the block at 65536 writes
        // from offset 34464 with k0 = 0; the block at 131072 goes on from offset 0 with k0 =
        // 31072, so the ramp runs on unbroken across blocks.
        const auto first = juce::jmax (pos, destStart);
        const auto last = juce::jmin (pos + n, destStart + count);

        if (first < last)
        {
            const int m = (int) (last - first);

            if (! takeAudio.read (skip + (first - destStart), m))
                return {};

            const int offset = (int) (first - pos);
            const int k0 = (int) (first - destStart);

            for (int c = 0; c < channels; ++c)
            {
                auto* dest = out.getWritePointer (c, offset);
                const auto* src = takeAudio.scratch.getReadPointer (juce::jmin (c, takeAudio.scratch.getNumChannels() - 1));

                for (int j = 0; j < m; ++j)
                {
                    const float w = rampWeight (k0 + j, (int) count, ramp);
                    dest[j] = (1.0f - w) * dest[j] + w * src[j];
                }
            }
        }

        if (! writer.write (out, 0, n))
            return {};
    }

    return writer.finish() ? destination.getFullPathName() : juce::String();
}

double tapTempoBpm (const std::vector<double>& tapTimesMs)
{
    if (tapTimesMs.size() < 3)
        return 0.0;

    // Only the last eight taps count, so the tempo follows a player who changes speed.
    const size_t used = juce::jmin ((size_t) 8, tapTimesMs.size());
    const double first = tapTimesMs[tapTimesMs.size() - used];
    const double last = tapTimesMs.back();
    // The intervals between neighbouring taps add up to last minus first, so the two end taps give
    // the mean. Taps at 0, 500 and 1000 ms give 500 ms, that is 120 BPM.
    const double meanInterval = (last - first) / (double) (used - 1);

    // Taps at the same time or running backwards give no tempo, and the division below stays
    // valid.
    if (meanInterval <= 0.0)
        return 0.0;

    return juce::jlimit (20.0, 400.0, std::round (60000.0 / meanInterval));
}

} // namespace tra
