/*
 * Checks the in-memory bounds of TitleHistory and the JSON file it is saved to and loaded from.
 * Each file test works in a temporary folder. The cases cover round trips that must create missing
 * folders with private modes, files longer than a history, and damaged or foreign files that must
 * be renamed with a .damaged suffix rather than read. When run as root, they also cover folders or
 * files that an unprivileged user cannot write or read.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <string>
#include <utility>

#include "player/TitleHistory.h"
#include "player/TitleHistoryFile.h"
#include "tests/support/TempFolder.h"

namespace {

using player::HeardTitle;
using player::TitleHistory;

// Entries are i seconds apart and titled "Song i", so each index gives a distinct entry that
// compares equal to itself.
HeardTitle Heard(int i, const char* station = "KELVO FM") {
  return {QDateTime::fromMSecsSinceEpoch(1'700'000'000'000 + i * 1000),
          QStringLiteral("Song %1").arg(i), QString::fromUtf8(station)};
}

QString Path(const TempFolder& folder, const std::string& name) {
  return QString::fromStdString(folder / name);
}

// Returns only the permission bits. If stat fails, the zeroed struct gives 0, which fails the mode
// checks.
mode_t Mode(const QString& path) {
  struct stat info {};
  ::stat(QFile::encodeName(path).constData(), &info);
  return info.st_mode & 07777;
}

TEST(TitleHistory, KeepsTheNewestHundredAndNoRepeatOfTheNewest) {
  TitleHistory history;
  // After 150 titles, the newest remain, 149 down to 50: a hundred entries.
  for (int i = 0; i < 150; ++i) EXPECT_TRUE(history.Add(Heard(i)));
  ASSERT_EQ(history.NewestFirst().size(), TitleHistory::kCapacity);
  EXPECT_EQ(history.NewestFirst().front(), Heard(149));
  EXPECT_EQ(history.NewestFirst().back(), Heard(50));

  // A repeat is refused only against the newest entry, and only with the same station.
  EXPECT_FALSE(history.Add(Heard(149))) << "the same title again";
  EXPECT_TRUE(history.Add(Heard(149, "OTHER FM"))) << "the same title on another station";
  EXPECT_TRUE(history.Add(Heard(149))) << "back after another title";
  // An empty title is refused.
  EXPECT_FALSE(history.Add({QDateTime::currentDateTime(), QString(), QStringLiteral("X")}));
  EXPECT_EQ(history.NewestFirst().size(), TitleHistory::kCapacity);

  HeardTitle huge = Heard(1);
  huge.title = QString(100000, QLatin1Char('x'));
  history.Add(huge);
  // A 100000-character title is cut to kTextMax.
  EXPECT_EQ(history.NewestFirst().front().title.size(), TitleHistory::kTextMax);
}

TEST(TitleHistoryFile, WrittenPrivateAndReadBack) {
  TempFolder folder;
  // Neither the state folder nor ours exists yet.
  const QString path = Path(folder, "state/talvoranest/titles.json");
  TitleHistory history;
  for (int i = 0; i < 3; ++i) history.Add(Heard(i));
  // Accents, quotes, a newline, markup and non-ASCII station text must survive the round trip
  // unchanged.
  history.Add({QDateTime::fromMSecsSinceEpoch(1), QStringLiteral("Ça & \"ğ\"\n<b>"),
               QStringLiteral("İstasyon")});
  // The write creates both missing folders itself.
  ASSERT_TRUE(player::WriteTitleHistory(path, history));

  EXPECT_EQ(Mode(path), 0600u);
  EXPECT_EQ(Mode(Path(folder, "state/talvoranest")), 0700u);
  EXPECT_EQ(Mode(Path(folder, "state")), 0700u);
  const std::vector<HeardTitle> read = player::ReadTitleHistory(path);
  // The file reads back newest first, equal to the history's own order.
  EXPECT_EQ(read,
            std::vector<HeardTitle>(history.NewestFirst().begin(), history.NewestFirst().end()));
}

TEST(TitleHistoryFile, ALongerFileGivesItsNewestHundred) {
  TempFolder folder;
  QJsonArray titles;
  for (int i = 0; i < 300; ++i) {
    titles.append(QJsonObject{{QStringLiteral("began"), 1000.0 * i},
                              {QStringLiteral("title"), QStringLiteral("T%1").arg(i)},
                              {QStringLiteral("station"), QStringLiteral("S")}});
  }
  const QJsonObject root{{QStringLiteral("talvoranest-titles"), 1},
                         {QStringLiteral("titles"), titles}};
  const std::string file = folder.Write("titles.json", QJsonDocument(root).toJson().toStdString());
  const std::vector<HeardTitle> read = player::ReadTitleHistory(QString::fromStdString(file));
  ASSERT_EQ(read.size(), TitleHistory::kCapacity);
  // Entries are taken from the front of the file, which holds them newest first, so 300 entries
  // give T0 to T99.
  EXPECT_EQ(read.front().title, QStringLiteral("T0"));
  EXPECT_EQ(read.back().title, QStringLiteral("T99"));
}

TEST(TitleHistoryFile, ADamagedOrForeignFileIsSetAside) {
  // A version other than 1, a title that is not text or is empty, or a size over
  // kTitleHistoryFileMax each make the read empty.
  const std::pair<const char*, std::string> cases[] = {
      {"not JSON", "\x01\x02garbage{{"},
      {"cut short", R"({"talvoranest-titles": 1, "titles": [{"began": 1, "ti)"},
      {"another program's", R"({"recent": ["a", "b"]})"},
      {"a newer format", R"({"talvoranest-titles": 2, "titles": []})"},
      {"an entry of the wrong kind",
       R"({"talvoranest-titles": 1, "titles": [{"began": "noon", "title": "A", "station": ""}]})"},
      {"an empty title",
       R"({"talvoranest-titles": 1, "titles": [{"began": 1, "title": "", "station": ""}]})"},
      {"larger than any history",
       std::string(static_cast<size_t>(player::kTitleHistoryFileMax) + 1, ' ')},
  };
  // Each case gets its own folder, so one case's .damaged file cannot meet another's.
  for (const auto& [what, bytes] : cases) {
    TempFolder folder;
    const QString path = QString::fromStdString(folder.Write("titles.json", bytes));
    // Rejected content yields an empty history, and the file is moved aside with its bytes
    // unchanged rather than deleted.
    EXPECT_TRUE(player::ReadTitleHistory(path).empty()) << what;
    EXPECT_FALSE(QFile::exists(path)) << what;
    QFile aside(path + QStringLiteral(".damaged"));
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly)) << what;
    EXPECT_EQ(aside.readAll().toStdString(), bytes) << what;
  }
}

TEST(TitleHistoryFile, NoFileOrNoRegularFileIsAnEmptyHistory) {
  TempFolder folder;
  EXPECT_TRUE(player::ReadTitleHistory(Path(folder, "missing.json")).empty());
  ::mkfifo((folder / "fifo.json").c_str(), 0600);  // would block an ordinary open
  // A FIFO is not a regular file, so the read returns empty instead of hanging.
  EXPECT_TRUE(player::ReadTitleHistory(Path(folder, "fifo.json")).empty());
}

// Run as an unprivileged user, so that file permissions hold.
TEST(TitleHistoryFile, AFolderThatCannotBeWrittenKeepsTheOldFileWhole) {
  // chown needs root, so without it the test is skipped.
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give files to another user";
  TempFolder folder;
  const QString path = Path(folder, "titles.json");
  TitleHistory old;
  old.Add(Heard(1));
  ASSERT_TRUE(player::WriteTitleHistory(path, old));
  // The file goes to another user id with mode 0644. The unprivileged run can then write the file,
  // but not add a new one to the folder, which stays with the creator.
  ASSERT_EQ(::chown(QFile::encodeName(path).constData(), 65534, 65534), 0);
  ::chmod(QFile::encodeName(path).constData(), 0644);
  // The file itself may be written; only a new file beside it may not.
  EXPECT_TRUE(RunUnprivileged([&] {
    // The write must fail and leave the old single title readable, since it goes through a new
    // file beside the old one.
    TitleHistory newer = old;
    newer.Add(Heard(2));
    return !player::WriteTitleHistory(path, newer) &&
           player::ReadTitleHistory(path) == std::vector<HeardTitle>{Heard(1)};
  }));
}

TEST(TitleHistoryFile, AnUnreadableFileIsSetAsideAndReplaced) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give files to another user";
  TempFolder folder;
  ::chown(folder.path().c_str(), 65534, 65534);
  const QString path = QString::fromStdString(folder.Write("titles.json", "{}"));
  ::chown(QFile::encodeName(path).constData(), 65534, 65534);
  ::chmod(QFile::encodeName(path).constData(), 0);
  EXPECT_TRUE(RunUnprivileged([&] {
    // An unreadable file reads as empty and is moved aside.
    if (!player::ReadTitleHistory(path).empty() || QFile::exists(path)) return false;
    TitleHistory history;
    history.Add(Heard(3));
    return player::WriteTitleHistory(path, history) &&
           player::ReadTitleHistory(path) == std::vector<HeardTitle>{Heard(3)};
  }));
  // The aside copy stays after the new file takes its place.
  EXPECT_TRUE(QFile::exists(path + QStringLiteral(".damaged")));
}

}  // namespace
