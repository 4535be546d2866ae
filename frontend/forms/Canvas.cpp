// Canvas on a QImage with a line rasterizer of our own, so that end points,
// dashes and clipping of far-away coordinates are exact.
#include "Canvas.h"

#include <algorithm>
#include <cstdint>
#include <system_error>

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

// Pixel k of the line (k = 0 at the start) lies k steps along the major axis
// and round(k * minor / major) steps along the minor one; computing it in
// closed form lets the walk start and stop at the image edges.
void TCanvas::Segment(int64_t X0, int64_t Y0, int64_t X1, int64_t Y1, bool WithEnd)
{
    TakeBitmap();
    const int64_t DX = X1 - X0, DY = Y1 - Y0;
    const bool XMajor = (DX < 0 ? -DX : DX) >= (DY < 0 ? -DY : DY);
    const int64_t Major = XMajor ? (DX < 0 ? -DX : DX) : (DY < 0 ? -DY : DY);
    const int64_t Minor = XMajor ? (DY < 0 ? -DY : DY) : (DX < 0 ? -DX : DX);
    const int64_t StepMajor = (XMajor ? DX : DY) < 0 ? -1 : 1;
    const int64_t StepMinor = (XMajor ? DY : DX) < 0 ? -1 : 1;
    const int64_t Start = XMajor ? X0 : Y0, StartMinor = XMajor ? Y0 : X0;
    const int64_t Limit = XMajor ? Bitmap.width() : Bitmap.height();
    const int64_t MinorLimit = XMajor ? Bitmap.height() : Bitmap.width();
    int64_t Last = WithEnd ? Major : Major - 1;
    if (Last < 0)
        return;
    // Steps k that keep the major coordinate inside [0, Limit).
    int64_t First = 0;
    if (StepMajor > 0) {
        First = std::max<int64_t>(First, -Start);
        Last = std::min<int64_t>(Last, Limit - 1 - Start);
    } else {
        First = std::max<int64_t>(First, Start - (Limit - 1));
        Last = std::min<int64_t>(Last, Start);
    }
    const QRgb Colour = Pen.Color.rgb();
    for (int64_t K = First; K <= Last; ++K) {
        if (Pen.Style == psDash && K % DashPeriod >= DashOn)
            continue;
        int64_t Offset = 0;
        if (Major > 0)
            Offset =
                static_cast<int64_t>((__int128(2) * K * Minor + Major) / (__int128(2) * Major));
        int64_t M = Start + K * StepMajor, N = StartMinor + Offset * StepMinor;
        if (N < 0 || N >= MinorLimit)
            continue;
        int X = static_cast<int>(XMajor ? M : N), Y = static_cast<int>(XMajor ? N : M);
        reinterpret_cast<QRgb *>(Bitmap.scanLine(Y))[X] = Colour;
    }
}
