/*
 * Tests sources::SelectStation, which turns a path and the current texts into a StationChoice
 * holding new texts and a slogan flag, and also tests LowerExtension. With no path, the station
 * file beside the test executable is read; a test writes that file through StationFileBesideUs,
 * whose destructor removes it. Built-in values fill any field the file leaves empty, and a
 * playlist path ignores the file. The fixture's Select writes each result back into texts_, so the
 * texts carry over between calls within one test.
 */
#include "sources/StationSelection.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "sources/Station.h"
#include "sources/StationFile.h"
#include "tests/support/TempFolder.h"

namespace {

// The station file of this test executable, written for a test and removed after it.
class StationFileBesideUs {
 public:
  // The path comes from StationFilePath, so this is the same file SelectStation reads when given
  // no path; an existing file is overwritten.
  explicit StationFileBesideUs(const std::string& record) : path_(sources::StationFilePath()) {
    std::ofstream(path_, std::ios::binary) << record;
  }
  // Removing the file keeps it out of later tests, such as the one that expects no station file at
  // all.
  ~StationFileBesideUs() { std::filesystem::remove(path_); }

 private:
  std::string path_;
};

std::string Record(const std::string& name, const std::string& site, const std::string& url) {
  // Unused bytes are zero; offsets 0, 41 and 92 hold the length bytes of name, site and address,
  // each followed by its characters.
  std::string record(153, '\0');
  record[0] = static_cast<char>(name.size());
  record.replace(1, name.size(), name);
  record[41] = static_cast<char>(site.size());
  record.replace(42, site.size(), site);
  record[92] = static_cast<char>(url.size());
  record.replace(93, url.size(), url);
  return record;
}

class Selection : public ::testing::Test {
 protected:
  // Selects for path from texts_ and keeps the result there.
  bool Select(const std::string& path) {
    const sources::StationChoice choice = sources::SelectStation(path, texts_);
    texts_ = choice.texts;
    return choice.showsSlogan;
  }
  sources::StationTexts texts_;
  TempFolder folder_;
};

TEST(LowerExtension, FollowsTheLastSeparator) {
  // Each case shows the extension starting at the last dot only when that dot follows the last
  // slash, backslash or drive colon, and coming back lowered: "/home/a.b/list" gives empty because
  // its dot is in a folder name, and "trailing." gives just the dot.
  const std::pair<const char*, const char*> cases[] = {
      {"C:\\Muzik\\LIST.PLS", ".pls"},
      {"/home/a/list.m3u", ".m3u"},
      {"list.AsX", ".asx"},
      {"/home/a.b/list", ""},
      {"C:list", ""},
      {"noext", ""},
      {"dir.d\\file", ""},
      {"a.tar.GZ", ".gz"},
      {"trailing.", "."},
  };
  for (const auto& [path, expected] : cases)
    EXPECT_EQ(sources::LowerExtension(path), expected) << path;
}

TEST_F(Selection, NoArgumentAndNoStationFileGivesTheBuiltInStation) {
  EXPECT_TRUE(Select(""));
  EXPECT_EQ(texts_.StationName, "KELVO FM");
  EXPECT_EQ(texts_.StreamUrl, sources::DefaultStreamUrl());
  EXPECT_EQ(texts_.SiteAddress, sources::StationSiteUrl());
  EXPECT_EQ(sources::StationSiteUrl(), "http://" + sources::StationHost());
  EXPECT_EQ(sources::DefaultStreamUrl(), sources::StationSiteUrl() + "/yayin.txt");
  EXPECT_EQ(sources::StationHost().rfind("www.", 0), 0u);
}

TEST_F(Selection, StationFileFillsWhatItHasAndDefaultsTheRest) {
  // The empty name and site count as absent, so only the stream address comes from the file.
  StationFileBesideUs file(Record("", "", "http://file/stream"));
  EXPECT_TRUE(Select(""));
  EXPECT_EQ(texts_.StationName, "KELVO FM");
  EXPECT_EQ(texts_.StreamUrl, "http://file/stream");
  EXPECT_EQ(texts_.SiteAddress, sources::StationSiteUrl());
}

TEST_F(Selection, PlaylistPathIgnoresTheStationFileAndKeepsSiteAddress) {
  StationFileBesideUs file(Record("File", "http://filesite", "http://file"));
  texts_.SiteAddress = "http://earlier";
  texts_.StationName = "Earlier";
  const std::string path = folder_.Write("LIST.PLS", "File1=http://pls\nTitle1=Pls Radio\n");
  // A playlist selection returns false for the slogan and keeps the earlier SiteAddress instead of
  // the file's.
  EXPECT_FALSE(Select(path));
  EXPECT_EQ(texts_.StationName, "Pls Radio");
  EXPECT_EQ(texts_.StreamUrl, "http://pls");
  EXPECT_EQ(texts_.SiteAddress, "http://earlier");
}

TEST_F(Selection, UnknownExtensionOrMissingFileEmptiesBothTexts) {
  for (const std::string& path : {folder_.Write("station.txt", "File1=http://x\n"),
                                  folder_ / "absent.m3u", folder_ / "noext"}) {
    texts_.StationName = "old";
    texts_.StreamUrl = "old";
    EXPECT_FALSE(Select(path));
    EXPECT_EQ(texts_.StationName, "") << path;
    EXPECT_EQ(texts_.StreamUrl, "") << path;
  }
}

TEST_F(Selection, UnreadableStationFileRaisesAndKeepsTheTexts) {
  // The check runs as a program of its own, copied with its station file into a folder every
  // user can reach, so that only the file's own permission refuses the reader.
  const std::string check = folder_.CopyProgram(STATION_FILE_REFUSAL_CHECK, "check");
  const std::string stationFile = folder_.Write("check.dta", Record("n", "s", "u"));
  std::filesystem::permissions(stationFile, std::filesystem::perms::none);
  EXPECT_TRUE(RunProgramUnprivileged(check));
}

}  // namespace
