/*
 * Fills a grid of cells with model names and pictures, then arranges and paints the grid with a
 * detail panel to its right. The kind given to the constructor fixes the module numbers, which
 * choose what is asked of the effect and image managers. Each call to resized passes through the
 * whole chain: cell contents, selection, child positions, label texts, cell bounds. Layout and
 * painting both measure from the grid edges, worked out from the background description and the
 * pane's height, so they stay in step. A null buttonOK means the children are not built, and both
 * resized and paint then stop early.
 */
#include "common/panes/catalog/CPKCatalogBasePane.h"

#include "marlow_juce/common/CMBXResource.h"

#include "common/engine/CPKEffectManager.h"
#include "common/panes/catalog/CPKCatalogCell.h"
#include "common/panes/catalog/CPKCatalogOverview.h"
#include "common/panes/effect/CPKFXModule.h"
#include "common/widgets/CPKImageManager.h"
#include "common/widgets/CPKLabel.h"
#include "common/widgets/CPKLookAndFeelVariants.h"
#include "common/widgets/CPKTextButton.h"

#include <cstdlib>

namespace
{
// These are catalog kinds, not module numbers: in getModulesForKind kind 2 shows module 3, kind 3
// shows module 4, and kind 4 shows both.
constexpr int combinationKind = 4;
constexpr int cabinetKind = 3;
constexpr int ampKind = 2;

// How far apart the centres of a box of height `a` and one of height `b` are, each half rounded
// towards zero: the picture's centring term, never negative.
int centringTerm (int a, int b) { return std::abs (a / 2 - b / 2); }
} // namespace

// An unknown kind leaves the module list empty; refreshCells then does nothing and getTitle
// returns an empty string. The children are not made here.
CPKCatalogBasePane::CPKCatalogBasePane (int kind)
    : guiManager (CPKGuiManager::instance()),
      effectManager (CPKEffectManager::instance()),
      imageManager (CPKImageManager::instance()),
      lookAndFeel (std::make_unique<CPKLookAndFeelCatalog>()),
      modules (getModulesForKind (kind)),
      catalogKind (kind)
{
    setName ("PKCatalogPane");
    // Engine notices may come from other threads: the weak reference a posted message keeps is
    // made here, on the message thread, so that no post races to make it.
    juce::WeakReference<juce::MessageListener> warm (this);
}

CPKCatalogBasePane::~CPKCatalogBasePane()
{
    // A catalog still shown when the main pane goes must not stay in the managers' lists.
    stopListening();
    // The look and feel must be detached and the children deleted before the object itself is
    // freed, since JUCE components keep only a reference to it.
    setLookAndFeel (nullptr);
    deleteChildren();
    lookAndFeel.reset();
}

// Leaves the tables at their size with null slots. With buttonOK gone, resized returns before its
// loop, which dereferences the cells unchecked.
void CPKCatalogBasePane::deleteChildren()
{
    buttonOK.reset();
    buttonCancel.reset();
    buttonClose.reset();
    labelTitle.reset();
    labelSelectedModel.reset();
    labelModelName.reset();
    labelCombiAmp.reset();
    labelCombiCab.reset();
    labelOverview.reset();
    overview.reset();
    // The tables may be empty or smaller than rowCount by columnCount, for instance when the pane
    // goes before its children were built, so each slot is checked against its own table.
    for (int r = 0; r < rowCount; ++r)
        for (int c = 0; c < columnCount; ++c)
        {
            if ((size_t) r < cells.size() && (size_t) c < cells[(size_t) r].size())
                cells[(size_t) r][(size_t) c].reset();
            if ((size_t) r < moduleButtons.size() && (size_t) c < moduleButtons[(size_t) r].size())
                moduleButtons[(size_t) r][(size_t) c].reset();
        }
}

