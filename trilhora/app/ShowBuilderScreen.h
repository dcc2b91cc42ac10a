/*
    The show builder "Montar Show": the shows of the library and the request to play one on the
    stage screen. This form carries the list; blocks, repertoire, notices and thanks join it later.

    Includes: the app's widgets, trilhora/model. Threads: message thread only.
*/
#pragma once

#include "trilhora/ui/AppContext.h"
#include "trilhora/ui/Screen.h"

namespace tra
{

class ShowBuilderScreen : public Screen, private juce::ListBoxModel
{
public:
    explicit ShowBuilderScreen (AppContext* context);
    ~ShowBuilderScreen() override;

    void refresh() override;
    void paint (juce::Graphics&) override;
    void resized() override;

    juce::ListBox& getList() noexcept { return list; }
    juce::TextButton playButton { "Tocar show" };

private:
    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;

    AppContext& context;
    juce::Label headingLabel;
    juce::ListBox list;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ShowBuilderScreen)
};

} // namespace tra
