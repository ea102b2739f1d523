/*
 * Runs the catalog while it is open: showing it saves the engine's state and subscribes to its
 * notices, choosing applies models at once, and closing leaves them or first puts the saved ones
 * back. Clicks and arrow keys both end in selectAt(), which talks to the engine and leaves the
 * selected row and column to its callers. The engine's notices touch no component; they post a
 * message, and handleMessage() does the work on the message thread. The saved state lives only
 * while the pane is visible, so it must be restored before the pane is hidden.
 */
#include "common/panes/catalog/CPKCatalogBasePane.h"

#include "common/engine/CPKEffectManager.h"
#include "common/panes/shell/CPKMainPane.h"
#include "common/gui/CPKPostedMessage.h"
#include "common/panes/catalog/CPKCatalogCell.h"
#include "common/panes/effect/CPKFXPaneSupport.h"
#include "common/widgets/CPKTextButton.h"

// ---- Showing, hiding and the managers' lists ----------------------------------------------------

void CPKCatalogBasePane::setVisible (bool shouldBeVisible)
{
    // Showing a catalog that is already visible must do nothing: a second captureState() would
    // replace the state saved at opening, and Cancel would then put back a later choice.
    if (shouldBeVisible == isVisible())
        return;
    juce::Component::setVisible (shouldBeVisible);
    if (shouldBeVisible)
    {
        captureState();
        // A visible pane may still sit in a hidden parent or in no window, and JUCE expects a
        // component to be showing before it grabs the focus.
        if (isShowing())
            grabKeyboardFocus();
        startListening();
        repaint();
        // Called directly, because becoming visible changes no size and JUCE would not call it.
        resized();
    }
    else
    {
        // With the lists empty, a later restoreState() for a catalog that has modules finds a size
        // mismatch and does nothing.
        savedParameterValues.clear();
        savedModels.clear();
        stopListening();
    }
}

void CPKCatalogBasePane::startListening()
{
    // The flag keeps adding and removing in pairs, however often either method is called.
    if (listening)
        return;
    listening = true;
    if (effectManager != nullptr)
        effectManager->addListener (this);
    if (guiManager != nullptr)
        guiManager->addListener (this);
}

void CPKCatalogBasePane::stopListening()
{
    if (! listening)
        return;
    listening = false;
    if (effectManager != nullptr)
        effectManager->removeListener (this);
    if (guiManager != nullptr)
        guiManager->removeListener (this);
}

// ---- What was there when the catalog opened -----------------------------------------------------

void CPKCatalogBasePane::captureState()
{
    savedModels.clear();
    savedParameterValues.clear();
    if (effectManager == nullptr)
        return;
    // The two lists run parallel to modules: entry i of each belongs to modules[i], which
    // restoreState() relies on.
    for (int m : modules)
    {
        savedModels.push_back (effectManager->getCurrentModel (m));
        std::vector<double> values;
        const int n = effectManager->getNumProgramParameters (0, m, -1);
        for (int i = 0; i < n; ++i)
            values.push_back ((double) effectManager->getParameterValue (0, i, m));
        savedParameterValues.push_back (std::move (values));
    }
}

void CPKCatalogBasePane::restoreState()
{
    // Nothing was captured, or the pane was hidden since: there is nothing to put back.
    if (effectManager == nullptr || savedModels.size() != modules.size() || savedParameterValues.size() != modules.size())
        return;
    // All models go back before any value, because the parameter counts below are asked for after
    // the switch. A module whose saved model is negative keeps its present model, but its values
    // are still written. If 8 values were saved and the module now reports 10 parameters, the
    // first 8 are set.
    for (size_t i = 0; i < modules.size(); ++i)
        if (savedModels[i] >= 0)
            effectManager->selectModel (savedModels[i], modules[i], true, true, false, true, false);
    // Every module's values, the cabinet's too, and never more than were captured.
    for (size_t i = 0; i < modules.size(); ++i)
    {
        const auto& values = savedParameterValues[i];
        const int n = std::min (effectManager->getNumProgramParameters (0, modules[i], -1), (int) values.size());
        for (int p = 0; p < n; ++p)
            effectManager->setParameterValue (0, p, values[(size_t) p], modules[i], true);
    }
}

void CPKCatalogBasePane::closeCatalog()
{
    if (auto* main = CPKFXPaneSupport::findMainPane (*this))
        main->closeCatalogPane();
    else
        setVisible (false); // a catalog outside a main window closes itself
}

// ---- Choosing -----------------------------------------------------------------------------------

void CPKCatalogBasePane::selectAt (int row, int column)
{
    if (effectManager == nullptr || modules.empty())
        return;
    if (catalogKind == 4)
    {
        if (modules.size() < 2)
            return;
        // The engine turns the grid position into a pair. Both numbers are checked before either
        // model is selected, so a position without a full pair leaves the engine untouched.
        int amp = -1, cabinet = -1;
        effectManager->getCombiModelsAtGridPosition (row, column, amp, cabinet);
        if (amp < 0 || cabinet < 0)
            return;
        effectManager->selectModel (amp, modules[0], true, true, false, true, false);
        effectManager->selectModel (cabinet, modules[1], true, true, false, true, false);
        return;
    }
    const auto* entry = getCellEntry (row, column);
    if (entry == nullptr || entry->index < 0)
        return;
    // The index here is a catalog position, the same field readSelectionFromEngine() compares with
    // modelToCatalogIndex(); restoreState() passes numbers that came from getCurrentModel().
    effectManager->selectModel (entry->index, modules[0], true, true, true, true, true);
}

