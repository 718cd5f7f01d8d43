// Opens a stream address with the engine and prints what the player would see: the header
// tags, the format, each title as it changes, and the state and levels once a second.
//
//   talvoranest-probe [--no-play] [--seconds N] [--timeout MS] URL
//
// Exit code: 0 when the stream opened, 1 when it failed, 2 for a usage error.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "engine/Log.h"
#include "engine/bass.h"
#include "stream/EngineConfig.h"
#include "stream/TagText.h"

namespace {

// Falls back to "other" when the engine has no name for the type, so the format line always has a
// word there.
std::string FormatText(DWORD ctype) {
  const char* name = stream::FormatNameOfType(ctype);
  return name ? name : "other";
}

struct Options {
  bool play = true;
  int seconds = 10;
  DWORD timeoutMs = stream::kConnectTimeoutMs;
  const char* url = nullptr;
};

// Serialises output from the main loop and from the engine's download and sync callbacks, which
// can run on other threads. The lock keeps each line whole, and the flush makes it appear at once,
// even through a pipe.
std::mutex printMutex;

void Print(const std::string& line) {
  std::lock_guard lock(printMutex);
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

const char* StateName(DWORD state) {
  switch (state) {
    case BASS_ACTIVE_PLAYING:
      return "playing";
    case BASS_ACTIVE_STALLED:
      return "stalled";
    case BASS_ACTIVE_PAUSED:
      return "paused";
    default:
      return "stopped";
  }
}

void PrintSeries(const char* title, const std::optional<std::string>& series) {
  // A tag set that is absent prints nothing, not even its heading.
  if (!series) return;
  Print(std::string(title) + ":");
  for (std::string_view entry : engine::SeriesEntries(*series)) Print("  " + std::string(entry));
}

void OnDownload(const void* buffer, DWORD length, void*) {
  // With BASS_STREAM_STATUS, the download callback also passes status text with length 0. Data
  // chunks (length above 0) and calls without a buffer print nothing.
  if (buffer && length == 0) Print(std::string("status: ") + static_cast<const char*>(buffer));
}

void OnTitle(HSYNC, DWORD channel, DWORD, void*) {
  // Both Shoutcast and WMA title tags are checked. Each one present is printed, cut at its first
  // NUL.
  for (DWORD type : {BASS_TAG_META, BASS_TAG_WMA_META}) {
    if (auto text = BASS_ChannelGetTags(channel, type))
      Print("title: " + text->substr(0, text->find('\0')));
  }
}

// Returns false on an unknown option, an option without its value, a second URL or no URL. atoi
// turns a non-number into 0, so "--seconds x" watches for no seconds at all.
bool ParseArguments(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--no-play") {
      options.play = false;
    } else if (arg == "--seconds" && i + 1 < argc) {
      options.seconds = std::atoi(argv[++i]);
    } else if (arg == "--timeout" && i + 1 < argc) {
      options.timeoutMs = static_cast<DWORD>(std::atoi(argv[++i]));
    } else if (!arg.starts_with("--") && !options.url) {
      options.url = argv[i];
    } else {
      return false;
    }
  }
  return options.url != nullptr;
}

void LogToStdout() {
  // The engine's own account of what went wrong, as the player logs it when asked to.
  engine::SetLogSink([](engine::LogArea area, engine::LogLevel, const std::string& text) {
    // Indexed by the area's numeric value, so the three names must follow LogArea's order.
    static const char* const kAreas[] = {"net", "decode", "output"};
    Print(std::string("log [") + kAreas[static_cast<int>(area)] + "]: " + text);
  });
}

// The stream, or 0 after printing why it failed.
HSTREAM Open(const Options& options) {
  // The timing is taken around the blocking create, so it covers the whole connect, within the
  // timeout that was set beforehand.
  const auto start = std::chrono::steady_clock::now();
  const HSTREAM stream = BASS_StreamCreateURL(
      options.url, 0, BASS_STREAM_BLOCK | BASS_STREAM_STATUS, OnDownload, nullptr);
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - start);
  if (!stream) {
    // Read right after the failure, before another engine call can replace the code.
    const int code = BASS_ErrorGetCode();
    Print("error " + std::to_string(code) + ": " + engine::ErrorText(code) + " (after " +
          std::to_string(elapsed.count()) + " ms)");
    return 0;
  }
  Print("opened in " + std::to_string(elapsed.count()) + " ms");
  return stream;
}

