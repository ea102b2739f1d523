#pragma once

#include "marlow_juce/common/CMBXSingleton.h"

#include <juce_graphics/juce_graphics.h>

#include <map>
#include <memory>

// The skin images listed in the IMAGES resource, by group and name; the manager owns them.
class CPKImageManager : public CMBXSingleton<CPKImageManager>
{
public:
    CPKImageManager();
    ~CPKImageManager() override;

    // [message] Null for a group or name that does not exist.
    juce::Image* getImage (int groupIndex, const juce::String& name);

private:
    std::unique_ptr<juce::XmlElement> table;
    std::map<juce::String, std::unique_ptr<juce::Image>> loaded;
};
