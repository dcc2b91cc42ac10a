/*
 * Finds the sound folders and lists what is in them: kits, percussion categories and the samples a
 * pad can use. The root comes from audioFolder(), which is worked out anew on each call, so the
 * only state is the configured path under its lock. The sample lists collect files up to a limit
 * first and sort them afterwards in natural name order, with keys built once per file.
 * prepareAudioFolder creates the folders that the lists then read, along with the Portuguese
 * read-me, and pieceTable ties each kit pad to its folder name and file-name aliases.
 */
#include "groovana/engine/AudioFolder.h"

#include "groovana/engine/MachineSettings.h"
#include "groovana/engine/TextFile.h"

#include <algorithm>

namespace groovana
{

namespace
{
juce::SpinLock configuredLock;
juce::String configuredPath; // guarded by configuredLock

juce::String fileNameOf (const juce::String& path)
{
    return path.fromLastOccurrenceOf ("/", false, false).fromLastOccurrenceOf ("\\", false, false);
}

// An empty or relative path becomes the unset File, because juce::File expects an absolute one;
// callers see it as not a directory.
juce::File fileOrNone (const juce::String& path)
{
    return juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
}

// Gives the depth below the base: "a.wav" is 0, "Caixa/forte/1.wav" is 2.
int separatorCount (const juce::String& relativePath)
{
    int n = 0;

    for (auto p = relativePath.getCharPointer(); ! p.isEmpty(); ++p)
        if (*p == '/' || *p == '\\')
            ++n;

    return n;
}

// Extensions are matched without regard to case, as on the systems the files come from.
bool hasAudioExtension (const juce::File& file)
{
    return file.hasFileExtension ("wav;aif;aiff;flac;ogg;mp3");
}

/** Appends the audio files of a folder (recursively or not) to `out` until it holds `limit`. */
void collectAudioFiles (const juce::File& folder, bool recursive, int limit, juce::Array<juce::File>& out, const std::function<bool (const juce::File&)>& skip)
{
    // The limit counts what out already holds, so successive calls share one budget.
    if (! folder.isDirectory() || out.size() >= limit)
        return;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, recursive, "*", juce::File::findFiles, juce::File::FollowSymlinks::noCycles))
    {
        // Stops in the iterator's order, before any sorting, so with more files than the limit the
        // ones kept are not necessarily the first by name.
        if (out.size() >= limit)
            break;

        const auto file = entry.getFile();

        if (! hasAudioExtension (file) || (skip != nullptr && skip (file)))
            continue;

        out.add (file);
    }
}

/** Sorts files by a key computed once per file (paths are costly to rebuild in a comparison). */
template <typename MakeKey, typename Less>
void sortByKey (juce::Array<juce::File>& files, MakeKey makeKey, Less less)
{
    using Key = decltype (makeKey (files.getReference (0)));
    std::vector<std::pair<Key, juce::File>> keyed;
    keyed.reserve ((size_t) files.size());

    for (const auto& f : files)
        keyed.emplace_back (makeKey (f), f);

    std::stable_sort (keyed.begin(), keyed.end(), [&less] (const auto& a, const auto& b)
                      { return less (a.first, b.first); });

    files.clearQuick();

    for (auto& k : keyed)
        files.add (std::move (k.second));
}

void sortByRelativePath (juce::Array<juce::File>& files, const juce::File& base)
{
    if (files.isEmpty())
        return;

    sortByKey (
        files,
        [&base] (const juce::File& f)
        { return f.getRelativePathFrom (base); },
        [] (const juce::String& a, const juce::String& b)
        { return compareNatural (a, b) < 0; });
}

// A character that is neither letter nor digit ends a word: "kick_01-forte" gives kick, 01 and
// forte.
juce::StringArray splitWords (const juce::String& text)
{
    juce::StringArray words;
    juce::String current;

    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;

        if (juce::CharacterFunctions::isLetterOrDigit (c))
        {
            current += juce::String::charToString (c);
        }
        else if (current.isNotEmpty())
        {
            words.add (current);
            current.clear();
        }
    }

    if (current.isNotEmpty())
        words.add (current);

    return words;
}

