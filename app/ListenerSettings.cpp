/*
 * Keeps the listener's settings in a small file of key=value lines. The constructor reads the file
 * once, through ReadBounded and then ParseSettings. A file that is too large or damaged is renamed
 * aside, and the empty map is used, which means the defaults. Each change rewrites the whole map
 * through QSaveFile, so a failed write leaves the old file in place.
 */
#include "app/ListenerSettings.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QStandardPaths>
#include <cerrno>
#include <cstring>
#include <utility>

#include "os/RegularFile.h"

namespace app {
namespace {

// Only warnings and above print unless logging rules enable more.
Q_LOGGING_CATEGORY(lcSettings, "talvoranest.app.settings", QtWarningMsg)

constexpr char kSongNotifications[] = "song-notifications";
constexpr qsizetype kKeyMax = 64;
constexpr qsizetype kValueMax = 1024;

// For example, "song-notifications" passes, while "Song" fails on the capital letter, as do an
// empty key and a 65-byte key.
bool IsKey(const QByteArray& key) {
  if (key.isEmpty() || key.size() > kKeyMax) return false;
  for (char c : key) {
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')) return false;
  }
  return true;
}

// An empty value is allowed. Tab and CR are control bytes, so a line ending in CRLF is rejected.
bool IsValue(const QByteArray& value) {
  if (value.size() > kValueMax) return false;
  for (char c : value) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
  }
  // Decoding replaces invalid sequences with U+FFFD. A lone 0xFF byte therefore comes back as
  // three different bytes, and the comparison fails.
  return QString::fromUtf8(value).toUtf8() == value;  // valid UTF-8 only
}

// Values of the keys this version knows, checked so that a damaged one is noticed.
bool KnownValueFits(const QByteArray& key, const QByteArray& value) {
  // Keys this code does not know pass with any value, so they are kept and written back.
  if (key == kSongNotifications) return value == "on" || value == "off";
  return true;
}

// At most max + 1 bytes of a regular file, so that a larger one is told from one that fits;
// nothing for no file. errno describes a failure.
std::optional<QByteArray> ReadBounded(const QString& path, qsizetype max, int& error) {
  os::OpenedFile file = os::OpenRegularFile(QFile::encodeName(path).toStdString(), O_RDONLY);
  error = file.error;
  // Read logs only when error is nonzero.
  if (!file.fd) return std::nullopt;
  // One byte over the limit is enough to tell that the file is too large: a 16385-byte file fills
  // the buffer and is rejected later.
  QByteArray bytes(max + 1, Qt::Uninitialized);
  qsizetype have = 0;
  while (have < bytes.size()) {
    const ssize_t got = ::read(file.fd.get(), bytes.data() + have, size_t(bytes.size() - have));
    // A read interrupted by a signal is retried rather than treated as a failure.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      error = errno;
      return std::nullopt;
    }
    if (got == 0) break;
    have += got;
  }
  // Shrinks the buffer to the bytes actually read, since a short file ends the loop early.
  bytes.truncate(have);
  return bytes;
}

}  // namespace

std::optional<SettingLines> ParseSettings(const QByteArray& bytes) {
  // The max + 1 bytes from ReadBounded land here and are rejected.
  if (bytes.size() > kSettingsFileMax) return std::nullopt;
  SettingLines settings;
  // A trailing newline leaves an empty last piece, and blank lines are skipped like it.
  for (const QByteArray& line : bytes.split('\n')) {
    if (line.isEmpty()) continue;
    // The first '=' splits the line, so "a=b=c" gives key "a" and value "b=c". A line without '='
    // rejects the whole file.
    const qsizetype equals = line.indexOf('=');
    if (equals < 0) return std::nullopt;
    const QByteArray key = line.left(equals);
    const QByteArray value = line.mid(equals + 1);
    // A repeated key rejects the whole file rather than keeping either value.
    if (!IsKey(key) || !IsValue(value) || settings.contains(key)) return std::nullopt;
    // The check runs before insert, so the 65th distinct key is refused.
    if (!KnownValueFits(key, value) || settings.size() == kSettingsMax) return std::nullopt;
    settings.insert(key, value);
  }
  return settings;
}

QString ListenerSettings::DefaultPath() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
         QLatin1String("/talvoranest/settings");
}

ListenerSettings::ListenerSettings(QString path) : path_(std::move(path)) {
  Read();
}

void ListenerSettings::Read() {
  int error = 0;
  const std::optional<QByteArray> bytes = ReadBounded(path_, kSettingsFileMax, error);
  if (!bytes) {
    if (error != 0)
      qCWarning(lcSettings).noquote().nospace()
          << "cannot read " << path_ << ": " << QString::fromLocal8Bit(std::strerror(error));
    return;
  }
  std::optional<SettingLines> settings = ParseSettings(*bytes);
  // Only an oversized read takes "too large"; every other parse failure is "damaged".
  if (!settings) return SetAside(bytes->size() > kSettingsFileMax ? "too large" : "damaged");
  settings_ = std::move(*settings);
}

// The damaged file stays for the listener to look at, and the next change writes a new one.
void ListenerSettings::SetAside(const char* why) {
  // An older .damaged file is removed first, because QFile::rename does not overwrite an existing
  // target.
  const QString aside = path_ + QLatin1String(".damaged");
  QFile::remove(aside);
  const bool moved = QFile::rename(path_, aside);
  qCWarning(lcSettings).noquote().nospace()
      << "the settings file " << path_ << " is " << why << "; "
      << (moved ? QStringLiteral("set aside as ") + aside : QStringLiteral("it stays where it is"))
      << ", and the defaults are used";
}

bool ListenerSettings::SongNotifications() const {
  // A missing key yields an empty QByteArray, so notifications are off.
  return settings_.value(kSongNotifications) == "on";
}

bool ListenerSettings::SetSongNotifications(bool on) {
  const QByteArray value = on ? "on" : "off";
  // An unchanged choice causes no write.
  if (settings_.value(kSongNotifications) == value) return true;
  // The map is updated before writing, so the choice holds in memory even when Write fails.
  settings_.insert(kSongNotifications, value);
  return Write();
}

bool ListenerSettings::Write() {
  const QString folder = QFileInfo(path_).absolutePath();
  if (!QFileInfo::exists(folder)) {
    if (!QDir().mkpath(folder)) {
      qCWarning(lcSettings).noquote().nospace() << "cannot create " << folder;
      return false;
    }
    // A folder created here is readable only by its owner.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  QByteArray bytes;
  // QMap iterates in key order, so the file is written sorted by key.
  for (auto setting = settings_.cbegin(); setting != settings_.cend(); ++setting)
    bytes += setting.key() + '=' + setting.value() + '\n';
  QSaveFile file(path_);
  // The && chain stops at the first failing step. QSaveFile replaces the file only on commit.
  const bool written = file.open(QIODevice::WriteOnly) &&
                       file.setPermissions(QFile::ReadOwner | QFile::WriteOwner) &&
                       file.write(bytes) == bytes.size() && file.commit();
  if (!written)
    qCWarning(lcSettings).noquote().nospace()
        << "cannot write " << path_ << ": " << file.errorString();
  return written;
}

}  // namespace app
