// Run by a user whom the station file beside this program refuses: exits 0 only when the
// selection without a playlist raised the read error and left the station texts as they were.
#include "sources/Station.h"
#include "sources/StationSelection.h"

int main() {
  sources::StationTexts texts;
  texts.StationName = "kept";
  try {
    texts = sources::SelectStation("", texts).texts;
  } catch (const sources::InputError&) {
    return texts.StationName == "kept" && texts.StreamUrl.empty() && texts.SiteAddress.empty() ? 0
                                                                                               : 1;
  }
  return 3;
}
