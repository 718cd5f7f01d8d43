// Every request is made with its schemes, redirects, time-out and certificate checks, or not
// at all.
#include "engine/real/net/CurlDefaults.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Log.h"

namespace {

// Routes every engine log line into lines_, so tests can count and search what was logged.
class CurlDefaults : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::SetLogSink([this](engine::LogArea, engine::LogLevel, const std::string& text) {
      lines_.push_back(text);
    });
  }
  // Clears the sink so that later logging does not call into a fixture that has already been
  // destroyed.
  void TearDown() override { engine::SetLogSink({}); }

  engine::StreamOptions options_;
  std::vector<std::string> lines_;
};

TEST_F(CurlDefaults, AnOptionCurlRefusesMeansNoRequestAndALogLine) {
  CURLcode failure = CURLE_OK;
  const std::string url = "http://127.0.0.1:1/stream";
  // Curl rejects the unknown scheme "nosuch" in CURLOPT_PROTOCOLS_STR. The request is then not
  // built: the result is null, the curl code is passed back through failure, and one log line
  // names both the address and the refused option.
  EXPECT_EQ(engine::NewStreamRequest(options_, url, failure, {"http,nosuch", true}), nullptr);
  EXPECT_EQ(failure, CURLE_UNSUPPORTED_PROTOCOL);
  ASSERT_EQ(lines_.size(), 1u);
  EXPECT_NE(lines_.front().find(url), std::string::npos) << lines_.front();
  EXPECT_NE(lines_.front().find("PROTOCOLS_STR"), std::string::npos) << lines_.front();

  failure = CURLE_OK;
  // With the default policy the same address is accepted, which shows that the refusal came from
  // the scheme list. The caller owns the handle and must free it.
  CURL* easy = engine::NewStreamRequest(options_, url, failure);
  EXPECT_NE(easy, nullptr);
  EXPECT_EQ(failure, CURLE_OK);
  curl_easy_cleanup(easy);
}

TEST_F(CurlDefaults, NothingIsSetAfterTheFirstRefusalWhichIsKept) {
  CURL* easy = curl_easy_init();
  ASSERT_NE(easy, nullptr);
  const std::string url = "http://127.0.0.1:1/";
  int marker = 0;
  // Curl refuses a negative redirect limit other than -1 with CURLE_BAD_FUNCTION_ARGUMENT. That
  // first failure is kept, the later settings in the chain are skipped, and only one line is
  // logged.
  engine::CurlOptions set(easy, url);
  set.Set(CURLOPT_MAXREDIRS, -5L)
      .Set(CURLOPT_PROTOCOLS_STR, "nosuch")
      .Set(CURLOPT_PRIVATE, static_cast<void*>(&marker));
  EXPECT_EQ(set.Failure(), CURLE_BAD_FUNCTION_ARGUMENT);
  // stored starts out non-null so that the check proves getinfo actually wrote null, meaning
  // CURLOPT_PRIVATE was never set.
  void* stored = &marker;
  ASSERT_EQ(curl_easy_getinfo(easy, CURLINFO_PRIVATE, &stored), CURLE_OK);
  EXPECT_EQ(stored, nullptr);
  EXPECT_EQ(lines_.size(), 1u);
  curl_easy_cleanup(easy);
}

// The schemes hold for the address itself; nothing here reaches a network.
TEST_F(CurlDefaults, AddressesOutsideThePolicyAreNotOpened) {
  struct Case {
    engine::RequestPolicy policy;
    const char* url;
  };
  // The default policy leaves out file, ftp and dict. The http-only policy leaves out https.
  const Case cases[] = {
      {{}, "file:///etc/hostname"},
      {{}, "ftp://127.0.0.1:1/"},
      {{}, "dict://127.0.0.1:1/"},
      {{"http", false}, "https://127.0.0.1:1/"},
  };
  for (const Case& c : cases) {
    CURLcode failure = CURLE_OK;
    CURL* easy = engine::NewStreamRequest(options_, c.url, failure, c.policy);
    // The handle is still built, and the scheme check happens inside curl_easy_perform. Port 1 and
    // the one-second connect limit keep the case short even if a scheme were let through.
    ASSERT_NE(easy, nullptr) << c.url;
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, 1000L);
    EXPECT_EQ(curl_easy_perform(easy), CURLE_UNSUPPORTED_PROTOCOL) << c.url;
    curl_easy_cleanup(easy);
  }
}

}  // namespace