// Empty text must not pass as a number, hence the first test: containsOnly is true for it.
bool isDigitsOnly (const juce::String& text)
{
    return text.isNotEmpty() && text.containsOnly ("0123456789");
}
} // namespace

void setConfiguredAudioFolder (const juce::String& path)
{
    // The copy is made before locking and, being declared before the lock, dies after it, so the
    // old text is released outside the spin lock.
    juce::String copy (path);
    const juce::SpinLock::ScopedLockType lock (configuredLock);
    std::swap (configuredPath, copy);
}

juce::String configuredAudioFolder()
{
    const juce::SpinLock::ScopedLockType lock (configuredLock);
    return configuredPath;
}

juce::File defaultAudioFolder()
{
    return userFolder (juce::File::userDocumentsDirectory)
        .getChildFile (AudioFolderNames::groovana)
        .getChildFile (AudioFolderNames::audios);
}

// Tries three places in order: the configured path, which wins even if no such folder exists, then
// a folder beside the binary if it is there, then the default in the user's documents. A relative
// setting is ignored.
juce::File audioFolder()
{
    const auto configured = configuredAudioFolder();

    if (configured.isNotEmpty() && juce::File::isAbsolutePath (configured))
        return juce::File (configured);

    // The plug-in's shared object, or the standalone program's executable.
    const auto beside = juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                            .getParentDirectory()
                            .getChildFile (AudioFolderNames::audios);

    if (beside.isDirectory())
        return beside;

    return defaultAudioFolder();
}

// This and the two below follow audioFolder() on each call, so a new setting applies from the next
// call.
juce::File percussionFolder()
{
    return audioFolder().getChildFile (AudioFolderNames::percussion);
}
juce::File effectsFolder()
{
    return audioFolder().getChildFile (AudioFolderNames::effects);
}
juce::File loopsFolder()
{
    return audioFolder().getChildFile (AudioFolderNames::loops);
}

// Ignores case and compares digit runs as numbers: "Pad 2" comes before "pad 10".
int compareNatural (const juce::String& a, const juce::String& b)
{
    return a.compareNatural (b, false);
}

void sortFilesByName (juce::Array<juce::File>& files)
{
    if (files.isEmpty())
        return;

    sortByKey (
        files,
        [] (const juce::File& f)
        { return f.getFileName(); },
        [] (const juce::String& a, const juce::String& b)
        { return compareNatural (a, b) < 0; });
}

std::vector<FolderEntry> listSubfolders (const juce::File& folder, const juce::StringArray& excluded)
{
    std::vector<FolderEntry> result;

    if (! folder.isDirectory())
        return result;

    auto folders = folder.findChildFiles (juce::File::findDirectories, false, "*", juce::File::FollowSymlinks::noCycles);
    sortFilesByName (folders);

    for (const auto& f : folders)
    {
        const auto name = f.getFileName();

        if (excluded.contains (name, false) || f.isHidden())
            continue;

        result.push_back ({ name, f.getFullPathName() });
    }

    return result;
}

// A kit is whatever visible folder lies directly in the root and is not one of the three reserved
// ones; its contents are not looked at.
std::vector<FolderEntry> listKits()
{
    return listSubfolders (audioFolder(), { AudioFolderNames::percussion, AudioFolderNames::effects, AudioFolderNames::loops });
}

std::vector<FolderEntry> listPercussionCategories()
{
    return listSubfolders (percussionFolder(), {});
}

// Chooses by the pad's group: effects pads share one folder, percussion pads the selected
// category, and a kit pad has its own folder inside the selected kit. An unset or relative
// selection gives the unset File; whether the folder exists is left to the caller.
juce::File pieceFolder (const KitSelection& selection, int pad)
{
    switch (groupOfPad (pad))
    {
        case PieceGroup::effects:
            return effectsFolder();

        case PieceGroup::percussion:
            return fileOrNone (selection.categoryFolder);

        case PieceGroup::kit:
            if (selection.kitFolder.isEmpty())
                return {};

            return childFileOf (selection.kitFolder, pieceTable[(size_t) pad].folder);

        default:
            return {};
    }
}

