// The StatusNotifier item (org.kde.StatusNotifierItem at /StatusNotifierItem), its menu
// (com.canonical.dbusmenu at /MenuBar) and its balloons (org.freedesktop.Notifications), answered by hand
// from the messages: every call is answered on the program's thread, where shell32's tray lives.
#include "qt/StatusNotifierItem.h"
#include "win/shell32/trayapi.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QGuiApplication>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <vector>

namespace twqt::sni {

// An icon as the bus carries it: ARGB, each pixel's bytes in network order.
struct IconPixmap {
    int width = 0;
    int height = 0;
    // Holds four bytes per pixel, row after row without padding, so the length is width * height *
    // 4: a 16 by 16 icon takes 1024 bytes.
    QByteArray bytes;
};
// The fields stand in the order the bus wants them, (sa(iiay)ss); the streaming operators below
// write and read them in that same order, so a change here needs both of them and the
// introspection text changed too.
struct ToolTip {
    QString iconName;
    QList<IconPixmap> pixmaps;
    QString title;
    QString text;
};
// A menu item with the items under it (each a variant holding a MenuLayout).
struct MenuLayout {
    int id = 0;
    QVariantMap properties;
    // The bus type of a layout is (ia{sv}av): a signature can't refer to itself, so each child
    // travels inside a variant instead of as a nested structure.
    QList<QDBusVariant> children;
};
struct MenuItemProperties {
    int id = 0;
    QVariantMap properties;
};
// One entry of EventGroup's argument, a(isvu). A single Event call carries the same four values as
// separate arguments and is read without this type.
struct MenuEvent {
    int id = 0;
    QString eventId;
    QDBusVariant data;
    uint timestamp = 0;
};

// QtDBus works out a type's signature by streaming a default-constructed value, so the order and
// the C++ types written here are what defines (iiay). The reading operator must mirror them
// exactly.
QDBusArgument& operator<<(QDBusArgument& a, const IconPixmap& p) {
    a.beginStructure();
    a << p.width << p.height << p.bytes;
    a.endStructure();
    return a;
}
const QDBusArgument& operator>>(const QDBusArgument& a, IconPixmap& p) {
    a.beginStructure();
    a >> p.width >> p.height >> p.bytes;
    a.endStructure();
    return a;
}
QDBusArgument& operator<<(QDBusArgument& a, const ToolTip& t) {
    a.beginStructure();
    a << t.iconName << t.pixmaps << t.title << t.text;
    a.endStructure();
    return a;
}
const QDBusArgument& operator>>(const QDBusArgument& a, ToolTip& t) {
    a.beginStructure();
    a >> t.iconName >> t.pixmaps >> t.title >> t.text;
    a.endStructure();
    return a;
}
QDBusArgument& operator<<(QDBusArgument& a, const MenuLayout& m) {
    a.beginStructure();
    a << m.id << m.properties;
    // The element type is passed explicitly so that an array without children still goes out as
    // av. Every ordinary item has an empty list here, and so does the value the signature is taken
    // from.
    a.beginArray(qMetaTypeId<QDBusVariant>());
    for (const QDBusVariant& child : m.children) a << child;
    a.endArray();
    a.endStructure();
    return a;
}
const QDBusArgument& operator>>(const QDBusArgument& a, MenuLayout& m) {
    a.beginStructure();
    a >> m.id >> m.properties;
    // The target may already hold children; without clearing it, the ones read below would be
    // appended to them.
    m.children.clear();
    a.beginArray();
    while (!a.atEnd()) {
        QDBusVariant child;
        a >> child;
        m.children << child;
    }
    a.endArray();
    a.endStructure();
    return a;
}
QDBusArgument& operator<<(QDBusArgument& a, const MenuItemProperties& m) {
    a.beginStructure();
    a << m.id << m.properties;
    a.endStructure();
    return a;
}
const QDBusArgument& operator>>(const QDBusArgument& a, MenuItemProperties& m) {
    a.beginStructure();
    a >> m.id >> m.properties;
    a.endStructure();
    return a;
}
QDBusArgument& operator<<(QDBusArgument& a, const MenuEvent& e) {
    a.beginStructure();
    a << e.id << e.eventId << e.data << e.timestamp;
    a.endStructure();
    return a;
}
const QDBusArgument& operator>>(const QDBusArgument& a, MenuEvent& e) {
    a.beginStructure();
    a >> e.id >> e.eventId >> e.data >> e.timestamp;
    a.endStructure();
    return a;
}

} // namespace twqt::sni

Q_DECLARE_METATYPE(twqt::sni::IconPixmap)
Q_DECLARE_METATYPE(twqt::sni::ToolTip)
Q_DECLARE_METATYPE(twqt::sni::MenuLayout)
Q_DECLARE_METATYPE(twqt::sni::MenuItemProperties)
Q_DECLARE_METATYPE(twqt::sni::MenuEvent)

