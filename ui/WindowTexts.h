// The window's own texts beyond the station lines: tooltips, the right-button menu and the
// names screen readers announce. Turkish, UTF-8; a translation replaces this one file.
#pragma once

namespace ui::texts {

// Tooltips, and the menu entries that do the same.
inline constexpr char kClose[] = "Kapat";
inline constexpr char kMinimize[] = "Simge Durumu";

// The right-button menu.
inline constexpr char kHeardTitles[] = "Çalınan parçalar";
inline constexpr char kNoTitlesYet[] = "Henüz parça yok";
inline constexpr char kCopyTitle[] = "Parça adını kopyala";
inline constexpr char kSleepTimer[] = "Uyku zamanlayıcısı";
inline constexpr char kSleepTimerLeft[] = "Uyku zamanlayıcısı (kalan %1)";  // %1: m:ss
inline constexpr char kSleepOff[] = "Kapalı";
inline constexpr char kSleepMinutes[] = "%1 dakika";
inline constexpr char kSongNotifications[] = "Şarkı bildirimleri";
inline constexpr char kStationSite[] = "İstasyonun sitesi";

// What each control is, for screen readers.
inline constexpr char kWindowName[] = "Radyo çalar";
inline constexpr char kPlay[] = "Çal";
inline constexpr char kStop[] = "Durdur";
inline constexpr char kMute[] = "Sesi kapat";
inline constexpr char kUnmute[] = "Sesi aç";
inline constexpr char kVolume[] = "Ses düzeyi";
inline constexpr char kStationLine[] = "İstasyon ve durum";
inline constexpr char kTitleLine[] = "Çalan parça";
inline constexpr char kSiteLink[] = "İstasyonun sitesi";
inline constexpr char kBitrate[] = "Bit hızı ve biçim";
inline constexpr char kSampleRate[] = "Örnekleme hızı ve kanallar";
inline constexpr char kLeftLevel[] = "Sol kanal düzeyi";
inline constexpr char kRightLevel[] = "Sağ kanal düzeyi";

}  // namespace ui::texts
