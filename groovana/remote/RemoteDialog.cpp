/*
 * Shows the phone remote's switch, address and QR code, all derived from the controller's current
 * state. Buttons, the address choice and the 700 ms timer all end in one refresh, which compares
 * before it writes, so an unchanged tick leaves the selection, the text and the QR image alone.
 * Controls are updated without notification, otherwise the refresh would set off its own handlers.
 * The layout cuts strips from a shrinking area, clamped so that a small window gives empty parts
 * and not negative ones.
 */
#include "groovana/remote/RemoteDialog.h"
#include "common/util/MessageBox.h"

#include "common/platform/QrImage.h"
#include "groovana/remote/RemoteControl.h"

namespace groovana
{

namespace
{
constexpr juce::uint32 background = 0xff111317, text = 0xffe8ecf1, dim = 0xff8a93a0, green = 0xff3ddc97, orange = 0xffff7a1a;

juce::String utf8 (const char* t)
{
    // A juce::String built straight from a char pointer expects plain ASCII, so accented literals
    // have to come through here.
    return juce::String::fromUTF8 (t);
}

juce::Font font (float height, bool bold = false)
{
#if JUCE_MAJOR_VERSION >= 8
    // JUCE 8 deprecates the constructor taking height and style in favour of FontOptions.
    return juce::Font (juce::FontOptions (height, bold ? juce::Font::bold : juce::Font::plain));
#else
    return juce::Font (height, bold ? juce::Font::bold : juce::Font::plain);
#endif
}

juce::Rectangle<int> takeTop (juce::Rectangle<int>& r, int h)
{
    // Takes no more than is left: asking for 30 of a remaining 12 gives 12 and leaves 0, and a
    // negative height takes nothing.
    return r.removeFromTop (juce::jmax (0, juce::jmin (h, r.getHeight())));
}
juce::Rectangle<int> takeLeft (juce::Rectangle<int>& r, int w)
{
    return r.removeFromLeft (juce::jmax (0, juce::jmin (w, r.getWidth())));
}
} // namespace

//==============================================================================
void QrView::setContent (const juce::String& newText, const juce::String& newMessage)
{
    // Called on each refresh of the dialog, so equal content must not encode the QR code or
    // repaint again.
    if (newText == text && newMessage == message)
        return;

    text = newText;
    message = newMessage;
    // With one pixel per module the image width is the module count that painting scales by. The
    // invalid image used for empty text makes painting fall back to the message.
    modules = text.isNotEmpty() ? common::makeQrImage (text, 1, 0) : juce::Image();
    repaint();
}

void QrView::paint (juce::Graphics& g)
{
    const int side = juce::jmin (getWidth(), getHeight());
    const int x0 = (getWidth() - side) / 2, y0 = (getHeight() - side) / 2;

    g.setColour (juce::Colours::white);
    g.fillRoundedRectangle ((float) x0, (float) y0, (float) side, (float) side, 10.0f);

    const int size = getModulesPerSide();
    if (size > 0)
    {
        // The 8 extra modules are the light border of four on each side that scanners need. With
        // 29 modules in a 300 pixel square, one module is 300 / 37, about 8.1 pixels.
        const float module = (float) side / (float) (size + 8);
        g.setColour (juce::Colours::black);
        // The + 4 skips the border. Each dark module is drawn 0.4 pixel larger than its step, so
        // rounding leaves no light seams between neighbours.
        for (int r = 0; r < size; ++r)
            for (int c = 0; c < size; ++c)
                if (modules.getPixelAt (c, r).getBrightness() < 0.5f)
                    g.fillRect ((float) x0 + (float) (c + 4) * module, (float) y0 + (float) (r + 4) * module, module + 0.4f, module + 0.4f);
        return;
    }

    g.setColour (juce::Colour (dim));
    g.setFont (font (16.0f));
    g.drawFittedText (message, x0 + 20, y0 + 20, juce::jmax (side - 40, 0), juce::jmax (side - 40, 0), juce::Justification::centred, 4);
}

//==============================================================================
RemoteDialog::RemoteDialog (RemoteControl& c) :
    control (c)
{
    title.setText ("Controle do loop pelo celular", juce::dontSendNotification);
    title.setFont (font (22.0f, true));
    title.setColour (juce::Label::textColourId, juce::Colour (text));
    addressLabel.setText (utf8 (u8"Endereço"), juce::dontSendNotification);
    addressLabel.setColour (juce::Label::textColourId, juce::Colour (dim));
    hintLabel.setFont (font (13.0f));
    hintLabel.setColour (juce::Label::textColourId, juce::Colour (dim));
    statusLabel.setFont (font (17.0f, true));
    helpText.setFont (font (15.0f));
    helpText.setColour (juce::Label::textColourId, juce::Colour (text));
    helpText.setJustificationType (juce::Justification::topLeft);
    helpText.setText (utf8 (u8"1.  Ligue aqui e conecte o celular no MESMO Wi-Fi deste\n     computador (roteador ou o hotspot do celular).\n"
                            u8"2.  Abra a câmera do celular, aponte para o QR Code e\n     toque no link que aparecer.\n"
                            u8"3.  Toque em \"Tela cheia\" na página.\n"
                            u8"4.  Para virar um ícone: no Safari, Compartilhar >\n     \"Adicionar à Tela de Início\" (no Chrome: menu \u22ee >\n     \"Adicionar à tela inicial\").\n\n"
                            u8"O celular controla só o loop: ritmo, levadas, viradas,\nfinal, stop, andamento e metrônomo. Não precisa de internet.\n"
                            u8"Android: se o nome groovana.local não abrir, escolha o\nnúmero da rede em Endereço."),
                      juce::dontSendNotification);

    // The toggle flips before onClick runs, so the handler reads the state the user wants, not the
    // old one.
    onOffButton.setClickingTogglesState (true);
    onOffButton.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0x8c3ddc97));
    onOffButton.onClick = [this]
    {
        if (! control.setEnabled (onOffButton.getToggleState()))
            common::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Celular", utf8 (u8"Não foi possível abrir a conexão de rede (portas 8780 a 8790 ocupadas ou bloqueadas pelo firewall)."));
        // After a failed start the controller is still off, and this puts the toggle back to match
        // it.
        refresh();
    };

    newCodeButton.setButtonText (utf8 (u8"Trocar o código de acesso"));
    newCodeButton.setTooltip (utf8 (u8"Desconecta os celulares: será preciso ler o QR Code novo"));
    newCodeButton.onClick = [this]
    {
        control.regenerateAccessCode();
        // The code is part of the address, so the text field and QR code change now and not at the
        // next tick.
        refresh();
    };

    hostBox.onChange = [this]
    { refresh(); };
    addressField.setReadOnly (true);
    addressField.setCaretVisible (false);
    addressField.setFont (font (15.0f));

    for (auto* child : std::initializer_list<juce::Component*> { &title, &addressLabel, &hintLabel, &statusLabel, &helpText, &onOffButton, &newCodeButton, &qr, &hostBox, &addressField })
        addAndMakeVisible (*child);

    setSize (820, 500);
    refresh();
    startTimer (700);
}

