#include "common/app/CMBXSearchXmlTree.h"

// juce::Uuid draws a new random ID each time it is made.
CMBXSearchXmlTree::CMBXSearchXmlTree (int m) : juce::Thread ("CMBXSearchXmlTree"), guid (juce::Uuid()), mode (m) {}

CMBXSearchXmlTree::~CMBXSearchXmlTree() { stopThread (-1); }
