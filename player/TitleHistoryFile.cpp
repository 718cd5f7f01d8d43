/*
 * Reads and writes the title history as a versioned JSON document under the user's state folder.
 * ReadTitleHistory opens only a regular file and parses at most kTitleHistoryFileMax bytes. It
 * renames an unreadable or malformed file with a ".damaged" suffix, so the next write starts a
 * fresh file. WriteTitleHistory creates any missing folders with owner-only access and replaces
 * the file through QSaveFile in one commit.
 */
#include "player/TitleHistoryFile.h"

#include <fcntl.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStringList>

#include "os/RegularFile.h"

namespace player {

// Warnings are on by default: a history set aside is news the listener may look for.
Q_LOGGING_CATEGORY(lcTitleHistory, "talvoranest.player.titles", QtWarningMsg)

namespace {

constexpr char kFormatKey[] = "talvoranest-titles";
constexpr int kFormatVersion = 1;
constexpr QFile::Permissions kPrivateFolder =
    QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
constexpr QFile::Permissions kPrivateFile = QFile::ReadOwner | QFile::WriteOwner;

QString Key(const char* key) {
  return QString::fromLatin1(key);
}

std::optional<HeardTitle> ParseEntry(const QJsonValue& value) {
  const QJsonObject entry = value.toObject();
  const QJsonValue began = entry.value(Key("began"));
  const QJsonValue title = entry.value(Key("title"));
  const QJsonValue station = entry.value(Key("station"));
  // A missing field or one of the wrong type rejects the entry, and ParseTitleHistory then rejects
  // the whole document.
  if (!began.isDouble() || !title.isString() || !station.isString()) return std::nullopt;
  if (title.toString().isEmpty()) return std::nullopt;
  // The moment is stored as milliseconds in a JSON double and truncated back to an integer.
  const QDateTime when = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(began.toDouble()));
  if (!when.isValid()) return std::nullopt;
  return HeardTitle{when, title.toString(), station.toString()};
}

// The folder and the ones above it that are missing, each created private to the user.
bool MakePrivateFolders(const QString& folder) {
  QStringList missing;
  // Walks up from folder until it reaches a folder that exists, collecting the missing ones
  // outermost first. For example, for a/b/c with only a present, missing becomes a/b, then a/b/c.
  for (QDir dir(folder); !dir.exists(); dir.setPath(QFileInfo(dir.path()).path())) {
    missing.prepend(dir.path());
    if (dir.isRoot()) break;
  }
  for (const QString& path : missing) {
    // A mkdir that fails because the folder appeared meanwhile still counts as a success.
    if (!QDir().mkdir(path, kPrivateFolder) && !QFileInfo(path).isDir()) return false;
  }
  return true;
}

void SetAside(const QString& path, const char* reason) {
  const QString aside = path + QStringLiteral(".damaged");
  // Any earlier ".damaged" copy is removed first so that the rename can take its name.
  QFile::remove(aside);
  if (QFile::rename(path, aside)) {
    qCWarning(lcTitleHistory).noquote()
        << "title history" << path << reason << "- set aside as" << aside;
  } else {
    qCWarning(lcTitleHistory).noquote()
        << "title history" << path << reason << "- cannot set it aside; starting empty";
  }
}

}  // namespace

QString TitleHistoryPath() {
  QString stateHome = qEnvironmentVariable("XDG_STATE_HOME");
  // An unset or relative XDG_STATE_HOME falls back to .local/state in the home folder.
  if (!QDir::isAbsolutePath(stateHome)) {
    stateHome = QDir::homePath() + QStringLiteral("/.local/state");
  }
  return stateHome + QStringLiteral("/talvoranest/titles.json");
}

QByteArray TitleHistoryDocument(const TitleHistory& history) {
  QJsonArray titles;
  for (const HeardTitle& heard : history.NewestFirst()) {
    titles.append(QJsonObject{
        {Key("began"), static_cast<double>(heard.began.toMSecsSinceEpoch())},
        {Key("title"), heard.title},
        {Key("station"), heard.station},
    });
  }
  const QJsonObject document{{Key(kFormatKey), kFormatVersion}, {Key("titles"), titles}};
  return QJsonDocument(document).toJson(QJsonDocument::Indented);
}

std::optional<std::vector<HeardTitle>> ParseTitleHistory(const QByteArray& document) {
  if (document.size() > kTitleHistoryFileMax) return std::nullopt;
  const QJsonDocument json = QJsonDocument::fromJson(document);
  const QJsonObject root = json.object();
  // A missing key, or input that is not a JSON object, gives 0 here and fails the version check.
  if (root.value(Key(kFormatKey)).toInt() != kFormatVersion) return std::nullopt;
  const QJsonValue titles = root.value(Key("titles"));
  if (!titles.isArray()) return std::nullopt;
  std::vector<HeardTitle> newestFirst;
  for (const QJsonValue& value : titles.toArray()) {
    std::optional<HeardTitle> heard = ParseEntry(value);
    if (!heard) return std::nullopt;
    // Entries past kCapacity are still checked, so a bad one rejects the document, but they are
    // not kept.
    if (newestFirst.size() < TitleHistory::kCapacity) newestFirst.push_back(std::move(*heard));
  }
  return newestFirst;
}

std::vector<HeardTitle> ReadTitleHistory(const QString& path) {
  // Anything but a regular file (a folder, a FIFO) counts as no history, and never blocks.
  const os::OpenedFile opened =
      os::OpenRegularFile(QFile::encodeName(path).toStdString(), O_RDONLY);
  // When there is no file at all, the history starts empty and nothing is set aside.
  if (opened.Absent()) return {};
  QFile file;
  if (!opened.fd || !file.open(opened.fd.get(), QIODevice::ReadOnly, QFile::DontCloseHandle)) {
    SetAside(path, "cannot be read");
    return {};
  }
  // One byte past the bound tells a file that is too large without reading all of it.
  std::optional<std::vector<HeardTitle>> titles =
      ParseTitleHistory(file.read(kTitleHistoryFileMax + 1));
  file.close();
  if (!titles) {
    SetAside(path, "is not a title history");
    return {};
  }
  return *titles;
}

bool WriteTitleHistory(const QString& path, const TitleHistory& history) {
  if (!MakePrivateFolders(QFileInfo(path).path())) return false;
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  file.setPermissions(kPrivateFile);
  file.write(TitleHistoryDocument(history));
  // The existing file is replaced only when commit succeeds; a failed write leaves the old history
  // in place.
  return file.commit();
}

}  // namespace player
