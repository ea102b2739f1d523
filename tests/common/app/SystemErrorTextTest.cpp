#include "common/app/CPKSystemErrorText.h"
#include "marlow_juce/common/CMBXResource.h"
#include "resources/EmbeddedResources.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace
{
// The program's own tables, in one language.
std::unique_ptr<CMBXResource> tablesIn (int language)
{
    return std::make_unique<CMBXResource> ([language] (const juce::String& name, const juce::String& type) {
        return plektra::resources::find (name.toStdString(), type.toStdString(), language).bytes;
    }, true);
}
} // namespace

// A system error inside a German alert is German: the common numbers in the table's words, any
// other as "Systemfehler" with its number; never the C library's English.
TEST (SystemErrorText, CommonNumbersAreSaidInTheAlertsLanguage)
{
    const auto german = tablesIn (1031);
    const struct
    {
        int number;
        const char* said;
    } cases[] = {
        { EACCES, "Zugriff verweigert" },
        { EPERM, "Vorgang nicht erlaubt" },
        { ENOSPC, "der Datenträger ist voll" },
        { EROFS, "der Datenträger ist schreibgeschützt" },
        { ENOENT, "Datei oder Ordner nicht vorhanden" },
        { ENOTDIR, "ein Teil des Pfads ist kein Ordner" },
        { EEXIST, "ist bereits vorhanden" },
        { EIO, "Lese- oder Schreibfehler des Datenträgers" },
        { EDQUOT, "Ihr Speicherkontingent ist erschöpft" },
        { EHOSTDOWN, "Systemfehler 112" },
        { 0, "Systemfehler 0" },
        { -5, "Systemfehler -5" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.number);
        const auto text = systemErrorText (c.number, german.get());
        EXPECT_EQ (text, juce::String::fromUTF8 (c.said));
        if (c.number > 0)
        {
            EXPECT_NE (text, juce::String (std::strerror (c.number)));
        }
    }
    // Every language the program carries has words for the numbers; without a table, the number.
    for (int language : { 1033, 1036, 1041, 3082 })
    {
        SCOPED_TRACE (language);
        const auto tables = tablesIn (language);
        EXPECT_TRUE (systemErrorText (EACCES, tables.get()).isNotEmpty());
        EXPECT_NE (systemErrorText (ENOSPC, tables.get()), systemErrorText (EROFS, tables.get()));
        EXPECT_TRUE (systemErrorText (EHOSTDOWN, tables.get()).contains ("112"));
    }
    EXPECT_EQ (systemErrorText (ENOSPC, nullptr), "28");
}
