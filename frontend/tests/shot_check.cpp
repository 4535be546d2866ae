// Checks a screenshot of Graph after loading the zigzag curve of
// graph_xvfb.sh on a screen of the given size: the black frame where the
// layout puts it, red at each point that starts a line and along each line,
// and no red outside the frame (but in the rectangle after --except); with a
// point index, also the green dashed cross-hair on that point.
//   shot_check --readout shot.png
// checks that the text of the y readout ends inside its label, clear of the
// label's right edge, where a cut text would reach.
//   shot_check --repainted before.png after.png x y width height
// checks that the plot was repainted in the rectangle that a window covered:
// there the picture after is the picture before, to the pixel.
#include <QImage>
#include <QRect>

#include <cstring>

#include <cmath>
#include <cstdio>
#include <cstdlib>

static int Failures = 0;

static bool IsRed(QRgb C)
{
    return qRed(C) > 200 && qGreen(C) < 60 && qBlue(C) < 60;
}

static bool IsGreen(QRgb C)
{
    return qRed(C) < 40 && qGreen(C) > 100 && qGreen(C) < 160 && qBlue(C) < 40;
}

static void Expect(bool Ok, const char *What, int X, int Y, QRgb Got)
{
    if (Ok)
        return;
    std::printf("%s: pixel (%d, %d) is (%d, %d, %d)\n", What, X, Y, qRed(Got), qGreen(Got),
                qBlue(Got));
    ++Failures;
}

static int Pixel(int P, int Q, double A, double B, double V)
{
    double K = (Q - P) / (B - A);
    return int(K * V + (Q - B * K));
}

static bool IsInk(QRgb C)
{
    return qRed(C) < 120 && qGreen(C) < 120 && qBlue(C) < 120;
}

// Label2 of the group box "Cursoare": at (11, 38), 88 x 13, in the group box
// at (3, 138) in the 108-pixel button panel at the right edge.
static int CheckReadout(const QImage &Shot, int W)
{
    const int X0 = W - 108 + 3 + 11, Y0 = 138 + 38, LW = 88, LH = 13;
    int Last = -1;
    for (int X = 0; X < LW; ++X)
        for (int Y = 0; Y < LH; ++Y)
            if (IsInk(Shot.pixel(X0 + X, Y0 + Y)))
                Last = X;
    std::printf("readout text ends at column %d of the label's %d\n", Last + 1, LW);
    // A text cut at the edge has ink in the last columns; an empty one none.
    return Last >= 60 && Last < LW - 3 ? 0 : 1;
}

static int CheckRepainted(const QImage &Before, const QImage &After, int X0, int Y0, int W, int H)
{
    int Differ = 0;
    for (int Y = Y0; Y < Y0 + H; ++Y)
        for (int X = X0; X < X0 + W; ++X)
            if (Before.pixel(X, Y) != After.pixel(X, Y))
                ++Differ;
    std::printf("%d pixels in (%d, %d), %d x %d differ from the plot before it was covered\n",
                Differ, X0, Y0, W, H);
    return Differ ? 1 : 0;
}