namespace twqt {

namespace {

using namespace sni;

const QString WatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString ItemPath = QStringLiteral("/StatusNotifierItem");
const QString ItemInterface = QStringLiteral("org.kde.StatusNotifierItem");
const QString MenuPath = QStringLiteral("/MenuBar");
const QString MenuInterface = QStringLiteral("com.canonical.dbusmenu");
const QString PropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
const QString NotificationsService = QStringLiteral("org.freedesktop.Notifications");
const QString NotificationsPath = QStringLiteral("/org/freedesktop/Notifications");

void RegisterTypes() {
    // The static's initialiser runs once per process, however many tray items are built. The list
    // types are registered next to their elements because QtDBus looks up each container type on
    // its own.
    static const bool once = [] {
        qDBusRegisterMetaType<IconPixmap>();
        qDBusRegisterMetaType<QList<IconPixmap>>();
        qDBusRegisterMetaType<ToolTip>();
        qDBusRegisterMetaType<MenuLayout>();
        qDBusRegisterMetaType<MenuItemProperties>();
        qDBusRegisterMetaType<QList<MenuItemProperties>>();
        qDBusRegisterMetaType<MenuEvent>();
        qDBusRegisterMetaType<QList<MenuEvent>>();
        return true;
    }();
    (void)once;
}

// A list argument as QtDBus hands it over: still marshalled (a list of numbers or structures), or read.
template <typename T> T ListArgument(const QVariant& v) {
    // QtDBus leaves arrays of numbers and of structures marshalled, and they have to be cast out
    // of the QDBusArgument. String lists arrive already read, which is why the property names
    // elsewhere are taken with a plain toStringList().
    if (v.canConvert<QDBusArgument>()) return qdbus_cast<T>(v.value<QDBusArgument>());
    return v.value<T>();
}

// The icon at its own size and at the sizes trays draw, largest last.
QList<IconPixmap> Pixmaps(const QImage& icon) {
    QList<IconPixmap> out;
    // A null image has no size to scale from; the empty list tells the host that there is no
    // pixmap.
    if (icon.isNull()) return out;
    std::vector<int> sides{16, 22, 24, 32, 48, 64};
    sides.push_back(std::max(icon.width(), icon.height()));
    // unique() drops neighbouring duplicates only, so the sort has to come first. A 32 by 32 icon
    // leaves six sides, since its own is already among them; a 20 by 20 icon gives seven.
    std::sort(sides.begin(), sides.end());
    sides.erase(std::unique(sides.begin(), sides.end()), sides.end());
    for (int side : sides) {
        // The side equal to the icon's longer edge takes the image unscaled, which keeps its
        // pixels exact. The others fit inside a square without distortion: a 48 by 24 icon becomes
        // 16 by 8 at side 16, so width and height are read back from the result and not from the
        // side.
        QImage image = side == std::max(icon.width(), icon.height())
                           ? icon.convertToFormat(QImage::Format_ARGB32)
                           : icon.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_ARGB32);
        IconPixmap p{image.width(), image.height(), {}};
        p.bytes.reserve(qsizetype(image.width()) * image.height() * 4);
        for (int y = 0; y < image.height(); ++y) {
            // Reading the scan line as QRgb values holds only because both branches above
            // converted the image to Format_ARGB32.
            const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                const QRgb c = line[x];
                // The channels are appended one by one and not copied from memory, so the order is
                // the same on little-endian and big-endian machines: the pixel 0xFF102030 becomes
                // the bytes FF 10 20 30.
                p.bytes.append(char(qAlpha(c))).append(char(qRed(c))).append(char(qGreen(c))).append(char(qBlue(c)));
            }
        }
        out << p;
    }
    return out;
}

// A caption's mnemonic as the bus's menus mark it: '_' before the letter ("&&" is a plain '&', a plain
// '_' is doubled).
QString MenuLabel(const char16_t* text) {
    // Walks the zero-terminated text once. "&Open" becomes "_Open", "A&&B" becomes "A&B" and "a_b"
    // becomes "a__b".
    QString label;
    for (const char16_t* c = text; *c; ++c) {
        // The test of c[1] keeps the loop from stepping onto the terminator: a lone '&' at the end
        // of the caption falls through to the last branch and is kept as it is. A "&_" gives a
        // literal underscore without a mnemonic, because a third '_' would be ambiguous.
        if (*c == u'&' && c[1]) {
            ++c;
            if (*c == u'&') label += u'&';
            else if (*c == u'_') label += QStringLiteral("__");
            else label += u'_' + QString(QChar(*c));
        } else if (*c == u'_') {
            label += QStringLiteral("__");
        } else {
            label += QChar(*c);
        }
    }
    return label;
}

