/*
 * Sends engine log lines to a single sink set by SetLogSink, throttling each area on its own under
 * one mutex. A line identical to the area's previous one is only counted, and the count is
 * reported before the next different line. Past 40 lines in a 10-second window, further lines are
 * counted and reported when a later line opens a new window. The atomic flag lets Log return
 * before formatting or locking when no sink is set.
 */
#include "engine/Log.h"

#include <atomic>
#include <chrono>
#include <mutex>

#include "engine/LogText.h"
#include "engine/bass.h"

namespace engine {
namespace {

constexpr auto kWindow = std::chrono::seconds(10);
constexpr int kLinesPerWindow = 40;
constexpr int kAreas = 3;

// `last` holds the area's most recent distinct line, and `repeats` counts identical lines since
// then. `written` and `leftOut` count lines sent and dropped in the window that began at
// `windowStart`.
struct AreaBudget {
  std::chrono::steady_clock::time_point windowStart{};
  int written = 0;
  int leftOut = 0;
  std::string last;
  int repeats = 0;
};

struct LogState {
  std::mutex mutex;
  LogSink sink;                      // guarded by mutex
  AreaBudget areas[kAreas];          // guarded by mutex
  std::atomic<bool> enabled{false};  // whether sink is set, read without the lock
};

LogState& State() {
  static LogState state;
  return state;
}

}  // namespace

// Replacing the sink clears every budget, so counts built up earlier are never reported to the new
// sink. An empty sink turns logging off.
void SetLogSink(LogSink sink) {
  LogState& state = State();
  std::lock_guard lock(state.mutex);
  state.sink = std::move(sink);
  for (AreaBudget& area : state.areas) area = AreaBudget{};
  state.enabled = static_cast<bool>(state.sink);
}

bool LogEnabled() {
  return State().enabled.load(std::memory_order_relaxed);
}

void Log(LogArea area, LogLevel level, std::string_view text) {
  LogState& state = State();
  // The relaxed read is only a fast exit; the sink is checked again under the lock, because it may
  // have been cleared in between.
  if (!LogEnabled()) return;
  // Lines carry addresses, header lines and titles as servers sent them.
  const std::string line = PrintableLogText(text);
  std::lock_guard lock(state.mutex);
  if (!state.sink) return;
  // The modulo folds an area value of 3 or more onto one of the three budgets; for example, 4
  // shares budget 1.
  AreaBudget& budget = state.areas[static_cast<int>(area) % kAreas];
  // Duplicates are compared in printable form. They are counted even when the budget is spent, and
  // they use none of it.
  if (line == budget.last) {
    ++budget.repeats;
    return;
  }
  const auto now = std::chrono::steady_clock::now();
  // Expiry is checked only when a distinct line arrives. The left-out count is then sent as a
  // warning that is not charged to the new window.
  if (now - budget.windowStart >= kWindow) {
    if (budget.leftOut > 0)
      state.sink(area, LogLevel::kWarning,
                 std::to_string(budget.leftOut) + " more lines left out in the last 10 s");
    budget.windowStart = now;
    budget.written = 0;
    budget.leftOut = 0;
  }
  // The repeat count goes out at the new line's level, before that line, and does not count toward
  // `written`.
  if (budget.repeats > 0) {
    state.sink(area, level, "last line repeated " + std::to_string(budget.repeats) + " times");
    budget.repeats = 0;
  }
  // `last` is updated even for a line about to be dropped, so its repeats are still collapsed. For
  // example, the 41st distinct line in a window only raises `leftOut` to 1.
  budget.last = line;
  if (budget.written >= kLinesPerWindow) {
    ++budget.leftOut;
    return;
  }
  ++budget.written;
  state.sink(area, level, budget.last);
}

// Maps engine error codes to fixed text, giving "unknown error" for any code not listed. The
// returned strings are literals, valid for the whole run.
const char* ErrorText(int code) {
  switch (code) {
    case BASS_OK:
      return "no error";
    case BASS_ERROR_INIT:
      return "the engine is not initialised";
    case BASS_ERROR_FILEOPEN:
      return "connection refused or the address cannot be opened";
    case BASS_ERROR_DRIVER:
      return "no sound output device";
    case BASS_ERROR_MEM:
      return "out of memory, or the reply exceeded a size limit";
    case BASS_ERROR_SSL:
      return "TLS handshake or certificate failure";
    case BASS_ERROR_NONET:
      return "host name could not be resolved";
    case BASS_ERROR_TIMEOUT:
      return "timed out";
    case BASS_ERROR_FILEFORM:
      return "not a stream in a known format";
    case BASS_ERROR_CODEC:
      return "no decoder for the stream's codec";
    case BASS_ERROR_HTTP:
      return "the server answered with an error status";
    case BASS_ERROR_PLAYLIST:
      return "playlist at the address was empty, too deep or a loop";
    case BASS_ERROR_PROTOCOL:
      return "the stream is encrypted";
    default:
      return "unknown error";
  }
}

}  // namespace engine
