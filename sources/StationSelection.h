// Which station to play: the texts step of station selection. The restart of the stream is
// the player's (it owns the worker and the engine's output).
#pragma once

#include <stdexcept>
#include <string>

#include "sources/Station.h"

namespace sources {

// Raised by the readers for a file that exists but cannot be opened or read; its text is
// what the user sees in the error box.
class InputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The extension of path with A-Z lower-cased: from the last '.' standing after every '\\',
// ':' and '/', to the end; "" when the last of these characters is not a '.'.
std::string LowerExtension(const std::string& path);

// The station chosen for path, as station selection chooses it:
//  - a non-empty path: name and address from the playlist reader chosen by the extension,
//    both empty when no reader runs or it finds nothing; the site address of current kept;
//  - an empty path: the station file's record if there is one, else current; then the
//    built-in station for what is still empty. The labels then show the name and the slogan.
// Throws InputError when a file exists but cannot be read.
struct StationChoice {
  StationTexts texts;
  bool showsSlogan = false;  // the empty-path case
};
StationChoice SelectStation(const std::string& path, const StationTexts& current);

}  // namespace sources