// This text only describes the interface to callers that introspect it; calls are not dispatched
// from it. A member added to or removed from AnswerItem or ItemProperties has to be changed here
// by hand, with the matching signature.
const char ItemIntrospection[] = R"xml(<interface name="org.kde.StatusNotifierItem">
  <property name="Category" type="s" access="read"/>
  <property name="Id" type="s" access="read"/>
  <property name="Title" type="s" access="read"/>
  <property name="Status" type="s" access="read"/>
  <property name="WindowId" type="i" access="read"/>
  <property name="IconThemePath" type="s" access="read"/>
  <property name="Menu" type="o" access="read"/>
  <property name="ItemIsMenu" type="b" access="read"/>
  <property name="IconName" type="s" access="read"/>
  <property name="IconPixmap" type="a(iiay)" access="read"/>
  <property name="OverlayIconName" type="s" access="read"/>
  <property name="OverlayIconPixmap" type="a(iiay)" access="read"/>
  <property name="AttentionIconName" type="s" access="read"/>
  <property name="AttentionIconPixmap" type="a(iiay)" access="read"/>
  <property name="AttentionMovieName" type="s" access="read"/>
  <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
  <method name="ContextMenu"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
  <method name="Activate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
  <method name="SecondaryActivate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
  <method name="Scroll"><arg name="delta" type="i" direction="in"/><arg name="orientation" type="s" direction="in"/></method>
  <method name="ProvideXdgActivationToken"><arg name="token" type="s" direction="in"/></method>
  <signal name="NewTitle"/>
  <signal name="NewIcon"/>
  <signal name="NewAttentionIcon"/>
  <signal name="NewOverlayIcon"/>
  <signal name="NewToolTip"/>
  <signal name="NewStatus"><arg name="status" type="s"/></signal>
</interface>
)xml";

// The counterpart for the menu, to be kept in step with AnswerMenu by hand. The "out" arguments
// fix how many values each reply must carry: GetLayout sends two, AboutToShowGroup two lists.
const char MenuIntrospection[] = R"xml(<interface name="com.canonical.dbusmenu">
  <property name="Version" type="u" access="read"/>
  <property name="TextDirection" type="s" access="read"/>
  <property name="Status" type="s" access="read"/>
  <property name="IconThemePath" type="as" access="read"/>
  <method name="GetLayout"><arg name="parentId" type="i" direction="in"/><arg name="recursionDepth" type="i" direction="in"/><arg name="propertyNames" type="as" direction="in"/><arg name="revision" type="u" direction="out"/><arg name="layout" type="(ia{sv}av)" direction="out"/></method>
  <method name="GetGroupProperties"><arg name="ids" type="ai" direction="in"/><arg name="propertyNames" type="as" direction="in"/><arg name="properties" type="a(ia{sv})" direction="out"/></method>
  <method name="GetProperty"><arg name="id" type="i" direction="in"/><arg name="name" type="s" direction="in"/><arg name="value" type="v" direction="out"/></method>
  <method name="Event"><arg name="id" type="i" direction="in"/><arg name="eventId" type="s" direction="in"/><arg name="data" type="v" direction="in"/><arg name="timestamp" type="u" direction="in"/></method>
  <method name="EventGroup"><arg name="events" type="a(isvu)" direction="in"/><arg name="idErrors" type="ai" direction="out"/></method>
  <method name="AboutToShow"><arg name="id" type="i" direction="in"/><arg name="needUpdate" type="b" direction="out"/></method>
  <method name="AboutToShowGroup"><arg name="ids" type="ai" direction="in"/><arg name="updatesNeeded" type="ai" direction="out"/><arg name="idErrors" type="ai" direction="out"/></method>
  <signal name="ItemsPropertiesUpdated"><arg name="updatedProps" type="a(ia{sv})"/><arg name="removedProps" type="a(ias)"/></signal>
  <signal name="LayoutUpdated"><arg name="revision" type="u"/><arg name="parent" type="i"/></signal>
  <signal name="ItemActivationRequested"><arg name="id" type="i"/><arg name="timestamp" type="u"/></signal>
</interface>
)xml";

// One object on the bus whose calls are answered by `answer` on the thread the object lives on (QtDBus
// may hand them over on its own).
class BusObject : public QDBusVirtualObject {
public:
    using Answer = std::function<void(const QDBusMessage&, const QDBusConnection&)>;
    BusObject(const char* introspection, Answer answer) : introspection_(QString::fromLatin1(introspection)), answer_(std::move(answer)) {}
    QString introspect(const QString&) const override { return introspection_; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        // The message and the connection are captured by value because the call runs after this
        // method has returned. With the object itself as context, the answer runs on its thread,
        // and calls still queued when it is destroyed are dropped instead of reaching a dead
        // owner.
        QMetaObject::invokeMethod(this, [this, message, connection] { answer_(message, connection); }, Qt::QueuedConnection);
        // True tells QtDBus that the call is taken, so it sends no error of its own. From here on
        // the answer function has to send the reply, or the caller waits until its timeout.
        return true;
    }

private:
    QString introspection_;
    Answer answer_;
};

