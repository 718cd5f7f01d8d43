/*
 * Defines the engine and hand-off log categories at critical level, so they print nothing unless
 * logging rules enable them. It also routes the engine's log into these categories:
 * ConnectEngineLog installs a sink only when some engine category has info or warnings on, and the
 * sink maps each area to its category and each level to a warning or info line.
 */
#include "app/LogCategories.h"

#include "engine/Log.h"

namespace app {

// Critical is the lowest level on by default, and nothing here is logged as critical.
Q_LOGGING_CATEGORY(lcEngineNet, "talvoranest.engine.net", QtCriticalMsg)
Q_LOGGING_CATEGORY(lcEngineDecode, "talvoranest.engine.decode", QtCriticalMsg)
Q_LOGGING_CATEGORY(lcEngineOutput, "talvoranest.engine.output", QtCriticalMsg)
Q_LOGGING_CATEGORY(lcHandoff, "talvoranest.app.handoff", QtCriticalMsg)

namespace {

const QLoggingCategory& CategoryOf(engine::LogArea area) {
  switch (area) {
    case engine::LogArea::kNet:
      return lcEngineNet();
    case engine::LogArea::kDecode:
      return lcEngineDecode();
    case engine::LogArea::kOutput:
      return lcEngineOutput();
  }
  // A value outside the three listed areas falls back to the network category.
  return lcEngineNet();
}

bool AnyEnabled(const QLoggingCategory& category) {
  return category.isInfoEnabled() || category.isWarningEnabled();
}

}  // namespace

void ConnectEngineLog() {
  // The check is made once, when this is called; rules changed afterwards do not install the sink.
  if (!AnyEnabled(lcEngineNet()) && !AnyEnabled(lcEngineDecode()) && !AnyEnabled(lcEngineOutput()))
    return;
  engine::SetLogSink([](engine::LogArea area, engine::LogLevel level, const std::string& text) {
    const QLoggingCategory& category = CategoryOf(area);
    const QString line = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    if (level == engine::LogLevel::kWarning) {
      qCWarning(category).noquote() << line;
    } else {
      qCInfo(category).noquote() << line;
    }
  });
}

}  // namespace app