void CPKCatalogBasePane::readSelectionFromEngine()
{
    if (effectManager == nullptr || modules.empty())
        return;
    if (catalogKind == 4)
    {
        // A combination is selected only if both current models match one cell. Any other pairing
        // of amp and cabinet leaves -1, -1, which moveSelection() handles. If several cells
        // matched, the last would win, as the loops run on.
        selectedRow = selectedColumn = -1;
        if (modules.size() < 2)
            return;
        const int amp = effectManager->getCurrentModel (modules[0]);
        const int cabinet = effectManager->getCurrentModel (modules[1]);
        for (int r = 0; r < rowCount; ++r)
            for (int c = 0; c < columnCount; ++c)
            {
                const auto* entry = getCellEntry (r, c);
                if (entry == nullptr || entry->index < 0)
                    continue;
                int a = -1, k = -1;
                effectManager->getCombiModels (entry->index, a, k);
                if (a == amp && k == cabinet)
                {
                    selectedRow = r;
                    selectedColumn = c;
                }
            }
        return;
    }
    const int m = modules[0];
    const int position = effectManager->modelToCatalogIndex (m, effectManager->getCurrentModel (m));
    // Unlike the combinations, a model that has no place in the catalog leaves the previous
    // selection as it was.
    if (position < 0)
        return;
    for (int r = 0; r < rowCount; ++r)
        for (int c = 0; c < columnCount; ++c)
            if (const auto* entry = getCellEntry (r, c); entry != nullptr && entry->index == position)
            {
                selectedRow = r;
                selectedColumn = c;
                return;
            }
}

void CPKCatalogBasePane::cellClicked (CPKCatalogCell* cell, int row, int column)
{
    // The pointer must be the grid's own cell at that position; a stale or foreign cell is
    // ignored.
    if (cell == nullptr || cell != getCell (row, column))
        return;
    // Marked now, since the refresh that follows the engine's notice comes later through the
    // message queue.
    cell->setSelected (true);
    selectedRow = row;
    selectedColumn = column;
    if (isShowing())
        grabKeyboardFocus();
    selectAt (row, column);
}

void CPKCatalogBasePane::cellDoubleClicked (CPKCatalogCell* cell, int row, int column)
{
    if (cell == nullptr || cell != getCell (row, column))
        return;
    // Chooses the cell and closes without restoring, which amounts to a click followed by OK.
    selectAt (row, column);
    closeCatalog();
}

void CPKCatalogBasePane::moveSelection (int rows, int columns)
{
    // With no combination selected there is nothing to move from, so the first arrow key, whatever
    // its direction, picks the top left cell.
    if (catalogKind == 4 && (selectedRow < 0 || selectedColumn < 0))
    {
        selectedRow = selectedColumn = 0;
        selectAt (0, 0);
        return;
    }
    const int r = selectedRow + rows, c = selectedColumn + columns;
    // The selection stops at the edges and does not wrap: in a row of 5, moving right from column
    // 4 gives 5 and is dropped. An empty cell blocks the move too; it is not jumped over.
    if (r < 0 || r >= rowCount || c < 0 || c >= columnCount)
        return;
    const auto* entry = getCellEntry (r, c);
    if (entry == nullptr || entry->index == -1)
        return;
    selectedRow = r;
    selectedColumn = c;
    selectAt (r, c);
}

void CPKCatalogBasePane::buttonClicked (juce::Button* button)
{
    if (button == nullptr)
        return;
    // OK has nothing to write, because the choice is already in the engine.
    if (button == buttonOK.get())
        closeCatalog();
    else if (button == buttonCancel.get() || button == buttonClose.get())
    {
        // Must come before closing: hiding the pane clears the saved models and values.
        restoreState();
        closeCatalog();
    }
}

bool CPKCatalogBasePane::keyPressed (const juce::KeyPress& key)
{
    // True also when a child has the focus. Keys not handled below return false, so JUCE can offer
    // them to the parent; an arrow that cannot move is still consumed.
    if (! hasKeyboardFocus (true))
        return false;
    // The key code alone: Shift with an arrow moves as the arrow does.
    const int code = key.getKeyCode();
    if (code == juce::KeyPress::returnKey || code == juce::KeyPress::spaceKey)
        closeCatalog();
    else if (code == juce::KeyPress::upKey)
        selectCellAbove();
    else if (code == juce::KeyPress::downKey)
        selectCellBelow();
    else if (code == juce::KeyPress::rightKey)
        selectCellRight();
    else if (code == juce::KeyPress::leftKey)
        selectCellLeft();
    else
        return false;
    return true;
}

// ---- The engine's notices -----------------------------------------------------------------------

void CPKCatalogBasePane::post (int code) { postMessage (new CPKPostedMessage (code)); }

// One refresh waits at most: a combination changes two models, a restore many parameters.
void CPKCatalogBasePane::modelChanged (CPKEffectManager*, int, int)
{
    if (! refreshQueued.exchange (true))
        post (messageRefresh);
}

// A program applied while the catalog is open is what the user wants now: the catalog closes
// without putting its captured models back, which would overwrite the new program and mark it
// edited.
void CPKCatalogBasePane::guitarProgramChanged (CPKEffectManager*) { post (messageClose); }

void CPKCatalogBasePane::handleMessage (const juce::Message& m)
{
    switch (CPKPostedMessage::idOf (m))
    {
        case messageRefresh:
            // Cleared before the work, so that a model change arriving during it queues another
            // refresh instead of being lost.
            refreshQueued = false;
            repaint();
            resized();
            break;
        case messageClose:
            // Only the catalog that is still open closes; a late message finds it hidden.
            if (isVisible())
                closeCatalog();
            break;
        default:
            break;
    }
}
