// Canvas on a QImage with a line rasterizer of our own, so that end points,
// dashes and clipping of far-away coordinates are exact.
#include "Canvas.h"

#include "SideBySide.h"

#include <algorithm>
#include <cstdint>
#include <system_error>
#include <utility>

static constexpr int DashOn = 18, DashPeriod = 24; // a dashed pen: 18 pixels on, 6 off

static constexpr qint64 ThreadedBytes = 1 << 20; // smaller bitmaps are made at once

static QImage WhiteBitmap(QSize Size)
{
    QImage Bitmap(Size, QImage::Format_RGB32);
    Bitmap.fill(Qt::white);
    return Bitmap;
}

void TCanvas::SetSize(QSize Size)
{
    if (qint64(Size.width()) * Size.height() * 4 >= ThreadedBytes) {
        try {
            NewBitmap = std::async(std::launch::async, WhiteBitmap, Size);
            return;
        } catch (const std::system_error &) { // no thread to be had: made here
        }
    }
    NewBitmap = {};
    Bitmap = WhiteBitmap(Size);
}

void TCanvas::TakeBitmap() const
{
    if (NewBitmap.valid())
        Bitmap = NewBitmap.get();
}

void TCanvas::Changed()
{
    if (OnChange)
        OnChange();
}

void TCanvas::Fill(int64_t Left, int64_t Top, int64_t Right, int64_t Bottom, QRgb Colour)
{
    TakeBitmap();
    Left = std::max<int64_t>(Left, 0);
    Top = std::max<int64_t>(Top, 0);
    Right = std::min<int64_t>(Right, Bitmap.width());
    Bottom = std::min<int64_t>(Bottom, Bitmap.height());
    for (int64_t Y = Top; Y < Bottom; ++Y) {
        auto *Row = reinterpret_cast<QRgb *>(Bitmap.scanLine(static_cast<int>(Y)));
        std::fill(Row + Left, Row + std::max(Left, Right), Colour);
    }
}

void TCanvas::FillRect(const TRect &Rect)
{
    Fill(Rect.Left, Rect.Top, Rect.Right, Rect.Bottom, Brush.Color.rgb());
    Changed();
}

void TCanvas::Rectangle(int X1, int Y1, int X2, int Y2)
{
    if (X2 <= X1 || Y2 <= Y1)
        return;
    Fill(X1, Y1, X2, Y2, Brush.Color.rgb());
    int64_t R = int64_t(X2) - 1, B = int64_t(Y2) - 1;
    Segment(X1, Y1, R, Y1, true);
    Segment(R, Y1, R, B, true);
    Segment(R, B, X1, B, true);
    Segment(X1, B, X1, Y1, true);
    Changed();
}

void TCanvas::MoveTo(int X, int Y)
{
    PenX = X;
    PenY = Y;
}

void TCanvas::LineTo(int X, int Y)
{
    Segment(PenX, PenY, X, Y, false);
    PenX = X;
    PenY = Y;
    Changed();
}

namespace
{
// A line stepped along its major axis: pixel k (k = 0 at the start) lies k
// steps along the major axis and round(k * Minor / Major) steps along the
// minor one. Computing it in closed form lets the walk start and stop at the
// image edges.
struct TSteps {
    bool XMajor;
    int64_t Major, Minor, StepMajor, StepMinor, Start, StartMinor;
    int64_t First, Last; // the steps that keep the major coordinate inside the image

    // Far ends make products beyond 64 bits; near ones, the usual case, need none.
    bool Near() const
    {
        return Major < (int64_t(1) << 30);
    }
    int64_t Offset(int64_t K) const
    {
        if (Major == 0)
            return 0;
        if (Near())
            return (2 * K * Minor + Major) / (2 * Major);
        return static_cast<int64_t>((__int128(2) * K * Minor + Major) / (__int128(2) * Major));
    }
    // The first step whose minor offset is J or more (J >= 1, Minor > 0).
    int64_t FirstStepAt(int64_t J) const
    {
        if (Near())
            return (Major * (2 * J - 1) + 2 * Minor - 1) / (2 * Minor);
        const __int128 Top = __int128(Major) * (2 * J - 1);
        return static_cast<int64_t>((Top + 2 * Minor - 1) / (__int128(2) * Minor));
    }
};
} // namespace

