/*
 * Fills a folder's list view from a temporary library that the library manager builds for the
 * folder's ID. The working list in the table is made from that library, and a search starts from
 * the same one. The view holds a reference on the folder node and on the last temporary library
 * until the destructor gives both back.
 */
#include "common/panes/library/CPKFolderView.h"

#include "common/library/CPKLibraryManager.h"
#include "common/library/CPKListData.h"
#include "common/panes/library/CPKLibraryTableListBoxes.h"

CPKFolderView::CPKFolderView (CPKLibData* node) : folderNode (node), folderId (node != nullptr ? node->id : juce::Uuid::null())
{
    if (folderNode != nullptr)
        folderNode->retain();
    finishConstruction();
}

CPKFolderView::~CPKFolderView()
{
    // Teardown runs from user to source: the table, which was given this view, goes first, then
    // the working list, then the library that list was made from.
    beginDestruction();
    tableListBox.reset();
    replaceWorkingList (nullptr);
    releaseNode (temporaryLibrary);
    releaseNode (folderNode);
}

std::unique_ptr<CPKTableListBox> CPKFolderView::makeTable() { return std::make_unique<CPKFolderTableListBox> (this); }

CPKListData* CPKFolderView::buildWorkingList()
{
    if (libraryManager == nullptr)
        return nullptr;
    auto* temporary = libraryManager->createTemporaryLibrary (folderId);
    auto* list = dynamic_cast<CPKListData*> (libraryManager->createWorkingList (temporary, {}));
    // The old library is released only once the new one is in the member, so the member never
    // points to a released node.
    auto* old = temporaryLibrary;
    temporaryLibrary = temporary;
    releaseNode (old);
    return list;
}

bool CPKFolderView::showsDisplayedList()
{
    return libraryManager != nullptr && workingList != nullptr && libraryManager->getDisplayedLibraryId() == workingList->id;
}

void CPKFolderView::itemAdded (CPKLibraryManager* manager, CPKLibData* library, CPKLibData*)
{
    if (library != nullptr && manager->isDescendantOf (folderId, library->id))
        requestRefresh();
}

void CPKFolderView::paintCell (juce::Graphics& g, int row, int columnId, int width, int height, bool selected)
{
    const auto attribute = getColumnStringAttribute (columnId, "Attr");
    if (attribute != "Type")
    {
        CMBXScopedLock guard (viewLock);
        g.setColour (juce::Colours::white);
        g.setFont (listFont);
        auto* e = getRowXml (row);
        const auto value = e != nullptr && attribute.isNotEmpty() ? e->getStringAttribute (attribute) : juce::String();
        g.drawText (value, 2, 0, width - 4, height, juce::Justification::centredLeft, true);
    }
    CPKLocalListViewBase::paintCell (g, row, columnId, width, height, selected);
}
