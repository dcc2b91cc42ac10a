// The "Celular e banda" window over a bridge whose server listens on 127.0.0.1 and whose name
// responder answers on the loopback interface: addresses, the band tab's QR code (read back by
// zbarimg), sending a message, the people list with ten phones, and a picture of each tab.
#include "trilhora/model/Library.h"
#include "trilhora/phone/RemoteDialog.h"
#include "trilhora/remote/LoopbackRemote.h"
#include "trilhora/ui/UiTestSupport.h"

namespace tra
{
using namespace tra::test;

namespace
{
// Gives each test its own block of 12 ports. The server takes the first and the name responder
// takes port + 11, so slot 0 uses 28000 and 28011 and slot 1 starts at 28012. Two tests sharing a
// slot would compete for the same ports.
int dialogPort (int slot)
{
    return 28000 + slot * 12;
}

// The least a bridge needs as its stage: both state calls return a fresh empty object, and
// commands and status reports are dropped, so nothing seen in these tests comes from a player.
struct QuietStage : RemoteStage
{
    juce::var getControlState() override { return new juce::DynamicObject(); }
    juce::var getBandState() override { return new juce::DynamicObject(); }
    void applyRemoteCommand (const juce::var&) override {}
    void setRemoteStatus (bool, int, int) override {}
    void setLyricsWindowOpen (bool) override {}
};

// Paints the view to a PNG and returns what zbarimg reads from it. With no code found the result
// is an empty string, so the caller's comparison fails instead of crashing.
juce::String decodeQr (QrView& qr, const juce::String& name)
{
    const auto png = savePng (snapshot (qr), name);
    juce::StringArray lines;
    // trimEnd drops the final newline; otherwise the last line could be an empty one instead of
    // the data.
    lines.addLines (runTool ({ "zbarimg", "--quiet", "--raw", png.getFullPathName() }).trimEnd());
    // Only the last line counts, because the tool may print a note before the data.
    return lines[lines.size() - 1];
}

class RemoteDialogTest : public ::testing::Test
{
protected:
    // Each test calls this first, with a slot no other test uses. It returns void because the
    // ASSERT macros inside need that.
    void make (int slot)
    {
        port = dialogPort (slot);
        remote = makeLoopbackRemote (library, settings.user(), stage, port);
        remote->activate();
        ASSERT_TRUE (remote->setEnabled (true));
        ASSERT_TRUE (remote->getMdns().isRunning());
        dialog = std::make_unique<RemoteDialog> (*remote);
        // Replaces the machine's real address list with two fixed ones, so the box contents are
        // the same on every computer. The dialog was already built by then, so refresh() has to
        // follow for the list to take effect.
        dialog->localAddresses = []
        { return juce::StringArray { "192.168.1.20", "10.0.0.5" }; };
        dialog->refresh();
    }

    // The dialog holds a reference to the bridge, so it goes first. Resetting a pointer that a
    // test has already reset does nothing.
    void TearDown() override
    {
        closeAllAlerts();
        dialog.reset();
        // Destroying a juce::ChildProcess does not end its process; a curl still running stops at
        // its own --max-time.
        streams.clear();
        remote.reset();
    }

