// libFuzzer target for what the online client does with a server's reply body: the checked XML
// reader, every reader of the reply parser, and the filter that decides which found items the
// program takes. Any crash or sanitizer report is a fault.

#include "common/online/CPKPlektraNetAPIParser.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    auto reply = CPKPlektraNetAPIParser::parseReply (data, size);
    const CPKPlektraNetAPIParser parser (reply.get());
    for (const char* section : { "auth", "post", "search", "favorite" })
    {
        (void) parser.getStatus (section);
        (void) parser.getMessage (section);
    }
    (void) parser.getVersion();
    (void) parser.getFavoriteTimes();
    (void) parser.getAuthName();
    (void) parser.getSearchQuery();
    (void) parser.getSearchChildCount();

    juce::XmlElement library ("Library");
    const int taken = CPKOnLineItems::appendItems (parser.getSearchItems(), library);
    if (taken > CPKOnLineItems::maxItems || taken != library.getNumChildElements())
        __builtin_trap();
    for (auto* item : library.getChildIterator())
        if (item->getStringAttribute ("Place") != "Online" || item->hasAttribute ("Path"))
            __builtin_trap();
    (void) library.toString();
    return 0;
}
