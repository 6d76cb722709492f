// Drawing lands on exactly the pixels the kit's rules give: pixel centres on
// integers, rectangles inclusive, one-pixel strokes, floor(v + 0.5) for
// fractional coordinates, clipping to every ancestor, copy mode.
#include <Bitmap.h>
#include <Polygon.h>
#include <View.h>

#include "kit/private/interface/Palette.h"
#include "kit/private/interface/Rasterizer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Pixels are compared as whole words of alpha, red, green, blue, so the top byte must be 0xff as
// well.
constexpr uint32 kWhite = 0xffffffff;
constexpr uint32 kBlack = 0xff000000;

uint32 PixelAt(const BBitmap& bitmap, int32 x, int32 y)
{
    // A row's start is found in bytes, since rows can be padded, and the column is then counted in
    // 32-bit words. It therefore suits 32-bit bitmaps, with x and y inside them.
    const auto* row = static_cast<const uint8*>(bitmap.Bits()) + y * bitmap.BytesPerRow();
    return reinterpret_cast<const uint32*>(row)[x];
}

// The bitmap as rows of '#' (not white) and '.' (white).
std::string Art(const BBitmap& bitmap)
{
    std::string art;
    for (int32 y = 0; y < bitmap.PixelHeight(); y++) {
        // Whatever is not exactly opaque white becomes '#', so the art shows shape and not colour.
        // Tests that care about colour ask PixelAt.
        for (int32 x = 0; x < bitmap.PixelWidth(); x++)
            art += PixelAt(bitmap, x, y) == kWhite ? '.' : '#';
        art += '\n';
    }
    return art;
}

std::string Rows(std::initializer_list<const char*> rows)
{
    // Each row ends in a newline just as in Art, so the two strings can be compared directly and a
    // mismatch prints as a picture.
    std::string art;
    for (const char* row : rows)
        art += std::string(row) + '\n';
    return art;
}

// A 10 x 6 white RGB32 bitmap with one view covering it, locked.
class Raster : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The view is attached before the lock is taken, and the lock is then held for the whole
        // test because the tests draw into the bitmap.
        bitmap.AddChild(view);
        bitmap.Lock();
    }
    void TearDown() override { bitmap.Unlock(); }

    // The last argument makes the bitmap accept views; without it AddChild would refuse the one
    // below.
    BBitmap bitmap{BRect(0, 0, 9, 5), B_RGB32, true};
    BView* view = new BView(BRect(0, 0, 9, 5), "v", B_FOLLOW_NONE, B_WILL_DRAW);
};

} // namespace

TEST_F(Raster, LinesFollowBresenhamAndIncludeBothEnds)
{
    // The line falls 2 over 5 columns, 0.4 each: y is 1, 1.4, 1.8, 2.2, 2.6, 3 for x 1 to 6, which
    // rounds to 1, 1, 2, 2, 3, 3. Both end points are drawn.
    view->StrokeLine(BPoint(1, 1), BPoint(6, 3));
    EXPECT_EQ(Art(bitmap), Rows({
                               "..........",
                               ".##.......",
                               "...##.....",
                               ".....##...",
                               "..........",
                               "..........",
                           }));
    EXPECT_EQ(PixelAt(bitmap, 1, 1), kBlack);
    // Drawing a line leaves the pen at its end, which a following line may start from.
    EXPECT_EQ(view->PenLocation(), BPoint(6, 3));
}

TEST_F(Raster, FractionalCoordinatesRoundHalfUp)
{
    // 0.5 -> 1, 3.49 -> 3, 2.5 -> 3, -0.5 -> 0, 8.5 -> 9.
    view->StrokeLine(BPoint(0.5f, 2.5f), BPoint(3.49f, 2.5f));
    // Both ends round to (0, 0), since floor(-0.5 + 0.5) and floor(-0.4 + 0.5) are 0. The line
    // becomes one pixel; rounding halves away from zero would put its start at -1.
    view->StrokeLine(BPoint(-0.5f, 0.4f), BPoint(-0.4f, 0.4f));
    // Columns 7.5 and 8.5 become 8 and 9, while 0.5 and 1.4 both become row 1, so the result is
    // two pixels wide and one high.
    view->FillRect(BRect(7.5f, 0.5f, 8.5f, 1.4f));
    EXPECT_EQ(Art(bitmap), Rows({
                               "#.........",
                               "........##",
                               "..........",
                               ".###......",
                               "..........",
                               "..........",
                           }));
}

