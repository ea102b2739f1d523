/*
 * Draws and drives the cells of a song list: a name that can be edited in place, the same name
 * with two search buttons, a pill button that reports its row and column, and a status picture.
 * The editable label forwards the mouse to its parents, so the table can still select and drag
 * rows, and opens its editor only after a delay that a second press cancels. A finished edit comes
 * back to the name cell, which writes it to the node's element under the tree lock and then tells
 * the library manager. Name cells hold a count on their node for as long as they show it. Manager
 * and player singletons are tested before use, so cells can be built and destroyed without them.
 */
#include "common/panes/library/CPKListCells.h"

#include "common/app/CPKPreferences.h"
#include "common/app/SearchTabs.h"
#include "common/gui/CPKPostedMessage.h"
#include "common/library/CPKLibData.h"
#include "common/library/CPKLibraryManager.h"
#include "common/online/CPKSearchManager.h"
#include "common/player/CPKAudioPlayerManager.h"
#include "common/widgets/CPKFontManager.h"
#include "common/widgets/CPKWidgetClock.h"
#include "common/widgets/CPKXEventReader.h"
#include "marlow_juce/common/CMBXResource.h"

namespace
{
juce::String text (const char* key)
{
    auto* r = CMBXResource::instance();
    return r != nullptr ? r->getString (key) : juce::String();
}

// Without a font manager the cells fall back to a 12.5 point default font.
juce::Font fontOfKind (int kind)
{
    auto* fonts = CPKFontManager::instance();
    return fonts != nullptr ? fonts->getFont (kind) : juce::Font (12.5f);
}

// Gives an invalid image when there are no resources; callers test isValid() and fall back to a
// plain button or a letter.
juce::Image loadPicture (const char* name)
{
    auto* r = CMBXResource::instance();
    return r != nullptr ? r->loadImage (name, "png") : juce::Image();
}

// Gives back the count taken in CPKListCellName::setItem. Null is accepted, so a cell that never
// had a node can call it as well.
void releaseNode (CPKLibData* node)
{
    if (node == nullptr)
        return;
    // A reference entry leaves its master's list when its count ends: that list is the tree's.
    if (auto* lib = CPKLibraryManager::instance())
        lib->releaseItem (node);
    else
        node->release();
}

juce::Colour focusColour()
{
    return CPKWidgetClock::get().dragHoverColour;
}

// Black at alpha 0x50, about 31 percent, so the row's colour shows through the line.
constexpr juce::uint32 separatorColour = 0x50000000;

// Draws on the last pixel column: a cell 200 wide gets its line at x = 199. Cell contents that
// should leave the line visible have to end before that.
void drawSeparator (juce::Graphics& g, int w, int h)
{
    g.setColour (juce::Colour (separatorColour));
    g.drawLine ((float) w - 1.0f, 0.0f, (float) w - 1.0f, (float) h);
}

// The handler is a pointer to a virtual member, so the parent's own override runs. The event is
// moved into the parent's coordinates first: a press at x = 5 in a child placed at x = 40 arrives
// as x = 45.
void forwardMouse (juce::Component& from, const juce::MouseEvent& e, void (juce::Component::*handler) (const juce::MouseEvent&))
{
    if (auto* parent = from.getParentComponent())
        (parent->*handler) (e.getEventRelativeTo (parent));
}
} // namespace

//==================================================================================================
CPKListItemLabel::CPKListItemLabel (const juce::String& t) : CPKOSTextEditor ("CPKListItemLabel", t) {}

CPKListItemLabel::~CPKListItemLabel() { stopTimer(); }

juce::TableListBox* CPKListItemLabel::findTable() const { return findParentComponentOfClass<juce::TableListBox>(); }

// A label outside a table, or one whose row is still negative, counts as not selected.
bool CPKListItemLabel::isOwnRowSelected() const
{
    auto* table = findTable();
    return table != nullptr && row >= 0 && table->isRowSelected (row);
}

void CPKListItemLabel::forwardToParent (const juce::MouseEvent& e, void (juce::Component::*handler) (const juce::MouseEvent&))
{
    forwardMouse (*this, e, handler);
}

