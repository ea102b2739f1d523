/*
 * Builds the catalog's children a single time and in a fixed order: grid counts and look-and-feel
 * first, then the side panel, the cells, the module pictures and the rack pictures, and after them
 * the refresh and the size. The grids share one row and column indexing, and a position without a
 * model still takes a place in each grid that is built, so the same pair of indices fits them all.
 * Kind 4, the combinations, goes its own way: two name labels instead of one, no module pictures,
 * and rack pictures found by the name in the cell entry.
 */
#include "common/panes/catalog/CPKCatalogBasePane.h"

#include "common/engine/CPKEffectManager.h"
#include "common/panes/catalog/CPKCatalogCell.h"
#include "common/panes/catalog/CPKCatalogOverview.h"
#include "common/panes/effect/CPKFXModule.h"
#include "common/panes/player/CPKPlayerPaneText.h"
#include "common/widgets/CPKFontManager.h"
#include "common/widgets/CPKImageManager.h"
#include "common/widgets/CPKLabel.h"
#include "common/widgets/CPKLookAndFeelVariants.h"
#include "common/widgets/CPKTextButton.h"

namespace
{
constexpr juce::uint32 titleColour = 0xffd7891b;
constexpr juce::uint32 goldColour = 0xffb79339;

// The label is already a visible child of the pane when it is returned, but the caller owns it and
// must keep the pointer.
std::unique_ptr<CPKLabel> makeCatalogLabel (juce::Component& pane, const char* name, const juce::String& text, const juce::Font& font,
                                            juce::uint32 colour)
{
    auto label = std::make_unique<CPKLabel> (name, text);
    pane.addAndMakeVisible (*label);
    // The Latin faces have no Japanese letters: a text in Japanese takes the Japanese face.
    bool wide = false;
    // One character above 0x2ff switches the whole text to the Japanese face, at the same height
    // and weight: 0xe9 (é) stays with the Latin font, 0x30a2 (a katakana letter) does not.
    // getAndAdvance() must stay on the left of the ||; on the right it would be skipped once wide
    // is true, and the loop would never end.
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
        wide = p.getAndAdvance() > 0x2ff || wide;
    if (wide)
        label->setFont (CPKPlayerPaneText::literalFont (CPKFontManager::japaneseFamily(), font.getHeight(), font.isBold()));
    else
        label->setFont (font);
    label->setJustificationType (juce::Justification::centredLeft);
    label->setEditable (false, false, false);
    label->setColour (juce::Label::textColourId, juce::Colour (colour));
    label->setColour (juce::TextEditor::textColourId, juce::Colour (0xff000000u));
    label->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000u));
    return label;
}

// The name identifies the component and the text is its caption; the close button passes an empty
// one. The caller owns the button, and its clicks go to the listener, here the pane's
// buttonClicked().
std::unique_ptr<CPKTextButton> makeCatalogButton (juce::Component& pane, juce::Button::Listener& listener, const char* name,
                                                  const juce::String& text)
{
    auto button = std::make_unique<CPKTextButton> (name, juce::String());
    pane.addAndMakeVisible (*button);
    button->setButtonText (text);
    // 15 is 1 + 2 + 4 + 8, JUCE's flags for all four edges.
    button->setConnectedEdges (15);
    button->addListener (&listener);
    return button;
}

// Picture groups the catalogs draw from, loaded while the main pane builds them, with one
// picture of each to ask for.
constexpr std::pair<int, const char*> preloadedGroups[] = {
    { 19, "CatalogRack_PedalComp" },        { 20, "CatalogRack_AmpFennel" },   { 21, "CatalogLogo_CabBurlap1x8" },
    { 22, "CatalogLogo_CombiFennel" },      { 24, "CatalogRack_ModClassicChorus" }, { 25, "CatalogRack_DelayEchoPlus" },
    { 26, "CatalogRack_ReverbSlap" },
};
} // namespace

