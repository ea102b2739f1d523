#pragma once

#include "marlow_juce/common/CMBXSingleton.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <atomic>
#include <map>
#include <memory>
#include <set>

class CMBXResource;

// The skin pictures of the "Images" resource by group index and exact name. A group is loaded as
// a whole the first time one of its pictures is asked for, and every picture lives until the
// manager goes at shutdown; callers never free what they get. Pictures from the program's embedded
// resources decode their pixels when first drawn or read; those of any other store at load.
class CPKImageManager : public CMBXSingleton<CPKImageManager>
{
public:
    // The groups the program knows; a resource with more has the extra ones ignored.
    static constexpr int maxGroups = 39;

    CPKImageManager();
    // A manager over another resource store (tests).
    explicit CPKImageManager (CMBXResource* resourceStore);
    ~CPKImageManager() override;

    // [message] Null for a group outside the resource, a name the group does not list, or a picture
    // that is missing or does not decode (the first such request of a name is logged).
    juce::Image* getImage (int groupIndex, const juce::String& name);

    // [message] Decodes every picture of the group; false when out of range or already loaded.
    bool loadGroup (int groupIndex);
    // [message] Frees every picture of a loaded group; false when out of range or not loaded.
    bool unloadGroup (int groupIndex);
    void removeImage (int groupIndex, const juce::String& name);
    // [message] Decodes one picture into the group's map when absent; the bytes read (0: missing).
    int loadSingleImage (int groupIndex, const juce::String& name, const juce::String& type);

    int getGroupCount() const noexcept;
    bool isValidGroupIndex (int groupIndex) const noexcept { return groupIndex >= 0 && groupIndex < getGroupCount(); }
    bool isGroupLoaded (int groupIndex) const noexcept { return isValidGroupIndex (groupIndex) && loadedGroups[(size_t) groupIndex]; }
    // How many pictures have been decoded since construction (decoding is the costly part).
    int getDecodeCount() const noexcept { return decodeCount->load(); }

    // Group indexes by effect module (0 Tuner ... 8 Reverb); 0 (General) for anything else.
    static int getPaneImageGroup (int module) noexcept;
    static int getModuleImageGroup (int module) noexcept;
    static int getCatalogRackGroup (int module) noexcept;

    CMBXCriticalSection& getLock() { return getClassLock(); }

private:
    const juce::XmlElement* groupElement (int groupIndex) const;
    std::unique_ptr<juce::Image> decodeResource (const juce::String& name, const juce::String& type, int& bytesRead);
    juce::Image decodeNow (const void* data, size_t size);

    CMBXResource* resource = nullptr;
    std::unique_ptr<juce::XmlElement> imageList;
    std::array<std::map<juce::String, std::unique_ptr<juce::Image>>, maxGroups> groupImages;
    std::array<bool, maxGroups> loadedGroups {};
    std::set<juce::String> reportedMissing;
    juce::MemoryBlock buffer;
    // Shared with the deferred pictures, which count their decoding even after the manager has gone.
    std::shared_ptr<std::atomic<int>> decodeCount = std::make_shared<std::atomic<int>> (0);
};