// Properties.Get and GetAll of one interface, from the map of its values.
bool AnswerProperties(const QDBusMessage& m, const QDBusConnection& c, const QString& interface, const QVariantMap& values) {
    // False means that the call belongs to another interface and nothing was sent, so the caller
    // goes on to look at it. True means that a reply, possibly an error, is already out and the
    // caller must not send a second one.
    if (m.interface() != PropertiesInterface) return false;
    const QList<QVariant> a = m.arguments();
    if (m.member() == QLatin1String("GetAll") && a.value(0).toString() == interface) {
        c.send(m.createReply(QVariant(values)));
    } else if (m.member() == QLatin1String("Get") && a.value(0).toString() == interface && values.contains(a.value(1).toString())) {
        // Get returns the type v, so the value is wrapped in a QDBusVariant; sent bare, it would
        // arrive as its own type and not match the signature the caller expects. GetAll needs no
        // wrapper, as its map already holds variants.
        c.send(m.createReply(QVariant::fromValue(QDBusVariant(values.value(a.value(1).toString())))));
    } else if (m.member() == QLatin1String("Set")) {
        c.send(m.createErrorReply(QDBusError::PropertyReadOnly, QStringLiteral("The properties are read-only")));
    } else {
        c.send(m.createErrorReply(QDBusError::UnknownProperty, a.value(1).toString()));
    }
    return true;
}

} // namespace

// The receiver of the notification service's answers (a signal of the bus wants a slot).
class BalloonClicks : public QObject {
    Q_OBJECT
public:
    std::function<void(uint)> clicked;
public Q_SLOTS:
    void ActionInvoked(uint id, const QString& action) {
        // "default" is the action key Balloon offers with each notification, the one for a click
        // on the balloon's body. Other actions are ignored, as is a signal that comes before a
        // handler is set.
        if (action == QLatin1String("default") && clicked) clicked(id);
    }
};

// The watcher's word that a host went (a signal of the bus wants a slot).
class HostsHeard : public QObject {
    Q_OBJECT
public:
    // Called without a check for an empty function, so it has to be set before the bus signal is
    // connected; the constructor of StatusNotifierHosts keeps that order.
    std::function<void()> unregistered;
public Q_SLOTS:
    void StatusNotifierHostUnregistered() { unregistered(); }
};

struct StatusNotifierItem::Impl {
    int trayId;
    QString connectionName, service;
    // QDBusConnection has no default constructor, so the member starts with an unconnected one,
    // which the constructor of StatusNotifierItem replaces.
    QDBusConnection bus{QString()};
    // Both stay null unless the connection and the service name were obtained; Ok() reads `item`
    // as the sign that the tray item is usable.
    std::unique_ptr<BusObject> item, menu;
    // Kept to compare with the next image Set gets, so an unchanged icon is neither scaled nor
    // announced again.
    QImage icon;
    QList<IconPixmap> pixmaps;  // the icon as the bus carries it, made as it changes
    QString tip;
    bool hasMenu = false;
    std::vector<TwTrayMenuItem> menuItems;
    // Goes up by one before each LayoutUpdated and is sent along with GetLayout, so a host can
    // match a layout to the change it was told of. The first change announces 2.
    uint revision = 1;
    BalloonClicks balloons;
    // The number the notification service gave the latest balloon; 0 means that there has been
    // none, which Notify takes as a request for a new balloon.
    uint lastBalloon = 0;

    explicit Impl(int id) : trayId(id) {}

    QVariantMap ItemProperties() const {
        // An empty list still carries its C++ type, so the overlay and attention pixmaps go out as
        // a(iiay), as the introspection text says. An empty QVariant would have no signature to
        // send.
        const QVariant noIcon = QVariant::fromValue(QList<IconPixmap>());
        // The map is built afresh for each call from the current fields, so a host that reads back
        // after NewIcon or NewToolTip gets the values Set has just stored.
        return {
            {QStringLiteral("Category"), QStringLiteral("ApplicationStatus")},
            {QStringLiteral("Id"), QCoreApplication::applicationName()},
            {QStringLiteral("Title"), QGuiApplication::applicationDisplayName()},
            {QStringLiteral("Status"), QStringLiteral("Active")},
            {QStringLiteral("WindowId"), 0},
            {QStringLiteral("IconThemePath"), QString()},
            {QStringLiteral("Menu"), QVariant::fromValue(QDBusObjectPath(hasMenu ? MenuPath : QStringLiteral("/NO_DBUSMENU")))},
            {QStringLiteral("ItemIsMenu"), false},
            {QStringLiteral("IconName"), QString()},
            {QStringLiteral("IconPixmap"), QVariant::fromValue(pixmaps)},
            {QStringLiteral("OverlayIconName"), QString()},
            {QStringLiteral("OverlayIconPixmap"), noIcon},
            {QStringLiteral("AttentionIconName"), QString()},
            {QStringLiteral("AttentionIconPixmap"), noIcon},
            {QStringLiteral("AttentionMovieName"), QString()},
            {QStringLiteral("ToolTip"), QVariant::fromValue(ToolTip{QString(), {}, tip, QString()})},
        };
    }