// Clearing the flag lets drags, releases and double clicks reach the parent again. The black text
// set here lasts only until the next paint when the label sits in a table, because paint turns it
// white.
void CPKListItemLabel::endEditingLook()
{
    editing = false;
    if (! isEditable())
    {
        setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
        setColour (juce::Label::textColourId, juce::Colours::black);
    }
}

void CPKListItemLabel::mouseDown (const juce::MouseEvent& e)
{
    // A press ends the wait of the click before it: the second press of a double click, however long
    // after the first click's release the program reads it.
    ++presses;
    stopTimer();
    clickArmed = false;
    const auto& m = e.mods;
    // Only a press on the text itself can start an edit, with 3 pixels of slack and a minimum of
    // 8. A name 50 pixels wide accepts x from 0 to 52; an empty name accepts 0 to 7, so it can
    // still be clicked and given a text.
    const int textEnd = juce::jmax (getFont().getStringWidth (getText()) + 3, 8);
    if (m.isLeftButtonDown() && ! m.isShiftDown() && ! m.isCtrlDown() && ! m.isAltDown() && e.getNumberOfClicks() == 1
        && e.x < textEnd)
    {
        // The row must be the only one selected before this press. The press is forwarded to the
        // parent at the end of the method, after this test, so the click that selects a row does
        // not also arm an edit; a later click does. Forwarding first would make every first click
        // open the editor.
        if (auto* table = findTable(); table != nullptr && table->getNumSelectedRows() == 1 && row >= 0
                                       && table->isRowSelected (row))
        {
            clickArmed = editOnClick;
            clickX = e.x;
            clickY = e.y;
        }
    }
    if (m.isRightButtonDown())
    {
        clickArmed = false;
        stopTimer();
        endEditingLook();
    }
    forwardToParent (e, &juce::Component::mouseDown);
}

void CPKListItemLabel::mouseDrag (const juce::MouseEvent& e)
{
    // Noted even while editing; mouseUp reads it, so a press that became a drag does not start the
    // wait for the editor.
    dragged = true;
    if (! editing)
        forwardToParent (e, &juce::Component::mouseDrag);
}

// An armed click without a drag starts the wait, and timerCallback opens the editor when it ends.
// Both flags are cleared here, so the next press starts afresh.
void CPKListItemLabel::mouseUp (const juce::MouseEvent& e)
{
    if (clickArmed)
    {
        clickArmed = false;
        if (! dragged)
            startTimer (editDelayMs);
    }
    dragged = false;
    if (! editing)
        forwardToParent (e, &juce::Component::mouseUp);
}

// The timer is stopped after the base call so that no wait is left to open an editor over the
// action of the double click.
void CPKListItemLabel::mouseDoubleClick (const juce::MouseEvent& e)
{
    juce::Label::mouseDoubleClick (e);
    stopTimer();
    if (! editing)
        forwardToParent (e, &juce::Component::mouseDoubleClick);
}

void CPKListItemLabel::mouseMove (const juce::MouseEvent& e)
{
    forwardToParent (e, &juce::Component::mouseMove);
    CPKLabel::mouseMove (e);
}

// Leaving the label during the wait cancels the edit; the pointer has to rest on the name until
// the editor opens.
void CPKListItemLabel::mouseExit (const juce::MouseEvent& e)
{
    stopTimer();
    CPKLabel::mouseExit (e);
}

bool CPKListItemLabel::keyPressed (const juce::KeyPress&)
{
    if (! isCurrentlyBlockedByAnotherModalComponent())
        inputAttemptWhenModal();
    // Reports the key as unused, so it travels on to the parent components, the table among them.
    return false;
}

void CPKListItemLabel::timerCallback()
{
    // The wait runs once; without this the timer would keep firing while the editor is open.
    stopTimer();
    // A busy program may come to the end of the wait before it has read a press that the user made
    // within it (the second press of a double click, which plays the song): the toolkit is handed
    // what the server has sent first, and a press among it ends the wait.
    const auto pressesBefore = presses;
    // Reading the pending events can run handlers that delete this label, so the pointer is tested
    // before any member is touched. The order of the tests below matters: alive comes first, since
    // presses and editing are members.
    const juce::Component::SafePointer<CPKListItemLabel> alive (this);
    CPKXEventReader::readPendingEvents();
    if (alive == nullptr || presses != pressesBefore || editing)
        return;
    showInPlaceEditor();
    editing = true;
    setColour (juce::Label::backgroundColourId, juce::Colours::white);
    setColour (juce::Label::textColourId, juce::Colours::black);
}

