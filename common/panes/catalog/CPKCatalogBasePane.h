#pragma once

#include "common/engine/CPKEffectListener.h"
#include "common/gui/CPKGuiManager.h"
#include "common/panes/catalog/CPKCatalogTables.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <memory>
#include <vector>

class CPKCatalogCell;
class CPKCatalogOverview;
class CPKEffectManager;
class CPKFXModule;
class CPKImageManager;
class CPKLabel;
class CPKLookAndFeelCatalog;
class CPKTextButton;

// A model catalog shown over the whole main window: every model one effect module can take (or the
// twenty amp/cabinet combinations) as a grid of pictures, with the selected model, its overview and
// OK, Cancel and a close box. Choosing works live: a click makes the model current in the engine at
// once; OK keeps it, Cancel and the close box put back what was there when the catalog opened.
// The main pane builds one per kind, hidden; a pane listens to the engine only while it is shown.
class CPKCatalogBasePane : public juce::Component,
                           public juce::MessageListener,
                           public juce::Button::Listener,
                           public CPKGuiManagerListener,
                           public CPKEffectListener
{
public:
    // Codes of the messages the pane posts to itself from the engine's notices.
    static constexpr int messageRefresh = 0x01233213;
    static constexpr int messageClose = (int) 0x99275619u;

    static constexpr int builtWidth = 970;
    static constexpr int builtHeight = 512;
    static constexpr juce::uint32 backdropColour = 0x70000000;
    static constexpr juce::uint32 panelColour = 0x63000000;

    explicit CPKCatalogBasePane (int catalogKind);
    ~CPKCatalogBasePane() override;

    // What a kind supplies.
    virtual const CPKCatalogBackground* getBackground() const = 0;
    virtual const CPKCatalogCellEntry* getCellEntry (int row, int column) const = 0;
    virtual int getRowCount() const = 0;
    virtual int getColumnCount() const = 0;

    // Creates the children, grids and first cell contents; once, right after construction.
    void buildLayout();
    // Deletes the side panel's children, then the cells and module pictures of the grids; the rack
    // pictures are the image manager's. The destructor's work.
    void deleteChildren();

    static std::vector<int> getModulesForKind (int kind);
    int getCatalogKind() const noexcept { return catalogKind; }
    const std::vector<int>& getModules() const noexcept { return modules; }
    juce::String getTitle() const;
    // A catalog's caption in the interface language, or its English where the table has none.
    static juce::String catalogText (const char* key, const char* english);
    int getGridOffsetY() const;
    int getPictureOffsetY() const noexcept;
    int getModulePictureWidth() const noexcept;
    int getModulePictureHeight() const noexcept;
    int getOverviewHeight() const;
    // The grid's anchors: right edge X, top edge Y and bottom edge.
    int getGridRight() const;
    int getGridTop() const;
    int getGridBottom() const;

    void refreshCells();
    int getSelectedRow() const noexcept { return selectedRow; }
    int getSelectedColumn() const noexcept { return selectedColumn; }

    // [message] From the cells.
    void cellClicked (CPKCatalogCell* cell, int row, int column);
    void cellDoubleClicked (CPKCatalogCell* cell, int row, int column);
    void selectCellAbove() { moveSelection (-1, 0); }
    void selectCellBelow() { moveSelection (1, 0); }
    void selectCellLeft() { moveSelection (0, -1); }
    void selectCellRight() { moveSelection (0, 1); }

    // Children, for the main pane's tests and the benchmarks.
    CPKCatalogCell* getCell (int row, int column) const;
    CPKFXModule* getModuleButton (int row, int column) const;
    juce::Image* getRackImageAt (int row, int column) const;
    CPKTextButton* getButtonOK() const noexcept { return buttonOK.get(); }
    CPKTextButton* getButtonCancel() const noexcept { return buttonCancel.get(); }
    CPKTextButton* getButtonClose() const noexcept { return buttonClose.get(); }
    CPKLabel* getTitleLabel() const noexcept { return labelTitle.get(); }
    CPKLabel* getSelectedModelLabel() const noexcept { return labelSelectedModel.get(); }
    CPKLabel* getModelNameLabel() const noexcept { return labelModelName.get(); }
    CPKLabel* getCombiAmpLabel() const noexcept { return labelCombiAmp.get(); }
    CPKLabel* getCombiCabLabel() const noexcept { return labelCombiCab.get(); }
    CPKLabel* getOverviewLabel() const noexcept { return labelOverview.get(); }
    CPKCatalogOverview* getOverview() const noexcept { return overview.get(); }
    bool isListening() const noexcept { return listening; }

    void setVisible (bool shouldBeVisible) override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;
    void handleMessage (const juce::Message&) override;
    void buttonClicked (juce::Button*) override;
    // [any] The engine's notices only post to the message thread.
    void guitarProgramChanged (CPKEffectManager*) override;
    void modelChanged (CPKEffectManager*, int module, int model) override;

private:
    // Layout (CPKCatalogBasePaneLayout.cpp).
    void createChildren();
    void buildCells();
    void buildModuleButtons();
    void buildRackImages();
    juce::Image* getRackImage (int index) const;
    juce::Image* fetchBackgroundImage() const;
    void layoutChildren();
    // The cell of a position that lists a model, with its catalog index; null for an empty one.
    CPKCatalogCell* modelCellAt (int row, int column, int& index) const;
    void updateModuleCell (int row, int column);
    void updateRackCell (int row, int column);
    void updateCombiCells();
    void applyCellSettings (CPKCatalogCell& cell, const CPKCatalogBackground& b);

    // Selection and the engine (CPKCatalogBasePaneSelection.cpp).
    void captureState();
    void restoreState();
    void closeCatalog();
    void selectAt (int row, int column);
    void moveSelection (int rows, int columns);
    void readSelectionFromEngine();
    void startListening();
    void stopListening();
    void post (int code);

    CPKGuiManager* guiManager;
    CPKEffectManager* effectManager;
    CPKImageManager* imageManager;
    std::unique_ptr<CPKLookAndFeelCatalog> lookAndFeel;
    std::unique_ptr<CPKCatalogOverview> overview;
    std::unique_ptr<CPKTextButton> buttonOK, buttonCancel, buttonClose;
    std::unique_ptr<CPKLabel> labelTitle, labelSelectedModel, labelModelName, labelCombiAmp, labelCombiCab, labelOverview;
    std::vector<std::vector<std::unique_ptr<CPKCatalogCell>>> cells;
    std::vector<std::vector<std::unique_ptr<CPKFXModule>>> moduleButtons;
    std::vector<std::vector<juce::Image*>> rackImages;
    std::vector<int> modules;
    // The models and program parameters of every module of the catalog when it was shown.
    std::vector<int> savedModels;
    std::vector<std::vector<double>> savedParameterValues;
    int catalogKind;
    int rowCount = 0, columnCount = 0;
    int selectedRow = 0, selectedColumn = 0;
    bool listening = false;
    std::atomic<bool> refreshQueued { false };
};
