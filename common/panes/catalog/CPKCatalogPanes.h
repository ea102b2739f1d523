#pragma once

#include "common/panes/catalog/CPKCatalogBasePane.h"

// The catalogs by module: each gives only its kind, grid size, background records and the table of
// which model sits where (CPKCatalogTables). The pedal, amp and combination catalogs have a short
// record for windows lower than 660 px, asked again at every use.
class CPKCatalogKindPane : public CPKCatalogBasePane
{
public:
    explicit CPKCatalogKindPane (int kind) : CPKCatalogBasePane (kind) {}
    const CPKCatalogBackground* getBackground() const override;
    const CPKCatalogCellEntry* getCellEntry (int row, int column) const override;
    int getRowCount() const override;
    int getColumnCount() const override;
};

class CPKCatalogPedalPane : public CPKCatalogKindPane
{
public:
    explicit CPKCatalogPedalPane (int pedalSlot) : CPKCatalogKindPane (pedalSlot == 0 ? 0 : 1) {}
};

class CPKCatalogAmpPane : public CPKCatalogKindPane
{
public:
    CPKCatalogAmpPane() : CPKCatalogKindPane (2) {}
};

class CPKCatalogCabPane : public CPKCatalogKindPane
{
public:
    CPKCatalogCabPane() : CPKCatalogKindPane (3) {}
};

class CPKCatalogCombiPane : public CPKCatalogKindPane
{
public:
    CPKCatalogCombiPane() : CPKCatalogKindPane (4) {}
};

class CPKCatalogModPane : public CPKCatalogKindPane
{
public:
    CPKCatalogModPane() : CPKCatalogKindPane (5) {}
};

class CPKCatalogDelayPane : public CPKCatalogKindPane
{
public:
    CPKCatalogDelayPane() : CPKCatalogKindPane (6) {}
};

class CPKCatalogReverbPane : public CPKCatalogKindPane
{
public:
    CPKCatalogReverbPane() : CPKCatalogKindPane (7) {}
};