// The order counts for kind 4: resized names the amplifier from the first module and the cabinet
// from the second. Kinds and modules do not keep a fixed distance: kind 3 is module 4, but kind 5
// is module 6.
std::vector<int> CPKCatalogBasePane::getModulesForKind (int kind)
{
    switch (kind)
    {
        case 0: return { 1 };
        case 1: return { 2 };
        case 2: return { 3 };
        case 3: return { 4 };
        case 4: return { 3, 4 };
        case 5: return { 6 };
        case 6: return { 7 };
        case 7: return { 8 };
        default: return {};
    }
}

juce::String CPKCatalogBasePane::catalogText (const char* key, const char* english)
{
    // A table without the key keeps the English.
    auto* resource = CMBXResource::instance();
    const auto text = resource != nullptr ? resource->getString (key) : juce::String();
    return text.isNotEmpty() ? text : juce::String (english);
}

juce::String CPKCatalogBasePane::getTitle() const
{
    // This catalog spans two modules, so its title is a fixed text; the others are named after
    // their single module.
    if (catalogKind == combinationKind)
        return catalogText ("Catalog_Title_Combinations", "AMP/CABINET COMBINATION CATALOG");
    if (modules.empty() || effectManager == nullptr)
        return {};
    juce::String name;
    effectManager->getModuleName (name, modules[0]);
    // "***" stands for the module's name
    return catalogText ("Catalog_Title_Models", "*** MODEL CATALOG").replace ("***", name.toUpperCase());
}

juce::Image* CPKCatalogBasePane::fetchBackgroundImage() const
{
    const auto* b = getBackground();
    if (b == nullptr || imageManager == nullptr)
        return nullptr;
    return imageManager->getImage (33, b->imageName);
}

// The result is added to the background's gridTop and is often negative. With three rows of height
// 101 the base is -2 - 50 = -52; a pane 600 high with a picture 500 high adds 300 - 250 = 50,
// giving -2. The paint method places the picture with the same centring term, so grid and picture
// move together.
int CPKCatalogBasePane::getGridOffsetY() const
{
    const auto* b = getBackground();
    const int cellHeight = b != nullptr ? b->cellHeight : 0;
    int offset = rowCount < 5 ? -2 - cellHeight / 2 : -3;
    if (auto* picture = fetchBackgroundImage())
        offset += centringTerm (getHeight(), picture->getHeight());
    return offset;
}

// Added to the selected module picture's usual Y + 69: a cabinet ends up at Y - 18, an amplifier
// at Y + 49.
int CPKCatalogBasePane::getPictureOffsetY() const noexcept
{
    return catalogKind == ampKind ? -20 : (catalogKind == cabinetKind ? -87 : 0);
}

int CPKCatalogBasePane::getModulePictureWidth() const noexcept
{
    return catalogKind == ampKind ? 70 : (catalogKind == cabinetKind ? 90 : 30);
}

int CPKCatalogBasePane::getModulePictureHeight() const noexcept
{
    return catalogKind == ampKind ? 70 : (catalogKind == cabinetKind ? 150 : 30);
}

// The space between the overview label and the OK button, less a margin of 20. It reads their
// current bounds, so both must be placed first. With the button at Y + 373 and the label at Y +
// 128, 20 high, it gives 373 - 128 - 20 - 20 = 205.
int CPKCatalogBasePane::getOverviewHeight() const
{
    if (buttonOK == nullptr || labelOverview == nullptr)
        return 0;
    return buttonOK->getY() - labelOverview->getY() - labelOverview->getHeight() - 20;
}

int CPKCatalogBasePane::getGridRight() const
{
    const auto* b = getBackground();
    return b != nullptr ? b->gridLeft + columnCount * b->cellWidth : 0;
}

// Includes the centring offset, which the background's own gridTop does not; whatever lines up
// with the cells on screen has to start from here.
int CPKCatalogBasePane::getGridTop() const
{
    const auto* b = getBackground();
    return (b != nullptr ? b->gridTop : 0) + getGridOffsetY();
}

int CPKCatalogBasePane::getGridBottom() const
{
    const auto* b = getBackground();
    return getGridTop() + rowCount * (b != nullptr ? b->cellHeight : 0);
}

