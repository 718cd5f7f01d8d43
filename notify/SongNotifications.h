// Song notifications: each new title the window's title line shows becomes one desktop
// notification, the station as its summary and the title as its body, replacing the one
// before. Off until switched on. Window's thread.
#pragma once

#include <QObject>
#include <string>

namespace player {
class Player;
}

namespace notify {

class Notifier;

class SongNotifications : public QObject {
 public:
  SongNotifications(player::Player& player, Notifier& notifier);

  // Switched on, it tells of the next new title, not of the one already shown.
  void SetEnabled(bool on) { enabled_ = on; }
  bool Enabled() const { return enabled_; }

 private:
  void TitleLineChanged();

  player::Player& player_;
  Notifier& notifier_;
  bool enabled_ = false;
  std::string lastTitle_;  // the last song title shown, told of or not
};

}  // namespace notify
