/*
 * Checks how HTTP and ICY reply headers are collected line by line. Add takes one raw line at a
 * time and returns kMore until the blank line gives kComplete, or kTooLarge once the limits on
 * bytes or lines are passed. A new status line throws away the lines already kept. After
 * completion, Status, IsIcy, Lines, Value and Series read the kept block.
 */
#include "engine/real/net/HeaderLines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine {
namespace {

using Result = HeaderLines::Result;

TEST(HeaderLines, KeepsTheIcyReplyAsASeries) {
  HeaderLines headers;
  EXPECT_EQ(headers.Add("ICY 200 OK\r\n"), Result::kMore);
  EXPECT_EQ(headers.Add("icy-name:Radio\r\n"), Result::kMore);
  EXPECT_EQ(headers.Add("icy-br: 128\r\n"), Result::kMore);
  EXPECT_EQ(headers.Add("\r\n"), Result::kComplete);
  EXPECT_TRUE(headers.IsIcy());
  EXPECT_EQ(headers.Status(), 200);
  // Line endings are stripped, each line ends in a NUL, and one more NUL closes the series. That
  // gives 11 + 15 + 12 + 1 = 39 bytes.
  EXPECT_EQ(headers.Series(), std::string("ICY 200 OK\0icy-name:Radio\0icy-br: 128\0\0", 39));
  // Names are matched without regard to case, and the space after the colon is not part of the
  // value.
  EXPECT_EQ(headers.Value("ICY-BR"), "128");
  EXPECT_EQ(headers.Value("icy-genre"), std::nullopt);
}

// After a redirect only the final reply's lines remain.
TEST(HeaderLines, ANewStatusLineStartsOver) {
  HeaderLines headers;
  headers.Add("HTTP/1.1 302 Found\r\n");
  headers.Add("Location: /other\r\n");
  EXPECT_EQ(headers.Add("\r\n"), Result::kComplete);
  // Bare LF line endings are accepted as well as CRLF.
  headers.Add("HTTP/1.0 200 OK\n");
  headers.Add("Content-Type: audio/mpeg\n");
  EXPECT_EQ(headers.Add("\n"), Result::kComplete);
  EXPECT_FALSE(headers.IsIcy());
  EXPECT_EQ(headers.Status(), 200);
  // Only the 200 status line and Content-Type remain, because the 302 reply's Location went with
  // it.
  ASSERT_EQ(headers.Lines().size(), 2u);
  EXPECT_EQ(headers.Value("location"), std::nullopt);
}

TEST(HeaderLines, RefusesHugeHeaderBlocks) {
  HeaderLines manyLines;
  manyLines.Add("HTTP/1.0 200 OK\r\n");
  Result last = Result::kMore;
  // The loop is capped at 1000 lines so that a missing limit fails the test instead of running
  // forever; it stops at the first result other than kMore.
  for (int i = 0; i < 1000 && last == Result::kMore; ++i) last = manyLines.Add("x-filler: 1\r\n");
  EXPECT_EQ(last, Result::kTooLarge);

  HeaderLines longLine;
  longLine.Add("HTTP/1.0 200 OK\r\n");
  // The status line is already counted, so one more line of kMaxBytes goes over the byte limit by
  // itself.
  EXPECT_EQ(longLine.Add(std::string(HeaderLines::kMaxBytes, 'x')), Result::kTooLarge);
}

// Endless header lines end the transfer, whatever lines the server mixes in.
TEST(HeaderLines, EndlessHeadersAreRefused) {
  struct Case {
    const char* what;
    std::vector<std::string> repeated;
  } cases[] = {
      {"filler lines", {"x-filler: 1\r\n"}},
      {"status lines inside the block", {"x-filler: 1\r\n", "HTTP/1.1 200 OK\r\n"}},
      {"reply after reply", {"HTTP/1.1 100 Continue\r\n", "\r\n"}},
  };
  for (const auto& c : cases) {
    HeaderLines headers;
    headers.Add("HTTP/1.1 200 OK\r\n");
    Result last = Result::kMore;
    // Status lines that restart the block, and whole repeated replies, must still count toward the
    // limit. Otherwise a server could restart the count forever; the cap of 100000 keeps the test
    // finite.
    for (int i = 0; i < 100000 && last != Result::kTooLarge; ++i)
      last = headers.Add(c.repeated[i % c.repeated.size()]);
    EXPECT_EQ(last, Result::kTooLarge) << c.what;
    EXPECT_LE(headers.Lines().size(), HeaderLines::kMaxLines) << c.what;
  }
}

TEST(HeaderLines, ANulInsideALineEndsThatEntry) {
  HeaderLines headers;
  headers.Add("ICY 200 OK\r\n");
  // The explicit length of 14 keeps the NUL inside the view, and the kept entry stops at it.
  headers.Add(std::string_view("icy-name:A\0B\r\n", 14));
  EXPECT_EQ(headers.Lines().back(), "icy-name:A");
}

}  // namespace
}  // namespace engine
