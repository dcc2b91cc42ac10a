/*
    The QR code of the phone address in the phone-and-band window, or a short fallback text when
    there is no address. The code comes from common/platform's QR image (one pixel per module, no
    quiet zone); the view keeps only the module bits and paints them on a white rounded square
    whose margin is the quiet zone.

    Includes: juce_gui_basics, common/platform. Threads: message thread.
*/
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace tra
{

class QrView : public juce::Component
{
public:
    QrView();
    ~QrView() override;

    /** Encodes the text (nothing for an empty one or one too long for a QR code, which then shows
        the fallback) and repaints. */
    void setText (const juce::String& text, const juce::String& fallback);

    int getModuleCount() const noexcept { return size; }
    bool isDark (int x, int y) const { return modules[(size_t) (x + y * size)]; }
    const juce::String& getFallback() const noexcept { return fallback; }

    /** The white square the code is drawn in: the largest centred square. */
    juce::Rectangle<int> squareBounds() const;

    void paint (juce::Graphics&) override;

private:
    std::vector<bool> modules;
    int size = 0;
    juce::String fallback;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QrView)
};

} // namespace tra
