// BView: a rectangle of a window (or of a bitmap) that draws itself and
// receives mouse events; views form a tree whose parents own their children.
//
// Coordinates are floats with pixel centres on integers. A view's frame is in
// its parent's coordinates, its bounds (0, 0, width, height) in its own; a
// rectangle (l, t, r, b) covers the pixels l..r and t..b inclusive. Every
// fractional coordinate is turned into a pixel by one rule, floor(v + 0.5),
// applied once the coordinate is in the window's (or bitmap's) own system.
//
// Drawing happens at once, into the window's pixels (which the display
// lends it) or the bitmap's, clipped to the view's visible area: its bounds within the bounds of
// every ancestor (and, during an update, the area being updated). Lines and
// outlines are one pixel wide and not antialiased. In a window every pixel is
// the display's scale wide and high: lines and fills are drawn in blocks,
// text at its size times the scale, bitmaps scaled onto their destination. Colours are drawn opaque
// whatever their alpha (copy mode). Draw calls made while the view is in no
// window or bitmap do nothing.
//
// Draw() is called, in the update pass, only for views with B_WILL_DRAW; the
// pass first fills the area with the view colour unless it is
// B_TRANSPARENT_COLOR. Hooks run on the window's thread with the window
// locked; a view in a window is a handler of the window's looper.
#ifndef KIT_VIEW_H
#define KIT_VIEW_H

#include <Font.h>
#include <GraphicsDefs.h>
#include <Handler.h>
#include <InterfaceDefs.h>
#include <Point.h>
#include <Rect.h>

#include <functional>
#include <optional>
#include <vector>

class BBitmap;
class BMessage;
class BPolygon;
class BWindow;

namespace kit {
class Canvas;
class Rasterizer;
struct PixelBox;
} // namespace kit

class BView : public BHandler {
public:
    BView(BRect frame, const char* name, uint32 resizingMode, uint32 flags);
    // Removes the view from its parent and deletes its children.
    virtual ~BView();

