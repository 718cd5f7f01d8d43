/*
 * Decides whether a reply body is audio or a playlist, and finds a playlist's first stream
 * address. ClassifyBody judges from the content type and the first body bytes. FirstPlaylistEntry
 * picks a reader by how the body opens: PLS, ASX/XML, or one entry per line. It rejects an entry
 * that holds a NUL, and one that is not an address when relative entries are not allowed. It then
 * resolves the entry against the playlist's own address with curl's URL parser. The readers return
 * views into the body, so the body must live until Resolve copies the entry.
 */
#include "engine/real/net/PlaylistAtUrl.h"

#include <curl/curl.h>

#include <array>

#include "engine/real/tags/AsciiText.h"

namespace engine {
namespace {

// Content types that make a body a playlist whatever it starts with; compared without regard to
// case, after ClassifyBody has cut off any parameters.
constexpr std::array kPlaylistTypes = {
    "audio/x-scpls",
    "audio/scpls",
    "application/pls+xml",
    "audio/x-mpegurl",
    "audio/mpegurl",
    "application/x-mpegurl",
    "application/vnd.apple.mpegurl",
    "video/x-ms-asx",
    "audio/x-ms-asx",
    "video/x-ms-wax",
    "audio/x-ms-wax",
    "video/x-ms-wvx",
};

std::string_view SkipBomAndBlanks(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  return Trim(text);
}

bool LooksLikeAddress(std::string_view line) {
  return StartsWithNoCase(line, "http://") || StartsWithNoCase(line, "https://") ||
         StartsWithNoCase(line, "mms://") || StartsWithNoCase(line, "icy://");
}

bool IsText(std::string_view bytes) {
  for (unsigned char c : bytes) {
    // Only control bytes other than CR, LF and tab count as binary; bytes of 0x80 and up pass, so
    // UTF-8 text is text.
    if (c < 0x20 && c != '\r' && c != '\n' && c != '\t') return false;
  }
  return true;
}

// The first trimmed line for which `found` gives a value. Read in place: a body of line
// breaks would otherwise cost a list entry per byte.
template <typename F>
std::optional<std::string_view> FirstLine(std::string_view body, F found) {
  while (!body.empty()) {
    // CR and LF each end a line, so a CR LF pair yields an empty line between them, which every
    // `found` here rejects.
    const auto end = body.find_first_of("\r\n");
    if (auto value = found(Trim(body.substr(0, end)))) return value;
    if (end == std::string_view::npos) break;
    body.remove_prefix(end + 1);
  }
  return std::nullopt;
}

std::optional<std::string_view> FromPls(std::string_view body) {
  return FirstLine(body, [](std::string_view line) -> std::optional<std::string_view> {
    const auto eq = line.find('=');
    if (eq == std::string_view::npos || !StartsWithNoCase(line, "file")) return std::nullopt;
    const auto value = Trim(line.substr(eq + 1));
    if (value.empty()) return std::nullopt;
    return value;
  });
}

std::optional<std::string_view> FromLines(std::string_view body) {
  return FirstLine(body, [](std::string_view line) -> std::optional<std::string_view> {
    // Skips '#' comments and directives and '[' section lines; the first other nonempty line is
    // taken as it stands.
    if (line.empty() || line.front() == '#' || line.front() == '[') return std::nullopt;
    return line;
  });
}

// First <ref href="..."> (quotes " or ', any case).
std::optional<std::string_view> FromAsx(std::string_view body) {
  // The lower-case copy keeps the body's offsets, so the value is cut from the original body with
  // its case intact.
  std::string lower(body);
  for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (std::size_t at = lower.find("<ref"); at != std::string::npos;
       at = lower.find("<ref", at + 4)) {
    const auto href = lower.find("href", at);
    const auto close = lower.find('>', at);
    if (href == std::string::npos || href > close) continue;
    const auto quote = lower.find_first_of("\"'", href);
    if (quote == std::string::npos || quote > close) continue;
    // The closing quote must be the same kind as the opening one.
    const auto end = lower.find(lower[quote], quote + 1);
    if (end == std::string::npos) continue;
    auto value = Trim(body.substr(quote + 1, end - quote - 1));
    if (!value.empty()) return value;
  }
  return std::nullopt;
}

// Resolves a relative entry against the playlist's own address; ASX "mms://" means HTTP here.
std::optional<std::string> Resolve(std::string_view entry, const std::string& base) {
  std::string target(entry);
  if (StartsWithNoCase(target, "mms://")) target = "http://" + target.substr(6);
  if (StartsWithNoCase(target, "icy://")) target = "http://" + target.substr(6);
  CURLU* url = curl_url();
  if (!url) return std::nullopt;
  std::optional<std::string> result;
  // The base goes in first; a relative target is then resolved against it and an absolute one
  // replaces it. If either step fails, the result is nullopt.
  if (curl_url_set(url, CURLUPART_URL, base.c_str(), 0) == CURLUE_OK &&
      curl_url_set(url, CURLUPART_URL, target.c_str(), 0) == CURLUE_OK) {
    char* out = nullptr;
    if (curl_url_get(url, CURLUPART_URL, &out, 0) == CURLUE_OK) result = out;
    curl_free(out);
  }
  curl_url_cleanup(url);
  return result;
}

}  // namespace

BodyKind ClassifyBody(std::string_view contentType, std::string_view start) {
  // "audio/x-scpls; charset=utf-8" becomes "audio/x-scpls".
  const auto type = Trim(contentType.substr(0, contentType.find(';')));
  const auto head = SkipBomAndBlanks(start);
  // Markers in the body decide before the content type does.
  if (StartsWithNoCase(head, "[playlist]") || head.starts_with("#EXTM3U") ||
      StartsWithNoCase(head, "<asx"))
    return BodyKind::kPlaylist;
  for (const char* known : kPlaylistTypes) {
    if (EqualsNoCase(type, known)) return BodyKind::kPlaylist;
  }
  const bool textual = type.empty() || StartsWithNoCase(type, "text/");
  if (textual && IsText(start.substr(0, 512)) &&
      (head.empty() || head.front() == '#' || LooksLikeAddress(head)))
    return BodyKind::kUndecided;
  return BodyKind::kAudio;
}

std::optional<std::string> FirstPlaylistEntry(std::string_view body, const std::string& base,
                                              bool relativeOk) {
  if (body.size() > kMaxPlaylistBytes) return std::nullopt;
  const auto head = SkipBomAndBlanks(body);
  std::optional<std::string_view> entry;
  if (StartsWithNoCase(head, "[playlist]"))
    entry = FromPls(body);
  else if (StartsWithNoCase(head, "<asx") || StartsWithNoCase(head, "<?xml"))
    entry = FromAsx(body);
  else
    entry = FromLines(body);
  if (!entry || entry->find('\0') != std::string_view::npos) return std::nullopt;
  if (!relativeOk && !LooksLikeAddress(*entry)) return std::nullopt;
  return Resolve(*entry, base);
}

}  // namespace engine
