/*
    Names of the keys of Trilhora's settings store, in one place.
*/
#pragma once

namespace tra::settingsKeys
{

inline constexpr const char* audioDevice = "audioDevice";   // XML "DEVICESETUP"
inline constexpr const char* mainOut = "mainOut";           // first channel of the PA pair
inline constexpr const char* clickOut = "clickOut";         // monitor pair; -1 off, -2 split
inline constexpr const char* monitorMusic = "monitorMusic"; // 0..1.5
inline constexpr const char* autoLoadNext = "autoLoadNext";
inline constexpr const char* clickEnabled = "clickEnabled";
inline constexpr const char* clickVolume = "clickVolume"; // 0..1.5
inline constexpr const char* countInBars = "countInBars"; // 0..2
inline constexpr const char* autoPlayNext = "autoPlayNext";
inline constexpr const char* lyricsFontSize = "lyricsFontSize"; // 22..110
inline constexpr const char* lyricsChords = "lyricsChords";
inline constexpr const char* lyricsPanel = "lyricsPanel";
inline constexpr const char* uiScale = "uiScale"; // percent, 0 = automatic
inline constexpr const char* autoRegencia = "autoRegencia";
inline constexpr const char* autoRegenciaVolume = "autoRegenciaVolume"; // 0..2
inline constexpr const char* recInputChannel = "recInputChannel";
inline constexpr const char* recOffsetMs = "recOffsetMs";
inline constexpr const char* studioInput = "studioInput"; // item id, 1 = first active input
inline constexpr const char* studioClick = "studioClick";
inline constexpr const char* studioClickGain = "studioClickGain"; // 0..1.5
inline constexpr const char* studioCountIn = "studioCountIn";     // bars 0..2
inline constexpr const char* studioSnap = "studioSnap";
inline constexpr const char* studioMonitor = "studioMonitor";
inline constexpr const char* studioMonitorGain = "studioMonitorGain";     // 0..1.5
inline constexpr const char* groovanaPath = "groovanaPath";               // the drum machine's bundle
inline constexpr const char* groovanaState = "groovanaState";             // its state (memory-block text)
inline constexpr const char* groovanaDownloadUrl = "groovanaDownloadUrl"; // its download page
inline constexpr const char* cifraFontSize = "cifraFontSize";             // chart view on "Cifras", 12..48
inline constexpr const char* cifraFullFontSize = "cifraFullFontSize";     // full-screen chart, 12..48
inline constexpr const char* cifraScrollSpeed = "cifraScrollSpeed";       // full-screen auto-scroll, 1..10
inline constexpr const char* cifraScrollDelay = "cifraScrollDelay";       // seconds before it scrolls, 0..99
inline constexpr const char* remoteEnabled = "remoteEnabled";
inline constexpr const char* remotePort = "remotePort";
inline constexpr const char* remoteKey = "remoteKey";             // admin access code, 10 characters
inline constexpr const char* remoteBandKey = "remoteBandKey";     // band access code, 10 characters
inline constexpr const char* remoteRecados = "remoteRecados";     // band messages, JSON array on one line
inline constexpr const char* remoteProducers = "remoteProducers"; // producer devices, JSON object on one line
inline constexpr const char* catalogToken = "catalogToken";       // bearer token of the web catalogue

} // namespace tra::settingsKeys
