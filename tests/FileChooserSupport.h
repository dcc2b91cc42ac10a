// The framework's file chooser as both programs show it (their look and feel, the framework's
// texts in Portuguese, the dialog box at its default size), over a folder of two files with known
// dates: the suites of both look and feels check it here.
#pragma once

#include "AlertSupport.h"
#include "TestSupport.h"
#include "common/platform/FrameworkTexts.h"

#include <gtest/gtest.h>

#include <utility>

namespace test_support
{

/** The file list's rows show their dates with Portuguese months (drawn as the framework would
    draw the Portuguese text), and the caption before the file name box shows "arquivo:" whole.
    Leaves a picture of the chooser under the name given. */
inline void expectChooserInPortuguese (juce::LookAndFeel_V4& lookAndFeel, const juce::String& pictureName)
{
    ignoreXErrors();
    common::installPortugueseFrameworkTexts();
    tra::test::TempFolder folder;
    const juce::Time april (2024, 3, 12, 10, 30), december (2023, 11, 16, 9, 5);

    for (const auto& [name, time] : { std::pair { "Bumbo.wav", april }, std::pair { "Caixa.wav", december } })
    {
        ASSERT_TRUE ((folder / name).replaceWithText ("RIFF"));
        ASSERT_TRUE ((folder / name).setLastModificationTime (time));
    }

    juce::FileBrowserComponent browser (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles, folder.folder, nullptr, nullptr);
    juce::FileChooserDialogBox dialog (juce::String::fromUTF8 (u8"Escolha um sample para: Bumbo"), {}, browser, false, juce::Colours::black);
    dialog.setLookAndFeel (&lookAndFeel);
    dialog.setSize (600, 500); // the size the framework opens it at

    auto* display = browser.getDisplayComponent();
    auto* list = dynamic_cast<juce::ListBox*> (display);
    ASSERT_NE (list, nullptr);
    ASSERT_TRUE (tra::test::pumpUntil ([&]
                                       { return ! display->directoryContentsList.isStillLoading() && display->directoryContentsList.getNumFiles() == 2; }));
    list->updateContent();

    // The caption: as wide as its text and its border, not cut to fit a fixed room.
    juce::Label* caption = nullptr;

    for (auto* child : browser.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child); label != nullptr && label->getAttachedComponent() != nullptr)
            caption = label;

    ASSERT_NE (caption, nullptr);
    EXPECT_EQ (caption->getText(), "arquivo:");
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (lookAndFeel.getLabelFont (*caption), caption->getText(), 0.0f, 0.0f);
    const auto textWidth = glyphs.getGlyph (glyphs.getNumGlyphs() - 1).getRight();
    EXPECT_GE ((float) (caption->getWidth() - lookAndFeel.getLabelBorderSize (*caption).getLeftAndRight()), textWidth);
    EXPECT_GE (caption->getX(), 0);

    // Each row as the framework draws it with the Portuguese date, not with the English one
    // (the list shows dates from 450 pixels on, as at the default size).
    juce::StringArray seen;

    for (int row = 0; row < 2; ++row)
    {
        auto* item = list->getComponentForRowNumber (row);
        ASSERT_NE (item, nullptr);
        const auto shown = display->directoryContentsList.getFile (row);
        const auto isApril = shown.getFileName() == "Bumbo.wav";
        const auto english = (isApril ? april : december).formatted ("%d %b '%y %H:%M");
        const auto portuguese = juce::String (isApril ? "12 abr '24 10:30" : "16 dez '23 09:05");
        const auto size = juce::File::descriptionOfSizeInBytes (4);

        const auto drawn = item->createComponentSnapshot (item->getLocalBounds(), true, 1.0f);
        const auto drawnBy = [&] (const juce::String& date)
        {
            juce::Image image (juce::Image::ARGB, item->getWidth(), item->getHeight(), true);
            juce::Graphics g (image);
            juce::Image icon;
            lookAndFeel.juce::LookAndFeel_V4::drawFileBrowserRow (g, item->getWidth(), item->getHeight(), shown, shown.getFileName(), &icon, size, date, false, false, row, *display);
            return image;
        };
        const auto same = [] (const juce::Image& a, const juce::Image& b)
        {
            if (a.getBounds() != b.getBounds())
                return false;

            for (int y = 0; y < a.getHeight(); ++y)
                for (int x = 0; x < a.getWidth(); ++x)
                    if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                        return false;

            return true;
        };

        EXPECT_TRUE (same (drawn, drawnBy (portuguese))) << shown.getFileName() << ": not drawn with \"" << portuguese << "\"";
        EXPECT_FALSE (same (drawn, drawnBy (english))) << shown.getFileName() << ": drawn with \"" << english << "\"";
        seen.add (shown.getFileName());
    }

    EXPECT_TRUE (seen.contains ("Bumbo.wav") && seen.contains ("Caixa.wav")) << seen.joinIntoString (", ");

    dialog.setVisible (true);
    const auto picture = tra::test::artifactFolder().getChildFile (pictureName + ".png");
    picture.deleteFile();
    juce::FileOutputStream out (picture);
    juce::PNGImageFormat().writeImageToStream (dialog.createComponentSnapshot (dialog.getLocalBounds(), true, 1.0f), out);
    dialog.setLookAndFeel (nullptr);
    juce::LocalisedStrings::setCurrentMappings (nullptr);
}

} // namespace test_support
