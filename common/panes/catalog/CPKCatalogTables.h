#pragma once

// The constant data a catalog pane is made of: where its grid lies on its background picture and
// how its cells show their pictures, and which model sits at which grid position.

// One catalog's placement record.
struct CPKCatalogBackground
{
    const char* imageName; // background picture, image group 33
    int gridLeft, gridTop; // the grid's top-left corner before the vertical centring
    int picture0X, picture0Y;
    bool twoPictures; // item picture with a logo instead of the model's module picture
    bool picture0Fitted, picture1Fitted;
    int picture1X, picture1Y;
    int cellWidth, cellHeight; // grid pitch and cell size
    int picture0Width, picture0Height; // box of a cell's first picture
    int bandY; // the dark band across a selected cell
};

// One grid position: a position in the module's catalog order (the combination number in the
// combination catalog), -1 for an empty position, and the rack picture the combinations name.
struct CPKCatalogCellEntry
{
    int index;
    const char* rackImageName;
};

namespace CPKCatalogTables
{
// Records and tables by catalog kind (0 to 7); the short record serves windows lower than 660 px
// and is the normal one for the kinds that have only one. Null for any other kind.
const CPKCatalogBackground* background (int kind, bool shortWindow) noexcept;
int rowCount (int kind) noexcept;
int columnCount (int kind) noexcept;
// Null outside the kind's grid.
const CPKCatalogCellEntry* cellEntry (int kind, int row, int column) noexcept;
} // namespace CPKCatalogTables
