// The canvas: lines without their end point, rectangles without their right
// column and bottom row, dashes, clipping of far-away coordinates, and the
// polyline of many points against drawing each of its segments.
#include "forms/Canvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace
{

const QRgb White = qRgb(255, 255, 255), Red = qRgb(255, 0, 0);

class CanvasTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        Canvas.SetSize(QSize(40, 30));
        Canvas.Pen.Color = QColor(Red);
    }
    // Every pixel of the image is White except exactly the listed ones, which are Red.
    void ExpectRedExactly(const std::vector<QPoint> &Expected)
    {
        const QImage &Image = Canvas.Image();
        for (int Y = 0; Y < Image.height(); ++Y)
            for (int X = 0; X < Image.width(); ++X) {
                bool Want =
                    std::find(Expected.begin(), Expected.end(), QPoint(X, Y)) != Expected.end();
                QRgb Got = Image.pixel(X, Y) | 0xff000000;
                EXPECT_EQ(Got, Want ? Red : White)
                    << "pixel (" << X << ", " << Y << ") should be " << (Want ? "red" : "white")
                    << ", is " << std::hex << Got;
            }
    }
    TCanvas Canvas;
};

} // namespace

TEST_F(CanvasTest, LineLeavesOutItsEndPoint)
{
    Canvas.MoveTo(2, 3);
    Canvas.LineTo(6, 3);
    ExpectRedExactly({{2, 3}, {3, 3}, {4, 3}, {5, 3}});
}

TEST_F(CanvasTest, LineOfNoLengthDrawsNothing)
{
    Canvas.MoveTo(5, 5);
    Canvas.LineTo(5, 5);
    ExpectRedExactly({});
}

TEST_F(CanvasTest, SlopedLinesStepOnePixelAlongTheMajorAxis)
{
    Canvas.MoveTo(0, 0);
    Canvas.LineTo(4, 2); // slope 1/2: rounds half up
    Canvas.MoveTo(10, 10);
    Canvas.LineTo(8, 14); // y-major, going left
    ExpectRedExactly({{0, 0}, {1, 1}, {2, 1}, {3, 2}, {10, 10}, {9, 11}, {9, 12}, {8, 13}});
}

TEST_F(CanvasTest, PolylineDrawsEachJointOnce)
{
    Canvas.MoveTo(1, 1);
    Canvas.LineTo(3, 1);
    Canvas.LineTo(3, 3);
    ExpectRedExactly({{1, 1}, {2, 1}, {3, 1}, {3, 2}});
}

TEST_F(CanvasTest, RectangleExcludesRightColumnAndBottomRow)
{
    Canvas.Brush.Color = QColor(White);
    Canvas.Rectangle(2, 2, 5, 5);
    ExpectRedExactly({{2, 2}, {3, 2}, {4, 2}, {2, 3}, {4, 3}, {2, 4}, {3, 4}, {4, 4}});
}

TEST_F(CanvasTest, FillRectExcludesRightAndBottom)
{
    Canvas.Brush.Color = QColor(Red);
    Canvas.FillRect({1, 1, 3, 2});
    ExpectRedExactly({{1, 1}, {2, 1}});
}

TEST_F(CanvasTest, DashedPenDraws18AndSkips6)
{
    Canvas.SetSize(QSize(60, 1));
    Canvas.Pen.Style = psDash;
    Canvas.MoveTo(0, 0);
    Canvas.LineTo(60, 0);
    std::string Got;
    for (int X = 0; X < 60; ++X)
        Got += (Canvas.Image().pixel(X, 0) | 0xff000000) == Red ? '#' : '.';
    EXPECT_EQ(Got, std::string(18, '#') + std::string(6, '.') + std::string(18, '#') +
                       std::string(6, '.') + std::string(12, '#'));
}

TEST_F(CanvasTest, FarAwayEndsAreClippedNotOverflowed)
{
    // A horizontal line across the image from far left to far right, and a
    // vertical one from far below to far above.
    Canvas.MoveTo(INT_MIN, 7);
    Canvas.LineTo(INT_MAX, 7);
    Canvas.MoveTo(20, INT_MAX);
    Canvas.LineTo(20, INT_MIN);
    std::vector<QPoint> Expected;
    for (int X = 0; X < 40; ++X)
        Expected.push_back({X, 7});
    for (int Y = 0; Y < 30; ++Y)
        if (Y != 7)
            Expected.push_back({20, Y});
    ExpectRedExactly(Expected);
}

