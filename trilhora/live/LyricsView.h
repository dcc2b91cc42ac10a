/*
    The content of the lyrics monitor: the playing song's title, artist, key and position, the
    next song, and the lyrics split into parts with the part playing now highlighted and glided
    into view, chords over the syllables on demand, the last band message for ten seconds, and a
    side panel with the band notes, the audience notices and the thanks (double click to edit).

    It never reads the library or the engine: all it shows comes from the band state document and
    the phone remote's message list handed to setState.

    Includes: the shared widgets, trilhora/cifras. Threads: message thread only.
*/
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace tra
{

class LyricsView : public juce::Component, private juce::Timer
{
public:
    /** Which side-panel text was edited. */
    enum PanelField
    {
        BandNotes = 0,
        AudienceNotices = 1,
        Thanks = 2
    };

    /** One line as shown: a part's name (header) or a lyric line with its chord line. */
    struct LyricLine
    {
        bool isHeader = false;
        juce::String text;
        int partIndex = -1;
        juce::String chords; // a header's own chords ("pc"), a lyric line's chord line
    };

    /** A chord placed over a wrapped row: x from the row's start. */
    struct PlacedChord
    {
        float x = 0.0f;
        juce::String text;
    };

    /** One wrapped row of a lyric line: characters [start, end), its lyric row's y inside the line's box. */
    struct Piece
    {
        int start = 0;
        int end = 0;
        float y = 0.0f;
        float height = 0.0f;
        std::vector<PlacedChord> chords;
    };

    struct LineBox
    {
        float y = 0.0f;
        float width = 0.0f;
        float height = 0.0f;
    };

    explicit LyricsView (juce::PropertiesFile* settings);
    ~LyricsView() override;

    std::function<void()> onToggleFullScreen;
    std::function<void()> onClose;
    std::function<void (PanelField, const juce::String&)> onPanelEdit;

    /** A new band state and the band message list (oldest first). */
    void setState (const juce::var& bandState, const juce::var& messages);

    void setShowChords (bool shouldShow);

    /** Puts the scroll position at its target at once (no animation) and repaints. */
    void settleScroll()
    {
        scrollY = scrollTarget;
        repaint();
    }

    //==============================================================================
    /** Which part the marker now playing names: exact matches first, else prefix matches; the
        occurrence-th of them (the last when there are fewer), -1 when none. */
    static int findPartIndex (const juce::StringArray& partNames, const juce::String& markerName, int occurrence);

    /** Trimmed, Portuguese accents folded, lower case. */
    static juce::String foldPartName (const juce::String& name);

    /** Wraps a lyric line into rows no wider than width and places its chords over them. */
    static std::vector<Piece> wrapLyricLine (const juce::String& text, const juce::String& chordLine, const juce::Font& lyricsFont, float width, const juce::Font& chordFont, bool showChords);

    /** Lines of a plain lyrics text whose "[Name]" lines open parts. */
    static std::vector<LyricLine> partsFromLyrics (const juce::String& lyrics, juce::StringArray& partNames);

    /** Lines of the band state's "parts" array. */
    static std::vector<LyricLine> partsFromJson (const juce::var& parts, juce::StringArray& partNames);

    /** The colour of a lyric part's lines: white for even indexes (and lines before the first
        part), yellow for odd ones, so neighbouring parts stand apart. */
    static juce::Colour partColour (int partIndex);

    //==============================================================================
    // State, public for the window and the checks

    const std::vector<LyricLine>& getLines() const noexcept { return lines; }
    const juce::StringArray& getPartNames() const noexcept { return partNames; }
    int getCurrentPart() const noexcept { return currentPart; }
    float getFontSize() const noexcept { return fontSize; }
    bool isPanelShown() const noexcept { return panelShown; }
    bool areChordsShown() const noexcept { return showChords; }
    float getScrollY() const noexcept { return scrollY; }
    float getScrollTarget() const noexcept { return scrollTarget; }
    float getContentHeight() const noexcept { return contentHeight; }
    const std::vector<LineBox>& getLineBoxes() const noexcept { return lineBoxes; }
    juce::Rectangle<int> getLyricsArea() const noexcept { return lyricsArea; }

    /** The band message shown now (empty when none). */
    juce::String getShownMessage() const { return messageUntil != 0 ? messageText : juce::String(); }

    /** The side-panel field at a point of the view, -1 when none (or the panel is hidden). */
    int fieldAt (juce::Point<int> position) const;
    juce::Rectangle<int> getFieldBounds (int field) const;

    /** The field's text can be edited: its song or show is in the state. */
    bool isFieldEditable (int field) const;

    /** The hint shown on a hovered field's title row. */
    juce::String getPanelHint (int field) const;

    /** Opens the text dialog of an editable field; false when it is not editable. */
    bool editField (int field);

    /** One tick of the 33 ms timer: the glide and the message's end. */
    void timerCallback() override;

    /** Milliseconds of the clock used for the message's ten seconds (replaceable in checks). */
    std::function<juce::int64()> clock = []
    { return juce::Time::currentTimeMillis(); };

    static constexpr int timerMs = 33;
    static constexpr float minFontSize = 22.0f;
    static constexpr float maxFontSize = 110.0f;
    static constexpr float defaultFontSize = 46.0f;
    static constexpr juce::int64 messageMs = 10000;

    juce::TextButton smallerButton { "A-" }, largerButton { "A+" }, chordsButton, panelButton { "Painel" },
        fullScreenButton { "Tela cheia" }, closeButton { "Fechar" };

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void changeFontSize (float delta);
    void togglePanel();
    void updateChordsButton();
    void updatePanelButton();
    void layoutLines();
    void updateScrollTarget();
    void paintHeader (juce::Graphics&);
    void paintLines (juce::Graphics&);
    void paintPanel (juce::Graphics&);
    void paintMessage (juce::Graphics&);
    juce::String fieldText (int field) const;

    juce::PropertiesFile* settings = nullptr;
    juce::var state;
    juce::String songId, lyricsText;
    bool linesFromParts = false;
    std::vector<LyricLine> lines;
    juce::StringArray partNames;
    bool showChords = true, hasChords = false;
    float contentHeight = 0.0f, scrollY = 0.0f, scrollTarget = 0.0f;
    int currentPart = -1;
    float fontSize = defaultFontSize;
    bool panelShown = true;

    juce::Rectangle<int> headerArea, titleArea, subArea, lyricsArea, panelArea, buttonArea;
    juce::Rectangle<int> fieldAreas[3];
    int textWidth = 100;
    std::vector<LineBox> lineBoxes;
    std::vector<std::vector<Piece>> linePieces;

    int hoverField = -1;
    juce::String messageText, messageFrom;
    juce::int64 lastMessageId = -1;
    juce::int64 messageUntil = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LyricsView)
};

} // namespace tra
