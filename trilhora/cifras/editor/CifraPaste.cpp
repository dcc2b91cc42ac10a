#include "trilhora/cifras/editor/CifraPaste.h"

#include "trilhora/ui/Palette.h"
#include "trilhora/ui/TraLookAndFeel.h"
#include "trilhora/cifras/ChordText.h"
#include "trilhora/cifras/editor/ChordFont.h"

namespace tra
{

namespace
{
juce::String utf8 (const char* text)
{
    return juce::String::fromUTF8 (text);
}

class PasteWindow : public juce::DialogWindow
{
public:
    PasteWindow (const juce::String& name, std::unique_ptr<CifraPaste> paste)
        : juce::DialogWindow (name, Palette::background, true, true)
    {
        setUsingNativeTitleBar (true);
        setContentOwned (paste.release(), true);
        setResizable (true, false);
        setResizeLimits (820, 560, 2400, 1600);
        centreWithSize (1100, 780);
    }

    void closeButtonPressed() override
    {
        if (auto* paste = dynamic_cast<CifraPaste*> (getContentComponent()))
            paste->cancel();
    }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PasteWindow)
};
} // namespace

void openPasteDialog (const juce::String& targetKey, const std::vector<Marker>& markers, MarkersCallback onApply,
                      const juce::String& initialText, const juce::String& title)
{
    auto window = std::make_unique<PasteWindow> (title.isNotEmpty() ? title : juce::String ("Colar cifra"),
                                                 std::make_unique<CifraPaste> (targetKey, markers, std::move (onApply),
                                                                               initialText));
    window->setVisible (true);
    window.release()->enterModalState (true, nullptr, true); // the modal manager deletes it when it closes
}

//==============================================================================
CifraPaste::CifraPaste (const juce::String& targetKey, std::vector<Marker> songMarkers, MarkersCallback applyCallback,
                        const juce::String& initialText)
    : key (targetKey.trim()), markers (std::move (songMarkers)), onApply (std::move (applyCallback))
{
    title.setText (utf8 (u8"Cole aqui a cifra copiada do site (a letra com as notas em cima):"), juce::dontSendNotification);
    setLabelFont (title, 15.0f, juce::Font::bold, Palette::text, juce::Justification::centredLeft);
    setLabelFont (summary, 13.0f, juce::Font::plain, Palette::textMuted, juce::Justification::centredLeft);

    text.setMultiLine (true, false);
    text.setReturnKeyStartsNewLine (true);
    text.setScrollbarsShown (true);
    text.setFont (makeChordFont (15.0f));
    text.onTextChange = [this] { analyse(); };

    toSongKey.setButtonText (utf8 (u8"Levar as notas para o tom da música (") + key + ")");
    toSongKey.setToggleState (key.isNotEmpty(), juce::dontSendNotification);
    toSongKey.setVisible (key.isNotEmpty());

    applyButton.setColour (juce::TextButton::buttonColourId, Palette::green.withAlpha ((juce::uint8) 0xcc));
    applyButton.onClick = [this] { apply(); };
    cancelButton.onClick = [this] { cancel(); };

    for (auto* c : std::initializer_list<juce::Component*> { &title, &summary, &text, &applyButton, &cancelButton })
        addAndMakeVisible (c);

    addChildComponent (toSongKey);

    if (initialText.isNotEmpty())
        text.setText (initialText, false);

    analyse();
    setSize (1100, 780);
}

CifraPaste::~CifraPaste() = default;

void CifraPaste::analyse()
{
    const auto chart = parsePastedChart (text.getText());

    if (chart.parts.empty())
    {
        summary.setText (text.isEmpty() ? juce::String() : utf8 (u8"Nenhuma nota encontrada no texto colado."),
                         juce::dontSendNotification);
        applyButton.setEnabled (false);
        return;
    }

    auto description = "Tom da cifra: " + (chart.key.isNotEmpty() ? chart.key : juce::String ("?"))
                       + "  " + juce::String::charToString (0x00b7) + "  " + juce::String ((int) chart.parts.size())
                       + (chart.parts.size() == 1 ? " parte" : " partes");

    for (const auto& part : chart.parts)
        description << "\n" << describePastedPart (part);

    summary.setText (description, juce::dontSendNotification);
    applyButton.setEnabled (true);
}

std::vector<Marker> CifraPaste::buildMarkers() const
{
    auto result = markers;
    auto chart = parsePastedChart (text.getText());

    if (toSongKey.getToggleState() && key.isNotEmpty() && chart.key.isNotEmpty())
        if (const int semitones = keyInterval (chart.key, key); semitones != 0)
            transposePastedChart (chart, semitones, keyUsesFlats (key));

    fillMarkersFromPastedChart (result, chart, findPastedPart (result, chart));
    return result;
}

void CifraPaste::apply()
{
    if (applied || parsePastedChart (text.getText()).parts.empty())
        return;

    applied = true;
    auto result = buildMarkers();
    auto callback = onApply;

    if (callback)
        callback (std::move (result));

    closeWindow();
}

void CifraPaste::cancel()
{
    closeWindow();
}

void CifraPaste::closeWindow()
{
    if (auto* window = findParentComponentOfClass<juce::DialogWindow>())
        if (window->isCurrentlyModal (false))
            window->exitModalState (0);
}

void CifraPaste::paint (juce::Graphics& g)
{
    g.fillAll (Palette::background);
}

void CifraPaste::resized()
{
    auto area = getLocalBounds().reduced (20, 14);
    title.setBounds (area.removeFromTop (28));
    area.removeFromTop (6);

    auto bottom = area.removeFromBottom (40);
    applyButton.setBounds (bottom.removeFromRight (150));
    bottom.removeFromRight (10);
    cancelButton.setBounds (bottom.removeFromRight (130));
    toSongKey.setBounds (bottom);
    area.removeFromBottom (10);

    summary.setBounds (area.removeFromBottom (110));
    area.removeFromBottom (8);
    text.setBounds (area);
}

} // namespace tra
