#pragma once

// Hi-hat pedal settings of an electronic drum kit: shared by the machine settings and older
// preset documents. Plain value. Threads: any.

namespace groovana
{

struct HiHatPedalSettings
{
    static constexpr int sourceCc = 0;
    static constexpr int sourceNote = 1;

    static constexpr int closeSoundVelocity = 0; // "velocidade"
    static constexpr int closeSoundAlways = 1;   // "sempre"
    static constexpr int closeSoundOff = 2;      // "desligado"

    bool enabled = true;
    int source = sourceCc; // 0 MIDI CC, 1 MIDI note
    int number = 4;        // CC or note number, 0..127
    bool invert = false;
    int threshold = 64; // 1..127
    int somAoFechar = closeSoundVelocity;
    int pisadaRapidaMs = 150; // 40..1000

    bool operator== (const HiHatPedalSettings& o) const noexcept
    {
        return enabled == o.enabled && source == o.source && number == o.number && invert == o.invert && threshold == o.threshold && somAoFechar == o.somAoFechar && pisadaRapidaMs == o.pisadaRapidaMs;
    }
    bool operator!= (const HiHatPedalSettings& o) const noexcept { return ! operator== (o); }
};

} // namespace groovana