RemoteDialog::~RemoteDialog()
{
    stopTimer();
}

// The first matching cause wins: a missing network is reported even while phones are still
// counted. Only exactly 1 takes the singular, so 2 gives "2 celulares conectados".
juce::String RemoteDialog::statusText (bool running, int addresses, int phones)
{
    if (! running)
        return "Desligado";
    if (addresses == 0)
        return "Sem rede local";
    if (phones < 1)
        return "Aguardando o celular...";
    return juce::String (phones) + (phones == 1 ? " celular conectado" : " celulares conectados");
}

// Settles the host list and its selection first, because the address, QR code and hint below are
// built from the selected host.
void RemoteDialog::refresh()
{
    juce::StringArray offered;
    // Added before the numbers, so the fixed name is the default choice while the responder
    // answers for it.
    if (control.isHostNameAnswered())
        offered.add (control.localHostName());
    // The replacement source wins when set. The constructor's own refresh runs before a caller can
    // set one, so it uses the network's list.
    const auto addresses = localAddresses != nullptr ? localAddresses() : RemoteControl::localAddresses();
    offered.addArray (addresses);

    if (offered != hosts)
    {
        // Item ids are index + 1, because 0 means no selection in a ComboBox. With nothing
        // selected the index is -1, for which StringArray returns an empty string.
        const auto previous = hosts[hostBox.getSelectedId() - 1];
        hosts = offered;
        hostBox.clear (juce::dontSendNotification);
        for (int i = 0; i < hosts.size(); ++i)
            hostBox.addItem (hosts[i] + (hosts[i].endsWith (".local") ? "  (nome fixo: vale em qualquer rede)" : utf8 (u8"  (número desta rede)")), i + 1);
        const int again = hosts.indexOf (previous);
        // The earlier choice is found by its text, so it survives a shift: a host moving from
        // index 0 to 1 gets id 2. If it is gone, the first entry is chosen.
        hostBox.setSelectedId (again >= 0 && previous.isNotEmpty() ? again + 1 : 1, juce::dontSendNotification);
    }

    const bool running = control.isRunning();
    onOffButton.setToggleState (running, juce::dontSendNotification);
    onOffButton.setButtonText (running ? "LIGADO (clique para desligar)" : "DESLIGADO (clique para ligar)");

    const auto host = hosts[hostBox.getSelectedId() - 1];
    const int n = addresses.size();
    // Without a LAN address there is nothing a phone could reach, so even the fixed name gives no
    // address and the QR view shows its message.
    const auto address = running && n > 0 && host.isNotEmpty() ? control.phoneAddress (host) : juce::String();

    qr.setContent (address, running ? "Computador sem rede: conecte no Wi-Fi" : "Ligue para mostrar o QR Code");
    // Compared first, so a selection made for copying is not disturbed every 700 ms.
    if (addressField.getText() != address)
        addressField.setText (address, false);

    hintLabel.setText (! running                  ? juce::String()
                       : host.endsWith (".local") ? utf8 (u8"Nome fixo: o ícone salvo no celular funciona em qualquer rede.")
                                                  : utf8 (u8"Número desta rede: muda se trocar de roteador (aí leia o QR Code de novo)."),
                       juce::dontSendNotification);

    hostBox.setEnabled (running && hosts.size() >= 2);
    newCodeButton.setEnabled (running);

    const int phones = control.connectedPhones();
    // Grey when off, green with a phone connected, orange otherwise.
    statusLabel.setColour (juce::Label::textColourId, juce::Colour (! running ? dim : phones > 0 ? green
                                                                                                 : orange));
    statusLabel.setText (statusText (running, n, phones), juce::dontSendNotification);
}

