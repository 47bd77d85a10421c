// win/user32/Backend.h: what the window model needs from the presentation (screen, input, clipboard).
// user32 calls it; platform/qt implements it and installs itself with twuser::SetBackend at start.
// Without a backend the model still works: nothing is shown, input comes only from the Tw* functions.
#pragma once

#include "win/windef.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <vector>

TW_SHARED_BEGIN
namespace twuser {

struct TopLevelInfo {
    RECT rect{};             // screen rectangle of the window (its model NC area included)
    bool decorated = false;  // caption and frame drawn by the desktop
    bool popup = false;      // frameless, takes no focus (menus, hints, drop-downs)
    // What a popup shows, for the kind of window the desktop keeps out of its task bar and places so.
    enum class Shows { Other, Menu, List, Hint } shows = Shows::Other;
    bool topmost = false;
    bool noActivate = false;  // shown without activation
    bool tool = false;
    bool ownFrame = false;  // frameless, but activated like a decorated window: it draws its own frame
    HWND owner = nullptr;   // the top-level window it belongs to: the desktop keeps it above that one
    QString title;
    bool sizable = true;      // the desktop may size it (a thick frame); else its size is fixed
    bool minimizable = true;  // its caption has a minimise button
    bool maximizable = true;  // and a maximise button
    bool maximized = false;  // maximised: a desktop that maximises windows shows it so, restoring to `normal`
    RECT normal{};           // the window's rectangle when it is neither maximised nor minimised
};

class Backend {
public:
    virtual ~Backend() = default;

    // A top-level window became visible, moved or resized, was hidden, or died.
    virtual void Show(HWND hwnd, const TopLevelInfo& info) = 0;
    virtual void Hide(HWND hwnd) = 0;
    virtual void Geometry(HWND hwnd, const RECT& rect) = 0;
    virtual void Destroyed(HWND hwnd) = 0;
    virtual void Title(HWND hwnd, const QString& title) = 0;
    // A shown window's state on the desktop: an icon, maximised by the desktop, or normal. False when
    // the desktop cannot show that state: a minimised window is then hidden, a maximised one only placed
    // over the work area.
    enum State { Normal, Iconic, Maximized };
    virtual bool ShowState(HWND hwnd, State state) { (void)hwnd; return state == Normal; }
    virtual void Opacity(HWND hwnd, double opacity) = 0;
    // How far from the place asked for at its latest showing the desktop put the window without a word
    // of it (weston puts its frame's corner where the client asked to be): asked for a place that much
    // nearer, the window shows where it is now.
    virtual POINT UntoldShift(HWND hwnd) { (void)hwnd; return POINT{}; }
    // The window region (window coordinates) masks what is shown; an empty list removes the mask.
    virtual void Mask(HWND hwnd, const std::vector<RECT>& rects) { (void)hwnd, (void)rects; }
    // The window's pixels changed inside `dirty` (window coordinates); read them with TwGetWindowSurface.
    virtual void Present(HWND hwnd, const RECT& dirty) = 0;
    // The program activated one of its windows (SetActiveWindow, SetForegroundWindow).
    virtual void Activate(HWND hwnd) = 0;
    // A popup menu opened in window hwnd, until given nullptr: while no window of the program has the
    // desktop's keyboard (a menu of the tray icon), the desktop's pointer and keyboard go to hwnd.
    virtual void GrabInput(HWND hwnd) { (void)hwnd; }
    // The shape over the program's windows: a standard IDC_* number, or an image with its hot spot.
    virtual void CursorShape(int standardId, const QImage* image, POINT hotspot) = 0;

    // Delivers pending platform events (as Tw* input calls); waits at most `timeoutMs` for one when
    // there is none (0: do not wait; negative: wait until Wake).
    virtual void ProcessEvents(int timeoutMs) = 0;
    // When the desktop made the input event it is passing on now, by its own clock in milliseconds; 0
    // when it does not say. Double clicks and GetMessageTime go by it: on a busy machine input waits
    // before it is read, and presses made far apart are then queued together.
    virtual DWORD InputTime() { return 0; }
    // Ends a wait in ProcessEvents; may be called from any thread.
    virtual void Wake() = 0;

    // The desktop clipboard, for text and file lists. SetClipboard replaces everything on it with what
    // is given (both null: it is emptied).
    virtual bool ClipboardText(QString& text) = 0;
    virtual bool ClipboardFiles(QStringList& files) = 0;
    virtual void SetClipboard(const QString* text, const QStringList* files) = 0;

    // The desktop's notification area: one icon per id with its tip, and balloon messages. A desktop
    // without one (and the headless presentation) has none: adding an icon then fails. Clicks come back
    // through TwTrayEvent (shell32).
    virtual bool TrayAvailable() { return false; }
    virtual bool TraySet(int id, const QImage& icon, const QString& tip) { (void)id, (void)icon, (void)tip; return false; }
    virtual void TrayRemove(int id) { (void)id; }
    // The icon has a menu (TwTrayMenuItems, TwTrayMenuCommand) or no longer has one: a tray that shows
    // the menus programs give it (and never asks for one) shows it.
    virtual void TrayMenu(int id, bool has) { (void)id, (void)has; }
    // kind: 0 none, 1 information, 2 warning, 3 error.
    virtual bool TrayBalloon(int id, const QString& title, const QString& text, int kind, int timeoutMs) {
        (void)id, (void)title, (void)text, (void)kind, (void)timeoutMs;
        return false;
    }
};

// Installs (or with nullptr removes) the presentation. Windows already visible are shown on it.
void SetBackend(Backend* backend);
Backend* CurrentBackend();

} // namespace twuser
TW_SHARED_END