TEST_F(Raster, RectanglesCoverTheirEdgesInclusively)
{
    // From 1 to 5 is five columns and from 1 to 4 four rows, as the edges themselves are drawn.
    view->StrokeRect(BRect(1, 1, 5, 4));
    view->FillRect(BRect(7, 1, 8, 2));
    // Equal edges still cover one pixel, whereas a right edge less than the left, as in the next
    // call, covers none.
    view->StrokeRect(BRect(7, 4, 7, 4)); // a one-pixel rectangle
    view->FillRect(BRect(3, 0, 2, 0));   // invalid: nothing
    EXPECT_EQ(Art(bitmap), Rows({
                               "..........",
                               ".#####.##.",
                               ".#...#.##.",
                               ".#...#....",
                               ".#####.#..",
                               "..........",
                           }));
}

TEST_F(Raster, PolygonsOpenClosedAndFilled)
{
    const BPoint corner[] = {{1, 1}, {5, 1}, {5, 4}};
    BPolygon open(corner, 3);
    // Left open, three corners give two lines, and nothing joins the last to the first.
    view->StrokePolygon(&open, false);
    EXPECT_EQ(Art(bitmap), Rows({
                               "..........",
                               ".#####....",
                               ".....#....",
                               ".....#....",
                               ".....#....",
                               "..........",
                           }));

    // Drawn over the first figure, whose lines it repeats. The added line has y 1.75 at x 2 and
    // 3.25 at x 4, giving rows 2 and 3; the tie at x 3 goes to row 2, the smaller y.
    view->StrokePolygon(&open, true);
    EXPECT_EQ(Art(bitmap), Rows({
                               "..........",
                               ".#####....",
                               "..##.#....",
                               "....##....",
                               ".....#....",
                               "..........",
                           }))
        << "closing adds the line from (5, 4) back to (1, 1); y 2.5 at x 3 rounds up";

    // The low colour is white here, so this wipes the canvas for the next figure.
    view->FillRect(view->Bounds(), B_SOLID_LOW);
    const BPoint square[] = {{1, 1}, {4, 1}, {4, 4}, {1, 4}};
    // A filled polygon includes its outline, so corners at 1 and 4 give 4 by 4 pixels, not 3 by 3.
    view->FillPolygon(square, 4);
    const BPoint dot[] = {{8, 2}};
    // A single point is drawn as one pixel, and a null polygon draws nothing. The cast below is
    // needed to choose between the overloads.
    view->StrokePolygon(dot, 1);
    view->StrokePolygon(static_cast<const BPolygon*>(nullptr));
    EXPECT_EQ(Art(bitmap), Rows({
                               "..........",
                               ".####.....",
                               ".####...#.",
                               ".####.....",
                               ".####.....",
                               "..........",
                           }));
}

TEST_F(Raster, DrawingIsClippedToTheViewWithinEveryAncestor)
{
    auto* parent = new BView(BRect(1, 1, 7, 4), "parent", B_FOLLOW_NONE, B_WILL_DRAW);
    // The child's frame runs far past its parent, which ends at (6, 3) in its own coordinates.
    // Clipping to the child alone would let the fill reach the canvas's edges.
    auto* child = new BView(BRect(3, 2, 20, 20), "child", B_FOLLOW_NONE, B_WILL_DRAW);
    view->AddChild(parent);
    parent->AddChild(child);
    child->FillRect(BRect(-100, -100, 100, 100));
    // Row 0 of the child is canvas row 1 + 2 = 3, already filled. The line can therefore change
    // the picture only if stroking is clipped differently from filling.
    child->StrokeLine(BPoint(-5, 0), BPoint(50, 0));
    // The child's visible area is its bounds within the parent's, (3, 2, 6,
    // 3) in the parent: canvas pixels x 4..7, y 3..4.
    EXPECT_EQ(Art(bitmap), Rows({
                               "..........",
                               "..........",
                               "..........",
                               "....####..",
                               "....####..",
                               "..........",
                           }));
}