TEST_F(CanvasTest, FarAwaySlopedLineMatchesItsNearPart)
{
    // The diagonal from (-1e9, -1e9) passes (0, 0) .. (29, 29) like the near one.
    Canvas.MoveTo(-1000000000, -1000000000);
    Canvas.LineTo(1000000000, 1000000000);
    std::vector<QPoint> Expected;
    for (int I = 0; I < 30; ++I)
        Expected.push_back({I, I});
    ExpectRedExactly(Expected);
}

namespace
{

using TPoints = std::vector<QPoint>;

// A fixed pseudo-random sequence, the same on every run.
struct TNoise {
    uint64_t State = 88172645463325252ull;
    int64_t Next(int64_t Low, int64_t High) // in [Low, High]
    {
        State ^= State << 13, State ^= State >> 7, State ^= State << 17;
        return Low + int64_t(State % uint64_t(High - Low + 1));
    }
};

// Many points a column, a quiet line with one point far off it.
TPoints QuietLineWithOne(int Width, int Height, int Count, int Index, int OffRow)
{
    TNoise Noise;
    TPoints Out;
    for (int I = 0; I < Count; ++I)
        Out.push_back({int(int64_t(I) * Width / Count), int(Height / 2 + Noise.Next(-2, 2))});
    Out[Index].setY(OffRow);
    return Out;
}

// x runs forth and back across the image while y goes round a wave.
TPoints BackAndForth(int Width, int Height, int Count)
{
    TPoints Out;
    for (int I = 0; I < Count; ++I) {
        const int Phase = I % (2 * Width);
        Out.push_back({Phase < Width ? Phase : 2 * Width - 1 - Phase,
                       int(Height / 2 + (Height / 2 - 1) * std::sin(I * 0.001))});
    }
    return Out;
}

TPoints Scattered(int Count, int64_t Low, int64_t High)
{
    TNoise Noise;
    TPoints Out;
    for (int I = 0; I < Count; ++I)
        Out.push_back({int(Noise.Next(Low, High)), int(Noise.Next(Low, High))});
    return Out;
}

// Inside and a billion pixels away by turns, each pair of a new slope.
TPoints InAndFarOut(int Width, int Height, int Count)
{
    TNoise Noise;
    TPoints Out;
    for (int I = 0; I < Count; ++I)
        if (I % 2)
            Out.push_back({int(Noise.Next(-1000000000, 1000000000)),
                           int(Noise.Next(-1000000000, 1000000000))});
        else
            Out.push_back({int(Noise.Next(0, Width - 1)), int(Noise.Next(0, Height - 1))});
    return Out;
}

// Steep runs in a few columns, flat runs, repeats and the edges just inside
// and just outside.
TPoints ColumnsEdgesAndRepeats(int Width, int Height)
{
    TNoise Noise;
    TPoints Out;
    for (int I = 0; I < 3000; ++I) {
        const int X = int(Noise.Next(0, 3)) * (Width - 1) / 3 + int(Noise.Next(-1, 1));
        Out.push_back({X, int(Noise.Next(-5, Height + 5))});
        if (I % 7 == 0)
            Out.push_back(Out.back()); // a segment of no length
        if (I % 11 == 0)
            Out.push_back({int(Noise.Next(-3, Width + 3)), Out.back().y()});
    }
    return Out;
}

struct PolylineCase {
    const char *Name;
    int Width, Height;
    std::function<TPoints(int Width, int Height)> Points;
};

void PrintTo(const PolylineCase &Case, std::ostream *Out)
{
    *Out << Case.Name;
}

const PolylineCase PolylineCases[] = {
    {"SpikeAmongMillions", 600, 400,
     [](int W, int H) { return QuietLineWithOne(W, H, 2000000, 1234567, 3); }},
    {"DipAmongMillions", 600, 400,
     [](int W, int H) { return QuietLineWithOne(W, H, 2000000, 777777, H - 2); }},
    {"SpikeAtTheLastPoint", 600, 400,
     [](int W, int H) { return QuietLineWithOne(W, H, 100000, 99999, 0); }},
    {"XRunsBack", 1001, 37, [](int W, int H) { return BackAndForth(W, H, 300000); }},
    {"FarOutside", 300, 200, [](int, int) { return Scattered(20000, INT_MIN, INT_MAX); }},
    {"InAndFarOut", 300, 200, [](int W, int H) { return InAndFarOut(W, H, 20000); }},
    {"ColumnsEdgesAndRepeats", 97, 61, [](int W, int H) { return ColumnsEdgesAndRepeats(W, H); }},
};

class PolylineTest : public testing::TestWithParam<PolylineCase>
{
  protected:
    // Every segment drawn by LineTo, the rule the polyline must keep.
    static QImage SegmentBySegment(const TPoints &Points, int Width, int Height)
    {
        TCanvas Reference;
        Reference.SetSize(Width, Height);
        Reference.Pen.Color = QColor(Red);
        for (size_t I = 0; I + 1 < Points.size(); ++I) {
            Reference.MoveTo(Points[I].x(), Points[I].y());
            Reference.LineTo(Points[I + 1].x(), Points[I + 1].y());
        }
        return Reference.Image();
    }
    static QImage AsPolyline(TPolyline &Line, int Width, int Height)
    {
        TCanvas Canvas;
        Canvas.SetSize(Width, Height);
        Canvas.Pen.Color = QColor(Red);
        Canvas.Polyline(Line);
        return Canvas.Image();
    }
    static void ExpectSame(const QImage &Got, const QImage &Want, const std::string &What)
    {
        ASSERT_EQ(Got.size(), Want.size()) << What;
        int Differ = 0;
        QPoint First;
        for (int Y = 0; Y < Want.height(); ++Y)
            for (int X = 0; X < Want.width(); ++X)
                if (Got.pixel(X, Y) != Want.pixel(X, Y) && Differ++ == 0)
                    First = {X, Y};
        EXPECT_EQ(Differ, 0) << What << ": " << Differ << " pixels differ, the first (" << First.x()
                             << ", " << First.y() << ") is " << std::hex << Got.pixel(First)
                             << " where every segment gives " << Want.pixel(First);
    }
};

} // namespace

