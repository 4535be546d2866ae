// Canvas: an image that handlers draw on with a pen (colour, solid or dashed)
// and a brush. Lines are one pixel wide, without antialiasing, and leave out
// their end point; rectangles leave out their right column and bottom row.
// Coordinates may lie far outside the image: everything is clipped.
#pragma once

#include <QColor>
#include <QImage>

#include <cstdint>
#include <functional>
#include <future>
#include <vector>

enum TPenStyle { psSolid, psDash };

struct TPen {
    QColor Color = Qt::black;
    TPenStyle Style = psSolid;
};

struct TBrush {
    QColor Color = Qt::white;
};

// Right and Bottom are exclusive.
struct TRect {
    int Left, Top, Right, Bottom;
};

// A polyline through many points, as the pixels it lights: exactly those
// that LineTo from each point to the next would, found once and kept as
// runs down the image's columns until the points change. An image no larger
// than the one traced shows the same runs cut at its edges; a larger one
// is traced anew.
class TPolyline
{
  public:
    // Fills X[0..Count) and Y[0..Count) with the pixels of the points First
    // on; called from several threads at once for a long line.
    using TPointSource = std::function<void(int64_t First, int Count, int32_t *X, int32_t *Y)>;
    // The points are asked for, not copied, whenever the line is traced:
    // they stay as they are until the next SetPoints.
    void SetPoints(int64_t Count, TPointSource Source);

  private:
    friend class TCanvas;
    struct TRun {
        int32_t X, Top, Bottom; // Bottom exclusive
    };
    void Trace(int Width, int Height);

    TPointSource Points;
    int64_t Count = 0;
    int TracedWidth = -1, TracedHeight = -1;
    std::vector<TRun> Runs;
};

class TCanvas
{
  public:
    TPen Pen;
    TBrush Brush;

    void FillRect(const TRect &Rect);
    void Rectangle(int X1, int Y1, int X2, int Y2);
    void MoveTo(int X, int Y);
    void LineTo(int X, int Y);
    // In the pen's colour, solid; the pen stays where it was.
    void Polyline(TPolyline &Line);

    const QImage &Image() const
    {
        TakeBitmap();
        return Bitmap;
    }
    void SetSize(QSize Size);
    void SetSize(int Width, int Height)
    {
        SetSize(QSize(Width, Height));
    }

    std::function<void()> OnChange; // the owner shows the new picture

  private:
    void TakeBitmap() const;
    void Fill(int64_t Left, int64_t Top, int64_t Right, int64_t Bottom, QRgb Colour);
    void Segment(int64_t X0, int64_t Y0, int64_t X1, int64_t Y1, bool WithEnd);
    void Changed();

    // A large new bitmap is made white on a thread (a window-sized one costs
    // a page fault a page, milliseconds) while the window is being shown;
    // the first use takes it.
    mutable QImage Bitmap;
    mutable std::future<QImage> NewBitmap;
    int PenX = 0, PenY = 0;
};
