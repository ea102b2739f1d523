// libFuzzer target for the library's readers of outside data: item elements as they come from
// library files, program files and the online service go through the load-time upgrades, the
// item factory, the guitar-program and Sieve-program parsers and writers, the display texts, the
// list sorts and searches. Any crash or sanitizer report is a fault.

#include "common/library/CPKFXData.h"
#include "common/library/CPKListData.h"
#include "common/library/CPKSieveData.h"
#include "common/library/CPKSongData.h"
#include "common/library/CPKXml.h"

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdio>
#include <cstdint>
#include <vector>

namespace
{
void exerciseItem (CPKLibData* node)
{
    for (const char* column : { "ID", "OriginalID", "Time", "TrackNumber", "TotalDiscs", "Name", "type" })
        (void) node->getDisplayText (column);
    (void) node->getEffectiveOriginalId();
    (void) CPKLibData::isItemSupported (node);

    if (auto* fx = dynamic_cast<CPKFXData*> (node))
    {
        fx->parseProgramFromXml();
        (void) fx->isUnchanged();
        fx->writeProgramToXml();
        // What was written, read and written again must come out identical: reals keep nine
        // significant digits, so the first write may round, but never a second one.
        if (auto* copy = dynamic_cast<CPKFXData*> (CPKLibData::duplicateItem (fx, fx->id)))
        {
            copy->parseProgramFromXml();
            copy->writeProgramToXml();
            // A program whose ID reads as zero gets a fresh one on copying; compare the rest.
            if (CPKXml::hasAttribute (*fx->getXml(), "ID"))
                CPKXml::setString (*copy->getXml(), "ID", CPKXml::getString (*fx->getXml(), "ID"));
            else
                CPKXml::removeAttribute (*copy->getXml(), "ID");
            if (! copy->getXml()->isEquivalentTo (fx->getXml(), false))
            {
                fprintf (stderr, "A:\n%s\nB:\n%s\n", fx->getXml()->toString().toRawUTF8(), copy->getXml()->toString().toRawUTF8());
                __builtin_trap();
            }
            copy->release();
        }
        for (int pedal = -1; pedal <= 2; ++pedal)
            fx->currentState.setControlPedalTarget (pedal, pedal * 7);
        fx->setProgramKind (1);
        fx->discardParsedProgram();
    }
    if (auto* sieve = dynamic_cast<CPKSieveData*> (node))
    {
        (void) sieve->hasChanges();
        sieve->parseParamsFromXml();
        sieve->writeParamsToXml();
        (void) sieve->hasChanges();
        (void) sieve->isVersion200();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // JUCE's XML parser recurses per nesting level; bounded input keeps that within the stack.
    if (size > 8192)
        return 0;

    // The same entry the library uses for outside bytes.
    std::unique_ptr<juce::XmlElement> root = CPKXml::parseDocument (data, size);
    if (root == nullptr)
        return 0;

    auto* list = CPKListData::createListNode ("Library", "fuzz", juce::Uuid ("0000000000000000000000000000000f"));
    std::vector<CPKLibData*> masters;

    int count = 0;
    for (auto* e = root->getFirstChildElement(); e != nullptr && count < 64; e = e->getNextElement(), ++count)
    {
        CPKLibData::upgradeItemType (e);
        CPKLibData* node = CPKLibData::createFromXml (e);
        if (node == nullptr)
            continue;
        exerciseItem (node);
        node->orderIndex = CPKXml::getInt (*e, "Order");
        node->parent = list;
        list->children.push_back (node);
        if (dynamic_cast<CPKItemData*> (node) != nullptr)
            masters.push_back (node);
    }
    CPKLibData::upgradeItemType (root.get());
    if (CPKLibData* single = CPKLibData::createFromXml (root.get()))
    {
        exerciseItem (single);
        single->release();
    }

    for (auto* m : masters)
    {
        if (auto* ref = CPKLibData::createReference (m, juce::Uuid::null()))
        {
            ref->parent = list;
            list->children.push_back (ref);
            exerciseItem (ref);
        }
    }

    list->sortByAttribute ("Name", true);
    list->sortByNumericAttribute ("Time", false);
    list->sortByOriginalId (true);
    list->sortByOrderIndex (false);
    const juce::StringArray types ("Effect", "EffectEx", "");
    for (auto* c : list->children)
    {
        (void) list->findNextItemOfType (c->id, "Music", true);
        (void) list->findPreviousItemOfTypes (c->id, types, true);
        (void) list->findItemByOriginalId (c->originalId);
    }
    CPKListData::fixPresetTexts (list, "1.0", "1.52.4");

    list->release();
    return 0;
}
