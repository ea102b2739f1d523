// libFuzzer target for the marker panes' reader of drag texts: whatever another window or program
// drops, the reader either hands back one checked item or nothing. Any crash or sanitizer report is
// a fault, and so is an item that breaks the reader's own promises.

#include "common/panes/marker/CPKMarkerDragText.h"

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // A drag text reaches the reader as a juce::String, which JUCE makes from whatever bytes pass its
    // own validity check (its decoder reads past the end of sequences that fail it), overlong forms
    // and encoded surrogates included; other bytes are no input it can get.
    const auto* chars = reinterpret_cast<const char*> (data);
    if (size > (size_t) std::numeric_limits<int>::max() || ! juce::CharPointer_UTF8::isValidString (chars, (int) size))
        return 0;
    const auto text = juce::String::fromUTF8 (chars, (int) size);
    auto root = plektra::markerdrag::parseLibraryItems (text);
    if (root == nullptr)
        return 0;
    const auto* item = plektra::markerdrag::itemOf (root.get());
    if (item == nullptr || root->getNumChildElements() != 1 || item->getTagName() != "Item"
        || item->getStringAttribute ("ID").length() != 32 || text.getNumBytesAsUTF8() > (size_t) plektra::markerdrag::maxDescriptionBytes)
        abort();
    (void) plektra::markerdrag::programKindOf (item->getStringAttribute ("Type"));
    (void) plektra::markerdrag::itemId (*item);
    return 0;
}