juce::File childFileOf (const juce::File& folder, const juce::String& relativePath)
{
    // Keeps an unset folder unset instead of making a path out of the name alone.
    if (folder == juce::File())
        return {};

    // Kit descriptions may have been written on either kind of system.
    return folder.getChildFile (relativePath.replaceCharacter ('\\', '/'));
}

juce::File childFileOf (const juce::String& folder, const juce::String& relativePath)
{
    return childFileOf (fileOrNone (folder), relativePath);
}

juce::Array<juce::File> listAudioFiles (const juce::File& folder, int limit)
{
    juce::Array<juce::File> files;
    collectAudioFiles (folder, true, limit, files, nullptr);

    if (files.isEmpty())
        return files;

    // Shallower files first, then the relative path in natural order.
    sortByKey (
        files,
        [&folder] (const juce::File& f)
        {
            auto relative = f.getRelativePathFrom (folder);
            const auto depth = separatorCount (relative);
            return std::make_pair (depth, std::move (relative));
        },
        [] (const std::pair<int, juce::String>& a, const std::pair<int, juce::String>& b)
        {
            // "z.wav" at depth 0 sorts before "a/b.wav" at depth 1; names decide only within one
            // depth.
            return a.first != b.first ? a.first < b.first : compareNatural (a.second, b.second) < 0;
        });

    return files;
}

bool fileMatchesPiece (const juce::File& file, int pad)
{
    if (! isValidPad (pad))
        return false;

    const auto aliases = juce::StringArray::fromTokens (makeString (pieceTable[(size_t) pad].aliases), " ", "");

    if (aliases.isEmpty())
        return false;

    // The file name is lowered but the aliases are not, so an alias with capitals in pieceTable
    // would not match.
    for (const auto& word : splitWords (file.getFileNameWithoutExtension().toLowerCase()))
    {
        for (const auto& alias : aliases)
        {
            if (alias.isEmpty())
                continue;

            if (word == alias)
                return true;

            // A longer alias may be any prefix, a short one only if digits follow: with "kick" as
            // alias, "kicks" matches; with "tom", "tom2" matches but "tomada" does not, its rest
            // "ada" not being digits.
            if (word.startsWith (alias) && (alias.length() > 3 || isDigitsOnly (word.substring (alias.length()))))
                return true;
        }
    }

    return false;
}

// Offers a kit pad the loose files: those of the selected kit and of the root that lie in no piece
// folder. Files whose name fits the piece come first, and each part is sorted by path relative to
// the root. Effects and percussion pads, or a missing root, give an empty list.
juce::Array<juce::File> listPadSamples (int pad, const KitSelection& selection, int limit)
{
    juce::Array<juce::File> result;
    const auto root = audioFolder();

    if (! root.isDirectory() || groupOfPad (pad) != PieceGroup::kit)
        return result;

    juce::Array<juce::File> pieceFolders;

    for (auto p : piecesInGroup (PieceGroup::kit))
        if (auto f = pieceFolder (selection, p); f != juce::File())
            pieceFolders.add (f);

    const auto insidePieceFolder = [&pieceFolders] (const juce::File& file)
    {
        for (const auto& f : pieceFolders)
            if (file.isAChildOf (f))
                return true;

        return false;
    };

    juce::Array<juce::File> files;

    // The kit is read first and so uses the shared limit first: with limit 100 and 100 loose kit
    // files the root adds none.
    if (const auto kitFolder = fileOrNone (selection.kitFolder); kitFolder.isDirectory())
        collectAudioFiles (kitFolder, true, limit, files, insidePieceFolder);

    // Not recursive, since a deep scan of the root would also bring in the other kits, percussion,
    // effects and loops.
    collectAudioFiles (root, false, limit, files, insidePieceFolder);

    juce::Array<juce::File> named, others;

    for (const auto& f : files)
        (fileMatchesPiece (f, pad) ? named : others).add (f);

    sortByRelativePath (named, root);
    sortByRelativePath (others, root);

    result.addArray (named);
    result.addArray (others);
    return result;
}

