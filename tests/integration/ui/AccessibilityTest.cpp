/*
 * Checks, through Qt's accessibility interfaces, that the shown window's controls report the
 * expected role and name, and that a new title and the link's press action reach assistive tools.
 * Interface finds a control by object name through the fixture and asks QAccessible for its
 * interface. Each test calls ShowWindow first. Title changes go through the status path, as the
 * stream code sends them, and opened links are counted in urls_.
 */
#include <QAccessible>
#include <QAccessibleInterface>
#include <QSignalSpy>

#include "stream/StatusPath.h"
#include "tests/integration/ui/WindowFixture.h"
#include "ui/EffectLabel.h"

namespace ui_test {
namespace {

class Accessibility : public WindowTest {
 protected:
  // The interface belongs to Qt's accessibility cache, so callers use it and never delete it.
  QAccessibleInterface* Interface(const char* control) {
    return QAccessible::queryAccessibleInterface(Control<QWidget>(control));
  }
};

TEST_F(Accessibility, EveryControlHasANameAndARole) {
  struct Named {
    const char* control;
    QAccessible::Role role;
    const char* name;  // nullptr: the label's text
  };
  const Named table[] = {
      {"btnPlay", QAccessible::Button, "Çal"},
      {"btnDur", QAccessible::Button, "Durdur"},
      {"btnSesAcik", QAccessible::Button, "Sesi kapat"},
      {"btnSesKapali", QAccessible::Button, "Sesi aç"},
      {"btnKapat", QAccessible::Button, "Kapat"},
      {"btnMinimize", QAccessible::Button, "Simge Durumu"},
      {"sndBar", QAccessible::Slider, "Ses düzeyi"},
      {"sLink", QAccessible::Link, nullptr},
      {"Label4", QAccessible::StaticText, nullptr},
      {"Label3", QAccessible::StaticText, nullptr},
      {"lKbps", QAccessible::StaticText, nullptr},
      {"lHz", QAccessible::StaticText, nullptr},
  };
  ShowWindow();
  for (const Named& named : table) {
    QAccessibleInterface* control = Interface(named.control);
    ASSERT_NE(control, nullptr) << named.control;
    EXPECT_EQ(control->role(), named.role) << named.control;
    const QString name = control->text(QAccessible::Name);
    // A fixed name is compared as UTF-8. A label row must instead match the label's own text, be
    // non-empty and carry a non-empty description.
    if (named.name) {
      EXPECT_EQ(name, QString::fromUtf8(named.name)) << named.control;
    } else {
      EXPECT_EQ(name, Text(named.control)) << named.control;
      EXPECT_FALSE(name.isEmpty()) << named.control;
      EXPECT_FALSE(control->text(QAccessible::Description).isEmpty()) << named.control;
    }
  }
}

TEST_F(Accessibility, TheTitleLineAnnouncesANewTitleAndTheLinkCanBePressed) {
  ShowWindow();
  // The title is set through the status path's RunOnWindow, as a stream change would set it, and
  // the call must report that it ran.
  ASSERT_TRUE(player_->StatusPath().RunOnWindow(
      stream::kAnyGeneration,
      [](stream::StationState& station) { station.SetTitleLine("Yeni Parça"); }));
  EXPECT_EQ(Interface("Label3")->text(QAccessible::Name), QString::fromUtf8("Yeni Parça"));

  QAccessibleActionInterface* link = Interface("sLink")->actionInterface();
  ASSERT_NE(link, nullptr);
  // Pressing through the action interface must record exactly one URL, as a mouse click on the
  // link does.
  link->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_EQ(urls_.urls.size(), 1u);
}

}  // namespace
}  // namespace ui_test
