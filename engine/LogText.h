// A log line shows what a server sent without letting it steer the terminal or forge lines:
// control characters, bytes that are no UTF-8 and the backslash itself become escapes.
#pragma once

#include <string>
#include <string_view>

namespace engine {

// "\n", "\r", "\t", "\\" and "\xHH" for every other control byte, DEL and every byte outside a
// well-formed UTF-8 sequence; the C1 controls written in UTF-8 become "\u00HH". Everything
// else is kept as it is.
std::string PrintableLogText(std::string_view text);

}  // namespace engine
