#include "common/app/CMBXSearchXmlTree.h"

CMBXSearchXmlTree::CMBXSearchXmlTree (int m) : juce::Thread ("CMBXSearchXmlTree"), mode (m) {}

CMBXSearchXmlTree::~CMBXSearchXmlTree() { stopThread (5000); }

juce::String CMBXSearchXmlTree::getSearchText() const
{
    CMBXScopedLock guard (searchLock);
    return searchText;
}

void CMBXSearchXmlTree::setSearchText (const juce::String& text)
{
    CMBXScopedLock guard (searchLock);
    searchText = text;
}
