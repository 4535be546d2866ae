// Unit Main: the main window TForm1 with its commands, the plot data record
// Curve with the results reader, and the plot and cursor state.
#pragma once

#include "forms/Bevel.h"
#include "forms/Button.h"
#include "forms/FileAccess.h"
#include "forms/FileWatch.h"
#include "forms/Form.h"
#include "forms/GroupBox.h"
#include "forms/Label.h"
#include "forms/Memo.h"
#include "forms/MemoryBlock.h"
#include "forms/OpenDialog.h"
#include "forms/PaintBox.h"
#include "forms/Panel.h"

#include <cstdint>

// Values A to B onto pixels P to Q, the pixel's value truncated toward
// zero; worked out once for all the values of an axis.
class TAxisScale
{
  public:
    TAxisScale() = default;
    TAxisScale(int32_t P, int32_t Q, double A, double B);
    int32_t Pixel(double V) const;

  private:
    enum { asMiddle, asHalves, asWhole } Kind = asMiddle;
    double K = 0, O = 0; // the pixel's value is K * V + O (V / 2 for asHalves)
    int32_t First = 0;   // P, where a value that maps to no number goes
};

// The points of one result file, every one the file holds, as far as memory
// goes: 16 bytes a point. Their pixels are worked out from them when needed.
struct TCurveData {
    char FileName[256] = {};
    double *X = nullptr; // Count values each, in file order
    double *Y = nullptr;
    int32_t Count = 0;
    TAxisScale ScaleX, ScaleY;     // set when the curve is shown
    TPolyline Lines;               // of the points' pixels, for DrawCurve
    TMemoryBlock XMemory, YMemory; // hold the two
    TFileEnds Ends;                // of the file read, up to the end of its last line read
    bool DataEnded = false;        // by a Ctrl-Z, at Ends.End: nothing after it counts
    bool Appended = false;         // the points read are those after Before's

    // 0 on success; -1 after an error box, with the points unchanged.
    int ReadPoints(const char *Name);
    // As ReadPoints, but the text of the box is returned instead of shown;
    // null on success. A large file is read in as many pieces side by side
    // as pay; Pieces other than 0 sets their number (1: one pass from the
    // start), the points read being the same. Given Before, a file that only
    // grew since Before was read from it, the bytes read then unchanged, is
    // read from where that read stopped: the points are those that follow
    // Before's (Appended), to be added to them by AppendPoints.
    const char *LoadPoints(const char *Name, int Pieces = 0, const TCurveData *Before = nullptr);
    int32_t PixelX(int32_t I) const
    {
        return ScaleX.Pixel(X[I]);
    }
    int32_t PixelY(int32_t I) const
    {
        return ScaleY.Pixel(Y[I]);
    }
    // The point whose pixel is nearest pixel (X, Y), the later one of points
    // as near, of those nearer than the search's start; -1: none. A long
    // curve is searched in as many parts side by side as pay; Parts other
    // than 0 sets their number (part P starts at point Count * P / Parts),
    // the point found being the same.
    int32_t NearestPoint(int X, int Y, int Parts = 0) const;
    // Trades the points and their count with Other's.
    void SwapPoints(TCurveData &Other);
    // Puts Other's points, read as those that follow, after these; false,
    // these unchanged, when memory has no room for them.
    bool AppendPoints(const TCurveData &Other);
    // The extremes of the values, the scan going on from Start (the
    // extremes of the values before).
    static double MaxOf(int Count, const double *Values, double Start = -1e31);
    static double MinOf(int Count, const double *Values, double Start = 1e31);
    static int32_t ValueToPixel(int32_t P, int32_t Q, double A, double B, double V);
    void DrawCurve(TPaintBox *PaintBox);
};

extern TCurveData Curve;

extern int32_t CursorPixelX, CursorPixelY; // -1 while no cursor is placed
extern int32_t CursorIndex;
extern double XMax, YMax, XMin, YMin;
extern bool CurveLoaded;

class TForm1 : public TForm
{
  public:
    TPanel *Panel1, *Panel2;
    TPaintBox *PaintBox1;
    TButton *Button1, *Button2, *Button3, *Button5;
    TOpenDialog *OpenDialog1;
    TFileWatch *FileWatch1; // the input in the viewer
    TFileWatch *FileWatch2; // the result on the plot
    TGroupBox *GroupBox2;
    TLabel *Label1, *Label2;
    TMemo *Memo1;
    TBevel *Bevel1;
    char InputFileName[256];

    explicit TForm1(TComponent *Owner);

    void Button1Click(TObject *Sender);
    void Button2Click(TObject *Sender);
    void Button3Click(TObject *Sender);
    void Button5Click(TObject *Sender);
    void Form2Close(TObject *Sender, TCloseAction &Action);
    void Button1KeyDown(TObject *Sender, uint16_t &Key, TShiftState Shift);
    void PaintBox1MouseDown(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void PaintBox1Paint(TObject *Sender);
    void FileWatch1Change(TObject *Sender);
    void FileWatch2Change(TObject *Sender);
};

extern TForm1 *Form1;