void PrintOpened(HSTREAM stream) {
  PrintSeries("ICY headers", BASS_ChannelGetTags(stream, BASS_TAG_ICY));
  PrintSeries("HTTP headers", BASS_ChannelGetTags(stream, BASS_TAG_HTTP));
  PrintSeries("Ogg comments", BASS_ChannelGetTags(stream, BASS_TAG_OGG));
  PrintSeries("WMA tags", BASS_ChannelGetTags(stream, BASS_TAG_WMA));
  BASS_CHANNELINFO info;
  BASS_ChannelGetInfo(stream, &info);
  Print("format: " + FormatText(info.ctype) + ", " + std::to_string(info.freq) + " Hz, " +
        std::to_string(info.chans) + " channel(s)");
  Print("buffer: " + std::to_string(BASS_StreamGetFilePosition(stream, BASS_FILEPOS_END)) +
        " bytes");
}

// Once a second: the state, the levels and how full the buffer is.
void Watch(HSTREAM stream, const Options& options) {
  for (int second = 1; second <= options.seconds; ++second) {
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const DWORD state = BASS_ChannelIsActive(stream);
    const DWORD level = BASS_ChannelGetLevel(stream);
    // Bytes downloaded but not yet decoded. For example, downloaded 300000 and current 200000 give
    // a fill of 100000.
    const QWORD fill = BASS_StreamGetFilePosition(stream, BASS_FILEPOS_DOWNLOAD) -
                       BASS_StreamGetFilePosition(stream, BASS_FILEPOS_CURRENT);
    const QWORD end = BASS_StreamGetFilePosition(stream, BASS_FILEPOS_END);
    std::string line = std::to_string(second) + "s: " + StateName(state);
    // ~0 means no level could be read. Otherwise the low word is the left channel and the high
    // word is the right.
    if (level != ~DWORD{0})
      line += ", level " + std::to_string(level & 0xFFFF) + "/" + std::to_string(level >> 16);
    // Skipped when the end is unknown or zero, which would divide by zero. With an end of 500000,
    // the fill above prints 20%.
    if (end != kFilePosError && end != 0)
      line += ", buffer " + std::to_string(fill * 100 / end) + "%";
    Print(line);
    // While playing, a stop ends the watch early. With --no-play the channel is stopped from the
    // start, so the loop runs its full length.
    if (state == BASS_ACTIVE_STOPPED && options.play) break;
  }
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseArguments(argc, argv, options)) {
    std::fprintf(stderr, "usage: %s [--no-play] [--seconds N] [--timeout MS] URL\n", argv[0]);
    return 2;
  }
  LogToStdout();
  if (!BASS_Init(-1, 44100, 0, nullptr, nullptr)) {
    const int code = BASS_ErrorGetCode();
    Print("error " + std::to_string(code) + ": " + engine::ErrorText(code));
    return 1;
  }
  // Set before Open, so the connect timeout applies to it.
  stream::ConfigureEngine(options.timeoutMs);
  const HSTREAM stream = Open(options);
  if (!stream) {
    BASS_Free();
    return 1;
  }
  PrintOpened(stream);
  for (DWORD type : {BASS_SYNC_META, BASS_SYNC_OGG_CHANGE, BASS_SYNC_WMA_META})
    BASS_ChannelSetSync(stream, type, 0, OnTitle, nullptr);
  // Called by hand once, to print a title the stream already carries; the syncs report only later
  // changes.
  OnTitle(0, stream, 0, nullptr);
  if (options.play) BASS_ChannelPlay(stream, kFalse);
  Watch(stream, options);
  BASS_StreamFree(stream);
  BASS_Free();
  return 0;
}