    // Order matters here: the bridge keeps pointers to library, settings and stage, so they are
    // declared before it and destroyed after it.
    ScopedLookAndFeel lookAndFeel;
    TempSettings settings;
    Library library;
    QuietStage stage;
    std::unique_ptr<RemoteControl> remote;
    std::unique_ptr<RemoteDialog> dialog;
    std::vector<std::unique_ptr<juce::ChildProcess>> streams;
    int port = 0;
};
} // namespace

TEST_F (RemoteDialogTest, AddressesTheBandTabAndItsQrCode)
{
    make (0);
    auto& box = dialog->addressBox;
    // One entry for the fixed name plus one for each of the two addresses set in make().
    ASSERT_EQ (box.getNumItems(), 3);
    EXPECT_EQ (box.getItemText (0), "trilhora.local  (nome fixo - recomendado)");
    EXPECT_EQ (box.getItemText (1), juce::String::fromUTF8 (u8"192.168.1.20  (número desta rede)"));
    EXPECT_EQ (box.getItemText (2), juce::String::fromUTF8 (u8"10.0.0.5  (número desta rede)"));
    // Ids start at 1 while item indexes start at 0, so id 1 is the fixed name at index 0.
    EXPECT_EQ (box.getSelectedId(), 1);
    EXPECT_TRUE (box.isEnabled());
    EXPECT_TRUE (dialog->addressHint.getText().startsWith ("Nome fixo:"));
    EXPECT_EQ (dialog->onOffButton.getButtonText(), "LIGADO (toque para desligar)");
    const auto adminUrl = "http://trilhora.local:" + juce::String (port) + "/?k=" + settings.user().getValue (RemoteControl::keyAdminCode);
    EXPECT_EQ (dialog->addressText.getText(), adminUrl);
    EXPECT_EQ (decodeQr (dialog->qr, "celular-qr-controle"), adminUrl);
    savePng (snapshot (*dialog), "celular-aba-meu-controle");

    // A chosen address stays chosen; on the band tab everything speaks of the musicians.
    box.setSelectedId (2, juce::sendNotificationSync);
    dialog->showTab (1);
    EXPECT_EQ (box.getSelectedId(), 2);
    // Id 2 is the item at index 1, hence 192.168.1.20. The musicians' link differs from the admin
    // one in both path (/m) and code.
    const auto bandUrl = "http://192.168.1.20:" + juce::String (port) + "/m?k=" + settings.user().getValue (RemoteControl::keyBandCode);
    EXPECT_EQ (decodeQr (dialog->qr, "celular-qr-banda"), bandUrl);
    EXPECT_EQ (dialog->newCodeButton.getButtonText(), juce::String::fromUTF8 (u8"Trocar código dos músicos"));
    EXPECT_TRUE (dialog->lyricsButton.isVisible());
    EXPECT_EQ (dialog->status.getText(), juce::String::fromUTF8 (u8"Aguardando os músicos..."));
    EXPECT_TRUE (dialog->instructions.getText().startsWith ("QR CODE DA BANDA"));
    EXPECT_TRUE (dialog->addressHint.getText().startsWith (juce::String::fromUTF8 (u8"Número desta rede")));
    savePng (snapshot (*dialog), "celular-aba-musicos");

    // Switched off: nothing to show.
    dialog->onOffButton.setToggleState (false, juce::dontSendNotification);
    remote->setEnabled (false);
    // setEnabled was called on the bridge directly and the button was changed without a
    // notification, so the dialog is told to read the new state here.
    dialog->refresh();
    EXPECT_EQ (dialog->qr.getModuleCount(), 0);
    EXPECT_EQ (dialog->qr.getFallback(), "Desligado");
    EXPECT_EQ (dialog->status.getText(), "Ligue para mostrar o QR Code");
    EXPECT_FALSE (dialog->newCodeButton.isEnabled());
}

TEST_F (RemoteDialogTest, SendingAMessageShowsTheSentCaptionForThreeStatusRefreshes)
{
    make (1);
    dialog->showTab (3);
    EXPECT_TRUE (dialog->messagesEmpty.isVisible());
    EXPECT_FALSE (dialog->deleteAllButton.isEnabled());

    // A message of spaces alone must not reach the bridge.
    dialog->messageEntry.setText ("   ", false);
    dialog->sendMessage();
    EXPECT_EQ (remote->getMessagesVar().size(), 0);

    // Picking a ready phrase only fills the entry; nothing is sent. The synchronous notification
    // makes the text available on the next line.
    dialog->readyBox.setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (dialog->messageEntry.getText(), juce::String::fromUTF8 (u8"REPETE O REFRÃO"));
    dialog->messageEntry.setText ("repete", false);
    dialog->sendMessage();
    ASSERT_EQ (remote->getMessagesVar().size(), 1);
    EXPECT_EQ (remote->getMessagesVar()[0]["from"].toString(), "Admin");
    EXPECT_TRUE (dialog->messageEntry.isEmpty());

    const auto sent = juce::String::fromUTF8 (u8"RECADO ENVIADO ✓");
    EXPECT_EQ (dialog->messageCaption.getText(), sent);
    // The sent caption survives two status refreshes and the third brings the normal one back. An
    // extra refreshStatus() call anywhere in this sequence would shift the count.
    dialog->refreshStatus();
    EXPECT_EQ (dialog->messageCaption.getText(), sent);
    dialog->refreshStatus();
    EXPECT_EQ (dialog->messageCaption.getText(), sent);
    dialog->refreshStatus();
    EXPECT_TRUE (dialog->messageCaption.getText().startsWith ("RECADO PARA TODOS"));

    dialog->refreshMessages();
    ASSERT_EQ (dialog->getNumMessageRows(), 1);
    EXPECT_EQ (dialog->getMessageRow (0)->title.getText(), "repete");
    EXPECT_TRUE (dialog->getMessageRow (0)->subtitle.getText().startsWith (juce::String::fromUTF8 (u8"Admin   ·   ")));
    EXPECT_EQ (dialog->messagesHeader.getText(), juce::String::fromUTF8 (u8"RECADOS ENVIADOS (1)  ·  ficam salvos neste computador"));
    EXPECT_TRUE (dialog->deleteAllButton.isEnabled());
    savePng (snapshot (*dialog), "celular-aba-recados");

    // triggerClick posts the click instead of running it at once, so the alert has to be waited
    // for.
    dialog->deleteAllButton.triggerClick();
    EXPECT_EQ (waitForAlert().title, "Apagar recados");
    ASSERT_TRUE (answerAlert ("Sim"));
    EXPECT_EQ (remote->getMessagesVar().size(), 0);
}

TEST_F (RemoteDialogTest, TenPhonesFillASixHundredAndTwentyPixelPeopleList)
{
    make (2);
    dialog->showTab (2);
    EXPECT_TRUE (dialog->peopleEmpty.isVisible());
    EXPECT_EQ (dialog->getPeopleHolder().getHeight(), 10);

    const auto code = settings.user().getValue (RemoteControl::keyBandCode);

    for (int i = 0; i < 9; ++i)
    {
        streams.push_back (std::make_unique<juce::ChildProcess>());
        // Each phone from an address of its own: the server takes at most 8 connections from one.
        streams.back()->start (juce::StringArray { "curl", "-sN", "--max-time", "20", "--interface", "127.0.0." + juce::String (i + 2), "http://127.0.0.1:" + juce::String (port) + "/events?k=" + code + "&d=tel" + juce::String (i) + "&n=Musico" + juce::String (i) });
    }

    streams.push_back (std::make_unique<juce::ChildProcess>());
    streams.back()->start (juce::StringArray { "curl", "-sN", "--max-time", "20", "http://127.0.0.1:" + juce::String (port) + "/events?k=" + settings.user().getValue (RemoteControl::keyAdminCode) + "&d=chefe&n=Chefe" });

    // The curl processes connect in their own time, so the rows are built only once the server
    // counts nine musicians and one admin.
    ASSERT_TRUE (pumpUntil ([&]
                            { return remote->getServer().getClients().size() == 10; }));
    dialog->refreshPeople();
    ASSERT_EQ (dialog->getNumPersonRows(), 10);
    EXPECT_EQ (dialog->getPeopleHolder().getHeight(), 620);
    EXPECT_FALSE (dialog->peopleEmpty.isVisible());

    auto* admin = dialog->getPersonRow (0); // admins first
    EXPECT_TRUE (admin->detail.getText().startsWith ("Controle (admin)"));
    EXPECT_FALSE (admin->producerButton.isVisible());
    auto* band = dialog->getPersonRow (1);
    EXPECT_EQ (band->name.getText(), "Musico0");
    ASSERT_TRUE (band->producerButton.isVisible());
    band->producerButton.triggerClick();
    ASSERT_TRUE (pumpUntil ([&]
                            { return remote->getServer().isProducer ("tel0"); }));
    // Read through the pointer taken before the click, so the row object has to survive the change
    // of producer.
    EXPECT_EQ (band->producerButton.getButtonText(), juce::String::fromUTF8 (u8"PRODUTOR ✓"));
    savePng (snapshot (*dialog), "celular-aba-conectados");

    // "Desconectar" and "Não": nothing changes; "Sim": the phone goes to the disconnected list.
    dialog->refreshPeople();
    // Row 0 is the admin and row 1 is Musico0, so row 2 is Musico1, device tel1.
    dialog->getPersonRow (2)->disconnectButton.triggerClick();
    EXPECT_EQ (waitForAlert().title, juce::String::fromUTF8 (u8"Desconectar músico"));
    ASSERT_TRUE (answerAlert (juce::String::fromUTF8 (u8"Não")));
    EXPECT_TRUE (remote->getServer().getKickedDevices().empty());
    dialog->getPersonRow (2)->disconnectButton.triggerClick();
    waitForAlert();
    ASSERT_TRUE (answerAlert ("Sim"));
    EXPECT_TRUE (remote->getServer().isKicked ("tel1"));
    // The list is rebuilt on every pass, because the row appears only when a refresh finds the
    // phone gone.
    ASSERT_TRUE (pumpUntil ([&]
                            { dialog->refreshPeople(); return dialog->getNumDisconnectedRows() == 1; }));
}

TEST_F (RemoteDialogTest, TheWindowGoesWithTheBridge)
{
    make (3);
    // Opens a second RemoteDialog in a window of its own. The fixture's dialog sits in no window
    // and is not counted in getNumOpenWindows().
    openRemoteDialog (*remote);
    ASSERT_TRUE (pumpUntil ([]
                            { return findOnDesktop<juce::DialogWindow>() != nullptr; }));
    auto* window = findOnDesktop<juce::DialogWindow>();
    EXPECT_EQ (window->getName(), "TRILHORA - Celular e banda");
    EXPECT_NE (dynamic_cast<RemoteDialog*> (window->getContentComponent()), nullptr);
    EXPECT_EQ (remote->getNumOpenWindows(), 1);

    dialog.reset();
    // Destroying the bridge must close the window before the destructor returns: no messages are
    // pumped between this line and the check.
    remote.reset();
    EXPECT_EQ (findOnDesktop<juce::DialogWindow>(), nullptr);
}

} // namespace tra
