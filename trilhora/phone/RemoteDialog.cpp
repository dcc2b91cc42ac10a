/*
 * Shows the dialog that connects the user's own phone and the band's phones to one RemoteControl,
 * in four tabs selected by the tab field. The constructor wires the controls, adds them hidden and
 * starts a timer. refresh() rebuilds everything that depends on the tab, the server state or the
 * network addresses, then calls resized(), which decides what is visible. The timer runs only the
 * three partial refreshes for status, people and messages. Those compare a signature of the data
 * with the last one, so rows are recreated only when their data changed.
 */
#include "trilhora/phone/RemoteDialog.h"

#include "common/net/LocalAddresses.h"
#include "trilhora/model/Helpers.h"
#include "trilhora/ui/Dialogs.h"
#include "trilhora/ui/FontShim.h"
#include "trilhora/ui/TraLookAndFeel.h"
#include "trilhora/ui/UpperCaseFilter.h"

namespace tra
{

namespace
{
namespace colours
{
// ARGB values with alpha ff, so fully opaque. Softer button shades are derived on the spot with
// withAlpha(), where 140 of 255 is about 55 %.
const juce::Colour bg { 0xff0c0e13 }, panel { 0xff151922 }, panel2 { 0xff1d2230 }, panel3 { 0xff262c3b },
    text { 0xffeef1f7 }, dim { 0xff8b94a8 }, accent { 0xff7c5cff }, accent2 { 0xff22d3ee }, play { 0xff22c55e },
    stop { 0xffef4444 }, warn { 0xfffbbf24 };
}

const auto topLeft = juce::Justification::topLeft;
const auto left = juce::Justification::centredLeft;

// Each line goes through utf8() before joining, because the texts hold accented letters. Line
// breaks go between entries only, and an empty entry gives a blank line. The list takes const
// char*, which u8 literals are only before C++20 or with char8_t switched off.
juce::String joinLines (std::initializer_list<const char*> lines)
{
    juce::StringArray all;

    for (const auto* line : lines)
        all.add (utf8 (line));

    return all.joinIntoString ("\n");
}

// The text is built on the first call and kept, so the returned reference stays valid and repeated
// refreshes do not join the lines again.
const juce::String& phoneText()
{
    static const auto text = joinLines ({ u8"1.  Conecte o celular no MESMO Wi-Fi deste computador",
                                          u8"     (roteador do palco ou Acesso Pessoal do iPhone).",
                                          u8"2.  Abra a Câmera do iPhone, aponte para o QR Code",
                                          u8"     e toque no link que aparecer.",
                                          u8"3.  Use o celular na horizontal.",
                                          u8"4.  No Safari, toque em Compartilhar > \"Adicionar à Tela de",
                                          u8"     Início\": vira um ícone que abre como app.",
                                          u8"",
                                          u8"Não precisa de internet. Se a música estiver tocando e o",
                                          u8"celular desconectar, o show continua normalmente no PC.",
                                          u8"",
                                          u8"Para a tela do iPhone não apagar: Ajustes > Tela e Brilho >",
                                          u8"Bloqueio Automático > Nunca (durante o show)." });
    return text;
}

const juce::String& bandText()
{
    static const auto text = joinLines ({ u8"QR CODE DA BANDA (um só para todos os músicos)",
                                          u8"",
                                          u8"1.  Cada músico lê este QR Code com a câmera do celular",
                                          u8"     (mesmo Wi-Fi do computador) e digita o nome dele.",
                                          u8"2.  Músicos veem o repertório, a música atual, as observações",
                                          u8"     da banda e os recados. Cada um faz as próprias anotações.",
                                          u8"3.  Vocalista/monitor: no menu ☰ do celular, toque em \"Letra e cifra\".",
                                          u8"     Tablet, TV ou notebook ligado a um monitor também servem.",
                                          u8"",
                                          u8"Músicos NÃO controlam o som. Para alguém enviar recados,",
                                          u8"marque como Produtor na aba Conectados.",
                                          u8"Muitos músicos: use um roteador no palco (não precisa de internet)." });
    return text;
}

// Cuts n pixels off the top of area and returns them, shrinking area itself. The clamp keeps a
// small layout from going negative: asking for 40 of a height of 30 yields 30 and leaves 0, and a
// negative n takes nothing.
juce::Rectangle<int> takeTop (juce::Rectangle<int>& area, int n)
{
    return area.removeFromTop (juce::jlimit (0, juce::jmax (0, area.getHeight()), n));
}

juce::Rectangle<int> takeBottom (juce::Rectangle<int>& area, int n)
{
    return area.removeFromBottom (juce::jlimit (0, juce::jmax (0, area.getHeight()), n));
}

juce::Rectangle<int> takeLeft (juce::Rectangle<int>& area, int n)
{
    return area.removeFromLeft (juce::jlimit (0, juce::jmax (0, area.getWidth()), n));
}

// The slice comes off the right edge, so consecutive calls place items from right to left.
juce::Rectangle<int> takeRight (juce::Rectangle<int>& area, int n)
{
    return area.removeFromRight (juce::jlimit (0, juce::jmax (0, area.getWidth()), n));
}
} // namespace

//==============================================================================
RemoteDialog::InfoRow::InfoRow (const juce::String& titleText, const juce::String& subtitleText, juce::Colour accentColour, const juce::String& buttonText, juce::Colour buttonColour, std::function<void()> action) :
    accent (accentColour)
{
    setLabelFont (title, 16.0f, juce::Font::bold, colours::text, left);
    // Long titles are squeezed to 70 % of their width before they get cut off.
    title.setMinimumHorizontalScale (0.7f);
    title.setText (titleText, juce::dontSendNotification);
    setLabelFont (subtitle, 12.5f, juce::Font::plain, colours::dim, left);
    subtitle.setText (subtitleText, juce::dontSendNotification);
    button.setButtonText (buttonText);
    button.setColour (juce::TextButton::buttonColourId, buttonColour);
    // The row knows nothing of what its button does; the dialog passes in the action, which is why
    // the same row serves both messages and disconnected devices.
    button.onClick = std::move (action);

    for (auto* c : std::initializer_list<juce::Component*> { &title, &subtitle, &button })
        addAndMakeVisible (c);
}

// The background stays 3 px clear of the top and bottom edges, which separates stacked rows, and a
// 4 px stripe in the accent colour marks the left edge.
void RemoteDialog::InfoRow::paint (juce::Graphics& g)
{
    g.setColour (colours::panel2);
    g.fillRoundedRectangle (0.0f, 3.0f, (float) getWidth(), (float) getHeight() - 6.0f, 8.0f);
    g.setColour (accent);
    g.fillRoundedRectangle (0.0f, 3.0f, 4.0f, (float) getHeight() - 6.0f, 2.0f);
}

// The button takes only its x and width from the slice and is centred over the full row height.
// For a row 62 px high the inner area is 50, so the title gets 50 / 2 + 2 = 27 and the subtitle
// the remaining 23.
void RemoteDialog::InfoRow::resized()
{
    auto inner = getLocalBounds().reduced (14, 6);
    auto right = takeRight (inner, 150);
    button.setBounds (right.getX(), 10, right.getWidth(), getHeight() - 20);
    takeRight (inner, 10);
    title.setBounds (takeTop (inner, inner.getHeight() / 2 + 2));
    subtitle.setBounds (inner);
}

RemoteDialog::PersonRow::PersonRow (RemoteControl& remote, const RemoteServer::ClientInfo& info) :
    client (info)
{
    // The handlers below capture remote by reference. That refers to the RemoteControl itself, not
    // to the constructor's parameter, so it must outlive the row.
    setLabelFont (name, 16.0f, juce::Font::bold, colours::text, left);
    name.setText (client.name.isNotEmpty() ? client.name : juce::String ("(sem nome)"), juce::dontSendNotification);
    setLabelFont (detail, 12.5f, juce::Font::plain, colours::dim, left);
    detail.setText (RemoteControl::roleLabel (client) + utf8 (u8"   ·   ") + client.address, juce::dontSendNotification);
    addAndMakeVisible (name);
    addAndMakeVisible (detail);

    // Only band members with a device id get the two buttons, since both actions address a device
    // by that id. Otherwise the buttons are never added or made visible, and resized() gives their
    // room to the labels.
    if (client.role == RemoteServer::roleBand && client.deviceId.isNotEmpty())
    {
        styleToggleButton (producerButton, colours::warn);
        producerButton.setToggleState (client.producer, juce::dontSendNotification);
        producerButton.setButtonText (client.producer ? utf8 (u8"PRODUTOR ✓") : juce::String ("Tornar produtor"));
        producerButton.setTooltip (utf8 (u8"Produtor pode enviar recados para todos (não controla o som)"));
        producerButton.onClick = [this, &remote]
        {
            const bool on = producerButton.getToggleState();
            remote.setProducer (client.deviceId, client.name, on);
            // The caption changes at once. The producer flag is also part of the signature in
            // refreshPeople(), so a change in the server's list recreates the row later.
            producerButton.setButtonText (on ? utf8 (u8"PRODUTOR ✓") : juce::String ("Tornar produtor"));
        };

        disconnectButton.setButtonText ("Desconectar");
        disconnectButton.setTooltip (utf8 (u8"Tira este celular da banda. Ele só volta quando você tocar em \"Permitir de novo\"."));
        disconnectButton.setColour (juce::TextButton::buttonColourId, colours::stop.withAlpha ((juce::uint8) 140));
        disconnectButton.onClick = [this, &remote]
        {
            // Name and device id are copied out, and the confirmation captures these copies
            // instead of this: the timer may delete the row while the question is still open.
            const auto shown = name.getText();
            const auto device = client.deviceId;
            confirmYesNo (utf8 (u8"Desconectar músico"),
                          "Desconectar " + shown + utf8 (u8"?\n\nO celular dele sai da banda na hora e não consegue voltar até você tocar em "
                                                         u8"\"Permitir de novo\" (ou fechar e abrir o TRILHORA)."),
                          [&remote, device, shown]
                          { remote.getServer().kickDevice (device, shown); });
        };

        addAndMakeVisible (producerButton);
        addAndMakeVisible (disconnectButton);
    }
}

void RemoteDialog::PersonRow::paint (juce::Graphics& g)
{
    g.setColour (colours::panel2);
    g.fillRoundedRectangle (0.0f, 3.0f, (float) getWidth(), (float) getHeight() - 6.0f, 8.0f);
}

// Works from right to left, and a hidden button takes no room. With both buttons in a row 600 px
// wide, the labels get 576 - 120 - 8 - 150 = 298 px.
void RemoteDialog::PersonRow::resized()
{
    auto inner = juce::Rectangle<int> (12, 6, juce::jmax (0, getWidth() - 24), juce::jmax (0, getHeight() - 12));

    if (disconnectButton.isVisible())
    {
        auto slot = takeRight (inner, 120);
        disconnectButton.setBounds (slot.getX(), 10, slot.getWidth(), getHeight() - 20);
        takeRight (inner, 8);
    }

    if (producerButton.isVisible())
    {
        auto slot = takeRight (inner, 150);
        producerButton.setBounds (slot.getX(), 10, slot.getWidth(), getHeight() - 20);
    }

    name.setBounds (takeTop (inner, inner.getHeight() / 2 + 2));
    detail.setBounds (inner);
}

//==============================================================================
RemoteDialog::RemoteDialog (RemoteControl& bridge) :
    localAddresses ([]
                    { return common::getLocalAddresses(); }),
    remote (bridge)
{
    setLabelFont (title, 22.0f, juce::Font::bold, colours::text, left);
    title.setText ("Celular e banda", juce::dontSendNotification);

    styleToggleButton (onOffButton, colours::play);
    onOffButton.onClick = [this]
    { switchOnOff(); };

    // The position in this array is the value of tab: 0 own control, 1 band, 2 connected people, 3
    // messages. The zeros are placeholders until refreshStatus() puts in the counts.
    const char* tabTexts[] = { "Meu controle", u8"Músicos e letra", "Conectados (0)", "Recados (0)" };

    for (int i = 0; i < 4; ++i)
    {
        tabButtons[i].setButtonText (utf8 (tabTexts[i]));
        tabButtons[i].onClick = [this, i]
        { showTab (i); };
    }

    setLabelFont (addressCaption, 12.0f, juce::Font::bold, colours::dim, left);
    addressCaption.setText (utf8 (u8"ENDEREÇO"), juce::dontSendNotification);
    addressBox.setTooltip (utf8 (u8"Nome fixo (recomendado) ou o número desta rede"));
    // refresh() refills this same box, and does so with dontSendNotification; otherwise it would
    // call itself again through this handler.
    addressBox.onChange = [this]
    { refresh(); };
    addressText.setReadOnly (true);
    addressText.setFont (makeFont (15.0f, juce::Font::bold));
    setLabelFont (addressHint, 12.5f, juce::Font::plain, colours::accent2, left);
    setLabelFont (status, 15.0f, juce::Font::bold, colours::dim, left);
    setLabelFont (blockedNote, 12.0f, juce::Font::plain, colours::warn, topLeft);
    setLabelFont (instructions, 14.0f, juce::Font::plain, colours::text, topLeft);

    // One button serves the first two tabs, so the tab decides whose code is renewed. The refresh
    // afterwards rebuilds the URL and with it the QR code.
    newCodeButton.onClick = [this]
    {
        if (tab == 1)
            remote.renewBandCode();
        else
            remote.renewAdminCode();
        refresh();
    };
    lyricsButton.onClick = [this]
    {
        remote.toggleLyricsWindow();
        refresh();
    };

    // The false leaves ownership with the dialog, whose member the holder is; the viewport must
    // not delete it.
    peopleViewport.setViewedComponent (&peopleHolder, false);
    peopleViewport.setScrollBarsShown (true, false);
    setLabelFont (peopleEmpty, 15.0f, juce::Font::plain, colours::dim, juce::Justification::centred);

    setLabelFont (messagesHeader, 12.0f, juce::Font::bold, colours::dim, left);
    deleteAllButton.setButtonText ("Apagar todos");
    deleteAllButton.setColour (juce::TextButton::buttonColourId, colours::stop.withAlpha ((juce::uint8) 140));
    deleteAllButton.onClick = [this]
    {
        // The dialog can be closed while the question is open, so the answer goes through a
        // SafePointer, which turns null once the dialog is deleted.
        confirmYesNo ("Apagar recados", utf8 (u8"Apagar todos os recados? Eles somem também dos celulares."), [safe = juce::Component::SafePointer<RemoteDialog> (this)]
                      {
                          if (safe != nullptr)
                              safe->remote.clearMessages(); });
    };
    messagesViewport.setViewedComponent (&messagesHolder, false);
    messagesViewport.setScrollBarsShown (true, false);
    setLabelFont (messagesEmpty, 15.0f, juce::Font::plain, colours::dim, juce::Justification::centred);
    messagesEmpty.setText (utf8 (u8"Nenhum recado ainda.\nOs recados enviados por você e pelo produtor aparecem aqui."),
                           juce::dontSendNotification);
    setLabelFont (messageCaption, 12.0f, juce::Font::bold, colours::dim, left);
    messageCaption.setText (utf8 (u8"RECADO PARA TODOS (músicos, tela da letra e controle)"), juce::dontSendNotification);

    readyBox.setTextWhenNothingSelected ("Recados prontos...");
    const auto quick = RemoteControl::getQuickMessages();

    // Item ids start at 1 because a ComboBox uses 0 for "nothing selected". Blank entries are
    // skipped without renumbering: "A", "", "B" gives the ids 1 and 3.
    for (int i = 0; i < quick.size(); ++i)
        if (quick[i].isNotEmpty())
            readyBox.addItem (quick[i], i + 1);

    readyBox.onChange = [this]
    {
        // The id is 0 when sendMessage() or anything else has cleared the box, and then the entry
        // stays as it is. A real choice replaces whatever was typed, and the false suppresses the
        // editor's change message.
        if (readyBox.getSelectedId() > 0)
            messageEntry.setText (toUpperPortuguese (readyBox.getText()), false);
    };

    messageEntry.setFont (makeFont (16.0f));
    messageEntry.setTextToShowWhenEmpty ("Escreva o recado...", colours::dim);
    installUpperCaseFilter (messageEntry, 140);
    messageEntry.onReturnKey = [this]
    { sendMessage(); };
    sendButton.setButtonText ("Enviar recado");
    sendButton.setColour (juce::TextButton::buttonColourId, colours::warn.withAlpha ((juce::uint8) 204));
    sendButton.onClick = [this]
    { sendMessage(); };

    // addChildComponent() adds the controls without showing them, so no control of another tab
    // appears before resized() has set the visibility.
    for (auto* c : std::initializer_list<juce::Component*> {
             &title, &onOffButton, &tabButtons[0], &tabButtons[1], &tabButtons[2], &tabButtons[3], &qr, &addressCaption, &addressBox, &addressText, &addressHint, &status, &blockedNote, &instructions, &newCodeButton, &lyricsButton, &peopleViewport, &peopleEmpty, &messagesHeader, &deleteAllButton, &messagesViewport, &messagesEmpty, &messageCaption, &readyBox, &messageEntry, &sendButton })
        addChildComponent (c);

    for (auto* c : std::initializer_list<juce::Component*> { &title, &onOffButton, &tabButtons[0], &tabButtons[1], &tabButtons[2], &tabButtons[3] })
        c->setVisible (true); // always shown; the rest follows the tab

    // setSize() runs resized() at once, so it has to follow the wiring and adding of the children.
    // The timer starts last, when the first full refresh is done.
    setSize (980, 620);
    refresh();
    startTimer (700);
}

// The timer stops first so that no tick meets half-cleared rows. Clearing the rows here deletes
// them while their holder components still exist, whatever the order of the members.
RemoteDialog::~RemoteDialog()
{
    stopTimer();
    personRows.clear();
    disconnectedRows.clear();
    messageRows.clear();
}

// The address list and the QR code are left out on purpose of this path: refilling the box every
// 700 ms would disturb a user who has it open. They are renewed by refresh().
void RemoteDialog::timerCallback()
{
    refreshStatus();
    refreshPeople();
    refreshMessages();
}

void RemoteDialog::refresh()
{
    const bool running = server().isRunning();
    // Item ids are positions in addresses plus one. The selection is remembered as text, and read
    // before the lists are cleared, because positions may shift: if B had id 2 behind a host name
    // that is now gone, B is found again with id 1.
    const int chosen = addressBox.getSelectedId();
    const auto remembered = chosen > 0 ? addresses[chosen - 1] : juce::String();
    addressBox.clear (juce::dontSendNotification);
    addresses.clear();

    // The host name goes in first, so it has id 1 and is the default when nothing was chosen
    // before.
    if (remote.getMdns().isRunning() && remote.getMdns().localHostName().isNotEmpty())
    {
        addresses.add (remote.getMdns().localHostName());
        addressBox.addItem (addresses[0] + "  (nome fixo - recomendado)", 1);
    }

    const auto lan = localAddresses ? localAddresses() : juce::StringArray();

    for (const auto& address : lan)
    {
        addresses.add (address);
        // The address was added just before, so size() is already its position plus one.
        addressBox.addItem (address + utf8 (u8"  (número desta rede)"), addresses.size());
    }

    const int again = addresses.indexOf (remembered);
    // Falls back to the first entry if the remembered one has gone. With an empty list no item has
    // id 1, getSelectedId() then returns 0, and the check below leaves the host empty.
    addressBox.setSelectedId (remembered.isNotEmpty() && again >= 0 ? again + 1 : 1, juce::dontSendNotification);

    for (int i = 0; i < 4; ++i)
        tabButtons[i].setColour (juce::TextButton::buttonColourId, i == tab ? colours::accent : colours::panel2);

    onOffButton.setToggleState (running, juce::dontSendNotification);
    onOffButton.setButtonText (running ? "LIGADO (toque para desligar)" : "DESLIGADO (toque para ligar)");

    const int selected = addressBox.getSelectedId();
    const auto host = selected > 0 ? addresses[selected - 1] : juce::String();
    juce::String url;

    // A host name alone is not enough: without a LAN address no phone could reach the computer, so
    // the URL stays empty and the texts below report the missing network. Every tab but the band's
    // uses the admin URL.
    if (running && host.isNotEmpty() && ! lan.isEmpty())
        url = tab == 1 ? remote.getBandUrl (host) : remote.getAdminUrl (host);

    qr.setText (url, running ? "Sem rede" : "Desligado");
    addressText.setText (url.isNotEmpty() ? url : running ? juce::String ("Computador sem rede: conecte no Wi-Fi")
                                                          : juce::String(),
                         false);

    if (! running)
        addressHint.setText ({}, juce::dontSendNotification);
    else
        addressHint.setText (host.endsWith (".local")
                                 ? utf8 (u8"Nome fixo: salve na Tela de Início uma vez e use em qualquer rede (casa, palco, hotspot).")
                                 : utf8 (u8"Número desta rede: muda se trocar de roteador (aí é preciso ler o QR Code de novo)."),
                             juce::dontSendNotification);

    // With a single address there is nothing to choose, so the box is enabled only from two
    // upwards.
    addressBox.setEnabled (running && addresses.size() > 1);
    newCodeButton.setEnabled (running);

    if (tab == 1)
    {
        newCodeButton.setButtonText (utf8 (u8"Trocar código dos músicos"));
        newCodeButton.setTooltip (utf8 (u8"Desconecta todos os músicos: eles precisam ler o QR Code novo (o seu controle continua)"));
    }
    else
    {
        newCodeButton.setButtonText (utf8 (u8"Trocar meu código de acesso"));
        newCodeButton.setTooltip (utf8 (u8"Desconecta o seu controle: será preciso ler o QR Code de novo (os músicos continuam)"));
    }

    lyricsButton.setButtonText (remote.isLyricsWindowOpen() ? "Fechar a letra no monitor do PC" : "Abrir a letra no monitor do PC");
    instructions.setText (tab == 1 ? bandText() : phoneText(), juce::dontSendNotification);

    // The partial refreshes come after the address part, and resized() comes last because it sets
    // the visibility for the current tab and passes new widths on to the rows.
    refreshStatus();
    refreshPeople();
    refreshMessages();
    resized();
}

// Runs on every tick as well as from refresh() and sendMessage(). It asks for the local addresses
// anew, so the status line follows a lost or regained network between full refreshes.
void RemoteDialog::refreshStatus()
{
    const bool running = server().isRunning();
    const int admins = server().countAdminStreams(), band = server().countBandStreams();
    // One admin stream and four band streams show as 5. This counts open streams, while the list
    // on that tab is built from getClients().
    tabButtons[2].setButtonText ("Conectados (" + juce::String (admins + band) + ")");
    tabButtons[3].setButtonText ("Recados (" + juce::String (remote.getMessagesVar().size()) + ")");

    const auto lan = localAddresses ? localAddresses() : juce::StringArray();

    if (! running)
    {
        status.setColour (juce::Label::textColourId, colours::dim);
        status.setText ("Ligue para mostrar o QR Code", juce::dontSendNotification);
    }
    else if (lan.isEmpty())
    {
        status.setColour (juce::Label::textColourId, colours::warn);
        status.setText ("Sem rede local", juce::dontSendNotification);
    }
    else
    {
        // Counts the group whose QR code is on screen: musicians on the band tab, otherwise the
        // user's own controls.
        const int n = tab == 1 ? band : admins;

        if (n > 0)
        {
            status.setColour (juce::Label::textColourId, colours::play);
            status.setText (juce::String (n) + (tab == 1 ? utf8 (u8" músico(s) conectado(s)") : juce::String (" controle(s) conectado(s)")),
                            juce::dontSendNotification);
        }
        else
        {
            status.setColour (juce::Label::textColourId, colours::accent2);
            status.setText (tab == 1 ? utf8 (u8"Aguardando os músicos...") : juce::String ("Aguardando o celular..."),
                            juce::dontSendNotification);
        }
    }

    const int blocked = server().countBlockedDevices();
    // Cleared first, so the note disappears by itself once no device is blocked any more.
    blockedNote.setText ({}, juce::dontSendNotification);

    if (blocked > 0)
        blockedNote.setText (juce::String (blocked) + utf8 (u8" aparelho(s) bloqueado(s) por errar o código várias vezes (5 min)."),
                             juce::dontSendNotification);

    // sendMessage() sets 3 and calls this method directly, which uses the first step. Two ticks
    // use the others and the third restores the caption, so the confirmation lasts about 1.4 to
    // 2.1 seconds, less if a full refresh comes in between.
    if (sentCountdown > 0)
    {
        --sentCountdown;
        messageCaption.setText (utf8 (u8"RECADO ENVIADO ✓"), juce::dontSendNotification);
    }
    else
    {
        messageCaption.setText (utf8 (u8"RECADO PARA TODOS (músicos, tela da letra e controle)"), juce::dontSendNotification);
    }
}

// Called on every tick, so it keeps the existing rows while the signature is unchanged; recreating
// them each time would break a click or tooltip in progress.
void RemoteDialog::refreshPeople()
{
    auto clients = server().getClients();
    const auto kicked = server().getKickedDevices();
    juce::String signature;

    // A client with id 7, name Ana and no producer role adds "7Ana0;". The text is built before
    // sorting, so a new order in the server's list also counts as a change.
    for (const auto& c : clients)
        signature << c.id << c.name << (c.producer ? "1" : "0") << ";";

    // The leading x tells a kicked device from a connected client, so moving from one list to the
    // other changes the signature.
    for (const auto& [device, name] : kicked)
        signature << "x" << device << ";";

    if (signature != peopleSignature)
    {
        peopleSignature = signature;
        personRows.clear();
        disconnectedRows.clear();

        // Admins come first, then names in case-sensitive order, so "ana" follows "Zeca". The
        // stable sort keeps clients with equal names in the server's order.
        std::stable_sort (clients.begin(), clients.end(), [] (const RemoteServer::ClientInfo& a, const RemoteServer::ClientInfo& b)
                          {
            if (a.role != b.role)
                return a.role == RemoteServer::roleAdmin;
            return a.name.compare (b.name) < 0; });

        for (const auto& c : clients)
            peopleHolder.addAndMakeVisible (personRows.add (new PersonRow (remote, c)));

        for (const auto& [device, name] : kicked)
        {
            // A plain copy is needed because lambdas cannot capture structured bindings before
            // C++20, and because the loop's list is gone by the time the button is clicked.
            const auto id = device;
            auto* row = disconnectedRows.add (new InfoRow (name.isNotEmpty() ? name : juce::String ("(sem nome)"),
                                                           utf8 (u8"DESCONECTADO por você  ·  não consegue voltar até permitir"),
                                                           colours::stop,
                                                           "Permitir de novo",
                                                           colours::panel3,
                                                           [this, id]
                                                           { server().allowDevice (id); }));
            // The holder only displays the row; disconnectedRows owns it and deletes it on
            // clear().
            peopleHolder.addAndMakeVisible (row);
        }
    }

    peopleEmpty.setText (server().isRunning() ? utf8 (u8"Ninguém conectado ainda.\nOs músicos aparecem aqui quando abrem o QR Code da banda.")
                                              : utf8 (u8"Ligue o controle para os músicos se conectarem."),
                         juce::dontSendNotification);
    peopleEmpty.setVisible (tab == 2 && personRows.isEmpty() && disconnectedRows.isEmpty());

    // Connected people come first, kicked devices after them. Placement runs even when no row
    // changed, because the viewport may have a new width.
    std::vector<juce::Component*> rows;
    for (auto* r : personRows)
        rows.push_back (r);
    for (auto* r : disconnectedRows)
        rows.push_back (r);
    placeRows (peopleViewport, peopleHolder, rows);
}

// Works like refreshPeople(), with the message ids alone as signature. If the var is not an array,
// size() is 0 and the tab shows its empty text.
void RemoteDialog::refreshMessages()
{
    const auto list = remote.getMessagesVar();
    juce::String signature;

    for (int i = 0; i < list.size(); ++i)
        signature << list[i]["id"].toString() << ";";

    if (signature != messagesSignature)
    {
        messagesSignature = signature;
        messageRows.clear();

        // Runs backwards so that the last entry of the list is on top: three messages are added in
        // the order 2, 1, 0.
        for (int i = list.size(); --i >= 0;)
        {
            const auto& m = list[i];
            const auto day = m["day"].toString();
            const auto id = (juce::int64) m["id"];
            auto* row = messageRows.add (new InfoRow (m["text"].toString(),
                                                      m["from"].toString() + utf8 (u8"   ·   ") + (day.isNotEmpty() ? day + "  " : juce::String()) + m["time"].toString(),
                                                      colours::warn,
                                                      "Excluir",
                                                      colours::stop.withAlpha ((juce::uint8) 140),
                                                      [this, id]
                                                      { remote.removeMessage (id); }));
            messagesHolder.addAndMakeVisible (row);
        }

        messagesHeader.setText ("RECADOS ENVIADOS (" + juce::String (messageRows.size()) + utf8 (u8")  ·  ficam salvos neste computador"),
                                juce::dontSendNotification);
    }

    messagesEmpty.setVisible (tab == 3 && messageRows.isEmpty());
    deleteAllButton.setEnabled (! messageRows.isEmpty());

    std::vector<juce::Component*> rows;
    for (auto* r : messageRows)
        rows.push_back (r);
    placeRows (messagesViewport, messagesHolder, rows);
}

// The scroll bar's thickness is always deducted, so rows keep their width when the bar appears.
// The holder keeps its own x and y, which is where a Viewport stores the scroll position;
// resetting them would jump to the top on every tick.
void RemoteDialog::placeRows (juce::Viewport& viewport, juce::Component& holder, const std::vector<juce::Component*>& rows)
{
    const int width = juce::jmax (100, viewport.getWidth() - viewport.getScrollBarThickness());

    for (size_t i = 0; i < rows.size(); ++i)
        rows[i]->setBounds (0, (int) i * rowPitch, width, rowHeight);

    holder.setBounds (holder.getX(), holder.getY(), width, juce::jmax (10, (int) rows.size() * rowPitch));
}

void RemoteDialog::showTab (int index)
{
    // Set before refresh(), which picks the URL, the instructions and the highlighted button by
    // it. The clamp keeps the value within the four tab buttons.
    tab = juce::jlimit (0, 3, index);
    refresh();
    resized();
}

void RemoteDialog::switchOnOff()
{
    // The button's toggle state is the request. If it cannot be met, the button goes back to off
    // before the message appears, and refresh() finally sets it from what the server really does.
    if (! remote.setEnabled (onOffButton.getToggleState()))
    {
        onOffButton.setToggleState (false, juce::dontSendNotification);
        showMessageBox ("Celular e banda",
                        utf8 (u8"Não foi possível abrir a conexão de rede (portas 8765 a 8775 ocupadas ou bloqueadas)."));
    }

    refresh();
}

// Blank input is ignored and left in the field. The new row itself shows up with the next
// refreshMessages().
void RemoteDialog::sendMessage()
{
    const auto text = messageEntry.getText().trim();

    if (text.isEmpty())
        return;

    remote.addMessage (text, "Admin");
    messageEntry.clear();
    // Back to "nothing selected", since a ComboBox reports no change when the same item is picked
    // again; without this a ready message could not be chosen twice in a row.
    readyBox.setSelectedId (0, juce::dontSendNotification);
    sentCountdown = 3;
    refreshStatus();
}

void RemoteDialog::paint (juce::Graphics& g)
{
    g.fillAll (colours::bg);
    drawPanel (g, getLocalBounds().reduced (12).toFloat(), colours::panel, 12.0f);
}

// Sets visibility as well as bounds, cutting strips off one shrinking area. At 980 x 620 the
// margins leave 916 x 568, and after the header, tabs and gaps 464 px of height remain for the
// tab's content. It must not call refresh(), which ends by calling this method.
void RemoteDialog::resized()
{
    auto area = getLocalBounds().reduced (32, 26);
    auto header = takeTop (area, 40);
    onOffButton.setBounds (takeRight (header, 240).reduced (0, 2));
    title.setBounds (takeLeft (header, 220));

    takeTop (area, 10);
    auto tabRow = takeTop (area, 38);

    for (int i = 0; i < 4; ++i)
    {
        // Four buttons of 200 with three gaps of 8 need 824 of the 916 px.
        tabButtons[i].setBounds (takeLeft (tabRow, 200).reduced (0, 2));
        takeLeft (tabRow, 8);
    }

    takeTop (area, 16);

    const bool addressTabs = tab == 0 || tab == 1;

    for (auto* c : std::initializer_list<juce::Component*> { &qr, &addressCaption, &addressBox, &addressText, &addressHint, &instructions, &newCodeButton, &status, &blockedNote })
        c->setVisible (addressTabs);

    lyricsButton.setVisible (tab == 1);
    peopleViewport.setVisible (tab == 2);
    peopleEmpty.setVisible (tab == 2 && personRows.isEmpty() && disconnectedRows.isEmpty());

    for (auto* c : std::initializer_list<juce::Component*> { &messagesHeader, &deleteAllButton, &messagesViewport, &messageCaption, &readyBox, &messageEntry, &sendButton })
        c->setVisible (tab == 3);

    messagesEmpty.setVisible (tab == 3 && messageRows.isEmpty());
    deleteAllButton.setEnabled (! messageRows.isEmpty());

    if (tab == 2)
    {
        peopleViewport.setBounds (area);
        peopleEmpty.setBounds (area);
        // Comes after setBounds(), because the rows take their width from the viewport.
        refreshPeople();
        return;
    }

    if (tab == 3)
    {
        // The bottom strip is taken first so that the message list gets whatever height is left.
        // In it, 170 + 8 + 220 + 8 = 406 px are fixed, which leaves 510 of 916 for the text entry.
        auto bottom = takeBottom (area, 40);
        sendButton.setBounds (takeRight (bottom, 170));
        takeRight (bottom, 8);
        readyBox.setBounds (takeLeft (bottom, 220));
        takeLeft (bottom, 8);
        messageEntry.setBounds (bottom);
        messageCaption.setBounds (takeBottom (area, 24));
        takeBottom (area, 14);
        auto top = takeTop (area, 32);
        deleteAllButton.setBounds (takeRight (top, 150).reduced (0, 2));
        messagesHeader.setBounds (top);
        takeTop (area, 6);
        messagesViewport.setBounds (area);
        messagesEmpty.setBounds (area);
        refreshMessages();
        return;
    }

    // Only the two address tabs get here. The QR code gets a square of 300, and after a gap of 28
    // the right column has 588 px, enough for the two buttons with 260 + 10 + 260 = 530.
    auto leftColumn = takeLeft (area, 300);
    qr.setBounds (takeTop (leftColumn, 300));
    takeTop (leftColumn, 10);
    status.setBounds (takeTop (leftColumn, 24));
    blockedNote.setBounds (takeTop (leftColumn, 40));
    takeLeft (area, 28);

    auto right = area;
    auto first = takeTop (right, 34);
    addressCaption.setBounds (takeLeft (first, 80));
    addressBox.setBounds (first);
    takeTop (right, 8);
    addressText.setBounds (takeTop (right, 34));
    takeTop (right, 4);
    addressHint.setBounds (takeTop (right, 20));
    takeTop (right, 10);
    // The buttons are cut from the bottom before the instructions are placed, so the long text
    // takes the remaining height and cannot push them out.
    auto strip = takeBottom (right, 36);
    newCodeButton.setBounds (takeLeft (strip, 260));
    takeLeft (strip, 10);
    lyricsButton.setBounds (takeLeft (strip, 260));
    takeBottom (right, 6);
    instructions.setBounds (right);
}

//==============================================================================
void openRemoteDialog (RemoteControl& remote)
{
    juce::DialogWindow::LaunchOptions options;
    options.dialogTitle = "TRILHORA - Celular e banda";
    options.dialogBackgroundColour = juce::Colour (0xff0c0e13);
    // The window takes ownership of the dialog and deletes it on closing. The dialog keeps using
    // remote through its timer, so remote must outlive the window.
    options.content.setOwned (new RemoteDialog (remote));
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = false;
    options.useBottomRightCornerResizer = false;

    // launchAsync() returns without waiting for the window to close, so the pointer is handed to
    // remote while the dialog is open.
    if (auto* window = options.launchAsync())
        remote.registerWindow (window);
}

} // namespace tra
