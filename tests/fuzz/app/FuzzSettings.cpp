// The listener's settings file read from arbitrary bytes: it never crashes, keeps within its
// bounds, and what it accepts is written back as the same settings.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "app/ListenerSettings.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  const std::optional<app::SettingLines> settings = app::ParseSettings(bytes);
  if (!settings) return 0;
  Check(bytes.size() <= app::kSettingsFileMax && settings->size() <= app::kSettingsMax);
  QByteArray written;
  for (auto setting = settings->cbegin(); setting != settings->cend(); ++setting)
    written += setting.key() + '=' + setting.value() + '\n';
  Check(app::ParseSettings(written) == settings);
  return 0;
}
