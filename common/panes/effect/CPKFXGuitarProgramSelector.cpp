/*
 * Shows the name and face of the engine's current guitar program with a passing status text, and
 * lets a mouse-down pick another program from a menu. A notice goes through post, which sets a
 * pending flag and queues a code; handleMessage clears the flag and reads the program afresh
 * through updateProgramName. For the menu, buildProgramMenu fills a table of IDs beside the items,
 * and applyChosenProgram looks the chosen IDs up in the tree again. Items and table entries must
 * grow together, since an entry's index is its item ID less the first one.
 */
#include "common/panes/effect/CPKFXGuitarProgramSelector.h"
#include "common/widgets/CPKFade.h"

#include "common/app/CPKLocalization.h"
#include "common/engine/CPKEffectManager.h"
#include "common/gui/CPKAlerts.h"
#include "common/gui/CPKGuiManager.h"
#include "common/gui/CPKPostedMessage.h"
#include "common/gui/CPKWindowHelpers.h"
#include "common/library/CPKFXData.h"
#include "common/library/CPKLibraryManager.h"
#include "common/library/CPKListData.h"
#include "common/widgets/CPKFontManager.h"
#include "common/widgets/CPKLabel.h"
#include "common/widgets/CPKTextButton.h"
#include "marlow_juce/common/CMBXResource.h"

namespace
{
constexpr juce::uint32 nameColour = 0xFFE62920;

// Asked twice about a menu choice: when the menu is filled and again before the program is
// applied, since the entry may have changed in between.
bool isGuitarProgram (const CPKLibData* node)
{
    const auto* e = node != nullptr ? node->getXml() : nullptr;
    if (e == nullptr)
        return false;
    const auto type = e->getStringAttribute ("Type");
    return type == "Effect" || type == "EffectEx";
}

bool hasTag (const CPKLibData* node, const char* tag)
{
    const auto* e = node != nullptr ? node->getXml() : nullptr;
    return e != nullptr && e->hasTagName (tag);
}

juce::String displayTextOf (const CPKLibData* node) { return getLocalizedAttribute (node->getXml(), "LocalizedKey", "Name"); }

juce::Font nameFont (bool italic)
{
    juce::Font f = CPKFontManager::instance() != nullptr ? CPKFontManager::instance()->getFont (14)
                                                         : juce::Font (26.0f, juce::Font::bold);
    // setStyleFlags replaces the whole set of flags, so bold has to be given again beside italic.
    f.setStyleFlags (italic ? (juce::Font::bold | juce::Font::italic) : juce::Font::bold);
    return f;
}
} // namespace

const CPKFXGuitarProgramSelector::MenuEntry* CPKFXGuitarProgramSelector::MenuTable::find (int itemId) const
{
    // Item 100003 is entry 2. A menu closed without a choice returns 0, which gives -100001 and so
    // null.
    const long index = static_cast<long> (itemId) - firstProgramItemId;
    if (index < 0 || index >= static_cast<long> (entries.size()))
        return nullptr;
    return &entries[static_cast<size_t> (index)];
}