    // A click the host passes on, at the screen point it gives.
    void Click(std::initializer_list<UINT> events, const QList<QVariant>& a) {
        // value() yields an invalid variant past the end of the list, so missing coordinates
        // become 0 and don't go out of bounds.
        const int x = a.value(0).toInt(), y = a.value(1).toInt();
        for (UINT event : events) TwTrayEvent(trayId, event, x, y);
    }
    void AnswerItem(const QDBusMessage& m, const QDBusConnection& c) {
        if (AnswerProperties(m, c, ItemInterface, ItemProperties())) return;
        const QString name = m.member();
        const QList<QVariant> a = m.arguments();
        // The host reports a finished click, while the program expects mouse messages, so one call
        // is played out as a sequence: press, release, then the context menu message, all at the
        // same point.
        if (name == QLatin1String("ContextMenu")) Click({WM_RBUTTONDOWN, WM_RBUTTONUP, WM_CONTEXTMENU}, a);
        else if (name == QLatin1String("Activate")) Click({WM_LBUTTONDOWN, WM_LBUTTONUP}, a);
        else if (name == QLatin1String("SecondaryActivate")) Click({WM_MBUTTONUP}, a);
        // A wheel over the icon does nothing; a Wayland desktop's activation token before a click is not
        // needed (the program runs on X).
        else if (name != QLatin1String("Scroll") && name != QLatin1String("ProvideXdgActivationToken")) {
            c.send(m.createErrorReply(QDBusError::UnknownMethod, name));
            // Leaves before the empty reply below; otherwise an unknown call would be answered
            // twice, once with an error and once with success.
            return;
        }
        c.send(m.createReply());
    }

