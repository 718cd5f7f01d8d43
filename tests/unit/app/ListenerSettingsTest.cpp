/*
 * Unit tests for the listener settings. ParseSettings must keep well-formed text, including keys
 * it does not know, and refuse damaged text. ListenerSettings starts with song notifications off
 * and keeps the choice in a private file across restarts. When writing, it keeps keys from later
 * versions. A damaged file is moved aside, and a path that cannot be used leaves the choice in
 * memory for this run. Each test works in its own TempFolder.
 */
#include "app/ListenerSettings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QFile>
#include <QString>
#include <string>

#include "tests/support/TempFolder.h"

namespace {

mode_t Mode(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  // The 07777 mask keeps the permission, setuid, setgid and sticky bits and drops the file type.
  return st.st_mode & 07777;
}

QString Q(const std::string& path) {
  return QString::fromStdString(path);
}

TEST(ListenerSettingsParse, KeepsWhatItReadsAndRefusesWhatIsDamaged) {
  struct Case {
    const char* name;
    QByteArray bytes;
    bool damaged;
  };
  // damaged true means ParseSettings must return no value; false means any parsed value will do.
  const Case cases[] = {
      {"empty", "", false},
      {"one setting", "song-notifications=on\n", false},
      {"no last newline, blank lines", "\nsong-notifications=off\n\nlater-key=x y", false},
      {"a key of a later version", "later-key=Şarkı\n", false},
      {"not a setting", "song-notifications\n", true},
      {"upper-case key", "Song=on\n", true},
      {"empty key", "=on\n", true},
      {"twice", "song-notifications=on\nsong-notifications=off\n", true},
      {"value out of range", "song-notifications=yes\n", true},
      {"control character", QByteArray("later-key=a\0b\n", 14), true},
      {"carriage return", "song-notifications=on\r\n", true},
      {"not UTF-8", "later-key=\xFE\xFF\n", true},
      {"too large", "a=" + QByteArray(app::kSettingsFileMax, 'x'), true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(!app::ParseSettings(c.bytes).has_value(), c.damaged) << c.name;
  }
  QByteArray many;
  // i runs from 0 to kSettingsMax inclusive, which gives kSettingsMax + 1 distinct keys, one more
  // than allowed.
  for (int i = 0; i <= app::kSettingsMax; ++i) many += "k" + QByteArray::number(i) + "=v\n";
  EXPECT_FALSE(app::ParseSettings(many)) << "more settings than any version writes";
}

TEST(ListenerSettings, OffByDefaultAndRememberedAcrossARestartInAPrivateFile) {
  TempFolder home;
  // The nested folder does not exist yet, so the first write must create it, and the test then
  // expects mode 0700.
  const std::string folder = home / "config/talvoranest";
  const std::string path = folder + "/settings";
  EXPECT_FALSE(app::ListenerSettings(Q(path)).SongNotifications());
  {
    app::ListenerSettings settings(Q(path));
    EXPECT_TRUE(settings.SetSongNotifications(true));
  }
  EXPECT_EQ(Mode(folder), 0700u);
  EXPECT_EQ(Mode(path), 0600u);
  app::ListenerSettings restarted(Q(path));
  EXPECT_TRUE(restarted.SongNotifications());
  EXPECT_TRUE(restarted.SetSongNotifications(false));
  EXPECT_FALSE(app::ListenerSettings(Q(path)).SongNotifications());
}

TEST(ListenerSettings, KeepsTheSettingsOfALaterVersionWhenItWrites) {
  TempFolder home;
  const std::string path = home.Write("settings", "later-key=kept\n");
  ::chmod(path.c_str(), 0644);
  EXPECT_TRUE(app::ListenerSettings(Q(path)).SetSongNotifications(true));
  QFile file(Q(path));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // The unknown key stays first and the new setting is added after it.
  EXPECT_EQ(file.readAll(), "later-key=kept\nsong-notifications=on\n");
  EXPECT_EQ(Mode(path), 0600u) << "private even where the listener's own file was not";
}

TEST(ListenerSettings, ADamagedFileIsSetAsideAndTheDefaultsHold) {
  TempFolder home;
  // The control character makes the whole file damaged, even though its first line is valid.
  const std::string path = home.Write("settings", "song-notifications=on\n\x01garbage");
  app::ListenerSettings settings(Q(path));
  EXPECT_FALSE(settings.SongNotifications());
  EXPECT_FALSE(QFile::exists(Q(path)));
  QFile aside(Q(path + ".damaged"));
  ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
  EXPECT_EQ(aside.readAll(), "song-notifications=on\n\x01garbage") << "kept as it was";
  EXPECT_TRUE(settings.SetSongNotifications(true));
  EXPECT_TRUE(app::ListenerSettings(Q(path)).SongNotifications());
}

TEST(ListenerSettings, WhatCannotBeReadOrWrittenLeavesTheChoiceForThisRun) {
  TempFolder home;
  const std::string folder = home / "settings";
  ::mkdir(folder.c_str(), 0700);  // a folder where the file should be
  app::ListenerSettings settings(Q(folder));
  EXPECT_FALSE(settings.SongNotifications());
  EXPECT_FALSE(settings.SetSongNotifications(true));
  EXPECT_TRUE(settings.SongNotifications()) << "the choice holds until the player ends";
}

}  // namespace
