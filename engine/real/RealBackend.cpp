// The engine that really streams, decodes and plays: curl, FFmpeg, SDL and PulseAudio behind
// the operation set. Locks here are held only for table look-ups; no operation waits for a thread
// that may be inside a callback.
#include "engine/real/RealBackend.h"

#include <curl/curl.h>
extern "C" {
#include <libavutil/log.h>
#include <libavutil/mem.h>
}

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>
#include <string_view>
#include <thread>

#include "engine/Log.h"
#include "engine/real/LostAddresses.h"
#include "engine/real/core/Stream.h"
#include "engine/real/core/ThreadGuard.h"
#include "engine/real/decode/Decoder.h"
#include "engine/real/decode/DecoderWhitelist.h"
#include "engine/real/net/Network.h"
#include "engine/real/net/Retries.h"
#include "engine/real/output/Output.h"

namespace engine {
namespace {

// The agent until one is set, and again whenever SetConfigPtr receives a null agent.
constexpr const char* kDefaultAgent = "Talvoranest-Engine/2.4";
// A level covers the last 20 ms heard: what a meter read every 20 ms has not yet shown.
constexpr int kLevelWindowMs = 20;

// Records the error code and passes the failure value through, so each operation can fail in a
// single return expression.
template <typename T>
T Fail(int code, T result) {
  SetError(code);
  return result;
}

// Clears the recorded error on success, so an error query after a good call does not report an
// earlier failure.
template <typename T>
T Ok(T result) {
  SetError(BASS_OK);
  return result;
}

// FFmpeg's warnings go to the engine's log, not to standard error: damaged frames in live
// streams are routine, and only a maintainer who asked wants to see them.
void FfmpegLog(void* context, int level, const char* format, va_list arguments) {
  // FFmpeg levels above AV_LOG_WARNING are less severe, so only warnings and worse are kept, and
  // nothing is formatted while logging is off.
  if (level > AV_LOG_WARNING || !LogEnabled()) return;
  char line[512];
  int printPrefix = 1;
  // printPrefix starts at 1 so the line carries FFmpeg's context prefix; longer messages are cut
  // to the 512-byte buffer.
  av_log_format_line2(context, level, format, arguments, line, sizeof line, &printPrefix);
  std::string_view text(line);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
  // Trailing line breaks are trimmed, and a message that was only line breaks is not logged.
  if (!text.empty()) Log(LogArea::kDecode, LogLevel::kWarning, text);
}

class Real : public Backend {
 public:
  // Runs once, because Instance builds the only Real; the allocation cap bounds any single FFmpeg
  // allocation a damaged stream could ask for.
  Real() {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    av_log_set_level(AV_LOG_WARNING);
    av_log_set_callback(&FfmpegLog);
    av_max_alloc(kMaxFfmpegAllocation);
  }

  // BASSVERSION goes in the high word and 0x0100 in the low word.
  DWORD GetVersion() override { return Ok(BASSVERSION << 16 | 0x0100); }
  BOOL Init(int device, DWORD freq, DWORD flags, void* window, const void* clsid) override;
  HPLUGIN PluginLoad(const char* file, DWORD flags) override;
  BOOL SetConfig(DWORD option, DWORD value) override;
  BOOL SetConfigPtr(DWORD option, const char* value) override;
  BOOL Free() override;
  // Start and Stop pause the output device as a whole; the streams themselves are left alone.
  BOOL Start() override { return SetPaused(false); }
  BOOL Stop() override { return SetPaused(true); }
  float GetVolume() override;
  BOOL SetVolume(float volume) override;
  HSTREAM StreamCreateURL(const char* url, DWORD offset, DWORD flags, DOWNLOADPROC* proc,
                          void* user) override;
  BOOL StreamFree(HSTREAM handle) override;
  BOOL StreamCancelCreations() override;
  // No music handles exist here, so every handle is rejected.
  BOOL MusicFree(HMUSIC) override { return Fail(BASS_ERROR_HANDLE, kFalse); }
  QWORD StreamGetFilePosition(HSTREAM handle, DWORD mode) override;
  BOOL ChannelPlay(DWORD handle, BOOL restart) override;
  DWORD ChannelIsActive(DWORD handle) override;
  DWORD ChannelGetLevel(DWORD handle) override;
  BOOL ChannelGetInfo(DWORD handle, BASS_CHANNELINFO* info) override;
  std::optional<std::string> ChannelGetTags(DWORD handle, DWORD tags) override;
  HSYNC ChannelSetSync(DWORD handle, DWORD type, QWORD param, SYNCPROC* proc, void* user) override;
  QWORD ChannelSeconds2Bytes(DWORD handle, double pos) override;