void CPKListItemLabel::textEditorReturnKeyPressed (juce::TextEditor& e)
{
    CPKOSTextEditor::textEditorReturnKeyPressed (e);
    endEditingLook();
}

void CPKListItemLabel::textEditorEscapeKeyPressed (juce::TextEditor& e)
{
    CPKOSTextEditor::textEditorEscapeKeyPressed (e);
    endEditingLook();
}

void CPKListItemLabel::hideInPlaceEditor (bool discard)
{
    // However the edit ends (Return, Escape, the focus going elsewhere, the wheel), its look and the
    // rule that keeps the mouse from the table end with it. A loss of focus the editor ignores (its
    // own move into a window of its own causes one) closes nothing, and the edit goes on.
    const bool open = getInPlaceEditor() != nullptr;
    // Whether an editor was open is read before this call, because the base may remove it. With
    // none open the colours and the flag are left as they are.
    CPKOSTextEditor::hideInPlaceEditor (discard);
    if (open)
        endEditingLook();
}

void CPKListItemLabel::paint (juce::Graphics& g)
{
    // Only a change of colour repaints, so setting the one already there costs nothing.
    if (! isEditable() && ! editing && findTable() != nullptr)
        setColour (juce::Label::textColourId, juce::Colours::white);
    // The separator is drawn after the text, on top of it. The leading colons below choose the
    // free function, since the label's own flag of the same name hides it inside the class.
    CPKOSTextEditor::paint (g);
    if (drawSeparator)
        ::drawSeparator (g, getWidth(), getHeight());
}

//==================================================================================================
CPKListCellName::CPKListCellName()
{
    label = std::make_unique<CPKListItemLabel>();
    label->setFont (fontOfKind (13));
    label->editOnClick = true;
    // The cell paints the separator itself. A second translucent line from the label on the same
    // column would make it darker.
    label->drawSeparator = false;
    label->setColour (juce::TextEditor::focusedOutlineColourId, focusColour());
    label->setColour (juce::TextEditor::highlightColourId, focusColour().withAlpha (0.7f));
    label->addListener (this);
    addAndMakeVisible (*label);
}

CPKListCellName::~CPKListCellName()
{
    // The label goes first, while the cell it reports to and the node are both still there; only
    // then is the count on the node given back.
    label.reset();
    releaseNode (item);
}

// The plain name cell looks the same selected or not, so the state is not kept;
// CPKLocalListCellName overrides this to switch its button pictures.
void CPKListCellName::setSelected (bool, bool repaintNow)
{
    if (repaintNow)
        repaint();
}

// Takes a count on the new node before giving back the one on the old, so a node reachable only
// through the old one does not go in between. Setting the same node again leaves the counts alone
// but still refreshes the text, which is how a changed name gets shown. Null empties the cell.
void CPKListCellName::setItem (CPKLibData* newItem)
{
    if (newItem != item)
    {
        if (newItem != nullptr)
            newItem->retain();
        releaseNode (item);
        item = newItem;
    }
    label->setText (item != nullptr ? item->getDisplayText (attributeName) : juce::String(), false);
}

void CPKListCellName::resized() { label->setBounds (getLocalBounds()); }

void CPKListCellName::paint (juce::Graphics& g) { drawSeparator (g, getWidth(), getHeight()); }

void CPKListCellName::mouseMove (const juce::MouseEvent& e) { forwardMouse (*this, e, &juce::Component::mouseMove); }
void CPKListCellName::mouseDown (const juce::MouseEvent& e) { forwardMouse (*this, e, &juce::Component::mouseDown); }
void CPKListCellName::mouseDrag (const juce::MouseEvent& e) { forwardMouse (*this, e, &juce::Component::mouseDrag); }
void CPKListCellName::mouseUp (const juce::MouseEvent& e) { forwardMouse (*this, e, &juce::Component::mouseUp); }
void CPKListCellName::mouseDoubleClick (const juce::MouseEvent& e)
{
    forwardMouse (*this, e, &juce::Component::mouseDoubleClick);
}