    // The menu's items are numbered from 1 in their order; 0 is the menu itself.
    QVariantMap ItemValues(int id) const {
        if (id == 0) return {{QStringLiteral("children-display"), QStringLiteral("submenu")}};
        // The index is not checked here, so callers must have passed the id through Known() first.
        // Bus number 1 is menuItems[0].
        const TwTrayMenuItem& it = menuItems[size_t(id - 1)];
        if (it.separator) return {{QStringLiteral("type"), QStringLiteral("separator")}};
        QVariantMap v{{QStringLiteral("label"), MenuLabel(reinterpret_cast<const char16_t*>(it.text))},
                      {QStringLiteral("enabled"), bool(it.enabled)}};
        // Unchecked items get no toggle properties at all, so a host draws them as ordinary
        // entries and not as empty check boxes.
        if (it.checked) {
            v.insert(QStringLiteral("toggle-type"), QStringLiteral("checkmark"));
            v.insert(QStringLiteral("toggle-state"), 1);
        }
        return v;
    }
    // The root is known even when the menu is empty. With three items the ids 0 to 3 pass, while
    // -1 and 4 don't.
    bool Known(int id) const { return id >= 0 && size_t(id) <= menuItems.size(); }
    static QVariantMap Only(QVariantMap values, const QStringList& names) {
        if (names.isEmpty()) return values;
        // erase() returns the iterator after the removed entry; stepping an iterator to an erased
        // entry would be invalid. An empty list of names, handled above, asks for every property.
        for (auto i = values.begin(); i != values.end();) i = names.contains(i.key()) ? std::next(i) : values.erase(i);
        return values;
    }
    MenuLayout Layout(int id, int depth, const QStringList& names) const {
        MenuLayout layout{id, Only(ItemValues(id), names), {}};
        // A negative depth asks for the whole tree and so must pass this test, which is why it is
        // != 0 and not > 0. Depth 0 gives the root alone. The recursion ends after one level
        // whatever the depth, because the children's ids are not 0.
        if (id == 0 && depth != 0)
            for (int child = 1; size_t(child) <= menuItems.size(); ++child)
                layout.children << QDBusVariant(QVariant::fromValue(Layout(child, depth - 1, names)));
        return layout;
    }
    void OnMenuEvent(int id, const QString& event) {
        // Translates the bus number, a position in the list, into the program's own command id: a
        // click on 2 sends menuItems[1].id. Events other than "clicked" and "opened" are accepted
        // and have no effect.
        if (event == QLatin1String("clicked") && id > 0 && Known(id)) TwTrayMenuCommand(trayId, menuItems[size_t(id - 1)].id);
        else if (event == QLatin1String("opened") && id == 0) TwTrayMenuOpening(trayId);
    }
    void AnswerMenu(const QDBusMessage& m, const QDBusConnection& c) {
        if (AnswerProperties(m, c, MenuInterface,
                             {{QStringLiteral("Version"), 3u},
                              {QStringLiteral("TextDirection"), QGuiApplication::isRightToLeft() ? QStringLiteral("rtl") : QStringLiteral("ltr")},
                              {QStringLiteral("Status"), QStringLiteral("normal")},
                              {QStringLiteral("IconThemePath"), QStringList()}}))
            return;
        const QString name = m.member();
        const QList<QVariant> a = m.arguments();
        // Returns nothing, so the branches below can write `return unknown(id)` to send the error
        // and leave before their normal reply.
        const auto unknown = [&](int id) { c.send(m.createErrorReply(QDBusError::InvalidArgs, QStringLiteral("No menu item %1").arg(id))); };
        if (name == QLatin1String("GetLayout")) {
            const int id = a.value(0).toInt();
            if (!Known(id)) return unknown(id);
            c.send(m.createReply(QList<QVariant>{revision, QVariant::fromValue(Layout(id, a.value(1).toInt(), a.value(2).toStringList()))}));
        } else if (name == QLatin1String("GetGroupProperties")) {
            QList<int> ids = ListArgument<QList<int>>(a.value(0));
            // An empty list of ids asks for all of them, the root included: a menu of three items
            // yields 0, 1, 2 and 3.
            if (ids.isEmpty())
                for (int id = 0; size_t(id) <= menuItems.size(); ++id) ids << id;
            QList<MenuItemProperties> out;
            // Unknown ids are left out of the reply and don't fail the call, so the other items
            // still reach the host; GetProperty, asked for one item, answers with an error
            // instead.
            for (int id : ids)
                if (Known(id)) out << MenuItemProperties{id, Only(ItemValues(id), a.value(1).toStringList())};
            c.send(m.createReply(QVariant::fromValue(out)));
        } else if (name == QLatin1String("GetProperty")) {
            const int id = a.value(0).toInt();
            if (!Known(id)) return unknown(id);
            c.send(m.createReply(QVariant::fromValue(QDBusVariant(ItemValues(id).value(a.value(1).toString())))));
        } else if (name == QLatin1String("Event")) {
            const int id = a.value(0).toInt();
            if (!Known(id)) return unknown(id);
            OnMenuEvent(id, a.value(1).toString());
            c.send(m.createReply());
        } else if (name == QLatin1String("EventGroup")) {
            QList<int> errors;
            for (const sni::MenuEvent& e : ListArgument<QList<sni::MenuEvent>>(a.value(0))) {
                // An unknown id doesn't stop the group: the remaining events are still carried out
                // and the bad ids are reported together at the end.
                if (Known(e.id)) OnMenuEvent(e.id, e.eventId);
                else errors << e.id;
            }
            c.send(m.createReply(QVariant::fromValue(errors)));
        } else if (name == QLatin1String("AboutToShow")) {
            // The program brings the items up to date as it hears of it, after this answer: the host
            // hears of a change then (LayoutUpdated).
            const int id = a.value(0).toInt();
            if (!Known(id)) return unknown(id);
            if (id == 0) TwTrayMenuOpening(trayId);
            c.send(m.createReply(false));
        } else if (name == QLatin1String("AboutToShowGroup")) {
            QList<int> errors;
            for (int id : ListArgument<QList<int>>(a.value(0))) {
                if (!Known(id)) errors << id;
                else if (id == 0) TwTrayMenuOpening(trayId);
            }
            // The first list, the menus needing an update, is empty for the same reason
            // AboutToShow answers false; the second holds the unknown ids.
            c.send(m.createReply(QList<QVariant>{QVariant::fromValue(QList<int>()), QVariant::fromValue(errors)}));
        } else {
            c.send(m.createErrorReply(QDBusError::UnknownMethod, name));
        }
    }

    // Signals leave on the item's own connection, so they come from the same bus client that owns
    // the registered service name. The argument list must match the signal's signature in number
    // and type.
    void Signal(const QString& path, const QString& interface, const QString& name, const QList<QVariant>& arguments = {}) {
        QDBusMessage s = QDBusMessage::createSignal(path, interface, name);
        s.setArguments(arguments);
        bus.send(s);
    }
};

