#include "sources/StationFile.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "sources/Station.h"
#include "sources/StationSelection.h"
#include "tests/support/TempFolder.h"

namespace {

// A 153-byte record; each field a length byte and its characters.
std::string Record(const std::string& name, const std::string& site, const std::string& url) {
  std::string record(153, '\x7F');  // filler after the counted characters means nothing
  auto put = [&](std::size_t offset, const std::string& text) {
    record[offset] = static_cast<char>(text.size());
    record.replace(offset + 1, text.size(), text);
  };
  put(0, name);
  put(41, site);
  put(92, url);
  return record;
}

// The three texts of a record, in the file's order: name, site, address.
std::optional<std::vector<std::string>> Fields(const std::optional<sources::StationTexts>& texts) {
  if (!texts) return std::nullopt;
  return std::vector<std::string>{texts->StationName, texts->SiteAddress, texts->StreamUrl};
}
using Texts = std::vector<std::string>;

class StationFile : public ::testing::Test {
 protected:
  TempFolder folder_;
};

TEST_F(StationFile, NoFileOrNoWholeRecordChangesNothing) {
  EXPECT_FALSE(sources::ReadiniFrom(folder_ / "absent.dta"));
  EXPECT_FALSE(sources::ReadiniFrom(folder_ / ""));  // a folder does not count
  for (std::size_t size : {0, 1, 152}) {
    EXPECT_FALSE(
        sources::ReadiniFrom(folder_.Write("short.dta", Record("n", "s", "u").substr(0, size))));
  }
}

TEST_F(StationFile, FirstRecordFillsAllThreeTexts) {
  const std::string two = Record("Radio", "http://site", "http://stream") + Record("X", "Y", "Z");
  EXPECT_EQ(Fields(sources::ReadiniFrom(folder_.Write("two.dta", two))),
            (Texts{"Radio", "http://site", "http://stream"}));
  EXPECT_EQ(Fields(sources::ReadiniFrom(folder_.Write("empty.dta", Record("", "", "")))),
            (Texts{"", "", ""}));
}

TEST_F(StationFile, OverlongLengthByteIsCutAtTheFieldsCapacity) {
  std::string record = Record(std::string(40, 'n'), std::string(50, 's'), std::string(60, 'u'));
  record[0] = '\xFF';
  record[41] = '\xFF';
  record[92] = '\xFF';
  EXPECT_EQ(Fields(sources::ReadiniFrom(folder_.Write("long.dta", record))),
            (Texts{std::string(40, 'n'), std::string(50, 's'), std::string(60, 'u')}));
}

// A station file installed beside the player belongs to root and is not the user's to
// write. The reading runs as another user (nobody, when the test runs as root), for whom the
// file is read-only whoever owns it.
TEST_F(StationFile, FileTheUserMayOnlyReadIsRead) {
  const std::string path = folder_.Write("ro.dta", Record("n", "s", "u"));
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  EXPECT_TRUE(RunUnprivileged([&] {
    try {
      return Fields(sources::ReadiniFrom(path)) == Texts{"n", "s", "u"};
    } catch (const sources::InputError&) {
      return false;
    }
  }));
}

TEST_F(StationFile, FileTheUserMayNotReadIsRefused) {
  const std::string path = folder_.Write("closed.dta", Record("n", "s", "u"));
  ASSERT_EQ(::chmod(path.c_str(), 0000), 0);
  EXPECT_TRUE(RunUnprivileged([&] {
    try {
      sources::ReadiniFrom(path);
    } catch (const sources::InputError& error) {
      return std::string(error.what()) == "File access denied";
    }
    return false;
  }));
}

TEST_F(StationFile, FifoHoldsNoRecordAndDoesNotHang) {
  const std::string fifo = folder_ / "fifo.dta";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_FALSE(sources::ReadiniFrom(fifo));
}

TEST(StationFilePath, IsTheExecutablesPathWithDta) {
  const std::string path = sources::StationFilePath();
  EXPECT_EQ(path.substr(path.size() - 17), "sources_tests.dta") << path;
  EXPECT_EQ(path.front(), '/');
}

}  // namespace