// Runs when the label reports a changed text. Without a node there is nothing to write to.
void CPKListCellName::labelTextChanged (juce::Label* l)
{
    if (item == nullptr || l == nullptr)
        return;
    auto* lib = CPKLibraryManager::instance();
    const auto newText = l->getText();
    // The new text goes into the element of the node shown, but the node marked as modified is its
    // owner when it has one.
    CPKLibData* master = item->owner != nullptr ? item->owner : item;
    // The element is the tree's: an import thread may write other items' elements meanwhile.
    auto write = [&] {
        // Returns true only for a real change: typing "Intro" over "Intro" writes nothing, so
        // nothing is marked modified and no save follows.
        auto* element = item->getXml();
        if (element == nullptr || element->getStringAttribute (attributeName) == newText)
            return false;
        element->setAttribute (attributeName, newText);
        return true;
    };
    bool changed = false;
    if (lib != nullptr)
    {
        // The guard covers just the comparison and the write. It is released at the end of this
        // block, before the manager is called to mark and save.
        CMBXScopedLock guard (lib->getTreeLock());
        changed = write();
    }
    else
        changed = write();
    if (changed && lib != nullptr)
    {
        lib->markItemModified (master, true);
        // A name typed in is kept as a Save is.
        if (attributeName == "Name")
            lib->saveUserChange();
    }
}

//==================================================================================================
namespace
{
// One set of button pictures shared by all the cells with search buttons, loaded by the first and
// freed by the last. The buttons are given addresses inside it, so it has to outlive them.
struct CellPictures
{
    juce::Image itemSearch, tabSearch, tabSearchDark;
};
int livePictureUsers = 0;
std::unique_ptr<CellPictures> cellPictures;
} // namespace

// Returns a reference to a single shared function, so assigning to the result installs an opener
// for the cells' tab searches. It is empty until then, and is handed to SearchTabs as it stands.
std::function<bool (const juce::String&)>& CPKLocalListCellName::tabSearchOpener()
{
    static std::function<bool (const juce::String&)> opener;
    return opener;
}

CPKLocalListCellName::CPKLocalListCellName (int row) : creationRow (row)
{
    buttonLookAndFeel = std::make_unique<juce::LookAndFeel_V4>();
    // Counts the living cells: going from 0 to 1 loads the pictures, and the destructor's step
    // from 1 to 0 drops them. The count is a plain int, so cells must be created and destroyed on
    // one thread.
    if (livePictureUsers++ == 0)
    {
        cellPictures = std::make_unique<CellPictures>();
        cellPictures->itemSearch = loadPicture ("Button_ItemSearch");
        cellPictures->tabSearch = loadPicture ("Button_TabSearch");
        cellPictures->tabSearchDark = loadPicture ("Button_TabSearchDark");
    }
    // Index 0 is the program search and index 1 the tab search; the layout, the hints and
    // buttonClicked rely on this order.
    for (int index = 0; index < 2; ++index)
    {
        auto b = std::make_unique<CPKTextButton>();
        addChildComponent (*b);
        // The tab picture follows the row the cell was created for: row 3 gets the dark one, row 4
        // the other. The choice is made once and does not change if the cell later shows another
        // row.
        auto& picture = index == 0 ? cellPictures->itemSearch
                                   : ((creationRow % 2) != 0 ? cellPictures->tabSearchDark : cellPictures->tabSearch);
        b->setButtonImage (picture.isValid() ? &picture : nullptr, 2);
        // resized() reads the widths back from the buttons, so one without a picture needs a size
        // of its own or it would end up with no width and could not be clicked.
        if (! picture.isValid())
            b->setSize (16, 16);
        b->setLookAndFeel (buttonLookAndFeel.get());
        b->setFont (fontOfKind (2));
        b->setColour (juce::TextButton::buttonColourId, juce::Colour (0xFFD3D3D3));
        b->setWantsKeyboardFocus (false);
        b->addListener (this);
        b->setTooltipOffset (2, 2);
        b->setVisible (true);
        buttons.push_back (std::move (b));
    }
    updateButtonHints();
}

CPKLocalListCellName::~CPKLocalListCellName()
{
    // The buttons use both the shared pictures and the look-and-feel, so they go before either of
    // them.
    while (! buttons.empty())
        buttons.pop_back();
    if (--livePictureUsers == 0)
        cellPictures.reset();
    buttonLookAndFeel.reset();
}

