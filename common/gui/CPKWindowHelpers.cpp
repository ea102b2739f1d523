#include "common/gui/CPKWindowHelpers.h"

#include "common/app/CPKPreferences.h"
#include "common/app/CPKTextHelpers.h"
#include "common/widgets/CPKImageManager.h"
#include "common/widgets/CPKKnob.h"
#include "common/widgets/CPKSlider.h"
#include "common/widgets/CPKTextButton.h"
#include "marlow_juce/common/CMBXResource.h"

#include <optional>

namespace
{
std::optional<int> firstMonitorHeightOverride;

juce::Rectangle<int> firstMonitor()
{
    const auto& displays = juce::Desktop::getInstance().getDisplays().displays;
    auto area = displays.isEmpty() ? juce::Rectangle<int>() : displays.getReference (0).totalArea;
    if (firstMonitorHeightOverride)
        area.setHeight (*firstMonitorHeightOverride);
    return area;
}

std::optional<int> liveMainWindowHeight()
{
    for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
        if (auto* w = juce::TopLevelWindow::getTopLevelWindow (i); dynamic_cast<CPKMainWindowMark*> (w) != nullptr)
            return w->getHeight();
    return std::nullopt;
}

juce::String storedBounds()
{
    auto* prefs = CPKPreferences::instance();
    return prefs != nullptr ? prefs->getStringValue ("Window", "Settings", "PosAndSize", {}) : juce::String();
}
} // namespace

bool isSmallDisplay() { return firstMonitor().getHeight() < 650; }

void overrideFirstMonitorHeight (std::optional<int> height) { firstMonitorHeightOverride = height; }

bool isCompactSidePaneLayout()
{
    return decideCompactSidePaneLayout (liveMainWindowHeight(), storedBounds(), firstMonitor().getHeight());
}

bool isShortMainWindow() { return decideShortMainWindow (liveMainWindowHeight(), storedBounds()); }

int getMainDisplayWidth() { return firstMonitor().getWidth(); }

int getTotalDisplayHeight()
{
    int sum = 0;
    for (auto& d : juce::Desktop::getInstance().getDisplays().displays)
        sum += d.totalArea.getHeight();
    return sum;
}

int getTotalDisplayWidth()
{
    int sum = 0;
    for (auto& d : juce::Desktop::getInstance().getDisplays().displays)
        sum += d.totalArea.getWidth();
    return sum;
}

juce::Component* getRightmostComponent (juce::Component* a, juce::Component* b)
{
    if (a == nullptr)
        return b;
    if (b == nullptr)
        return a;
    return b->getX() > a->getX() ? b : a;
}

void setComponentWantsFocus (juce::Component* c, bool flag)
{
    if (c == nullptr)
        return;
    c->setWantsKeyboardFocus (flag);
    c->setMouseClickGrabsKeyboardFocus (flag);
}

int getColumnJustification (const juce::String& type)
{
    return (type == "Time" || type == "Int" || type == "Float") ? 34 : 33;
}

void applyImageToControl (juce::Component* component, int imageGroup, const juce::String& imageName, int count)
{
    auto* images = CPKImageManager::instance();
    if (component == nullptr || images == nullptr)
        return;
    auto* picture = images->getImage (imageGroup, imageName);
    if (picture == nullptr)
        return;
    if (auto* button = dynamic_cast<CPKTextButton*> (component))
        button->setButtonImage (picture, count);
    else if (auto* knob = dynamic_cast<CPKKnob*> (component))
        knob->setKnobImage (picture, count);
}

void applySliderImages (juce::Component* component, const juce::Array<int>& imageGroups, const juce::StringArray& imageNames)
{
    auto* images = CPKImageManager::instance();
    if (images == nullptr || imageGroups.size() != 3 || imageNames.size() != 3)
        return;
    juce::Image* pictures[3] {};
    for (int i = 0; i < 3; ++i)
        pictures[i] = images->getImage (imageGroups[i], imageNames[i]);
    auto* slider = dynamic_cast<CPKSlider*> (component);
    if (slider == nullptr || pictures[0] == nullptr || pictures[1] == nullptr || pictures[2] == nullptr)
        return;
    // The lists name background, thumb and level picture in that order.
    slider->setSliderImages (pictures[1], pictures[0], pictures[2]);
}

juce::Image* loadImageNamedByAttribute (const juce::XmlElement* element, const juce::String& attributeName)
{
    if (element == nullptr)
        return nullptr;
    const auto name = element->getStringAttribute (attributeName);
    if (name.isEmpty())
        return nullptr;
    auto* resources = CMBXResource::instance();
    if (resources == nullptr)
        return nullptr;
    auto image = resources->loadImage (name, "png");
    return image.isValid() ? new juce::Image (image) : nullptr;
}