// The points of a line, as the pixels in two rows.
static TPolyline::TPointSource Arrays(const std::vector<int32_t> &X, const std::vector<int32_t> &Y)
{
    return [&X, &Y](int64_t First, int Count, int32_t *PX, int32_t *PY) {
        std::copy(X.begin() + First, X.begin() + First + Count, PX);
        std::copy(Y.begin() + First, Y.begin() + First + Count, PY);
    };
}

TEST_P(PolylineTest, LightsExactlyWhatEverySegmentLights)
{
    const PolylineCase &Case = GetParam();
    const TPoints Points = Case.Points(Case.Width, Case.Height);
    std::vector<int32_t> X, Y;
    for (const QPoint &P : Points)
        X.push_back(P.x()), Y.push_back(P.y());
    TPolyline Line;
    Line.SetPoints(int64_t(X.size()), Arrays(X, Y));
    const QImage Want = SegmentBySegment(Points, Case.Width, Case.Height);
    ExpectSame(AsPolyline(Line, Case.Width, Case.Height), Want, "first drawing");
    // Drawn again from what was kept, and on smaller and larger images.
    ExpectSame(AsPolyline(Line, Case.Width, Case.Height), Want, "drawn again");
    for (QSize Size : {QSize(Case.Width / 2, Case.Height - 1), QSize(Case.Width + 13, Case.Height),
                       QSize(Case.Width / 3, Case.Height * 2)})
        ExpectSame(AsPolyline(Line, Size.width(), Size.height()),
                   SegmentBySegment(Points, Size.width(), Size.height()),
                   "on " + std::to_string(Size.width()) + " x " + std::to_string(Size.height()));
}

INSTANTIATE_TEST_SUITE_P(Shortcuts, PolylineTest, testing::ValuesIn(PolylineCases),
                         [](const auto &Info) { return std::string(Info.param.Name); });

TEST(Polyline, NewPointsAreTracedAnew)
{
    std::vector<int32_t> X = {1, 8}, Y = {1, 1};
    TPolyline Line;
    Line.SetPoints(2, Arrays(X, Y));
    TCanvas Canvas;
    Canvas.SetSize(10, 10);
    Canvas.Pen.Color = QColor(Red);
    Canvas.Polyline(Line);
    X = {1, 1}, Y = {1, 8};
    Line.SetPoints(2, Arrays(X, Y));
    Canvas.Brush.Color = QColor(White);
    Canvas.FillRect({0, 0, 10, 10});
    Canvas.Polyline(Line);
    EXPECT_EQ(Canvas.Image().pixel(1, 5) | 0xff000000, Red) << "the new vertical line";
    EXPECT_EQ(Canvas.Image().pixel(5, 1) | 0xff000000, White) << "the old horizontal line";
}
