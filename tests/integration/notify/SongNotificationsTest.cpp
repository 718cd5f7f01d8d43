// Song notifications on a private session bus, with a fake notification server in the test.
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <QVariantMap>
#include <QtTest/QTest>
#include <memory>
#include <optional>
#include <vector>

#include "notify/Notifier.h"
#include "notify/SongNotifications.h"
#include "stream/StatusPath.h"
#include "tests/integration/ui/WindowFixture.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TempFolder.h"

namespace ui_test {

// What a notification server is told, and ids handed out the way servers do: a new one for
// each new notification, the same one for a replaced notification.
class FakeNotificationServer : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

 public:
  // One entry per Notify call: its arguments as received plus the id the fake handed back.
  struct Call {
    QString appName;
    uint replacesId;
    QString icon;
    QString summary;
    QString body;
    QVariantMap hints;
    uint id;
  };
  std::vector<Call> calls;
  // Offers markup by default; a test narrows this to plain body text.
  QStringList capabilities{QStringLiteral("body"), QStringLiteral("body-markup")};

 public Q_SLOTS:
  QStringList GetCapabilities() { return capabilities; }
  uint Notify(const QString& appName, uint replacesId, const QString& icon, const QString& summary,
              const QString& body, const QStringList&, const QVariantMap& hints, int) {
    // A replace keeps its id. A new notification gets calls.size()+1, so ids are 1, 2, 3… and stay
    // unique, because calls grows on every call, replaced or not.
    const uint id = replacesId != 0 ? replacesId : uint(calls.size() + 1);
    calls.push_back({appName, replacesId, icon, summary, body, hints, id});
    return id;
  }
};

namespace {

// A session bus of this suite's own: dbus-daemon as a child, stopped by its PID.
class PrivateBus {
 public:
  // The members are built in declaration order: folder_, then socket_ inside it, then the daemon
  // listening on socket_.
  PrivateBus()
      : socket_(folder_.path() + "/bus"),
        daemon_({"dbus-daemon", "--session", "--nofork", "--address=unix:path=" + socket_}, {}) {
    // Waits up to 500 × 10 ms = 5 s for the socket file, handling events meanwhile. If it never
    // appears, SetUp's connection check fails instead.
    for (int i = 0; i < 500 && !QFileInfo::exists(QString::fromStdString(socket_)); ++i)
      QTest::qWait(10);
  }
  QString Address() const { return QStringLiteral("unix:path=") + QString::fromStdString(socket_); }

 private:
  TempFolder folder_;
  std::string socket_;
  test_support::ChildProcess daemon_;
};

class SongNotifications : public WindowTest {
 protected:
  // One daemon serves every test of the suite; it is made before the first test and deleted after
  // the last.
  static void SetUpTestSuite() { bus_ = new PrivateBus; }
  static void TearDownTestSuite() { delete bus_; }