struct StatusNotifierHosts::Impl {
    QDBusServiceWatcher watcher{WatcherService, QDBusConnection::sessionBus(), QDBusServiceWatcher::WatchForOwnerChange};
    HostsHeard heard;
};

StatusNotifierHosts::StatusNotifierHosts(std::function<void()> gone, std::function<void()> watcherCame)
    : d(std::make_unique<Impl>()) {
    // Both tests can hold for one change: when one watcher directly replaces another, `gone` runs
    // first and `watcherCame` after it, so the caller ends in the state for the new watcher.
    QObject::connect(&d->watcher, &QDBusServiceWatcher::serviceOwnerChanged,
                     [gone, watcherCame](const QString&, const QString& oldOwner, const QString& newOwner) {
                         if (!oldOwner.isEmpty()) gone();
                         if (!newOwner.isEmpty()) watcherCame();
                     });
    // Another host may still be there: the watcher is asked.
    d->heard.unregistered = [gone] {
        if (!StatusNotifierItem::HostThere()) gone();
    };
    // QDBusConnection::connect finds its receiver by slot name, hence the small QObject with a
    // declared slot and the SLOT macro in place of a lambda.
    QDBusConnection::sessionBus().connect(WatcherService, QStringLiteral("/StatusNotifierWatcher"), WatcherService,
                                          QStringLiteral("StatusNotifierHostUnregistered"), &d->heard,
                                          SLOT(StatusNotifierHostUnregistered()));
}

// Defined here, where Impl is complete, because the unique_ptr needs the full type to delete it.
StatusNotifierHosts::~StatusNotifierHosts() = default;

bool StatusNotifierItem::HostThere() {
    QDBusConnection session = QDBusConnection::sessionBus();
    // The order matters: without a connection, interface() returns a null pointer. Looking for the
    // name first also spares a call to a service that isn't running.
    if (!session.isConnected() || !session.interface()->isServiceRegistered(WatcherService)) return false;
    QDBusMessage ask = QDBusMessage::createMethodCall(WatcherService, QStringLiteral("/StatusNotifierWatcher"), PropertiesInterface,
                                                      QStringLiteral("Get"));
    ask << WatcherService << QStringLiteral("IsStatusNotifierHostRegistered");
    // Blocks the calling thread without running its event loop, for two seconds at most, if the
    // watcher is slow to answer.
    const QDBusMessage answer = session.call(ask, QDBus::Block, 2000);
    // An error or a timeout counts as no host. Get wraps its result in a variant, so the flag is
    // unpacked twice before it is read as a bool.
    return answer.type() == QDBusMessage::ReplyMessage && answer.arguments().value(0).value<QDBusVariant>().variant().toBool();
}

StatusNotifierItem::StatusNotifierItem(int trayId) : d(std::make_unique<Impl>(trayId)) {
    RegisterTypes();
    // Each item is a bus name of its own, on its own connection (an object's path is one per connection).
    d->service = QStringLiteral("org.kde.StatusNotifierItem-%1-%2").arg(QCoreApplication::applicationPid()).arg(trayId);
    d->connectionName = QStringLiteral("tw-") + d->service;
    d->bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, d->connectionName);
    // Leaving here keeps `item` null, so Ok() is false and Set and Balloon do nothing; the owner
    // can check for it after construction.
    if (!d->bus.isConnected() || !d->bus.registerService(d->service)) return;
    d->item = std::make_unique<BusObject>(ItemIntrospection, [this](const QDBusMessage& m, const QDBusConnection& c) { d->AnswerItem(m, c); });
    d->menu = std::make_unique<BusObject>(MenuIntrospection, [this](const QDBusMessage& m, const QDBusConnection& c) { d->AnswerMenu(m, c); });
    // The objects go on the bus before Register() at the end, because a host may ask for the
    // properties as soon as it learns of the item.
    d->bus.registerVirtualObject(ItemPath, d->item.get());
    d->bus.registerVirtualObject(MenuPath, d->menu.get());
    d->bus.connect(NotificationsService, NotificationsPath, NotificationsService, QStringLiteral("ActionInvoked"), &d->balloons,
                   SLOT(ActionInvoked(uint, QString)));
    // The service says nothing of where its balloon was: the pointer stays where it is.
    d->balloons.clicked = [this](uint id) {
        POINT at{};
        GetCursorPos(&at);
        // ActionInvoked is heard for other balloons too, so the number has to match the last one
        // shown for this tray item.
        if (id == d->lastBalloon) TwTrayEvent(d->trayId, NIN_BALLOONUSERCLICK, at.x, at.y);
    };
    Register();
}