CPKFXGuitarProgramSelector::CPKFXGuitarProgramSelector() : juce::Component ("GuitarProgramSelector")
{
    resource = CMBXResource::instance();
    effectManager = CPKEffectManager::instance();
    libraryManager = CPKLibraryManager::instance();

    buttonFlash = std::make_unique<CPKTextButton> ("ButtonFlash", juce::String());
    addAndMakeVisible (*buttonFlash);
    buttonFlash->setButtonText ({});
    buttonFlash->setConnectedEdges (juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight
                                    | juce::Button::ConnectedOnTop | juce::Button::ConnectedOnBottom);
    buttonFlash->setColour (juce::TextButton::buttonColourId, juce::Colour (0x97C59B0Au));
    buttonFlash->setColour (juce::TextButton::buttonOnColourId, juce::Colour (0x00000000u));
    buttonFlash->setColour (juce::TextButton::textColourOffId, juce::Colour (0x00000000u));

    auto* fonts = CPKFontManager::instance();
    labelGuitarProgram = std::make_unique<CPKLabel> ("LabelGuitarProgram", "Guitar Program");
    addAndMakeVisible (*labelGuitarProgram);
    labelGuitarProgram->setFont (nameFont (false).withHeight (25.0f));
    labelGuitarProgram->setJustificationType (juce::Justification::centredLeft);
    labelGuitarProgram->setEditable (false, false, false);
    labelGuitarProgram->setColour (juce::Label::textColourId, juce::Colour (nameColour));

    labelHint = std::make_unique<CPKLabel> ("LabelHint", "comparing...");
    addAndMakeVisible (*labelHint);
    juce::Font hintFont = fonts != nullptr ? fonts->getFont (22) : juce::Font (11.0f);
    hintFont.setStyleFlags (juce::Font::italic);
    labelHint->setFont (hintFont);
    labelHint->setJustificationType (juce::Justification::centredRight);
    labelHint->setEditable (false, false, false);
    labelHint->setColour (juce::Label::textColourId, juce::Colour (nameColour));

    flashLookAndFeel = std::make_unique<juce::LookAndFeel_V4>();
    // The button uses this look without owning it, which is why the destructor detaches it and
    // deletes the button before the look goes.
    buttonFlash->setLookAndFeel (flashLookAndFeel.get());

    // The label covers most of the field and would take the clicks itself; as its mouse listener
    // the selector gets them in mouseDown.
    labelGuitarProgram->addMouseListener (this, false);
    buttonFlash->setVisible (false);
    labelHint->setVisible (false);
    // The flash and the status text lie over the name; clicks go through them to the selector.
    buttonFlash->setInterceptsMouseClicks (false, false);
    labelHint->setInterceptsMouseClicks (false, false);

    for (juce::Component* c : { static_cast<juce::Component*> (this), static_cast<juce::Component*> (buttonFlash.get()),
                                static_cast<juce::Component*> (labelGuitarProgram.get()),
                                static_cast<juce::Component*> (labelHint.get()) })
        setComponentWantsFocus (c, false);

    // This runs resized, which places the children and reads the program name, so the children
    // must exist by now. The engine's notices are joined last, when the selector can handle them.
    setSize (325, 35);

    if (effectManager != nullptr)
        effectManager->addListener (this);
}

CPKFXGuitarProgramSelector::~CPKFXGuitarProgramSelector()
{
    // Leaving the engine comes first so that no new messages are queued; JUCE's MessageListener
    // drops one already waiting once the selector is gone.
    if (effectManager != nullptr)
        effectManager->removeListener (this);
    labelGuitarProgram->removeMouseListener (this);
    buttonFlash->setLookAndFeel (nullptr);
    buttonFlash.reset();
    labelGuitarProgram.reset();
    labelHint.reset();
    flashLookAndFeel.reset();
}

void CPKFXGuitarProgramSelector::setHintText (const juce::String& text)
{
    hintText = text;
    labelGuitarProgram->setHintText (text);
}

void CPKFXGuitarProgramSelector::setTooltipOffset (int dx, int dy)
{
    CPKTooltipCustomizer::setTooltipOffset (dx, dy);
    if (labelGuitarProgram != nullptr)
        labelGuitarProgram->setTooltipOffset (dx + getX() - labelGuitarProgram->getX(), dy + getY() - labelGuitarProgram->getY());
}

void CPKFXGuitarProgramSelector::resized()
{
    const int textOffset = CPKGuiManager::instance() != nullptr ? CPKGuiManager::instance()->adjustTextOffset (-2) : -2;
    buttonFlash->setBounds (0, 0, proportionOfWidth (1.0f), proportionOfHeight (1.0f));
    labelGuitarProgram->setBounds (8, 3 + textOffset, proportionOfWidth (0.9754f), proportionOfHeight (1.0f));
    // At the default size of 325 by 35 the status text is 96 wide and starts at x 224, which
    // leaves 5 pixels free on the right; it is 11 high from y 22, so it ends 2 above the bottom
    // edge.
    const int hintWidth = proportionOfWidth (0.2954f);
    labelHint->setBounds (getWidth() - hintWidth - 5, 22, hintWidth, proportionOfHeight (0.3143f));
    updateProgramName();
}

void CPKFXGuitarProgramSelector::updateProgramName()
{
    if (effectManager == nullptr)
        return;
    // Held, so that an apply on a marker's thread cannot free the program while it is read.
    auto program = effectManager->holdCurrentGuitarProgram();
    juce::String name;
    bool italic = false;
    if (program != nullptr)
    {
        {
            // A changer thread flips these flags under the engine lock.
            CMBXScopedLock guard (effectManager->getEngineLock());
            italic = program->isEdited || program->isSaved;
        }
        const auto* e = program->getXml();
        name = getLocalizedAttribute (e, "LocalizedKey", "Name");
        if (name.isEmpty() && e != nullptr)
            name = e->getStringAttribute ("Name");
    }
    labelGuitarProgram->setFont (nameFont (italic));
    labelGuitarProgram->setText (name, false);
}

void CPKFXGuitarProgramSelector::setNameFace (bool italic) { labelGuitarProgram->setFont (nameFont (italic)); }

//==================================================================================================
// Notices and messages