// Reads the grid through the pure virtual getters, so it cannot run from the base constructor,
// where the derived part does not exist yet.
void CPKCatalogBasePane::buildLayout()
{
    // The OK button doubles as the mark that the layout exists; a second run would append more
    // rows to the grids.
    if (buttonOK != nullptr)
        return; // built once
    // The builders below loop over these stored counts, so they are set before any of them runs.
    rowCount = getRowCount();
    columnCount = getColumnCount();
    // Before any child exists, so that every child (the overview's scroll bar above all) inherits it.
    setLookAndFeel (lookAndFeel.get());
    createChildren();
    buildCells();
    buildModuleButtons();
    buildRackImages();
    refreshCells();
    overview->setOwnerPane (this);
    overview->rebuildTexts (true);
    if (imageManager != nullptr)
        for (const auto& [group, name] : preloadedGroups)
            imageManager->getImage (group, name);
    // A change of size makes JUCE call resized() at once, so this stays last, when the children
    // and grids exist.
    setSize (builtWidth, builtHeight);
}

void CPKCatalogBasePane::createChildren()
{
    // Added first, so it lies behind the siblings that follow.
    overview = std::make_unique<CPKCatalogOverview>();
    addAndMakeVisible (*overview);

    // The OK caption keeps its trailing blank in every language.
    buttonOK = makeCatalogButton (*this, *this, "ButtonOK", catalogText ("Common_Action_OK", "OK") + " ");
    buttonOK->setColour (juce::TextButton::textColourOffId, juce::Colour (goldColour));
    buttonCancel = makeCatalogButton (*this, *this, "ButtonCancel", catalogText ("Common_Action_Cancel", "Cancel"));
    buttonCancel->setColour (juce::TextButton::textColourOffId, juce::Colour (goldColour));
    buttonClose = makeCatalogButton (*this, *this, "ButtonClose", {});

    // Literal families go through the font manager's faces: JUCE on Linux draws nothing for a
    // family that is not installed.
    using CPKPlayerPaneText::literalFont;
    labelTitle = makeCatalogLabel (*this, "LabelTitle", getTitle(), literalFont ("Helvetica", 24.0f, true), titleColour);
    labelSelectedModel = makeCatalogLabel (*this, "LabelSelectedModel",
                                           catalogKind == 4 ? catalogText ("Catalog_Label_Combination", "COMBINATION")
                                                            : catalogText ("Catalog_Label_SelectedModel", "SELECTED MODEL"),
                                           literalFont ("Helvetica Neue", 20.0f, true), goldColour);
    labelOverview = makeCatalogLabel (*this, "LabelOverview", catalogText ("Catalog_Label_Overview", "OVERVIEW"),
                                      literalFont ("Helvetica Neue", 20.0f, true), goldColour);
    const auto nameFont = literalFont ("Helvetica Neue", 15.0f, true);
    // Either the two combination labels or the single model name label exists, never both; the
    // others stay null, and users of their getters must allow for that.
    if (catalogKind == 4)
    {
        labelCombiAmp = makeCatalogLabel (*this, "LabelCombiAmp", {}, nameFont, goldColour);
        labelCombiCab = makeCatalogLabel (*this, "LabelCombiCab", {}, nameFont, goldColour);
    }
    else
        labelModelName = makeCatalogLabel (*this, "LabelModelName", {}, nameFont, goldColour);

    setWantsKeyboardFocus (true);
    // The buttons refuse the focus so that Return, Space and the arrows keep going to the pane's
    // keyPressed() after a click on one of them.
    for (auto* button : { buttonOK.get(), buttonCancel.get(), buttonClose.get() })
    {
        button->setWantsKeyboardFocus (false);
        button->setMouseClickGrabsKeyboardFocus (false);
    }
    if (auto* fonts = CPKFontManager::instance())
    {
        labelTitle->setFont (fonts->getFont (23));
        labelOverview->setFont (fonts->getFont (24));
        labelSelectedModel->setFont (fonts->getFont (24));
    }
    for (auto* button : { buttonOK.get(), buttonCancel.get() })
    {
        button->setOnTextColour (0xff000000);
        button->setMouseOverTextColour (0xaf000000);
    }
    if (imageManager != nullptr)
    {
        buttonOK->setButtonImage (imageManager->getImage (29, "Button_CatalogOK"), 1);
        buttonCancel->setButtonImage (imageManager->getImage (29, "Button_CatalogCancel"), 1);
        buttonClose->setButtonImage (imageManager->getImage (29, "Button_CatalogClose"), 1);
    }
    const int dy = guiManager != nullptr ? guiManager->adjustTextOffset (-2) : -2;
    for (auto* button : { buttonOK.get(), buttonCancel.get() })
    {
        button->setTextOffset (0, dy);
        button->repaint();
    }
}

