// toolbars/BarLayout.cpp: the layout of a view: which viewers show, where each stands, wrapping into
// lines with separators as line breaks, shrinking behind the chevron by priority, right alignment,
// vertical mirroring and the scrolled band of a tall popup.
#include "toolbars/BarItem.h"

#include <algorithm>
#include <unordered_map>

namespace bars {

namespace {

// Decides which viewers of a view show and where each one stands, for bars and popups alike.
// LayoutViewers works on a vector of these records, index for index with the view's viewers, so
// bounds and flags reach the viewers only at the end and only when Apply is true. The steps build
// on each other: filtering and measuring give the total length, shrinking cuts it, placing turns
// sizes into positions line by line, and mirroring and scrolling then move the finished positions.
// MeasureKeyOf gathers what a plain viewer's size depends on, so that unchanged items are not
// measured again.
struct TPositionRec {
    TRect Bounds;  // while measuring: (0, 0, width, height)
    bool Show = false;
    // Hidden for lack of room on the bar; the chevron popup shows the items marked this way.
    bool OffEdge = false;
    // The separator has become the strip between two lines instead of standing within one.
    bool LineBreak = false;
    // Would show, but lies outside the scrolled band of a tall popup.
    bool Clipped = false;
    bool SameWidth = false;
};

bool IsSeparator(const TBarCustomItem* Item) { return Item->ItemStyle().Contains(tbisSeparator); }

} // namespace

// Whatever TBarItemViewer::MeasureSize reads has to be reflected here. If it starts to depend on
// something that is not in the key, the viewer goes on returning its old size after that thing
// changes.
TBarItemViewer::TMeasureKey TBarView::MeasureKeyOf(TBarItemViewer* Viewer, vcl::TFont* Font,
                                                   TBarViewOrientation AOrientation, int DPI) {
    TBarCustomItem* item = Viewer->Item();
    TBarItemViewer::TMeasureKey key;
    key.Caption = item->Caption();
    key.ShortCut = item->ShortCut();
    key.Images = Viewer->EffectiveImages();
    if (key.Images) {
        // The list's sizes are kept next to its pointer, because the same list object can be given
        // another image size.
        key.ImagesWidth = key.Images->Width();
        key.ImagesHeight = key.Images->Height();
    }
    key.ImageIndex = item->ImageIndex();
    key.DisplayMode = int(item->DisplayMode());
    key.Orientation = int(AOrientation);
    key.DPI = DPI;
    key.FontName = Font->Name();
    key.FontHeight = Font->Height();
    key.FontCharset = Font->Charset();
    key.FontPitch = int(Font->Pitch());
    key.FontOrientation = Font->Orientation();
    key.FontStyle = Font->Style();
    key.Options = item->EffectiveOptions();
    key.ItemStyle = item->ItemStyle();
    key.Toolbar = IsToolbar();
    return key;
}

bool TBarView::LayoutViewers(bool Apply, TBarViewOrientation AOrientation, int AWrapOffset, int AChevronOffset,
                             int AChevronSize, TPoint& ABaseSize, TPoint& ATotalSize, int& AWrappedLines) {
    // Viewers ask the view for its orientation while they are measured, so the field is swapped
    // for the layout. The destructor puts it back on every way out, exceptions included.
    struct TRestoreOrientation {
        TBarView* View;
        TBarViewOrientation Saved;
        ~TRestoreOrientation() { View->FOrientation = Saved; }
    } restore{this, FOrientation};
    FOrientation = AOrientation;
    AWrappedLines = 1;
    ATotalSize = TPoint(0, 0);
    const bool vertical = AOrientation == tbvoVertical;
    const int count = ViewerCount();
    std::vector<TPositionRec> pos(static_cast<size_t>(count));
    TBarCustomItem* chevron = ChevronItem();
    // The side that runs along the bar; the other side is the cross size.
    auto length = [&](int i) { return vertical ? pos[i].Bounds.Height() : pos[i].Bounds.Width(); };
    auto itemOf = [&](int i) { return FViewers[i]->Item(); };
    auto hideTrailingSeparators = [&] {
        for (int i = count - 1; i >= 0; --i) {
            if (!pos[i].Show) continue;
            if (!IsSeparator(itemOf(i))) break;
            pos[i].Show = false;
        }
    };

    // 1. Which viewers show.
    bool prevSep = true;
    for (int i = 0; i < count; ++i) {
        TBarCustomItem* item = itemOf(i);
        // The chevron never takes part as an ordinary item; step 10 shows and places it.
        if (chevron && item == chevron) continue;
        auto* controlItem = dynamic_cast<TBarControlItem*>(item);
        if (FChevronParentView) {
            // A chevron popup shows what the toolbar could not, plus separators.
            if (controlItem) continue;
            // The OffEdge flags read below are results of the parent's own layout, so that has to
            // be up to date first.
            FChevronParentView->ValidatePositions();
            // The parent may have internal viewers in front, so item i here stands that many
            // places further along there.
            const int j = i + FChevronParentView->FInternalViewersAtFront;
            TBarItemViewer* there = j < FChevronParentView->ViewerCount() ? FChevronParentView->FViewers[j] : nullptr;
            if (!there || (!there->OffEdge() && !IsSeparator(item))) continue;
        }
        if (controlItem) {
            vcl::TControl* control = controlItem->Control();
            // A control shows only once it belongs to this view's window. In the designer hidden
            // controls show too, so that they can be reached.
            if (control && control->Parent() == FWindow &&
                (control->Visible() || control->ComponentState().Contains(rtl::csDesigning))) {
                pos[i].Show = true;
                prevSep = false;
            }
            continue;
        }
        // The group item itself appears only while customizing.
        if (item->ItemStyle().Contains(tbisEmbeddedGroup) && !FCustomizing) continue;
        bool show = item->Visible();
        // prevSep starts as true, so a separator at the front is dropped like the second of two in
        // a row. With the trailing sweep, "| A | | B |" becomes "A | B".
        if (show && IsSeparator(item) && prevSep) show = false;
        if (show) prevSep = IsSeparator(item);
        pos[i].Show = show;
    }
    hideTrailingSeparators();

    // 2. Measuring, on the screen with the view's font.
    HDC screenDC = GetDC(nullptr);
    // Gives the screen DC back however the function is left.
    struct TReleaseScreenDC {
        HDC DC;
        ~TReleaseScreenDC() { ReleaseDC(nullptr, DC); }
    } releaseDC{screenDC};
    vcl::TCanvas canvas;
    canvas.SetHandle(screenDC);
    if (vcl::TFont* font = GetFont()) canvas.SetFont(font);
    const int dpi = GetDeviceCaps(screenDC, LOGPIXELSY);
    int maxSame = 0;
    for (int i = 0; i < count; ++i) {
        if (!pos[i].Show) continue;
        TBarCustomItem* item = itemOf(i);
        int w = 0, h = 0;
        if (auto* controlItem = dynamic_cast<TBarControlItem*>(item)) {
            w = controlItem->Control()->Width();
            h = controlItem->Control()->Height();
        } else {
            // Bold has to be set before the key is built, since the key contains the font style;
            // it is taken off again so that the next item is not measured in bold.
            const vcl::TFontStyles oldStyle = canvas.Font()->Style();
            const bool bold = item->EffectiveOptions().Contains(tboDefault);
            if (bold) canvas.Font()->SetStyle(oldStyle + vcl::TFontStyles{vcl::fsBold});
            TBarItemViewer* viewer = FViewers[i];
            std::unique_ptr<TBarItemViewer> temporary;
            if (item->ViewerNeedsRecreate(viewer)) {
                // A real layout replaces the viewer, and the pointer must be read again because
                // the old one is no longer valid. A trial layout must not change the view, so it
                // measures with a temporary viewer.
                if (Apply) {
                    RecreateViewer(i);
                    viewer = FViewers[i];
                } else {
                    temporary.reset(item->GetItemViewerClass(this).Create(this, item, 0));
                    viewer = temporary.get();
                }
            }
            // A plain viewer keeps its size from one layout to the next while nothing it is measured
            // from has changed; a subclass may measure from more, so it is measured every time.
            const bool cacheable = typeid(*viewer) == typeid(TBarItemViewer);
            TBarItemViewer::TMeasureKey key;
            if (cacheable) key = MeasureKeyOf(viewer, canvas.Font(), AOrientation, dpi);
            if (cacheable && viewer->FMeasured.Valid && viewer->FMeasured.Key == key) {
                w = viewer->FMeasured.Width;
                h = viewer->FMeasured.Height;
            } else {
                try {
                    viewer->MeasureSize(&canvas, w, h);
                } catch (...) {
                    // The canvas lets go of the DC before releaseDC hands it back.
                    canvas.SetHandle(nullptr);
                    throw;
                }
                if (cacheable) viewer->FMeasured = {true, std::move(key), w, h};
            }
            if (bold) canvas.Font()->SetStyle(oldStyle);
            if (viewer->UsesSameWidth()) {
                pos[i].SameWidth = true;
                maxSame = std::max(maxSame, w);
            }
        }
        pos[i].Bounds = TRect(0, 0, w, h);
    }
    canvas.SetHandle(nullptr);

    // 3. Same width, and the length before any shrinking.
    int totalLength = 0;
    for (int i = 0; i < count; ++i) {
        // The rectangles still start at 0, so setting Right sets the width. This comes before the
        // lengths are summed, so the total includes the widening.
        if (pos[i].SameWidth && pos[i].Bounds.Right < maxSame) pos[i].Bounds.Right = maxSame;
        if (pos[i].Show) totalLength += length(i);
    }
    // The length along the bar is the one before shrinking; the cross size follows in step 5 from
    // the items that are left.
    ABaseSize = TPoint(0, 0);
    (vertical ? ABaseSize.Y : ABaseSize.X) = totalLength;

    // 4. Shrinking behind the chevron, lowest priority first.
    const bool chevronStep = chevron && AChevronOffset > 0 && AChevronOffset < totalLength;
    int room = 0;
    bool anyOffEdge = false;
    if (chevronStep) {
        // Shrinking starts only when the whole length exceeds AChevronOffset, but must then make
        // room for the chevron too. With an offset of 200 and a chevron of 12, a bar of 195 stays
        // whole and one of 210 is cut to 188 or less.
        room = AChevronOffset - AChevronSize;
        // Keeps totalLength equal to the sum of the items still shown, which the loop below
        // depends on.
        auto hide = [&](int i) {
            pos[i].Show = false;
            totalLength -= length(i);
        };
        // Items are only ever hidden here, so the candidates (lowest priority first) and the last
        // shown item are walked once each, and the separator sweep runs only where there are
        // separators: a long bar shrinks in time linear in its items.
        std::vector<int> order;
        order.reserve(size_t(count));
        if (FPriorityList) {
            // Positions looked up once, not searched for each entry: a long bar stays linear.
            std::unordered_map<const TBarItemViewer*, int> position;
            position.reserve(size_t(count));
            for (int i = 0; i < count; ++i) position.emplace(FViewers[i], i);
            // The list is walked from its back, where the lowest priority stands. Entries that are
            // not among this view's viewers are skipped.
            for (auto it = FPriorityList->rbegin(); it != FPriorityList->rend(); ++it)
                if (const auto found = position.find(*it); found != position.end()) order.push_back(found->second);
        } else
            for (int i = count - 1; i >= 0; --i) order.push_back(i);
        size_t next = 0;
        int items = 0, lastShown = -1;
        bool anySeparator = false;
        for (int i = 0; i < count; ++i) {
            const bool sep = IsSeparator(itemOf(i));
            anySeparator = anySeparator || sep;
            if (!pos[i].Show) continue;
            lastShown = i;
            if (!sep) ++items;
        }
        // Each pass hides one thing. Items of 30, 30 and 30 with 6 pixel separators between them
        // make 102; for a room of 60 without a priority list, the last item goes (72), then the
        // separator now at the end (66), then the middle item (36). The separator left over is
        // dropped after the loop.
        while (totalLength > room) {
            while (lastShown >= 0 && !pos[lastShown].Show) --lastShown;
            if (items < 2) break;  // the last item always stays
            if (IsSeparator(itemOf(lastShown)))
                hide(lastShown);
            else {
                // Viewers with no priority (a child window's buttons) are never candidates, so the
                // candidates may run out while more than one item shows.
                const auto candidate =
                    std::find_if(order.begin() + std::ptrdiff_t(next), order.end(),
                                 [&](int j) { return pos[j].Show && !IsSeparator(itemOf(j)); });
                if (candidate == order.end()) break;
                // The search resumes where it last stopped. Hidden items never come back, so
                // nothing before this point can become a candidate again.
                next = size_t(candidate - order.begin());
                const int victim = *candidate;
                hide(victim);
                --items;
                pos[victim].OffEdge = true;
                // Controls do not count, because a chevron popup leaves them out and would have
                // nothing to show for them.
                if (!dynamic_cast<TBarControlItem*>(itemOf(victim))) anyOffEdge = true;
            }
            if (!anySeparator) continue;
            // Hiding an item can bring a separator to the front or two of them together, so the
            // rule of step 1 is applied again.
            bool prev = true;
            for (int i = 0; i < count; ++i) {
                if (!pos[i].Show) continue;
                const bool sep = IsSeparator(itemOf(i));
                if (sep && prev)
                    hide(i);
                else
                    prev = sep;
            }
        }
        hideTrailingSeparators();
    }

    // 5. The cross size.
    for (int i = 0; i < count; ++i) {
        if (!pos[i].Show) continue;
        if (vertical)
            ABaseSize.X = std::max<LONG>(ABaseSize.X, pos[i].Bounds.Width());
        else
            ABaseSize.Y = std::max<LONG>(ABaseSize.Y, pos[i].Bounds.Height());
    }

    // 6. Margins.
    int marginLeft = 0, marginTop = 0, marginRight = 0, marginBottom = 0;
    ContentMargins(AOrientation, marginLeft, marginTop, marginRight, marginBottom);
    const int startX = marginLeft, startY = marginTop;
    // The floor of one keeps the value above 0, since 0 means no wrapping at all.
    if (AWrapOffset > 0) AWrapOffset = std::max(AWrapOffset - marginRight, ScaleForDPI(1));

    // 7. Placing, line by line.
    int curX = startX, curY = startY, lineStart = -1, lineWidth = 0, lineHeight = 0;
    bool wrapped = false, wrapPending = false, prevTB = FIsToolbar;

    // Aligns the items from lineStart to last once the size of their line is known. A lineStart of
    // -1 means no line is open, and the call does nothing.
    auto finishLine = [&](int last, bool isFinal) {
        if (lineStart == -1) return;
        // A wrapped bar claims the full wrap length even if no line fills it, so that
        // right-aligned items can reach the edge.
        if (wrapped && !FChevronParentView) {
            if (AOrientation == tbvoHorizontal) ATotalSize.X = std::max<LONG>(ATotalSize.X, AWrapOffset);
            if (AOrientation == tbvoVertical) ATotalSize.Y = std::max<LONG>(ATotalSize.Y, AWrapOffset);
        }
        if (FIsToolbar && isFinal && !wrapped && AOrientation != tbvoFloating) {
            // A single-line docked toolbar: the line is the whole content.
            lineWidth = ATotalSize.X;
            lineHeight = ATotalSize.Y;
        }
        int rightAlignStart = -1, lastShown = -1;
        for (int i = lineStart; i <= last && i < count; ++i) {
            if (!pos[i].Show) continue;
            lastShown = i;
            TBarItemViewer* v = FViewers[i];
            TRect& r = pos[i].Bounds;
            // The first item with this style starts the right-aligned part; everything after it in
            // the line moves along.
            if (rightAlignStart < 0 && v->Item()->ItemStyle().Contains(tbisRightAlign)) rightAlignStart = i;
            if (FIsToolbar) {
                // Separators stretch across the line and other items are centred in it: an item 16
                // high in a line of 22 moves down by 3.
                if (IsSeparator(v->Item())) {
                    if (vertical)
                        r.Right = r.Left + lineWidth;
                    else
                        r.Bottom = r.Top + lineHeight;
                } else if (vertical)
                    r.Offset((lineWidth - r.Width()) / 2, 0);
                else
                    r.Offset(0, (lineHeight - r.Height()) / 2);
            } else if (!v->IsToolbarSize())
                r.Right = r.Left + lineWidth;  // every menu item as wide as the widest
        }
        if (rightAlignStart >= 0 && lastShown >= 0) {
            const LONG edge = vertical ? pos[lastShown].Bounds.Bottom : pos[lastShown].Bounds.Right;
            // With a wrap offset of 300, a content width of 240 and a line that ends at 200, the
            // tail moves by 40. Without a wrap offset the result is not positive and nothing
            // moves.
            const LONG shift = std::min<LONG>(AWrapOffset, vertical ? ATotalSize.Y : ATotalSize.X) - edge;
            if (shift > 0)
                for (int i = rightAlignStart; i <= lastShown; ++i)
                    if (pos[i].Show) pos[i].Bounds.Offset(vertical ? 0 : shift, vertical ? shift : 0);
        }
        lineStart = -1;
        lineWidth = lineHeight = 0;
    };

    // The length of the group that follows a separator, used to break before the group rather than
    // in its middle.
    auto lengthToNextSeparator = [&](int from) {
        int sum = 0;
        for (int i = from; i < count; ++i) {
            if (!pos[i].Show) continue;
            if (IsSeparator(itemOf(i))) break;
            sum += length(i);
        }
        return sum;
    };

    auto placeViewer = [&](int i) {
        TRect& r = pos[i].Bounds;
        if (lineStart == -1) {
            lineStart = i;
            lineWidth = lineHeight = 0;
        }
        const int cur = vertical ? curY : curX;
        bool separatorBreak = false;
        // At position 0 nothing breaks, however long the item is, because another line would give
        // it no more room.
        if (AWrapOffset > 0 && cur > 0) {
            const int end = cur + length(i);
            TBarCustomItem* item = itemOf(i);
            // With a wrap offset of 100, a separator from 60 to 66 followed by a group of 50 would
            // end at 116, so the line breaks at the separator. After a break without a separator,
            // wrapPending also makes the next separator a break unless it carries tbisNoLineBreak.
            if (IsSeparator(item) && ((wrapPending && !item->ItemStyle().Contains(tbisNoLineBreak)) ||
                                      end + lengthToNextSeparator(i + 1) > AWrapOffset)) {
                wrapped = true;
                ++AWrappedLines;
                // The break itself starts at 0, not at the margin.
                if (vertical) {
                    curY = 0;
                    curX += lineWidth;
                } else {
                    curX = 0;
                    curY += lineHeight;
                }
                // Comes after the cursor has moved on, because finishLine sets lineWidth and
                // lineHeight back to 0.
                finishLine(i - 1, false);
                // The separator belongs to neither line; the next one starts with the item after
                // it.
                lineStart = i + 1;
                // The measured size is replaced by a strip with no length along the bar, so it
                // does not advance the cursor. Step 9 stretches it over the content.
                r = vertical ? TRect(0, 0, LineBreakSeparatorSize(), 0) : TRect(0, 0, 0, LineBreakSeparatorSize());
                pos[i].LineBreak = true;
                separatorBreak = true;
            } else if (end > AWrapOffset) {
                wrapped = true;
                ++AWrappedLines;
                if (vertical) {
                    curY = startY;
                    curX += lineWidth;
                } else {
                    curX = startX;
                    curY += lineHeight;
                }
                // The line broke inside a group, so the next separator is to start a fresh line.
                wrapPending = true;
                finishLine(i - 1, false);
                lineStart = i;
            }
        }
        lineHeight = std::max<int>(lineHeight, r.Height());
        lineWidth = std::max<int>(lineWidth, r.Width());
        // The rectangle has stood at (0, 0) since measuring, so the offset is its position.
        r.Offset(std::max(curX, 0), std::max(curY, 0));
        if (separatorBreak) {
            if (vertical) {
                curY = startY;
                curX += LineBreakSeparatorSize();
            } else {
                curX = startX;
                curY += LineBreakSeparatorSize();
            }
            wrapPending = false;
        }
    };

    int lastPlaced = -1;
    for (int i = 0; i < count; ++i) {
        if (!pos[i].Show) continue;
        const bool tb = FViewers[i]->IsToolbarSize();
        if (prevTB && !tb) {
            // A menu-sized item after toolbar-sized ones starts a row below everything so far.
            curX = startX;
            curY = ATotalSize.Y;
        }
        prevTB = tb;
        placeViewer(i);
        // Only toolbar-sized items on a bar that is not vertical run side by side; all others
        // stack downwards.
        if (tb && !vertical)
            curX += pos[i].Bounds.Width();
        else
            curY += pos[i].Bounds.Height();
        ATotalSize.X = std::max<LONG>(ATotalSize.X, pos[i].Bounds.Right);
        ATotalSize.Y = std::max<LONG>(ATotalSize.Y, pos[i].Bounds.Bottom);
        lastPlaced = i;
    }
    if (lastPlaced >= 0) finishLine(lastPlaced, true);
    ATotalSize.X += marginRight;
    ATotalSize.Y += marginBottom;
    // A vertical bar puts its first line at the right. The mirror needs the final width with
    // margins: with a total of 60, an item from 0 to 22 ends up from 38 to 60.
    if (vertical)
        for (auto& p : pos)
            if (p.Show) {
                const LONG left = p.Bounds.Left;
                p.Bounds.Left = ATotalSize.X - p.Bounds.Right;
                p.Bounds.Right = ATotalSize.X - left;
            }

    // The scrolled band of a popup taller than its maximum height.
    FShowUpArrow = FShowDownArrow = false;
    if (FMaxHeight > 0 && FMaxHeight < ATotalSize.Y) {
        const int excess = ATotalSize.Y - FMaxHeight;
        // The content may have become shorter since the last scroll, so the offset is brought back
        // into range. With 500 pixels of content and a maximum of 300 it lies between 0 and 200.
        FScrollOffset = std::max(0, std::min(FScrollOffset, excess));
        FShowUpArrow = FScrollOffset > 0;
        FShowDownArrow = FScrollOffset < excess;
        // An arrow takes room only when there is something to scroll to on its side. At offset 0
        // with a maximum of 300 the band runs from 0 to 281 at 96 dpi.
        const int bandTop = FShowUpArrow ? PopupScrollArrowHeight() : 0;
        const int bandBottom = FShowDownArrow ? FMaxHeight - PopupScrollArrowHeight() : FMaxHeight;
        for (auto& p : pos) {
            if (p.Bounds.IsEmpty()) continue;
            p.Bounds.Offset(0, -FScrollOffset);
            // An item only partly inside the band is hidden whole, and marked so that it can be
            // told from one that is not available.
            if (p.Show && !(p.Bounds.Top >= bandTop && p.Bounds.Bottom <= bandBottom)) {
                p.Show = false;
                p.Clipped = true;
            }
        }
        ATotalSize.Y = FMaxHeight;
    } else
        FScrollOffset = 0;

    // 8. Controls on the bar: placed, or moved out of sight.
    if (Apply) {
        for (int i = 0; i < count; ++i) {
            auto* controlItem = dynamic_cast<TBarControlItem*>(itemOf(i));
            if (!controlItem || !controlItem->Control()) continue;
            vcl::TControl* control = controlItem->Control();
            if (pos[i].Show) {
                const TRect& r = pos[i].Bounds;
                // Bounds that already match are not set again, which spares the control a needless
                // move.
                if (control->BoundsRect() != r) control->SetBounds(r.Left, r.Top, r.Width(), r.Height());
            } else if ((pos[i].OffEdge || pos[i].Clipped) && FWindow)
                control->SetBounds(FWindow->ClientWidth(), FWindow->ClientHeight(), control->Width(), control->Height());
        }
    }

    // 9. Line-break separators span the content.
    if (FIsToolbar)
        for (int i = 0; i < count; ++i)
            if (pos[i].Show && pos[i].LineBreak && IsSeparator(itemOf(i))) {
                if (vertical)
                    pos[i].Bounds.Bottom = ATotalSize.Y;
                else
                    pos[i].Bounds.Right = ATotalSize.X;
            }

    // 10. The chevron, after the room or the content.
    if (chevronStep && count > 0) {
        // The chevron is enabled only when its popup would have an item to show.
        if (Apply) chevron->SetEnabled(anyOffEdge);
        // This relies on the chevron being the last viewer of the view.
        TPositionRec& c = pos[static_cast<size_t>(count - 1)];
        c.Show = true;
        if (vertical) {
            const int at = std::max<int>(room, ATotalSize.Y);
            c.Bounds = TRect(0, at, ATotalSize.X, at + AChevronSize);
        } else {
            // Normally the chevron stands at the end of the room. If the last remaining item is
            // longer than that, it follows the content instead of covering it.
            const int at = std::max<int>(room, ATotalSize.X);
            c.Bounds = TRect(at, 0, at + AChevronSize, ATotalSize.Y);
        }
    }

    // 11. Writing.
    bool changed = false;
    if (Apply)
        for (int i = 0; i < count; ++i) {
            TBarItemViewer* v = FViewers[i];
            const TPositionRec& p = pos[i];
            // Only a change of bounds, visibility or line break is reported; a change of OffEdge
            // or Clipped alone is not. A trial layout returns false in any case.
            if (v->FBoundsRect != p.Bounds || v->FShow != p.Show ||
                v->State.Contains(tbvsLineBreak) != p.LineBreak)
                changed = true;
            v->FBoundsRect = p.Bounds;
            v->FShow = p.Show;
            v->FOffEdge = p.OffEdge;
            v->FClipped = p.Clipped;
            if (p.LineBreak)
                v->State.Include(tbvsLineBreak);
            else
                v->State.Exclude(tbvsLineBreak);
        }

    // 12. Empty content still has a size.
    if (ABaseSize.X == 0 || ABaseSize.Y == 0) {
        // If either side is 0 both are replaced, so an empty bar keeps the size of a button with a
        // 16 pixel image.
        ABaseSize = TPoint(ScaleForDPI(23), ScaleForDPI(22));
        ATotalSize.X = std::max<LONG>(ATotalSize.X, ABaseSize.X);
        ATotalSize.Y = std::max<LONG>(ATotalSize.Y, ABaseSize.Y);
    }
    return changed;
}

} // namespace bars
