// The system's speech synthesiser for spoken cues: a Portuguese voice (Brazilian first, then
// European) speaks a text into a mono 16-bit 22050 Hz WAV file. Backed by espeak-ng; the text
// goes to the library, never through a shell. Any thread; calls are serialised inside.
#pragma once

#include <juce_core/juce_core.h>
#include <optional>

namespace tra
{

/** The Portuguese voice to use (espeak-ng voice file name, e.g. "roa/pt-BR"), or none. */
std::optional<juce::String> findPortugueseVoice();

/** True when a Portuguese voice is installed. */
bool isSpeechAvailable();

/** Speaks the text into the file (RIFF WAVE, PCM mono 16-bit 22050 Hz). The file appears only
    when the synthesis is complete: true when it did and the file is over 1000 bytes. */
bool speakToWavFile (const juce::String& text, const juce::File& file);

} // namespace tra