int main(int argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--readout") == 0) {
        QImage Shot(argv[2]);
        if (Shot.isNull())
            return std::printf("screenshot missing\n"), 1;
        return CheckReadout(Shot, Shot.width());
    }
    if (argc == 8 && std::strcmp(argv[1], "--repainted") == 0) {
        QImage Before(argv[2]), After(argv[3]);
        if (Before.isNull() || After.size() != Before.size())
            return std::printf("screenshots missing or of different sizes\n"), 1;
        return CheckRepainted(Before, After, std::atoi(argv[4]), std::atoi(argv[5]),
                              std::atoi(argv[6]), std::atoi(argv[7]));
    }
    // a window the window manager keeps partly on the screen, its icon red
    QRect Except;
    if (argc >= 6 && std::strcmp(argv[1], "--except") == 0) {
        Except =
            QRect(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]));
        argc -= 5;
        argv += 5;
    }
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr,
                     "usage: shot_check [--except x y width height] shot.png width height "
                     "[cursor_point]\n"
                     "       shot_check --readout shot.png\n"
                     "       shot_check --repainted before.png after.png x y width height\n");
        return 2;
    }
    QImage Shot(argv[1]);
    const int W = std::atoi(argv[2]), H = std::atoi(argv[3]);
    if (Shot.isNull() || Shot.width() != W || Shot.height() != H) {
        std::printf("screenshot missing or not %d x %d\n", W, H);
        return 1;
    }
    // The paint box sits at (2, 2) in the panel left of the 108-pixel button panel.
    const int OX = 2, OY = 2, PW = W - 108 - 4, PH = H - 4;
    const int Left = OX + 22, Top = OY + 22, Right = OX + PW - 20 - 1, Bottom = OY + PH - 20 - 1;
    const double XS[] = {0, 10, 20, 30, 40}, YS[] = {0, 1, 0, 1, 0};
    int PX[5], PY[5];
    for (int I = 0; I < 5; ++I) {
        PX[I] = OX + Pixel(22, PW - 20, 0, 40, XS[I]);
        PY[I] = OY + Pixel(22, PH - 20, 1, 0, YS[I]);
    }
    // One pixel of each frame edge, away from the curve.
    const int Edges[][2] = {
        {Left, (Top + Bottom) / 2}, {Right, (Top + Bottom) / 2}, {PX[1], Bottom}, {PX[2], Top}};
    for (const auto &E : Edges) {
        QRgb Got = Shot.pixel(E[0], E[1]);
        Expect(qRed(Got) < 40 && qGreen(Got) < 40 && qBlue(Got) < 40, "frame edge not black", E[0],
               E[1], Got);
    }
    const int Cursor = argc == 5 ? std::atoi(argv[4]) : -1;
    for (int I = 0; I < 4; ++I) {
        // The green cross-hair covers what lies on its row or column.
        bool Covered = Cursor >= 0 && (PX[I] == PX[Cursor] || PY[I] == PY[Cursor]);
        if (!Covered)
            Expect(IsRed(Shot.pixel(PX[I], PY[I])), "line start not red", PX[I], PY[I],
                   Shot.pixel(PX[I], PY[I]));
        int MX = (PX[I] + PX[I + 1]) / 2, MY = (PY[I] + PY[I + 1]) / 2;
        bool Found = false;
        for (int DY = -2; DY <= 2; ++DY)
            for (int DX = -2; DX <= 2; ++DX)
                Found = Found || IsRed(Shot.pixel(MX + DX, MY + DY));
        Expect(Found, "no red near the middle of a line", MX, MY, Shot.pixel(MX, MY));
    }
    if (Cursor >= 0) {
        // Both lines start with a dash of 18 pixels: upward from the bottom
        // edge, rightward from the left edge.
        const int K = Cursor;
        const int Foot = OY + PH - 20;
        for (int J = 0; J < 18; ++J) {
            Expect(IsGreen(Shot.pixel(PX[K], Foot - J)), "vertical cross-hair dash not green",
                   PX[K], Foot - J, Shot.pixel(PX[K], Foot - J));
            Expect(IsGreen(Shot.pixel(Left + J, PY[K])), "horizontal cross-hair dash not green",
                   Left + J, PY[K], Shot.pixel(Left + J, PY[K]));
        }
        Expect(!IsGreen(Shot.pixel(PX[K], Foot - 20)), "no gap after the first dash", PX[K],
               Foot - 20, Shot.pixel(PX[K], Foot - 20));
    }
    int Outside = 0, FirstX = 0, FirstY = 0;
    for (int Y = 0; Y < H; ++Y)
        for (int X = 0; X < W; ++X)
            if (IsRed(Shot.pixel(X, Y)) &&
                (X < Left || X > Right + 1 || Y < Top || Y > Bottom + 1) && !Except.contains(X, Y))
                if (Outside++ == 0)
                    FirstX = X, FirstY = Y;
    if (Outside) {
        std::printf("%d red pixels outside the frame, the first at (%d, %d)\n", Outside, FirstX,
                    FirstY);
        ++Failures;
    }
    if (!Failures)
        std::printf("screenshot matches: frame (%d, %d)-(%d, %d), curve inside\n", Left, Top, Right,
                    Bottom);
    return Failures ? 1 : 0;
}
