/*
 * Shows the offered packages in a table, lets the user tick them, and downloads the ticked ones on
 * a progress window's thread. The data source is the shared state: the boxes write a "ticked" flag
 * per row into it, and the download loop later reads the same flag, so list and downloader need no
 * direct link. Row selection is separate from the ticks and only decides which description is
 * shown. Buttons and the close box act through callbacks that the owner sets. The source is held
 * by reference and must outlive these windows.
 */
#include "tools/softwareupdate/UpdateWindow.h"

#include "tools/softwareupdate/UpdateLook.h"
#include "tools/softwareupdate/UpdateTexts.h"

namespace plektra::tools::softwareupdate
{
juce::String updateText (const char* key)
{
    // The table's texts are UTF-8, which the plain const char* constructor of juce::String does
    // not decode.
    return juce::String::fromUTF8 (text (key).c_str());
}

juce::String sizeText (std::uint64_t bytes)
{
    // Converting before the division keeps the fraction: 1536000 bytes give "1.5MB", and 0 gives
    // "0.0MB".
    return juce::String::formatted ("%.1fMB", (double) bytes / 1024000.0);
}

juce::String releaseText (const std::string& pubDate)
{
    // Without a blank, find gives npos and the whole text is kept. A leading blank would give an
    // empty result, so paintCell trims the date first.
    return juce::String::fromUTF8 (pubDate.substr (0, pubDate.find (' ')).c_str());
}

// Bound to the row it shows now: the table hands one box to another row when it scrolls.
class UpdateListPane::InstallBox : public juce::ToggleButton
{
public:
    explicit InstallBox (UpdateListPane& p) : pane (p)
    {
        // The row is read at the moment of the click, so a reused box writes to the row it shows
        // now.
        onClick = [this] { pane.setTicked (row, getToggleState()); };
    }
    void show (int newRow)
    {
        row = newRow;
        setComponentID (juce::String (row));
        // No notification, because rebinding a box to another row is not a click and must not run
        // onClick.
        setToggleState (pane.isTicked (row), juce::dontSendNotification);
    }

private:
    UpdateListPane& pane;
    // Until show has run, -1 makes setTicked ignore a click.
    int row = -1;
};

UpdateListPane::UpdateListPane (CRssDataSource& s) : source (s)
{
    description.setMultiLine (true, true);
    description.setReadOnly (true);
    description.setFont (updateFont());
    description.setCaretVisible (false);
    addAndMakeVisible (description);

    auto& header = table.getHeader();
    const int flags = juce::TableHeaderComponent::defaultFlags;
    header.addColumn ("Install", install, 60, 20, -1, flags);
    header.addColumn ("Name", name, 200, 20, -1, flags);
    header.addColumn ("Version", version, 80, 20, -1, flags);
    header.addColumn ("Size", size, 60, 20, -1, flags);
    header.addColumn ("Release", release, 90, 20, -1, flags);
    table.setHeaderHeight (22);
    table.setMultipleSelectionEnabled (false);
    table.setOutlineThickness (1);
    addAndMakeVisible (table);

    heading.setText (updateText ("AldorSoftwareUpdate_Window_Label_MainMessage"), juce::dontSendNotification);
    heading.setFont (updateFont());
    heading.setColour (juce::Label::textColourId, juce::Colours::white);
    addAndMakeVisible (heading);

    for (auto* b : { &downloadButton, &quitButton })
    {
        b->setColour (juce::TextButton::textColourOffId, juce::Colours::white);
        b->setColour (juce::TextButton::textColourOnId, juce::Colours::white);
        addAndMakeVisible (*b);
    }
    downloadButton.setButtonText (updateText ("Menu_System_File_Download"));
    quitButton.setButtonText (updateText ("Menu_System_File_Quit"));
    downloadButton.onClick = [this] {
        // Clears the selection and with it the description; the ticks are kept in the source and
        // stay as they are.
        table.deselectAllRows();
        if (onDownload)
            onDownload();
    };
    quitButton.onClick = [this] {
        if (onQuit)
            onQuit();
    };

    // With nothing to offer the window says only that: no heading over an empty table, no box for a
    // description and no Download, only the word that the software is up to date and Quit.
    if (source.getNumItems() == 0)
    {
        heading.setText (updateText ("AldorSoftwareUpdate_AlreadyLatest_Title"), juce::dontSendNotification);
        for (juce::Component* c : { static_cast<juce::Component*> (&table), static_cast<juce::Component*> (&description),
                                    static_cast<juce::Component*> (&downloadButton) })
            c->setVisible (false);
    }

    // Setting the size runs resized and lays out the children. The table must then learn its row
    // count before selectRow, which ignores rows it does not know yet. Selecting row 0 fills the
    // description through selectedRowsChanged.
    setSize (540, 560);
    table.updateContent();
    updateDownloadButton();
    if (getNumRows() > 0)
        table.selectRow (0);
}

UpdateListPane::~UpdateListPane()
{
    // The pane is the table's model, so it is detached while the pane is still whole and cannot be
    // called during the teardown.
    table.setModel (nullptr);
}

void UpdateListPane::paint (juce::Graphics& g)
{
    if (auto* look = dynamic_cast<UpdateLookAndFeel*> (&getLookAndFeel()))
        look->drawBackground (g, getWidth(), getHeight());
    else
        g.fillAll (juce::Colours::darkgrey);
}

void UpdateListPane::resized()
{
    // At 540 by 560 the table spans x 21 to 519 and Download ends at 519 too. The description runs
    // from y 265 to 493, above the buttons at 514, and takes up all extra height.
    const int W = getWidth(), H = getHeight();
    heading.setBounds (126, 4, W - 42, 100);
    table.setBounds (21, 100, W - 42, 160);
    description.setBounds (21, 265, W - 42, H - 332);
    quitButton.setBounds (W - 241, H - 46, 105, 25);
    downloadButton.setBounds (W - 126, H - 46, 105, 25);
}

int UpdateListPane::getNumRows()
{
    return source.getNumItems();
}

bool UpdateListPane::isTicked (int row) const
{
    // The flag is text; one that does not begin with a number reads as 0, thus unticked.
    return source.getFlag (row, "ticked").getIntValue() != 0;
}

void UpdateListPane::paintRowBackground (juce::Graphics& g, int, int, int, bool selected)
{
    if (selected)
        g.fillAll (juce::Colour (175, 175, 175));
}

void UpdateListPane::paintCell (juce::Graphics& g, int row, int column, int width, int height, bool)
{
    // The table may ask for rows past the end of the data.
    if (row < 0 || row >= getNumRows())
        return;
    juce::String text;
    switch (column)
    {
        case name: text = source.getValue ("title", row).trim(); break;
        case version: text = source.getValue ("version", row); break;
        case size: text = sizeText (packageLength (source.getValue ("size", row).toStdString())); break;
        case release: text = releaseText (source.getValue ("date", row).trim().toStdString()); break;
        // The Install column draws no text, as its cell holds an InstallBox.
        default: return;
    }
    g.setColour (juce::Colours::black);
    g.setFont (updateFont());
    g.drawText (text, 0, 0, width, height, juce::Justification::centredLeft, false);
}

juce::Component* UpdateListPane::refreshComponentForCell (int row, int column, bool, juce::Component* existing)
{
    if (column != install || row < 0 || row >= getNumRows())
    {
        // The table gives up the old component here: whatever is not returned has to be deleted,
        // or it leaks. Deleting null is harmless.
        delete existing;
        return nullptr;
    }
    auto* box = dynamic_cast<InstallBox*> (existing);
    if (box == nullptr)
    {
        delete existing;
        box = new InstallBox (*this);
    }
    // New and reused boxes alike take their row and tick from here, so a box that scrolls from row
    // 3 to row 9 shows row 9's tick.
    box->show (row);
    return box;
}

void UpdateListPane::backgroundClicked (const juce::MouseEvent&)
{
    table.deselectAllRows();
}

void UpdateListPane::selectedRowsChanged (int lastRowSelected)
{
    // With no selection the table passes -1, which empties the description.
    const bool valid = lastRowSelected >= 0 && lastRowSelected < getNumRows();
    description.setText (valid ? source.getValue ("description", lastRowSelected).trim() : juce::String(), false);
}

void UpdateListPane::setTicked (int row, bool on)
{
    if (row < 0 || row >= getNumRows())
        return;
    source.setFlag (row, "ticked", on ? "1" : "0");
    updateDownloadButton();
}

void UpdateListPane::updateDownloadButton()
{
    // Counted afresh from the source, so ticks already set when the pane is built enable Download
    // too.
    int ticked = 0;
    for (int row = 0; row < getNumRows(); ++row)
        ticked += isTicked (row) ? 1 : 0;
    downloadButton.setEnabled (ticked != 0);
}

DownloaderWindow::DownloaderWindow (const CRssDataSource& s, std::filesystem::path f)
    : CMBXProgressWindow (updateText ("AldorSoftwareUpdate_Progress_Window_Title"), true, true, 10000,
                          updateText ("Menu_System_File_Cancel")),
      source (s),
      folder (std::move (f))
{
}

void DownloaderWindow::run()
{
    setStatusMessage (updateText ("AldorSoftwareUpdate_Progress_AboutToDownload"));
    for (int row = 0, rows = source.getNumItems(); row < rows; ++row)
    {
        // Cancelling between two files ends the run; the count and failures gathered so far
        // remain.
        if (threadShouldExit())
            return;
        if (source.getFlag (row, "ticked").getIntValue() == 0)
            continue;
        Item item;
        item.title = source.getValue ("title", row).trim().toStdString();
        item.version = source.getValue ("version", row).toStdString();
        item.url = source.getValue ("url", row).toStdString();
        item.length = packageLength (source.getValue ("size", row).toStdString());
        item.sha256 = source.getValue ("sha256", row).toStdString();
        setStatusMessage (juce::String::fromUTF8 (safeFileName (item.url).c_str()));
        setProgress (0.0);
        // The bar shows the share of the current file: 2560000 of 5120000 bytes give 0.5. An
        // unknown length of 0 keeps it at 0.0 instead of dividing by zero.
        const auto result = download (
            item, folder, [this] { return threadShouldExit(); }, {},
            [this, &item] (std::uint64_t bytes) { setProgress (item.length > 0 ? (double) bytes / (double) item.length : 0.0); });
        // A download that fails once the thread has been told to stop counts as cancelled and is
        // not listed as a failure.
        if (result.ok)
            ++stored;
        else if (! threadShouldExit())
            failures.add (juce::String::fromUTF8 ((item.title + " " + item.version + ": " + result.error).c_str()));
    }
}

UpdateMainWindow::UpdateMainWindow (CRssDataSource& source)
    // On the desktop only once its title bar and limits are set: each of those made while it is there
    // makes a new native window, which the toolkit maps at once, drawn, while the window is still
    // hidden and takes no clicks.
    : juce::DocumentWindow ("ALDOR Software Update", juce::Colours::white, juce::DocumentWindow::allButtons, false)
{
    pane = new UpdateListPane (source);
    // The window now owns the pane and deletes it; the pane member is only a plain pointer for
    // getPane.
    setContentOwned (pane, true);
    setUsingNativeTitleBar (true);
    setResizable (true, true);
    setResizeLimits (540, 560, 1080, 1120);
    centreWithSize (540, 560);
    addToDesktop();
}

void UpdateMainWindow::closeButtonPressed()
{
    // The window does not close or hide itself; without onClose the click has no effect.
    if (onClose)
        onClose();
}
} // namespace plektra::tools::softwareupdate
