/*
 * Keeps a tree of views that draw on one shared canvas. Attaching hands the window and the canvas
 * down the tree; a set fCanvas marks a view as attached, while fWindow may be null. Frames are in
 * the parent's coordinates, so a move leaves the children's frames alone and a resize passes down
 * by their resizing modes. Invalidate() gives the window an area in canvas coordinates, and
 * _Update() repaints an area, parents before children. Drawing calls go through _Draw(), which
 * clips to the visible part and holds the canvas's pixels just for that call.
 */
#include <View.h>

#include <AppDefs.h>
#include <Bitmap.h>
#include <Message.h>
#include <Polygon.h>
#include <Window.h>

#include "kit/backend/Display.h"
#include "kit/private/interface/Canvas.h"
#include "kit/private/interface/PixelBox.h"
#include "kit/private/interface/Rasterizer.h"
#include "kit/private/interface/UiColors.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

namespace {

// Resizing-mode rules for one edge.
enum : uint32 {
    // A mode packs four of these, four bits each: the top edge's in bits 12 to 15, the left's in 8
    // to 11, the bottom's in 4 to 7 and the right's in 0 to 3. Each names the side of the parent
    // from which that edge keeps its distance.
    kFollowTop = 1,
    kFollowLeft = 2,
    kFollowBottom = 3,
    kFollowRight = 4,
    kFollowCentre = 5,
};

// How far an edge moves when its parent grows by `delta` along its axis.
float EdgeShift(uint32 rule, uint32 farSide, float delta)
{
    // When the parent grows by 10, an edge tied to the far side moves by 10, one tied to the
    // centre by 5 and one tied to the near side stays.
    if (rule == farSide)
        return delta;
    if (rule == kFollowCentre)
        return delta / 2;
    return 0;
}

// Whether a view of that resizing mode moves or grows with its parent: one
// of its edges shifts when the parent grows.
bool FollowsParent(uint32 mode)
{
    const auto follows = [](uint32 rule, uint32 farSide) {
        // A growth of 1 serves as a probe: any rule that shifts the edge gives a result other than
        // 0.
        return EdgeShift(rule, farSide, 1) != 0;
    };
    return follows((mode >> 12) & 0xf, kFollowBottom) || follows((mode >> 8) & 0xf, kFollowRight) ||
           follows((mode >> 4) & 0xf, kFollowBottom) || follows(mode & 0xf, kFollowRight);
}

kit::IntPoint ToPixel(BPoint point, BPoint origin)
{
    // Added before rounding, since rounding each part could be a pixel off: 0.4 + 0.4 rounds to 1,
    // but 0.4 alone rounds to 0.
    return {kit::RoundCoord(point.x + origin.x), kit::RoundCoord(point.y + origin.y)};
}

} // namespace

// What one drawing operation needs to know about its place. _Context() works it out anew each
// time, because a frame anywhere up the tree may have changed since the last call.
struct BView::DrawContext {
    BPoint origin; // the view's (0, 0) in canvas coordinates
    kit::Canvas* canvas;
    kit::PixelBox clip; // the visible area within the drawable part of the canvas
};

// Copies the plain font's present value, so be_plain_font must point to a font before any view is
// made.
BView::BView(BRect frame, const char* name, uint32 resizingMode, uint32 flags)
    : BHandler(name), fFrame(frame), fResizingMode(resizingMode), fFlags(flags),
      fViewColor(kit::ui::kWhite), fHighColor(kit::ui::kBlack), fLowColor(kit::ui::kWhite),
      fFont(*be_plain_font)
{
}

BView::~BView()
{
    // The parent's RemoveChild() also detaches the view; a top view has no parent and detaches
    // itself. The derived part is already destroyed, so this view's detach hooks run in their
    // BView versions.
    if (fParent != nullptr)
        fParent->RemoveChild(this);
    else if (fCanvas != nullptr)
        _Detach();
    // A view owns its children. The list is emptied and each fParent cleared first, so that a
    // child's destructor does not call RemoveChild() on the list being walked.
    for (BView* child : std::exchange(fChildren, {})) {
        child->fParent = nullptr;
        delete child;
    }
}

