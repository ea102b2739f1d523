#include "common/panes/sieve/CPKSieveProgramSelector.h"
#include "common/widgets/CPKFade.h"

#include "common/app/CPKLocalization.h"
#include "common/engine/CPKEffectManager.h"
#include "common/gui/CPKGuiManager.h"
#include "common/gui/CPKPostedMessage.h"
#include "common/library/CPKItemData.h"
#include "common/library/CPKLibraryManager.h"
#include "common/library/CPKListData.h"
#include "common/library/CPKSieveData.h"
#include "common/widgets/CPKFontManager.h"
#include "common/widgets/CPKLabel.h"
#include "common/widgets/CPKTextButton.h"
#include "marlow_juce/common/CMBXResource.h"

namespace
{
constexpr juce::uint32 nameColour = 0xFFE62920u;

bool isSieveType (const juce::String& type) { return type == "Sieve" || type == "Sieve_200"; }

juce::String typeOf (const CPKLibData* node)
{
    const auto* e = node != nullptr ? node->getXml() : nullptr;
    return e != nullptr ? e->getStringAttribute ("Type") : juce::String();
}

juce::Font programFont (int styleFlags)
{
    auto* fonts = CPKFontManager::instance();
    auto f = fonts != nullptr ? fonts->getFont (15) : juce::Font (17.0f, juce::Font::bold);
    f.setStyleFlags (styleFlags);
    return f;
}
} // namespace

CPKSieveProgramSelector::CPKSieveProgramSelector()
{
    setName ("GuitarProgramSelector");
    resource = CMBXResource::instance();
    effectManager = CPKEffectManager::instance();
    libraryManager = CPKLibraryManager::instance();

    flashLookAndFeel = std::make_unique<juce::LookAndFeel_V4>();
    flashButton = std::make_unique<CPKTextButton> ("ButtonFlash", juce::String());
    flashButton->setColour (juce::TextButton::buttonColourId, juce::Colour (0x97C59B0Au));
    flashButton->setColour (juce::TextButton::buttonOnColourId, juce::Colour (0x00000000u));
    flashButton->setColour (juce::TextButton::textColourOffId, juce::Colour (0x00000000u));
    flashButton->setColour (juce::TextButton::textColourOnId, juce::Colour (0x00000000u));
    flashButton->setConnectedEdges (15);
    flashButton->setLookAndFeel (flashLookAndFeel.get());
    flashButton->setInterceptsMouseClicks (false, false);
    addChildComponent (*flashButton);

    programLabel = std::make_unique<CPKLabel> ("LabelGuitarProgram", "Sieve");
    programLabel->setFont (programFont (juce::Font::bold));
    programLabel->setJustificationType (juce::Justification::centredLeft);
    programLabel->setColour (juce::Label::textColourId, juce::Colour (nameColour));
    programLabel->setEditable (false, false, false);
    addAndMakeVisible (*programLabel);

    statusLabel = std::make_unique<CPKLabel> ("LabelHint", "comparing...");
    auto* fonts = CPKFontManager::instance();
    statusLabel->setFont ((fonts != nullptr ? fonts->getDefaultFont (11.0f) : juce::Font (11.0f)).italicised());
    statusLabel->setJustificationType (juce::Justification::centredRight);
    statusLabel->setColour (juce::Label::textColourId, juce::Colour (nameColour));
    statusLabel->setEditable (false, false, false);
    statusLabel->setInterceptsMouseClicks (false, false);
    addChildComponent (*statusLabel);

    programLabel->addMouseListener (this, false);
    for (juce::Component* c : { (juce::Component*) this, (juce::Component*) flashButton.get(), (juce::Component*) programLabel.get(),
                                (juce::Component*) statusLabel.get() })
    {
        c->setWantsKeyboardFocus (false);
        c->setMouseClickGrabsKeyboardFocus (false);
    }

    setSize (325, 35);
    if (effectManager != nullptr)
        effectManager->addListener (this);
}

CPKSieveProgramSelector::~CPKSieveProgramSelector()
{
    if (effectManager != nullptr)
        effectManager->removeListener (this);
    flashButton.reset();
    programLabel.reset();
    statusLabel.reset();
    flashLookAndFeel.reset();
}

void CPKSieveProgramSelector::setHintText (const juce::String& text)
{
    hintText = text;
    if (programLabel != nullptr)
        programLabel->setHintText (text);
}

