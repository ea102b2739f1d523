#pragma once

#include <string>

// The update program's own text table: its boxes, buttons and windows in English, German, French,
// Japanese and Spanish. It is the program's own, apart from the main program's tables, whose
// translations of the same keys differ.
namespace plektra::tools::softwareupdate
{
// The languages of the table, by their Windows ids (1033, 1031, 1036, 1041, 3082).
inline constexpr int textLanguages[] = { 1033, 1031, 1036, 1041, 3082 };

// The text of `key` (compared ignoring case) in `language`; a language without a column reads the
// English one, a missing key gives an empty text.
std::string textIn (int language, const std::string& key);

// The same in the user's interface language (LANGUAGE, LC_ALL, LC_MESSAGES, LANG).
std::string text (const std::string& key);
} // namespace plektra::tools::softwareupdate