static TSteps StepsOf(int64_t X0, int64_t Y0, int64_t X1, int64_t Y1, bool WithEnd, int64_t Width,
                      int64_t Height)
{
    TSteps S;
    const int64_t DX = X1 - X0, DY = Y1 - Y0;
    const int64_t AX = DX < 0 ? -DX : DX, AY = DY < 0 ? -DY : DY;
    S.XMajor = AX >= AY;
    S.Major = S.XMajor ? AX : AY;
    S.Minor = S.XMajor ? AY : AX;
    S.StepMajor = (S.XMajor ? DX : DY) < 0 ? -1 : 1;
    S.StepMinor = (S.XMajor ? DY : DX) < 0 ? -1 : 1;
    S.Start = S.XMajor ? X0 : Y0;
    S.StartMinor = S.XMajor ? Y0 : X0;
    const int64_t Limit = S.XMajor ? Width : Height;
    S.First = 0;
    S.Last = WithEnd ? S.Major : S.Major - 1;
    if (S.StepMajor > 0) {
        S.First = std::max<int64_t>(S.First, -S.Start);
        S.Last = std::min<int64_t>(S.Last, Limit - 1 - S.Start);
    } else {
        S.First = std::max<int64_t>(S.First, S.Start - (Limit - 1));
        S.Last = std::min<int64_t>(S.Last, S.Start);
    }
    return S;
}

void TCanvas::Segment(int64_t X0, int64_t Y0, int64_t X1, int64_t Y1, bool WithEnd)
{
    TakeBitmap();
    const TSteps S = StepsOf(X0, Y0, X1, Y1, WithEnd, Bitmap.width(), Bitmap.height());
    const int64_t MinorLimit = S.XMajor ? Bitmap.height() : Bitmap.width();
    const QRgb Colour = Pen.Color.rgb();
    for (int64_t K = S.First; K <= S.Last; ++K) {
        if (Pen.Style == psDash && K % DashPeriod >= DashOn)
            continue;
        int64_t M = S.Start + K * S.StepMajor, N = S.StartMinor + S.Offset(K) * S.StepMinor;
        if (N < 0 || N >= MinorLimit)
            continue;
        int X = static_cast<int>(S.XMajor ? M : N), Y = static_cast<int>(S.XMajor ? N : M);
        reinterpret_cast<QRgb *>(Bitmap.scanLine(Y))[X] = Colour;
    }
}

void TPolyline::SetPoints(int64_t Count, TPointSource Source)
{
    Points = std::move(Source);
    this->Count = Count;
    TracedWidth = TracedHeight = -1;
    Runs.clear();
}

static constexpr int MaxThreads = 8;                  // more give little more
static constexpr int64_t TracedOnOneThread = 1 << 20; // points
static constexpr int ChunkPoints = 4096;              // asked of the source at a time

