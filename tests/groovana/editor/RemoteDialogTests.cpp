// The "Celular" window: the remote off and on (a loopback server, a responder on loopback and two
// LAN addresses given by the test), the QR code read back with zbarimg, a new access code, the
// layout, and the editor's button that opens the window once.
#include "EditorTestSupport.h"
#include "groovana/remote/RemoteFixture.h"

#include "groovana/remote/RemoteDialog.h"

using namespace groovana;
using namespace groovana::test;

namespace
{
// The accented literals are UTF-8 bytes, and juce::String built straight from a char pointer
// expects plain ASCII, so texts such as "ícone" must pass through here to compare equal.
juce::String u (const char* text)
{
    return juce::String::fromUTF8 (text);
}

/** What zbarimg reads from the QR view. */
juce::String decodeQr (QrView& view)
{
    // The tool works on files, so the view is drawn to a PNG first and read from a copy in this
    // folder, which has to exist until runTool has returned.
    tra::test::TempFolder tmp;
    const auto png = savePng (snapshot (view), "groovana-remote-qr");
    const auto copy = tmp / "qr.png";
    png.copyFileTo (copy);
    int rc = -1;
    const auto out = tra::test::runTool ({ "zbarimg", "--quiet", "--raw", copy.getFullPathName() }, &rc);
    // The first line that starts with "http" wins. Without one the result is an empty string,
    // which then fails the caller's comparison with the expected address.
    for (const auto& line : juce::StringArray::fromLines (out)) // the tool may also talk about D-Bus
        if (line.startsWith ("http"))
            return line.trim();
    return {};
}

// Drops the body and prints only the HTTP status, so the result is text such as "403". After five
// seconds without an answer curl gives up and prints "000".
juce::String curlStatus (const juce::String& url)
{
    return tra::test::runTool ({ "curl", "-s", "-o", "/dev/null", "-w", "%{http_code}", "--max-time", "5", url }).trim();
}
} // namespace

TEST (GroovanaRemoteDialog, StatusTexts)
{
    // The columns are running, number of addresses, number of phones and the expected text. Off
    // wins even with 2 addresses, no address comes before waiting, and 1 and 3 phones check the
    // singular and the plural.
    const std::tuple<bool, int, int, const char*> cases[] = {
        { false, 2, 0, "Desligado" },
        { true, 0, 0, "Sem rede local" },
        { true, 2, 0, "Aguardando o celular..." },
        { true, 2, 1, "1 celular conectado" },
        { true, 2, 3, "3 celulares conectados" },
    };
    for (const auto& [running, addresses, phones, text] : cases)
        EXPECT_EQ (RemoteDialog::statusText (running, addresses, phones), text);
}

