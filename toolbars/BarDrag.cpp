// toolbars/BarDrag.cpp: the two modal mouse loops of a dockable window: dragging it into another
// dock, row or position, or out to float, and sizing its floating frame.
#include "toolbars/BarDock.h"

#include "rtl/Math.h"
#include "rtl/SysUtils.h"

#include <algorithm>

namespace bars {

namespace {

// One candidate placement of a drag: a dock, or floating (no dock).
struct TDockedSize {
    // Null stands for the floating placement, so a lookup with a null dock finds that entry like
    // any other.
    TBarDock* Dock = nullptr;
    TRect BoundsRect;  // the dock's client rectangle on the screen; empty for floating
    TPoint Size;       // the window's outer size in that placement
    // One entry per dock row, starting at row 0, so an index into RowSizes is also a row number.
    // Size is measured across the dock: a height in a horizontal dock, a width in a vertical one.
    // The floating entry has no rows.
    struct TRowSize {
        int Size;
        bool FullSize;
    };
    std::vector<TRowSize> RowSizes;
};

// Gives where the cursor is now, in screen coordinates. A queued mouse message may carry an older
// position.
TPoint CursorPos() {
    POINT p;
    GetCursorPos(&p);
    return TPoint(p.x, p.y);
}

TRect Offset(const TRect& R, int DX, int DY) { return TRect(R.Left + DX, R.Top + DY, R.Right + DX, R.Bottom + DY); }

// Touching edges do not count as an overlap, because Right and Bottom lie just outside the
// rectangle.
bool Intersects(const TRect& A, const TRect& B) {
    return A.Left < B.Right && B.Left < A.Right && A.Top < B.Bottom && B.Top < A.Bottom;
}

// What a drag loop does with the messages it reads.
struct TLoopHandlers {
    std::function<void(UINT Key, bool Down)> Key;  // every key message; the loop swallows them
    std::function<void(const TPoint& Pos)> MouseMove;
};

enum class TLoopEnd { Cancel, Accept };

// Pumps the thread's messages while Wnd holds the capture; ends on the left button, or as the
// handlers decide through Cancelled.
TLoopEnd RunCaptureLoop(HWND Wnd, const TLoopHandlers& Handlers, bool& Cancelled) {
    // Losing the capture ends the loop as a cancel, so a handler that makes Wnd lose it must take
    // it back before returning. Both conditions are tested between messages only; a handler that
    // sets Cancelled ends the loop once it returns.
    while (GetCapture() == Wnd && !Cancelled) {
        MSG msg;
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == -1) return TLoopEnd::Cancel;
        // WM_QUIT is posted again with its exit code, because this loop has taken it from the
        // queue and the application's own message loop still has to see it.
        if (!got) {
            PostQuitMessage(int(msg.wParam));
            return TLoopEnd::Cancel;
        }
        switch (msg.message) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN: Handlers.Key(UINT(msg.wParam), true); break;
        case WM_KEYUP:
        case WM_SYSKEYUP: Handlers.Key(UINT(msg.wParam), false); break;
        // Key messages are not translated here, so they produce no characters; those already in
        // the queue are dropped so that no control receives them during the drag.
        case WM_CHAR:
        case WM_SYSCHAR: break;
        case WM_MOUSEMOVE: Handlers.MouseMove(TPoint(msg.pt.x, msg.pt.y)); break;
        // The loop runs with the left button held, so a new press means that its release was
        // missed. The drag is given up instead of dropping at an unintended place.
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: return TLoopEnd::Cancel;
        case WM_LBUTTONUP: return TLoopEnd::Accept;
        // The other buttons are swallowed so that no click reaches a window in the middle of a
        // drag.
        case WM_RBUTTONDOWN: case WM_RBUTTONUP: case WM_RBUTTONDBLCLK:
        case WM_MBUTTONDOWN: case WM_MBUTTONUP: case WM_MBUTTONDBLCLK:
            break;
        default:
            // Everything else, such as painting and timers, is dispatched as usual and keeps the
            // program alive while the loop blocks its caller.
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    return TLoopEnd::Cancel;
}

// The desktop is locked and drawn on for the XOR outline of a drag that does not move the window.
struct TOutlineDC {
    HDC DC = nullptr;
    void Open() {
        // The lock keeps other windows from painting over the outline, and DCX_LOCKWINDOWUPDATE
        // lets this DC draw in spite of it. While it is open, ordinary window updates do not show.
        LockWindowUpdate(GetDesktopWindow());
        DC = GetDCEx(GetDesktopWindow(), nullptr, DCX_WINDOW | DCX_CACHE | DCX_LOCKWINDOWUPDATE);
    }
    void Close() {
        if (!DC) return;
        ReleaseDC(GetDesktopWindow(), DC);
        DC = nullptr;
        LockWindowUpdate(nullptr);
    }
};

} // namespace

// Inverting the same frame twice restores the screen, so OldRect and OldDocking must be exactly
// what the previous call drew. An empty OldRect draws the first outline, an empty NewRect removes
// the last one.
void DrawDragOutline(TBarCustomDockableWindow* Window, HDC DC, const TRect& NewRect, const TRect& OldRect,
                     bool NewDocking, bool OldDocking) {
    // A docked outline is one pixel thick; a floating one is as thick as the border of the
    // floating frame.
    auto sizeFor = [Window](bool Docking) {
        if (Docking) return SIZE{1, 1};
        const TPoint b = Window->GetFloatingBorderSize();
        return SIZE{b.X, b.Y};
    };
    if (NewRect.IsEmpty() && OldRect.IsEmpty()) return;
    DrawHalftoneInvertFrame(DC, NewRect, OldRect, sizeFor(NewDocking), sizeFor(OldDocking));
}

// Lives on the stack of BeginMoving, which fills in the candidates and their sizes once before the
// loop. MouseMoveStep then updates the target on each move and DropStep applies it, so sizes are
// not measured again during the drag.
struct TBarCustomDockableWindow::TDragState {
    TBarDock* StartDock = nullptr;
    int StartDockRow = 0;
    int StartDockPos = 0;
    bool StartVertical = false;
    // True while the drag may still turn into moving the splitter between neighbours in a row.
    // DropStep clears it for good when the drag leaves the starting row or dock, or once splitting
    // begins.
    bool CanSplit = false;
    // The grab point, measured from the outer top left corner of the window or of its floating
    // frame. Together with OrigSize it gives the cursor's relative place in the window.
    TPoint DPoint;
    TPoint OrigSize;
    bool PreventDocking = false;
    bool PreventFloating = false;
    std::vector<TBarDock*> Candidates;
    std::vector<TDockedSize> Sizes;
    // In screen coordinates. Empty means that the current cursor position allows no placement, and
    // then nothing is dropped.
    TRect MoveRect;
    // Null means the window would float at MoveRect.
    TBarDock* MouseOverDock = nullptr;
    TPoint StartPos, LastPos;
    bool Smooth = false;
    TOutlineDC Outline;
    HCURSOR OldCursor = nullptr;