// Callers pass selections and combination positions unchecked, so a position outside the table, -1
// included, gives null. The column is tested against its own row, as rows need not be equally
// long.
CPKCatalogCell* CPKCatalogBasePane::getCell (int row, int column) const
{
    if (row < 0 || row >= (int) cells.size() || column < 0 || column >= (int) cells[(size_t) row].size())
        return nullptr;
    return cells[(size_t) row][(size_t) column].get();
}

CPKFXModule* CPKCatalogBasePane::getModuleButton (int row, int column) const
{
    if (row < 0 || row >= (int) moduleButtons.size() || column < 0 || column >= (int) moduleButtons[(size_t) row].size())
        return nullptr;
    return moduleButtons[(size_t) row][(size_t) column].get();
}

juce::Image* CPKCatalogBasePane::getRackImageAt (int row, int column) const
{
    if (row < 0 || row >= (int) rackImages.size() || column < 0 || column >= (int) rackImages[(size_t) row].size())
        return nullptr;
    return rackImages[(size_t) row][(size_t) column];
}

// ---- Cell contents ------------------------------------------------------------------------------

void CPKCatalogBasePane::refreshCells()
{
    const auto* b = getBackground();
    if (b == nullptr || modules.empty())
        return;
    // Combinations are placed by the effect manager's grid position, not by the cell entries, so
    // this update walks the combinations instead of the cells.
    if (catalogKind == combinationKind)
    {
        updateCombiCells();
        return;
    }
    for (int r = 0; r < (int) cells.size(); ++r)
        for (int c = 0; c < (int) cells[(size_t) r].size(); ++c)
        {
            if (b->twoPictures)
                updateRackCell (r, c);
            else
                updateModuleCell (r, c);
        }
}

// A non-null result also promises a background and an effect manager, which is why the callers use
// both without testing. The index is written only on success.
CPKCatalogCell* CPKCatalogBasePane::modelCellAt (int row, int column, int& index) const
{
    auto* cell = getCell (row, column);
    const auto* entry = getCellEntry (row, column);
    // An empty position's cell is disabled and shows nothing.
    if (cell == nullptr || entry == nullptr || entry->index < 0 || getBackground() == nullptr || effectManager == nullptr)
        return nullptr;
    index = entry->index;
    return cell;
}

void CPKCatalogBasePane::updateModuleCell (int row, int column)
{
    int i = -1;
    auto* cell = modelCellAt (row, column, i);
    if (cell == nullptr)
        return;
    const auto* b = getBackground();
    const int m = modules[0];
    juce::String key, name;
    effectManager->getModelModuleImageKey (key, m, i, true);
    effectManager->getModelName (name, m, i, true);
    cell->setPictureFitted (0, true);
    // Without an image manager the picture is set to null here, while the rack and combination
    // cells keep the pictures they had.
    cell->setPicture (0, imageManager != nullptr ? imageManager->getImage (CPKImageManager::getModuleImageGroup (m), key) : nullptr);
    cell->setPictureSize (0, b->picture0Width, b->picture0Height);
    cell->setModelName (name);
    cell->setPictureOffset (0, b->picture0X, b->picture0Y);
    cell->setBandY (b->bandY);
}

// Shared by rack and combination cells, where picture 0 is the item and picture 1 its logo. Only
// picture 0 is given a size.
void CPKCatalogBasePane::applyCellSettings (CPKCatalogCell& cell, const CPKCatalogBackground& b)
{
    cell.setPictureFitted (0, b.picture0Fitted);
    cell.setPictureFitted (1, b.picture1Fitted);
    cell.setLogoShown (true);
    cell.setPictureSize (0, b.picture0Width, b.picture0Height);
    cell.setPictureOffset (0, b.picture0X, b.picture0Y);
    cell.setPictureOffset (1, b.picture1X, b.picture1Y);
    cell.setBandY (b.bandY);
}