    // Hooks.
    virtual void AttachedToWindow();
    virtual void AllAttached();
    virtual void DetachedFromWindow();
    virtual void AllDetached();
    virtual void Draw(BRect updateRect);
    virtual void Pulse();
    virtual void MouseDown(BPoint where);
    virtual void MouseUp(BPoint where);
    virtual void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage);
    virtual void FrameMoved(BPoint newPosition);
    virtual void FrameResized(float newWidth, float newHeight);
    void MessageReceived(BMessage* message) override;

    // The tree. AddChild appends (or inserts before `before`, a child of this
    // view); in a window the child is attached at once, on the calling
    // thread, which must hold the window's lock. A view already in a tree is
    // refused (message on standard error).
    void AddChild(BView* child, BView* before = nullptr);
    bool RemoveChild(BView* child);
    bool RemoveSelf();
    int32 CountChildren() const;
    BView* ChildAt(int32 index) const; // null out of range
    BView* Parent() const;             // null for a window's or bitmap's top view
    BView* NextSibling() const;
    BView* PreviousSibling() const;
    BWindow* Window() const; // null when not in a window
    // This view or the first descendant of that name, depth first.
    BView* FindView(const char* name) const;

    // Geometry.
    BRect Bounds() const;
    BRect Frame() const;
    void MoveBy(float dx, float dy);
    void MoveTo(BPoint where);
    void MoveTo(float x, float y);
    void ResizeBy(float dw, float dh);
    void ResizeTo(float width, float height);
    uint32 ResizingMode() const;
    void SetResizingMode(uint32 mode);
    uint32 Flags() const;
    void SetFlags(uint32 flags);

    void ConvertToParent(BPoint* point) const;
    BPoint ConvertToParent(BPoint point) const;
    void ConvertToParent(BRect* rect) const;
    BRect ConvertToParent(BRect rect) const;
    void ConvertFromParent(BPoint* point) const;
    BPoint ConvertFromParent(BPoint point) const;
    void ConvertFromParent(BRect* rect) const;
    BRect ConvertFromParent(BRect rect) const;
    void ConvertToScreen(BPoint* point) const;
    BPoint ConvertToScreen(BPoint point) const;
    void ConvertToScreen(BRect* rect) const;
    BRect ConvertToScreen(BRect rect) const;
    void ConvertFromScreen(BPoint* point) const;
    BPoint ConvertFromScreen(BPoint point) const;
    void ConvertFromScreen(BRect* rect) const;
    BRect ConvertFromScreen(BRect rect) const;

    // Asks for an update of the area (view coordinates) or of the whole view.
    void Invalidate(BRect rect);
    void Invalidate();

    // Colours. Defaults: view colour white, high colour black, low colour white.
    virtual void SetViewColor(rgb_color color);
    void SetViewColor(uint8 red, uint8 green, uint8 blue, uint8 alpha = 255);
    rgb_color ViewColor() const;
    virtual void SetHighColor(rgb_color color);
    void SetHighColor(uint8 red, uint8 green, uint8 blue, uint8 alpha = 255);
    rgb_color HighColor() const;
    virtual void SetLowColor(rgb_color color);
    void SetLowColor(uint8 red, uint8 green, uint8 blue, uint8 alpha = 255);
    rgb_color LowColor() const;

    // Drawing. A pattern picks, per pixel, the high colour (bit set) or the
    // low colour (bit clear).
    void MovePenTo(BPoint where);
    void MovePenTo(float x, float y);
    BPoint PenLocation() const;
    void StrokeLine(BPoint start, BPoint end, pattern fill = B_SOLID_HIGH);
    void StrokeLine(BPoint end, pattern fill = B_SOLID_HIGH); // from the pen
    void StrokeRect(BRect rect, pattern fill = B_SOLID_HIGH);
    void FillRect(BRect rect, pattern fill = B_SOLID_HIGH);
    // Draws the edges between consecutive points, and back to the first when
    // closed; a single point is one pixel.
    void StrokePolygon(const BPolygon* polygon, bool closed = true, pattern fill = B_SOLID_HIGH);
    void StrokePolygon(const BPoint* points, int32 count, bool closed = true,
                       pattern fill = B_SOLID_HIGH);
    // Fills the pixels whose centres are inside (even-odd), and the outline.
    void FillPolygon(const BPolygon* polygon, pattern fill = B_SOLID_HIGH);
    void FillPolygon(const BPoint* points, int32 count, pattern fill = B_SOLID_HIGH);
    // Copies the whole bitmap with its left-top pixel at `where`.
    void DrawBitmap(const BBitmap* bitmap, BPoint where);
    // Copies `source` (bitmap coordinates) scaled onto `destination`.
    void DrawBitmap(const BBitmap* bitmap, BRect source, BRect destination);
    // Draws antialiased text in the high colour; `where` is the left end of
    // the baseline. The pen moves to the end of the text.
    void DrawString(const char* string, BPoint where);
    void DrawString(const char* string);

    void SetFont(const BFont* font);
    void GetFont(BFont* font) const;
    float StringWidth(const char* string) const;
    void GetFontHeight(font_height* height) const;

private:
    friend class BWindow;
    friend class BBitmap;

    struct DrawContext;

    void _Attach(BWindow* window, kit::Canvas* canvas);
    void _Detach();
    void _CallAllAttached();
    void _SetFrame(BRect frame);
    void _ParentResized(float dw, float dh);
    BPoint _OriginInCanvas() const;
    BPoint _ScreenOrigin() const;
    BRect _VisibleInCanvas() const;
    std::optional<DrawContext> _Context() const;
    // Runs one drawing operation with a rasteriser set to this view's
    // colours and clip; the operation gets the view's origin in the canvas.
    void _Draw(pattern fill, const std::function<void(kit::Rasterizer&, BPoint)>& operation);
    void _Update(const kit::PixelBox& area);
    void _UpdateOwn(const kit::PixelBox& area);
    std::vector<kit::PixelBox> _FilledByChildren(const kit::PixelBox& area) const;
    void _PulseTree();
    bool _NeedsPulse() const;
    BView* _ViewAt(BPoint where);

    BRect fFrame;
    uint32 fResizingMode;
    uint32 fFlags;
    BView* fParent = nullptr;
    bool fTopLevel = false; // the top view of a window or bitmap
    std::vector<BView*> fChildren;
    // The children that move or grow when this view is resized: without
    // any, a resize visits none of the (perhaps many) children.
    size_t fFollowingChildren = 0;
    BWindow* fWindow = nullptr;
    uint64 fUpdatedInPass = 0; // the window's last update pass that reached this view
    kit::Canvas* fCanvas = nullptr;
    rgb_color fViewColor;
    rgb_color fHighColor;
    rgb_color fLowColor;
    BFont fFont;
    BPoint fPen;
};

#endif