void BView::AttachedToWindow() {}
void BView::AllAttached() {}
void BView::DetachedFromWindow() {}
void BView::AllDetached() {}
void BView::Draw(BRect) {}
void BView::Pulse() {}
void BView::MouseDown(BPoint) {}
void BView::MouseUp(BPoint) {}
void BView::MouseMoved(BPoint, uint32, const BMessage*) {}
void BView::FrameMoved(BPoint) {}
void BView::FrameResized(float, float) {}

void BView::MessageReceived(BMessage* message)
{
    // A wheel turned over this view goes on to its parent, in the parent's
    // coordinates.
    BPoint where;
    if (message->what == B_MOUSE_WHEEL_CHANGED && fParent != nullptr &&
        message->FindPoint("where", &where) == B_OK)
        message->ReplacePoint("where", ConvertToParent(where));
    // The base class hands an unhandled message to the next handler, which _Attach() set to the
    // parent.
    BHandler::MessageReceived(message);
}

// The tree.

void BView::AddChild(BView* child, BView* before)
{
    // A view without a parent may still be attached as a top view, which its canvas shows. Refused
    // views are left as they were, and the caller still owns them.
    if (child == nullptr || child == this || child->fParent != nullptr ||
        child->fCanvas != nullptr) {
        std::fprintf(stderr, "BView::AddChild: the view is null or already has a parent\n");
        return;
    }
    auto position = fChildren.end();
    if (before != nullptr) {
        position = std::find(fChildren.begin(), fChildren.end(), before);
        if (position == fChildren.end()) {
            std::fprintf(stderr, "BView::AddChild: the sibling is not a child of this view\n");
            return;
        }
    }
    // The child is linked into the tree before it is attached, so its hooks can already find their
    // parent.
    fChildren.insert(position, child);
    child->fParent = this;
    // The count lets _SetFrame() skip its walk over the children when none of them would move or
    // grow.
    fFollowingChildren += FollowsParent(child->fResizingMode) ? 1 : 0;
    if (fCanvas == nullptr)
        return;
    // AllAttached() comes after the whole subtree has had AttachedToWindow(), so a view may rely
    // on its descendants there.
    child->_Attach(fWindow, fCanvas);
    child->_CallAllAttached();
    child->Invalidate();
}

bool BView::RemoveChild(BView* child)
{
    auto position = std::find(fChildren.begin(), fChildren.end(), child);
    if (child == nullptr || position == fChildren.end())
        return false;
    if (child->fCanvas != nullptr) {
        // Must come before the detach: Invalidate() needs the window, and the parents to work out
        // the area that becomes free.
        child->Invalidate();
        child->_Detach();
    }
    // Searched again, as a detach hook may have changed the list and made `position` unusable.
    fChildren.erase(std::find(fChildren.begin(), fChildren.end(), child));
    // From here on the caller owns the child; this view's destructor no longer reaches it.
    child->fParent = nullptr;
    fFollowingChildren -= FollowsParent(child->fResizingMode) ? 1 : 0;
    return true;
}

bool BView::RemoveSelf()
{
    return fParent != nullptr && fParent->RemoveChild(this);
}

int32 BView::CountChildren() const
{
    return int32(fChildren.size());
}

BView* BView::ChildAt(int32 index) const
{
    if (index < 0 || index >= CountChildren())
        return nullptr;
    return fChildren[size_t(index)];
}

BView* BView::Parent() const
{
    // A window's or bitmap's own top view is not shown to its children.
    return fParent != nullptr && fParent->fTopLevel ? nullptr : fParent;
}

BView* BView::NextSibling() const
{
    if (fParent == nullptr)
        return nullptr;
    auto& siblings = fParent->fChildren;
    auto position = std::find(siblings.begin(), siblings.end(), this);
    return position + 1 < siblings.end() ? *(position + 1) : nullptr;
}

BView* BView::PreviousSibling() const
{
    if (fParent == nullptr)
        return nullptr;
    auto& siblings = fParent->fChildren;
    auto position = std::find(siblings.begin(), siblings.end(), this);
    return position != siblings.begin() ? *(position - 1) : nullptr;
}

BWindow* BView::Window() const
{
    return fWindow;
}

