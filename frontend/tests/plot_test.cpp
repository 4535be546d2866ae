// The plot panel: scaling, the drawn picture, the pick, the key steps, the
// readout, and the choices for odd files and failed loads.
#include "support.h"

#include "forms/FloatFormat.h"

#include <QLocale>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace
{

const QRgb White = qRgb(255, 255, 255), Black = qRgb(0, 0, 0), Red = qRgb(255, 0, 0),
           Green = qRgb(0, 128, 0);

// The five sample points, each the start of a line so that each is drawn,
// closed back to the first.
const QByteArray SampleFile = "0,-1\n10,1\n5,0\n2.5,0.5\n7.3,-0.3\n0,-1\n";
const QPoint SamplePixels[] = {{22, 380}, {580, 22}, {301, 201}, {161, 111}, {429, 254}};

// Ten points on a rising line, one pixel row apart at least.
QByteArray TenPoints()
{
    QByteArray Out;
    for (int I = 0; I < 10; ++I)
        Out += QByteArray::number(I) + "," + QByteArray::number(I * I) + "\n";
    return Out;
}

// What one plain pass over every point picks for a click at (X, Y): the
// nearest pixel, the later point on ties, none beyond 1e11 pixels.
int OnePassNearest(int X, int Y)
{
    int Want = -1;
    double Best = 1e11;
    for (int I = 0; I < Curve.Count; ++I) {
        const double DX = double(int64_t(Curve.PixelX(I)) - X);
        const double DY = double(int64_t(Curve.PixelY(I)) - Y);
        const double D = std::sqrt(DX * DX + DY * DY);
        if (D <= Best) {
            Want = I;
            Best = D;
        }
    }
    return Want;
}

class PlotTest : public GraphTest
{
  protected:
    void SetUp() override
    {
        GraphTest::SetUp();
        ShowWithPaintBox(600, 400);
    }
    void ExpectPixel(const QImage &Image, int X, int Y, QRgb Want, const char *What)
    {
        QRgb Got = Image.pixel(X, Y) | 0xff000000;
        EXPECT_EQ(Got, Want) << What << ": pixel (" << X << ", " << Y << ") is "
                             << PixelText(Got).toStdString() << ", expected "
                             << PixelText(Want).toStdString();
    }
    void ExpectReadout(const char *X, const char *Y)
    {
        EXPECT_EQ(Form1->Label1->text().toStdString(), X);
        EXPECT_EQ(Form1->Label2->text().toStdString(), Y);
    }
    void ClickPoint(int Index)
    {
        Click(Curve.PixelX(Index), Curve.PixelY(Index));
    }
};

} // namespace

TEST(ValueToPixel, MapsTruncatesCentresAndSaturates)
{
    const double Inf = std::numeric_limits<double>::infinity();
    const struct {
        int P, Q;
        double A, B, V;
        int Want;
    } Cases[] = {
        // clang-format off
        {22, 580, 0, 10, 0, 22},
        {22, 580, 0, 10, 10, 580},
        {22, 580, 0, 10, 5, 301},
        {22, 580, 0, 10, 2.5, 161},
        {22, 580, 0, 10, 7.3, 429}, // 429.34: truncated
        {22, 380, 1, -1, -0.3, 254}, // 254.7: truncated, not rounded
        {22, 380, 1, -1, 1, 22},
        {22, 380, 1, -1, -1, 380},
        {22, 580, 3, 3, 3, 301}, // equal extremes: the middle
        {0, 1000, 0, 1e-300, 1, INT_MAX},
        {0, 1000, 0, 1e-300, -1, INT_MIN},
        {22, 580, 0, 10, 1e31, INT_MAX},
        {22, 580, 0, 10, -Inf, INT_MIN},
        {22, 580, 0, Inf, 5, 22}, // no usable scale: the start edge
        // clang-format on
    };
    for (const auto &C : Cases)
        EXPECT_EQ(TCurveData::ValueToPixel(C.P, C.Q, C.A, C.B, C.V), C.Want)
            << "V = " << C.V << " from [" << C.A << ", " << C.B << "] onto [" << C.P << ", " << C.Q
            << "]";
}

