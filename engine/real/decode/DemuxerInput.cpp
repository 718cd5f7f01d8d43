#include "engine/real/decode/DemuxerInput.h"

#include <algorithm>
#include <cstring>

namespace engine {

namespace {

constexpr std::size_t kPageHeaderBytes = 27;
constexpr std::size_t kReadBytes = 16 * 1024;
constexpr char kCapture[] = "OggS";

}  // namespace

bool DemuxerInput::Fill(std::size_t wanted) {
  while (Buffered() < wanted && end_ > 0) {
    if (begin_ > 0 && begin_ == buffer_.size()) {
      buffer_.clear();
      begin_ = 0;
    } else if (begin_ >= kReadBytes) {
      buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(begin_));
      begin_ = 0;
    }
    const std::size_t have = buffer_.size();
    const std::size_t room = std::max(wanted - Buffered(), kReadBytes);
    buffer_.resize(have + room);
    const int n = source_(buffer_.data() + have, static_cast<int>(room));
    buffer_.resize(have + static_cast<std::size_t>(std::max(n, 0)));
    if (n <= 0) end_ = n;
  }
  return Buffered() >= wanted;
}

void DemuxerInput::NextOggPart() {
  const bool page =
      Fill(kPageHeaderBytes) && std::memcmp(buffer_.data() + begin_, kCapture, 4) == 0;
  const std::uint8_t* at = buffer_.data() + begin_;
  const std::size_t buffered = Buffered();
  if (!page) {
    // Not a page here: what comes before the next capture pattern passes as it is (the
    // demuxer skips it), keeping a pattern's possible start.
    if (buffered == 0) return;
    const auto* found = std::search(at + 1, at + buffered, kCapture, kCapture + 4);
    ready_ = found < at + buffered      ? static_cast<std::size_t>(found - at)
             : end_ > 0 && buffered > 4 ? buffered - 3
                                        : buffered;
    return;
  }
  const std::size_t segments = at[26];
  if (!Fill(kPageHeaderBytes + segments)) {
    ready_ = Buffered();
    return;
  }
  at = buffer_.data() + begin_;
  std::size_t pageBytes = kPageHeaderBytes + segments;
  for (std::size_t i = 0; i < segments; ++i) pageBytes += at[kPageHeaderBytes + i];
  if (!Fill(pageBytes)) {
    ready_ = Buffered();  // the end came within the page
    return;
  }
  comments_.Page(buffer_.data() + begin_, pageBytes);
  ready_ = pageBytes;
}

int DemuxerInput::Read(std::uint8_t* out, int size) {
  if (size <= 0) return 0;
  for (;;) {
    if (ready_ > 0) {
      const std::size_t n = std::min(ready_, static_cast<std::size_t>(size));
      std::memcpy(out, buffer_.data() + begin_, n);
      begin_ += n;
      ready_ -= n;
      return static_cast<int>(n);
    }
    if (mode_ == Mode::kPass) {
      if (Buffered() > 0) {
        ready_ = Buffered();
        continue;
      }
      return end_ <= 0 ? end_ : source_(out, size);
    }
    if (mode_ == Mode::kStart) {
      Fill(4);
      if (Buffered() == 0) return end_;
      mode_ = Buffered() >= 4 && std::memcmp(buffer_.data() + begin_, kCapture, 4) == 0
                  ? Mode::kOgg
                  : Mode::kPass;
      continue;
    }
    NextOggPart();
    if (ready_ == 0) return end_;
  }
}

}  // namespace engine
