// Every seed and every input the loading fuzz target ever failed on (fuzz/corpus/library_load,
// fuzz/regressions/library_load) loads, saves, and loads again to the same file, with no node left.

#include "tests/common/library/LibraryManagerTestSupport.h"

#include <gtest/gtest.h>

// Runs each kept .xml input through two managers in turn over one fresh folder. The first loads
// the copied file, saves it and renders its document as text; the second loads what was saved and
// renders it again. The first may fall back to the template, but the second must load normally,
// because it reads a file the manager wrote itself.
TEST (CPKLibraryManagerSeeds, LoadSaveLoadOfEveryKeptInput)
{
    libtest::ResourceScope resources;
    int inputs = 0;
    for (const char* kind : { "corpus", "regressions" })
    {
        const juce::File dir (juce::String ((plektra::test::sourceDir() / "fuzz" / kind / "library_load").string()));
        for (const auto& input : dir.findChildFiles (juce::File::findFiles, false, "*.xml"))
        {
            SCOPED_TRACE (input.getFileName().toStdString());
            ++inputs;
            // Taken before either manager exists and compared after both blocks have closed, so a
            // leaked node is reported under the input that caused it.
            const auto before = CPKLibData::getLiveNodeCount();
            const auto folder = libtest::freshFolder ("libseed");
            ASSERT_TRUE (input.copyFileTo (folder.getChildFile ("Libraries.xml")));
            juce::String first, second;
            {
                CPKLibraryManager m (folder);
                const int result = m.initialise();
                EXPECT_TRUE (result == CPKLibraryManager::loadedNormally || result == CPKLibraryManager::damagedFileReplacedByTemplate);
                ASSERT_TRUE (m.saveToFile (m.getLibraryFilePath (false)));
                first = m.createLibraryDocument()->toString();
            }
            {
                CPKLibraryManager m (folder);
                EXPECT_EQ (m.initialise(), CPKLibraryManager::loadedNormally);
                second = m.createLibraryDocument()->toString();
            }
            EXPECT_EQ (first, second);
            EXPECT_EQ (CPKLibData::getLiveNodeCount(), before);
        }
    }
    // Guards against a pass with nothing checked: a wrong or empty directory yields no files, and
    // the loops would then succeed silently.
    EXPECT_GE (inputs, 4);
}