BView* BView::FindView(const char* name) const
{
    if (name == nullptr)
        return nullptr;
    // Searches this view first, then each child's subtree in order, and returns the first match.
    // Views without a name are passed over, but their children are searched.
    if (Name() != nullptr && std::strcmp(Name(), name) == 0)
        return const_cast<BView*>(this);
    for (BView* child : fChildren) {
        if (BView* found = child->FindView(name))
            return found;
    }
    return nullptr;
}

void BView::_Attach(BWindow* window, kit::Canvas* canvas)
{
    fWindow = window;
    fCanvas = canvas;
    // The window is null for views on a canvas without one; they get no looper and no next handler
    // but can still draw.
    if (window != nullptr) {
        window->AddHandler(this);
        SetNextHandler(fParent != nullptr ? static_cast<BHandler*>(fParent) : window);
    }
    AttachedToWindow();
    // Children that the hook added are attached already.
    for (size_t i = 0; i < fChildren.size(); i++) {
        // The hook can add children because fCanvas is already set, and AddChild() then attaches
        // them at once. Attaching them again here would repeat their hooks.
        if (fChildren[i]->fCanvas != canvas)
            fChildren[i]->_Attach(window, canvas);
    }
}

void BView::_CallAllAttached()
{
    for (size_t i = 0; i < fChildren.size(); i++)
        fChildren[i]->_CallAllAttached();
    AllAttached();
}

void BView::_Detach()
{
    // Runs while the window, the canvas and the children are still attached, so the hook can use
    // them. The fields are cleared last for the same reason.
    DetachedFromWindow();
    // Last child first: the looper's handlers then leave from the end of
    // its list, so a tree of any size detaches in linear time.
    for (size_t i = fChildren.size(); i-- > 0;)
        fChildren[i]->_Detach();
    AllDetached();
    if (fWindow != nullptr)
        fWindow->RemoveHandler(this);
    fWindow = nullptr;
    fCanvas = nullptr;
}

// Geometry.

BRect BView::Bounds() const
{
    // The frame moved to the origin: (10, 20, 109, 69) gives (0, 0, 99, 49).
    return fFrame.OffsetToCopy(0, 0);
}

BRect BView::Frame() const
{
    return fFrame;
}

void BView::MoveBy(float dx, float dy)
{
    _SetFrame(fFrame.OffsetByCopy(dx, dy));
}

void BView::MoveTo(BPoint where)
{
    _SetFrame(fFrame.OffsetToCopy(where));
}

void BView::MoveTo(float x, float y)
{
    MoveTo(BPoint(x, y));
}

void BView::ResizeBy(float dw, float dh)
{
    ResizeTo(fFrame.Width() + dw, fFrame.Height() + dh);
}

void BView::ResizeTo(float width, float height)
{
    BRect frame = fFrame;
    // The width is right minus left, so a width of 99 covers 100 pixels.
    frame.right = frame.left + width;
    frame.bottom = frame.top + height;
    _SetFrame(frame);
}

// Every move and resize ends here. The old place is invalidated, the new frame stored, the
// children adjusted and the new place invalidated, with the frame hooks last, so that they see the
// finished layout.
void BView::_SetFrame(BRect frame)
{
    BRect old = fFrame;
    if (frame == old)
        return;
    // Covers the place being left, so it must run before fFrame changes.
    if (fCanvas != nullptr)
        Invalidate();
    fFrame = frame;
    float dw = frame.Width() - old.Width();
    float dh = frame.Height() - old.Height();
    // A pure move skips this, since the children's frames are relative to this view.
    if ((dw != 0 || dh != 0) && fFollowingChildren > 0) {
        for (size_t i = 0; i < fChildren.size(); i++)
            fChildren[i]->_ParentResized(dw, dh);
    }
    if (fCanvas != nullptr)
        Invalidate();
    if ((fFlags & B_FRAME_EVENTS) == 0)
        return;
    if (frame.LeftTop() != old.LeftTop())
        FrameMoved(frame.LeftTop());
    if (dw != 0 || dh != 0)
        FrameResized(frame.Width(), frame.Height());
}

