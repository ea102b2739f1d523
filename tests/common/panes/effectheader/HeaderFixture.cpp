/*
 * Builds a small guitar program library on disk, starts the GUI and managers over it, and gives
 * tests helpers to drive the header. SetUp writes the library XML, lets the library manager load
 * it, connects that manager to the effect engine and applies a first program. The helpers then
 * look entries up by ID in the library and pass them to the engine, so library, engine and header
 * work on the same items. TearDown undoes this with the header first, since it works with the
 * managers. A separate timer answers modal boxes from inside their own loops.
 */
#include "HeaderFixture.h"

#include "common/effecttables/CPKEffectManagerTables.h"

using namespace headerfixture;

namespace
{
// A stored guitar program: the first preset with its own ID, name and key.
juce::XmlElement* programElement (const juce::XmlElement& preset, const char* id, const char* name, const char* key)
{
    // Copying the whole preset keeps its sound settings and any attribute not overwritten below;
    // with a null key, that includes a LocalizedKey the preset may carry.
    auto* e = new juce::XmlElement (preset);
    e->setAttribute ("ID", id);
    e->setAttribute ("OriginalID", id);
    e->setAttribute ("Name", name);
    e->setAttribute ("Author", "");
    if (key != nullptr)
        e->setAttribute ("LocalizedKey", key);
    return e;
}

// A library entry that points at a master item: it has an ID of its own, and OriginalID names the
// master. That lets program1 stand in Set A and Set B as two distinct entries.
juce::XmlElement* reference (const char* id, const char* master)
{
    auto* e = new juce::XmlElement ("Item");
    e->setAttribute ("ID", id);
    e->setAttribute ("OriginalID", master);
    return e;
}

juce::XmlElement* listNode (const char* tag, const char* id, const char* name)
{
    auto* e = new juce::XmlElement (tag);
    e->setAttribute ("ID", id);
    e->setAttribute ("OriginalID", id);
    e->setAttribute ("Name", name);
    e->setAttribute ("Place", "Local");
    return e;
}

// Depth-first search that tests the root itself before its children. The result still belongs to
// the tree, so callers may add children to it but must not delete it.
juce::XmlElement* findById (juce::XmlElement& root, const juce::String& id)
{
    if (root.getStringAttribute ("ID") == id)
        return &root;
    for (auto* child : root.getChildIterator())
        if (auto* found = findById (*child, id))
            return found;
    return nullptr;
}

void writeLibraryFile (const juce::File& file)
{
    auto document = CPKLibraryManager::loadLibraryTemplate();
    ASSERT_NE (document, nullptr);
    const auto presets = juce::parseXML (juce::File (juce::String ((plektra::test::sourceDir() / "resources/xml/PresetGuitarPrograms.xml").string())));
    ASSERT_NE (presets, nullptr);
    const juce::XmlElement* preset = presets->getChildByName ("Release")->getChildByName ("Item");
    ASSERT_NE (preset, nullptr);

    auto* effects = findById (*document, CPKLibraryManager::allEffectProgramsId);
    auto* music = findById (*document, CPKLibraryManager::allMusicId);
    auto* myLibrary = findById (*document, CPKLibraryManager::myLibraryFolderId);
    ASSERT_TRUE (effects != nullptr && music != nullptr && myLibrary != nullptr);

    // addChildElement takes ownership of each new element, so nothing here is deleted by hand; the
    // document frees the whole tree.
    effects->addChildElement (programElement (*preset, program1, "First Program", nullptr));
    effects->addChildElement (programElement (*preset, program2, "Second Program", nullptr));
    effects->addChildElement (programElement (*preset, keyless, "Keyless Program", "No_Text_For_This_Key"));
    effects->addChildElement (programElement (*preset, translated, "Untranslated Name", "LibraryTreeItem_AllMusic"));
    auto* songItem = new juce::XmlElement ("Item");
    songItem->setAttribute ("Type", "Music");
    songItem->setAttribute ("ID", song);
    songItem->setAttribute ("OriginalID", song);
    songItem->setAttribute ("Name", "A Song");
    music->addChildElement (songItem);

    auto* rock = listNode ("Folder", "c2000000000000000000000000000001", "Rock");
    auto* deep = listNode ("Folder", "c2000000000000000000000000000002", "Deep");
    auto* a = listNode ("Library", setA, "Set A");
    a->addChildElement (reference (setAProgram1, program1));
    // The song stands between the two programs, so they are not neighbours in Set A: stepping from
    // one to the other has to pass an entry that is no program.
    a->addChildElement (reference ("d1000000000000000000000000000003", song));
    a->addChildElement (reference (setAProgram2, program2));
    // Set A ends up two folders down: My Library, Rock, Deep, Set A.
    deep->addChildElement (a);
    rock->addChildElement (deep);
    rock->addChildElement (listNode ("Library", "c1000000000000000000000000000002", "Empty"));
    myLibrary->addChildElement (rock);

    auto* songs = listNode ("Library", "c1000000000000000000000000000003", "Songs");
    songs->addChildElement (reference ("d1000000000000000000000000000021", song));
    myLibrary->addChildElement (songs);

    auto* b = listNode ("Library", setB, "Set B");
    b->addChildElement (reference (setBProgram1, program1));
    b->addChildElement (reference (setBKeyless, keyless));
    b->addChildElement (reference (setBTranslated, translated));
    myLibrary->addChildElement (b);

    auto* nothing = listNode ("Folder", "c2000000000000000000000000000003", "Only Songs");
    auto* rhythm = listNode ("Library", "c1000000000000000000000000000005", "Rhythm");
    rhythm->addChildElement (reference ("d1000000000000000000000000000031", song));
    nothing->addChildElement (rhythm);
    myLibrary->addChildElement (nothing);

    file.getParentDirectory().createDirectory();
    ASSERT_TRUE (document->writeTo (file));
}
} // namespace

