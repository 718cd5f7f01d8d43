#include "engine/real/decode/DemuxerInput.h"

extern "C" {
#include <libavutil/error.h>
}

#include <algorithm>
#include <cstring>
#include <span>

#include "engine/real/decode/AdtsFrame.h"
#include "engine/real/tags/Id3Tag.h"

namespace engine {

namespace {

constexpr std::size_t kPageHeaderBytes = 27;
constexpr std::size_t kReadBytes = 16 * 1024;
constexpr char kCapture[] = "OggS";
constexpr std::size_t kId3HeaderBytes = 10;
// Where an ADTS stream's first whole frame is looked for: a station may start mid-frame.
constexpr std::size_t kAdtsSearchBytes = 2 * 1024;
constexpr int kAdtsCandidates = 4;
constexpr std::uint8_t kTransportSync = 0x47;
// The demuxer reads ahead of its packets by its buffer, at most a few thousand small tags;
// past this many, the oldest skip is taken as behind every position still asked.
constexpr std::size_t kMaxSkipsAhead = 4096;

std::span<const std::uint8_t> Bytes(std::string_view view) {
  return {reinterpret_cast<const std::uint8_t*>(view.data()), view.size()};
}

}  // namespace

std::string_view DemuxerInput::View() const {
  return {reinterpret_cast<const char*>(buffer_.data() + begin_), Buffered()};
}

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

void DemuxerInput::SkipTag(std::size_t size) {
  if (size > kMaxId3Bytes) {
    begin_ = buffer_.size();
    end_ = AVERROR_INVALIDDATA;
    return;
  }
  skipLeft_ = size;
  skipped_ += size;
  if (!skips_.empty() && skips_.back().handedAt == handed_) {
    skips_.back().total = skipped_;
  } else {
    skips_.push_back({handed_, skipped_});
  }
  if (skips_.size() > kMaxSkipsAhead) {
    settled_ = skips_.front().total;
    skips_.pop_front();
  }
}

std::uint64_t DemuxerInput::SourcePosition(std::uint64_t handed) {
  while (!skips_.empty() && skips_.front().handedAt <= handed) {
    settled_ = skips_.front().total;
    skips_.pop_front();
  }
  return handed + settled_;
}

bool DemuxerInput::NextStartPart() {
  Fill(kId3HeaderBytes);
  const std::string_view head = View();
  if (head.empty()) return false;
  if (IsId3Header(head)) {
    const std::size_t size = *Id3TagSize(head);
    if (size <= headBudget_) {
      headBudget_ -= size;
      Fill(size);
      ready_ = std::min(size, Buffered());
    } else {
      SkipTag(size);
    }
    return true;
  }
  mode_ = head.starts_with(kCapture) ? Mode::kOgg : StartsAdts() ? Mode::kAdts : Mode::kPass;
  return true;
}

bool DemuxerInput::StartsAdts() {
  if (static_cast<std::uint8_t>(View().front()) == kTransportSync) return false;
  // A stream that starts mid-frame waits for a little more of its start (what a demuxer
  // reads before it knows the stream anyway).
  if (!IsAdtsHeader(Bytes(View()))) Fill(kAdtsSearchBytes);
  int candidates = 0;
  for (std::size_t at = 0; at < std::min(Buffered(), kAdtsSearchBytes); ++at) {
    const std::size_t length =
        IsAdtsHeader(Bytes(View().substr(at))) ? AdtsFrameBytes(Bytes(View().substr(at))) : 0;
    if (length == 0) continue;
    if (++candidates > kAdtsCandidates) return false;
    Fill(at + length + kId3HeaderBytes);
    const std::string_view next = View().substr(std::min(at + length, Buffered()));
    if (IsAdtsHeader(Bytes(next)) || IsId3Header(next) || (next.empty() && end_ <= 0)) return true;
  }
  return false;
}

bool DemuxerInput::NextAdtsPart() {
  Fill(kId3HeaderBytes);
  const std::string_view here = View();
  if (here.empty()) return false;
  if (IsId3Header(here)) {
    SkipTag(*Id3TagSize(here));
    return end_ > 0 || skipLeft_ > 0;
  }
  if (const std::size_t frame = AdtsFrameBytes(Bytes(here)); frame > 0) {
    Fill(frame);
    ready_ = std::min(frame, Buffered());
    return true;
  }
  // Out of step: what comes before the next sync word or tag passes as it is (the demuxer
  // looks for the sync word itself), keeping a possible start of either.
  for (std::size_t at = 1; at + 1 < here.size(); ++at) {
    const auto byte = static_cast<std::uint8_t>(here[at]);
    const auto next = static_cast<std::uint8_t>(here[at + 1]);
    if ((byte == 0xFF && (next & 0xF0) == 0xF0) || here.substr(at).starts_with("ID3")) {
      ready_ = at;
      return true;
    }
  }
  ready_ = end_ > 0 && here.size() > 2 ? here.size() - 2 : here.size();
  return true;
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
      handed_ += n;
      return static_cast<int>(n);
    }
    if (skipLeft_ > 0) {
      if (!Fill(1)) return end_;
      const std::size_t n =
          static_cast<std::size_t>(std::min<std::uint64_t>(skipLeft_, Buffered()));
      begin_ += n;
      skipLeft_ -= n;
      continue;
    }
    bool going = true;
    switch (mode_) {
      case Mode::kPass:
        if (Buffered() > 0) {
          ready_ = Buffered();
          continue;
        }
        if (end_ <= 0) return end_;
        if (const int n = source_(out, size); n <= 0) {
          return n;
        } else {
          handed_ += static_cast<std::uint64_t>(n);
          return n;
        }
      case Mode::kStart:
        going = NextStartPart();
        break;
      case Mode::kAdts:
        going = NextAdtsPart();
        break;
      case Mode::kOgg:
        NextOggPart();
        going = ready_ > 0;
        break;
    }
    if (!going) return end_;
  }
}

}  // namespace engine