void BView::_ParentResized(float dw, float dh)
{
    uint32 mode = fResizingMode;
    BRect frame = fFrame;
    // If the parent grows by 20, a child from 10 to 50 becomes 10 to 70 when its left edge follows
    // the left side and its right edge the right side. With both edges following the right side it
    // becomes 30 to 70.
    frame.top += EdgeShift((mode >> 12) & 0xf, kFollowBottom, dh);
    frame.left += EdgeShift((mode >> 8) & 0xf, kFollowRight, dw);
    frame.bottom += EdgeShift((mode >> 4) & 0xf, kFollowBottom, dh);
    frame.right += EdgeShift(mode & 0xf, kFollowRight, dw);
    _SetFrame(frame);
}

uint32 BView::ResizingMode() const
{
    return fResizingMode;
}

void BView::SetResizingMode(uint32 mode)
{
    // The parent's count changes by the new mode's share less the old one's, so this must run
    // before fResizingMode is overwritten.
    if (fParent != nullptr)
        fParent->fFollowingChildren +=
            (FollowsParent(mode) ? 1 : 0) - (FollowsParent(fResizingMode) ? 1 : 0);
    fResizingMode = mode;
}

uint32 BView::Flags() const
{
    return fFlags;
}

void BView::SetFlags(uint32 flags)
{
    fFlags = flags;
}

// Coordinate conversion.

void BView::ConvertToParent(BPoint* point) const
{
    *point += fFrame.LeftTop();
}

BPoint BView::ConvertToParent(BPoint point) const
{
    // The frame's corner is this view's origin in its parent: (5, 5) in a view at (10, 20) is (15,
    // 25) there.
    return point + fFrame.LeftTop();
}

void BView::ConvertToParent(BRect* rect) const
{
    rect->OffsetBy(fFrame.LeftTop());
}

BRect BView::ConvertToParent(BRect rect) const
{
    return rect.OffsetByCopy(fFrame.LeftTop());
}

void BView::ConvertFromParent(BPoint* point) const
{
    *point -= fFrame.LeftTop();
}

BPoint BView::ConvertFromParent(BPoint point) const
{
    return point - fFrame.LeftTop();
}

void BView::ConvertFromParent(BRect* rect) const
{
    rect->OffsetBy(-fFrame.LeftTop());
}

BRect BView::ConvertFromParent(BRect rect) const
{
    return rect.OffsetByCopy(-fFrame.LeftTop());
}

BPoint BView::_ScreenOrigin() const
{
    // Without a window the result stays in canvas coordinates.
    BPoint origin = _OriginInCanvas();
    if (fWindow != nullptr)
        origin += fWindow->Frame().LeftTop();
    return origin;
}

void BView::ConvertToScreen(BPoint* point) const
{
    *point += _ScreenOrigin();
}

BPoint BView::ConvertToScreen(BPoint point) const
{
    return point + _ScreenOrigin();
}

void BView::ConvertToScreen(BRect* rect) const
{
    rect->OffsetBy(_ScreenOrigin());
}

BRect BView::ConvertToScreen(BRect rect) const
{
    return rect.OffsetByCopy(_ScreenOrigin());
}

void BView::ConvertFromScreen(BPoint* point) const
{
    *point -= _ScreenOrigin();
}

BPoint BView::ConvertFromScreen(BPoint point) const
{
    return point - _ScreenOrigin();
}

void BView::ConvertFromScreen(BRect* rect) const
{
    rect->OffsetBy(-_ScreenOrigin());
}

BRect BView::ConvertFromScreen(BRect rect) const
{
    return rect.OffsetByCopy(-_ScreenOrigin());
}

BPoint BView::_OriginInCanvas() const
{
    BPoint origin;
    // Follows fParent and not Parent(), which hides the top view, so the top view's frame counts
    // too.
    for (const BView* view = this; view != nullptr; view = view->fParent)
        origin += view->fFrame.LeftTop();
    return origin;
}

BRect BView::_VisibleInCanvas() const
{
    BRect visible = Bounds();
    // Each step moves the rectangle into the parent's coordinates and cuts it to the parent's
    // bounds: a child from 80 to 120 in a parent with bounds 0 to 99 keeps 80 to 99. The result is
    // invalid if nothing is left. Siblings lying over the view are not cut out.
    for (const BView* view = this; view->fParent != nullptr; view = view->fParent)
        visible = view->ConvertToParent(visible) & view->fParent->Bounds();
    return visible;
}

// Updates and pulses.

