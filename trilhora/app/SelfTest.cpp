#include "trilhora/app/SelfTest.h"
#include "common/util/ExactlyEqual.h"

#include "trilhora/app/ImageExport.h"
#include "trilhora/live/LiveScreen.h"
#include "trilhora/app/MainComponent.h"
#include "trilhora/app/TrilhoraApplication.h"
#include "trilhora/model/Helpers.h"

namespace tra
{

namespace
{
SelfTestCheck checkVersions()
{
    struct Case
    {
        const char* a;
        const char* b;
        int sign;
    };
    const Case cases[] = { { "0.4.10", "0.4.9", 1 }, { "1.2", "1.2.0", 0 }, { "1.02", "1.2", 0 }, { "0.7.0", "0.7.1", -1 } };

    for (auto& c : cases)
    {
        const auto r = compareVersions (c.a, c.b);
        if ((r > 0) - (r < 0) != c.sign)
            return { juce::String::fromUTF8 (u8"Comparação de versões"), false, juce::String (c.a) + " x " + c.b };
    }

    return { juce::String::fromUTF8 (u8"Comparação de versões"), true, {} };
}

SelfTestCheck checkLibraryFile()
{
    const SelfTestCheck failed { "Arquivo da biblioteca", false, {} };
    auto folder = juce::File::createTempFile ("trilhora-selftest");

    if (! folder.createDirectory())
        return failed;

    Library written;
    written.setFile (folder.getChildFile ("library.json"));
    Song song;
    song.id = createUniqueId();
    song.title = juce::String::fromUTF8 (u8"CANÇÃO DE TESTE");
    song.bpm = 96.0;
    written.songs.push_back (song);
    const auto saved = written.save();

    Library read;
    read.setFile (written.file);
    read.load();
    folder.deleteRecursively();

    const auto ok = saved && read.songs.size() == 1 && read.songs[0].title == song.title && read.songs[0].id == song.id && common::exactlyEqual (read.songs[0].bpm, 96.0);
    return { failed.name, ok, {} };
}

SelfTestCheck checkIcon()
{
    const auto image = renderAppIcon (512);
    const auto ok = image.isValid() && image.getWidth() == 512 && image.hasAlphaChannel() && image.getPixelAt (0, 0).getAlpha() == 0 && image.getPixelAt (256, 400).getAlpha() == 255;
    return { juce::String::fromUTF8 (u8"Ícone do programa"), ok, {} };
}
} // namespace

std::vector<SelfTestCheck> runSelfTestChecks()
{
    std::vector<SelfTestCheck> checks { checkVersions(), checkLibraryFile(), checkIcon() };

    // The audio, chord-chart, editor and remote checks are not part of this build: the report
    // says so instead of passing them.
    checks.push_back ({ juce::String::fromUTF8 (u8"Verificações de áudio, cifras, editor e controle remoto"), false, juce::String::fromUTF8 (u8"não disponíveis nesta versão") });
    return checks;
}

juce::String selfTestReport (const std::vector<SelfTestCheck>& checks)
{
    juce::String text;
    bool all = ! checks.empty();

    for (auto& check : checks)
    {
        text << (check.passed ? "OK   " : "FAIL ") << check.name;

        if (check.detail.isNotEmpty())
            text << ": " << check.detail;

        text << "\n";
        all = all && check.passed;
    }

    text << (all ? "RESULTADO: OK" : "RESULTADO: FALHOU") << "\n";
    return text;
}

bool runSelfTest (TrilhoraApplication&, const juce::File& reportFile)
{
    const auto checks = runSelfTestChecks();
    const auto written = writeTextCrLf (reportFile, selfTestReport (checks));
    return written && std::all_of (checks.begin(), checks.end(), [] (const SelfTestCheck& c)
                                   { return c.passed; });
}

bool generateSnapshots (TrilhoraApplication& app, const juce::File& folder)
{
    if (! folder.isDirectory() && ! folder.createDirectory())
        return false;

    // The demo library lives beside the pictures: the user's library file is never touched.
    auto& library = app.library;
    library.setFile (folder.getChildFile ("demo").getChildFile ("library.json"));
    library.songs.clear();
    library.shows.clear();
    library.cifras.clear();

    const char* titles[][2] = { { "ABERTURA", "BANDA DEMO" }, { u8"CANÇÃO DO PALCO", "BANDA DEMO" }, { "FINAL", "BANDA DEMO" } };
    Show show;
    show.id = createUniqueId();
    show.name = "SHOW DEMO";
    show.blocks.push_back ({ createUniqueId(), "BLOCO 1", {} });

    for (auto& t : titles)
    {
        Song song;
        song.id = createUniqueId();
        song.title = juce::String::fromUTF8 (t[0]);
        song.artist = t[1];
        library.songs.push_back (song);
        show.blocks[0].songs.add (song.id);
    }

    library.shows.push_back (show);
    library.file.getParentDirectory().createDirectory();
    if (! library.save())
        return false;

    MainComponent main (library, app.engine, app.properties);
    main.enterApp();
    main.getLiveScreen().loadSongAt (0);

    const char* names[] = { "palco", "meus-vs", "template", "montar-show", "cifras", "configuracoes" };

    bool allWritten = true;

    for (int i = 0; i < MainComponent::numScreens; ++i)
    {
        main.showScreen (i);
        allWritten &= renderComponentToPng (main, folder.getChildFile (juce::String ("tela-") + names[i] + ".png"));
    }

    return allWritten;
}

} // namespace tra