void CPKCatalogBasePane::updateRackCell (int row, int column)
{
    int i = -1;
    auto* cell = modelCellAt (row, column, i);
    if (cell == nullptr)
        return;
    const auto* b = getBackground();
    const int m = modules[0];
    juce::String name, item, logo;
    effectManager->getModelName (name, m, i, true);
    effectManager->getModelCatalogItemKey (item, m, i, true);
    effectManager->getModelCatalogLogoKey (logo, m, i, true);
    cell->setModelName (name);
    // Item and logo come from one image group that depends on the module; they differ only in
    // their keys.
    const int group = CPKImageManager::getCatalogRackGroup (m);
    if (imageManager != nullptr)
    {
        cell->setPicture (0, imageManager->getImage (group, item));
        cell->setPicture (1, imageManager->getImage (group, logo));
    }
    applyCellSettings (*cell, *b);
}

void CPKCatalogBasePane::updateCombiCells()
{
    const auto* b = getBackground();
    if (b == nullptr || effectManager == nullptr)
        return;
    // The loop runs over combination numbers. One whose position lies outside the grid finds no
    // cell and is skipped, and a cell no combination lands on is left as it was.
    for (int c = 0; c < 20; ++c)
    {
        int row = -1, column = -1;
        effectManager->getCombiGridPosition (c, row, column);
        auto* cell = getCell (row, column);
        if (cell == nullptr)
            continue;
        cell->setModelName (effectManager->getCombiHint (c));
        if (imageManager != nullptr)
        {
            cell->setPicture (0, imageManager->getImage (17, effectManager->getCombiModuleImageKey (c)));
            cell->setPicture (1, imageManager->getImage (22, effectManager->getCombiLogoImageKey (c)));
        }
        applyCellSettings (*cell, *b);
    }
}

// ---- Layout and drawing -------------------------------------------------------------------------

void CPKCatalogBasePane::resized()
{
    if (buttonOK == nullptr)
        return; // not built yet
    refreshCells();
    // The selection must be known before layoutChildren, which places only the selected module's
    // picture and starts the name label from its width.
    readSelectionFromEngine();
    layoutChildren();

    if (effectManager != nullptr && ! modules.empty())
    {
        juce::String name;
        // The index is -1 here, not a cell's own, so the labels are filled even when no cell is
        // selected.
        effectManager->getModelName (name, modules[0], -1, false);
        name = name.toUpperCase();
        if (labelModelName != nullptr)
            labelModelName->setText (name, false);
        if (labelCombiAmp != nullptr)
            labelCombiAmp->setText ("AMP : " + name, false);
        // Only the combination catalog has a second module; the size test guards modules[1].
        if (labelCombiCab != nullptr && modules.size() > 1)
        {
            juce::String cabinet;
            effectManager->getModelName (cabinet, modules[1], -1, false);
            labelCombiCab->setText ("CAB : " + cabinet.toUpperCase(), false);
        }
    }
    // Called directly because JUCE's setBounds skips resized when the size is unchanged, and the
    // contents may still need a new layout. The same goes for the cells below.
    overview->resized();

    const auto* b = getBackground();
    const int offsetY = getGridOffsetY();
    for (int r = 0; r < (int) cells.size(); ++r)
        for (int c = 0; c < (int) cells[(size_t) r].size(); ++c)
        {
            // At most one position matches, so the other module pictures are hidden; a selection
            // of -1 hides them all.
            const bool selected = r == selectedRow && c == selectedColumn;
            if (auto* picture = getModuleButton (r, c))
                picture->setVisible (selected);
            auto& cell = *cells[(size_t) r][(size_t) c];
            // Cells touch without gaps, so the last column ends at getGridRight. With gridTop 60,
            // height 100 and offset -3, row 2 starts at 60 + 200 - 3 = 257.
            cell.setBounds (b->gridLeft + c * b->cellWidth, b->gridTop + r * b->cellHeight + offsetY, b->cellWidth, b->cellHeight);
            cell.setSelected (selected);
            cell.resized();
            cell.repaint();
        }
}

