// The titles heard: each title as the title line showed it, with the moment it began and the
// station that played it, newest first and never more than kCapacity.
#pragma once

#include <QDateTime>
#include <QString>
#include <cstddef>
#include <deque>
#include <vector>

namespace player {

struct HeardTitle {
  QDateTime began;
  QString title;
  QString station;

  bool operator==(const HeardTitle&) const = default;
};

class TitleHistory {
 public:
  static constexpr std::size_t kCapacity = 100;
  // Longer titles and station names are cut: the history's size never depends on its input.
  static constexpr qsizetype kTextMax = 256;

  const std::deque<HeardTitle>& NewestFirst() const { return titles_; }
  // Adds heard as the newest title; false, and nothing added, for an empty title or for the
  // newest title again on the same station.
  bool Add(HeardTitle heard);
  // Replaces the history with titles given newest first, keeping the newest kCapacity.
  void Assign(const std::vector<HeardTitle>& newestFirst);

 private:
  std::deque<HeardTitle> titles_;
};

}  // namespace player