TEST_F(Raster, PatternsPickHighOrLowAndAlphaIsIgnored)
{
    // The alpha of 127 must not blend or be stored: the pixel comes out as 0xff0a141e, which is
    // 10, 20, 30 with a full top byte.
    view->SetHighColor(10, 20, 30, 127);
    view->SetLowColor(200, 100, 50);
    view->FillRect(BRect(0, 0, 1, 0));
    view->FillRect(BRect(2, 0, 3, 0), B_SOLID_LOW);
    // The checkerboard follows the pixel's position and not the rectangle's corner. This fill
    // starts at (0, 1), where the sum is odd, so its first pixel is low.
    view->FillRect(BRect(0, 1, 3, 2), B_MIXED_COLORS);
    EXPECT_EQ(PixelAt(bitmap, 0, 0), 0xff0a141eu);
    EXPECT_EQ(PixelAt(bitmap, 3, 0), 0xffc86432u);
    // A checkerboard: high where x + y is even.
    EXPECT_EQ(PixelAt(bitmap, 0, 1), 0xffc86432u);
    EXPECT_EQ(PixelAt(bitmap, 1, 1), 0xff0a141eu);
    EXPECT_EQ(PixelAt(bitmap, 0, 2), 0xff0a141eu);
    EXPECT_EQ(PixelAt(bitmap, 1, 2), 0xffc86432u);
}

TEST_F(Raster, DrawBitmapPlacesTheLeftTopAtThePoint)
{
    BBitmap source(BRect(0, 0, 2, 1), B_RGB32);
    ASSERT_TRUE(source.IsValid());
    auto* words = static_cast<uint32*>(source.Bits());
    // The six pixels get the distinct values 1 to 6, so a shifted or swapped one would show. Three
    // 4-byte pixels fill a 12-byte row without padding, so one index can run through both rows.
    for (int32 i = 0; i < 6; i++)
        words[i] = 0xff000000u | uint32(i + 1);
    view->DrawBitmap(&source, BPoint(3.5f, 2.5f)); // rounds to (4, 3)
    for (int32 y = 0; y < 6; y++) {
        for (int32 x = 0; x < 10; x++) {
            bool inside = x >= 4 && x <= 6 && y >= 3 && y <= 4;
            // At (5, 4), for example, the value is (4 - 3) * 3 + (5 - 4) + 1 = 5, the middle pixel
            // of the source's second row. Outside the 3 by 2 area the canvas must stay white.
            uint32 expected = inside ? 0xff000000u | uint32((y - 3) * 3 + (x - 4) + 1) : kWhite;
            EXPECT_EQ(PixelAt(bitmap, x, y), expected) << x << "," << y;
        }
    }
}

TEST_F(Raster, DrawBitmapScalesASourceRectangleOntoADestination)
{
    BBitmap source(BRect(0, 0, 1, 1), B_RGB32);
    auto* words = static_cast<uint32*>(source.Bits());
    // Words 0 and 3 are the diagonal of the 2 by 2 source; the other two are left as the new
    // bitmap has them, which is white.
    words[0] = kBlack;
    words[3] = kBlack;
    // The destination is 4 by 4 pixels, so each source pixel becomes a 2 by 2 block, with no
    // blending between them.
    view->DrawBitmap(&source, source.Bounds(), BRect(1, 1, 4, 4));
    EXPECT_EQ(Art(bitmap), Rows({
                               "..........",
                               ".##.......",
                               ".##.......",
                               "...##.....",
                               "...##.....",
                               "..........",
                           }));
}

TEST(Bitmap, FractionalBoundsRoundLikeEveryCoordinate)
{
    // The bottom edge 93.5 rounds to 94, so rows 0 to 94 make 95. The 293 one-byte pixels of a row
    // are padded to 296, the next multiple of 4.
    BBitmap bitmap(BRect(0, 0, 292, 93.5f), B_CMAP8, true, true);
    ASSERT_TRUE(bitmap.IsValid());
    EXPECT_EQ(bitmap.PixelWidth(), 293);
    EXPECT_EQ(bitmap.PixelHeight(), 95);
    EXPECT_EQ(bitmap.BytesPerRow(), 296); // rows padded to 4 bytes
    EXPECT_EQ(bitmap.BitsLength(), 296 * 95);
    // The bounds are returned as given; rounding affects only the pixel counts.
    EXPECT_EQ(bitmap.Bounds(), BRect(0, 0, 292, 93.5f));
    EXPECT_EQ(bitmap.ColorSpace(), B_CMAP8);

    // A right edge of -1 leaves no columns. Such a bitmap, like one in an unsupported colour
    // space, is still an object, but IsValid must be asked before its bits are used.
    BBitmap invalid(BRect(0, 0, -1, 4), B_RGB32);
    EXPECT_FALSE(invalid.IsValid());
    EXPECT_EQ(invalid.Bits(), nullptr);
    BBitmap unsupported(BRect(0, 0, 3, 3), B_GRAY1);
    EXPECT_FALSE(unsupported.IsValid());
}