void CPKCatalogBasePane::layoutChildren()
{
    const auto* b = getBackground();
    if (b == nullptr)
        return;
    const int X = getGridRight(), Y = getGridTop(), B = getGridBottom();
    const int pictureShift = getPictureOffsetY();
    // The cabinet catalog lifts its texts: the selected-model label goes from Y + 56 to Y - 2, the
    // model name from Y + 90 to Y + 61.
    const int selectedLabelShift = catalogKind == cabinetKind ? -58 : 0;
    const int nameShift = catalogKind == cabinetKind ? -29 : 0;

    // Stays 0 without a selected picture, so the name label then starts at X - 10; a picture 70
    // wide moves it to X + 60.
    int pictureWidth = 0;
    if (auto* picture = getModuleButton (selectedRow, selectedColumn))
    {
        picture->setTopLeftPosition (X + 3, Y + 69 + pictureShift);
        pictureWidth = picture->getWidth();
    }
    if (labelModelName != nullptr)
        labelModelName->setBounds (X + pictureWidth - 10, Y + 90 + nameShift, 222, 20);
    if (labelCombiAmp != nullptr)
        labelCombiAmp->setBounds (X + 30, Y + 81 + nameShift, 222, 20);
    if (labelCombiCab != nullptr)
        labelCombiCab->setBounds (X + 30, Y + 98 + nameShift, 222, 20);
    // Without their picture strips the buttons have no height yet; they take the strips' 27.
    auto buttonY = [B] (const juce::Component& button) { return B - (button.getHeight() > 0 ? button.getHeight() : 27); };
    buttonOK->setBounds (X + 85, buttonY (*buttonOK), 65, 27);
    buttonCancel->setBounds (X + 155, buttonY (*buttonCancel), 65, 27);
    buttonClose->setBounds (X + 227, Y - 30, 11, 11);
    labelTitle->setBounds (b->gridLeft - 5, Y - 30, 520, 24);
    labelOverview->setBounds (X + 20, Y + 128, 222, 20);
    labelSelectedModel->setBounds (X + 20, Y + 56 + selectedLabelShift, 222, 20);
    // Placed last, because its height is measured from the OK button and overview label positioned
    // above.
    overview->setBounds (X + 15, Y + 155, 222, getOverviewHeight());
}

void CPKCatalogBasePane::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (backdropColour));
    if (auto* picture = fetchBackgroundImage())
        g.drawImageAt (*picture, getWidth() / 2 - picture->getWidth() / 2, 10 + centringTerm (getHeight(), picture->getHeight()));
    if (buttonOK == nullptr || getBackground() == nullptr)
        return;

    const float X = (float) getGridRight(), Y = (float) getGridTop();
    g.setColour (juce::Colour (panelColour));
    // The cabinet box starts higher, from Y + 19 to Y + 123, to hold the lifted name; the others
    // span Y + 77 to Y + 121.
    if (catalogKind == cabinetKind)
        g.fillRoundedRectangle (X + 15.0f, Y + 19.0f, 222.0f, 104.0f, 5.0f);
    else
        g.fillRoundedRectangle (X + 15.0f, Y + 77.0f, 222.0f, 44.0f, 5.0f);
    // This is getOverviewHeight plus 5: the panel starts 3 above the overview component, at Y +
    // 152 against Y + 155, and ends 2 below it.
    const int overviewPanelHeight = buttonOK->getY() - labelOverview->getBottom() - 20 + 5;
    g.fillRoundedRectangle (X + 15.0f, Y + 152.0f, 222.0f, (float) overviewPanelHeight, 5.0f);

    // The combination catalog draws no rack while the current pair is none of its combinations.
    if (catalogKind != cabinetKind)
        if (auto* rack = getRackImageAt (selectedRow, selectedColumn))
        {
            // JUCE draws images with the current colour's opacity, so without this a translucent
            // panel colour would fade the rack.
            g.setOpacity (1.0f);
            g.drawImageAt (*rack, (int) X + 20, (int) Y + 1);
        }
}