// A node of type "Music" gets the program search hint, others the related program one. With no
// node, as during construction, the first hint is empty.
void CPKLocalListCellName::updateButtonHints()
{
    juce::String searchHint;
    if (item != nullptr)
        if (auto* e = item->getXml())
            searchHint = text (e->getStringAttribute ("Type") == "Music" ? "Hint_MainList_ProgramSearchButton"
                                                                          : "Hint_MainList_RelatedProgramSearchButton");
    buttons[0]->setTooltip (searchHint);
    buttons[1]->setTooltip (text ("Hint_MainList_TabSearchButton"));
}

void CPKLocalListCellName::setButtonsVisible (bool visible, bool repaintNow)
{
    for (auto& b : buttons)
        b->setVisible (visible);
    if (repaintNow)
        repaint();
}

// Picture row 1 is the selected look and row 0 the normal one. The cell is repainted whatever the
// second argument says.
void CPKLocalListCellName::setSelected (bool selected, bool)
{
    for (auto& b : buttons)
    {
        b->setImageRow (selected ? 1 : 0);
        b->repaint();
    }
    repaint();
}

void CPKLocalListCellName::resized()
{
    const int w = getWidth(), h = getHeight();
    const int w0 = buttons[0]->getWidth(), w1 = buttons[1]->getWidth();
    // Places the buttons from the right edge. With a width of 200 and buttons of 16, the tab
    // search covers 165 to 180 and the program search 183 to 198, which leaves column 199 to the
    // separator; the label gets the first 165 pixels.
    buttons[1]->setBounds (w - w0 - w1 - 3, 0, w1, h);
    buttons[0]->setBounds (w - w0 - 1, 0, w0, h);
    const bool both = buttons[0]->isVisible() && buttons[1]->isVisible();
    // The label ends where the buttons begin: a name too long for the column ends in an ellipsis
    // the user can see, not under the tab-search button.
    label->setBounds (0, 0, both ? w - w0 - w1 - 3 : w, h);
}

void CPKLocalListCellName::buttonClicked (juce::Button* button)
{
    if (item == nullptr)
        return;
    auto* e = item->getXml();
    if (e == nullptr)
        return;
    if (button == buttons[0].get())
    {
        // The search text is set before the top hit library is selected, so the query is already
        // in place when that library comes up.
        const auto query = e->getStringAttribute ("Name") + " " + e->getStringAttribute ("Artist");
        if (auto* search = CPKSearchManager::instance())
            search->setSearchText (query);
        if (auto* lib = CPKLibraryManager::instance())
            lib->selectLibraryById (juce::Uuid (CPKLibraryManager::topHitId), false);
    }
    else if (button == buttons[1].get())
    {
        // Music nodes carry the song's title in "Name"; for other types it is read from
        // "SongName".
        const auto query = e->getStringAttribute (e->getStringAttribute ("Type") == "Music" ? "Name" : "SongName");
        auto* prefs = CPKPreferences::instance();
        SearchTabs tabs (prefs != nullptr ? prefs->getTabSearchUrl() : juce::String(), tabSearchOpener());
        tabs.searchFor (query);
    }
}

//==================================================================================================
namespace
{
// The list's pills: the toolkit's look while they work; while they do not (no song is loaded) an
// outline with light text in place of the toolkit's half-transparent fill and text, which reads at
// under 2 : 1 on the rows.
class PillLook : public juce::LookAndFeel_V4
{
public:
    static constexpr juce::uint32 idleColour = 0xFFDCDCDC; // 6 : 1 on the lighter rows, 9 : 1 on the darker

    void drawButtonBackground (juce::Graphics& g, juce::Button& b, const juce::Colour& background, bool over, bool down) override
    {
        if (b.isEnabled())
        {
            juce::LookAndFeel_V4::drawButtonBackground (g, b, background, over, down);
            return;
        }
        // The half-pixel inset puts the one-pixel outline on whole pixels and keeps it inside the
        // button.
        g.setColour (background.withAlpha (0.8f));
        g.drawRoundedRectangle (b.getLocalBounds().toFloat().reduced (0.5f), 6.0f, 1.0f);
    }