// Each segment lights, in each column it crosses, one unbroken run of rows
// (one pixel a column when it is x-major, a run of steps when y-major). The
// runs are marked in a bit image of the columns, a word for 64 rows, so that
// the picture costs a few words a segment whatever its length in pixels.
// Marks the segments From to To - 1 (segment I joins point I to point I + 1).
static void TraceSegments(const TPolyline::TPointSource &Points, uint64_t *Lit, int64_t Words,
                          int Width, int Height, int64_t From, int64_t To)
{
    auto Add = [&](int64_t Column, int64_t Top, int64_t Bottom) {
        uint64_t *C = Lit + Column * Words;
        const int64_t First = Top >> 6, Last = Bottom >> 6;
        const uint64_t Head = ~uint64_t(0) << (Top & 63),
                       Tail = ~uint64_t(0) >> (63 - (Bottom & 63));
        if (First == Last) {
            C[First] |= Head & Tail;
            return;
        }
        C[First] |= Head;
        for (int64_t W = First + 1; W < Last; ++W)
            C[W] = ~uint64_t(0);
        C[Last] |= Tail;
    };
    // the points of a chunk's segments, its first point the last one before
    int32_t PointsX[ChunkPoints + 1], PointsY[ChunkPoints + 1];
    for (int64_t Chunk = From; Chunk < To; Chunk += ChunkPoints) {
        const int Segments = int(std::min<int64_t>(ChunkPoints, To - Chunk));
        Points(Chunk, Segments + 1, PointsX, PointsY);
        for (int I = 0; I < Segments; ++I) {
            const TSteps S = StepsOf(PointsX[I], PointsY[I], PointsX[I + 1], PointsY[I + 1], false,
                                     Width, Height);
            if (S.First > S.Last)
                continue;
            if (S.XMajor) {
                for (int64_t K = S.First; K <= S.Last; ++K) {
                    const int64_t Row = S.StartMinor + S.Offset(K) * S.StepMinor;
                    if (Row >= 0 && Row < Height)
                        Add(S.Start + K * S.StepMajor, Row, Row);
                }
                continue;
            }
            // y-major: the steps of minor offset J form column StartMinor + J * StepMinor
            int64_t JFirst = S.Offset(S.First), JLast = S.Offset(S.Last);
            if (S.StepMinor > 0) {
                JFirst = std::max<int64_t>(JFirst, -S.StartMinor);
                JLast = std::min<int64_t>(JLast, Width - 1 - S.StartMinor);
            } else {
                JFirst = std::max<int64_t>(JFirst, S.StartMinor - (Width - 1));
                JLast = std::min<int64_t>(JLast, S.StartMinor);
            }
            for (int64_t J = JFirst; J <= JLast; ++J) {
                const int64_t KLow = J == 0 ? S.First : std::max(S.First, S.FirstStepAt(J));
                const int64_t KHigh =
                    J == S.Minor ? S.Last : std::min(S.Last, S.FirstStepAt(J + 1) - 1);
                if (KLow > KHigh)
                    continue;
                const int64_t A = S.Start + KLow * S.StepMajor, B = S.Start + KHigh * S.StepMajor;
                Add(S.StartMinor + J * S.StepMinor, std::min(A, B), std::max(A, B));
            }
        }
    }
}

// A long line is traced in parts side by side, each into a bit image of its
// own, and the images are then joined.
void TPolyline::Trace(int Width, int Height)
{
    const int64_t Words = (int64_t(Height) + 63) / 64; // of a column
    const int Parts = Count >= TracedOnOneThread ? MaxThreads : 1;
    std::vector<std::vector<uint64_t>> Images(Parts);
    SideBySide(Parts, MaxThreads, [&](int Part) {
        Images[Part].assign(size_t(Width) * size_t(Words), 0);
        if (Count > 1)
            TraceSegments(Points, Images[Part].data(), Words, Width, Height,
                          (Count - 1) * Part / Parts, (Count - 1) * (Part + 1) / Parts);
    });
    std::vector<uint64_t> &Lit = Images[0];
    for (int Part = 1; Part < Parts; ++Part)
        for (size_t W = 0; W < Lit.size(); ++W)
            Lit[W] |= Images[Part][W];
    Runs.clear();
    for (int64_t X = 0; X < Width; ++X) {
        const uint64_t *C = Lit.data() + X * Words;
        int64_t Top = -1;
        for (int64_t Y = 0; Y <= Height; ++Y) {
            const bool On = Y < Height && (C[Y >> 6] >> (Y & 63) & 1);
            if (On && Top < 0)
                Top = Y;
            else if (!On && Top >= 0) {
                Runs.push_back({int32_t(X), int32_t(Top), int32_t(Y)});
                Top = -1;
            }
        }
    }
    TracedWidth = Width;
    TracedHeight = Height;
}

void TCanvas::Polyline(TPolyline &Line)
{
    TakeBitmap();
    const int Width = Bitmap.width(), Height = Bitmap.height();
    if (Width > Line.TracedWidth || Height > Line.TracedHeight)
        Line.Trace(std::max(Width, Line.TracedWidth), std::max(Height, Line.TracedHeight));
    const QRgb Colour = Pen.Color.rgb();
    for (const TPolyline::TRun &Run : Line.Runs) {
        if (Run.X >= Width)
            continue;
        for (int Y = Run.Top; Y < std::min<int>(Run.Bottom, Height); ++Y)
            reinterpret_cast<QRgb *>(Bitmap.scanLine(Y))[Run.X] = Colour;
    }
    Changed();
}
