// The tray icon on a session bus whose tray is a StatusNotifier host: the test plays the watcher, the
// host and the notification service on a bus of its own (dbus-run-session), against an owner window
// with an icon and a menu, through Shell_NotifyIconW and the presentation as the program uses them.
#include "tests/support/windows/HeadlessApp.h"
#include "tests/support/windows/SolidIcon.h"
#include "win/shell32/trayapi.h"
#include "win/windows.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QDeadlineTimer>
#include <QObject>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

using testing_support::HeadlessApp;

namespace {

constexpr UINT CallbackMessage = WM_APP + 7;
constexpr UINT ShowCommand = 101, StayCommand = 102, ExitCommand = 103;

// What the owner window heard: its icon's callback (event and point) and the menu's messages.
struct Heard {
    UINT message;
    UINT event;
    int x, y;
};
std::vector<Heard> heard;

LRESULT CALLBACK OwnerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == CallbackMessage) heard.push_back({msg, LOWORD(lParam), short(LOWORD(wParam)), short(HIWORD(wParam))});
    else if (msg == WM_COMMAND) heard.push_back({msg, LOWORD(wParam), 0, 0});
    else if (msg == WM_INITMENUPOPUP) heard.push_back({msg, 0, 0, 0});
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}


// A service of the test's: one object answered by `answer`, on a bus connection of its own (so that it
// can leave the bus and come back).
class Service : public QDBusVirtualObject {
public:
    using Answer = std::function<void(const QDBusMessage&, const QDBusConnection&)>;
    Service(const QString& name, const QString& path, Answer answer)
        : name_(name), path_(path), bus_(QDBusConnection::connectToBus(QDBusConnection::SessionBus, "test-" + name)),
          answer_(std::move(answer)) {
        bus_.registerVirtualObject(path_, this);
        Come();
    }
    ~Service() override {
        bus_.unregisterObject(path_);
        QDBusConnection::disconnectFromBus("test-" + name_);
    }
    void Come() { bus_.registerService(name_); }
    void Leave() { bus_.unregisterService(name_); }
    QDBusConnection& Bus() { return bus_; }

    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& m, const QDBusConnection& c) override {
        answer_(m, c);
        return true;
    }

private:
    QString name_, path_;
    QDBusConnection bus_;
    Answer answer_;
};

// The test's services answer on a thread of their own: the program asks the watcher with a call that
// waits, on its own thread.
class ServiceThread {
public:
    ServiceThread() {
        thread_.start();
        context_.moveToThread(&thread_);
    }
    ~ServiceThread() {
        thread_.quit();
        thread_.wait();
    }
    void Run(const std::function<void()>& f) { QMetaObject::invokeMethod(&context_, f, Qt::BlockingQueuedConnection); }

private:
    QThread thread_;
    QObject context_;
};

} // namespace

// The host's ears: the signals items send.
class SignalsHeard : public QObject {
    Q_OBJECT
public:
    std::vector<std::string> names;
    uint revision = 0;
public Q_SLOTS:
    void NewIcon() { names.push_back("NewIcon"); }
    void NewToolTip() { names.push_back("NewToolTip"); }
    void LayoutUpdated(uint r, int) {
        names.push_back("LayoutUpdated");
        revision = r;
    }
};