void CPKSieveProgramSelector::setTooltipOffset (int dx, int dy)
{
    CPKTooltipCustomizer::setTooltipOffset (dx, dy);
    if (programLabel != nullptr)
        programLabel->setTooltipOffset (dx - (programLabel->getX() - getX()), dy - (programLabel->getY() - getY()));
}

void CPKSieveProgramSelector::resized()
{
    const int w = getWidth(), h = getHeight();
    flashButton->setBounds (0, 0, w, h);
    // The status word sits in the strip's right third; while it shows, the name ends before it.
    const int third = w / 3;
    statusLabel->setBounds (w - third, juce::jmax (0, (h - 14) / 2), juce::jmax (0, third - 4), juce::jmin (h, 14));
    placeProgramLabel();
    refreshProgramLabel();
}

void CPKSieveProgramSelector::placeProgramLabel()
{
    const int w = getWidth(), h = getHeight();
    const int p = juce::roundToInt ((float) w * 0.97539997f);
    auto* gui = CPKGuiManager::instance();
    const int offset = gui != nullptr ? gui->adjustTextOffset (-2) : -2;
    const int x = 8 - 5;
    const int right = statusShowing ? statusLabel->getX() - 2 : x + p - 6;
    programLabel->setBounds (x, 3 + offset - 2, juce::jmax (0, right - x), h);
}

void CPKSieveProgramSelector::refreshProgramLabel()
{
    auto program = effectManager != nullptr ? effectManager->holdCurrentSieveProgram() : nullptr;
    juce::String name;
    bool edited = false;
    if (program != nullptr)
    {
        name = getLocalizedAttribute (program->getXml(), "LocalizedKey", "Name");
        edited = program->isChanged;
    }
    setProgramFontStyle (edited ? juce::Font::bold | juce::Font::italic : juce::Font::bold);
    programLabel->setText (name, false);
}

void CPKSieveProgramSelector::setProgramFontStyle (int styleFlags) { programLabel->setFont (programFont (styleFlags)); }

void CPKSieveProgramSelector::showStatus (const juce::String& word)
{
    statusLabel->setText (word, false);
    CPKFade::flash (*statusLabel, 1500);
    statusShowing = true;
    placeProgramLabel();
    const int shown = ++statusCount;
    juce::Timer::callAfterDelay (1500, [safe = juce::Component::SafePointer<CPKSieveProgramSelector> (this), shown] {
        if (safe != nullptr && safe->statusCount == shown)
        {
            safe->statusShowing = false;
            safe->placeProgramLabel();
        }
    });
}

//==================================================================================================
// The menu

void CPKSieveProgramSelector::mouseDown (const juce::MouseEvent&)
{
    juce::PopupMenu menu;
    MenuEntries entries;
    buildMenu (menu, entries);
    int result = 0;
    if (runMenu)
        result = runMenu (menu);
    else
        result = menu.showMenu (juce::PopupMenu::Options().withTargetComponent (this));
    applyMenuResult (result, entries);
}

void CPKSieveProgramSelector::buildMenu (juce::PopupMenu& menu, MenuEntries& entries)
{
    if (libraryManager == nullptr)
        return;
    auto program = effectManager != nullptr ? effectManager->holdCurrentSieveProgram() : nullptr;
    const juce::Uuid currentId = program != nullptr ? program->id : juce::Uuid::null();
    CMBXScopedLock tree (libraryManager->getTreeLock());
    auto* myLibrary = libraryManager->findFolder (juce::Uuid (CPKLibraryManager::myLibraryFolderId), nullptr, true);
    if (myLibrary == nullptr)
        return;
    menu.addSectionHeader (resource != nullptr ? resource->getString ("LibraryTreeItem_MyLibrary") : juce::String ("My Library"));
    int nextId = firstMenuId;
    addChildrenToMenu (menu, myLibrary, entries, currentId, nextId);
}

void CPKSieveProgramSelector::addChildrenToMenu (juce::PopupMenu& menu, CPKLibData* parent, MenuEntries& entries,
                                                 const juce::Uuid& currentId, int& nextId)
{
    for (auto* child : parent->children)
    {
        auto* list = dynamic_cast<CPKListData*> (child);
        const auto* e = list != nullptr ? list->getXml() : nullptr;
        if (e == nullptr)
            continue;
        if (e->getTagName() == "Folder")
            nextId = addFolderToMenu (menu, list, entries, currentId, nextId);
        else if (e->getTagName() == "Library")
            addLibraryToMenu (menu, list, entries, currentId, nextId);
    }
}

