#include "common/panes/iteminfo/CPKItemInfoWindow.h"

#include "common/app/CPKLocalization.h"
#include "common/gui/CPKDialogService.h"
#include "common/library/CPKLibData.h"
#include "marlow_juce/common/CMBXResource.h"

void CPKItemInfoWindow::showModal (CPKLibData*, const juce::Array<CPKLibData*>& items, int, int)
{
    juce::StringArray names;
    for (auto* item : items)
        if (auto* e = item != nullptr ? item->getXml() : nullptr)
            names.add (getLocalizedAttribute (e, "LocalizedKey", "Name"));
    auto* r = CMBXResource::instance();
    const auto title = r != nullptr ? r->getString ("Menu_ListItem_GetInfo") : juce::String ("Get Info");
    CPKDialogService::get().showMessage (juce::MessageBoxIconType::InfoIcon, title, names.joinIntoString ("\n"), "OK");
}
