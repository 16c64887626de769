#pragma once
// The interface texts: one table per language (StringsEn.cpp, StringsDe.cpp, StringsFr.cpp,
// StringsEs.cpp), each a list of key and text. To add a text, add its key with its text to all
// four tables; a test checks that every table has every key of the English one and no other,
// that no text is empty or carries a marker of unfinished work, and that the {0} {1} ... slots
// of each text are the same in every language.
#include <span>
#include <string_view>
#include <vector>

namespace Kelmora::Services {

struct StringEntry {
    std::string_view Key;
    std::string_view Text;
};

using StringTable = std::span<const StringEntry>;

StringTable EnglishStrings();
StringTable GermanStrings();
StringTable FrenchStrings();
StringTable SpanishStrings();

// The printing texts (FindingStrings.cpp), which the four tables above take in.
StringTable EnglishFindingStrings();
StringTable GermanFindingStrings();
StringTable FrenchFindingStrings();
StringTable SpanishFindingStrings();

inline std::vector<StringEntry> JoinTables(StringTable a, StringTable b) {
    std::vector<StringEntry> out(a.begin(), a.end());
    out.insert(out.end(), b.begin(), b.end());
    return out;
}

}  // namespace Kelmora::Services
