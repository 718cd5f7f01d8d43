/*
 * Sends desktop notifications one D-Bus call at a time. Show keeps only the latest request in
 * waiting_. SendNext first asks the server's capabilities while markup support is unknown, and
 * otherwise sends Notify. OnAnswer marks a call as in flight; when it finishes, it runs the
 * matching answer handler and then SendNext again, so a request that arrived meanwhile follows.
 * The id each Notify returns is sent as the replaces id of the next one, so each notification
 * replaces the previous one.
 */
#include "notify/Notifier.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFileInfo>
#include <QStringList>
#include <QVariantMap>
#include <utility>

namespace notify {

QDBusConnection Notifier::SessionBusIfRunning() {
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  // The bus counts as running when its address is in the environment or the runtime folder holds a
  // "bus" entry. Otherwise a named connection that was never opened is returned, and it reports
  // itself as not connected.
  const bool advertised =
      !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") ||
      (!runtime.isEmpty() && QFileInfo(runtime + QLatin1String("/bus")).exists());
  return advertised ? QDBusConnection::sessionBus()
                    : QDBusConnection(QStringLiteral("talvoranest-no-bus"));
}

Notifier::Notifier(QDBusConnection bus, Sender sender)
    : bus_(std::move(bus)), sender_(std::move(sender)) {}

void Notifier::Show(const QString& summary, const QString& body) {
  if (!bus_.isConnected()) return;
  // A newer request overwrites one still waiting, so only the latest is sent once the current call
  // ends.
  waiting_ = Request{summary.isEmpty() ? sender_.name : summary, body};
  if (!calling_) SendNext();
}

void Notifier::SendNext() {
  if (!waiting_) return;
  // The request stays in waiting_ during the capabilities call; CapabilitiesAnswered sets markup_,
  // and the SendNext that follows it sends the request.
  if (markup_ == Markup::kUnknown) return AskCapabilities();
  const Request request = std::move(*waiting_);
  waiting_.reset();
  SendNotify(request);
}

// A server that reads markup would take a title's "<" or "&" for its own.
void Notifier::AskCapabilities() {
  const QDBusMessage message =
      QDBusMessage::createMethodCall(QLatin1String(kService), QLatin1String(kPath),
                                     QLatin1String(kService), QStringLiteral("GetCapabilities"));
  OnAnswer(bus_.asyncCall(message, kCallTimeoutMs), &Notifier::CapabilitiesAnswered);
}

void Notifier::SendNotify(const Request& request) {
  QDBusMessage message =
      QDBusMessage::createMethodCall(QLatin1String(kService), QLatin1String(kPath),
                                     QLatin1String(kService), QStringLiteral("Notify"));
  // Escaping only for a server that reads markup keeps a title's "<" or "&" as typed; the summary
  // goes out as given.
  const QString body =
      markup_ == Markup::kInterpreted ? request.body.toHtmlEscaped() : request.body;
  QVariantMap hints;
  if (!sender_.desktopEntry.isEmpty())
    hints.insert(QStringLiteral("desktop-entry"), sender_.desktopEntry);
  // The arguments follow the Notify order: app name, replaces id (0 for a new notification), icon,
  // summary, body, no actions, hints, and -1 for the server's default timeout.
  message << sender_.name << shownId_ << sender_.icon << request.summary << body << QStringList()
          << hints << qint32(-1);
  OnAnswer(bus_.asyncCall(message, kCallTimeoutMs), &Notifier::NotifyAnswered);
}

void Notifier::OnAnswer(const QDBusPendingCall& call,
                        void (Notifier::*answered)(const QDBusPendingCall&)) {
  calling_ = true;
  auto* watcher = new QDBusPendingCallWatcher(call, this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this,
          [this, answered](QDBusPendingCallWatcher* finished) {
            // The watcher is deleted later because it is still emitting. calling_ is cleared
            // before the handler runs so that the SendNext after it can start the next call.
            finished->deleteLater();
            calling_ = false;
            (this->*answered)(*finished);
            SendNext();
          });
}

void Notifier::CapabilitiesAnswered(const QDBusPendingCall& call) {
  const QDBusPendingReply<QStringList> reply(call);
  // No server: the notification is still sent, so that one activated by the bus shows it.
  markup_ = reply.isValid() && reply.value().contains(QStringLiteral("body-markup"))
                ? Markup::kInterpreted
                : Markup::kPlain;
}

void Notifier::NotifyAnswered(const QDBusPendingCall& call) {
  const QDBusPendingReply<uint> reply(call);
  if (reply.isValid()) {
    shownId_ = reply.value();
    return;
  }
  // The server went away or failed: a new one may read markup otherwise and knows no id.
  shownId_ = 0;
  markup_ = Markup::kUnknown;
}

}  // namespace notify
