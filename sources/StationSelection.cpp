/*
 * Chooses the station texts: with a playlist path, its extension picks at most one reader to fill
 * name and address; with no path, the station file's record and then the built-in defaults fill
 * what is empty.
 */
#include "sources/StationSelection.h"

#include "sources/Playlists.h"
#include "sources/Station.h"
#include "sources/StationFile.h"
#include "text/Text.h"

namespace sources {

std::string LowerExtension(const std::string& path) {
  // '/' separates folders here as '\\' and ':' do on the system the paths were born on.
  const auto last = path.find_last_of(".\\:/");
  // Example: "a.b/list" ends its scan at '/', so it gives ""; "List.PLS" gives ".pls".
  if (last == std::string::npos || path[last] != '.') return {};
  return text::LowerAZ(path.substr(last));
}

StationChoice SelectStation(const std::string& path, const StationTexts& current) {
  StationChoice choice{current, false};
  StationTexts& texts = choice.texts;
  if (!path.empty()) {
    // Cleared first, so an unknown extension or a reader that finds nothing leaves both empty
    // rather than keeping the previous station's.
    texts.StationName.clear();
    texts.StreamUrl.clear();
    const std::string extension = LowerExtension(path);
    if (extension == ".pls") plsurl(path, texts.StationName, texts.StreamUrl);
    if (extension == ".asx") asxurl(path, texts.StationName, texts.StreamUrl);
    if (extension == ".m3u") m3uurl(path, texts.StationName, texts.StreamUrl);
    return choice;
  }
  // The record replaces all three texts, empty fields included, and the defaults below fill only
  // those still empty.
  if (auto record = Readini()) texts = std::move(*record);
  if (texts.SiteAddress.empty()) texts.SiteAddress = StationSiteUrl();
  if (texts.StationName.empty()) texts.StationName = DefaultStationName;
  if (texts.StreamUrl.empty()) texts.StreamUrl = DefaultStreamUrl();
  choice.showsSlogan = true;
  return choice;
}

}  // namespace sources
