#include "trilhora/app/ImageExport.h"
#include "trilhora/app/MainComponent.h"
#include "trilhora/app/TrilhoraApplication.h"
#include "trilhora/ui/Palette.h"

namespace tra
{

TrilhoraApplication::MainWindow::Placement
    TrilhoraApplication::MainWindow::computePlacement (juce::Rectangle<int> display, int contentWidth, int contentHeight)
{
    const auto w = display.getWidth(), h = display.getHeight();
    Placement p;
    p.fits = w >= contentWidth && h >= contentHeight + titleBarAllowance;
    p.minWidth = juce::jmin (w, minimumWidth);
    p.minHeight = juce::jmin (h - titleBarAllowance, minimumHeight);
    p.width = juce::jmin (w, contentWidth);
    p.height = juce::jmin (h - titleBarAllowance, contentHeight);
    return p;
}

TrilhoraApplication::MainWindow::MainWindow (MainComponent* content) :
    // Put on the desktop only once set up (below): each change of its title bar or of its
    // resizing on the desktop makes the native window again, the first ones shown at 128 x 128.
    juce::DocumentWindow ("TRILHORA", Palette::background, juce::DocumentWindow::allButtons, false)
{
    setUsingNativeTitleBar (true);
    setContentOwned (content, true);
    setResizable (true, true);
    setResizeLimits (minimumWidth, minimumHeight, maximumSize, maximumSize);

    const auto icon = renderAppIcon (256);

    if (icon.isValid())
        setIcon (icon);

    auto area = juce::Rectangle<int> (1440, 900);

    if (auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        area = display->userArea;

    const auto placement = computePlacement (area, getWidth(), getHeight());
    setResizeLimits (placement.minWidth, placement.minHeight, maximumSize, maximumSize);
    centreWithSize (placement.width, placement.height);
    addToDesktop();
    setVisible (true);

    if (! placement.fits)
        setFullScreen (true);

    // With the native title bar the window manager draws the icon: it takes it from the peer
    // (_NET_WM_ICON on X11), not from DocumentWindow::setIcon.
    if (auto* peer = getPeer(); peer != nullptr && icon.isValid())
        peer->setIcon (icon);
}

TrilhoraApplication::MainWindow::~MainWindow() = default;

void TrilhoraApplication::MainWindow::closeButtonPressed()
{
    if (auto* app = juce::JUCEApplicationBase::getInstance())
        app->systemRequestedQuit();
}

} // namespace tra
