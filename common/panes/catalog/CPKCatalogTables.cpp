/*
 * Holds the fixed placement records and model grids of the eight catalog kinds, and looks them up
 * by kind. The kinds array ties each kind to its two backgrounds, its cells and its grid size, and
 * the public functions go through table, which turns an unknown kind into null. The data is
 * constexpr and the returned pointers refer to it, so callers neither free them nor need to copy
 * the records.
 */
#include "common/panes/catalog/CPKCatalogTables.h"

namespace
{
// Fields in record order: picture, grid corner, picture 0 offset, flags (two pictures, picture 0
// fitted, picture 1 fitted), picture 1 offset, cell, picture 0 box, band.
constexpr CPKCatalogBackground pedalNormal { "CatalogBack_5x4General", 101, 59, 0, 0, false, true, false, 0, 0, 135, 110, 90, 75, 63 };
// Smaller pitch for low windows: five rows of 89 from 51 end at 496, where the normal record's
// five rows of 110 from 59 end at 609.
constexpr CPKCatalogBackground pedalShort { "CatalogBack_5x4General2", 151, 51, 0, 0, false, true, false, 0, 0, 109, 89, 50, 50, 45 };
constexpr CPKCatalogBackground ampNormal { "CatalogBack_5x4General", 101, 59, 3, 21, true, false, false, 2, 2, 135, 110, 90, 75, 63 };
constexpr CPKCatalogBackground ampShort { "CatalogBack_5x4General2", 151, 51, 3, 0, true, true, true, 2, 2, 109, 89, 110, 50, 45 };
// Three columns of 135 from 168 end at 573, and four rows of 110 from 113 end at 553.
constexpr CPKCatalogBackground cabinet { "CatalogBack_4x3General", 168, 113, 0, 0, true, false, false, 2, 0, 135, 110, 90, 75, 63 };
constexpr CPKCatalogBackground combiNormal { "CatalogBack_5x4General", 101, 59, 0, 0, true, true, false, 0, 0, 135, 110, 90, 75, 63 };
constexpr CPKCatalogBackground combiShort { "CatalogBack_5x4General2", 151, 51, 3, 0, true, true, true, 2, 2, 109, 89, 70, 70, 45 };
constexpr CPKCatalogBackground modulation { "CatalogBack_4x3General", 168, 113, 0, 0, false, true, false, 0, 0, 135, 110, 90, 75, 63 };
constexpr CPKCatalogBackground delay { "CatalogBack_4x3General", 168, 113, 0, 0, false, true, false, 0, 0, 135, 110, 90, 75, 63 };
constexpr CPKCatalogBackground reverb { "CatalogBack_4x4General", 100, 113, 0, 0, false, true, false, 0, 0, 135, 110, 90, 75, 63 };

// Negative, so it cannot be mistaken for model 0, which is a real entry.
constexpr int E = -1; // an empty grid position

// Row by row; the models fill the grid column by column.
constexpr CPKCatalogCellEntry pedalCells[5 * 4] = {
    { 0, "" }, { 5, "" }, { 10, "" }, { 15, "" },
    { 1, "" }, { 6, "" }, { 11, "" }, { 16, "" },
    { 2, "" }, { 7, "" }, { 12, "" }, { 17, "" },
    { 3, "" }, { 8, "" }, { 13, "" }, { E, "" },
    { 4, "" }, { 9, "" }, { 14, "" }, { E, "" },
};
// The amp's first column holds four models.
constexpr CPKCatalogCellEntry ampCells[5 * 4] = {
    { 0, "" }, { 4, "" }, { 9, "" },  { 14, "" },
    { 1, "" }, { 5, "" }, { 10, "" }, { 15, "" },
    { 2, "" }, { 6, "" }, { 11, "" }, { 16, "" },
    { 3, "" }, { 7, "" }, { 12, "" }, { 17, "" },
    { E, "" }, { 8, "" }, { 13, "" }, { 18, "" },
};
// Shared by kinds 3 and 5, so a change here moves the models of both catalogs.
constexpr CPKCatalogCellEntry twelveCells[4 * 3] = {
    { 0, "" }, { 4, "" }, { 8, "" },
    { 1, "" }, { 5, "" }, { 9, "" },
    { 2, "" }, { 6, "" }, { 10, "" },
    { 3, "" }, { 7, "" }, { 11, "" },
};
// Eleven models, 0 to 10; the last position stays empty.
constexpr CPKCatalogCellEntry delayCells[4 * 3] = {
    { 0, "" }, { 4, "" }, { 8, "" },
    { 1, "" }, { 5, "" }, { 9, "" },
    { 2, "" }, { 6, "" }, { 10, "" },
    { 3, "" }, { 7, "" }, { E, "" },
};
// Fifteen models, 0 to 14, in a grid of sixteen positions.
constexpr CPKCatalogCellEntry reverbCells[4 * 4] = {
    { 0, "" }, { 4, "" }, { 8, "" },  { 12, "" },
    { 1, "" }, { 5, "" }, { 9, "" },  { 13, "" },
    { 2, "" }, { 6, "" }, { 10, "" }, { 14, "" },
    { 3, "" }, { 7, "" }, { 11, "" }, { E, "" },
};
// Combination c sits in row c mod 5, column c / 5, with the rack picture of its amp (combination 2
// pairs combination 0's amp with another cabinet and shares its picture).
constexpr CPKCatalogCellEntry combiCells[5 * 4] = {
    { 0, "CatalogRack_AmpFennel" },      { 5, "CatalogRack_AmpISLEBlues" },  { 10, "CatalogRack_AmpEbon2x12" },   { 15, "CatalogRack_AmpPRAIRIEModern" },
    { 1, "CatalogRack_AmpFennelTB" },    { 6, "CatalogRack_AmpISLE68P" },    { 11, "CatalogRack_AmpBurlap1x12" }, { 16, "CatalogRack_AmpPRAIRIEHiGain" },
    { 2, "CatalogRack_AmpFennel" },      { 7, "CatalogRack_AmpISLE80S" },    { 12, "CatalogRack_AmpBurlap4x10" }, { 17, "CatalogRack_AmpISLEModern2" },
    { 3, "CatalogRack_AmpJuniper" },     { 8, "CatalogRack_AmpISLE90S" },    { 13, "CatalogRack_AmpAtelierCL" },  { 18, "CatalogRack_AmpAtelierMetal" },
    { 4, "CatalogRack_AmpJuniperTB" },   { 9, "CatalogRack_AmpISLEModern" }, { 14, "CatalogRack_AmpAtelierOD" },  { 19, "CatalogRack_AmpModdedOD" },
};

// Ties one kind to its data. cells is a bare pointer without a length, so rows times columns must
// equal the size of the array it points to.
struct KindTable
{
    const CPKCatalogBackground* normal;
    const CPKCatalogBackground* small;
    const CPKCatalogCellEntry* cells;
    int rows, columns;
};

// The position in this array is the catalog kind, so the order must not change. Kinds 0 and 1
// share the pedal data, and a kind without a short record names its normal one twice, which keeps
// both pointers set.
constexpr KindTable kinds[8] = {
    { &pedalNormal, &pedalShort, pedalCells, 5, 4 }, { &pedalNormal, &pedalShort, pedalCells, 5, 4 },
    { &ampNormal, &ampShort, ampCells, 5, 4 },       { &cabinet, &cabinet, twelveCells, 4, 3 },
    { &combiNormal, &combiShort, combiCells, 5, 4 }, { &modulation, &modulation, twelveCells, 4, 3 },
    { &delay, &delay, delayCells, 4, 3 },            { &reverb, &reverb, reverbCells, 4, 4 },
};

// The one range check on kind; the functions below rely on its null.
const KindTable* table (int kind) noexcept { return kind >= 0 && kind < 8 ? &kinds[kind] : nullptr; }
} // namespace

namespace CPKCatalogTables
{
const CPKCatalogBackground* background (int kind, bool shortWindow) noexcept
{
    const auto* t = table (kind);
    return t == nullptr ? nullptr : (shortWindow ? t->small : t->normal);
}

int rowCount (int kind) noexcept
{
    const auto* t = table (kind);
    return t != nullptr ? t->rows : 0;
}

int columnCount (int kind) noexcept
{
    const auto* t = table (kind);
    return t != nullptr ? t->columns : 0;
}

// Both limits are checked against the kind's own grid, so row 4 is valid for the amps but gives
// null for the cabinets.
const CPKCatalogCellEntry* cellEntry (int kind, int row, int column) noexcept
{
    const auto* t = table (kind);
    if (t == nullptr || row < 0 || row >= t->rows || column < 0 || column >= t->columns)
        return nullptr;
    // Cells are stored row by row: for the amps, row 4 and column 1 give 4 * 4 + 1 = 17, the entry
    // of model 8.
    return &t->cells[row * t->columns + column];
}
} // namespace CPKCatalogTables