    void drawButtonText (juce::Graphics& g, juce::TextButton& b, bool over, bool down) override
    {
        if (b.isEnabled())
        {
            juce::LookAndFeel_V4::drawButtonText (g, b, over, down);
            return;
        }
        // the toolkit's own placing of the text, at full strength
        const auto font = getTextButtonFont (b, b.getHeight());
        g.setFont (font);
        g.setColour (juce::Colour (idleColour));
        // For a pill 80 by 20 with a 12 pixel font: yIndent is min(4, 6) = 4, corner is 10,
        // fontHeight is 7, and left and right are min(7, 2 + 5) = 7, which leaves 66 by 12 for the
        // text. A side connected to another button uses a quarter of the corner instead of half,
        // here 2 + 2 = 4. A pill too narrow for its indents draws no text.
        const int yIndent = juce::jmin (4, b.proportionOfHeight (0.3f));
        const int corner = juce::jmin (b.getHeight(), b.getWidth()) / 2;
        const int fontHeight = juce::roundToInt (font.getHeight() * 0.6f);
        const int left = juce::jmin (fontHeight, 2 + corner / (b.isConnectedOnLeft() ? 4 : 2));
        const int right = juce::jmin (fontHeight, 2 + corner / (b.isConnectedOnRight() ? 4 : 2));
        if (const int width = b.getWidth() - left - right; width > 0)
            g.drawFittedText (b.getButtonText(), left, yIndent, width, b.getHeight() - yIndent * 2, juce::Justification::centred, 2);
    }
};
} // namespace

CPKMainListButton::CPKMainListButton()
{
    buttonLookAndFeel = std::make_unique<PillLook>();
    button = std::make_unique<CPKTextButton>();
    addAndMakeVisible (*button);
    button->setFont (fontOfKind (2));
    button->setButtonText (text ("ListView_SetToSongButtonText"));
    button->setColour (juce::TextButton::buttonColourId, juce::Colour (0xFF9A9A9A));
    button->setColour (juce::TextButton::textColourOffId, juce::Colours::black);
    button->setLookAndFeel (buttonLookAndFeel.get());
    // This and the next line keep the keyboard focus where it was when the pill is pressed. The
    // click is then reported on the press, not on the release.
    button->setWantsKeyboardFocus (false);
    button->setMouseClickGrabsKeyboardFocus (false);
    button->setTriggeredOnMouseDown (true);
    button->addListener (this);
}

CPKMainListButton::~CPKMainListButton()
{
    // The button refers to the look-and-feel, so it is destroyed first.
    button.reset();
    buttonLookAndFeel.reset();
}

void CPKMainListButton::resized() { button->setBounds (3, 1, getWidth() - 6, getHeight() - 2); }

void CPKMainListButton::paint (juce::Graphics& g) { drawSeparator (g, getWidth(), getHeight()); }

// Reports the cell's row and column with a time of zero; CPKSetToSongButton overrides this to send
// the player's position.
void CPKMainListButton::buttonClicked (juce::Button* b)
{
    if (listener != nullptr)
        listener->listButtonClicked (this, row, columnId, 0.0, 0);
    juce::ignoreUnused (b);
}

CPKSetToSongButton::CPKSetToSongButton() { button->setTooltip (text ("Hint_MainList_SetToSongButton")); }

// Keeps a time within the song: -0.2 becomes 0, and 125 in a song of 120 becomes 120. With a
// length of 0, positions from 0 upwards give 0.
double CPKSetToSongButton::clampedTime (double position, double length)
{
    return position < 0.0 ? 0.0 : juce::jmin (position, length);
}

// The position is read at the moment of the press. Without a player the time sent is 0.
void CPKSetToSongButton::buttonClicked (juce::Button*)
{
    if (listener == nullptr)
        return;
    double time = 0.0;
    if (auto* player = CPKAudioPlayerManager::instance())
        time = clampedTime (player->getPosition(), player->getSongLength());
    listener->listButtonClicked (this, row, columnId, time, 0);
}

//==================================================================================================
CPKSongStatusComponentImages::CPKSongStatusComponentImages()
{
    missing = loadPicture ("ListView_Missing");
    speaker[0] = loadPicture ("ListView_Speaker0");
    speaker[1] = loadPicture ("ListView_Speaker1");
    speaker[2] = loadPicture ("ListView_Speaker2");
    effectUsed = loadPicture ("ListView_EffectUsed");
    sieveUsed = loadPicture ("ListView_SieveUsed");
}