juce::String sampleDisplayName (const juce::String& path)
{
    auto name = fileNameOf (path);

    if (name.containsChar ('.'))
        name = name.upToLastOccurrenceOf (".", false, false);

    name = name.trim();

    // Drops a leading number only when a separator follows it. "01 Zabumba" has digits 2 and end 3
    // and gives "Zabumba"; "808" has no separator and stays; "01 -" would leave nothing and stays
    // too.
    int digits = 0;

    while (digits < name.length() && juce::CharacterFunctions::isDigit (name[digits]))
        ++digits;

    if (digits == 0)
        return name;

    static const juce::String separators (" .-_)");
    int end = digits;

    while (end < name.length() && separators.containsChar (name[end]))
        ++end;

    if (end == digits)
        return name;

    const auto rest = name.substring (end).trim();
    return rest.isEmpty() ? name : rest;
}

// The folder itself counts as inside. Equal text is accepted before the absolute test, so
// identical relative paths also pass; other relative paths give false, as juce::File needs
// absolute ones.
bool isWithinFolder (const juce::String& path, const juce::String& folder)
{
    if (folder.isEmpty() || path.isEmpty())
        return false;

    if (path.equalsIgnoreCase (folder))
        return true;

    if (! juce::File::isAbsolutePath (path) || ! juce::File::isAbsolutePath (folder))
        return false;

    return juce::File (path).isAChildOf (juce::File (folder));
}

// Builds the whole text each time, since prepareAudioFolder compares it with the file on disk:
// changing a word here rewrites the file at the next preparation. Folder names and limits such as
// 12 pads stand here as plain text and must be kept in step with the code by hand.
juce::String composeReadMe()
{
    juce::StringArray lines {
        "PASTA DE AUDIOS DO GROOVANA",
        juce::String::repeatedString ("=", 25),
        "",
        "Esta pasta guarda todos os sons do Groovana: kits de bateria, percussao, efeitos e loops.",
        "",
        "KITS DE BATERIA",
        "Cada pasta aqui dentro, exceto \"Percussao\", \"Efeitos\" e \"Loops\", e um kit e aparece na lista KIT.",
        "Cada peca do kit tem a sua propria pasta (veja a lista no fim deste arquivo).",
        "Para criar um kit, crie uma pasta (por exemplo \"Groovana 6\") e aperte o botao de atualizar:",
        "o Groovana cria as pastas das pecas dentro dela.",
        "O som padrao de cada pad e o primeiro arquivo da pasta da peca, ou o que o kit.json do kit disser.",
        "",
        "PERCUSSAO (CATEGORIAS)",
        "Cada pasta dentro de \"Percussao\" e uma categoria.",
        "Cada arquivo de audio vira um pad (ate 12), com o nome do arquivo, em ordem de nome.",
        "Numere os arquivos para escolher a ordem: \"01 Zabumba.wav\", \"02 Triangulo.wav\" (o numero nao aparece).",
        "Subpastas sao permitidas. Com mais de 12 arquivos, os outros aparecem na lista \"Sample\" de cada pad.",
        "",
        "EFEITOS",
        "Coloque os sons de efeito na pasta \"Efeitos\". Cada um vira um pad do instrumento Efeitos (ate 12),",
        "em ordem de nome (\"01 Explosao.wav\"). Escolha no editor em INSTRUMENTO > Efeitos.",
        "",
        "LOOPS (ABA LOOP)",
        "Cada pasta dentro de \"Loops\" e uma categoria (Forro, Sertanejo, Axe, Rock, Samba e Pagode, Frevo,",
        "Reggae ou qualquer outra). Ela guarda os loops gravados (arquivos .ritmo feitos com \"Novo...\")",
        "e os loops MIDI: uma pasta por loop, com um .mid por parte: \"Levada 1.mid\", \"Levada 2 - Tamborim.mid\",",
        "\"Virada 1.mid\", \"Final.mid\" (ate 8 levadas e 4 viradas).",
        "As notas tocam os pads com a mesma nota MIDI; notas de bateria que nenhum pad usa seguem o General MIDI.",
        "Arquivos com \"Percussao\" ou \"Efeitos\" no nome tocam os pads de percussao ou de efeitos.",
        "Arquivos da mesma parte tocam juntos.",
        "O andamento vem do ritmo.json ({\"bpm\": 90, \"compasso\": 4}), do .mid ou do nome da pasta (\"Pagode 90\").",
        "",
        "AUDIOS MISTURADOS (BATERIA)",
        "Arquivos soltos dentro de um kit (fora das pastas das pecas) ou direto nesta pasta aparecem na lista",
        "de todos os pads de bateria como \"Misturados\"; os que tem o nome da peca vem primeiro",
        "(por exemplo \"kick\" ou \"bumbo\" para Bumbo, \"snare\" ou \"caixa\" para Caixa).",
        "",
        "KIT.JSON (opcional, para kits gravados em estudio)",
        "Define o som de cada peca com camadas de velocidade (velMin/velMax, de 1 a 127) e variacoes",
        "alternadas (round-robin). Exemplo:",
        "{",
        "  \"pads\": [",
        "    { \"pad\": \"bumbo\", \"samples\": [",
        "        { \"file\": \"Bumbo/bumbo fraco.wav\", \"velMin\": 1, \"velMax\": 60 },",
        "        { \"file\": \"Bumbo/bumbo forte.wav\", \"velMin\": 61, \"velMax\": 127 } ] },",
        "    { \"pad\": \"caixa\", \"samples\": [ \"Caixa/caixa 1.wav\", \"Caixa/caixa 2.wav\" ] }",
        "  ]",
        "}",
        "",
        "Pastas das pecas (dentro de cada kit):",
    };

    for (auto p : piecesInGroup (PieceGroup::kit))
    {
        const auto& piece = pieceTable[(size_t) p];
        lines.add ("  " + makeString (piece.folder) + "   (" + makeString (piece.displayName) + ", \"" + makeString (piece.id) + "\" no kit.json)");
    }

    lines.add ("");
    lines.add ("Nao renomeie as pastas das pecas: o Groovana usa esses nomes.");

    return lines.joinIntoString ("\n") + "\n";
}

