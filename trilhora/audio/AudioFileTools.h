// Whole-file audio helpers shared by the studio's take files and the compaction encoders:
// read a file into memory (at most 40 minutes, 1-2 channels), write 24-bit WAV (or 32-bit float
// for results of floating-point audio past full scale), resample.
// Message thread or worker threads; never the audio thread.
#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <memory>
#include <vector>

namespace tra
{

/** Longest file read whole into memory, in minutes. */
static constexpr int maxWholeFileMinutes = 40;

/** Reads a whole file (its first two channels) from sample 0; null when it cannot be opened,
    is empty, has no rate, or is longer than 40 minutes. sampleRateOut receives the file's rate,
    floatingPointOut (when given) whether its samples are floating-point. */
std::unique_ptr<juce::AudioBuffer<float>> readAudioFileToBuffer (juce::AudioFormatManager& formats,
                                                                 const juce::File& file,
                                                                 double& sampleRateOut,
                                                                 bool* floatingPointOut = nullptr);

/** How a result made from a source is written: as 24-bit PCM, the studio's format, or as 32-bit
    float when the source's samples are floating-point and some lie past full scale, which 24 bits
    would clip (a float stem or a decoded MP3 with overs keeps them outside the edit). */
enum class ResultFormat
{
    pcm24,
    float32
};

/** The format for a result made from this audio (read from a floating-point file or not). */
ResultFormat resultFormatFor (bool floatingPointSource, const juce::AudioBuffer<float>& source);

/** The same for a file, read through its reader; a floating-point one is read whole once. */
ResultFormat resultFormatFor (juce::AudioFormatReader& source);

/** The 24-bit PCM value of a sample: round (sample × 2^23), limited to the 24-bit range (NaN is 0).
    Samples read from 16- and 24-bit files convert back to the integers they were read from. */
int pcm24Sample (float sample) noexcept;

/** Writes every channel of the buffer as 24-bit PCM WAV (no metadata), replacing the file;
    each sample converted with pcm24Sample. */
bool writeWav24 (const juce::AudioBuffer<float>& buffer, double sampleRate, const juce::File& file);

/** The same in the given format: 24-bit PCM, or 32-bit float samples as they are. */
bool writeResultWav (const juce::AudioBuffer<float>& buffer, double sampleRate, const juce::File& file, ResultFormat format);

/** A result WAV written block by block: 24-bit PCM, each sample through pcm24Sample, or 32-bit
    float. Opening replaces the file; a writer destroyed before finish(), or whose file did not
    reach the disk whole, leaves no file behind. */
class ResultWavWriter
{
public:
    ResultWavWriter (const juce::File& file, double sampleRate, int numChannels, ResultFormat format = ResultFormat::pcm24);
    ~ResultWavWriter();

    bool isOpen() const noexcept { return writer != nullptr; }

    /** Appends numSamples of the buffer from start; channels past the buffer's are silent. */
    bool write (const juce::AudioBuffer<float>& buffer, int start, int numSamples);

    /** Flushes and closes the file; false (and no file) when any of it was not written. */
    bool finish();

private:
    static constexpr int chunk = 4096;

    juce::File file;
    int channels = 1;
    ResultFormat format = ResultFormat::pcm24;
    std::vector<std::vector<int>> words; // one chunk of 24-bit words per channel
    std::vector<const int*> pointers;
    std::vector<const float*> floatPointers;
    std::vector<float> silence; // a float channel past a buffer's
    std::unique_ptr<juce::AudioFormatWriter> writer;
    juce::FileOutputStream* stream = nullptr; // owned by the writer
    juce::int64 frames = 0;
    bool ok = true, finished = false;

    JUCE_DECLARE_NON_COPYABLE (ResultWavWriter)
};

/** Resamples with 4th-order Lagrange interpolation: output length = (int) (length × to ÷ from) + 1.
    Output sample n lies at input position n × from ÷ to (see alignLagrangeStart). */
std::unique_ptr<juce::AudioBuffer<float>> resampleBuffer (const juce::AudioBuffer<float>& source,
                                                          double fromRate,
                                                          double toRate);

/** Primes a fresh Lagrange interpolator with its look-ahead, the first two input samples, so that
    its output sample n lies at input position n × ratio. Left empty, its history puts every
    output two input samples late (one sample late at 48 kHz from 96 kHz). Returns the number of
    input samples it took. */
int alignLagrangeStart (juce::LagrangeInterpolator& interpolator, const float* input);

} // namespace tra
