#include "trilhora/app/SelfTest.h"
#include "trilhora/selftest/SelfTestRunner.h"

#include <iostream>
#include "common/util/ExactlyEqual.h"

#include "trilhora/app/ImageExport.h"
#include "trilhora/live/LiveScreen.h"
#include "trilhora/app/MainComponent.h"
#include "trilhora/app/TrilhoraApplication.h"
#include "trilhora/model/Helpers.h"

namespace tra
{

bool runSelfTest (TrilhoraApplication& app, const juce::File& reportFile)
{
    bool passed = false;
    const auto report = runSelfTestChecks (app.engine, passed);

    // The exit code still follows the checks' result only when the report could be written.
    if (! writeTextCrLf (reportFile, report))
    {
        std::cerr << juce::String::fromUTF8 (u8"--selftest: não foi possível gravar o relatório ").toStdString()
                  << reportFile.getFullPathName().toStdString() << std::endl;
        return false;
    }

    return passed;
}

juce::StringArray generateSnapshots (TrilhoraApplication& app, const juce::File& folder)
{
    if (! folder.isDirectory() && ! folder.createDirectory())
        return { folder.getFullPathName() };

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
        return { library.file.getFullPathName() };

    MainComponent main (library, app.engine, app.properties);
    main.phoneRemoteAllowed = false; // pictures only: no server on the network
    main.enterApp();
    main.getLiveScreen().loadSongAt (0);

    const char* names[] = { "palco", "meus-vs", "template", "montar-show", "cifras", "configuracoes" };

    juce::StringArray failed;

    for (int i = 0; i < MainComponent::numScreens; ++i)
    {
        main.showScreen (i);
        if (! renderComponentToPng (main, folder.getChildFile (juce::String ("tela-") + names[i] + ".png")))
            failed.add (juce::String ("tela-") + names[i] + ".png");
    }

    return failed;
}

} // namespace tra
