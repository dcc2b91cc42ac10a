// The preset offered for an instrument and a sub-track name, the values of the presets, and the
// summary of an apply.
#include "trilhora/studio/fx/EffectSettings.h"

#include "trilhora/model/Helpers.h"

#include <gtest/gtest.h>

namespace tra::fx
{

// Checks the lookups that turn names into effect settings: presetFor picks a preset name for a
// track, presetSettings turns a name into values, and presetNames lists the names on offer.
// Selected values and the count of names are pinned as numbers, so adding a preset or retuning one
// of those values means updating them here.
TEST (EffectPresets, TheOfferedPresetFollowsTheNameThenTheInstrument)
{
    struct Case
    {
        const char* instrument;
        const char* sub;
        const char* expected;
    };

    // The sub-track name wins where it is recognised: "Guia click" under "VOZES" gives the guide
    // voice. An "x" says nothing, so "pad" decides, and with no instrument either the
    // cleaning-only preset is offered.
    for (auto c : { Case { "VOZES", "Guia click", "Voz guia" }, Case { "Vozes", "Voz 1", "Voz principal" }, Case { "", "x", u8"Sem efeito (só limpar)" }, Case { "vozes", "BV alto", "Back vocal" }, Case { "Teclado", u8"Regência", u8"Regência" }, Case { u8"violão", "Base", u8"Violão" }, Case { "pad", "x", "Teclado" }, Case { u8"Percussão", "Shaker", u8"Bateria / percussão" }, Case { "GUIA", "x", "Voz guia" } })
        EXPECT_EQ (presetFor (utf8 (c.instrument), utf8 (c.sub)), utf8 (c.expected)) << c.instrument << " / " << c.sub;
}

TEST (EffectPresets, PresetValues)
{
    const auto none = presetSettings ("sem efeito");
    EXPECT_FLOAT_EQ (none.lowCutHz, 60.0f);
    EXPECT_FALSE (none.compOn);
    EXPECT_TRUE (none.limiterOn);

    const auto drums = presetSettings (utf8 (u8"Bateria / percussão"));
    EXPECT_FLOAT_EQ (drums.lowCutHz, 30.0f);
    EXPECT_FLOAT_EQ (drums.compThresholdDb, -15.0f);
    EXPECT_FLOAT_EQ (drums.eqLowMidDb, -3.0f);

    const auto lead = presetSettings ("Voz principal");
    EXPECT_TRUE (lead.delayOn && lead.reverbOn);
    EXPECT_FLOAT_EQ (lead.delayRepeats, 0.25f);
    EXPECT_FLOAT_EQ (lead.reverbRoomSize, 0.5f);
    EXPECT_EQ (lead.delayDivision, 1);

    // This name has no values of its own and yields the same settings as a default-constructed
    // Settings.
    const auto custom = presetSettings ("(personalizado)");
    const Settings defaults;
    EXPECT_EQ (custom.lowCutHz, defaults.lowCutHz);
    EXPECT_EQ (custom.compOn, defaults.compOn);
    EXPECT_EQ (custom.compThresholdDb, defaults.compThresholdDb);
    EXPECT_EQ (custom.reverbOn, defaults.reverbOn);
    EXPECT_EQ (custom.eqHighMidHz, defaults.eqHighMidHz);

    EXPECT_EQ (presetNames().size(), 11);

    // Every listed name finds its own row (none falls through to the defaults).
    for (auto& name : presetNames())
    {
        const auto p = presetSettings (name);
        auto same = [] (float a, float b)
        { return std::abs (a - b) < 1.0e-6f; };
        // All three values must match to count as the defaults, since a real preset may share one
        // or two of them.
        const bool asDefaults = same (p.lowCutHz, defaults.lowCutHz) && same (p.compThresholdDb, defaults.compThresholdDb) && same (p.eqLowMidDb, defaults.eqLowMidDb);
        EXPECT_FALSE (asDefaults) << name;
    }

    EXPECT_EQ (applySummary ("Voz principal", true), "Efeitos: Voz principal (no trecho selecionado)");
    // An empty preset name is reported as custom settings.
    EXPECT_EQ (applySummary ({}, false), "Efeitos: personalizado");
}

} // namespace tra::fx