StatusNotifierItem::~StatusNotifierItem() {
    if (d->bus.isConnected()) {
        // The paths are released before the objects behind them are deleted below, so no further
        // calls are routed to them.
        d->bus.unregisterObject(ItemPath);
        d->bus.unregisterObject(MenuPath);
        d->bus.unregisterService(d->service);
    }
    d->item.reset();
    d->menu.reset();
    // This takes the name out of Qt's table, where it was entered by connectToBus; the connection
    // itself lasts until `bus`, the remaining reference here, is destroyed with Impl.
    QDBusConnection::disconnectFromBus(d->connectionName);
}

bool StatusNotifierItem::Ok() const { return d->item != nullptr; }

// Sent without waiting for an answer, so a missing watcher costs no time. A watcher that starts
// later knows nothing of earlier registrations, so the call has to be repeated for it.
void StatusNotifierItem::Register() {
    if (!Ok()) return;
    QDBusMessage call = QDBusMessage::createMethodCall(WatcherService, QStringLiteral("/StatusNotifierWatcher"), WatcherService,
                                                       QStringLiteral("RegisterStatusNotifierItem"));
    call << d->service;
    d->bus.send(call);
}

void StatusNotifierItem::Set(const QImage& icon, const QString& tip) {
    if (!Ok()) return;
    if (icon != d->icon) {
        // The new values are stored before the signal goes out, because NewIcon carries no data
        // and the host reads the property back.
        d->icon = icon;
        d->pixmaps = Pixmaps(icon);
        d->Signal(ItemPath, ItemInterface, QStringLiteral("NewIcon"));
    }
    if (tip != d->tip) {
        d->tip = tip;
        d->Signal(ItemPath, ItemInterface, QStringLiteral("NewToolTip"));
    }
}

void StatusNotifierItem::SetMenu(bool has) {
    std::vector<TwTrayMenuItem> items(has ? 64 : 0);
    // Room is made for 64 items, then the list is cut to the number filled in; a negative result
    // is raised to 0, as it would otherwise turn into a huge size.
    if (has) items.resize(size_t(std::max(TwTrayMenuItems(d->trayId, items.data(), int(items.size())), 0)));
    const auto same = [](const TwTrayMenuItem& a, const TwTrayMenuItem& b) {
        return a.id == b.id && a.separator == b.separator && a.enabled == b.enabled && a.checked == b.checked &&
               std::equal(std::begin(a.text), std::end(a.text), std::begin(b.text));
    };
    // The form of std::equal with both ends given also compares the lengths, so an added or
    // removed item counts as a change. Without this early return, each refresh of an unchanged
    // menu would make the host fetch it again.
    if (has == d->hasMenu && std::equal(items.begin(), items.end(), d->menuItems.begin(), d->menuItems.end(), same)) return;
    d->hasMenu = has;
    d->menuItems = std::move(items);
    // The 0 names the root as the parent of the change, so the host reloads the whole menu. The
    // fields are updated even when the item isn't on the bus; only the signal depends on Ok().
    if (Ok()) d->Signal(MenuPath, MenuInterface, QStringLiteral("LayoutUpdated"), {++d->revision, 0});
}

bool StatusNotifierItem::Balloon(const QString& title, const QString& text, int kind, int timeoutMs) {
    if (!Ok()) return false;
    static const char* const icons[] = {"", "dialog-information", "dialog-warning", "dialog-error"};
    QDBusMessage call = QDBusMessage::createMethodCall(NotificationsService, NotificationsPath, NotificationsService, QStringLiteral("Notify"));
    // The previous number goes along as the one to replace, so a new balloon takes the place of
    // the last instead of piling up. The kind is clamped to the icon table, 7 becoming 3 and -1
    // becoming 0, and a timeout of 0 or less becomes ten seconds.
    call << QGuiApplication::applicationDisplayName() << d->lastBalloon << QString::fromLatin1(icons[std::clamp(kind, 0, 3)]) << title
         << text << QStringList{QStringLiteral("default"), QString()} << QVariantMap() << (timeoutMs > 0 ? timeoutMs : 10000);
    // Answered later (a service started on demand takes its time): its number names the balloon a click is on.
    auto* answer = new QDBusPendingCallWatcher(d->bus.asyncCall(call));
    // With `balloons` as context, the callback is dropped once Impl is gone, so a late answer
    // can't touch a destroyed item. A failed call leaves the previous number in place.
    QObject::connect(answer, &QDBusPendingCallWatcher::finished, &d->balloons, [this, answer] {
        const QDBusPendingReply<uint> reply = *answer;
        if (reply.isValid()) d->lastBalloon = reply.value();
        answer->deleteLater();
    });
    // True means that the request was handed to the bus, not that a balloon appeared; a failure
    // arriving later is not reported to the caller.
    return true;
}

} // namespace twqt

#include "StatusNotifierItem.moc"