void BView::Invalidate(BRect rect)
{
    // Without a window there is no update pass to ask for.
    if (fWindow == nullptr)
        return;
    BPoint origin = _OriginInCanvas();
    const BRect dirty = rect.OffsetByCopy(origin) & _VisibleInCanvas();
    // A view that the update pass under way has yet to reach, within its
    // area, is drawn by that pass anyway (a label whose text its parent's
    // Draw set): no second pass for it.
    if (fWindow->fUpdating.IsValid() && fUpdatedInPass != fWindow->fUpdatePass &&
        fWindow->fUpdating.Contains(dirty))
        return;
    fWindow->_Invalidate(dirty);
}

void BView::Invalidate()
{
    Invalidate(Bounds());
}

void BView::_Update(const kit::PixelBox& area)
{
    // Parents paint first, so that children appear on top of them; among siblings a later one
    // covers an earlier one.
    _UpdateOwn(area);
    for (size_t i = 0; i < fChildren.size(); i++)
        fChildren[i]->_Update(area);
}

// Out of line, so that its rasterizer is not on the stack of every level of
// the views' recursion: a window's thread then needs a page less of stack.
[[gnu::noinline]] void BView::_UpdateOwn(const kit::PixelBox& area)
{
    // Set before Draw(), so that an Invalidate() from the view's own Draw() is not taken for one
    // that this pass will still serve.
    if (fWindow != nullptr)
        fUpdatedInPass = fWindow->fUpdatePass;
    std::optional<DrawContext> context = _Context();
    if (context) {
        kit::PixelBox box = context->clip & area;
        // A transparent view leaves what lies behind it, yet its Draw() below still runs.
        if (!box.IsEmpty() && fViewColor != B_TRANSPARENT_COLOR && context->canvas->Borrow()) {
            kit::Rasterizer rasterizer(context->canvas->GetSurface(), box);
            rasterizer.SetColors(fViewColor, fViewColor, B_SOLID_HIGH);
            // Leaves out the areas that children will fill, which saves painting those pixels
            // twice.
            rasterizer.FillBoxAround(box, _FilledByChildren(box));
            context->canvas->AddChanged(rasterizer.Touched());
            // The pixels are given back before Draw(), whose drawing calls each borrow them again
            // through _Draw().
            context->canvas->DoneWithPixels();
        }
        if (!box.IsEmpty() && (fFlags & B_WILL_DRAW) != 0) {
            BPoint origin = context->origin;
            // Converts the area to the view's own coordinates: a box starting at 30 in a view
            // whose origin is at 20 starts at 10.
            Draw(BRect(float(box.left) - origin.x, float(box.top) - origin.y,
                       float(box.right) - origin.x, float(box.bottom) - origin.y));
        }
    }
}

// The parts of `area` that children fill with their own view colour in the
// same update pass: the parent need not fill them first.
std::vector<kit::PixelBox> BView::_FilledByChildren(const kit::PixelBox& area) const
{
    std::vector<kit::PixelBox> filled;
    for (const BView* child : fChildren) {
        // This test must match the one in _UpdateOwn(): a child counted here that does not fill
        // its area would leave old pixels showing.
        if (child->fViewColor == B_TRANSPARENT_COLOR)
            continue;
        if (std::optional<DrawContext> context = child->_Context())
            filled.push_back(context->clip & area);
    }
    return filled;
}

void BView::_PulseTree()
{
    if ((fFlags & B_PULSE_NEEDED) != 0)
        Pulse();
    for (size_t i = 0; i < fChildren.size(); i++)
        fChildren[i]->_PulseTree();
}

bool BView::_NeedsPulse() const
{
    if ((fFlags & B_PULSE_NEEDED) != 0)
        return true;
    for (const BView* child : fChildren) {
        if (child->_NeedsPulse())
            return true;
    }
    return false;
}

BView* BView::_ViewAt(BPoint where)
{
    // Searches from the last child back, because later children are painted over earlier ones.
    // `where` is in this view's coordinates, and the view itself is the answer when no child holds
    // the point.
    for (auto child = fChildren.rbegin(); child != fChildren.rend(); ++child) {
        if ((*child)->fFrame.Contains(where))
            return (*child)->_ViewAt((*child)->ConvertFromParent(where));
    }
    return this;
}

// Colours.

