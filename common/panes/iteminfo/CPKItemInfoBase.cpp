/*
 * Keeps a page's counted hold on its item and carries values between the item's XML attributes and
 * the page's controls. Showing runs from getSongInfoSource, which picks the item or the loaded
 * song, through showSongInfo to the per-attribute helpers, which set the controls without
 * notifying listeners. Storing runs the other way and writes to the page's own item, not to the
 * song lent for display. The store helpers report whether an attribute changed, so a caller can
 * tell whether there is an edit to commit. Controls that a page leaves null are skipped in both
 * directions.
 */
#include "common/panes/iteminfo/CPKItemInfoBase.h"

#include "common/engine/CPKEffectManager.h"
#include "common/library/CPKLibData.h"
#include "common/library/CPKLibraryManager.h"
#include "common/panes/iteminfo/CPKGetInfoPane.h"
#include "common/panes/iteminfo/CPKItemInfoSupport.h"
#include "common/player/CPKAudioPlayerManager.h"

CPKItemInfoBase::CPKItemInfoBase (CPKLibData* it, int current, int m)
    : effectManager (CPKEffectManager::instance()),
      libraryManager (CPKLibraryManager::instance()),
      item (it),
      isCurrentProgram (current),
      mode (m)
{
    iteminfo::retainNode (item);
}

CPKItemInfoBase::~CPKItemInfoBase() { iteminfo::releaseNode (item); }

void CPKItemInfoBase::setItem (CPKLibData* newItem)
{
    if (newItem == item)
        return;
    // The new item is retained and stored before the old one is released: that release may delete
    // the old node, and by then this page no longer points to it.
    iteminfo::retainNode (newItem);
    auto* old = item;
    item = newItem;
    iteminfo::releaseNode (old);
}

void CPKItemInfoBase::confirmFromEditor (juce::Component& page)
{
    if (auto* pane = page.findParentComponentOfClass<CPKGetInfoPane>())
    {
        pane->confirm();
        return;
    }
    // An online item skips the write, but the dialog still closes.
    if (! iteminfo::isOnlineItem (item))
        applyChanges();
    iteminfo::closeDialog (page, 0);
}

juce::Uuid CPKItemInfoBase::loadedSongMasterId()
{
    // The player's master ID is only meaningful while a song is loaded.
    auto* player = CPKAudioPlayerManager::instance();
    if (player == nullptr || player->hasNoSong())
        return juce::Uuid::null();
    return player->getCurrentSongOriginalId();
}

//==================================================================================================
CPKLibData* ItemDataDisplayBase::getSongInfoSource()
{
    // In Get Info the item is its own source. In mode 1 or 2 a program with Album "Live" is too,
    // while one with all four tags empty takes the loaded song, looked up by its master ID. A null
    // from that lookup is passed on: the show helpers then blank the song fields, and the name
    // still comes from the item.
    if (mode == 0 || ! hasNoSongInfo())
        return item;
    const auto songId = loadedSongMasterId();
    if (songId.isNull())
        return item;
    return libraryManager != nullptr ? libraryManager->findItem (songId, "Music", nullptr, true) : nullptr;
}

bool ItemDataDisplayBase::hasNoSongInfo() const
{
    // These four tags alone decide. A program with just Year "1999" counts as having no song info,
    // so saving it as new with a song loaded shows the song's year instead.
    for (const char* name : { "Artist", "Guitarist", "Album", "Composer" })
        if (iteminfo::attributeOf (item, name).isNotEmpty())
            return false;
    return true;
}

void ItemDataDisplayBase::showAttribute (juce::TextEditor* editor, const juce::String& attribute, CPKLibData* source)
{
    // A null source or a missing attribute empties the editor, so text of an item shown earlier
    // does not linger.
    if (editor != nullptr)
        editor->setText (iteminfo::attributeOf (source, attribute), false);
}

void ItemDataDisplayBase::showBoolAttribute (juce::ToggleButton* toggle, const juce::String& attribute, CPKLibData* source)
{
    const auto* e = source != nullptr ? source->getXml() : nullptr;
    if (toggle != nullptr)
        toggle->setToggleState (e != nullptr && e->getBoolAttribute (attribute), juce::dontSendNotification);
}

