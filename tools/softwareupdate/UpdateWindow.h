#pragma once

#include "marlow_juce/common/gui/CMBXProgressWindow.h"
#include "tools/softwareupdate/CRssDataSource.h"
#include "tools/softwareupdate/UpdateFeed.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

// The update program's windows: the list of offered packages with their Install boxes, and the
// download window over it. Both read the offers through the data source, and the Install boxes
// keep their ticks in it.
namespace plektra::tools::softwareupdate
{
// The text of a key in the program's own text table, in the user's language; empty when missing.
juce::String updateText (const char* key);

// The cells' texts.
juce::String sizeText (std::uint64_t bytes);     // "5.0MB" for 5120000 (MB of 1024000 bytes)
juce::String releaseText (const std::string& pubDate); // up to the first blank

class UpdateListPane : public juce::Component, private juce::TableListBoxModel
{
public:
    enum Column
    {
        install = 1,
        name,
        version,
        size,
        release,
    };

    explicit UpdateListPane (CRssDataSource& source);
    ~UpdateListPane() override;

    std::function<void()> onQuit, onDownload;

    juce::TableListBox& getTable() noexcept { return table; }
    juce::TextEditor& getDescription() noexcept { return description; }
    juce::TextButton& getDownloadButton() noexcept { return downloadButton; }
    juce::TextButton& getQuitButton() noexcept { return quitButton; }
    // Hands the table's cell component to the model as the table does (tests show a box reused).
    juce::Component* refreshCell (int row, int column, juce::Component* existing) { return refreshComponentForCell (row, column, false, existing); }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    class InstallBox;

    int getNumRows() override;
    void paintRowBackground (juce::Graphics&, int row, int width, int height, bool selected) override;
    void paintCell (juce::Graphics&, int row, int column, int width, int height, bool selected) override;
    juce::Component* refreshComponentForCell (int row, int column, bool selected, juce::Component* existing) override;
    void backgroundClicked (const juce::MouseEvent&) override;
    void selectedRowsChanged (int lastRowSelected) override;
    void setTicked (int row, bool on);
    void updateDownloadButton();

    bool isTicked (int row) const;

    CRssDataSource& source;
    juce::TextEditor description;
    juce::TableListBox table { "tableListBox", this };
    juce::Label heading { "lbl" };
    juce::TextButton downloadButton, quitButton;
};

// Downloads the ticked items one after the other, each verified, with a bar for the current file.
class DownloaderWindow : public CMBXProgressWindow
{
public:
    DownloaderWindow (const CRssDataSource& source, std::filesystem::path folder);

    void run() override;

    // After the thread: "title version: why" of each item that was not stored.
    const juce::StringArray& getFailures() const noexcept { return failures; }
    int getStoredCount() const noexcept { return stored; }

private:
    const CRssDataSource& source;
    std::filesystem::path folder;
    juce::StringArray failures;
    int stored = 0;
};

class UpdateMainWindow : public juce::DocumentWindow
{
public:
    explicit UpdateMainWindow (CRssDataSource& source);
    void closeButtonPressed() override;

    UpdateListPane& getPane() noexcept { return *pane; }
    std::function<void()> onClose;

private:
    UpdateListPane* pane = nullptr;
};
} // namespace plektra::tools::softwareupdate
