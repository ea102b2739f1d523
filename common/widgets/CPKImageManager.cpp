/*
 * Looks up skin pictures by group index and name, filling one map per group from the resource
 * store on demand. getImage checks the index against the XML list, loads the group if the list
 * allows it and then searches the map. Both ways of loading go through decodeResource, which
 * reports the bytes found apart from the picture, so that a missing resource and an undecodable
 * one can be told apart. The maps own the pictures, and callers hold plain pointers into them.
 */
#include "common/widgets/CPKImageManager.h"

#include "marlow_juce/common/CMBXResource.h"
#include "marlow_juce/common/gui/CMBXDeferredImage.h"

#include <limits>

namespace
{
// Most pictures fit; a larger one costs a second read at its full size.
constexpr int firstReadSize = 65536;
} // namespace

CPKImageManager::CPKImageManager() : CPKImageManager (CMBXResource::instance()) {}

CPKImageManager::CPKImageManager (CMBXResource* resourceStore) : resource (resourceStore)
{
    // Without a store or its list, imageList stays null, the group count is 0 and every index is
    // turned down.
    if (resource != nullptr)
        imageList = resource->loadXml ("Images", "XML");
    if (imageList != nullptr && imageList->getNumChildElements() > maxGroups)
        juce::Logger::writeToLog ("Images: " + juce::String (imageList->getNumChildElements())
                                  + " groups listed, only the first " + juce::String (maxGroups) + " are used");
}

CPKImageManager::~CPKImageManager()
{
    for (int i = 0; i < getGroupCount(); ++i)
        if (loadedGroups[(size_t) i])
            unloadGroup (i);
}

int CPKImageManager::getGroupCount() const noexcept
{
    // The cap keeps a valid index inside groupImages and loadedGroups, which have maxGroups
    // places; the methods that index them rely on this check.
    return imageList == nullptr ? 0 : juce::jmin (maxGroups, imageList->getNumChildElements());
}

const juce::XmlElement* CPKImageManager::groupElement (int groupIndex) const
{
    return isValidGroupIndex (groupIndex) ? imageList->getChildElement (groupIndex) : nullptr;
}

juce::Image* CPKImageManager::getImage (int groupIndex, const juce::String& name)
{
    const auto* group = groupElement (groupIndex);
    if (group == nullptr)
        return nullptr;
    // Loading on demand needs the attribute to be present and false. For a group without it, or
    // with it true, pictures come in through loadSingleImage or an explicit loadGroup.
    if (group->hasAttribute ("IsLoadOnlyOne") && ! group->getBoolAttribute ("IsLoadOnlyOne")
        && ! loadedGroups[(size_t) groupIndex])
        loadGroup (groupIndex);

    auto& images = groupImages[(size_t) groupIndex];
    if (auto it = images.find (name); it != images.end() && it->second != nullptr)
        return it->second.get();

    // A pane asking for a picture that is not there draws nothing; say so once per name.
    const auto key = juce::String (groupIndex) + "/" + name;
    // insert reports true for a new key only, which keeps a pane that asks at every paint from
    // flooding the log.
    if (reportedMissing.insert (key).second)
        juce::Logger::writeToLog ("Images: no picture \"" + name + "\" in group " + juce::String (groupIndex));
    return nullptr;
}

