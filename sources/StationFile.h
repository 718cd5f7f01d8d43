// The optional station file beside the executable: the executable's path with its
// extension replaced by ".dta"; 153-byte records, only the first one used.
#pragma once

#include <optional>
#include <string>

#include "sources/Station.h"

namespace sources {

// The station file's path for the running executable (its real path).
std::string StationFilePath();
// The station texts of the first record of the file at path, empty fields included; nothing
// for no file or a file shorter than one record. Raises InputError with the I/O error's text.
std::optional<StationTexts> ReadiniFrom(const std::string& path);
// ReadiniFrom(StationFilePath()).
std::optional<StationTexts> Readini();

}  // namespace sources
