/*
 * Splits mouse input between the stock slider and two additions, a right-button menu of levels and
 * a Ctrl + wheel step. Values are linear gains, with 1.0 as 0 dB. Menu choices and wheel steps
 * both end in setValue with a synchronous notification, so listeners hear of a change before the
 * call returns.
 */
#include "trilhora/ui/Fader.h"

namespace tra
{

Fader::Fader()
{
    setScrollWheelEnabled (false);
    // A click alone leaves the gain where it is; a drag moves it relative to where it started.
    setSliderSnapsToMousePosition (false);
    setDoubleClickReturnValue (true, 1.0);
    setTooltip (juce::String::fromUTF8 (u8"Arraste para ajustar. Ctrl + roda = ajuste fino. Duplo clique = 0 dB. "
                                        u8"Botão direito = menu."));
}

// Linear gain is 10^(dB / 20): -6 dB gives 0.501187 and -12 dB gives 0.251189.
double Fader::gainForMenuItem (int itemId) noexcept
{
    switch (itemId)
    {
        case unityItem:
            return 1.0;
        case minus6Item:
            return 0.501187;
        case minus12Item:
            return 0.251189;
        default:
            return 0.0;
    }
}

juce::PopupMenu Fader::createLevelMenu()
{
    juce::PopupMenu menu;
    menu.addItem (unityItem, "0 dB");
    menu.addItem (minus6Item, "-6 dB");
    menu.addItem (minus12Item, "-12 dB");
    menu.addItem (silenceItem, "Silenciar (-inf)");
    return menu;
}

void Fader::applyMenuResult (int itemId)
{
    if (itemId != 0)
        setValue (gainForMenuItem (itemId), juce::sendNotificationSync);
}

void Fader::mouseDown (const juce::MouseEvent& e)
{
    if (! e.mods.isRightButtonDown())
    {
        juce::Slider::mouseDown (e);
        return;
    }

    // The menu answers later, when the fader may already be deleted, hence the safe pointer.
    createLevelMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this),
                                     [safe = juce::Component::SafePointer<Fader> (this)] (int result)
                                     {
                                         if (safe != nullptr)
                                             safe->applyMenuResult (result);
                                     });
}

void Fader::mouseDrag (const juce::MouseEvent& e)
{
    // The slider was not given the right-button press, so the matching drag and release are
    // withheld too.
    if (! e.mods.isRightButtonDown())
        juce::Slider::mouseDrag (e);
}

void Fader::mouseUp (const juce::MouseEvent& e)
{
    if (! e.mods.isRightButtonDown())
        juce::Slider::mouseUp (e);
}

void Fader::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (! e.mods.isRightButtonDown())
        juce::Slider::mouseDoubleClick (e);
}

void Fader::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (! e.mods.isCtrlDown())
    {
        juce::Component::mouseWheelMove (e, wheel); // hands the event to the parent: lists scroll
        return;
    }

    // The axis with the larger movement counts; on a tie the negated horizontal one is used.
    auto d = std::abs (wheel.deltaY) > std::abs (wheel.deltaX) ? wheel.deltaY : -wheel.deltaX;

    if (wheel.isReversed)
        d = -d;

    // Stepping along the travel, not the value, keeps steps equally long on a skewed range. A
    // delta of 0.5 moves 0.02 of the travel; from 0.99 that makes 1.01, limited to 1.0.
    const auto proportion = juce::jlimit (0.0, 1.0, valueToProportionOfLength (getValue()) + (double) d * wheelStep);
    setValue (proportionOfLengthToValue (proportion), juce::sendNotificationSync);
}

} // namespace tra