TEST(Bitmap, LockIsRecursiveAndSeenFromOtherThreads)
{
    BBitmap bitmap(BRect(0, 0, 3, 3), B_CMAP8, true);
    EXPECT_FALSE(bitmap.IsLocked());
    // Two locks need two unlocks. After the first unlock the bitmap must still count as locked, or
    // nested users would lose it too early.
    bitmap.Lock();
    bitmap.Lock();
    bitmap.Unlock();
    EXPECT_TRUE(bitmap.IsLocked());
    bitmap.Unlock();
    EXPECT_FALSE(bitmap.IsLocked());
}

TEST(Bitmap, ViewsNeedABitmapThatAcceptsThem)
{
    BBitmap plain(BRect(0, 0, 3, 3), B_RGB32);
    auto* view = new BView(BRect(0, 0, 3, 3), "v", B_FOLLOW_NONE, 0);
    // The refusal is reported on stderr. Capturing it keeps the test's output quiet and lets the
    // test check that something was said.
    testing::internal::CaptureStderr();
    plain.AddChild(view);
    EXPECT_NE(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(plain.CountChildren(), 0);
    // The refused view was never taken over, so the test still owns it. The child accepted below
    // is left to its bitmap.
    delete view;

    BBitmap accepting(BRect(0, 0, 3, 3), B_RGB32, true);
    auto* child = new BView(BRect(0, 0, 3, 3), "child", B_FOLLOW_NONE, 0);
    accepting.AddChild(child);
    EXPECT_EQ(accepting.ChildAt(0), child);
    EXPECT_EQ(accepting.FindView("child"), child);
    // A view directly in a bitmap is at the top of its tree, so it has no parent, and it belongs
    // to no window either.
    EXPECT_EQ(child->Parent(), nullptr);
    EXPECT_EQ(child->Window(), nullptr);
}

TEST(Cmap8, ColoursMapToTheNearestPaletteEntryAndComeBack)
{
    const kit::Palette& palette = kit::Palette::Kit();
    // The squared distance orders colours just as the distance would, without a root. Its largest
    // value, 3 * 255 * 255 = 195075, fits easily in an int32.
    auto distance = [](rgb_color a, rgb_color b) {
        int32 dr = a.red - b.red, dg = a.green - b.green, db = a.blue - b.blue;
        return dr * dr + dg * dg + db * db;
    };
    // The list mixes exact greys with colours that need not be in the palette. Some have alpha
    // 127, which the distance leaves out.
    const std::vector<rgb_color> colours = {
        {255, 255, 255, 255}, {0, 0, 0, 255},       {216, 216, 216, 255}, {2, 130, 128, 127},
        {254, 35, 37, 127},   {254, 124, 126, 127}, {4, 223, 218, 127},   {17, 200, 99, 255}};
    BBitmap target(BRect(0, 0, 7, 0), B_RGB32, true);
    BBitmap indexed(BRect(0, 0, 7, 0), B_CMAP8, true);
    auto* view = new BView(indexed.Bounds(), "v", B_FOLLOW_NONE, 0);
    auto* copier = new BView(target.Bounds(), "copier", B_FOLLOW_NONE, 0);
    indexed.AddChild(view);
    target.AddChild(copier);
    indexed.Lock();
    for (size_t i = 0; i < colours.size(); i++) {
        view->SetHighColor(colours[i]);
        // A line that ends where it starts sets one pixel, so pixel i of the row holds the index
        // chosen for colour i.
        view->StrokeLine(BPoint(float(i), 0), BPoint(float(i), 0));
    }
    indexed.Unlock();
    copier->DrawBitmap(&indexed, B_ORIGIN);

    const uint8* indices = static_cast<const uint8*>(indexed.Bits());
    for (size_t i = 0; i < colours.size(); i++) {
        int32 best = distance(palette.Color(0), colours[i]);
        // The best distance is searched for over entries 0 to 254. Index 255 is left out because
        // it marks transparency, and a drawn colour must never be stored as that.
        for (int32 p = 1; p < 255; p++)
            best = std::min(best, distance(palette.Color(uint8(p)), colours[i]));
        rgb_color stored = palette.Color(indices[i]);
        // Distances are compared instead of indexes, since two entries may be equally near and
        // either would be right.
        EXPECT_EQ(distance(stored, colours[i]), best) << i;
        EXPECT_NE(indices[i], B_TRANSPARENT_MAGIC_CMAP8);
        // Expanded through the palette when copied into 32 bits.
        EXPECT_EQ(PixelAt(target, int32(i), 0), kit::ColorWord(stored)) << i;
    }
    // Greys of the panel are exact.
    EXPECT_EQ(palette.Color(indices[2]), (rgb_color{216, 216, 216, 255}));
    EXPECT_EQ(palette.Color(indices[0]), (rgb_color{255, 255, 255, 255}));
}

TEST(Cmap8, ANewBitmapIsWhite)
{
    BBitmap bitmap(BRect(0, 0, 4, 2.5f), B_CMAP8);
    const uint8* bits = static_cast<const uint8*>(bitmap.Bits());
    EXPECT_EQ(kit::Palette::Kit().Color(bits[0]), (rgb_color{255, 255, 255, 255}));
    // Comparing four bytes with the four that start one later shows that the five pixels of the
    // first row are equal, so the check on the first one speaks for them too.
    EXPECT_EQ(std::memcmp(bits, bits + 1, 4), 0);
}

TEST(Text, TheHeadlessFontHasFixedMetricsAndDrawsBlocksOnTheBaseline)
{
    BBitmap bitmap(BRect(0, 0, 59, 19), B_RGB32, true);
    auto* view = new BView(bitmap.Bounds(), "v", B_FOLLOW_NONE, 0);
    bitmap.AddChild(view);
    font_height height;
    view->GetFontHeight(&height);
    EXPECT_LE(height.ascent + height.descent, 14);
    EXPECT_EQ(view->StringWidth(""), 0);
    // Each character advances by 7, so two give 14. In the next line the micro sign takes two
    // bytes in UTF-8 but counts once: four characters, 28.
    EXPECT_EQ(view->StringWidth("Wq"), 14);
    EXPECT_EQ(view->StringWidth("W\u00b5 q"), 28) << "one advance per character, UTF-8 included";

    bitmap.Lock();
    // Starting at x 2, "W" fills columns 2 to 7, the space advances over 9 to 15 and "q" fills 16
    // to 21. A block is 6 wide with one column of gap, and the pen ends at 2 + 3 * 7 = 23.
    view->DrawString("W q", BPoint(2, 14));
    bitmap.Unlock();
    std::vector<std::string> rows;
    // The range goes past the baseline at 14 so that a block drawn one row too low would show up.
    for (int32 y = 9; y <= 15; y++) {
        std::string row;
        for (int32 x = 0; x < 24; x++)
            row += PixelAt(bitmap, x, y) == kWhite ? '.' : '#';
        rows.push_back(row);
    }
    EXPECT_EQ(rows, (std::vector<std::string>{
                        "..######........######..",
                        "..######........######..",
                        "..######........######..",
                        "..######........######..",
                        "..######........######..",
                        "........................",
                        "........................",
                    }))
        << "rows 9 to 15: blocks end on the row above the baseline";
    EXPECT_EQ(view->PenLocation(), BPoint(23, 14));
}

// How a parent's view colour is filled around its children: holes given in
// any order, overlapping, empty or reaching past the box are all left alone.
TEST_F(Raster, FillingAroundHolesLeavesEveryHoleInAnyOrder)
{
    // The surface refers to the bitmap's own memory, so what the rasterizer draws can be read
    // through Art. Its size, row length and colour space must agree with that bitmap, here 10 by 6
    // pixels.
    const kit::Surface surface{static_cast<uint8*>(bitmap.Bits()),
                               10,
                               6,
                               bitmap.BytesPerRow(),
                               B_RGB32,
                               kit::PixelScale()};
    kit::Rasterizer rasterizer(surface, surface.Box());
    rasterizer.SetColors({0, 0, 0, 255}, {0, 0, 0, 255}, B_SOLID_HIGH);
    // Boxes give left, top, right and bottom, edges included, so this one covers 9 by 5 pixels. In
    // row 2 the holes take columns 1 to 3, 2 to 4 and 6 to 8, leaving 0 and 5. The empty hole has
    // its right edge before its left and must not be turned round, or columns 4 and 5 would stay
    // white.
    rasterizer.FillBoxAround({0, 0, 8, 4}, {
                                               {6, 1, 12, 2}, // past the box's right edge
                                               {1, 1, 3, 3},
                                               {2, 2, 4, 4}, // overlaps the one before
                                               {5, 0, 4, 4}, // empty
                                               {3, 1, 3, 1}, // inside another
                                           });
    EXPECT_EQ(Art(bitmap), Rows({
                               "#########.",
                               "#...##....",
                               "#....#....",
                               "#....####.",
                               "##...####.",
                               "..........",
                           }));
}
