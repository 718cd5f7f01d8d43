/*
 * Turns what FFmpeg read (header dictionaries, ID3 timed-metadata packets) and the titles marked
 * in the ring into the Stream's tags. Each tag is set through Stream::SetTag, with a sync code
 * wherever the change is announced.
 */
#include "engine/real/decode/FfmpegTags.h"

#include <string>
#include <string_view>

#include "engine/real/tags/Id3Tag.h"
#include "engine/real/tags/StreamTags.h"

namespace engine {

namespace {

TagEntries Entries(const AVDictionary* dictionary) {
  TagEntries entries;
  const AVDictionaryEntry* entry = nullptr;
  // An empty key with AV_DICT_IGNORE_SUFFIX matches every entry. Passing the previous entry walks
  // the dictionary in order until av_dict_get returns null.
  while ((entry = av_dict_get(dictionary, "", entry, AV_DICT_IGNORE_SUFFIX)))
    entries.emplace_back(entry->key, entry->value);
  return entries;
}

}  // namespace

void PublishHeaderTags(Stream& stream, const AVFormatContext& format, int index, bool changed) {
  const std::string_view name = format.iformat->name;
  const AVStream* audio = format.streams[index];
  if (name == "ogg") {
    const auto comments =
        Entries(av_dict_count(audio->metadata) ? audio->metadata : format.metadata);
    stream.SetTag(BASS_TAG_OGG, OggTagSeries(comments), 0);
    // Metadata the server sends keeps tag 5; only without it does the Ogg title fill tag 5.
    if (!stream.HasIcyMetadata()) {
      if (auto title = ShoutcastTitle(comments)) stream.SetTag(BASS_TAG_META, std::move(*title), 0);
    }
    if (changed) stream.Fire(BASS_SYNC_OGG_CHANGE);
  } else if (name == "asf" && (changed || !stream.Tag(BASS_TAG_WMA))) {
    // Unless a Windows Media server's session read them from the header it sent.
    stream.SetTag(BASS_TAG_WMA, AsfTagSeries(Entries(format.metadata)),
                  changed ? BASS_SYNC_WMA_CHANGE : 0);
  }
}

void PublishTimedMetadata(Stream& stream, const AVPacket& packet) {
  const std::string_view tag(reinterpret_cast<const char*>(packet.data),
                             static_cast<std::size_t>(packet.size));
  auto title = ShoutcastTitle(Id3TextEntries(tag));
  // An unchanged title is not set again, so BASS_SYNC_META fires only on a change.
  if (title && title != stream.Tag(BASS_TAG_META))
    stream.SetTag(BASS_TAG_META, std::move(*title), BASS_SYNC_META);
}

void PublishMarkedTitles(Stream& stream, std::uint64_t ringPosition) {
  // Each title taken fires its own BASS_SYNC_META, in the order TakeTitles returns them.
  for (auto& title : stream.marks.TakeTitles(ringPosition + 1))
    stream.SetTag(BASS_TAG_META, std::move(title), BASS_SYNC_META);
}

}  // namespace engine
