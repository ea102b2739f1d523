#include "marlow_juce/common/CMBXResource.h"

#include "platform/Folders.h"

namespace
{
juce::String appendFolderLevels (const juce::File& base, bool create, const juce::String& company,
                                 const juce::String& product)
{
    if (base == juce::File())
        return {};
    auto result = base.getFullPathName();
    for (const auto* level : { &company, &product })
    {
        if (level->isEmpty())
            continue;
        result << "/" << *level;
        // One level at a time; an existing directory or a failure is not an error here.
        if (create)
            juce::File (result).createDirectory();
    }
    return result;
}
} // namespace

juce::String CMBXResource::getApplicationDataFolder (bool perUser, bool create, const juce::String& company,
                                                     const juce::String& product)
{
    using plektra::platform::folders::Kind;
    const auto base = plektra::platform::folders::get (perUser ? Kind::userApplicationData : Kind::commonApplicationData,
                                                       create);
    return appendFolderLevels (base, create, company, product);
}

juce::String CMBXResource::getMyMusicFolder (bool create, const juce::String& company, const juce::String& product)
{
    using plektra::platform::folders::Kind;
    return appendFolderLevels (plektra::platform::folders::get (Kind::userMusic, create), create, company, product);
}
