#include "trilhora/studio/fx/EffectSettings.h"

#include "trilhora/model/Helpers.h"

namespace tra::fx
{

namespace
{
juce::String upper (const char* text)
{
    return toUpperPortuguese (utf8 (text));
}

struct Eq
{
    float low, lowMid, lowMidHz, highMid, highMidHz, high;
};

void setEq (Settings& s, Eq eq)
{
    s.eqLowDb = eq.low;
    s.eqLowMidDb = eq.lowMid;
    s.eqLowMidHz = eq.lowMidHz;
    s.eqHighMidDb = eq.highMid;
    s.eqHighMidHz = eq.highMidHz;
    s.eqHighDb = eq.high;
}

void setComp (Settings& s, float threshold, float ratio, float makeup)
{
    s.compThresholdDb = threshold;
    s.compRatio = ratio;
    s.compMakeupDb = makeup;
}

void setReverb (Settings& s, float room, float amount)
{
    s.reverbOn = true;
    s.reverbRoomSize = room;
    s.reverbAmount = amount;
}
} // namespace

juce::StringArray presetNames()
{
    return { utf8 (u8"Sem efeito (só limpar)"), "Voz guia", utf8 (u8"Regência"), "Voz principal", "Back vocal", utf8 (u8"Violão"), "Cavaquinho", "Guitarra", "Baixo", "Teclado", utf8 (u8"Bateria / percussão") };
}

Settings presetSettings (const juce::String& name)
{
    const auto n = toUpperPortuguese (name);
    Settings s;
    const Settings defaults;

    if (n.startsWith (upper (u8"Sem efeito")))
    {
        s.lowCutHz = 60.0f;
        s.compOn = false;
    }
    else if (n == upper (u8"Voz guia"))
    {
        s.lowCutHz = 100.0f;
        s.gateOn = true;
        setEq (s, { -2.0f, -2.0f, 300.0f, 3.0f, 3000.0f, 2.0f });
        setComp (s, -20.0f, 4.0f, 4.0f);
        setReverb (s, 0.3f, 0.08f);
    }
    else if (n == upper (u8"Regência"))
    {
        s.lowCutHz = 150.0f;
        s.gateOn = true;
        s.gateThresholdDb = -45.0f;
        setEq (s, { -3.0f, -3.0f, 300.0f, 4.0f, 2500.0f, 1.0f });
        setComp (s, -22.0f, 5.0f, 5.0f);
    }
    else if (n == upper (u8"Voz principal"))
    {
        s.lowCutHz = 90.0f;
        setEq (s, { -1.0f, -2.0f, 300.0f, 2.0f, 3000.0f, 3.0f });
        setComp (s, -18.0f, 3.0f, 3.0f);
        s.delayOn = true;
        s.delayRepeats = 0.25f;
        s.delayAmount = 0.08f;
        setReverb (s, 0.5f, 0.15f);
    }
    else if (n == upper (u8"Back vocal"))
    {
        s.lowCutHz = 120.0f;
        setEq (s, { -2.0f, -3.0f, 350.0f, 1.0f, 3000.0f, 3.0f });
        setComp (s, -20.0f, 4.0f, 3.0f);
        setReverb (s, 0.55f, 0.2f);
    }
    else if (n == upper (u8"Violão"))
    {
        setEq (s, { -2.0f, -3.0f, 250.0f, 2.0f, 3000.0f, 3.0f });
        setComp (s, -20.0f, 3.0f, 3.0f);
        setReverb (s, 0.35f, 0.1f);
    }
    else if (n == "CAVAQUINHO")
    {
        s.lowCutHz = 150.0f;
        setEq (s, { defaults.eqLowDb, -2.0f, 400.0f, 2.0f, 3000.0f, 2.0f });
        setComp (s, -20.0f, 3.0f, 3.0f);
        setReverb (s, 0.3f, 0.08f);
    }
    else if (n == "GUITARRA")
    {
        setEq (s, { defaults.eqLowDb, -2.0f, 400.0f, 2.0f, 2000.0f, 1.0f });
        setComp (s, -18.0f, 2.5f, 2.0f);
        setReverb (s, 0.3f, 0.08f);
    }
    else if (n == "BAIXO")
    {
        s.lowCutHz = 35.0f;
        setEq (s, { 2.0f, -2.0f, 250.0f, 1.0f, 1000.0f, defaults.eqHighDb });
        setComp (s, -20.0f, 4.0f, 4.0f);
    }
    else if (n == "TECLADO")
    {
        s.lowCutHz = 60.0f;
        s.eqLowMidDb = -1.0f;
        s.eqHighDb = 1.0f;
        setComp (s, -16.0f, 2.0f, 1.0f);
        setReverb (s, 0.4f, 0.1f);
    }
    else if (n.startsWith ("BATERIA"))
    {
        s.lowCutHz = 30.0f;
        s.eqLowDb = 2.0f;
        s.eqLowMidDb = -3.0f;
        s.eqHighDb = 2.0f;
        setComp (s, -15.0f, 3.0f, 2.0f);
    }

    // Every preset: attack 10 ms, release 120 ms, limiter at -1 dB, EQ on, delay 1/8.
    s.compAttackMs = 10.0f;
    s.compReleaseMs = 120.0f;
    s.limiterOn = true;
    s.limiterCeilingDb = -1.0f;
    s.eqOn = true;
    s.delayDivision = 1;
    return s;
}

juce::String presetFor (const juce::String& instrument, const juce::String& subName)
{
    const auto s = toUpperPortuguese (subName);
    const auto k = toUpperPortuguese (instrument);

    if (s.contains ("REGENC") || s.contains (upper (u8"REGÊNC")))
        return utf8 (u8"Regência");

    if (s.contains ("GUIA") || s.contains ("GUIDE"))
        return "Voz guia";

    if (k == "VOZES")
        return (s.contains ("BACK") || s.contains ("BV") || s.contains ("CORO")) ? "Back vocal" : "Voz principal";

    if (k == "GUIA")
        return "Voz guia";

    if (k == upper (u8"VIOLÃO"))
        return utf8 (u8"Violão");

    if (k == "CAVAQUINHO")
        return "Cavaquinho";

    if (k == "GUITARRA")
        return "Guitarra";

    if (k == "BAIXO")
        return "Baixo";

    if (k == "TECLADO" || k == "SYNTH" || k == "PAD" || k == "SANFONA")
        return "Teclado";

    if (k == "BATERIA" || k == upper (u8"PERCUSSÃO"))
        return utf8 (u8"Bateria / percussão");

    return utf8 (u8"Sem efeito (só limpar)");
}

juce::String applySummary (const juce::String& presetText, bool selectionOnly)
{
    return "Efeitos: " + (presetText.isEmpty() ? juce::String ("personalizado") : presetText) + (selectionOnly ? " (no trecho selecionado)" : "");
}

} // namespace tra::fx