int CPKSieveProgramSelector::addFolderToMenu (juce::PopupMenu& parent, CPKListData* folder, MenuEntries& entries,
                                              const juce::Uuid& currentId, int nextId)
{
    juce::PopupMenu sub;
    addChildrenToMenu (sub, folder, entries, currentId, nextId);
    if (sub.getNumItems() > 0)
        parent.addSubMenu (getLocalizedAttribute (folder->getXml(), "LocalizedKey", "Name"), sub, true);
    return nextId;
}

void CPKSieveProgramSelector::addLibraryToMenu (juce::PopupMenu& parent, CPKListData* library, MenuEntries& entries,
                                                const juce::Uuid& currentId, int& nextId)
{
    juce::PopupMenu sub;
    for (auto* child : library->children)
    {
        auto* item = dynamic_cast<CPKItemData*> (child);
        if (item == nullptr || ! isSieveType (typeOf (item)))
            continue;
        const int id = nextId++;
        sub.addItem (id, getLocalizedAttribute (item->getXml(), "LocalizedKey", "Name"), true, item->id == currentId);
        entries.push_back (item->id);
    }
    if (sub.getNumItems() > 0)
        parent.addSubMenu (getLocalizedAttribute (library->getXml(), "LocalizedKey", "Name"), sub, true);
}

void CPKSieveProgramSelector::applyMenuResult (int result, const MenuEntries& entries)
{
    const int index = result - firstMenuId;
    if (index < 0 || index >= (int) entries.size() || libraryManager == nullptr || effectManager == nullptr)
        return;
    CPKLibData* entry = nullptr;
    {
        CMBXScopedLock tree (libraryManager->getTreeLock());
        entry = libraryManager->findItem (entries[(size_t) index], {}, nullptr, true);
        if (entry == nullptr || ! isSieveType (typeOf (entry)))
            return;
        // Held across the apply: the tree lock is not kept while the engine takes its own.
        entry->retain();
    }
    effectManager->applySieveProgram (entry, true);
    entry->release();
}

//==================================================================================================
// Engine notices

void CPKSieveProgramSelector::sieveProgramChanged (CPKEffectManager*) { postMessage (new CPKPostedMessage (programAppliedMessage)); }
void CPKSieveProgramSelector::sieveProgramEdited (CPKEffectManager*) { postMessage (new CPKPostedMessage (programEditedMessage)); }
void CPKSieveProgramSelector::sieveProgramUnedited (CPKEffectManager*) { postMessage (new CPKPostedMessage (programUneditedMessage)); }
void CPKSieveProgramSelector::programInfoChanged (CPKEffectManager*) { postMessage (new CPKPostedMessage (informationChangedMessage)); }

void CPKSieveProgramSelector::handleMessage (const juce::Message& m)
{
    switch (CPKPostedMessage::idOf (m))
    {
        case programAppliedMessage:
            refreshProgramLabel();
            if (! flashButton->isVisible())
                CPKFade::flash (*flashButton, 250);
            if (statusLabel->isVisible())
                break;
            showStatus (effectManager != nullptr && effectManager->getCurrentSieveProgram() != nullptr
                                && effectManager->isCurrentSieveProgramOnline()
                            ? "Preview..."
                            : "Loading...");
            break;
        case programEditedMessage:
            refreshProgramLabel();
            showStatus ("Editing...");
            setProgramFontStyle (juce::Font::bold | juce::Font::italic);
            break;
        case programUneditedMessage:
            refreshProgramLabel();
            setProgramFontStyle (juce::Font::bold);
            break;
        case informationChangedMessage:
            refreshProgramLabel();
            break;
        default:
            break;
    }
}

void CPKSieveProgramSelector::paint (juce::Graphics& g)
{
    // The name's red reads at 4.5 : 1 only on black (on the panel's grey, 2.8 : 1): it gets a field
    // of its own, as the guitar program's name has in the header.
    if (programLabel != nullptr && programLabel->isVisible())
    {
        g.setColour (juce::Colours::black);
        g.fillRoundedRectangle (programLabel->getBounds().toFloat(), 3.0f);
    }
}
