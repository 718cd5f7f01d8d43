/*
 * Gives each ui::EffectLabel an accessibility interface, through a factory that Qt consults with
 * each object's class name. The interface reads the label's role on every call. Only while that
 * role is Link does it offer Qt's press action, and pressing it emits the label's clicked signal.
 */
#include "ui/AccessibleLabel.h"

#include <QAccessibleWidget>

#include "ui/EffectLabel.h"

namespace ui {
namespace {

class AccessibleLabel : public QAccessibleWidget {
 public:
  explicit AccessibleLabel(EffectLabel* label) : QAccessibleWidget(label), label_(label) {}

  // Asked each time: the interface may be made before the window sets the role.
  QAccessible::Role role() const override { return label_->accessibleRole(); }

  QStringList actionNames() const override {
    if (role() == QAccessible::Link) return {pressAction()};
    return {};
  }
  void doAction(const QString& action) override {
    if (role() == QAccessible::Link && action == pressAction()) Q_EMIT label_->clicked();
  }

 private:
  EffectLabel* label_;
};

QAccessibleInterface* LabelInterface(const QString& className, QObject* object) {
  if (className != QLatin1String("ui::EffectLabel")) return nullptr;
  return new AccessibleLabel(static_cast<EffectLabel*>(object));
}

}  // namespace

void InstallAccessibleLabels() {
  // The static's initializer runs once, so repeated calls register the factory only one time.
  static const bool installed = (QAccessible::installFactory(&LabelInterface), true);
  (void)installed;
}

}  // namespace ui