TEST_F(PlotTest, EmptyPlotIsWhiteWithTheBlackFrame)
{
    QImage Image = PaintBoxImage();
    ExpectPixel(Image, 22, 22, Black, "frame top left");
    ExpectPixel(Image, 579, 22, Black, "frame top right");
    ExpectPixel(Image, 22, 379, Black, "frame bottom left");
    ExpectPixel(Image, 579, 379, Black, "frame bottom right");
    ExpectPixel(Image, 580, 200, White, "right of the frame (exclusive edge)");
    ExpectPixel(Image, 300, 380, White, "below the frame (exclusive edge)");
    ExpectPixel(Image, 21, 200, White, "left margin");
    ExpectPixel(Image, 300, 200, White, "inside the frame");
    ExpectPixel(Image, 0, 0, White, "paint box corner");
    // Clicks and keys do nothing before a load.
    Click(300, 200);
    QTest::keyClick(Form1->Button1, Qt::Key_X);
    ExpectReadout("X = ", "Y = ");
    EXPECT_EQ(CursorPixelX, -1);
}

TEST_F(PlotTest, SamplePointsLandOnTheirPixelsInRed)
{
    LoadCurve(SampleFile);
    ASSERT_TRUE(CurveLoaded);
    ASSERT_EQ(Curve.Count, 6);
    EXPECT_STREQ(Curve.FileName, "curve.dat");
    EXPECT_EQ(QDir::currentPath(), Folder);
    QImage Image = PaintBoxImage();
    for (int I = 0; I < 5; ++I) {
        EXPECT_EQ(QPoint(Curve.PixelX(I), Curve.PixelY(I)), SamplePixels[I]) << "point " << I;
        ExpectPixel(Image, SamplePixels[I].x(), SamplePixels[I].y(), Red, "sample point");
    }
    ExpectPixel(Image, 22, 22, Black, "frame corner");
    ExpectPixel(Image, 300, 30, White, "off the curve");
}

TEST_F(PlotTest, CrossHairIsGreenDashedAndLeavesOutItsEnds)
{
    LoadCurve(SampleFile);
    Click(301, 201); // point 2, at (301, 201)
    ASSERT_EQ(CursorIndex, 2);
    QImage Image = PaintBoxImage();
    ExpectPixel(Image, 301, 380, Green, "vertical start at the bottom edge");
    ExpectPixel(Image, 301, 363, Green, "last pixel of the first dash");
    ExpectPixel(Image, 301, 362, White, "gap after the first dash");
    ExpectPixel(Image, 22, 201, Green, "horizontal start at the left edge");
    ExpectPixel(Image, 579, 201, Green, "horizontal, last pixel before the right edge");
    ExpectPixel(Image, 580, 201, White, "horizontal end point left out");
    ExpectReadout("X = 5.000E+0", "Y = 0.000E+0");
}

TEST_F(PlotTest, PickChoosesTheNearestPointLaterOnTies)
{
    // Points 0 and 2 share a pixel; 1 lies far right.
    LoadCurve("0,0\n10,10\n0,0\n");
    const struct {
        QPoint Click;
        Qt::MouseButton Button;
        int Want;
    } Cases[] = {
        {{30, 370}, Qt::LeftButton, 2}, // near the shared pixel: the later one
        {{570, 30}, Qt::LeftButton, 1},
        {{0, 0}, Qt::LeftButton, 2},      // outside the frame counts too
        {{300, 200}, Qt::RightButton, 2}, // other buttons change nothing
        {{570, 30}, Qt::MiddleButton, 2},
    };
    for (const auto &Case : Cases) {
        Click(Case.Click.x(), Case.Click.y(), Case.Button);
        EXPECT_EQ(CursorIndex, Case.Want)
            << "click at (" << Case.Click.x() << ", " << Case.Click.y() << ")";
        EXPECT_EQ(QPoint(CursorPixelX, CursorPixelY),
                  QPoint(Curve.PixelX(Case.Want), Curve.PixelY(Case.Want)));
    }
}