std::unique_ptr<juce::Image> CPKImageManager::decodeResource (const juce::String& name, const juce::String& type,
                                                             int& bytesRead)
{
    bytesRead = 0;
    if (resource == nullptr)
        return nullptr;
    // The program's own pictures lie in the binary for the whole run: the picture refers to its PNG
    // bytes there and decodes them when first drawn, so building a pane that is not shown decodes
    // nothing and copies nothing.
    if (resource->bytesOutliveTheStore())
    {
        const auto bytes = resource->findBytes (name, type);
        // Set before decoding, so a resource that exists but does not decode gives a null picture
        // with a count above 0.
        bytesRead = (int) std::min<size_t> (bytes.size(), (size_t) std::numeric_limits<int>::max());
        if (bytesRead <= 0)
            return nullptr;
        auto image = CMBXDeferredImage::isPng (bytes.data(), bytes.size())
                         ? CMBXDeferredImage::fromPng (bytes, true, decodeCount)
                         : decodeNow (bytes.data(), bytes.size());
        return image.isValid() ? std::make_unique<juce::Image> (image) : nullptr;
    }
    // One buffer serves every picture: it starts at 64 KiB and grows to the largest picture read.
    if (buffer.getSize() < (size_t) firstReadSize)
        buffer.setSize ((size_t) firstReadSize);
    // A picture of 100000 bytes meets a 65536-byte buffer: total comes back as 100000, the buffer
    // grows to that and the second read fetches the whole picture.
    int total = -1;
    bytesRead = resource->readResource (name, type, buffer.getData(), (int) buffer.getSize(), &total);
    if (total > (int) buffer.getSize())
    {
        buffer.setSize ((size_t) total);
        bytesRead = resource->readResource (name, type, buffer.getData(), total, &total);
    }
    if (bytesRead <= 0)
        return nullptr;
    auto image = decodeNow (buffer.getData(), (size_t) bytesRead);
    if (! image.isValid())
        return nullptr;
    return std::make_unique<juce::Image> (image);
}

juce::Image CPKImageManager::decodeNow (const void* data, size_t size)
{
    // Counted before the attempt, so a picture that fails to decode counts too.
    ++*decodeCount;
    return CMBXDeferredImage::isPng (data, size) ? CMBXDeferredImage::decodePng (data, size) : juce::ImageFileFormat::loadFrom (data, size);
}

bool CPKImageManager::loadGroup (int groupIndex)
{
    const auto* group = groupElement (groupIndex);
    if (group == nullptr || loadedGroups[(size_t) groupIndex])
        return false;
    auto& images = groupImages[(size_t) groupIndex];
    for (auto* child : group->getChildIterator())
    {
        if (! child->hasAttribute ("Name"))
            continue;
        const auto name = child->getStringAttribute ("Name");
        int bytes = 0;
        auto image = decodeResource (name, "png", bytes);
        // A listed name without a resource adds no entry; one that does not decode is kept as null.
        if (bytes > 0 && images.find (name) == images.end())
            images.emplace (name, std::move (image));
    }
    // Set even when no picture was found, so that getImage does not read the whole group again at
    // each request.
    loadedGroups[(size_t) groupIndex] = true;
    return true;
}

bool CPKImageManager::unloadGroup (int groupIndex)
{
    if (! isGroupLoaded (groupIndex))
        return false;
    // Pointers that getImage gave out for this group are dangling from here on.
    groupImages[(size_t) groupIndex].clear();
    loadedGroups[(size_t) groupIndex] = false;
    return true;
}

void CPKImageManager::removeImage (int groupIndex, const juce::String& name)
{
    // The group still counts as loaded, so getImage does not bring the picture back;
    // loadSingleImage can.
    if (isValidGroupIndex (groupIndex))
        groupImages[(size_t) groupIndex].erase (name);
}

int CPKImageManager::loadSingleImage (int groupIndex, const juce::String& name, const juce::String& type)
{
    if (! isValidGroupIndex (groupIndex))
        return 0;
    int bytes = 0;
    auto image = decodeResource (name, type, bytes);
    auto& images = groupImages[(size_t) groupIndex];
    // A name already in the map keeps its entry, so pointers given out earlier stay valid. The new
    // picture is dropped, yet the bytes read are still returned.
    if (bytes > 0 && images.find (name) == images.end())
        images.emplace (name, std::move (image));
    return bytes;
}

int CPKImageManager::getPaneImageGroup (int module) noexcept
{
    // Modules 1 and 2 share a group, so the index is looked up and not computed.
    static constexpr int groups[] = { 1, 2, 2, 3, 4, 5, 6, 7, 8 };
    return module >= 0 && module < 9 ? groups[module] : 0;
}

int CPKImageManager::getModuleImageGroup (int module) noexcept
{
    static constexpr int groups[] = { 9, 10, 10, 11, 12, 13, 14, 15, 16 };
    return module >= 0 && module < 9 ? groups[module] : 0;
}

int CPKImageManager::getCatalogRackGroup (int module) noexcept
{
    // The run also skips 22: module 4 gives 21 and module 5 gives 23.
    static constexpr int groups[] = { 18, 19, 19, 20, 21, 23, 24, 25, 26 };
    return module >= 0 && module < 9 ? groups[module] : 0;
}
