#pragma once

// The audio folder the user fills: where it is, the tree created in it, its read-me, how kits and
// percussion categories are recognised, how audio files are listed (natural order) and matched
// to pads, and the kit selection records.
// Includes: juce_core only. Threads: any (file system only); the configured folder is guarded.

#include "groovana/engine/DrumPieces.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace groovana
{

/** A folder found in the audio folder: a kit or a percussion category. */
struct FolderEntry
{
    juce::String name; // the folder's own name
    juce::String path; // full path
};

/** What is selected: a drum kit and a percussion category (names and full paths). */
struct KitSelection
{
    juce::String kitName;
    juce::String kitFolder;
    juce::String categoryName;
    juce::String categoryFolder;
};

/** Fixed names inside the audio folder (case-sensitive). */
struct AudioFolderNames
{
    static constexpr const char* audios = "Audios";
    static constexpr const char* groovana = "Groovana";
    static constexpr const char* percussion = "Percussao";
    static constexpr const char* effects = "Efeitos";
    static constexpr const char* loops = "Loops";
    static constexpr const char* kitDescription = "kit.json";
    static constexpr const char* readMe = "LEIA-ME.txt";
    static constexpr const char* audioPattern = "*.wav;*.aif;*.aiff;*.flac;*.ogg;*.mp3";
};

static constexpr int loadFileLimit = 5000;   // file lists used for loading
static constexpr int editorFileLimit = 2000; // file lists shown by the editor

/** Process-wide configured audio folder (empty = default). */
void setConfiguredAudioFolder (const juce::String& path);
juce::String configuredAudioFolder();

/** The configured folder, else "Audios" beside the running module when it exists, else
    <Documents>/Groovana/Audios. Not created here. */
juce::File audioFolder();

/** <Documents>/Groovana/Audios (the last fallback of audioFolder). */
juce::File defaultAudioFolder();

juce::File percussionFolder();
juce::File effectsFolder();
juce::File loopsFolder();

/** Direct, non-hidden sub-folders in natural name order, skipping names in `excluded` (exact). */
std::vector<FolderEntry> listSubfolders (const juce::File& folder, const juce::StringArray& excluded);

std::vector<FolderEntry> listKits();

/** The kits a new audio folder starts with ("Groovana 1" ... "Groovana 5"); a factory preset
    ships for each. */
juce::StringArray builtInKitNames();
std::vector<FolderEntry> listPercussionCategories();

/** Natural order of two names: case-insensitive, digit runs by value. < 0, 0, > 0. */
int compareNatural (const juce::String& a, const juce::String& b);

/** Sorts files by their names in natural order. */
void sortFilesByName (juce::Array<juce::File>& files);

/** Folder of a pad's samples: effects folder, the category folder, or kitFolder/<piece folder>
    (a non-existent File when the kit folder is empty). */
juce::File pieceFolder (const KitSelection& selection, int pad);

/** The child of a folder at a relative path written with '/' or '\'. */
juce::File childFileOf (const juce::File& folder, const juce::String& relativePath);
juce::File childFileOf (const juce::String& folder, const juce::String& relativePath);

/** Audio files of a folder and its sub-folders (up to limit), shallower first, then natural order
    of the relative path. */
juce::Array<juce::File> listAudioFiles (const juce::File& folder, int limit);

/** The loose-file candidates of a drum-kit pad: files of the kit outside its piece folders and
    files directly in the audio folder; those named after the piece first. */
juce::Array<juce::File> listPadSamples (int pad, const KitSelection& selection, int limit);

/** True when a word of the file name matches one of the piece's aliases. */
bool fileMatchesPiece (const juce::File& file, int pad);

/** A file's name without extension and without a leading order number ("01 Zabumba.wav" → "Zabumba"). */
juce::String sampleDisplayName (const juce::String& path);

/** True when folder is not empty and path equals it (ignoring case) or lies inside it at any depth. */
bool isWithinFolder (const juce::String& path, const juce::String& folder);

/** Creates the audio folder's tree when missing and (re)writes the read-me when it differs.
    Failures are ignored. */
void prepareAudioFolder();

/** The read-me text (with "\n" line ends). */
juce::String composeReadMe();

} // namespace groovana