int CPKFXGuitarProgramSelector::pendingSlot (int code) noexcept
{
    // Slots 0 to 4 belong to the five program notices, and programInfoChangedMessage falls to slot
    // 5, the last of the six in pending. Codes that share a slot would swallow each other in post,
    // so a new kind needs its own slot and a longer array.
    switch (code)
    {
        case programAppliedMessage: return 0;
        case compareStartedMessage: return 1;
        case compareEndedMessage: return 2;
        case programEditedMessage: return 3;
        case programUneditedMessage: return 4;
        default: return 5;
    }
}

void CPKFXGuitarProgramSelector::post (int code, bool carriesSuppression)
{
    // exchange sets the flag and returns its old value in one step, so of two threads arriving
    // together only one posts.
    if (pending[pendingSlot (code)].exchange (true))
        return;
    // The suppression setting is taken when the notice comes, not when it is shown. While a
    // message waits, later notices of its kind are dropped, and the setting read for the first one
    // counts.
    postMessage (new CPKPostedMessage (code, carriesSuppression && statusTextSuppressed.load() ? 1 : 0));
}

void CPKFXGuitarProgramSelector::guitarProgramChanged (CPKEffectManager*) { post (programAppliedMessage, true); }
void CPKFXGuitarProgramSelector::guitarProgramCompareOn (CPKEffectManager*) { post (compareStartedMessage, true); }
void CPKFXGuitarProgramSelector::guitarProgramCompareOff (CPKEffectManager*) { post (compareEndedMessage, true); }
void CPKFXGuitarProgramSelector::guitarProgramEdited (CPKEffectManager*) { post (programEditedMessage, true); }
void CPKFXGuitarProgramSelector::guitarProgramUnedited (CPKEffectManager*) { post (programUneditedMessage, true); }
void CPKFXGuitarProgramSelector::programInfoChanged (CPKEffectManager*) { post (programInfoChangedMessage, false); }

void CPKFXGuitarProgramSelector::flash()
{
    ++flashCount;
    CPKFade::flash (*buttonFlash, flashFadeMs);
}

void CPKFXGuitarProgramSelector::showStatusText (const juce::String& text)
{
    lastStatusText = text;
    labelHint->setText (text, false);
    CPKFade::flash (*labelHint, statusFadeMs);
}

void CPKFXGuitarProgramSelector::handleMessage (const juce::Message& message)
{
    auto* m = dynamic_cast<const CPKPostedMessage*> (&message);
    if (m == nullptr)
        return;
    // Cleared first: a notice that arrives while this one is shown posts again.
    pending[pendingSlot (m->id)].store (false);
    const bool suppressed = m->a != 0;
    switch (m->id)
    {
        case programAppliedMessage:
            updateProgramName();
            if (suppressed)
                return;
            // A flash or status text that is still visible is left alone, so a quick run of
            // program changes does not keep starting it again.
            if (! buttonFlash->isVisible())
                flash();
            if (labelHint->isVisible())
                return;
            showStatusText (effectManager != nullptr && effectManager->isCurrentGuitarProgramOnline() ? "Preview..." : "Loading...");
            return;
        case compareStartedMessage:
            updateProgramName();
            if (! suppressed)
                showStatusText ("Comparing...");
            // The face is set after updateProgramName, which picks one from the program's flags
            // and would otherwise override it. A compared program is thus upright even when it is
            // flagged as edited, and the end of the compare makes it italic whatever the flags
            // say.
            setNameFace (false);
            return;
        case compareEndedMessage:
            updateProgramName();
            setNameFace (true);
            return;
        case programEditedMessage:
            updateProgramName();
            if (! suppressed)
                showStatusText ("Editing...");
            setNameFace (true);
            return;
        case programUneditedMessage:
            updateProgramName();
            setNameFace (false);
            return;
        case programInfoChangedMessage:
            updateProgramName();
            return;
        default:
            return;
    }
}

// Runs directly and not from a queued message, so no pending flag is involved. The name text stays
// as it is, and the upright face lasts until the face is next set, for instance by
// updateProgramName.
void CPKFXGuitarProgramSelector::showSaving()
{
    flash();
    showStatusText ("Saving...");
    setNameFace (false);
}

//==================================================================================================
// The program menu

void CPKFXGuitarProgramSelector::addLibraryToProgramMenu (juce::PopupMenu& parent, CPKLibData* library, MenuTable& table,
                                                          const juce::Uuid& currentId, int& nextItemId)
{
    juce::PopupMenu sub;
    for (auto* entry : library->children)
    {
        // The filter comes before an ID is taken, so item IDs and table entries stay in step: a
        // program, some other entry and a program, starting at 100001, become items 100001 and
        // 100002 with entries 0 and 1, and 100003 is next.
        if (! isGuitarProgram (entry))
            continue;
        sub.addItem (nextItemId++, displayTextOf (entry), true, entry->id == currentId);
        table.entries.push_back ({ library->id, entry->id });
    }
    if (sub.getNumItems() > 0)
        parent.addSubMenu (displayTextOf (library), sub, true);
}