TEST (GroovanaRemoteDialog, OffThenOnWithTheQrCodeOfTheFixedName)
{
    ignoreXErrors();
    RemoteFixture fixture (30);
    auto& remote = fixture.make();
    RemoteDialog dialog (remote);
    // A fixed list keeps the entries and their ids independent of the network of the computer that
    // runs the test.
    dialog.localAddresses = []
    { return juce::StringArray ({ "192.168.1.20", "10.0.0.5" }); };
    dialog.refresh();

    EXPECT_EQ (dialog.getQrView().getMessage(), "Ligue para mostrar o QR Code");
    EXPECT_EQ (dialog.getQrView().getModulesPerSide(), 0);
    EXPECT_EQ (dialog.getStatusLabel().getText(), "Desligado");
    EXPECT_EQ (dialog.getStatusLabel().findColour (juce::Label::textColourId).getARGB(), 0xff8a93a0u);
    EXPECT_EQ (dialog.getHintLabel().getText(), juce::String());
    EXPECT_FALSE (dialog.getHostBox().isEnabled());
    EXPECT_FALSE (dialog.getNewCodeButton().isEnabled());
    EXPECT_EQ (dialog.getOnOffButton().getButtonText(), "DESLIGADO (clique para ligar)");

    // Layout at the nominal size.
    EXPECT_EQ (dialog.getQrView().getBounds(), juce::Rectangle<int> (20, 74, 300, 300));
    EXPECT_EQ (dialog.getOnOffButton().getBounds(), juce::Rectangle<int> (520, 22, 280, 36));
    EXPECT_EQ (dialog.getHostBox().getBounds(), juce::Rectangle<int> (420, 74, 380, 30));
    EXPECT_EQ (dialog.getNewCodeButton().getBounds(), juce::Rectangle<int> (344, 448, 240, 32));

    // triggerClick only posts the click, so nothing changes until the message loop runs in the
    // wait below.
    dialog.getOnOffButton().triggerClick();
    // Both the server and the answer for the fixed name must be up, because the checks below use
    // the port and expect that name. The assertion ends the case here, since nothing after it
    // makes sense with the remote off.
    ASSERT_TRUE (tra::test::pumpUntil ([&]
                                       { return remote.isRunning() && remote.isHostNameAnswered(); }));

    // Opened with the remote on: the fixed name first, and chosen.
    RemoteDialog opened (remote);
    opened.localAddresses = dialog.localAddresses;
    opened.refresh();
    // Nobody has chosen anything in this second dialog, so id 1 is its own default.
    EXPECT_EQ (opened.getHostBox().getSelectedId(), 1);
    EXPECT_EQ (opened.getHostBox().getItemText (0), "groovana.local  (nome fixo: vale em qualquer rede)");
    // The synchronous notification runs the box's change handler before the call returns, so no
    // pumping is needed. Ids start at 1 and item indexes at 0: id 1 is item 0.
    dialog.getHostBox().setSelectedId (1, juce::sendNotificationSync);
    dialog.refresh();

    // The fixed name plus the two addresses given above.
    ASSERT_EQ (dialog.getHostBox().getNumItems(), 3);
    EXPECT_EQ (dialog.getHostBox().getItemText (0), "groovana.local  (nome fixo: vale em qualquer rede)");
    EXPECT_EQ (dialog.getHostBox().getSelectedId(), 1);
    EXPECT_TRUE (dialog.getHostBox().isEnabled());
    EXPECT_EQ (dialog.getOnOffButton().getButtonText(), "LIGADO (clique para desligar)");
    EXPECT_EQ (dialog.getStatusLabel().getText(), "Aguardando o celular...");
    EXPECT_EQ (dialog.getStatusLabel().findColour (juce::Label::textColourId).getARGB(), 0xffff7a1au);
    EXPECT_EQ (dialog.getHintLabel().getText(), u (u8"Nome fixo: o ícone salvo no celular funciona em qualquer rede."));

    // Port and code are read from the running remote, and the text field and the QR code must both
    // carry exactly this address.
    const auto address = "http://groovana.local:" + juce::String (remote.getPort()) + "/?k=" + remote.getAccessCode();
    EXPECT_EQ (dialog.getAddressField().getText(), address);
    EXPECT_EQ (decodeQr (dialog.getQrView()), address);
    savePng (snapshot (dialog), "groovana-remote-dialog");

    // A network number re-encodes the code; the choice survives refreshes.
    dialog.getHostBox().setSelectedId (3, juce::sendNotificationSync);
    dialog.refresh();
    EXPECT_EQ (dialog.getHostBox().getSelectedId(), 3);
    EXPECT_EQ (decodeQr (dialog.getQrView()), "http://10.0.0.5:" + juce::String (remote.getPort()) + "/?k=" + remote.getAccessCode());
    EXPECT_EQ (dialog.getHintLabel().getText(), u (u8"Número desta rede: muda se trocar de roteador (aí leia o QR Code de novo)."));

    // A new access code: the old one is refused, the new address shows at once.
    const auto oldCode = remote.getAccessCode();
    // The request goes through loopback because the two listed addresses are made up for the test
    // and need not belong to this computer.
    const auto oldUrl = "http://127.0.0.1:" + juce::String (remote.getPort()) + "/ping?k=" + oldCode;
    dialog.getNewCodeButton().triggerClick();
    tra::test::pumpFor (20);
    EXPECT_NE (remote.getAccessCode(), oldCode);
    // Only the end is compared: the code changes, while the host chosen above plays no part in
    // this check.
    EXPECT_TRUE (dialog.getAddressField().getText().endsWith ("/?k=" + remote.getAccessCode()));
    // 403 shows that the server is still answering and turns the old code down; a stopped server
    // would give "000".
    EXPECT_EQ (curlStatus (oldUrl), "403");

    dialog.getOnOffButton().triggerClick();
    tra::test::pumpFor (20);
    EXPECT_FALSE (remote.isRunning());
}

TEST (GroovanaRemoteDialog, WithoutANetworkTheCodeGivesWayToTheMessage)
{
    ignoreXErrors();
    RemoteFixture fixture (31);
    auto& remote = fixture.make();
    RemoteDialog dialog (remote);
    dialog.localAddresses = []
    { return juce::StringArray(); };
    // Switched on directly, without the button, so the result is known at once and no click has to
    // be pumped. The remote runs; only the address list is empty.
    ASSERT_TRUE (remote.setEnabled (true));
    dialog.refresh();
    EXPECT_EQ (dialog.getStatusLabel().getText(), "Sem rede local");
    EXPECT_EQ (dialog.getQrView().getMessage(), "Computador sem rede: conecte no Wi-Fi");
    EXPECT_EQ (dialog.getQrView().getModulesPerSide(), 0);
    remote.setEnabled (false);
}

using GroovanaPhoneWindow = EditorFixture;

TEST_F (GroovanaPhoneWindow, TheButtonOpensOneWindowAndTheEditorClosesIt)
{
    // A SafePointer turns null when its component is deleted. It is declared outside the block so
    // that it can still be checked after the editor is gone.
    juce::Component::SafePointer<juce::Component> window;
    {
        MainComponent editor (*processor);
        EXPECT_EQ (editor.getPhoneButton().getButtonText(), "Celular");
        editor.getPhoneButton().triggerClick();
        tra::test::pumpFor (50);
        window = editor.getPhoneWindow();
        ASSERT_NE (window, nullptr);
        editor.getPhoneButton().triggerClick();
        tra::test::pumpFor (20);
        // A second click that built another window would give a different pointer here.
        EXPECT_EQ (editor.getPhoneWindow(), window.getComponent());
        EXPECT_EQ (window->getName(), "Celular");
    }
    // Leaving the block destroyed the editor, and null proves that the window was deleted with it.
    EXPECT_EQ (window, nullptr);
}
