// The listener's choices that outlive the player, in a small file of "key=value" lines in
// $XDG_CONFIG_HOME/talvoranest/: read once at start, written whole on each change.
//
// A damaged file (too large, a line that is not a setting, a value out of range) is set aside
// beside itself with a log line; the player goes on with the defaults.
#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <optional>

namespace app {

using SettingLines = QMap<QByteArray, QByteArray>;

// Bounds of the file, far above what the player writes.
inline constexpr qsizetype kSettingsFileMax = 16 * 1024;
inline constexpr qsizetype kSettingsMax = 64;

// The settings in a file's bytes, or nothing when the bytes are damaged. Keys are lower-case
// letters, digits and '-'; values printable text; keys this version does not know are kept.
std::optional<SettingLines> ParseSettings(const QByteArray& bytes);

class ListenerSettings {
 public:
  // $XDG_CONFIG_HOME/talvoranest/settings (with ~/.config when it is not set).
  static QString DefaultPath();

  explicit ListenerSettings(QString path);

  // Song notifications: off unless switched on.
  bool SongNotifications() const;
  // Remembers the choice. False (with a log line) when the file could not be written; the
  // choice then holds until the player ends.
  bool SetSongNotifications(bool on);

 private:
  void Read();
  void SetAside(const char* why);
  bool Write();

  QString path_;
  SettingLines settings_;
};

}  // namespace app
