/*
 * Keeps the title history in step with the player. It loads the history from path_ once, then on
 * each nowPlayingChanged adds the title and rewrites the whole file.
 */
#include "player/HeardTitles.h"

#include <utility>

#include "player/Player.h"
#include "player/TitleHistoryFile.h"
#include "text/Text.h"

namespace player {
namespace {

QString ScreenText(const std::string& text) {
  return QString::fromStdString(text::DisplayUtf8(text));
}

}  // namespace

HeardTitles::HeardTitles(const Player& player, QString path, QObject* parent)
    : QObject(parent), player_(player), path_(std::move(path)) {
  history_.Assign(ReadTitleHistory(path_));
  connect(&player_, &Player::nowPlayingChanged, this, &HeardTitles::Record);
}

void HeardTitles::Record() {
  // A station without a name is recorded under its site address.
  const std::string& station =
      player_.StationName().empty() ? player_.SiteAddress() : player_.StationName();
  HeardTitle heard{QDateTime::currentDateTime(), ScreenText(player_.NowPlaying()),
                   ScreenText(station)};
  if (!history_.Add(std::move(heard))) return;
  Q_EMIT changed();
  const bool written = WriteTitleHistory(path_, history_);
  // Only the first failure in a run of failures warns; a success clears writeFailed_, so a later
  // failure warns again.
  if (!written && !writeFailed_) {
    qCWarning(lcTitleHistory).noquote() << "title history" << path_ << "cannot be written";
  }
  writeFailed_ = !written;
}

}  // namespace player
