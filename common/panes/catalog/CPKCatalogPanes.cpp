/*
 * Answers a catalog pane's grid questions from CPKCatalogTables by its kind; a kind outside 0 to 7
 * gets null records and a grid of zero rows and columns.
 */
#include "common/panes/catalog/CPKCatalogPanes.h"

#include "common/gui/CPKWindowHelpers.h"

const CPKCatalogBackground* CPKCatalogKindPane::getBackground() const
{
    return CPKCatalogTables::background (getCatalogKind(), isShortMainWindow());
}

const CPKCatalogCellEntry* CPKCatalogKindPane::getCellEntry (int row, int column) const
{
    return CPKCatalogTables::cellEntry (getCatalogKind(), row, column);
}

int CPKCatalogKindPane::getRowCount() const { return CPKCatalogTables::rowCount (getCatalogKind()); }

int CPKCatalogKindPane::getColumnCount() const { return CPKCatalogTables::columnCount (getCatalogKind()); }