void HeaderFixture::SetUp()
{
    GuiShellFixture::SetUp();
    CPKPreferences::instance()->setIntValue ("Confirmation", "Settings", "GuitarProgramOverwriteWarning", 0);
    CPKImageManager::getInstance();
    CPKFontManager::getInstance();
    CPKAccountValidator::getInstance();
    CPKKeyEventHandler::getInstance();
    CPKAuditionManager::getInstance();
    CPKSnapshotManager::getInstance();
    guiManager = startGui();
    engine = CPKEffectManager::instance();
    library = CPKLibraryManager::getInstance();
    // The path comes from the library manager, so that must exist first, and the file must be in
    // place before initialise() loads it.
    writeLibraryFile (library->getLibraryFilePath (false));
    library->initialise();
    engine->dataProvider = library;
    // Applies the reference in Set A, not the master, so each test starts from program1 as an
    // entry of that library.
    applyEntry (headerfixture::setAProgram1);
}

void HeaderFixture::TearDown()
{
    header.reset();
    // The engine is still null if SetUp ended before fetching it.
    if (engine != nullptr)
    {
        engine->setGuitarProgramList (nullptr, false);
        // The engine holds a plain pointer to the library manager, so it is cleared before that
        // manager is released below.
        engine->dataProvider = nullptr;
    }
    // The hooks are static and would otherwise carry over into the next test.
    CPKFXHeaderPane::hooks() = {};
    CPKSnapshotManager::releaseInstance();
    CPKAuditionManager::releaseInstance();
    CPKKeyEventHandler::releaseInstance();
    CPKAccountValidator::releaseInstance();
    CPKLibraryManager::releaseInstance();
    CPKFontManager::releaseInstance();
    CPKImageManager::releaseInstance();
    GuiShellFixture::TearDown();
}

void HeaderFixture::makeHeader()
{
    header = std::make_unique<CPKFXHeaderPane>();
    pump();
}

void HeaderFixture::applyEntry (const char* id)
{
    // Takes the ID of a reference or a master; an unknown ID fails the test here, before the
    // engine is handed a null entry.
    CPKLibData* entry = library->findItem (juce::Uuid (id), {}, nullptr, true);
    ASSERT_NE (entry, nullptr) << id;
    ASSERT_TRUE (engine->applyGuitarProgram (entry, true));
}

void HeaderFixture::editLevel (double value)
{
    engine->setParameterValue (CPKEffectTables::kindProgramLevel, 0, value, -1, true);
}

double HeaderFixture::level() const { return program()->currentState.programLevel; }

juce::XmlElement* HeaderFixture::masterElement (const char* id) const
{
    // Null when the library has no such item; otherwise the element stays the item's own and must
    // not be deleted.
    auto* item = library->findItem (juce::Uuid (id), {}, nullptr, true);
    return item != nullptr ? item->getXml() : nullptr;
}

juce::File HeaderFixture::saveLibrary (const juce::String& name) const
{
    const juce::File file (juce::String ((plektra::test::freshDir ("library") / name.toStdString()).string()));
    // EXPECT rather than ASSERT, as this method returns a value; the file is returned even when
    // saving failed.
    EXPECT_TRUE (library->saveToFile (file));
    return file;
}

std::unique_ptr<juce::Timer> answerNextModal (std::function<void (juce::Component& modal)> answer, const juce::String& name)
{
    struct Answerer : juce::Timer
    {
        std::function<void (juce::Component&)> fn;
        juce::String name;
        void timerCallback() override
        {
            // An empty name accepts whichever component is modal. Otherwise a box of another name
            // is passed over and the timer looks again 10 ms later.
            if (auto* modal = juce::Component::getCurrentlyModalComponent(); modal != nullptr && (name.isEmpty() || modal->getName() == name))
            {
                // Stopped before the answer runs, because the answer may open a modal loop of its
                // own, where another tick would call the emptied function. Moving it to a local
                // also keeps it alive if the answer destroys this timer.
                stopTimer();
                auto run = std::move (fn);
                run (*modal);
            }
        }
    };
    // The caller owns the timer: destroying it ends the watch, so it must be kept until the box
    // has been answered.
    auto a = std::make_unique<Answerer>();
    a->fn = std::move (answer);
    a->name = name;
    a->startTimer (10);
    return a;
}
