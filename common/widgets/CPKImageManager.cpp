#include "common/widgets/CPKImageManager.h"

#include "marlow_juce/common/CMBXResource.h"

CPKImageManager::CPKImageManager()
{
    if (auto* resources = CMBXResource::instance())
        table = resources->loadXml ("IMAGES", "xml");
}

CPKImageManager::~CPKImageManager() = default;

juce::Image* CPKImageManager::getImage (int groupIndex, const juce::String& name)
{
    if (table == nullptr || groupIndex < 0 || groupIndex >= table->getNumChildElements() || name.isEmpty())
        return nullptr;
    const auto key = juce::String (groupIndex) + "/" + name;
    if (auto it = loaded.find (key); it != loaded.end())
        return it->second.get();
    auto* resources = CMBXResource::instance();
    if (resources == nullptr)
        return nullptr;
    auto image = resources->loadImage (name, "png");
    if (! image.isValid())
        return nullptr;
    auto& slot = loaded[key];
    slot = std::make_unique<juce::Image> (image);
    return slot.get();
}