// Clears the singleton's pointer, so that it does not go on naming a deleted object.
CPKSongStatusComponentImages::~CPKSongStatusComponentImages() { clearSingletonInstance(); }

JUCE_IMPLEMENT_SINGLETON (CPKSongStatusComponentImages)

CPKSongStatusComponent::CPKSongStatusComponent (juce::Component* o) : owner (o)
{
    CPKSongStatusComponentImages::getInstance();
    // The first weak reference to an object creates the shared pointer that later ones copy.
    // Making it here, before the ticks are registered, means that postMessage in guiTick only
    // copies it and never has to create it.
    juce::WeakReference<juce::MessageListener> prepare (this);
    if (auto* gui = CPKGuiManager::instance())
        gui->addListener (this);
}

CPKSongStatusComponent::~CPKSongStatusComponent()
{
    // No further tick may reach a component that is being destroyed.
    if (auto* gui = CPKGuiManager::instance())
        gui->removeListener (this);
}

void CPKSongStatusComponent::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    // The selected picture is used only while the owner or one of its children has the keyboard
    // focus.
    const bool selectedLook = rowSelected && owner != nullptr && owner->hasKeyboardFocus (true);
    drawSeparator (g, w, h);
    // The number ends 15 pixels before the right edge, where the picture begins, and is left out
    // in a column of 30 pixels or less.
    if (number > 0 && w > 30)
    {
        g.setColour (juce::Colours::white);
        g.drawText (juce::String (number), juce::Rectangle<int> (0, 1, w - 15, h), juce::Justification::centredRight, true);
    }
    auto* pictures = CPKSongStatusComponentImages::getInstance();
    const juce::Image* picture = nullptr;
    juce::String letter;
    juce::Colour colour;
    switch (status)
    {
        case 1: picture = &pictures->speaker[juce::jlimit (0, 2, animationFrame)]; letter = "P"; colour = juce::Colour (0xFF0000FF); break;
        case 3: picture = &pictures->effectUsed; letter = "E"; colour = juce::Colour (0xFFFF0000); break;
        case 4: picture = &pictures->sieveUsed; letter = "S"; colour = juce::Colour (0xFF800080); break;
        case 7: picture = &pictures->missing; letter = "X"; colour = juce::Colours::black; break;
        // Other status values show just the separator and the number.
        default: return;
    }
    if (picture->isValid())
    {
        // Each picture holds two looks, the normal one above the selected one. For a picture 30
        // high in a row of 20, d is 15, the top is at y = 2, and the source starts at 0 or, when
        // selected, at 15.
        const int d = picture->getHeight() / 2;
        g.drawImage (*picture, w - 15, (h - d) / 2, 15, 15, 0, selectedLook ? d : 0, picture->getWidth(), d);
    }
    else
    {
        g.setColour (colour);
        g.drawText (letter, getLocalBounds(), juce::Justification::centredRight, true);
    }
}

// Moves the speaker animation on. The counter runs from 0 to 29 and each frame lasts ten ticks: 9
// to 10 changes frame 0 to 1, and 29 to 0 goes back from frame 2 to 0. In any play state but 2 the
// frame is 0 while the counter keeps its place.
void CPKSongStatusComponent::guiTick (CPKGuiManager*)
{
    if (status != 1)
        return;
    int frame = 0;
    if (auto* player = CPKAudioPlayerManager::instance(); player != nullptr && player->getPlayState() == 2)
    {
        animationCounter = (animationCounter + 1) % 30;
        frame = animationCounter / 10;
    }
    // Posts only when the frame changes, so one message in ten ticks at most while the animation
    // runs. The repaint itself is left to handleMessage, on the message thread.
    if (frame != animationFrame)
    {
        animationFrame = frame;
        postMessage (new CPKPostedMessage (repaintMessage));
    }
}

void CPKSongStatusComponent::handleMessage (const juce::Message& message)
{
    // Messages of other types, or with another id, are ignored.
    if (auto* m = dynamic_cast<const CPKPostedMessage*> (&message); m != nullptr && m->id == repaintMessage)
        repaint();
}