    const TDockedSize* SizeFor(TBarDock* Dock) const {
        for (const TDockedSize& s : Sizes)
            if (s.Dock == Dock) return &s;
        return nullptr;
    }
    // The outer rectangle at Pos for a placement, keeping the cursor's relative place in the window.
    TRect PlacementRect(TBarDock* Dock, const TPoint& Pos) const {
        const TDockedSize* s = SizeFor(Dock);
        if (!s) return TRect();
        // Scales the grab offset to the new size. With OrigSize.X 200, DPoint.X 50 and a placement
        // 101 wide, the offset is 100 * 50 / 200 = 25, so a cursor at 500 puts the left edge at
        // 475.
        const int left = Pos.X - rtl::MulDiv(s->Size.X - 1, DPoint.X, OrigSize.X);
        const int top = Pos.Y - rtl::MulDiv(s->Size.Y - 1, DPoint.Y, OrigSize.Y);
        return vcl::Bounds(left, top, s->Size.X, s->Size.Y);
    }
};

// Chooses the target for the current cursor position, then either moves the outline there or, in
// smooth mode, places the window at once. Docks are tried first; floating is what remains when
// none accepts.
void TBarCustomDockableWindow::MouseMoveStep(TDragState& D, bool AllowDocking) {
    TBarDock* oldDock = D.MouseOverDock;
    const TRect oldRect = D.MoveRect;
    TPoint pos = CursorPos();
    // Once splitting has begun the window stays in its current dock wherever the cursor goes, and
    // no dock is asked again.
    if (FDragSplitting)
        D.MouseOverDock = FCurrentDock;
    else {
        D.MouseOverDock = nullptr;
        if (AllowDocking && !D.PreventDocking) {
            const int s3 = ScaleForDPI(3), s25 = ScaleForDPI(25);
            // Shares 25 scaled pixels of slack between the two sides according to the grab point.
            // Grabbed a quarter of the way along, x25 is 6, leaving 19 pixels to the left of the
            // dock and 6 to the right.
            const int x25 = rtl::MulDiv(s25, D.DPoint.X, D.OrigSize.X);
            const int y25 = rtl::MulDiv(s25, D.DPoint.Y, D.OrigSize.Y);
            for (TBarDock* dock : D.Candidates) {
                const TDockedSize* size = D.SizeFor(dock);
                if (!size) continue;
                TRect r = size->BoundsRect;
                // The small margin gives even a dock without height or width a band to aim at.
                r = TRect(r.Left - s3, r.Top - s3, r.Right + s3, r.Bottom + s3);
                const TRect s = D.PlacementRect(dock, pos);
                // Both the cursor and the window's would-be rectangle must reach the dock. For a
                // dock spanning 100 to 900, grown to 97 to 903, slacks of 19 and 6 accept cursor
                // positions from 78 up to, but not including, 909.
                bool reach = r.Left - (s25 - x25) <= pos.X && pos.X < r.Right + x25 &&
                             r.Top - (s25 - y25) <= pos.Y && pos.Y < r.Bottom + y25 && Intersects(r, s);
                // A vertical dock gets no slack above or below, so the cursor must be level with
                // it.
                if (dock->Vertical()) reach = reach && r.Top <= pos.Y && pos.Y < r.Bottom;
                if (!reach) continue;
                bool accept = true;
                // The handler can refuse by clearing accept, and the search then goes on. The
                // first dock that accepts wins, so the order of Candidates decides between
                // overlapping docks.
                dock->OnRequestDock(dock, this, accept);
                if (accept) {
                    D.MouseOverDock = dock;
                    break;
                }
            }
        }
    }
    const TRect workArea = MonitorRectForPoint(pos, true);
    if (!D.MouseOverDock) {
        // Only a floating placement is held to the work area; the dock test above used the real
        // cursor position. The inner max keeps the upper bound from falling below the lower one,
        // which std::clamp does not allow.
        pos.X = std::clamp<int>(pos.X, workArea.Left, std::max<int>(workArea.Left, workArea.Right - 1));
        pos.Y = std::clamp<int>(pos.Y, workArea.Top, std::max<int>(workArea.Top, workArea.Bottom - 1));
    }
    D.MoveRect = D.PlacementRect(D.MouseOverDock, pos);
    if (!D.MouseOverDock && !D.MoveRect.IsEmpty()) {
        // Keep a floating frame within reach on the work area, its client area below the top edge.
        const TPoint b = GetFloatingBorderSize();
        const int s4 = ScaleForDPI(4);
        // The frame must overlap this reduced area or at least touch its edge. With a work area
        // starting at 0, a border of 4 and a margin of 4, its top is 8, so a frame whose bottom is
        // at 3 moves down by 5.
        const TRect wa(workArea.Left + b.X + s4, workArea.Top + b.Y + s4, workArea.Right - b.X - s4,
                       workArea.Bottom - b.Y - s4);
        TRect& m = D.MoveRect;
        if (m.Bottom < wa.Top) m = Offset(m, 0, wa.Top - m.Bottom);
        if (m.Top > wa.Bottom) m = Offset(m, 0, wa.Bottom - m.Top);
        if (m.Right < wa.Left) m = Offset(m, wa.Left - m.Right, 0);
        if (m.Left > wa.Right) m = Offset(m, wa.Right - m.Left, 0);
        TPoint tl, br;
        GetFloatingNCArea(tl, br);
        // tl.Y is the height above the client area. With 24 there and a margin of 4, the frame's
        // top may go up to -20, which leaves the client area starting at 4.
        const int minTop = workArea.Top + s4 - tl.Y;
        if (m.Top < minTop) m = Offset(m, 0, minTop - m.Top);
    }
    // The empty rectangle removes the outline and keeps both this step and the final drop from
    // placing the window.
    if (D.PreventFloating && !D.MouseOverDock) {
        D.MoveRect = TRect();
        ::SetCursor(LoadCursorW(nullptr, IDC_NO));
    } else if (FDragSplitting)
        ::SetCursor(LoadCursorW(nullptr, D.StartVertical ? IDC_SIZENS : IDC_SIZEWE));
    else
        ::SetCursor(D.OldCursor);
    // Outline mode leaves the window where it is until the button is released. The old outline is
    // removed with the docking state it was drawn with, which is why oldDock was saved at the
    // start.
    if (!D.Smooth)
        DrawDragOutline(this, D.Outline.DC, D.MoveRect, oldRect, D.MouseOverDock != nullptr, oldDock != nullptr);
    else if (!D.MoveRect.IsEmpty()) {
        DropStep(D);
        // Re-parenting hides the window for a moment, which may have cost it the capture.
        if (HandleAllocated() && GetCapture() != WindowHandle()) SetCapture(WindowHandle());
    }
}

// Puts the window at MoveRect, docked or floating. Callers must check that MoveRect is not empty,
// which also guarantees that SizeFor has an entry for the dock. Smooth dragging calls this on each
// step, outline dragging only for the accepted drop.
void TBarCustomDockableWindow::DropStep(TDragState& D) {
    if (TBarDock* dock = D.MouseOverDock) {
        const TDockedSize* size = D.SizeFor(dock);
        // From screen coordinates to the dock's client coordinates, in which rows and positions
        // are counted.
        const TRect r = Offset(D.MoveRect, -size->BoundsRect.Left, -size->BoundsRect.Top);
        const bool vertical = dock->Vertical();
        int row = 0;
        bool newRowBefore = false;
        if (FDragSplitting)
            row = FDockRow;
        else {
            // The window's centre across the dock picks the row. If no row below claims it, the
            // window goes into a new row after the last.
            const int centre = vertical ? (r.Left + r.Right) / 2 : (r.Top + r.Bottom) / 2;
            row = int(size->RowSizes.size());
            int sum = 0;
            for (int i = 0; i < int(size->RowSizes.size()); ++i) {
                const auto& rs = size->RowSizes[size_t(i)];
                // An empty row takes up no space but keeps its number, so it is passed over
                // without being removed.
                if (rs.Size == 0) continue;
                const bool full = FFullSize || rs.FullSize;
                // For rows of 26 and 26, t is 6: a centre under 6 inserts a row before row 0, 6 to
                // 19 joins row 0, 20 to 31 inserts before row 1, 32 to 45 joins row 1, and 46 or
                // more starts a row at the end. A full-size window or row cannot share, so each
                // half of such a row means a new row before or after it.
                const int t = full ? rs.Size / 2 : rs.Size / 4;
                if (centre < sum + t) {
                    row = i;
                    newRowBefore = true;
                    break;
                }
                sum += rs.Size;
                if (!full && centre < sum - t) {
                    row = i;
                    break;
                }
            }
            if (newRowBefore) D.CanSplit = false;
        }
        if (D.CanSplit) {
            if (dock == D.StartDock && row == D.StartDockRow) {
                // Measured along the dock. Less than 10 scaled pixels leaves the choice open, so a
                // small tremor does not start splitting.
                const int moved = D.StartVertical ? D.LastPos.Y - D.StartPos.Y : D.LastPos.X - D.StartPos.X;
                if (std::abs(moved) >= ScaleForDPI(10)) {
                    FDragSplitting = true;
                    D.CanSplit = false;
                    ::SetCursor(LoadCursorW(nullptr, D.StartVertical ? IDC_SIZENS : IDC_SIZEWE));
                }
            } else
                D.CanSplit = false;
        }
        // Row, position and parent must all be set before ArrangeToolbars, which lays out the dock
        // from them.
        FDockRow = row;
        FDockPos = vertical ? r.Top : r.Left;
        SetParent(dock);
        // Steps of a smooth drag are provisional and do not commit. BeginMoving clears
        // FSmoothDragging before the final drop, so that one does.
        if (!FSmoothDragging) dock->SetCommitNewPositions(true);
        // Holds for this single arrangement only. It is cleared on failure as well, or a later
        // arrangement would insert another row.
        FInsertRowBefore = newRowBefore;
        try {
            dock->ArrangeToolbars();
        } catch (...) {
            FInsertRowBefore = false;
            throw;
        }
        FInsertRowBefore = false;
    } else {
        D.CanSplit = false;
        // The position is set before the window starts to float, so the frame is made for the
        // right place.
        SetFloatingPosition(D.MoveRect.TopLeft());
        SetFloating(true);
        MoveOnScreen(true);
    }
    // A frame just shown still waits for its background, which would cover the bar painted before it:
    // the frame is painted first, then the bar inside it.
    if (FFloating && FFloatParent && FParent == FFloatParent)
        FFloatParent->Update();
    else
        Update();
}

// Runs the whole drag and returns only when it is over. InitX and InitY are the grab point in
// client coordinates of the bar or, when it floats, of its frame.
void TBarCustomDockableWindow::BeginMoving(int InitX, int InitY) {
    TDragState D;
    D.StartDock = FCurrentDock;
    D.StartDockRow = FDockRow;
    D.StartDockPos = FDockPos;
    FDragMode = true;
    FDragSplitting = false;
    try {
        if (FDocked) {
            FDragCanSplit = false;
            // Settles the dock before anything is measured. FDragCanSplit is cleared first and
            // read afterwards, so it reflects this arrangement and not an earlier one.
            FCurrentDock->SetCommitNewPositions(true);
            FCurrentDock->ArrangeToolbars();
            D.StartVertical = FCurrentDock->Vertical();
            D.CanSplit = FDragCanSplit;
        }
        D.Smooth = FSmoothDrag;
        FSmoothDragging = D.Smooth;

        vcl::TWinControl* outer = FFloating && FFloatParent ? static_cast<vcl::TWinControl*>(FFloatParent) : this;
        {
            RECT wr;
            GetWindowRect(outer->Handle(), &wr);
            POINT co{0, 0};
            ::ClientToScreen(outer->Handle(), &co);
            // Adds the distance from the window's outer corner to its client area, since
            // placements are calculated with outer sizes.
            D.DPoint = TPoint(InitX + co.x - wr.left, InitY + co.y - wr.top);
            const int s1 = ScaleForDPI(1);
            D.OrigSize = TPoint(outer->Width() - s1, outer->Height() - s1);
        }
        // Ctrl held at the start already suppresses docking; the key handler follows later
        // changes.
        D.PreventDocking = GetKeyState(VK_CONTROL) < 0;
        D.PreventFloating = FDockMode != dmCanFloat;

        // Candidate docks.
        auto mayDock = [this](TBarDock* Dock) { return Dock->AllowDrag() && FDockableTo.Contains(Dock->Position()); };
        // In this mode the current dock is the only target, and a window that is not docked has
        // none.
        if (FDockMode == dmCannotFloatOrChangeDocks) {
            if (FDocked) D.Candidates.push_back(FCurrentDock);
        } else {
            // The current dock goes first so that it wins where the reach of two docks overlaps.
            if (FDocked && mayDock(FCurrentDock)) D.Candidates.push_back(FCurrentDock);
            std::function<void(vcl::TWinControl*)> search = [&](vcl::TWinControl* Ctl) {
                // Skipping the dragged window and everything inside it prevents it from being
                // docked into itself. A dock also needs an existing handle, since its client area
                // is measured on the screen.
                if (Ctl == this || ContainsControl(Ctl) || !Ctl->HandleAllocated() || !Ctl->Visible()) return;
                std::vector<vcl::TWinControl*> children;
                for (int i = 0; i < Ctl->ControlCount(); ++i)
                    if (auto* w = dynamic_cast<vcl::TWinControl*>(Ctl->Controls(i))) children.push_back(w);
                // Children are visited before their parent is added, so a nested dock comes before
                // the one around it. Among siblings, docks go first in the order top, bottom,
                // left, right.
                for (TBarDockPosition p : {dpTop, dpBottom, dpLeft, dpRight})
                    for (vcl::TWinControl* c : children)
                        if (auto* dock = dynamic_cast<TBarDock*>(c); dock && dock->Position() == p) search(c);
                for (vcl::TWinControl* c : children)
                    if (!dynamic_cast<TBarDock*>(c)) search(c);
                if (auto* dock = dynamic_cast<TBarDock*>(Ctl);
                    dock && mayDock(dock) && std::find(D.Candidates.begin(), D.Candidates.end(), dock) == D.Candidates.end())
                    D.Candidates.push_back(dock);
            };
            // The window's own form is searched first. Other forms count only if they are both in
            // FDockForms and on Screen, and they follow in the order of Screen.
            std::vector<vcl::TCustomForm*> forms;
            if (vcl::TCustomForm* form = ParentFormOf(this)) forms.push_back(form);
            if (FDockForms && vcl::Screen)
                for (int i = 0; i < vcl::Screen->CustomFormCount(); ++i) {
                    vcl::TCustomForm* f = vcl::Screen->CustomForms(i);
                    if (std::find(FDockForms->begin(), FDockForms->end(), f) != FDockForms->end() &&
                        std::find(forms.begin(), forms.end(), f) == forms.end())
                        forms.push_back(f);
                }
            for (vcl::TCustomForm* f : forms) search(f);
        }

        // The sizes of every placement.
        const TBarDockKind kind = DockKindOf(FCurrentDock, FFloating);
        for (TBarDock* dock : D.Candidates) dock->AdoptEffectivePositions();
        {
            TDockedSize floating;
            floating.Size = ArrangeContents(false, kind, true, nullptr);
            AddFloatingNCAreaToSize(floating.Size);
            D.Sizes.push_back(floating);
        }
        for (TBarDock* dock : D.Candidates) {
            TDockedSize s;
            s.Dock = dock;
            RECT client;
            ::GetClientRect(dock->Handle(), &client);
            POINT o{0, 0};
            ::ClientToScreen(dock->Handle(), &o);
            s.BoundsRect = TRect(o.x, o.y, o.x + client.right, o.y + client.bottom);
            // The current dock uses the size the window has now; for any other dock the contents
            // are laid out as a trial to learn their size.
            if (dock == FCurrentDock)
                s.Size = TPoint(Width(), Height());
            else {
                s.Size = ArrangeContents(false, kind, false, dock);
                AddDockedNCAreaToSize(s.Size, dock->Vertical());
            }
            const int highest = dock->GetHighestRow(true);
            for (int r = 0; r <= highest; ++r) {
                bool full = false;
                const int size = dock->GetCurrentRowSize(r, full);
                s.RowSizes.push_back({size, full});
            }
            D.Sizes.push_back(std::move(s));
        }

        // Pending painting is finished before the outline locks the screen, as windows cannot show
        // updates after that.
        ProcessPaintMessages();
        D.OldCursor = GetCursor();
        if (!D.Smooth) D.Outline.Open();
        bool accepted = false;
        const HWND wnd = Handle();
        // Needed on success and failure alike. The last outline has to be removed while its DC is
        // still open, and the capture is released only if it is still ours.
        auto finishLoop = [&] {
            if (GetCapture() == wnd) ReleaseCapture();
            if (!D.Smooth) {
                DrawDragOutline(this, D.Outline.DC, TRect(), D.MoveRect, false, D.MouseOverDock != nullptr);
                D.Outline.Close();
            }
            FSmoothDragging = false;
        };
        try {
            SetCapture(wnd);
            D.StartPos = D.LastPos = CursorPos();
            // The first step shows the outline before the mouse moves. A floating window may not
            // dock in this step, so a mere click near a dock leaves it floating.
            MouseMoveStep(D, FDocked);
            bool cancelled = false;
            TLoopHandlers handlers;
            handlers.Key = [&](UINT Key, bool Down) {
                if (Key == VK_CONTROL) {
                    // A held key repeats its message, so only a real change of state runs a step.
                    // The step takes effect at once, without waiting for the mouse to move.
                    if (D.PreventDocking != Down) {
                        D.PreventDocking = Down;
                        MouseMoveStep(D, true);
                    }
                } else if (Key == VK_ESCAPE)
                    cancelled = true;
            };
            handlers.MouseMove = [&](const TPoint& Pos) {
                if (Pos == D.LastPos) return;
                D.LastPos = Pos;
                MouseMoveStep(D, true);
            };
            accepted = RunCaptureLoop(wnd, handlers, cancelled) == TLoopEnd::Accept;
        } catch (...) {
            finishLoop();
            throw;
        }
        finishLoop();
        // Comes after finishLoop so that the outline and the screen lock are gone and the
        // placement is committed. In smooth mode it repeats the last placement in order to commit
        // it.
        if (accepted && !D.MoveRect.IsEmpty()) DropStep(D);
        if (FUseLastDock && FDocked) SetLastDock(FCurrentDock);
        FreeUnusedFloatParent();
    } catch (...) {
        if (!FDocked) {
            FDockRow = D.StartDockRow;
            FDockPos = D.StartDockPos;
        }
        FDragMode = false;
        FDragSplitting = false;
        FSmoothDragging = false;
        throw;
    }
    // Passing over docks may have overwritten the row and position. A window that ends up floating
    // gets back the values it had at the start.
    if (!FDocked) {
        FDockRow = D.StartDockRow;
        FDockPos = D.StartDockPos;
    }
    FDragMode = false;
    FDragSplitting = false;
}

// Sizes the floating frame with the mouse and fits the bar to it. SizingStarted is matched by
// SizingEnded on failure as well as on success.
void TBarCustomDockableWindow::BeginSizing(TBarSizeHandle ASizeHandle) {
    if (!FFloating || !FFloatParent) return;
    TBarFloatingWindowParent* frame = FFloatParent;
    const bool smooth = FSmoothDrag;
    int minW = 0, minH = 0, maxW = 0, maxH = 0;
    GetSizeLimits(minW, minH, maxW, maxH);
    // The limits apply to the bar but the mouse moves the frame, so the difference is added. A bar
    // 200 wide in a frame of 208 turns a minimum of 50 into 58. A maximum of 0 means no limit and
    // must stay 0.
    const int ncW = frame->Width() - Width(), ncH = frame->Height() - Height();
    minW += ncW;
    minH += ncH;
    if (maxW > 0) maxW += ncW;
    if (maxH > 0) maxH += ncH;
    const bool horizontal = ASizeHandle != twshTop && ASizeHandle != twshBottom;
    const bool leftEdge = ASizeHandle == twshLeft || ASizeHandle == twshTopLeft || ASizeHandle == twshBottomLeft;
    const bool verticalSizing = ASizeHandle != twshLeft && ASizeHandle != twshRight;
    const bool topEdge = ASizeHandle == twshTop || ASizeHandle == twshTopLeft || ASizeHandle == twshTopRight;

    auto apply = [&](const TRect& R) {
        BeginUpdate();
        try {
            SizingAccepted();
            // The frame is resized first, because the bar then takes its size from the frame's new
            // client area.
            frame->SetBounds(R.Left, R.Top, R.Width(), R.Height());
            SetBounds(Left(), Top(), frame->ClientWidth(), frame->ClientHeight());
        } catch (...) {
            EndUpdate();
            throw;
        }
        EndUpdate();
        MoveOnScreen(true);
    };

    TOutlineDC outline;
    const HWND wnd = Handle();
    TRect origRect, newRect;
    bool accepted = false;
    auto finish = [&] {
        if (GetCapture() == wnd) ReleaseCapture();
        ClipCursor(nullptr);
        if (!smooth) {
            // If sizing failed before any outline was drawn, newRect is still empty and this draws
            // nothing.
            DrawDragOutline(this, outline.DC, TRect(), newRect, false, false);
            outline.Close();
        }
    };
    try {
        SizingStarted(ASizeHandle);
        ProcessPaintMessages();
        if (!smooth) outline.Open();
        SetCapture(wnd);
        if (FDockableWindowStyles.Contains(tbdsResizeClipCursor) && !MultipleMonitors()) {
            const RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
            ClipCursor(&screen);
        }
        origRect = newRect = frame->BoundsRect();
        if (!smooth) DrawDragOutline(this, outline.DC, newRect, TRect(), false, false);
        const TPoint origPos = CursorPos();
        TPoint lastPos = origPos;
        bool cancelled = false;
        TLoopHandlers handlers;
        handlers.Key = [&](UINT Key, bool) {
            if (Key == VK_ESCAPE) cancelled = true;
        };
        handlers.MouseMove = [&](const TPoint&) {
            const TPoint pos = CursorPos();
            if (pos == lastPos) return;
            lastPos = pos;
            const TRect oldRect = newRect;
            // Each move starts again from the original rectangle with the total distance. Once the
            // cursor returns from beyond a limit, the edge is therefore under it again.
            newRect = origRect;
            const int dx = pos.X - origPos.X, dy = pos.Y - origPos.Y;
            if (horizontal) (leftEdge ? newRect.Left : newRect.Right) += dx;
            if (verticalSizing) (topEdge ? newRect.Top : newRect.Bottom) += dy;
            // Sign is -1 when the moving edge is the left or top one. With the right edge fixed at
            // 300, the left at 280 and a minimum of 58, the size is 20, so the left edge goes to
            // 300 - 58 = 242.
            auto hold = [](LONG& Moving, LONG Fixed, int Sign, int Min, int Max) {
                const int size = (Moving - Fixed) * Sign;
                if (size < Min) Moving = Fixed + Min * Sign;
                else if (Max > 0 && size > Max) Moving = Fixed + Max * Sign;
            };
            if (leftEdge)
                hold(newRect.Left, newRect.Right, -1, minW, maxW);
            else
                hold(newRect.Right, newRect.Left, 1, minW, maxW);
            if (topEdge)
                hold(newRect.Top, newRect.Bottom, -1, minH, maxH);
            else
                hold(newRect.Bottom, newRect.Top, 1, minH, maxH);
            SizingTracked(newRect, origRect);
            if (smooth)
                apply(newRect);
            else
                DrawDragOutline(this, outline.DC, newRect, oldRect, false, false);
        };
        accepted = RunCaptureLoop(wnd, handlers, cancelled) == TLoopEnd::Accept;
    } catch (...) {
        finish();
        SizingEnded();
        throw;
    }
    finish();
    try {
        // Smooth sizing has already applied each step; an outline is applied only now, after
        // finish has removed it and unlocked the screen.
        if (accepted && !smooth) apply(newRect);
    } catch (...) {
        SizingEnded();
        throw;
    }
    SizingEnded();
}

} // namespace bars
