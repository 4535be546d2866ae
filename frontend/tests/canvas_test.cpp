// The canvas: lines without their end point, rectangles without their right
// column and bottom row, dashes, and clipping of far-away coordinates.
#include "forms/Canvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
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