TEST_F(PlotTest, PickWithFarOffPixelsDoesNotOverflow)
{
    LoadCurve("0,0\n1,1\n");
    // a scale that puts (0, 0) at the least pixel and (1, 1) at the greatest
    Curve.ScaleX = Curve.ScaleY = TAxisScale(INT32_MIN, INT32_MAX, 0, 1);
    ASSERT_EQ(Curve.PixelX(0), INT32_MIN);
    ASSERT_EQ(Curve.PixelY(1), INT32_MAX);
    Click(10, 10); // squares near 2^63: a 32-bit sum would overflow
    EXPECT_EQ(CursorIndex, 1) << "the far upper corner is 21 pixels nearer";
}

// A curve long enough to be searched in parts, every point on the bottom
// rows but for clusters planted near chosen clicks: ties across each
// boundary of 2, 3, 7 and 8 parts, a part's last point the nearest, the
// nearest point in the first part and in the last. In any number of parts,
// and through the click, the point found is the one a single pass finds.
TEST_F(PlotTest, PickInPartsFindsWhatOnePassFinds)
{
    constexpr int N = (1 << 20) + 4321;
    std::vector<QPoint> Pixels(N);
    for (int I = 0; I < N; ++I)
        Pixels[I] = QPoint(I % 600, 390 + I % 7);
    struct TCluster {
        QPoint Click;
        int Planted; // the point it is made for a single pass to find
    };
    std::vector<TCluster> Clusters;
    auto Plant = [&](std::initializer_list<std::pair<int, QPoint>> Points, int Planted) {
        const int K = int(Clusters.size());
        const QPoint Click(30 + K % 12 * 45, 40 + K / 12 * 60);
        for (const auto &[Index, Offset] : Points) {
            EXPECT_GE(Pixels[Index].y(), 390) << "point " << Index << " planted twice";
            Pixels[Index] = Click + Offset;
        }
        Clusters.push_back({Click, Planted});
    };
    std::set<int> Boundaries; // the first point of a part
    for (int Parts : {2, 3, 7, 8})
        for (int P = 1; P < Parts; ++P)
            Boundaries.insert(int(int64_t(N) * P / Parts));
    for (int B : Boundaries) {
        // three at 5 pixels across it, one a little farther
        Plant({{B - 3, {3, 4}}, {B - 2, {-4, 3}}, {B, {0, -5}}, {B + 2, {5, 1}}}, B);
        Plant({{B - 4, {0, 2}}, {B - 1, {1, 0}}, {B + 1, {-2, 0}}}, B - 1); // a part's last point
    }
    Plant({{0, {1, 0}}, {N / 2 + 7, {0, 2}}, {N - 5, {-2, 0}}}, 0);     // the first point
    Plant({{1, {0, 0}}, {2, {0, 0}}, {N - 2, {0, 1}}}, 2);              // tied in the first part
    Plant({{3, {1, 1}}, {N / 3 + 11, {1, 1}}, {N - 3, {0, 1}}}, N - 3); // in the last part
    Plant({{5, {2, 0}}, {N - 4, {0, -2}}}, N - 4);                      // tied, first part and last
    Plant({{6, {0, 1}}, {N - 1, {0, 0}}}, N - 1);                       // the last point
    std::string File;
    File.reserve(size_t(N) * 9);
    for (const QPoint &P : Pixels)
        File += std::to_string(P.x()) + ',' + std::to_string(P.y()) + '\n';
    LoadCurve(QByteArray::fromStdString(File));
    ASSERT_EQ(Curve.Count, N);
    // values onto pixels one to one
    Curve.ScaleX = Curve.ScaleY = TAxisScale(0, 1000, 0, 1000);
    for (const TCluster &Cluster : Clusters) {
        const int X = Cluster.Click.x(), Y = Cluster.Click.y();
        const std::string Where = "click at (" + std::to_string(X) + ", " + std::to_string(Y) + ")";
        const int Want = OnePassNearest(X, Y);
        ASSERT_EQ(Want, Cluster.Planted) << Where << ": the fixture misses its point";
        for (int Parts : {1, 2, 3, 7, 8, 13, 0})
            EXPECT_EQ(Curve.NearestPoint(X, Y, Parts), Want)
                << Where << " in " << Parts << " parts (0: as many as pay)";
        Click(X, Y);
        EXPECT_EQ(CursorIndex, Want) << Where;
        EXPECT_EQ(QPoint(CursorPixelX, CursorPixelY), Pixels[Want]) << Where;
    }
}

