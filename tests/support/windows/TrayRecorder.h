// tests/support/windows/TrayRecorder.h: the headless presentation with a notification area in front of
// it, recording the icons, tips, menus and balloons shown there (the headless presentation itself has
// none), and the menus' grabs of the desktop's input.
#pragma once

#include "win/user32/Backend.h"

#include <QImage>
#include <QString>

#include <map>
#include <string>
#include <vector>

namespace testing_support {

// Stands in as the current backend for as long as it lives: tray calls and input grabs end here,
// the other overrides go on to the backend found at construction. Nested recorders have to be
// destroyed in reverse order, since each destructor puts back the backend its own constructor
// found.
class TrayRecorder : public twuser::Backend {
public:
    // inner_ must be read before SetBackend runs, or the recorder would forward to itself without
    // end.
    TrayRecorder() : inner_(twuser::CurrentBackend()) { twuser::SetBackend(this); }
    ~TrayRecorder() override { twuser::SetBackend(inner_); }

    struct Shown {
        QImage icon;
        QString tip;
        QString balloonTitle, balloonText;
        // Stays -1 until a balloon is recorded for this icon.
        int balloonKind = -1;
    };
    // Keyed by tray id; an entry appears with the first TraySet or TrayBalloon and goes with
    // TrayRemove.
    std::map<int, Shown> shown;
    std::vector<std::string> calls;  // "menu <id> <0|1>" and "set <id>", in their order
    std::vector<HWND> grabs;         // GrabInput's windows (nullptr: given back)

    bool TrayAvailable() override { return true; }
    // Setting an id again replaces icon and tip but keeps the balloon recorded earlier.
    bool TraySet(int id, const QImage& icon, const QString& tip) override {
        calls.push_back("set " + std::to_string(id));
        shown[id].icon = icon;
        shown[id].tip = tip;
        return true;
    }
    // Takes the recorded balloon away too, and leaves no trace in calls.
    void TrayRemove(int id) override { shown.erase(id); }
    void TrayMenu(int id, bool has) override { calls.push_back("menu " + std::to_string(id) + (has ? " 1" : " 0")); }
    // Only noted, not passed to inner_.
    void GrabInput(HWND h) override { grabs.push_back(h); }
    bool TrayBalloon(int id, const QString& title, const QString& text, int kind, int) override {
        shown[id].balloonTitle = title;
        shown[id].balloonText = text;
        shown[id].balloonKind = kind;
        return true;
    }

    void Show(HWND h, const twuser::TopLevelInfo& i) override { inner_->Show(h, i); }
    void Hide(HWND h) override { inner_->Hide(h); }
    void Geometry(HWND h, const RECT& r) override { inner_->Geometry(h, r); }
    void Destroyed(HWND h) override { inner_->Destroyed(h); }
    void Title(HWND h, const QString& t) override { inner_->Title(h, t); }
    void Opacity(HWND h, double o) override { inner_->Opacity(h, o); }
    void Present(HWND h, const RECT& d) override { inner_->Present(h, d); }
    void Activate(HWND h) override { inner_->Activate(h); }
    void CursorShape(int id, const QImage* image, POINT hot) override { inner_->CursorShape(id, image, hot); }
    void ProcessEvents(int timeoutMs) override { inner_->ProcessEvents(timeoutMs); }
    void Wake() override { inner_->Wake(); }
    bool ClipboardText(QString& text) override { return inner_->ClipboardText(text); }
    bool ClipboardFiles(QStringList& files) override { return inner_->ClipboardFiles(files); }
    void SetClipboard(const QString* text, const QStringList* files) override { inner_->SetClipboard(text, files); }

private:
    // Not owned; it has to outlive the recorder, which hands it back at the end.
    twuser::Backend* inner_;
};

} // namespace testing_support
