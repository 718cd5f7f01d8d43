// The status line's texts, in code page 1254: "Bağlanıyor...", "Servis Yok" and
// "Yükleniyor... " (followed by the progress, as "Yükleniyor... 40%").
#pragma once

namespace stream {

constexpr const char* kConnectingText = "Ba\xF0lan\xFDyor...";
constexpr const char* kNoServiceText = "Servis Yok";
constexpr const char* kBufferingText = "Y\xFCkleniyor... ";

}  // namespace stream
