// The window's right-button menu: the titles heard (a click copies one), copying the current
// title, the sleep timer, song notifications, the station's site, minimise and close. The
// menu only says what the listener chose; the window does it.
#pragma once

#include <QMenu>
#include <chrono>
#include <deque>

#include "player/TitleHistory.h"

class QAction;
class QActionGroup;

namespace ui {

class WindowMenu : public QMenu {
  Q_OBJECT

 public:
  explicit WindowMenu(QWidget* parent);

  // The entries that change between openings: the titles heard, newest first, and the sleep
  // timer's choice (0: off) with the time it has left.
  void Refresh(const std::deque<player::HeardTitle>& titles, int sleepMinutes,
               std::chrono::milliseconds sleepLeft);
  // Sets the entry's check without a songNotificationsToggled.
  void SetSongNotificationsChecked(bool on);

 Q_SIGNALS:
  void copyRequested(const QString& text);
  void copyTitleRequested();
  void sleepTimerChosen(int minutes);  // 0: off
  void songNotificationsToggled(bool on);
  void siteRequested();
  void minimizeRequested();
  void closeRequested();

 private:
  void BuildSleepMenu();
  void RefreshTitles(const std::deque<player::HeardTitle>& titles);

  QMenu* titles_ = nullptr;
  QMenu* sleep_ = nullptr;
  QActionGroup* sleepChoices_ = nullptr;
  QAction* songNotifications_ = nullptr;
};

}  // namespace ui