void BView::SetViewColor(rgb_color color)
{
    // Stored only; the new background appears when the view is next updated, so the caller
    // invalidates it if that should happen now.
    fViewColor = color;
}

void BView::SetViewColor(uint8 red, uint8 green, uint8 blue, uint8 alpha)
{
    SetViewColor(rgb_color{red, green, blue, alpha});
}

rgb_color BView::ViewColor() const
{
    return fViewColor;
}

void BView::SetHighColor(rgb_color color)
{
    fHighColor = color;
}

void BView::SetHighColor(uint8 red, uint8 green, uint8 blue, uint8 alpha)
{
    SetHighColor(rgb_color{red, green, blue, alpha});
}

rgb_color BView::HighColor() const
{
    return fHighColor;
}

void BView::SetLowColor(rgb_color color)
{
    fLowColor = color;
}

void BView::SetLowColor(uint8 red, uint8 green, uint8 blue, uint8 alpha)
{
    SetLowColor(rgb_color{red, green, blue, alpha});
}

rgb_color BView::LowColor() const
{
    return fLowColor;
}

// Drawing.

std::optional<BView::DrawContext> BView::_Context() const
{
    // An empty result means the view is detached or has nothing visible, and drawing calls then do
    // nothing.
    if (fCanvas == nullptr)
        return std::nullopt;
    DrawContext context{_OriginInCanvas(), fCanvas, kit::PixelBox()};
    context.clip = kit::ToPixelBox(_VisibleInCanvas()) & fCanvas->DrawableBox();
    if (context.clip.IsEmpty())
        return std::nullopt;
    return context;
}

// Runs `operation` at most once and before returning, which is why the callers' lambdas may
// capture their arguments by reference.
void BView::_Draw(pattern fill, const std::function<void(kit::Rasterizer&, BPoint)>& operation)
{
    std::optional<DrawContext> context = _Context();
    // The context is tested first, so the canvas is not borrowed when there is nothing to draw;
    // each successful Borrow() is paired with the DoneWithPixels() below.
    if (!context || !context->canvas->Borrow())
        return;
    kit::Rasterizer rasterizer(context->canvas->GetSurface(), context->clip);
    rasterizer.SetColors(fHighColor, fLowColor, fill);
    operation(rasterizer, context->origin);
    // Reports the area that was drawn on, while the pixels are still held.
    context->canvas->AddChanged(rasterizer.Touched());
    context->canvas->DoneWithPixels();
}

void BView::MovePenTo(BPoint where)
{
    fPen = where;
}

void BView::MovePenTo(float x, float y)
{
    fPen.Set(x, y);
}

BPoint BView::PenLocation() const
{
    return fPen;
}

void BView::StrokeLine(BPoint start, BPoint end, pattern fill)
{
    _Draw(fill, [&](kit::Rasterizer& rasterizer, BPoint origin) {
        rasterizer.Line(ToPixel(start, origin), ToPixel(end, origin));
    });
    // The pen moves even when nothing was drawn, so a chain of lines goes on from the right point.
    fPen = end;
}

void BView::StrokeLine(BPoint end, pattern fill)
{
    StrokeLine(fPen, end, fill);
}

void BView::StrokeRect(BRect rect, pattern fill)
{
    _Draw(fill, [&](kit::Rasterizer& rasterizer, BPoint origin) {
        rasterizer.StrokeBox(kit::ToPixelBox(rect.OffsetByCopy(origin)));
    });
}

void BView::FillRect(BRect rect, pattern fill)
{
    _Draw(fill, [&](kit::Rasterizer& rasterizer, BPoint origin) {
        rasterizer.FillBox(kit::ToPixelBox(rect.OffsetByCopy(origin)));
    });
}

namespace {

std::vector<kit::IntPoint> ToPixels(const BPoint* points, int32 count, BPoint origin)
{
    std::vector<kit::IntPoint> pixels;
    // Also takes in an empty BPolygon, whose Points() is null.
    if (points == nullptr || count <= 0)
        return pixels;
    pixels.reserve(size_t(count));
    for (int32 i = 0; i < count; i++)
        pixels.push_back(ToPixel(points[i], origin));
    return pixels;
}

} // namespace

