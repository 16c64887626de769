/*
 * Two indexes move inward past white space; in an all-white text they meet, leaving an empty view.
 */
#include "model/WhiteSpace.h"

namespace Kelmora {

std::string_view TrimWhite(std::string_view text) {
    size_t b = 0, e = text.size();
    while (b < e && IsWhite(text[b])) ++b;
    while (e > b && IsWhite(text[e - 1])) --e;
    return text.substr(b, e - b);
}

bool IsBlank(std::string_view text) { return TrimWhite(text).empty(); }

}  // namespace Kelmora
