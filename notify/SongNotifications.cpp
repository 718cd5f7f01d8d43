#include "notify/SongNotifications.h"

#include "notify/Notifier.h"
#include "player/Player.h"
#include "sources/Station.h"
#include "text/Text.h"

namespace notify {
namespace {

QString Shown(const std::string& text) {
  return QString::fromStdString(text::DisplayUtf8(text));
}

}  // namespace

SongNotifications::SongNotifications(player::Player& player, Notifier& notifier)
    : player_(player), notifier_(notifier), lastTitle_(player.TitleLine()) {
  connect(&player_, &player::Player::titleLineChanged, this, &SongNotifications::TitleLineChanged);
}

// The slogan stands in the title line while a station connects; it is no song, and the
// title that comes back after a reconnection is no new one.
void SongNotifications::TitleLineChanged() {
  const std::string& title = player_.TitleLine();
  if (title.empty() || title == sources::StationSlogan || title == lastTitle_) return;
  lastTitle_ = title;
  if (enabled_) notifier_.Show(Shown(player_.StationName()), Shown(title));
}

}  // namespace notify
