/*
 * ASCII-only helpers over string views: Trim narrows the view it was given instead of copying, and
 * EqualsNoCase is StartsWithNoCase once the lengths are known to match.
 */
#include "engine/real/tags/AsciiText.h"

#include <cctype>

namespace engine {

// Every byte up to 0x20 counts as blank, so tabs, newlines and NULs go too; bytes above 0x7F stay.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ') text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.remove_suffix(1);
  return text;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && StartsWithNoCase(a, b);
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) !=
        std::tolower(static_cast<unsigned char>(prefix[i])))
      return false;
  }
  return true;
}

}  // namespace engine