// More parts than points: the parts left empty find nothing and count for nothing.
TEST_F(PlotTest, PickInMorePartsThanPoints)
{
    const struct {
        QByteArray File;
        QPoint Click;
    } Cases[] = {
        {"0,0\n10,10\n0,0\n", {30, 370}},
        {"0,0\n10,10\n0,0\n", {570, 30}},
        {"0,0\n10,10\n", {30, 370}},
        {"5,5\n", {0, 0}},
    };
    for (const auto &Case : Cases) {
        LoadCurve(Case.File);
        const int Want = OnePassNearest(Case.Click.x(), Case.Click.y());
        for (int Parts : {2, 3, 8, 64})
            EXPECT_EQ(Curve.NearestPoint(Case.Click.x(), Case.Click.y(), Parts), Want)
                << Case.File.toStdString() << " clicked at (" << Case.Click.x() << ", "
                << Case.Click.y() << ") in " << Parts << " parts";
    }
}

TEST_F(PlotTest, KeysStepTheCursorAndClampAtTheEnds)
{
    LoadCurve(TenPoints());
    QTest::keyClick(Form1->Button1, Qt::Key_X);
    EXPECT_EQ(CursorPixelX, -1) << "keys do nothing before the first click";
    const struct {
        int From;
        Qt::Key Key;
        bool Ctrl;
        int Want;
    } Cases[] = {
        // clang-format off
        {4, Qt::Key_X, false, 5},
        {8, Qt::Key_X, false, 9}, // onto the last point
        {9, Qt::Key_X, false, 9},
        {4, Qt::Key_Z, false, 3},
        {1, Qt::Key_Z, false, 0}, // onto the first point
        {0, Qt::Key_Z, false, 0},
        {2, Qt::Key_X, true,  7},
        {6, Qt::Key_X, true,  9},
        {4, Qt::Key_X, true,  9},
        {3, Qt::Key_Z, true,  0},
        {7, Qt::Key_Z, true,  2},
        {5, Qt::Key_A, false, 5},
        {5, Qt::Key_A, true,  5},
        // clang-format on
    };
    TButton *Buttons[] = {Form1->Button1, Form1->Button2, Form1->Button3, Form1->Button5};
    int Row = 0;
    for (const auto &Case : Cases) {
        TButton *Focused = Buttons[Row++ % 4]; // the keys work on every button
        ClickPoint(Case.From);
        ASSERT_EQ(CursorIndex, Case.From);
        QTest::keyClick(Focused, Case.Key, Case.Ctrl ? Qt::ControlModifier : Qt::NoModifier);
        EXPECT_EQ(CursorIndex, Case.Want)
            << "from " << Case.From << " key " << QKeySequence(Case.Key).toString().toStdString()
            << (Case.Ctrl ? " with Ctrl" : "");
        EXPECT_EQ(QPoint(CursorPixelX, CursorPixelY),
                  QPoint(Curve.PixelX(Case.Want), Curve.PixelY(Case.Want)));
        EXPECT_EQ(Form1->Label1->text(), "X = " + QString::number(Case.Want) + ".000E+0");
    }
    // Shift or Caps Lock give the same key code.
    ClickPoint(4);
    QTest::keyClick(Form1->Button3, Qt::Key_X, Qt::ShiftModifier);
    EXPECT_EQ(CursorIndex, 5);
}