// Handles one level and reaches the next through addFolderToProgramMenu, which calls back here, so
// nested folders become nested submenus. The library step advances nextItemId by reference, while
// the folder step returns it; without that assignment IDs would repeat. The nodes are raw pointers
// into the tree, so the tree lock has to be held throughout, as buildProgramMenu does.
int CPKFXGuitarProgramSelector::addChildrenToProgramMenu (juce::PopupMenu& menu, CPKLibData* node, MenuTable& table,
                                                          const juce::Uuid& currentId, int nextItemId)
{
    // Folders and libraries in the order of the tree; anything else is passed over.
    for (auto* child : node->children)
    {
        if (hasTag (child, "Folder"))
            nextItemId = addFolderToProgramMenu (menu, child, table, currentId, nextItemId);
        else if (hasTag (child, "Library"))
            addLibraryToProgramMenu (menu, child, table, currentId, nextItemId);
    }
    return nextItemId;
}

int CPKFXGuitarProgramSelector::addFolderToProgramMenu (juce::PopupMenu& parent, CPKLibData* folder, MenuTable& table,
                                                        juce::Uuid currentId, int nextItemId)
{
    juce::PopupMenu sub;
    nextItemId = addChildrenToProgramMenu (sub, folder, table, currentId, nextItemId);
    if (sub.getNumItems() > 0)
        parent.addSubMenu (displayTextOf (folder), sub, true);
    return nextItemId;
}

int CPKFXGuitarProgramSelector::buildProgramMenu (juce::PopupMenu& menu, MenuTable& table)
{
    juce::Uuid currentId = juce::Uuid::null();
    // Only the ID is copied, to tick the current program in the menu; the hold on the program ends
    // before the tree lock is taken.
    if (effectManager != nullptr)
        if (auto program = effectManager->holdCurrentGuitarProgram())
            currentId = program->id;

    int nextItemId = firstProgramItemId;
    if (libraryManager == nullptr)
        return nextItemId;
    // Held until the return, so it is free again before mouseDown opens the menu, and other
    // threads can change the tree meanwhile.
    CMBXScopedLock guard (libraryManager->getTreeLock());
    auto* myLibrary = libraryManager->findFolder (juce::Uuid (CPKLibraryManager::myLibraryFolderId), nullptr, true);
    if (myLibrary == nullptr)
        return nextItemId;
    menu.addSectionHeader (resource != nullptr ? resource->getString ("LibraryTreeItem_MyLibrary") : juce::String());
    return addChildrenToProgramMenu (menu, myLibrary, table, currentId, nextItemId);
}

bool CPKFXGuitarProgramSelector::applyChosenProgram (const MenuTable& table, int itemId)
{
    const auto* chosen = table.find (itemId);
    if (chosen == nullptr || libraryManager == nullptr || effectManager == nullptr)
        return false;

    CPKLibData* entry = nullptr;
    {
        // Found again by its IDs under the tree lock and held, so that it outlives a removal that
        // happens while it is applied.
        CMBXScopedLock guard (libraryManager->getTreeLock());
        if (auto* library = libraryManager->findLibrary (chosen->libraryId, nullptr, true))
            for (auto* child : library->children)
                if (child->id == chosen->entryId)
                {
                    entry = child;
                    entry->retain();
                    break;
                }
    }
    if (entry == nullptr)
        return false;

    bool applied = false;
    if (isGuitarProgram (entry))
    {
        // The tree lock is not held during the apply; the retain above keeps the entry. A result
        // of true means that the program was handed to the engine.
        effectManager->applyGuitarProgram (entry, true);
        applied = true;
    }
    else
    {
        showIncompatibleProgramAlert();
    }
    // Each path that retained the entry must come through here; a return added above would leave
    // it held. Like the retain, the release is done under the tree lock.
    CMBXScopedLock guard (libraryManager->getTreeLock());
    entry->release();
    return applied;
}

void CPKFXGuitarProgramSelector::mouseDown (const juce::MouseEvent&)
{
    juce::PopupMenu menu;
    MenuTable table;
    buildProgramMenu (menu, table);
    // showAt waits for the choice, so the table can live on the stack until applyChosenProgram has
    // used it. The tree lock is not held during the wait.
    const int result = menu.showAt (this, 0, 0, 0, 0);
    applyChosenProgram (table, result);
}