void BView::StrokePolygon(const BPolygon* polygon, bool closed, pattern fill)
{
    if (polygon != nullptr)
        StrokePolygon(polygon->Points(), polygon->CountPoints(), closed, fill);
}

void BView::StrokePolygon(const BPoint* points, int32 count, bool closed, pattern fill)
{
    _Draw(fill, [&](kit::Rasterizer& rasterizer, BPoint origin) {
        rasterizer.Polyline(ToPixels(points, count, origin), closed);
    });
}

void BView::FillPolygon(const BPolygon* polygon, pattern fill)
{
    if (polygon != nullptr)
        FillPolygon(polygon->Points(), polygon->CountPoints(), fill);
}

void BView::FillPolygon(const BPoint* points, int32 count, pattern fill)
{
    _Draw(fill, [&](kit::Rasterizer& rasterizer, BPoint origin) {
        rasterizer.FillPolygon(ToPixels(points, count, origin));
    });
}

void BView::DrawBitmap(const BBitmap* bitmap, BPoint where)
{
    if (bitmap == nullptr || !bitmap->IsValid())
        return;
    BRect bounds = bitmap->Bounds();
    // Puts the bitmap's left-top at `where` in its own size, whatever its bounds start at.
    DrawBitmap(bitmap, bounds, bounds.OffsetToCopy(where));
}

void BView::DrawBitmap(const BBitmap* bitmap, BRect source, BRect destination)
{
    if (bitmap == nullptr || !bitmap->IsValid())
        return;
    BRect bounds = bitmap->Bounds();
    // Refers to the bitmap's own pixels without copying them, for the length of this call. Colour
    // spaces other than B_CMAP8 are read as B_RGB32.
    kit::Surface pixels{static_cast<uint8*>(bitmap->Bits()),
                        bitmap->PixelWidth(),
                        bitmap->PixelHeight(),
                        bitmap->BytesPerRow(),
                        bitmap->ColorSpace() == B_CMAP8 ? B_CMAP8 : B_RGB32,
                        kit::PixelScale()};
    // The surface starts at (0, 0) but the bounds need not: with bounds from 10, a source from 12
    // starts at pixel 2.
    kit::PixelBox from = kit::ToPixelBox(source.OffsetByCopy(-bounds.left, -bounds.top));
    _Draw(B_SOLID_HIGH, [&](kit::Rasterizer& rasterizer, BPoint origin) {
        rasterizer.Copy(pixels, from, kit::ToPixelBox(destination.OffsetByCopy(origin)));
    });
}

void BView::DrawString(const char* string, BPoint where)
{
    if (string == nullptr)
        return;
    // The text is rendered at the size it has on the surface, its baseline
    // on the top edge of the baseline's kit pixel.
    const float scale = fCanvas != nullptr ? fCanvas->GetSurface().scale.Factor() : 1;
    // At scale 2 a font of size 12 is rendered at 24, so the text is drawn at full resolution and
    // not enlarged.
    std::shared_ptr<const kit::TextMask> mask =
        kit::Display::Get().Text().Render(string, fFont.Size() * scale);
    if (mask) {
        _Draw(B_SOLID_HIGH, [&](kit::Rasterizer& rasterizer, BPoint origin) {
            const kit::IntPoint baseline = rasterizer.ToDevice(ToPixel(where, origin));
            // The mask's first row lies `ascent` rows above the baseline: a baseline at 40 with
            // ascent 9 puts it at 31.
            rasterizer.BlendMask({baseline.x, baseline.y - mask->ascent}, mask->coverage.data(),
                                 mask->width, mask->height, mask->width, fHighColor);
        });
    }
    // Advances in unscaled view units, even without a mask or a canvas, so that the next
    // DrawString() without a point continues the line.
    fPen = BPoint(where.x + StringWidth(string), where.y);
}

void BView::DrawString(const char* string)
{
    DrawString(string, fPen);
}

void BView::SetFont(const BFont* font)
{
    if (font != nullptr)
        fFont = *font;
}

void BView::GetFont(BFont* font) const
{
    if (font != nullptr)
        *font = fFont;
}

float BView::StringWidth(const char* string) const
{
    return fFont.StringWidth(string);
}

void BView::GetFontHeight(font_height* height) const
{
    fFont.GetHeight(height);
}