void RemoteDialog::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (background));
}

void RemoteDialog::resized()
{
    // At the constructor's 820 by 500 this leaves 780 by 460. Below the header and its gap, 406
    // high, the left column takes 300, the gap 24 and the address side the remaining 456.
    auto area = getLocalBounds().reduced (20);
    auto header = takeTop (area, 40);
    const int buttonWidth = juce::jmin (header.getWidth(), 280);
    // The 22 is the margin of 20 plus 2, which centres the 36 high button in the 40 high header.
    onOffButton.setBounds (header.getRight() - buttonWidth, 22, buttonWidth, 36);
    title.setBounds (header.withTrimmedRight (buttonWidth));

    takeTop (area, 14);
    auto left = takeLeft (area, 300);
    // Stays square by taking the tightest limit: a column 250 high gives a 250 pixel code and
    // leaves the status line no height.
    const int side = juce::jmin (300, left.getWidth(), left.getHeight());
    qr.setBounds (left.getX(), left.getY(), side, side);
    left.removeFromTop (juce::jmin (left.getHeight(), side + 10));
    statusLabel.setBounds (takeTop (left, 26));

    takeLeft (area, 24);
    auto right = area;
    auto row = takeTop (right, 30);
    addressLabel.setBounds (takeLeft (row, 76));
    hostBox.setBounds (row);
    takeTop (right, 6);
    addressField.setBounds (takeTop (right, 30));
    hintLabel.setBounds (takeTop (right, 34));
    takeTop (right, 6);
    // Cut from the bottom before the help text is placed, which then gets the height in between,
    // 258 at the default size.
    auto bottom = right.removeFromBottom (juce::jmin (right.getHeight(), 32));
    newCodeButton.setBounds (bottom.withWidth (juce::jmin (bottom.getWidth(), 240)));
    right.removeFromBottom (juce::jmin (right.getHeight(), 10));
    helpText.setBounds (right);
}

} // namespace groovana