// Makes a cell for every position, so cells[r][c] is valid across the whole grid. A position with
// no entry, or with index -1, gets a disabled cell rather than none.
void CPKCatalogBasePane::buildCells()
{
    for (int r = 0; r < rowCount; ++r)
    {
        std::vector<std::unique_ptr<CPKCatalogCell>> row;
        for (int c = 0; c < columnCount; ++c)
        {
            auto cell = std::make_unique<CPKCatalogCell> (this);
            addAndMakeVisible (*cell);
            const auto* entry = getCellEntry (r, c);
            cell->setGridPosition (r, c);
            cell->setCellEnabled (entry != nullptr && entry->index != -1);
            // Moving the unique_ptr does not move the cell itself, so the child pointer the pane
            // holds stays valid.
            row.push_back (std::move (cell));
        }
        cells.push_back (std::move (row));
    }
}

// For kind 4 moduleButtons stays empty, so it must not be indexed by row there. In the other kinds
// an empty position holds a component without a picture, not a null pointer.
void CPKCatalogBasePane::buildModuleButtons()
{
    if (catalogKind == 4 || modules.empty())
        return;
    const int m = modules[0];
    const int group = CPKImageManager::getModuleImageGroup (m);
    for (int r = 0; r < rowCount; ++r)
    {
        std::vector<std::unique_ptr<CPKFXModule>> row;
        for (int c = 0; c < columnCount; ++c)
        {
            const auto* entry = getCellEntry (r, c);
            auto picture = std::make_unique<CPKFXModule> (false);
            addAndMakeVisible (*picture);
            if (entry != nullptr && entry->index != -1 && effectManager != nullptr)
            {
                // The entry holds a catalog index, while the picture key is asked for by model
                // number, so it is converted first. getRackImage() hands the catalog index over as
                // it is.
                const int model = effectManager->catalogToModelIndex (m, entry->index);
                juce::String key;
                effectManager->getModelModuleImageKey (key, m, model, false);
                picture->setModuleImage (imageManager != nullptr ? imageManager->getImage (group, key) : nullptr, {}, false);
                picture->setModuleSize (getModulePictureWidth(), getModulePictureHeight());
            }
            picture->setDraggable (false);
            row.push_back (std::move (picture));
        }
        moduleButtons.push_back (std::move (row));
    }
}

// Keeps plain pointers that the pane does not own; a null marks an empty position or a picture
// that was not found.
void CPKCatalogBasePane::buildRackImages()
{
    for (int r = 0; r < rowCount; ++r)
    {
        std::vector<juce::Image*> row;
        for (int c = 0; c < columnCount; ++c)
        {
            const auto* entry = getCellEntry (r, c);
            row.push_back (entry != nullptr && entry->index != -1 ? getRackImage (entry->index) : nullptr);
        }
        rackImages.push_back (std::move (row));
    }
}

juce::Image* CPKCatalogBasePane::getRackImage (int index) const
{
    if (modules.empty() || imageManager == nullptr || effectManager == nullptr)
        return nullptr;
    const int m = modules[0];
    juce::String key;
    if (catalogKind == 4)
    {
        // Searches the grid for the entry with this index; found in both loop conditions ends both
        // loops at the first match. An index that no entry has falls back to the entry at row 0,
        // column 0.
        const CPKCatalogCellEntry* found = nullptr;
        for (int r = 0; r < rowCount && found == nullptr; ++r)
            for (int c = 0; c < columnCount && found == nullptr; ++c)
                if (const auto* e = getCellEntry (r, c); e != nullptr && e->index == index)
                    found = e;
        if (found == nullptr)
            found = getCellEntry (0, 0);
        key = found != nullptr ? juce::String (found->rackImageName) : juce::String();
    }
    else
        effectManager->getModelCatalogRackKey (key, m, index, true);
    // Without a key there is no picture to ask for, and the position keeps a null.
    if (key.isEmpty())
        return nullptr;
    return imageManager->getImage (CPKImageManager::getCatalogRackGroup (m), key);
}
