// One desktop notification at a time through the freedesktop Notifications service: each one
// replaces the one this notifier showed before instead of stacking beside it.
//
// Window's thread. Every call is asynchronous, so a slow notification server never holds up
// the window; without a bus or a server nothing is shown and nothing is said.
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <optional>

class QDBusPendingCall;

namespace notify {

// Who the notifications come from, as the desktop knows the program.
struct Sender {
  QString name;          // app_name
  QString icon;          // app_icon: an icon name of the theme
  QString desktopEntry;  // the "desktop-entry" hint, without ".desktop"
};

class Notifier : public QObject {
 public:
  static constexpr char kService[] = "org.freedesktop.Notifications";
  static constexpr char kPath[] = "/org/freedesktop/Notifications";
  // How long a server may take to answer before its call counts as failed.
  static constexpr int kCallTimeoutMs = 5000;

  // The session bus when one runs, else a connection that is not connected: asking for the
  // bus otherwise may start a bus daemon of its own ("autolaunch").
  static QDBusConnection SessionBusIfRunning();

  Notifier(QDBusConnection bus, Sender sender);

  // Shows summary (the sender's name when empty) and body as plain text. While a call is on
  // its way only the latest request waits, so the answer's id is always the one replaced.
  void Show(const QString& summary, const QString& body);

 private:
  struct Request {
    QString summary;
    QString body;
  };
  enum class Markup { kUnknown, kInterpreted, kPlain };

  void SendNext();
  void AskCapabilities();
  void SendNotify(const Request& request);
  void OnAnswer(const QDBusPendingCall& call, void (Notifier::*answered)(const QDBusPendingCall&));
  void CapabilitiesAnswered(const QDBusPendingCall& call);
  void NotifyAnswered(const QDBusPendingCall& call);

  QDBusConnection bus_;
  Sender sender_;
  std::optional<Request> waiting_;
  bool calling_ = false;
  Markup markup_ = Markup::kUnknown;  // whether the server reads markup in the body
  uint shownId_ = 0;                  // what the server called our last notification; 0: none
};

}  // namespace notify