namespace {

class BusTray : public ::testing::Test {
protected:
    // One watcher and one notification service for the whole suite, as a desktop has them (made once
    // the program's GUI runs).
    static void TearDownTestSuite() {
        if (!services) return;
        services->Run([] {
            watcher.reset();
            notifications.reset();
        });
        delete services;
        services = nullptr;
    }
    void SetUp() override {
        if (!QDBusConnection::sessionBus().isConnected()) GTEST_SKIP() << "needs a session bus (dbus-run-session)";
        hostThere = true;
        if (!services) {
            services = new ServiceThread;
            services->Run(MakeServices);
        }
        {
            const std::lock_guard lock(recorded);
            registered.clear();
            balloons.clear();
        }
        heard.clear();
        SetUpOwner();
    }
    static void MakeServices() {
        watcher = std::make_unique<Service>(
            QStringLiteral("org.kde.StatusNotifierWatcher"), QStringLiteral("/StatusNotifierWatcher"),
            [](const QDBusMessage& m, const QDBusConnection& c) {
                if (m.member() == QLatin1String("RegisterStatusNotifierItem")) {
                    const std::lock_guard lock(recorded);
                    registered.push_back(m.arguments().value(0).toString());
                    c.send(m.createReply());
                } else if (m.member() == QLatin1String("Get")) {
                    c.send(m.createReply(QVariant::fromValue(QDBusVariant(hostThere.load()))));  // IsStatusNotifierHostRegistered
                    ++hostAsked;
                } else {
                    c.send(m.createErrorReply(QDBusError::UnknownMethod, m.member()));
                }
            });
        notifications = std::make_unique<Service>(
            QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
            [](const QDBusMessage& m, const QDBusConnection& c) {
                const std::lock_guard lock(recorded);
                balloons.push_back(m.arguments());
                c.send(m.createReply(QVariant::fromValue(7u)));
            });
    }
    void SetUpOwner() {
        WNDCLASSW wc{};
        wc.lpfnWndProc = OwnerProc;
        wc.lpszClassName = u"BusTrayOwner";
        RegisterClassW(&wc);
        owner = CreateWindowExW(0, u"BusTrayOwner", u"", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
        menu = CreatePopupMenu();
        AppendMenuW(menu, MF_STRING, ShowCommand, u"&Show main window\tCtrl+S");
        AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        AppendMenuW(menu, MF_STRING | MF_CHECKED, StayCommand, u"Stay on top_");
        AppendMenuW(menu, MF_STRING | MF_GRAYED, ExitCommand, u"E&xit");
        ASSERT_TRUE(TwTraySetMenu(owner, 1, menu));
        icon = testing_support::SolidIcon(0xC08040);  // each channel a value of its own
        NOTIFYICONDATAW d = Data(NIF_MESSAGE | NIF_ICON | NIF_TIP, u"Tunewright");
        ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &d));
        d.uVersion = NOTIFYICON_VERSION_4;
        ASSERT_TRUE(Shell_NotifyIconW(NIM_SETVERSION, &d));
        ASSERT_TRUE(WaitUntil([&] { return Registered() > 0; })) << "the item never came to the watcher";
        const std::lock_guard lock(recorded);
        item = registered.back();
        heard.clear();
    }
    size_t Registered() {
        const std::lock_guard lock(recorded);
        return registered.size();
    }
    size_t Balloons() {
        const std::lock_guard lock(recorded);
        return balloons.size();
    }
    void TearDown() override {
        if (owner) {
            NOTIFYICONDATAW d = Data(0, u"");
            Shell_NotifyIconW(NIM_DELETE, &d);
            DestroyWindow(owner);
            DestroyMenu(menu);
            DestroyIcon(icon);
        }
    }
    NOTIFYICONDATAW Data(UINT flags, const char16_t* tip) const {
        NOTIFYICONDATAW d{};
        d.cbSize = sizeof d;
        d.hWnd = owner;
        d.uID = 1;
        d.uFlags = flags;
        d.uCallbackMessage = CallbackMessage;
        d.hIcon = icon;
        std::u16string_view(tip).copy(reinterpret_cast<char16_t*>(d.szTip), std::size(d.szTip) - 1);
        return d;
    }
    // Waits, dispatching the program's messages and the bus's, until `done` holds (false after 20 s).
    bool WaitUntil(const std::function<bool()>& done) {
        QDeadlineTimer deadline(20000);
        while (!done()) {
            if (deadline.hasExpired()) return false;
            app.PumpUntilIdle();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return true;
    }
    // A call of the host to the item (or its menu), answered while the program runs.
    QDBusMessage Call(const QString& path, const QString& interface, const QString& method, const QList<QVariant>& args) {
        QDBusMessage call = QDBusMessage::createMethodCall(item, path, interface, method);
        call.setArguments(args);
        QDBusPendingCall pending = QDBusConnection::sessionBus().asyncCall(call);
        WaitUntil([&] { return pending.isFinished(); });
        return pending.reply();
    }
    QVariant Property(const QString& name) {
        const QDBusMessage r = Call("/StatusNotifierItem", "org.freedesktop.DBus.Properties", "Get",
                                    {QStringLiteral("org.kde.StatusNotifierItem"), name});
        return r.arguments().value(0).value<QDBusVariant>().variant();
    }
    // The title of the item's tip.
    QString TipTitle() {
        const QDBusArgument tip = Property("ToolTip").value<QDBusArgument>();
        QString iconName, title, text;
        tip.beginStructure();
        tip >> iconName;
        tip.beginArray();
        while (!tip.atEnd()) {
            int w, h;
            QByteArray bytes;
            tip.beginStructure();
            tip >> w >> h >> bytes;
            tip.endStructure();
        }
        tip.endArray();
        tip >> title >> text;
        tip.endStructure();
        return title;
    }
    // The menu's items as "id label enabled toggle-state" (a separator: "id -"), read as a host reads them.
    std::vector<std::string> MenuRead() {
        const QDBusMessage r = Call("/MenuBar", "com.canonical.dbusmenu", "GetLayout", {0, -1, QStringList()});
        std::vector<std::string> items;
        const QDBusArgument layout = r.arguments().value(1).value<QDBusArgument>();
        int id = 0;
        QVariantMap props;
        layout.beginStructure();
        layout >> id >> props;
        layout.beginArray();
        while (!layout.atEnd()) {
            QDBusVariant child;
            layout >> child;
            const QDBusArgument c = child.variant().value<QDBusArgument>();
            c.beginStructure();
            c >> id >> props;
            c.beginArray();
            while (!c.atEnd()) c >> child;
            c.endArray();
            c.endStructure();
            std::string line = std::to_string(id) + " ";
            if (props.value("type").toString() == QLatin1String("separator")) line += "-";
            else
                line += props.value("label").toString().toStdString() + " " + (props.value("enabled").toBool() ? "on" : "off") + " " +
                        std::to_string(props.value("toggle-state", 0).toInt());
            items.push_back(line);
        }
        layout.endArray();
        layout.endStructure();
        return items;
    }
    size_t Count(UINT message, UINT event) const {
        return size_t(std::count_if(heard.begin(), heard.end(), [&](const Heard& h) { return h.message == message && h.event == event; }));
    }

    HeadlessApp app;
    static inline ServiceThread* services = nullptr;
    static inline std::unique_ptr<Service> watcher, notifications;
    static inline std::mutex recorded;  // what the services heard, written on their thread
    static inline std::vector<QString> registered;
    static inline std::vector<QList<QVariant>> balloons;
    static inline std::atomic<bool> hostThere{true};  // what the watcher says of its hosts
    static inline std::atomic<int> hostAsked{0};
    HWND owner = nullptr;
    HMENU menu = nullptr;
    HICON icon = nullptr;
    QString item;
};

TEST_F(BusTray, TheItemComesWithTheProgramsNameIconTipAndMenu) {
    EXPECT_TRUE(item.startsWith("org.kde.StatusNotifierItem-")) << item.toStdString();
    EXPECT_EQ(Property("Menu").value<QDBusObjectPath>().path(), QStringLiteral("/MenuBar"));
    EXPECT_FALSE(Property("ItemIsMenu").toBool());
    // The icon: its own 16x16 among the sizes, each pixel A, R, G, B in that order.
    const QDBusArgument pixmaps = Property("IconPixmap").value<QDBusArgument>();
    bool own = false;
    pixmaps.beginArray();
    while (!pixmaps.atEnd()) {
        int w = 0, h = 0;
        QByteArray bytes;
        pixmaps.beginStructure();
        pixmaps >> w >> h >> bytes;
        pixmaps.endStructure();
        EXPECT_EQ(bytes.size(), w * h * 4);
        if (w == 16 && h == 16) own = bytes.left(4) == QByteArray("\xff\xc0\x80\x40", 4);
    }
    pixmaps.endArray();
    EXPECT_TRUE(own) << "no 16x16 #c08040 icon among the pixmaps";
    EXPECT_EQ(TipTitle(), QStringLiteral("Tunewright"));
    // The menu: mnemonics as the bus marks them, without the shortcut's text, with each item's state.
    EXPECT_EQ(MenuRead(), (std::vector<std::string>{"1 _Show main window on 0", "2 -", "3 Stay on top__ on 1", "4 E_xit off 0"}));
}

TEST_F(BusTray, AHostsClickComesAtThePointItGives) {
    struct Case {
        const char* method;
        std::vector<UINT> events;
    };
    for (const Case& c : {Case{"ContextMenu", {WM_RBUTTONDOWN, WM_RBUTTONUP, WM_CONTEXTMENU}},
                          Case{"Activate", {WM_LBUTTONDOWN, WM_LBUTTONUP}}, Case{"SecondaryActivate", {WM_MBUTTONUP}}}) {
        heard.clear();
        const QDBusMessage r = Call("/StatusNotifierItem", "org.kde.StatusNotifierItem", c.method, {400, 300});
        EXPECT_EQ(r.type(), QDBusMessage::ReplyMessage) << c.method;
        WaitUntil([&] { return heard.size() >= c.events.size(); });
        ASSERT_EQ(heard.size(), c.events.size()) << c.method;
        for (size_t i = 0; i < heard.size(); ++i) {
            EXPECT_EQ(heard[i].event, c.events[i]) << c.method;
            EXPECT_EQ(heard[i].x, 400) << c.method;
            EXPECT_EQ(heard[i].y, 300) << c.method;
        }
    }
    EXPECT_EQ(Call("/StatusNotifierItem", "org.kde.StatusNotifierItem", "Explode", {}).type(), QDBusMessage::ErrorMessage);
}

TEST_F(BusTray, TheMenuIsBroughtUpToDateAsTheHostShowsItAndAChosenItemIsTheProgramsCommand) {
    SignalsHeard sent;
    QDBusConnection::sessionBus().connect(item, "/MenuBar", "com.canonical.dbusmenu", "LayoutUpdated", &sent,
                                          SLOT(LayoutUpdated(uint, int)));
    const QDBusMessage opened = Call("/MenuBar", "com.canonical.dbusmenu", "AboutToShow", {0});
    ASSERT_EQ(opened.type(), QDBusMessage::ReplyMessage);
    ASSERT_TRUE(WaitUntil([&] { return Count(WM_INITMENUPOPUP, 0) == 1; })) << "the owner never heard that its menu opens";
    // The owner brings the menu up to date and gives it again: the host hears of a new layout.
    ModifyMenuW(menu, ShowCommand, MF_BYCOMMAND | MF_STRING, ShowCommand, u"&Hide main window");
    TwTraySetMenu(owner, 1, menu);
    ASSERT_TRUE(WaitUntil([&] { return !sent.names.empty(); })) << "no LayoutUpdated";
    EXPECT_EQ(MenuRead().front(), "1 _Hide main window on 0");
    // The same menu given again changes nothing the host must read.
    const size_t before = sent.names.size();
    TwTraySetMenu(owner, 1, menu);
    Call("/MenuBar", "org.freedesktop.DBus.Properties", "Get", {QStringLiteral("com.canonical.dbusmenu"), QStringLiteral("Version")});
    EXPECT_EQ(sent.names.size(), before);
    // Chosen there: the owner hears the item's own command.
    EXPECT_EQ(Call("/MenuBar", "com.canonical.dbusmenu", "Event",
                   {3, QStringLiteral("clicked"), QVariant::fromValue(QDBusVariant(0)), 0u}).type(),
              QDBusMessage::ReplyMessage);
    ASSERT_TRUE(WaitUntil([&] { return Count(WM_COMMAND, StayCommand) == 1; })) << "the chosen item never reached the owner";
    EXPECT_EQ(Count(WM_COMMAND, ShowCommand) + Count(WM_COMMAND, ExitCommand), 0u);
    EXPECT_EQ(Call("/MenuBar", "com.canonical.dbusmenu", "Event",
                   {9, QStringLiteral("clicked"), QVariant::fromValue(QDBusVariant(0)), 0u}).type(),
              QDBusMessage::ErrorMessage);
    // The menu taken away: the item offers none.
    TwTraySetMenu(owner, 1, nullptr);
    EXPECT_EQ(Property("Menu").value<QDBusObjectPath>().path(), QStringLiteral("/NO_DBUSMENU"));
}

TEST_F(BusTray, ANewIconOrTipIsAnnouncedAndTheSameOneIsNot) {
    SignalsHeard sent;
    for (const char* name : {"NewIcon", "NewToolTip"})
        QDBusConnection::sessionBus().connect(item, "/StatusNotifierItem", "org.kde.StatusNotifierItem", name, &sent,
                                              (std::string("1") + name + "()").c_str());
    NOTIFYICONDATAW d = Data(NIF_TIP, u"Converting");
    ASSERT_TRUE(Shell_NotifyIconW(NIM_MODIFY, &d));
    ASSERT_TRUE(WaitUntil([&] { return !sent.names.empty(); }));
    EXPECT_EQ(sent.names, std::vector<std::string>{"NewToolTip"});
    HICON other = testing_support::SolidIcon(0x000000);
    d = Data(NIF_ICON | NIF_TIP, u"Converting");
    d.hIcon = other;
    ASSERT_TRUE(Shell_NotifyIconW(NIM_MODIFY, &d));
    ASSERT_TRUE(WaitUntil([&] { return sent.names.size() >= 2; }));
    EXPECT_EQ(sent.names, (std::vector<std::string>{"NewToolTip", "NewIcon"}));
    d.hIcon = icon;
    Shell_NotifyIconW(NIM_MODIFY, &d);
    DestroyIcon(other);
    // A tip naming a file whose name is not UTF-8 (a byte carried as U+DC80..U+DCFF) reaches the host as
    // text the bus can carry (the byte shown as a replacement), and the item goes on answering.
    d = Data(NIF_TIP, u"Converting \xDCE9t\xDCE9.webm");
    ASSERT_TRUE(Shell_NotifyIconW(NIM_MODIFY, &d));
    ASSERT_TRUE(WaitUntil([&] { return sent.names.size() >= 3; }));
    EXPECT_EQ(TipTitle().replace(QChar(0xFFFD), u'?'), QStringLiteral("Converting ?t?.webm"));
}

TEST_F(BusTray, AWatcherThatGoesTellsTheOwnerAndOneThatComesIsToldOfTheItem) {
    watcher->Leave();
    ASSERT_TRUE(WaitUntil([&] { return Count(CallbackMessage, TWNIN_TRAYGONE) == 1; })) << "the owner never heard its tray went";
    const size_t before = Registered();
    watcher->Come();
    ASSERT_TRUE(WaitUntil([&] { return Registered() > before; })) << "the item never came to the new watcher";
    const std::lock_guard lock(recorded);
    EXPECT_EQ(registered.back(), item);
}

// Plasma's watcher stays on the bus while its panel (the host) is gone: the watcher's word that a host
// unregistered, with none left, is the tray gone; with another host left it is not. With no host an icon
// is refused (it would show nowhere), and the host back, it is taken again.
TEST_F(BusTray, AHostGoneWhileTheWatcherStaysTellsTheOwnerAndTheNextIconWaitsForAHost) {
    const auto hostSignal = [](const char* name) {
        services->Run([name] {
            QDBusMessage s = QDBusMessage::createSignal("/StatusNotifierWatcher", "org.kde.StatusNotifierWatcher", name);
            s << QStringLiteral("org.kde.StatusNotifierHost-4242");
            watcher->Bus().send(s);
        });
    };
    const int asked = hostAsked;
    hostSignal("StatusNotifierHostUnregistered");
    ASSERT_TRUE(WaitUntil([&] { return hostAsked > asked; })) << "the program never asked the watcher whether a host is left";
    QCoreApplication::processEvents();
    app.PumpUntilIdle();
    EXPECT_EQ(Count(CallbackMessage, TWNIN_TRAYGONE), 0u) << "a host that went while another stayed was taken for the tray gone";
    hostThere = false;
    hostSignal("StatusNotifierHostUnregistered");
    ASSERT_TRUE(WaitUntil([&] { return Count(CallbackMessage, TWNIN_TRAYGONE) == 1; })) << "the owner never heard its host went";
    NOTIFYICONDATAW d = Data(NIF_MESSAGE | NIF_ICON | NIF_TIP, u"Tunewright");
    ASSERT_TRUE(Shell_NotifyIconW(NIM_DELETE, &d));
    EXPECT_FALSE(Shell_NotifyIconW(NIM_ADD, &d)) << "an icon with no host to show it was taken";
    hostThere = true;
    hostSignal("StatusNotifierHostRegistered");
    const size_t before = Registered();
    ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &d)) << "the icon was refused with a host back";
    ASSERT_TRUE(WaitUntil([&] { return Registered() > before; })) << "the icon never came to the watcher with a host back";
}

