/*
 * Keeps the pedal controls and DrumEngine's atomic pedal fields in step, in both directions. A
 * user's edit is stored in the engine first and then announced through changed(), which repaints
 * and calls the owner's onChange. The timer covers the other direction: it compares the engine's
 * counters and pedal values with those remembered from earlier ticks, ends learning, fills the
 * readout and repaints the meter. resized() sets the meter rectangle that both paint() and the
 * timer's partial repaint work from.
 */
#include "groovana/editor/HiHatPanel.h"

#include "groovana/editor/EditorPalette.h"
#include "groovana/editor/MainComponent.h"
#include "groovana/engine/DrumEngine.h"

#include <cmath>

namespace groovana
{

namespace
{
using E = EditorColours;
juce::String utf8 (const char* text)
{
    // The accented texts are u8 literals, and juce::String's plain const char* constructor expects
    // ASCII, so they are decoded explicitly.
    return juce::String::fromUTF8 (text);
}

juce::Rectangle<int> takeTop (juce::Rectangle<int>& r, int h)
{
    // Asking for 28 with 10 left gives a slice 10 high and leaves r empty, so later calls return
    // empty slices.
    return r.removeFromTop (juce::jmax (0, juce::jmin (h, r.getHeight())));
}

void heading (juce::Label& label, const juce::String& text)
{
    label.setText (text, juce::dontSendNotification);
    label.setFont (editorFont (12.0f, juce::Font::bold));
    label.setColour (juce::Label::textColourId, juce::Colour (E::dimText));
}
} // namespace

HiHatPanel::HiHatPanel (DrumEngine& e) :
    engine (e)
{
    useToggle.setButtonText ("Usar pedal do chimbal");
    // The initial state is set silently, so building the panel neither writes back to the engine
    // nor calls onChange.
    useToggle.setToggleState (engine.pedalEnabled.load(), juce::dontSendNotification);
    useToggle.onClick = [this]
    {
        engine.pedalEnabled.store (useToggle.getToggleState());
        changed();
    };

    heading (controlHeading, "CONTROLE DO PEDAL");
    sourceLabel.setFont (editorFont (20.0f, juce::Font::bold));

    learnButton.setClickingTogglesState (true);
    // The button has already flipped when onClick runs, so its new state says whether to start
    // learning or to cancel it.
    learnButton.onClick = [this]
    { setLearning (learnButton.getToggleState()); };

    invertToggle.setButtonText (utf8 (u8"Inverter (se o indicador mostra ABERTO com o pé apertado)"));
    invertToggle.setToggleState (engine.pedalInvert.load(), juce::dontSendNotification);
    invertToggle.onClick = [this]
    {
        engine.pedalInvert.store (invertToggle.getToggleState());
        engine.pedalPosition.store (127 - engine.pedalPosition.load()); // the meter flips at once
        changed();
    };

    heading (closingHeading, "PONTO DE FECHAMENTO");
    closingSlider.setSliderStyle (juce::Slider::LinearHorizontal);
    closingSlider.setTextBoxStyle (juce::Slider::TextBoxRight, false, 50, 22);
    // The range starts at 1 because closed means position >= threshold: with 0, even a pedal at
    // position 0 would count as closed.
    closingSlider.setRange (1.0, 127.0, 1.0);
    closingSlider.setValue (engine.pedalThreshold.load(), juce::dontSendNotification);
    closingSlider.setDoubleClickReturnValue (true, 64.0);
    closingSlider.setTooltip (utf8 (u8"Quanto o pedal precisa descer para o chimbal fechar. Útil no sensor óptico."));
    closingSlider.onValueChange = [this]
    {
        const int threshold = (int) closingSlider.getValue();
        engine.pedalThreshold.store (threshold);
        // The state is worked out again here, so it follows the slider while the pedal rests. At
        // position 70 a threshold of 64 means closed and 71 means open.
        engine.pedalClosed.store (engine.pedalPosition.load() >= threshold);
        changed();
    };

    heading (soundHeading, "SOM AO FECHAR O PEDAL (\"Chimbal Pedal\")");
    modeBox.addItem (utf8 (u8"Só na pisada rápida (força pela velocidade)"), 1);
    modeBox.addItem ("Sempre que fechar", 2);
    modeBox.addItem ("Desligado", 3);
    // ComboBox keeps id 0 for "nothing selected", so the engine's modes 0 to 2 are the item ids 1
    // to 3.
    modeBox.setSelectedId (engine.pedalCloseSound.load() + 1, juce::dontSendNotification);
    modeBox.onChange = [this]
    {
        // With nothing selected the id is 0, which would give -1; the limit turns that into mode
        // 0.
        engine.pedalCloseSound.store (juce::jlimit (0, 2, modeBox.getSelectedId() - 1));
        // Comes after the store, because it reads the mode back from the engine and not from the
        // box.
        updateQuickStompEnablement();
        changed();
    };

    quickStompLabel.setText (utf8 (u8"Pisada rápida até"), juce::dontSendNotification);
    quickStompLabel.setFont (editorFont (13.0f));
    quickStompSlider.setSliderStyle (juce::Slider::LinearHorizontal);
    quickStompSlider.textFromValueFunction = [] (double v)
    { return juce::String ((int) std::lround (v)) + " ms"; };
    // getDoubleValue() reads the leading number, so "150 ms" gives 150. Text with no number gives
    // 0, which the slider raises to its minimum of 40.
    quickStompSlider.valueFromTextFunction = [] (const juce::String& text)
    { return text.getDoubleValue(); };
    quickStompSlider.setTextBoxStyle (juce::Slider::TextBoxRight, false, 70, 22);
    quickStompSlider.setRange (40.0, 600.0, 5.0);
    quickStompSlider.setValue (engine.pedalFastMs.load(), juce::dontSendNotification);
    // Rewrites the text box through textFromValueFunction, so the unit shows from the start.
    quickStompSlider.updateText();
    quickStompSlider.setDoubleClickReturnValue (true, 150.0);
    quickStompSlider.setTooltip (utf8 (u8"Fechar o pedal mais devagar que isso não faz som. Diminua se o som sai quando você só prepara o chimbal fechado."));
    quickStompSlider.onValueChange = [this]
    {
        engine.pedalFastMs.store ((int) std::lround (quickStompSlider.getValue()));
        changed();
    };

    readout.setText ("Feche o pedal para ver a velocidade da pisada.", juce::dontSendNotification);
    readout.setFont (editorFont (13.0f, juce::Font::bold));
    readout.setColour (juce::Label::textColourId, juce::Colour (E::dimText));

    helpLabel.setText (utf8 (u8"1. Clique em \"Aprender\" e aperte/solte o pedal.\n"
                             u8"2. Pise no pedal: o indicador deve mostrar FECHADO. Se mostrar ABERTO, marque \"Inverter\".\n"
                             u8"3. Sensor óptico: ajuste o ponto de fechamento até o chimbal fechar onde o pé sente.\n"
                             u8"4. Som ao fechar: feche devagar e depois pise rápido, olhando a \"Última fechada\". Ponha a \"Pisada rápida até\" entre os dois tempos.\n"
                             u8"\n"
                             u8"O pad \"Chimbal\" toca aberto com o pedal levantado e fechado com o pedal apertado.\n"
                             u8"Teclado MIDI: o pedal de sustain (CC 64) funciona como pedal do chimbal."),
                       juce::dontSendNotification);
    helpLabel.setFont (editorFont (13.0f));
    helpLabel.setColour (juce::Label::textColourId, juce::Colour (E::dimText));
    helpLabel.setJustificationType (juce::Justification::topLeft);

    // A new control has to join this list to be shown; resized() just gives it a place.
    for (auto* c : std::initializer_list<juce::Component*> { &useToggle, &controlHeading, &sourceLabel, &learnButton, &invertToggle, &closingHeading, &closingSlider, &soundHeading, &modeBox, &quickStompLabel, &quickStompSlider, &readout, &helpLabel })
    {
        c->setWantsKeyboardFocus (false);
        addAndMakeVisible (*c);
    }

    // Also gives the learn button its text, the source label its first content and the two
    // baselines their starting counts.
    setLearning (false);
    updateQuickStompEnablement();
    // Calls resized() at once, so it follows the creation of the children, and the meter has its
    // place before the timer starts.
    setSize (560, 620);
    startTimer (33);
}

HiHatPanel::~HiHatPanel()
{
    // Stops the ticks while the members that timerCallback() uses still exist.
    stopTimer();
}

// Callers store their new value in the engine before this, so an owner that saves the settings in
// onChange reads the new state.
void HiHatPanel::changed()
{
    repaint();
    if (onChange != nullptr)
        onChange();
}

void HiHatPanel::updateQuickStompEnablement()
{
    // The time limit matters in mode 0 alone, the quick-stomp item of the box; in the other two
    // modes its label and slider are greyed out.
    const bool quick = engine.pedalCloseSound.load() == 0;
    quickStompLabel.setEnabled (quick);
    quickStompSlider.setEnabled (quick);
}

// Source 1 is a note; any other value is shown as a controller. Only controllers 4 and 64 get a
// remark after the number.
juce::String HiHatPanel::sourceText (int source, int number)
{
    if (source == 1)
        return "Nota " + midiNoteLabel (number);

    juce::String text = "CC " + juce::String (number);
    if (number == 4)
        text << utf8 (u8"  (pedal padrão)");
    else if (number == 64)
        text << "  (sustain)";
    return text;
}

void HiHatPanel::updateSourceLabel()
{
    sourceLabel.setText (sourceText (engine.pedalSource.load(), engine.pedalNumber.load()), juce::dontSendNotification);
}

// Starts or ends learning. The event counts of this moment become the baselines, so what was
// played earlier is not learned: with ccCount at 40, the timer reacts once it reads something
// other than 40. The pedal source itself is left alone, so cancelling keeps the old one.
void HiHatPanel::setLearning (bool on)
{
    learning = on;
    controllerBaseline = engine.ccCount.load();
    noteBaseline = engine.noteCount.load();
    learnButton.setToggleState (on, juce::dontSendNotification);
    learnButton.setButtonText (on ? "Aguardando o pedal..." : "Aprender (mexa o pedal)");
    updateSourceLabel();
}

juce::String HiHatPanel::statusText() const
{
    // Tested first, so a pedal that is switched off is not reported by whatever pedalClosed still
    // holds.
    if (! engine.pedalEnabled.load())
        return "PEDAL DESLIGADO";
    return engine.pedalClosed.load() ? "FECHADO" : "ABERTO";
}

//==============================================================================
void HiHatPanel::timerCallback()
{
    // A controller wins over a note that came in the same tick.
    const bool byController = learning && engine.ccCount.load() != controllerBaseline;
    const bool byNote = learning && ! byController && engine.noteCount.load() != noteBaseline;
    if (byController || byNote)
    {
        // Source and number are stored before setLearning (false), which refreshes the source
        // label from them. If several events came in one tick, the last one is learned.
        engine.pedalSource.store (byController ? 0 : 1);
        engine.pedalNumber.store (byController ? engine.lastCc.load() : engine.lastNote.load());
        setLearning (false);
        changed();
    }

    // lastClosingCount starts at -1, so the first tick enters this block even with a count of 0. A
    // negative lastCloseMs then leaves the opening hint in the readout.
    const int closings = engine.chickCount.load();
    if (closings != lastClosingCount)
    {
        lastClosingCount = closings;
        const int ms = engine.lastCloseMs.load();
        if (ms >= 0)
        {
            const int velocity = engine.lastChickVelocity.load();
            // Times from 0 to 9 ms are shown as a word; from 10 ms on the number appears.
            auto text = utf8 (u8"Última fechada: ") + (ms > 9 ? juce::String (ms) + " ms" : utf8 (u8"instantânea"));
            text << (velocity > 0 ? utf8 (u8"  \u2192  tocou (força ") + juce::String (velocity) + ")" : utf8 (u8"  \u2192  sem som"));
            readout.setText (text, juce::dontSendNotification);
            readout.setColour (juce::Label::textColourId, juce::Colour (velocity > 0 ? E::accent : E::text));
        }
    }

    const int position = engine.pedalPosition.load();
    const bool closed = engine.pedalClosed.load();
    if (position != lastPosition || closed != lastClosed)
    {
        lastPosition = position;
        lastClosed = closed;
        // Must cover all that paint() draws from these values: the status line starts 28 above the
        // meter and the threshold mark reaches 4 beyond it.
        repaint (meter.getX() - 4, meter.getY() - 30, meter.getWidth() + 8, meter.getHeight() + 60);
    }
}

//==============================================================================
void HiHatPanel::resized()
{
    auto area = getLocalBounds().reduced (20, 16);

    useToggle.setBounds (takeTop (area, 26));
    takeTop (area, 14);
    controlHeading.setBounds (takeTop (area, 18));
    auto learnRow = takeTop (area, 34);
    // The button is cut off first and the label gets the rest: at the panel's initial width of 560
    // the row is 520 wide, so 200 and 320.
    learnButton.setBounds (learnRow.removeFromRight (juce::jmin (200, learnRow.getWidth())));
    sourceLabel.setBounds (learnRow);
    takeTop (area, 10);
    invertToggle.setBounds (takeTop (area, 26));
    takeTop (area, 14);
    closingHeading.setBounds (takeTop (area, 18));
    closingSlider.setBounds (takeTop (area, 28));
    // This gap is not empty: paint() draws the status line in it, from 28 to 4 above the meter.
    takeTop (area, 38);
    meter = takeTop (area, 18);
    takeTop (area, 22);
    soundHeading.setBounds (takeTop (area, 18));
    modeBox.setBounds (takeTop (area, 28));
    takeTop (area, 8);
    auto quickRow = takeTop (area, 28);
    quickStompLabel.setBounds (quickRow.removeFromLeft (juce::jmin (130, quickRow.getWidth())));
    quickStompSlider.setBounds (quickRow);
    takeTop (area, 4);
    readout.setBounds (takeTop (area, 24));
    takeTop (area, 12);
    // The help text takes whatever height is left, so it is the first to shrink in a low window.
    helpLabel.setBounds (area);
}

void HiHatPanel::paint (juce::Graphics& g)
{
    const bool enabled = engine.pedalEnabled.load();
    const bool closed = engine.pedalClosed.load();
    const int position = engine.pedalPosition.load();
    const int threshold = engine.pedalThreshold.load();

    g.fillAll (juce::Colour (E::band));

    const juce::Rectangle<int> status (meter.getX(), meter.getY() - 28, meter.getWidth(), 24);
    g.setFont (editorFont (18.0f, juce::Font::bold));
    g.setColour (juce::Colour (! enabled ? E::dimText : closed ? E::accent
                                                               : E::active));
    g.drawText (statusText(), status, juce::Justification::centredLeft, true);
    g.setFont (editorFont (12.0f));
    g.setColour (juce::Colour (E::dimText));
    g.drawText (utf8 (u8"aberto  \u2190  pedal  \u2192  fechado"), status, juce::Justification::centredRight, true);

    const auto track = meter.toFloat();
    g.setColour (juce::Colour (E::line));
    g.fillRoundedRectangle (track, 5.0f);
    g.setColour (juce::Colour (closed ? E::accent : E::active).withAlpha (enabled ? 1.0f : 0.35f));
    // Position 64 on a track 520 wide fills about 262. The minimum of 4 keeps a stub of the bar
    // visible at position 0.
    g.fillRoundedRectangle (track.withWidth (juce::jmax (track.getWidth() * (float) position / 127.0f, 4.0f)), 5.0f);

    g.setColour (juce::Colour (E::text));
    // Uses the same 127 scale as the bar, so the bar's end meets the mark just when position
    // equals threshold. The -1 centres the mark, which is 2 wide, on that point.
    g.fillRect (track.getX() + track.getWidth() * (float) threshold / 127.0f - 1.0f, track.getY() - 4.0f, 2.0f, track.getHeight() + 8.0f);
}

} // namespace groovana
