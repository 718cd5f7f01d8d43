// The built-in station, and the texts that say which station plays.
#pragma once

#include <string>

namespace sources {

// Build-time constants of the built-in station.
const std::string& StationHost();             // e.g. "www.kelvofm.com.tr"
const std::string& StationSiteUrl();          // "http://" + StationHost()
const std::string& DefaultStreamUrl();        // StationSiteUrl() + "/yayin.txt"
extern const char* const DefaultStationName;  // "KELVO FM"
extern const char* const StationSlogan;       // "Kelvo Fm Türkiye 105.0" in code page 1254

// The station texts (code page 1254 or UTF-8 bytes, as their source gave them), empty until a
// source or the stream supplies them.
struct StationTexts {
  std::string StationName;  // the name shown in the status line
  std::string StreamUrl;    // the stream address handed to the engine
  std::string SiteAddress;  // the station's site; the name of last resort
};

}  // namespace sources
