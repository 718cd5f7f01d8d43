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

SongNotifications::SongNotifications(player::Player& session, Notifier& notifier)
    : session_(session), notifier_(notifier), lastTitle_(session.TitleLine()) {
  connect(&session_, &player::Player::titleLineChanged, this, &SongNotifications::TitleLineChanged);
}

// The slogan stands in the title line while a station connects; it is no song, and the
// title that comes back after a reconnection is no new one.
void SongNotifications::TitleLineChanged() {
  const std::string& title = session_.TitleLine();
  if (title.empty() || title == sources::StationSlogan || title == lastTitle_) return;
  lastTitle_ = title;
  if (enabled_) notifier_.Show(Shown(session_.StationName()), Shown(title));
}

}  // namespace notify
