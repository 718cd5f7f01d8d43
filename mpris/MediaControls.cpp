/*
 * Publishes the player on the session bus as an MPRIS2 service and turns the player's signals into
 * PropertiesChanged signals. The constructor fixes the current track, attaches both adaptors to
 * the exported object, wires the signals, then registers. An empty serviceName_ marks a failed or
 * skipped registration, and Changed and the destructor then do nothing. Metadata changes pass
 * through the pacer; status and volume go out directly.
 */
#include "mpris/MediaControls.h"

#include <unistd.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QFileInfo>

#include "mpris/Adaptors.h"
#include "player/Player.h"

namespace mpris {
namespace {

constexpr char kPlayerInterface[] = "org.mpris.MediaPlayer2.Player";

bool Claim(QDBusConnectionInterface& bus, const QString& name) {
  // DontQueueService makes a taken name fail at once instead of waiting in line, and
  // DontAllowReplacement keeps another client from taking the name later.
  const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply =
      bus.registerService(name, QDBusConnectionInterface::DontQueueService,
                          QDBusConnectionInterface::DontAllowReplacement);
  return reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered;
}

// Only a bus that is there: asking for one otherwise may start a bus daemon of its own
// ("autolaunch"), which a player without a session bus must not do.
bool SessionBusAdvertised() {
  // Either an address in the environment or the socket under $XDG_RUNTIME_DIR counts as a bus
  // being there.
  if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) return true;
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  return !runtime.isEmpty() && QFileInfo(runtime + QLatin1String("/bus")).exists();
}

}  // namespace

MediaControls::MediaControls(player::Player& player, Application application)
    : player_(player), application_(std::move(application)) {
  track_ = TrackOf(player_.TitleLine(), player_.StationName());
  // The adaptors are children of exported_, which registerObject exports with ExportAdaptors.
  new RootAdaptor(*this, &exported_);
  new PlayerAdaptor(*this, &exported_);
  FollowPlayer();
  Register();
}

MediaControls::~MediaControls() {
  if (serviceName_.isEmpty()) return;
  QDBusConnection bus = QDBusConnection::sessionBus();
  bus.unregisterObject(QLatin1String(kObjectPath));
  bus.unregisterService(serviceName_);
}

bool MediaControls::Register() {
  if (!SessionBusAdvertised()) return false;
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected() || !bus.interface()) return false;
  if (!bus.registerObject(QLatin1String(kObjectPath), &exported_, QDBusConnection::ExportAdaptors))
    return false;
  // The name is the player's; a second independent player takes its own beside it.
  const QString base = QString::fromLatin1(kBaseName);
  // The base name is tried first, then one suffixed with ".instance" and this process's id; a name
  // another client holds makes Claim return false.
  for (const QString& name :
       {base, base + QLatin1String(".instance") + QString::number(::getpid())}) {
    if (Claim(*bus.interface(), name)) {
      serviceName_ = name;
      return true;
    }
  }
  // With neither name claimed, the object path is released so nothing stays exported without a
  // service.
  bus.unregisterObject(QLatin1String(kObjectPath));
  return false;
}

void MediaControls::FollowPlayer() {
  using player::Player;
  connect(&player_, &Player::playingChanged, this, [this] {
    Changed({{QStringLiteral("PlaybackStatus"),
              player_.Playing() ? QStringLiteral("Playing") : QStringLiteral("Stopped")}});
  });
  connect(&player_, &Player::volumeChanged, this, [this] {
    // The player's volume is divided by 100, so 75 goes out as 0.75.
    Changed({{QStringLiteral("Volume"), player_.Volume() / 100.0}});
  });
  connect(&player_, &Player::titleLineChanged, this, &MediaControls::TrackMayHaveChanged);
  connect(&metadataChanges_, &ChangePacer::due, this, [this](const QVariant& metadata) {
    Changed({{QStringLiteral("Metadata"), metadata}});
  });
  connect(&player_, &Player::stationNameChanged, this, &MediaControls::TrackMayHaveChanged);
}

void MediaControls::TrackMayHaveChanged() {
  Track track = TrackOf(player_.TitleLine(), player_.StationName());
  if (track == track_) return;
  // Only a new title makes a new trackid; a changed artist or album keeps the old one.
  if (track.title != track_.title) ++trackNumber_;
  track_ = std::move(track);
  metadataChanges_.Offer(Metadata());
}

QVariantMap MediaControls::Metadata() const {
  QVariantMap metadata;
  metadata.insert(QStringLiteral("mpris:trackid"),
                  QVariant::fromValue(QDBusObjectPath(QStringLiteral("/org/talvoranest/track/") +
                                                      QString::number(trackNumber_))));
  metadata.insert(QStringLiteral("xesam:title"), track_.title);
  // The title always goes in, even when empty; artist and album only when they have text.
  if (!track_.artist.isEmpty()) metadata.insert(QStringLiteral("xesam:artist"), track_.artist);
  if (!track_.album.isEmpty()) metadata.insert(QStringLiteral("xesam:album"), track_.album);
  return metadata;
}

void MediaControls::Changed(const QVariantMap& properties) {
  if (serviceName_.isEmpty()) return;
  QDBusMessage message = QDBusMessage::createSignal(
      QLatin1String(kObjectPath), QStringLiteral("org.freedesktop.DBus.Properties"),
      QStringLiteral("PropertiesChanged"));
  // PropertiesChanged takes the interface, the changed values and a list of invalidated names,
  // here empty.
  message << QString::fromLatin1(kPlayerInterface) << properties << QStringList();
  QDBusConnection::sessionBus().send(message);
}

}  // namespace mpris
