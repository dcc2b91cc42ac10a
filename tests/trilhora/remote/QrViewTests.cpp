// The QR view: the code of a phone address read back from the painted picture by zbarimg, the
// fallback, and where the square goes in a view that is not square.
#include "TestSupport.h"

#include "trilhora/remote/QrView.h"

#include <gtest/gtest.h>

namespace tra
{
using namespace tra::test;

namespace
{
juce::Image paintOf (QrView& view)
{
    return view.createComponentSnapshot (view.getLocalBounds(), true, 1.0f);
}

juce::File writePng (const juce::Image& image, const juce::String& name)
{
    auto file = artifactFolder().getChildFile (name + ".png");
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (image, out);
    return file;
}
} // namespace

TEST (QrView, AnAddressWithACodeIsVersionThreeAndReadsBackExactly)
{
    const juce::String url ("http://192.168.1.20:8765/?k=ab3kmn7pqz");
    QrView view;
    view.setText (url, "Sem rede");
    EXPECT_EQ (view.getModuleCount(), 29);

    QrView again;
    again.setText (url, {});
    bool same = again.getModuleCount() == view.getModuleCount();
    for (int y = 0; same && y < 29; ++y)
        for (int x = 0; same && x < 29; ++x)
            same = again.isDark (x, y) == view.isDark (x, y);
    EXPECT_TRUE (same);

    view.setSize (300, 300);
    const auto png = writePng (paintOf (view), "qr-view-endereco");
    int exitCode = -1;
    const auto decoded = runTool ({ "zbarimg", "--quiet", "--raw", png.getFullPathName() }, &exitCode);
    EXPECT_EQ (exitCode, 0);
    juce::StringArray lines; // the tool may print a note of its own before the data
    lines.addLines (decoded.trimEnd());
    EXPECT_EQ (lines[lines.size() - 1], url) << decoded;
}

TEST (QrView, NoTextOrTooMuchShowsTheFallbackInACentredSquare)
{
    QrView view;
    view.setSize (300, 200);
    EXPECT_EQ (view.squareBounds(), juce::Rectangle<int> (50, 0, 200, 200));

    for (const auto& text : { juce::String(), juce::String::repeatedString ("x", 5000) })
    {
        view.setText (text, "Desligado");
        EXPECT_EQ (view.getModuleCount(), 0);
        EXPECT_EQ (view.getFallback(), "Desligado");
    }

    const auto image = paintOf (view);
    EXPECT_EQ (image.getPixelAt (150, 5), juce::Colour (0xffffffff)); // inside the square
    EXPECT_EQ (image.getPixelAt (20, 100).getAlpha(), 0);             // left of it, nothing
    EXPECT_EQ (image.getPixelAt (280, 100).getAlpha(), 0);

    bool dimText = false;
    for (int x = 60; x < 240 && ! dimText; ++x)
        for (int y = 90; y < 110 && ! dimText; ++y)
            dimText = image.getPixelAt (x, y).getRed() < 200;
    EXPECT_TRUE (dimText);
}

} // namespace tra