// Every start near both ends with every step: the cursor stays on a point of
// the curve, at the step's distance or at the end it would pass, and the
// cross-hair and readout are that point's.
TEST_F(PlotTest, KeyStepsNearBothEndsStayOnTheCurve)
{
    LoadCurve(TenPoints());
    const int Last = Curve.Count - 1;
    const struct {
        Qt::Key Key;
        Qt::KeyboardModifiers Modifiers;
        int Step;
    } Keys[] = {
        {Qt::Key_X, Qt::NoModifier, 1},
        {Qt::Key_Z, Qt::NoModifier, -1},
        {Qt::Key_X, Qt::ControlModifier, 5},
        {Qt::Key_Z, Qt::ControlModifier, -5},
    };
    for (int From = 0; From <= Last; ++From)
        for (const auto &Key : Keys) {
            const std::string What = "from " + std::to_string(From) + " of " +
                                     std::to_string(Curve.Count) + " by " +
                                     std::to_string(Key.Step);
            ClickPoint(From);
            ASSERT_EQ(CursorIndex, From) << What;
            QTest::keyClick(Form1->Button2, Key.Key, Key.Modifiers);
            const int Want = std::clamp(From + Key.Step, 0, Last);
            ASSERT_EQ(CursorIndex, Want) << What;
            EXPECT_EQ(QPoint(CursorPixelX, CursorPixelY),
                      QPoint(Curve.PixelX(Want), Curve.PixelY(Want)))
                << What;
            const std::string WantY = "Y = " + FloatToStrExponent(Want * Want, 4, 0).toStdString();
            ExpectReadout(("X = " + std::to_string(Want) + ".000E+0").c_str(), WantY.c_str());
        }
}

TEST_F(PlotTest, ReadoutUsesTheLocaleSeparator)
{
    LoadCurve("1500,-0.25\n0,0\n");
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    ClickPoint(0);
    ExpectReadout("X = 1.500E+3", "Y = -2.500E-1");
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    ClickPoint(0);
    QLocale::setDefault(QLocale::c());
    ExpectReadout("X = 1,500E+3", "Y = -2,500E-1");
}

TEST_F(PlotTest, RepaintRedrawsFrameCurveAndCrossHair)
{
    LoadCurve(SampleFile);
    Click(301, 201);
    QImage Before = PaintBoxImage();
    // Wipe the canvas behind the handlers' back, as an uncovered window would show it.
    Form1->PaintBox1->Canvas->SetSize(Form1->PaintBox1->size());
    Form1->PaintBox1->Canvas->Brush.Color = Qt::blue;
    Form1->PaintBox1->Canvas->FillRect({0, 0, 600, 400});
    Form1->PaintBox1->repaint();
    QImage After = PaintBoxImage();
    ASSERT_EQ(Before.size(), After.size());
    for (int Y = 0; Y < After.height(); ++Y)
        for (int X = 0; X < After.width(); ++X)
            if (Before.pixel(X, Y) != After.pixel(X, Y)) {
                ADD_FAILURE() << "pixel (" << X << ", " << Y << ") was "
                              << PixelText(Before.pixel(X, Y)).toStdString() << ", is "
                              << PixelText(After.pixel(X, Y)).toStdString();
                return;
            }
}

TEST_F(PlotTest, FailedLoadKeepsCurveCursorAndReadout)
{
    LoadCurve(SampleFile);
    Click(301, 201);
    QImage Before = PaintBoxImage();
    {
        TBoxRecorder Recorder;
        LoadCurve("1,2\n3 4\n", "bad.dat");
        ASSERT_EQ(Recorder.Boxes.size(), 1u);
        EXPECT_EQ(Recorder.Boxes[0].Text, "Fisierul contine erori.");
    }
    EXPECT_EQ(PaintBoxImage(), Before);
    EXPECT_EQ(CursorIndex, 2);
    ExpectReadout("X = 5.000E+0", "Y = 0.000E+0");
    QTest::keyClick(Form1->Button3, Qt::Key_X);
    EXPECT_EQ(CursorIndex, 3) << "the old curve can still be read";
}