 private:
  BOOL SetPaused(bool paused);
  // A created, live stream; nullptr (and BASS_ERROR_HANDLE set) otherwise.
  std::shared_ptr<Stream> Find(DWORD handle);
  DWORD State(const Stream& stream);
  StreamOptions OptionsFor(const char* url, DWORD flags, DOWNLOADPROC* proc, void* user);
  HSTREAM Create(const std::shared_ptr<Stream>& stream);
  void Forget(HSTREAM handle);
  void SupersedeWaitingCreations(const std::string& url);  // with mutex_ held

  // Settings: any thread, no lock.
  std::atomic<DWORD> bufferMs_{500};
  std::atomic<DWORD> timeoutMs_{5000};
  std::atomic<DWORD> netBufferMs_{5000};
  std::atomic<DWORD> prebufPercent_{75};
  std::atomic<DWORD> playlists_{0};
  std::atomic<HSYNC> nextSync_{1};

  std::mutex mutex_;
  std::string agent_ = kDefaultAgent;                   // guarded by mutex_
  std::unique_ptr<Output> output_;                      // guarded by mutex_
  std::map<HSTREAM, std::shared_ptr<Stream>> streams_;  // guarded by mutex_
  HSTREAM nextHandle_ = 0x10000001;                     // guarded by mutex_
  LostAddresses lost_{Retries::kGiveUpAfter};           // guarded by mutex_
};

// Process-wide and never destroyed: detached stream threads may still run at exit.
Real* Instance() {
  // The function-local static is initialised once, even under concurrent first calls.
  static Real* const instance = new Real;
  return instance;
}

BOOL Real::Init(int device, DWORD freq, DWORD, void*, const void*) {
  // Only devices -1 and 1 are accepted. freq goes to Output::Open, and flags, window and clsid are
  // ignored.
  if (device != -1 && device != 1) return Fail(BASS_ERROR_DEVICE, kFalse);
  std::lock_guard lock(mutex_);
  // A second Init without Free fails and keeps the existing output.
  if (output_) return Fail(BASS_ERROR_ALREADY, kFalse);
  std::string error;
  output_ = Output::Open(freq, error);
  if (!output_) {
    if (LogEnabled()) Log(LogArea::kOutput, LogLevel::kWarning, "no sound output: " + error);
    return Fail(BASS_ERROR_DRIVER, kFalse);
  }
  return Ok(kTrue);
}

HPLUGIN Real::PluginLoad(const char* file, DWORD) {
  // The formats these add elsewhere are built in here; their names load as no-ops.
  std::string name = file ? file : "";
  // With no separator, find_last_of gives npos and npos + 1 wraps to 0, so the whole name is kept.
  name = name.substr(name.find_last_of("/\\") + 1);
  // For example, "lib/libbass_aac.so" becomes "libbass_aac.so", then "libbass_aac", then
  // "bass_aac", and gets handle 2.
  for (auto& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const char* suffix : {".dll", ".so"}) {
    if (name.ends_with(suffix)) name.resize(name.size() - std::string_view(suffix).size());
  }
  if (name.starts_with("lib")) name.erase(0, 3);
  // The handles are fixed, so loading the same name twice returns the same handle.
  if (name == "basswma") return Ok<HPLUGIN>(1);
  if (name == "bass_aac") return Ok<HPLUGIN>(2);
  return Fail<HPLUGIN>(BASS_ERROR_FILEOPEN, 0);
}

// Values out of range are clamped, not rejected: a buffer of 0 becomes 10 ms. The values are
// copied into each stream by OptionsFor, so a change reaches only streams created afterwards.
BOOL Real::SetConfig(DWORD option, DWORD value) {
  switch (option) {
    case BASS_CONFIG_BUFFER:
      bufferMs_ = std::clamp<DWORD>(value, 10, 5000);
      break;
    case BASS_CONFIG_NET_TIMEOUT:
      timeoutMs_ = std::clamp<DWORD>(value, 100, 600000);
      break;
    case BASS_CONFIG_NET_BUFFER:
      netBufferMs_ = std::clamp<DWORD>(value, 100, 60000);
      break;
    case BASS_CONFIG_NET_PREBUF:
      // A percentage above 100 is stored as 100.
      prebufPercent_ = std::min<DWORD>(value, 100);
      break;
    case BASS_CONFIG_NET_PLAYLIST:
      // Any nonzero value turns on playlist following in OptionsFor.
      playlists_ = value;
      break;
    case BASS_CONFIG_UPDATETHREADS:
      break;  // each stream has its own threads
    default:
      return Fail(BASS_ERROR_ILLTYPE, kFalse);
  }
  return Ok(kTrue);
}

BOOL Real::SetConfigPtr(DWORD option, const char* value) {
  if (option != BASS_CONFIG_NET_AGENT) return Fail(BASS_ERROR_ILLTYPE, kFalse);
  std::lock_guard lock(mutex_);
  // The string needs the lock because it is not atomic like the numeric settings.
  agent_ = value ? value : kDefaultAgent;
  return Ok(kTrue);
}

// The streams and output are taken out under the lock, then killed and closed outside it. A
// creation still in progress is in streams_ too, so Free ends it and StreamCreateURL reports
// BASS_ERROR_INIT.
BOOL Real::Free() {
  std::map<HSTREAM, std::shared_ptr<Stream>> streams;
  std::unique_ptr<Output> output;
  {
    std::lock_guard lock(mutex_);
    if (!output_) return Fail(BASS_ERROR_INIT, kFalse);
    streams.swap(streams_);
    output = std::move(output_);
    lost_.Clear();
  }
  for (auto& [handle, stream] : streams) stream->Kill();
  output.reset();  // the mixing callback never waits, so closing the device is prompt
  return Ok(kTrue);
}

BOOL Real::SetPaused(bool paused) {
  std::lock_guard lock(mutex_);
  if (!output_) return Fail(BASS_ERROR_INIT, kFalse);
  output_->SetPaused(paused);
  // New streams take this value from output_->Paused() when they are created.
  for (auto& [handle, stream] : streams_) stream->outputStopped = paused;
  return Ok(kTrue);
}

float Real::GetVolume() {
  std::lock_guard lock(mutex_);
  if (!output_) return Fail(BASS_ERROR_INIT, -1.0f);
  return Ok(output_->Volume());
}

BOOL Real::SetVolume(float volume) {
  std::lock_guard lock(mutex_);
  if (!output_) return Fail(BASS_ERROR_INIT, kFalse);
  // The range test is written negated so that NaN fails as well.
  if (!(volume >= 0.0f && volume <= 1.0f)) return Fail(BASS_ERROR_ILLPARAM, kFalse);
  output_->SetVolume(volume);
  return Ok(kTrue);
}

// Must be called with mutex_ held and output_ set, because it reads agent_ and output_. autoFree
// goes through Instance, so a stream that frees itself takes the same path as StreamFree.
StreamOptions Real::OptionsFor(const char* url, DWORD flags, DOWNLOADPROC* proc, void* user) {
  StreamOptions options;
  options.url = url;
  options.flags = flags;
  options.proc = proc;
  options.user = user;
  options.timeoutMs = timeoutMs_;
  options.netBufferMs = netBufferMs_;
  options.bufferMs = bufferMs_;
  options.prebufPercent = prebufPercent_;
  options.followPlaylists = playlists_ != 0;
  options.agent = agent_;
  options.outputRate = output_->Rate();
  options.autoFree = [](HSTREAM handle) { Instance()->StreamFree(handle); };
  return options;
}

HSTREAM Real::StreamCreateURL(const char* url, DWORD, DWORD flags, DOWNLOADPROC* proc, void* user) {
  std::shared_ptr<Stream> stream;
  {
    std::lock_guard lock(mutex_);
    if (!output_) return Fail<HSTREAM>(BASS_ERROR_INIT, 0);
    // An address IsStreamAddress rejects fails before a handle is used.
    if (!url || !IsStreamAddress(url)) {
      if (LogEnabled())
        Log(LogArea::kNet, LogLevel::kWarning,
            std::string("cannot open ") + (url ? url : "(no address)") +
                ": not an address the engine streams");
      return Fail<HSTREAM>(BASS_ERROR_FILEOPEN, 0);
    }
    // Handles count up from 0x10000001, and a failed creation still uses one up.
    const HSTREAM handle = nextHandle_++;
    auto options = OptionsFor(url, flags, proc, user);
    // lostAt is set only for an address lost_ still remembers. Older creations waiting on that
    // address are failed before this stream is registered, so the new one is not failed along with
    // them.
    options.lostAt = lost_.LostAt(url, std::chrono::steady_clock::now());
    if (options.lostAt) SupersedeWaitingCreations(url);
    stream = std::make_shared<Stream>(handle, std::move(options));
    // When Multi() is false the stream is never registered and the creation fails with
    // BASS_ERROR_MEM.
    if (!stream->Multi()) return Fail<HSTREAM>(BASS_ERROR_MEM, 0);
    stream->outputStopped = output_->Paused();
    streams_.emplace(handle, stream);  // so that BASS_Free can end the creation
  }
  HSTREAM handle = 0;
  int error = BASS_ERROR_MEM;
  // std::thread throws std::system_error when it cannot start, and the error then stays
  // BASS_ERROR_MEM.
  try {
    handle = Create(stream);
    error = handle ? BASS_OK : stream->Error();
  } catch (const std::system_error&) {  // no thread could be started
  }
  if (handle) {
    std::lock_guard lock(mutex_);
    // A successful open ends the memory of the loss, so later creations on this address do not
    // wait on the extended deadline.
    lost_.Forget(url);
    return Ok(handle);
  }
  if (stream->Dead()) error = BASS_ERROR_INIT;  // BASS_Free ended the creation
  Forget(stream->handle);
  stream->Kill();
  // A creation that returned 0 without recording an error in the stream is reported as a time-out.
  if (error == BASS_OK) error = BASS_ERROR_TIMEOUT;
  if (LogEnabled())
    Log(LogArea::kNet, LogLevel::kWarning,
        std::string("cannot open ") + url + ": error " + std::to_string(error) + ", " +
            ErrorText(error));
  return Fail<HSTREAM>(error, 0);
}

// Runs the creation on the calling thread: headers, status texts, format. 0 on failure.
HSTREAM Real::Create(const std::shared_ptr<Stream>& stream) {
  // One deadline for connecting, the reply and recognising the format; on a lost address the
  // connecting may go on for the rest of its window, each attempt within the time-out.
  const auto timeout = std::chrono::milliseconds(stream->options.timeoutMs);
  auto deadline = std::chrono::steady_clock::now() + timeout;
  const auto& lostAt = stream->options.lostAt;
  // For example, with a 5 s time-out and an address lost 10 s ago, connecting may last until
  // lostAt + kGiveUpAfter + 5 s, if that is later than now + 5 s.
  const auto connectDeadline =
      lostAt ? std::max(deadline, *lostAt + Retries::kGiveUpAfter + timeout) : deadline;
  if (lostAt && LogEnabled()) {
    const auto ago = std::chrono::duration_cast<std::chrono::seconds>(
        std::chrono::steady_clock::now() - *lostAt);
    Log(LogArea::kNet, LogLevel::kInfo,
        stream->options.url + ": lost " + std::to_string(ago.count()) +
            " s ago, trying until it is back");
  }
  // The detached thread holds its own shared_ptr, so the stream outlives its removal from
  // streams_.
  std::thread([stream] {
    RunGuarded(*stream, LogArea::kNet, [&] { RunNetwork(stream); });
  }).detach();
  // Any other phase, failure or time-out, ends the creation with 0.
  if (stream->WaitFor(Stream::Phase::kHeaders, connectDeadline) != Stream::Phase::kHeaders)
    return 0;
  // After a long reconnect, recognising the format still gets a full time-out counted from when
  // the headers arrived.
  if (lostAt) deadline = std::max(deadline, std::chrono::steady_clock::now() + timeout);
  const auto& options = stream->options;
  // Status texts go to the download callback with length 0, only when the caller asked for
  // BASS_STREAM_STATUS. The loop stops early if the stream was ended meanwhile.
  if (options.proc && (options.flags & BASS_STREAM_STATUS)) {
    for (const auto& text : stream->HeaderTexts()) {
      if (stream->Dead()) return 0;
      options.proc(text.c_str(), 0, options.user);
    }
  }
  std::thread(RunDecoder, stream).detach();
  if (stream->WaitFor(Stream::Phase::kReady, deadline) != Stream::Phase::kReady) return 0;
  // MarkCreated comes last. Find and StreamFree accept only created streams, so the handle becomes
  // usable once all three threads are running.
  std::thread([stream] {
    RunGuarded(*stream, LogArea::kNet, [&] { stream->RunEvents(); });
  }).detach();
  stream->MarkCreated();
  return stream->handle;
}

// A creation that waits for a lost address to come back gives way to a newer one on it, so
// that only one tries to connect.
void Real::SupersedeWaitingCreations(const std::string& url) {
  // Only streams not yet created, waiting on a lost address and opening the same address are
  // failed; streams that are already playing are untouched.
  for (auto& [handle, stream] : streams_) {
    if (!stream->Created() && stream->options.lostAt && stream->options.url == url)
      stream->Fail(BASS_ERROR_TIMEOUT);
  }
}

// Only marks them failed: each creating thread wakes, closes its connection and returns.
BOOL Real::StreamCancelCreations() {
  // Created streams are skipped; every creation still running fails with BASS_ERROR_TIMEOUT.
  std::lock_guard lock(mutex_);
  if (!output_) return Fail(BASS_ERROR_INIT, kFalse);
  for (auto& [handle, stream] : streams_) {
    if (stream->Created()) continue;
    if (LogEnabled())
      Log(LogArea::kNet, LogLevel::kInfo, stream->options.url + ": given up for a newer stream");
    stream->Fail(BASS_ERROR_TIMEOUT);
  }
  return Ok(kTrue);
}

void Real::Forget(HSTREAM handle) {
  std::lock_guard lock(mutex_);
  streams_.erase(handle);
}

// A stream still being created is refused, so it can be ended only by Free or by cancelling
// creations.
BOOL Real::StreamFree(HSTREAM handle) {
  std::shared_ptr<Stream> stream;
  {
    std::lock_guard lock(mutex_);
    const auto it = streams_.find(handle);
    if (it == streams_.end() || !it->second->Created()) return Fail(BASS_ERROR_HANDLE, kFalse);
    stream = std::move(it->second);
    streams_.erase(it);
    if (output_) output_->Remove(stream.get());
    // A lost connection is remembered, so the next creation on this address keeps trying until the
    // address is back.
    if (const auto lostAt = stream->ConnectionLostAt())
      lost_.Remember(stream->options.url, *lostAt);
  }
  stream->Kill();
  return Ok(kTrue);
}

// Sets the error as a side effect, so callers that return right after a successful look-up leave
// it at BASS_OK.
std::shared_ptr<Stream> Real::Find(DWORD handle) {
  std::lock_guard lock(mutex_);
  const auto it = streams_.find(handle);
  if (it == streams_.end() || !it->second->Created() || it->second->Dead()) {
    SetError(BASS_ERROR_HANDLE);
    return nullptr;
  }
  SetError(BASS_OK);
  return it->second;
}

QWORD Real::StreamGetFilePosition(HSTREAM handle, DWORD mode) {
  const auto stream = Find(handle);
  if (!stream) return kFilePosError;
  const auto& ring = stream->ring;
  switch (mode) {
    // CURRENT and DOWNLOAD are running totals since creation, not offsets in the ring.
    case BASS_FILEPOS_CURRENT:
      return ring.Consumed();
    case BASS_FILEPOS_DOWNLOAD:
      return ring.Written();
    case BASS_FILEPOS_END: {
      // Streamed in blocks, the data never all exists at once: the end is the buffer's size.
      const auto length = stream->ContentLength();
      // The content length is used only when it is known and the stream is not read in blocks;
      // otherwise the buffer's capacity is the end.
      if (length && !(stream->options.flags & BASS_STREAM_BLOCK)) return *length;
      return ring.Capacity();
    }
    case BASS_FILEPOS_WMA_BUFFER:
      if (!stream->IsAsf()) return Fail(BASS_ERROR_NOTAVAIL, kFilePosError);
      // For example, 30000 bytes stored in a 40000-byte ring gives 75. A capacity of 0 gives 0
      // rather than dividing by zero.
      return ring.Capacity() ? std::min<QWORD>(ring.Fill() * 100 / ring.Capacity(), 100) : 0;
    default:
      return Fail(BASS_ERROR_ILLPARAM, kFilePosError);
  }
}

// restart is ignored, and success leaves the BASS_OK that Find set.
BOOL Real::ChannelPlay(DWORD handle, BOOL) {
  const auto stream = Find(handle);
  if (!stream) return kFalse;
  std::lock_guard lock(mutex_);
  if (!output_) return Fail(BASS_ERROR_INIT, kFalse);
  stream->playing = true;
  output_->Add(stream);
  return kTrue;
}

// Checks run in order: never played or played out is stopped, then a paused device, then a stall
// or an output nobody hears.
DWORD Real::State(const Stream& stream) {
  if (!stream.playing || stream.playedOut) return BASS_ACTIVE_STOPPED;
  std::lock_guard lock(mutex_);
  if (!output_) return BASS_ACTIVE_STOPPED;
  if (output_->Paused()) return BASS_ACTIVE_PAUSED;
  // Playing into a sound server that went away is nothing heard: a stall, as the listener
  // knows it.
  return stream.stalled || output_->Unheard() ? BASS_ACTIVE_STALLED : BASS_ACTIVE_PLAYING;
}

DWORD Real::ChannelIsActive(DWORD handle) {
  const auto stream = Find(handle);
  return stream ? State(*stream) : BASS_ACTIVE_STOPPED;
}

DWORD Real::ChannelGetLevel(DWORD handle) {
  const auto stream = Find(handle);
  // ~0 (0xFFFFFFFF) is the failure value, as in the non-playing case below.
  if (!stream) return ~DWORD{0};
  if (State(*stream) != BASS_ACTIVE_PLAYING) return Fail(BASS_ERROR_NOPLAY, ~DWORD{0});
  std::lock_guard lock(mutex_);
  // Reads the level over the last 20 ms heard at the device, not the audio just mixed.
  return output_ ? output_->LevelHeard(*stream, kLevelWindowMs) : 0;
}

BOOL Real::ChannelGetInfo(DWORD handle, BASS_CHANNELINFO* info) {
  const auto stream = Find(handle);
  if (!stream) return kFalse;
  if (!info) return Fail(BASS_ERROR_ILLPARAM, kFalse);
  *info = stream->Info();
  return kTrue;
}

std::optional<std::string> Real::ChannelGetTags(DWORD handle, DWORD tags) {
  const auto stream = Find(handle);
  if (!stream) return std::nullopt;
  auto tag = stream->Tag(tags);
  if (!tag) SetError(BASS_ERROR_NOTAVAIL);
  return tag;
}

HSYNC Real::ChannelSetSync(DWORD handle, DWORD type, QWORD, SYNCPROC* proc, void* user) {
  const auto stream = Find(handle);
  if (!stream) return 0;
  // Only these four types are accepted, and param is ignored.
  if (type != BASS_SYNC_META && type != BASS_SYNC_OGG_CHANGE && type != BASS_SYNC_WMA_CHANGE &&
      type != BASS_SYNC_WMA_META)
    return Fail<HSYNC>(BASS_ERROR_ILLTYPE, 0);
  if (!proc) return Fail<HSYNC>(BASS_ERROR_ILLPARAM, 0);
  // The atomic counter gives unique ids across all streams without the lock.
  const HSYNC id = nextSync_++;
  stream->AddSync(id, type, proc, user);
  return id;
}

QWORD Real::ChannelSeconds2Bytes(DWORD handle, double pos) {
  const auto stream = Find(handle);
  if (!stream) return kFilePosError;
  if (!(pos >= 0)) return Fail(BASS_ERROR_ILLPARAM, kFilePosError);
  const auto info = stream->Info();
  // The frame count is truncated before it is multiplied, so the result is whole 16-bit frames:
  // 1.5 s at 44100 Hz stereo gives 66150 × 2 × 2 = 264600.
  return static_cast<QWORD>(pos * info.freq) * info.chans * 2;
}

}  // namespace

std::shared_ptr<Backend> RealBackend() {
  // No-op deleter: the backend outlives every owner (see Instance).
  return std::shared_ptr<Backend>(Instance(), [](Backend*) {});
}

}  // namespace engine
