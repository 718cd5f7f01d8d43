// Text helpers for header values, tag keys and playlist lines: ASCII case only, no allocation.
#pragma once

#include <string_view>

namespace engine {

// Leading and trailing blanks and control characters removed.
std::string_view Trim(std::string_view text);
bool EqualsNoCase(std::string_view a, std::string_view b);
bool StartsWithNoCase(std::string_view text, std::string_view prefix);

}  // namespace engine
