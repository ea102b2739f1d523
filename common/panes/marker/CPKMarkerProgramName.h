#pragma once

#include <juce_core/juce_core.h>

#include <optional>

class CPKDataProvider;

namespace plektra::markers
{
// The display name of a program the library holds, read under its item lock; nothing when the ID
// is the zero ID or names no item (the marker then counts as one without that program).
std::optional<juce::String> programName (CPKDataProvider* library, const juce::Uuid& id);
} // namespace plektra::markers