TEST_F(PlotTest, NewLoadClearsCursorAndReadout)
{
    LoadCurve(TenPoints());
    ClickPoint(9);
    LoadCurve("0,0\n1,1\n", "short.dat");
    EXPECT_EQ(CursorPixelX, -1);
    EXPECT_EQ(CursorPixelY, -1);
    ExpectReadout("X = ", "Y = ");
    QTest::keyClick(Form1->Button1, Qt::Key_Z);
    EXPECT_EQ(CursorPixelX, -1) << "keys wait for a new click";
}

TEST_F(PlotTest, ZeroPointsShowTheFrameAndIgnoreClicksAndKeys)
{
    LoadCurve("");
    EXPECT_TRUE(CurveLoaded);
    EXPECT_EQ(Curve.Count, 0);
    Click(300, 200);
    QTest::keyClick(Form1->Button1, Qt::Key_X);
    EXPECT_EQ(CursorPixelX, -1);
    ExpectReadout("X = ", "Y = ");
    QImage Image = PaintBoxImage();
    ExpectPixel(Image, 22, 22, Black, "frame");
    ExpectPixel(Image, 300, 200, White, "inside");
}

TEST_F(PlotTest, EqualExtremesAreCentredAndReadable)
{
    const struct {
        QByteArray File;
        std::vector<QPoint> Pixels;
    } Cases[] = {
        {"3,4\n", {{301, 201}}},
        {"0,7\n10,7\n", {{22, 201}, {580, 201}}},
        {"2,0\n2,1\n", {{301, 380}, {301, 22}}},
    };
    for (const auto &Case : Cases) {
        SCOPED_TRACE(Case.File.toStdString());
        LoadCurve(Case.File);
        ASSERT_EQ(Curve.Count, int(Case.Pixels.size()));
        for (int I = 0; I < Curve.Count; ++I)
            EXPECT_EQ(QPoint(Curve.PixelX(I), Curve.PixelY(I)), Case.Pixels[I]) << "point " << I;
        ClickPoint(0);
        EXPECT_EQ(CursorIndex, 0);
        EXPECT_TRUE(Form1->Label1->text().startsWith("X = "));
        EXPECT_NE(Form1->Label1->text(), "X = ");
    }
}

// A curve long enough to be scanned in parts side by side keeps the
// extremes one scan keeps: a tie between -0 and +0 goes to the later value,
// across the parts too, and the extremes at the two ends are found.
TEST_F(PlotTest, ExtremesOfALargeCurveAreThoseOfOneScan)
{
    const int N = 1 << 20;
    QByteArray File;
    File.reserve(N * 12);
    for (int I = 0; I < N; ++I) {
        // x: 1 .. N, its least a +0 early and a -0 late; y: below zero, its
        // greatest a -0 early and a +0 late, its least near the end
        const char *X = I == 3 ? "0" : I == N - 3 ? "-0" : nullptr;
        const char *Y = I == 10 ? "-0" : I == N - 10 ? "0" : I == N - 1 ? "-5" : nullptr;
        File += X ? QByteArray(X) : QByteArray::number(I + 1);
        File += ",";
        File += Y ? QByteArray(Y) : QByteArray::number(-1.0 - (I % 7) * 0.5);
        File += "\n";
    }
    LoadCurve(File);
    ASSERT_EQ(Curve.Count, N);
    EXPECT_EQ(XMin, 0.0);
    EXPECT_TRUE(std::signbit(XMin)) << "the later of the two zeros is the least x";
    EXPECT_EQ(XMax, double(N)) << "the last point's x";
    EXPECT_EQ(YMin, -5.0);
    EXPECT_EQ(YMax, 0.0);
    EXPECT_FALSE(std::signbit(YMax)) << "the later of the two zeros is the greatest y";
}

TEST_F(PlotTest, InfiniteValuesDrawWithoutOverflow)
{
    // No usable scale: every point lands on the frame's corner, the last one wins.
    LoadCurve("0,0\n5,1\n1e999,-1e999\n");
    ASSERT_EQ(Curve.Count, 3);
    Click(300, 200);
    EXPECT_EQ(CursorIndex, 2);
    EXPECT_EQ(Form1->Label1->text(), "X = INF");
    EXPECT_EQ(Form1->Label2->text(), "Y = -INF");
}
