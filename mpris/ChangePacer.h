// Hands on a value that may change very fast at a bounded rate: a change after a quiet spell
// goes out at once, the changes within the following interval fold into one at its end, and
// the latest value always goes out. A station may change its title a thousand times a second;
// the desktop's listeners then still see about four changes a second.
//
// Window's thread.
#pragma once

#include <QObject>
#include <QTimer>
#include <QVariant>
#include <chrono>
#include <optional>

namespace mpris {

class ChangePacer : public QObject {
  Q_OBJECT

 public:
  ChangePacer(std::chrono::milliseconds interval, QObject* parent);

  void Offer(QVariant value);

 Q_SIGNALS:
  // A value different from the one handed on before.
  void due(const QVariant& value);

 private:
  void Deliver(const QVariant& value);
  void IntervalEnded();

  QTimer interval_;
  std::optional<QVariant> pending_;
  std::optional<QVariant> delivered_;
};

}  // namespace mpris