  void SetUp() override {
    WindowTest::SetUp();
    ShowWindow();
    // A named connection, so TearDown can drop it by name and the next test connects afresh.
    client_ = QDBusConnection::connectToBus(bus_->Address(), QStringLiteral("client"));
    ASSERT_TRUE(client_.isConnected()) << "dbus-daemon did not start";
  }
  void TearDown() override {
    songs_.reset();
    notifier_.reset();
    StopServer();
    QDBusConnection::disconnectFromBus(QStringLiteral("client"));
    WindowTest::TearDown();
  }
  void StartServer() {
    // The fake server sits on a second connection of its own, so it is a separate bus client from
    // the notifier.
    serverBus_ = QDBusConnection::connectToBus(bus_->Address(), QStringLiteral("server"));
    // The object is exported before the service name is taken, so nobody finds the name without
    // the object behind it.
    ASSERT_TRUE(serverBus_.registerObject(notify::Notifier::kPath, &notifications_,
                                          QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(serverBus_.registerService(notify::Notifier::kService));
  }
  void StopServer() {
    // Nothing to do when StartServer never ran or the server is already stopped.
    if (!serverBus_.isConnected()) return;
    serverBus_.unregisterService(notify::Notifier::kService);
    QDBusConnection::disconnectFromBus(QStringLiteral("server"));
    // Replaced by a fresh, unconnected handle, so a later isConnected check reads false.
    serverBus_ = QDBusConnection(QStringLiteral("server"));
  }
  void Follow(QDBusConnection bus, bool on) {
    notifier_ = std::make_unique<notify::Notifier>(
        bus, notify::Sender{"Ovanta Ziviv Odo", "org.talvoranest.Talvoranest",
                            "org.talvoranest.Talvoranest"});
    // The song notifications follow the player's titles and send them through this notifier.
    songs_ = std::make_unique<notify::SongNotifications>(*player_, *notifier_);
    songs_->SetEnabled(on);
  }
  bool Title(const char* text) {
    return player_->StatusPath().SendStatus(stream::kAnyGeneration, {STATUS_TITLE, 0, text});
  }
  // Pumps until the server has had `count` calls, then a little longer for any call too many.
  bool Received(size_t count) {
    // A count of 0 is reached at once, so such a check rests only on the 100 ms wait that follows.
    const bool reached = PumpUntil([&] { return notifications_.calls.size() >= count; });
    QTest::qWait(100);
    // True only for exactly count calls; a late extra call shows up as false.
    return reached && notifications_.calls.size() == count;
  }

  static PrivateBus* bus_;
  QDBusConnection client_{QStringLiteral("client")};
  QDBusConnection serverBus_{QStringLiteral("server")};
  FakeNotificationServer notifications_;
  std::unique_ptr<notify::Notifier> notifier_;
  std::unique_ptr<notify::SongNotifications> songs_;
};

PrivateBus* SongNotifications::bus_ = nullptr;

TEST_F(SongNotifications, EachNewTitleReplacesTheOneNotificationBeforeIt) {
  StartServer();
  Follow(client_, true);
  ASSERT_TRUE(Title("Artist - One"));
  ASSERT_TRUE(Received(1));
  const auto first = notifications_.calls[0];
  EXPECT_EQ(first.appName, "Ovanta Ziviv Odo");
  EXPECT_EQ(first.icon, "org.talvoranest.Talvoranest");
  EXPECT_EQ(first.hints.value("desktop-entry").toString(), "org.talvoranest.Talvoranest");
  EXPECT_EQ(first.summary, "KELVO FM") << "the station";
  EXPECT_EQ(first.body, "Artist - One");
  // The first notification replaces nothing; later ones carry its id.
  EXPECT_EQ(first.replacesId, 0u);

  ASSERT_TRUE(Title("Artist - One"));
  EXPECT_TRUE(Received(1)) << "a repeat is no new title";

  ASSERT_TRUE(Title("Tom & Jerry <b>Two</b>"));
  ASSERT_TRUE(Received(2));
  EXPECT_EQ(notifications_.calls[1].replacesId, first.id);
  // With body-markup offered, the title's & and < > are escaped, so it appears as plain text.
  EXPECT_EQ(notifications_.calls[1].body, "Tom &amp; Jerry &lt;b&gt;Two&lt;/b&gt;")
      << "a server that reads markup gets the title as text";

  // Titles faster than the server answers still replace, and the last one is what stays.
  ASSERT_TRUE(Title("Artist - Three"));
  // Sent right after the previous title, before the server has answered it.
  ASSERT_TRUE(Title("Artist - Four"));
  ASSERT_TRUE(PumpUntil([&] { return notifications_.calls.back().body == "Artist - Four"; }));
  // Every call after the first, however quickly titles came, replaced the first notification's id.
  for (size_t i = 1; i < notifications_.calls.size(); ++i) {
    EXPECT_EQ(notifications_.calls[i].replacesId, first.id) << i;
  }
}

TEST_F(SongNotifications, PlainTextServersGetTheTitleAsItIs) {
  // Only plain bodies are offered, so no escaping is expected.
  notifications_.capabilities = QStringList{QStringLiteral("body")};
  StartServer();
  Follow(client_, true);
  ASSERT_TRUE(Title("Tom & Jerry <Live>"));
  ASSERT_TRUE(Received(1));
  EXPECT_EQ(notifications_.calls[0].body, "Tom & Jerry <Live>");
}

TEST_F(SongNotifications, OffNothingIsSentAndSwitchedOnOnlyTheNextNewTitle) {
  StartServer();
  Follow(client_, false);
  // While off, no title is sent.
  ASSERT_TRUE(Title("Artist - One"));
  EXPECT_TRUE(Received(0));
  songs_->SetEnabled(true);
  // The title current when notifications were switched on counts as already seen.
  ASSERT_TRUE(Title("Artist - One"));
  EXPECT_TRUE(Received(0)) << "the title shown when they were switched on is not new";
  ASSERT_TRUE(Title("Artist - Two"));
  ASSERT_TRUE(Received(1));
  songs_->SetEnabled(false);
  // Switched off again, later titles send nothing.
  ASSERT_TRUE(Title("Artist - Three"));
  EXPECT_TRUE(Received(1));
}

TEST_F(SongNotifications, WithoutAServerOrABusNothingIsShownAndTheWindowGoesOn) {
  // Notify has nobody to answer it; no message box may appear for that.
  Follow(client_, true);  // a bus, but no notification server on it
  ASSERT_TRUE(Title("Artist - One"));
  ASSERT_TRUE(Title("Artist - Two"));
  QTest::qWait(200);
  EXPECT_TRUE(boxes_.empty());

  StartServer();  // one that starts later gets the next title, as a new notification
  ASSERT_TRUE(Title("Artist - Three"));
  ASSERT_TRUE(Received(1));
  // Nothing was shown before, so there is no id to replace, and the next title starts a new
  // notification.
  EXPECT_EQ(notifications_.calls[0].replacesId, 0u);

  // A handle to a connection name never connected, standing for no bus at all.
  Follow(QDBusConnection(QStringLiteral("no bus")), true);
  ASSERT_TRUE(Title("Artist - Four"));
  EXPECT_TRUE(Received(1));
  EXPECT_TRUE(boxes_.empty());
}

}  // namespace
}  // namespace ui_test

#include "SongNotificationsTest.moc"
