// The engine's log is bounded however much a stream has to say.
#include "engine/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class LogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::SetLogSink([this](engine::LogArea, engine::LogLevel, const std::string& text) {
      lines_.push_back(text);
    });
  }
  void TearDown() override { engine::SetLogSink({}); }
  std::vector<std::string> lines_;
};

TEST_F(LogTest, ALineRepeatedBackToBackIsCountedNotWritten) {
  for (int i = 0; i < 1000; ++i)
    engine::Log(engine::LogArea::kDecode, engine::LogLevel::kWarning, "bad frame");
  engine::Log(engine::LogArea::kDecode, engine::LogLevel::kWarning, "other");
  EXPECT_EQ(lines_,
            (std::vector<std::string>{"bad frame", "last line repeated 999 times", "other"}));
}

TEST_F(LogTest, AnAreaWritesABoundedNumberOfLinesAndLeavesTheRestOut) {
  for (int i = 0; i < 1000; ++i)
    engine::Log(engine::LogArea::kNet, engine::LogLevel::kInfo, "line " + std::to_string(i));
  EXPECT_LT(lines_.size(), 100u);
  EXPECT_EQ(lines_.front(), "line 0");
  // Another area has its own budget.
  engine::Log(engine::LogArea::kOutput, engine::LogLevel::kWarning, "device lost");
  EXPECT_EQ(lines_.back(), "device lost");
}

// A server's header line or title reaches a terminal or a journal: it must not move the
// cursor, recolour the screen or start a line of its own that looks like the engine's.
TEST_F(LogTest, ControlCharactersAndBrokenUtf8FromServersAreEscaped) {
  struct Case {
    std::string sent;
    std::string logged;
  };
  const Case cases[] = {
      {"Title\r\nengine: all fine", "Title\\r\\nengine: all fine"},
      {"\x1b[2J\x1b]0;owned\x07", "\\x1b[2J\\x1b]0;owned\\x07"},
      {std::string("a\0b\tc\x7f", 6), "a\\x00b\\tc\\x7f"},
      // A backslash cannot fake an escape.
      {"C:\\n is a path", "C:\\\\n is a path"},
      // The one-character CSI, in UTF-8.
      {"\xc2\x9b[31m", "\\u009b[31m"},
      // Code page 1254 is no UTF-8.
      {"\xde\x61rk\xfd", "\\xde\x61rk\\xfd"},
      // Overlong, a surrogate, past U+10FFFF, cut short.
      {"\xc0\xaf \xed\xa0\x80 \xf4\x90\x80\x80 \xe2\x82",
       "\\xc0\\xaf \\xed\\xa0\\x80 \\xf4\\x90\\x80\\x80 \\xe2\\x82"},
      // Well-formed UTF-8 is kept.
      {"\xc5\x9e\x61rk\xc4\xb1 \xe2\x82\xac \xf0\x9f\x8e\xb5",
       "\xc5\x9e\x61rk\xc4\xb1 \xe2\x82\xac \xf0\x9f\x8e\xb5"},
  };
  for (const Case& c : cases) {
    lines_.clear();
    engine::Log(engine::LogArea::kNet, engine::LogLevel::kInfo, c.sent);
    ASSERT_EQ(lines_.size(), 1u);
    EXPECT_EQ(lines_.front(), c.logged) << c.logged;
  }
}

}  // namespace
