/*
 * Decides which drags the two list tables accept, going by the drag's description text or by the
 * file paths. The library table first requires an editable node, and takes dragged rows only while
 * its header is sorted by column 1.
 */
#include "common/panes/library/CPKLibraryTableListBoxes.h"

#include "common/library/CPKLibData.h"
#include "common/panes/library/CPKLibraryDragText.h"
#include "marlow_juce/common/CMBXApplicationFolders.h"

namespace drag = plektra::librarydrag;

bool CPKFolderTableListBox::isInterestedInDragSource (const SourceDetails& details)
{
    return drag::parseWithRoot (details.description.toString(), "LibraryTreeViewItem") != nullptr;
}

bool CPKLocalLibraryTableListBox::isLibraryEditable() const
{
    // No node, or a node without XML, counts as not editable; a missing CantEdit attribute counts
    // as editable.
    auto* e = libraryNode != nullptr ? libraryNode->getXml() : nullptr;
    return e != nullptr && ! e->getBoolAttribute ("CantEdit", false);
}

bool CPKLocalLibraryTableListBox::isInterestedInDragSource (const SourceDetails& details)
{
    // Rows go to a place in the library's own order, so only while the table shows that order.
    if (! isLibraryEditable() || getHeader().getSortColumnId() != 1)
        return false;
    return drag::parseWithRoot (details.description.toString(), "LibraryItems") != nullptr;
}

bool CPKLocalLibraryTableListBox::acceptsPaths (const juce::StringArray& paths)
{
    for (auto& path : paths)
    {
        const juce::File f (path);
        if (isImportableFile (f, {}) || isCdImageFile (f))
            return true;
        // On macOS an application is a directory too, so its name ending rules it out here.
        if (f.isDirectory() && ! f.getFileName().endsWith (".app"))
            return true;
    }
    return false;
}

bool CPKLocalLibraryTableListBox::isInterestedInFileDrag (const juce::StringArray& paths)
{
    return isLibraryEditable() && acceptsPaths (paths);
}