TEST_F(BusTray, ABalloonGoesToTheNotificationServiceAndItsClickToTheOwner) {
    NOTIFYICONDATAW d = Data(NIF_INFO, u"Tunewright");
    std::u16string_view(u"Done").copy(reinterpret_cast<char16_t*>(d.szInfoTitle), 63);
    std::u16string_view(u"3 files converted").copy(reinterpret_cast<char16_t*>(d.szInfo), 255);
    d.dwInfoFlags = NIIF_WARNING;
    ASSERT_TRUE(Shell_NotifyIconW(NIM_MODIFY, &d));
    SetCursorPos(321, 123);
    ASSERT_TRUE(WaitUntil([&] { return Balloons() > 0; }));
    const QList<QVariant> a = [&] {
        const std::lock_guard lock(recorded);
        return balloons.front();
    }();
    EXPECT_EQ(a.value(2).toString(), QStringLiteral("dialog-warning"));
    EXPECT_EQ(a.value(3).toString(), QStringLiteral("Done"));
    EXPECT_EQ(a.value(4).toString(), QStringLiteral("3 files converted"));
    // A click on another program's balloon is not ours; one on ours (the number the service gave) is.
    QCoreApplication::processEvents();
    for (uint id : {8u, 7u}) {
        QDBusMessage s = QDBusMessage::createSignal("/org/freedesktop/Notifications", "org.freedesktop.Notifications", "ActionInvoked");
        s << id << QStringLiteral("default");
        notifications->Bus().send(s);
    }
    ASSERT_TRUE(WaitUntil([&] { return Count(CallbackMessage, NIN_BALLOONUSERCLICK) >= 1; }));
    app.PumpUntilIdle();
    EXPECT_EQ(Count(CallbackMessage, NIN_BALLOONUSERCLICK), 1u);
    // The pointer stays where it was (the service says nothing of where the balloon was).
    POINT p{};
    GetCursorPos(&p);
    EXPECT_EQ(QPoint(p.x, p.y), QPoint(321, 123));
}

} // namespace

#include "StatusNotifierItemTest.moc"