juce::StringArray builtInKitNames()
{
    juce::StringArray names;

    for (int i = 1; i <= 5; ++i)
        names.add ("Groovana " + juce::String (i));

    return names;
}

// Can be run repeatedly: existing folders are kept and missing ones added. The kit step must
// precede the piece folders, which go into the kits found by then.
void prepareAudioFolder()
{
    const auto root = audioFolder();
    root.createDirectory();

    // A root without kits gets the five built-in names; one folder of the user's own is enough to
    // stop this, and removing all kits brings them back at the next run.
    if (listKits().empty())
        for (auto& name : builtInKitNames())
            root.getChildFile (name).createDirectory();

    if (listPercussionCategories().empty())
    {
        const auto percussion = percussionFolder();

        for (auto* name : { u8"Forró", u8"Pagode", u8"Sertanejo" })
            percussion.getChildFile (juce::String::fromUTF8 (name)).createDirectory();
    }

    root.getChildFile (AudioFolderNames::loops).createDirectory();
    root.getChildFile (AudioFolderNames::effects).createDirectory();

    // Listed again so that kits just created above, and those the user added, receive their piece
    // folders.
    for (const auto& kit : listKits())
        for (auto p : piecesInGroup (PieceGroup::kit))
            childFileOf (kit.path, pieceTable[(size_t) p].folder).createDirectory();

    const auto readMe = root.getChildFile (AudioFolderNames::readMe);
    const auto wanted = composeReadMe();

    // Line ends are evened out first, so a file saved with CRLF is not rewritten for that alone;
    // another difference replaces it, the user's edits included.
    if (! readMe.existsAsFile() || withUnixLineEnds (readMe.loadFileAsString()) != wanted)
        replaceFileWithText (readMe, wanted);
}

} // namespace groovana
