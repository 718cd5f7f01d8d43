// The title history of this listener: read from its file at start, and each new title the
// player shows is added and the file rewritten. A file that cannot be written leaves the
// history in memory, with one log line until a write succeeds again.
#pragma once

#include <QObject>
#include <QString>
#include <deque>

#include "player/TitleHistory.h"

namespace player {

class Player;

class HeardTitles : public QObject {
  Q_OBJECT

 public:
  HeardTitles(const Player& player, QString path, QObject* parent = nullptr);

  const std::deque<HeardTitle>& NewestFirst() const { return history_.NewestFirst(); }

 Q_SIGNALS:
  void changed();

 private:
  void Record();

  const Player& player_;
  QString path_;
  TitleHistory history_;
  bool writeFailed_ = false;
};

}  // namespace player
