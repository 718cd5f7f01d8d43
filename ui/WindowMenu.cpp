/*
 * Builds the window's menu: a submenu of heard titles, copying the current title, a sleep timer
 * submenu of exclusive choices, a song notifications check entry, and the site, minimize and close
 * entries. Each entry only emits a signal, and the window connects those signals to its own
 * handlers. Refresh must run before each popup, because it rebuilds the heard titles submenu and
 * sets the sleep timer title and its checked choice from the window's state.
 */
#include "ui/WindowMenu.h"

#include <QActionGroup>
#include <QDate>
#include <QKeySequence>

#include "ui/SleepTimer.h"
#include "ui/WindowTexts.h"

namespace ui {
namespace {

// The menu texts are UTF-8.
QString Say(const char* text) {
  return QString::fromUtf8(text);
}

// A menu entry shows "&" as an accelerator mark unless doubled.
QString Literal(QString text) {
  return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// A title heard today shows only HH:mm; one heard on an earlier day also shows the date.
QString BeganText(const QDateTime& began) {
  const QDateTime local = began.toLocalTime();
  if (local.date() == QDate::currentDate()) return local.toString(QStringLiteral("HH:mm"));
  return local.toString(QStringLiteral("dd.MM.yyyy HH:mm"));
}

// m:ss, or h:mm:ss from an hour on; a part second counts as a whole one.
QString LeftText(std::chrono::milliseconds left) {
  // Rounding up shows a partial second as a whole one: 61001 ms becomes 62 s, shown as "1:02".
  // 3725000 ms becomes 3725 s, shown as "1:02:05", with the minutes padded to two digits only when
  // there are hours.
  const auto seconds = static_cast<int>((left.count() + 999) / 1000);
  const QChar zero = QLatin1Char('0');
  const QString minutesSeconds = QStringLiteral("%1:%2")
                                     .arg(seconds / 60 % 60, seconds >= 3600 ? 2 : 1, 10, zero)
                                     .arg(seconds % 60, 2, 10, zero);
  if (seconds < 3600) return minutesSeconds;
  return QString::number(seconds / 3600) + QLatin1Char(':') + minutesSeconds;
}

QAction* Entry(QMenu* menu, const char* name, const char* text) {
  QAction* action = menu->addAction(Say(text));
  action->setObjectName(QLatin1String(name));
  return action;
}

}  // namespace

WindowMenu::WindowMenu(QWidget* parent) : QMenu(parent) {
  setObjectName(QStringLiteral("WindowMenu"));
  titles_ = addMenu(Say(texts::kHeardTitles));
  titles_->setObjectName(QStringLiteral("heardTitles"));
  titles_->setToolTipsVisible(true);

  QAction* copyTitle = Entry(this, "copyTitle", texts::kCopyTitle);
  copyTitle->setShortcut(QKeySequence::Copy);  // shown beside the entry; the window handles it
  copyTitle->setShortcutContext(Qt::WidgetShortcut);
  connect(copyTitle, &QAction::triggered, this, &WindowMenu::copyTitleRequested);

  BuildSleepMenu();

  songNotifications_ = Entry(this, "songNotifications", texts::kSongNotifications);
  songNotifications_->setCheckable(true);
  // triggered, not toggled: only the listener's choice is news.
  connect(songNotifications_, &QAction::triggered, this, &WindowMenu::songNotificationsToggled);

  addSeparator();
  connect(Entry(this, "stationSite", texts::kStationSite), &QAction::triggered, this,
          &WindowMenu::siteRequested);
  connect(Entry(this, "minimize", texts::kMinimize), &QAction::triggered, this,
          &WindowMenu::minimizeRequested);
  connect(Entry(this, "close", texts::kClose), &QAction::triggered, this,
          &WindowMenu::closeRequested);
}

void WindowMenu::BuildSleepMenu() {
  sleep_ = addMenu(Say(texts::kSleepTimer));
  sleep_->setObjectName(QStringLiteral("sleepTimer"));
  // A QActionGroup is exclusive by default, so checking one sleep choice unchecks the rest.
  sleepChoices_ = new QActionGroup(sleep_);
  const auto choice = [this](int minutes, const QString& text) {
    QAction* action = sleep_->addAction(text);
    action->setObjectName(QStringLiteral("sleep%1").arg(minutes));
    action->setCheckable(true);
    // Refresh compares this value with the running timer's minutes to decide which choice is
    // checked.
    action->setData(minutes);
    sleepChoices_->addAction(action);
    connect(action, &QAction::triggered, this,
            [this, minutes] { Q_EMIT sleepTimerChosen(minutes); });
  };
  // Minutes 0 is the off choice; the window's SetSleepTimer cancels the timer on 0.
  choice(0, Say(texts::kSleepOff));
  for (int minutes : SleepTimer::kChoicesMinutes) {
    choice(minutes, Say(texts::kSleepMinutes).arg(minutes));
  }
}

void WindowMenu::Refresh(const std::deque<player::HeardTitle>& titles, int sleepMinutes,
                         std::chrono::milliseconds sleepLeft) {
  RefreshTitles(titles);
  // While a timer runs, the submenu title shows the time left, formatted by LeftText.
  sleep_->setTitle(sleepMinutes == 0 ? Say(texts::kSleepTimer)
                                     : Say(texts::kSleepTimerLeft).arg(LeftText(sleepLeft)));
  for (QAction* action : sleepChoices_->actions()) {
    action->setChecked(action->data().toInt() == sleepMinutes);
  }
}

void WindowMenu::RefreshTitles(const std::deque<player::HeardTitle>& titles) {
  // clear deletes the entries of the previous popup together with their connections, so repeated
  // popups do not pile up entries.
  titles_->clear();
  if (titles.empty()) {
    // A disabled entry shows that the list is empty rather than leaving an empty submenu.
    Entry(titles_, "noTitles", texts::kNoTitlesYet)->setEnabled(false);
    return;
  }
  for (const player::HeardTitle& heard : titles) {
    QAction* action =
        titles_->addAction(BeganText(heard.began) + QStringLiteral("  ") + Literal(heard.title));
    // As rich text, escaped: a station's name is outside input and no markup of ours.
    action->setToolTip(QStringLiteral("<p>%1</p>").arg(heard.station.toHtmlEscaped()));
    // The title is captured unescaped, so copying gives the text as heard, without the doubled
    // ampersands of the shown entry.
    const QString title = heard.title;
    connect(action, &QAction::triggered, this, [this, title] { Q_EMIT copyRequested(title); });
  }
}

void WindowMenu::SetSongNotificationsChecked(bool on) {
  // setChecked does not emit triggered, so songNotificationsToggled stays silent here.
  songNotifications_->setChecked(on);
}

}  // namespace ui