bool ItemDataDisplayBase::storeAttribute (juce::TextEditor* editor, const juce::String& attribute)
{
    auto* e = item != nullptr ? item->getXml() : nullptr;
    if (e == nullptr || editor == nullptr)
        return false;
    const auto value = editor->getText();
    // A missing attribute reads as empty, so an empty editor neither creates it nor counts as a
    // change. Clearing a field that held "Rock" stores an empty string and returns true.
    if (value == e->getStringAttribute (attribute))
        return false;
    e->setAttribute (attribute, value);
    return true;
}

bool ItemDataDisplayBase::storeBoolAttribute (juce::ToggleButton* toggle, const juce::String& attribute)
{
    auto* e = item != nullptr ? item->getXml() : nullptr;
    if (e == nullptr || toggle == nullptr)
        return false;
    const bool on = toggle->getToggleState();
    // An absent attribute equals off, so a toggle left off adds nothing to the element.
    if (on == e->getBoolAttribute (attribute))
        return false;
    e->setAttribute (attribute, on ? 1 : 0);
    return true;
}

void ItemDataDisplayBase::showSongInfo (CPKLibData* source)
{
    showAttribute (tags.name, "Name", item);
    // A program keeps its song's title in "SongName", because its own "Name" is the program's; a
    // lent song has the title in "Name".
    if (tags.song != nullptr)
        showAttribute (tags.song, source == item ? "SongName" : "Name", source);
    showAttribute (tags.artist, "Artist", source);
    showAttribute (tags.guitarist, "Guitarist", source);
    showAttribute (tags.year, "Year", source);
    showAttribute (tags.track, "TrackNumber", source);
    showAttribute (tags.totalTracks, "TotalTracks", source);
    showAttribute (tags.album, "Album", source);
    showAttribute (tags.disc, "DiscNumber", source);
    showAttribute (tags.totalDiscs, "TotalDiscs", source);
    showAttribute (tags.bpm, "BPM", source);
    showAttribute (tags.composer, "Composer", source);
    showAttribute (tags.comment, "Comment", source);
    showAttribute (tags.genre, "Genre", source);
}

void ItemDataDisplayBase::showCompilation (CPKLibData* source) { showBoolAttribute (tags.compilation, "Compilation", source); }

bool ItemDataDisplayBase::storeSongTags()
{
    // Must come before the stores: a typed 0 then reaches the item as an empty string instead of
    // "0".
    for (auto* editor : { tags.track, tags.totalTracks, tags.disc, tags.totalDiscs })
        clearLoneZero (editor);
    bool changed = tags.name != nullptr && tags.name->getText().isNotEmpty() && storeAttribute (tags.name, "Name");
    if (tags.song != nullptr)
        changed |= storeAttribute (tags.song, "SongName");
    // The |= evaluates its right side whatever came before, so each store runs. A chain of ||
    // would stop writing at the first changed tag.
    changed |= storeAttribute (tags.artist, "Artist");
    changed |= storeAttribute (tags.guitarist, "Guitarist");
    changed |= storeAttribute (tags.year, "Year");
    changed |= storeAttribute (tags.album, "Album");
    changed |= storeAttribute (tags.bpm, "BPM");
    changed |= storeAttribute (tags.composer, "Composer");
    changed |= storeAttribute (tags.comment, "Comment");
    changed |= storeAttribute (tags.genre, "Genre");
    changed |= storeBoolAttribute (tags.compilation, "Compilation");
    changed |= storeAttribute (tags.track, "TrackNumber");
    changed |= storeAttribute (tags.totalTracks, "TotalTracks");
    changed |= storeAttribute (tags.disc, "DiscNumber");
    changed |= storeAttribute (tags.totalDiscs, "TotalDiscs");
    return changed;
}

void ItemDataDisplayBase::clearLoneZero (juce::TextEditor* editor)
{
    if (editor != nullptr && editor->getText() == "0")
        editor->setText ({}, false);
}

void ItemDataDisplayBase::commitLibraryEdit()
{
    auto* e = item != nullptr ? item->getXml() : nullptr;
    if (e == nullptr)
        return;
    // The author goes in first, so the element is already complete when the library is told of the
    // change.
    iteminfo::writeAuthor (*e);
    if (libraryManager != nullptr)
        libraryManager->markItemModified (item, true);
}
