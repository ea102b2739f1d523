#include "common/app/CMBXSearchXmlTree.h"

CMBXSearchXmlTree::CMBXSearchXmlTree (int m) : juce::Thread ("CMBXSearchXmlTree"), mode (m) {}

CMBXSearchXmlTree::~CMBXSearchXmlTree() { stopThread (-1); }
