// qt/StatusNotifierItem.h: the tray icon on a desktop whose tray is a StatusNotifier host on the session
// bus (Plasma, xfce4-panel's Status Tray, swaybar, waybar): the item, its exported menu and its balloons.
// Our own rather than Qt's, whose item drops the point a host gives with a click: under XWayland the
// pointer X knows is where it last crossed an X window, far from the icon.
#pragma once

#include <QImage>
#include <QString>

#include <functional>
#include <memory>

namespace twqt {

class StatusNotifierItem {
public:
    // Whether the session bus has a StatusNotifier watcher with a host registered (a tray that shows
    // such items); asked anew each time.
    static bool HostThere();

    // An item on a bus connection of its own, registered with the watcher (again whenever a watcher
    // comes onto the bus). Its clicks, its menu's opening and the items chosen there go to shell32's
    // tray under `trayId`, at the point the host gave.
    explicit StatusNotifierItem(int trayId);
    ~StatusNotifierItem();
    StatusNotifierItem(const StatusNotifierItem&) = delete;
    StatusNotifierItem& operator=(const StatusNotifierItem&) = delete;

    // Whether it is on the bus (the session bus could be reached and the name taken).
    bool Ok() const;
    // Tells the watcher of the item; done on creation and by the backend when a watcher comes.
    void Register();
    // The icon and its tip; the host hears of each change.
    void Set(const QImage& icon, const QString& tip);
    // The icon has a menu (read from shell32's tray, again each time the program gives it), or none.
    void SetMenu(bool has);
    // A balloon through the desktop's notification service; false off the bus.
    // kind: 0 none, 1 information, 2 warning, 3 error.
    bool Balloon(const QString& title, const QString& text, int kind, int timeoutMs);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// The session bus's StatusNotifier tray as it changes: `gone` when the watcher leaves the bus, or tells
// that a host unregistered and none is left (Plasma's watcher stays while its panel is away);
// `watcherCame` when a watcher comes onto the bus (the items must register with it anew).
class StatusNotifierHosts {
public:
    StatusNotifierHosts(std::function<void()> gone, std::function<void()> watcherCame);
    ~StatusNotifierHosts();
    StatusNotifierHosts(const StatusNotifierHosts&) = delete;
    StatusNotifierHosts& operator=(const StatusNotifierHosts&) = delete;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace twqt
