// Unit Main: main window, results reader, scaling, drawing and the cross-hair.
// Leans on the form layer in forms/ and on decimal_prefix for number texts.
#include "Main.h"

#include "Fisier.h"
#include "decimal.h"
#include "forms/Application.h"
#include "forms/FileAccess.h"
#include "forms/FloatFormat.h"
#include "forms/MessageBox.h"
#include "forms/SideBySide.h"
#include "forms/Spawn.h"
#include "messages.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

TForm1 *Form1 = nullptr;
TCurveData Curve;

int32_t CursorPixelX, CursorPixelY;
int32_t CursorIndex;
double XMax, YMax, XMin, YMin;
bool CurveLoaded;

static constexpr int Margin = 20;
static constexpr double SearchStart = 1e11;
static constexpr int LineCapacity = 511;   // characters of one line
static constexpr int NumberCapacity = 255; // characters of the x or the y text
static const char NoFile[] = "-no-file-";
static constexpr int64_t MaxInputFileSize = 4 << 20;    // far above any simulation input
static constexpr int64_t MaxInputLineLength = 64 << 10; // as far above any line of one

static const char TextCannotOpen[] = "Fisierul specificat nu poate fi deschis.";
static const char TextReadError[] = "Eroare la citirea din fisier.";
static const char TextContentError[] = "Fisierul contine erori.";
static const char TextNoInput[] = "Nu ati specificat fisierul de simulat.";
// a failed start of the simulator, by the system's reason
static const char TextNoPath[] = "Calea catre fisier nu a fost gasita.";
static const char TextNoMemory[] = "Memorie insuficienta.";
static const char TextInvalid[] = "Argument invalid.";
static const char TextTooLong[] = "Prea multe argumente.";
static const char TextBadCommand[] =
    "Formatare eronata a comenzii.(rescrieti argumetul - INT MODE)";
static const char TextOutOfMemory[] = "Fisierul are prea multe puncte pentru memoria libera.";

// ---- results reader --------------------------------------------------------

static constexpr bool IsDataCharacter(int C)
{
    return (C >= '0' && C <= '9') || C == '.' || C == '+' || C == '-' || C == ',' || C == 'e';
}

namespace
{
// Values of one column as they come, on a memory block: a column of N
// values never needs room for more than them.
template <class T> class TColumn
{
  public:
    bool Push(T Value)
    {
        if (Size == Capacity && !Reserve(Capacity < 4096 ? 4096 : Capacity * 2))
            return false;
        Values[Size++] = Value;
        return true;
    }
    bool Reserve(size_t Wanted)
    {
        if (Wanted <= Capacity)
            return true;
        if (Wanted > SIZE_MAX / sizeof(T) || !Memory.Resize(Wanted * sizeof(T)))
            return false;
        Values = static_cast<T *>(Memory.Data());
        Capacity = Wanted;
        return true;
    }
    // Moves Other's values to Index on, where this column has room for them.
    void Take(TColumn &Other, size_t Index)
    {
        Other.Memory.MoveTo(Values + Index, Other.Size * sizeof(T));
        Other.Values = nullptr;
        Other.Size = Other.Capacity = 0;
    }
    size_t Count() const
    {
        return Size;
    }
    // Hands the values over to Target, which keeps them.
    T *MoveTo(TMemoryBlock &Target)
    {
        Target.Swap(Memory);
        T *Result = Values;
        Values = nullptr;
        Size = Capacity = 0;
        return Result;
    }

  private:
    TMemoryBlock Memory;
    T *Values = nullptr;
    size_t Size = 0, Capacity = 0;
};

// The lines of the file that start in [Begin, End) (End -1: up to the end
// of the file), read on their own. How the piece ends: at End, at the end
// of the file, at a Ctrl-Z (Ended: nothing after it counts), or at the
// first fault, whose box text is Failure.
struct TPiece {
    int64_t Begin = 0, End = -1;
    TColumn<double> X, Y;
    const char *Failure = nullptr;
    bool Ended = false;
    int64_t LineEnd = -1; // just past its last line read, or its Ctrl-Z; -1: none
};
} // namespace

// What each byte is to the reader, looked up once a byte.
enum TByteKind : unsigned char { bkData, bkComma, bkLineFeed, bkReturn, bkEnd, bkRefused };

static constexpr std::array<TByteKind, 256> ByteKinds = [] {
    std::array<TByteKind, 256> Kinds{};
    for (int C = 0; C < 256; ++C)
        Kinds[C] = C == ','               ? bkComma
                   : IsDataCharacter(C)   ? bkData
                   : C == '\n'            ? bkLineFeed
                   : C == '\r'            ? bkReturn
                   : C == 26 /* Ctrl-Z */ ? bkEnd
                                          : bkRefused;
    return Kinds;
}();

// The reader's rules for one line ended by a line feed, its first comma at
// Comma (-1: none); null, or the text of the box.
static const char *AddLine(TPiece &Piece, std::string_view Line, int Comma)
{
    // the record holds number texts of up to 255 characters
    if (Comma < 0 || Comma > NumberCapacity || Line.size() - Comma - 1 > NumberCapacity)
        return TextContentError;
    if (!Piece.X.Push(decimal_prefix(Line.substr(0, Comma))) ||
        !Piece.Y.Push(decimal_prefix(Line.substr(Comma + 1))))
        return TextOutOfMemory;
    return nullptr;
}

// Reads one piece by the reader's rules. A piece that does not start the
// file skips the rest of the line that began before it. It gives up early,
// its points unused, once a piece before it has ended the data (Stop), or
// when the line it skips is one whose reading ends the data.
static void ReadPiece(int Fd, TPiece &Piece, int Index, const std::atomic<int> &Stop)
{
    if (Piece.End >= 0 && Piece.Begin >= Piece.End)
        return; // more pieces than bytes
    char Line[LineCapacity];
    int Length = 0, Comma = -1;
    unsigned char Buffer[1 << 16];
    int64_t Offset = Piece.Begin > 0 ? Piece.Begin - 1 : 0;
    bool Skipping = Piece.Begin > 0;
    int Skipped = 0;
    for (;;) {
        if (Stop.load(std::memory_order_relaxed) < Index)
            return;
        int Got = FileReadAt(Fd, Buffer, sizeof Buffer, Offset);
        if (Got < 0) {
            Piece.Failure = TextReadError;
            return;
        }
        if (Got == 0)
            return; // an unterminated last line is dropped
        for (int K = 0; K < Got; ++K) {
            const TByteKind Kind = ByteKinds[Buffer[K]];
            if (Skipping) {
                if (Kind == bkLineFeed) {
                    Skipping = false;
                    if (Piece.End >= 0 && Offset + K + 1 >= Piece.End)
                        return; // the piece lies within one line
                } else if (Kind != bkReturn && (Kind > bkLineFeed || ++Skipped > LineCapacity)) {
                    return; // the data ends in that line, or the line is refused
                }
                continue;
            }
            if (Length == 0) {
                // Most lines lie whole in the buffer, their only CR before the
                // line feed: read where they lie, by the same rules.
                int J = K, FirstComma = -1;
                for (; J < Got && ByteKinds[Buffer[J]] <= bkComma; ++J)
                    if (FirstComma < 0 && Buffer[J] == ',')
                        FirstComma = J - K;
                const int TextEnd = J;
                if (J < Got && ByteKinds[Buffer[J]] == bkReturn)
                    ++J;
                if (TextEnd > K && TextEnd - K <= LineCapacity && J < Got &&
                    ByteKinds[Buffer[J]] == bkLineFeed) {
                    const std::string_view Text(reinterpret_cast<const char *>(Buffer) + K,
                                                size_t(TextEnd - K));
                    if ((Piece.Failure = AddLine(Piece, Text, FirstComma)))
                        return;
                    Piece.LineEnd = Offset + J + 1;
                    if (Piece.End >= 0 && Offset + J + 1 >= Piece.End)
                        return; // the next line is the next piece's
                    K = J;
                    continue;
                }
            }
            switch (Kind) {
            case bkComma:
                if (Comma < 0)
                    Comma = Length;
                [[fallthrough]];
            case bkData:
                if (Length == LineCapacity) {
                    Piece.Failure = TextContentError;
                    return;
                }
                Line[Length++] = static_cast<char>(Buffer[K]);
                break;
            case bkLineFeed:
                if (Length > 0 &&
                    (Piece.Failure = AddLine(Piece, std::string_view(Line, Length), Comma)))
                    return;
                Length = 0;
                Comma = -1;
                Piece.LineEnd = Offset + K + 1;
                if (Piece.End >= 0 && Offset + K + 1 >= Piece.End)
                    return; // the next line is the next piece's
                break;
            case bkReturn:
                break;
            case bkEnd: // Ctrl-Z ends the data; the line it cuts is dropped
                Piece.Ended = true;
                Piece.LineEnd = Offset + K + 1;
                return;
            case bkRefused:
                Piece.Failure = TextContentError;
                return;
            }
        }
        Offset += Got;
    }
}

static constexpr int MaxPieces = 8;            // more threads give little more
static constexpr int64_t PieceBytes = 4 << 20; // a smaller piece is not worth a thread

// Reads the pieces side by side; a piece that ends the data or fails stops
// the pieces after it.
static void ReadPieces(int Fd, std::vector<TPiece> &Pieces)
{
    std::atomic<int> Stop{static_cast<int>(Pieces.size())};
    SideBySide(static_cast<int>(Pieces.size()), MaxPieces, [&](int I) {
        ReadPiece(Fd, Pieces[I], I, Stop);
        if (Pieces[I].Failure || Pieces[I].Ended) {
            int Seen = Stop.load();
            while (I < Seen && !Stop.compare_exchange_weak(Seen, I)) {
            }
        }
    });
}

const char *TCurveData::LoadPoints(const char *Name, int Pieces, const TCurveData *Before)
{
    int Error;
    int Fd = FileOpenRead(Name, NoSizeLimit, Error);
    if (Fd < 0)
        return TextCannotOpen;
    const int64_t Size = std::max<int64_t>(FileSize(Fd), 0);
    // Grown by appending: the lines up to where Before's read stopped read
    // as they did then, and the reading goes on from there, or nothing
    // counts when a Ctrl-Z ended the data.
    const bool Grown = Before && FileOnlyGrew(Fd, Before->Ends);
    const int64_t Start = Grown ? Before->Ends.End : 0;
    if (Grown && Before->DataEnded) {
        FileClose(Fd);
        TCurveData Read;
        Read.Ends = Before->Ends;
        Read.DataEnded = Read.Appended = true;
        SwapPoints(Read);
        return nullptr;
    }
    if (Pieces <= 0) {
        const int64_t Worth = (Size - Start) / PieceBytes;
        Pieces = static_cast<int>(std::clamp<int64_t>(
            Worth, 1, std::min<int64_t>(MaxPieces, std::thread::hardware_concurrency())));
    }
    // Equal parts of the size; the last reads on to wherever the file ends.
    std::vector<TPiece> Parts(Pieces);
    for (int I = 0; I < Pieces; ++I) {
        Parts[I].Begin = Start + (Size - Start) * I / Pieces;
        Parts[I].End = I + 1 < Pieces ? Start + (Size - Start) * (I + 1) / Pieces : -1;
    }
    ReadPieces(Fd, Parts);
    // The pieces in file order, up to the first that failed or ended the data.
    int Used = 0;
    size_t N = 0;
    int64_t End = Start;
    std::vector<size_t> Starts;
    while (Used < Pieces) {
        const TPiece &Piece = Parts[Used++];
        if (Piece.Failure) {
            FileClose(Fd);
            return Piece.Failure;
        }
        Starts.push_back(N);
        N += Piece.X.Count();
        End = std::max(End, Piece.LineEnd);
        if (Piece.Ended)
            break;
    }
    TCurveData Read;
    FileKeepEnds(Fd, End, Read.Ends);
    FileClose(Fd);
    Read.DataEnded = Parts[Used - 1].Ended;
    Read.Appended = Grown;
    if (N + (Grown ? size_t(Before->Count) : 0) > size_t(INT32_MAX))
        return TextOutOfMemory;
    TPiece &All = Parts[0];
    if (!All.X.Reserve(N) || !All.Y.Reserve(N))
        return TextOutOfMemory;
    SideBySide(2 * (Used - 1), MaxPieces, [&](int I) {
        TPiece &Piece = Parts[1 + I / 2];
        if (I % 2)
            All.Y.Take(Piece.Y, Starts[1 + I / 2]);
        else
            All.X.Take(Piece.X, Starts[1 + I / 2]);
    });
    Read.X = All.X.MoveTo(Read.XMemory);
    Read.Y = All.Y.MoveTo(Read.YMemory);
    Read.Count = static_cast<int32_t>(N);
    SwapPoints(Read);
    return nullptr;
}

void TCurveData::SwapPoints(TCurveData &Other)
{
    std::swap(X, Other.X);
    std::swap(Y, Other.Y);
    std::swap(Count, Other.Count);
    std::swap(Ends, Other.Ends);
    std::swap(DataEnded, Other.DataEnded);
    std::swap(Appended, Other.Appended);
    XMemory.Swap(Other.XMemory);
    YMemory.Swap(Other.YMemory);
    // the pixels they traced go with the points, to be scaled anew
    Lines.SetPoints(0, nullptr);
    Other.Lines.SetPoints(0, nullptr);
}

bool TCurveData::AppendPoints(const TCurveData &Other)
{
    const size_t Total = size_t(Count) + size_t(Other.Count);
    // A column grown in place keeps its values; one that found no room
    // stays as it was, so the points stand as before whatever failed.
    const bool Room = XMemory.Resize(Total * sizeof *X) && YMemory.Resize(Total * sizeof *Y);
    X = static_cast<double *>(XMemory.Data());
    Y = static_cast<double *>(YMemory.Data());
    if (Room) {
        std::copy(Other.X, Other.X + Other.Count, X + Count);
        std::copy(Other.Y, Other.Y + Other.Count, Y + Count);
        Count = int32_t(Total);
        Ends = Other.Ends;
        DataEnded = Other.DataEnded;
    }
    Lines.SetPoints(0, nullptr); // the columns may have moved: traced anew once shown
    return Room;
}

int TCurveData::ReadPoints(const char *Name)
{
    if (const char *Failure = LoadPoints(Name)) {
        ErrorBox(Failure);
        return -1;
    }
    return 0;
}

double TCurveData::MaxOf(int Count, const double *Values, double Start)
{
    double Result = Start;
    for (int I = 0; I < Count; ++I)
        if (Values[I] >= Result)
            Result = Values[I];
    return Result;
}

double TCurveData::MinOf(int Count, const double *Values, double Start)
{
    double Result = Start;
    for (int I = 0; I < Count; ++I)
        if (Values[I] <= Result)
            Result = Values[I];
    return Result;
}

// ---- scaling and drawing ---------------------------------------------------

TAxisScale::TAxisScale(int32_t P, int32_t Q, double A, double B) : First(P)
{
    if (A == B) { // every value the same: put them in the middle
        Kind = asMiddle;
        O = (double(P) + double(Q)) / 2;
    } else if (std::isfinite(A) && std::isfinite(B) && std::isinf(B - A)) {
        // A range wider than the largest double: scaled by its halves, which
        // never overflow, so the points are drawn where they lie.
        Kind = asHalves;
        K = (double(Q) - double(P)) / (B / 2 - A / 2);
        O = Q - B / 2 * K;
    } else {
        Kind = asWhole;
        K = (double(Q) - double(P)) / (B - A);
        O = Q - B * K;
    }
}

int32_t TAxisScale::Pixel(double V) const
{
    const double R = Kind == asMiddle ? O : Kind == asHalves ? K * (V / 2) + O : K * V + O;
    // Far-off values stop at the ends of the pixel range instead of wrapping.
    if (std::isnan(R))
        return First;
    if (R >= 2147483647.0)
        return INT32_MAX;
    if (R <= -2147483648.0)
        return INT32_MIN;
    return static_cast<int32_t>(R); // truncated toward zero
}

int32_t TCurveData::ValueToPixel(int32_t P, int32_t Q, double A, double B, double V)
{
    return TAxisScale(P, Q, A, B).Pixel(V);
}

// White paint box, black frame.
static void DrawEmptyPlot(TPaintBox *PaintBox)
{
    TCanvas *Canvas = PaintBox->Canvas;
    Canvas->Pen.Style = psSolid;
    Canvas->Brush.Color = clWhite;
    Canvas->FillRect({0, 0, PaintBox->Width(), PaintBox->Height()});
    Canvas->Pen.Color = clBlack;
    Canvas->Rectangle(PaintBox->Left() + Margin, PaintBox->Top() + Margin,
                      PaintBox->Width() - Margin, PaintBox->Height() - Margin);
}

void TCurveData::DrawCurve(TPaintBox *PaintBox)
{
    DrawEmptyPlot(PaintBox);
    TCanvas *Canvas = PaintBox->Canvas;
    Canvas->Pen.Color = clRed;
    Canvas->Polyline(Lines); // a line from each point to the next
}

static void DrawCrossHair(TPaintBox *PaintBox, int CX, int CY)
{
    TCanvas *Canvas = PaintBox->Canvas;
    Canvas->Pen.Color = clGreen;
    Canvas->Pen.Style = psDash;
    Canvas->MoveTo(CX, PaintBox->Height() - Margin);
    Canvas->LineTo(CX, PaintBox->Top() + Margin);
    Canvas->MoveTo(PaintBox->Left() + Margin, CY);
    Canvas->LineTo(PaintBox->Width() - Margin, CY);
}

// ---- the nearest point -----------------------------------------------------

static constexpr int SearchThreads = 8;                 // more give little more
static constexpr int32_t SearchedOnOneThread = 1 << 18; // points: about a millisecond

namespace
{
// The nearest point found so far and its distance; Index -1: none yet.
struct TNearest {
    int32_t Index = -1;
    double Distance = SearchStart;
};
} // namespace

// Points From to To - 1 in file order, their pixels worked out as they come.
static TNearest NearestOf(const TCurveData &Points, int X, int Y, int32_t From, int32_t To)
{
    TNearest Best;
    for (int32_t I = From; I < To; ++I) {
        // 64-bit differences and a floating-point sum: far-off pixels cannot overflow.
        const double DX = double(int64_t(Points.PixelX(I)) - X);
        const double DY = double(int64_t(Points.PixelY(I)) - Y);
        const double D = std::sqrt(DX * DX + DY * DY);
        if (D <= Best.Distance) { // ties go to the later point
            Best.Index = I;
            Best.Distance = D;
        }
    }
    return Best;
}

// Each part keeps its own best; joined in file order by the same rule, a
// later part's best as near wins, so the outcome is that of one pass.
int32_t TCurveData::NearestPoint(int X, int Y, int Parts) const
{
    if (Parts <= 0)
        Parts = Count >= SearchedOnOneThread ? SearchThreads : 1;
    std::vector<TNearest> Bests(Parts);
    SideBySide(Parts, SearchThreads, [&](int Part) {
        Bests[Part] = NearestOf(*this, X, Y, int32_t(int64_t(Count) * Part / Parts),
                                int32_t(int64_t(Count) * (Part + 1) / Parts));
    });
    TNearest Best;
    for (const TNearest &Part : Bests)
        if (Part.Index >= 0 && Part.Distance <= Best.Distance)
            Best = Part;
    return Best.Index;
}

// ---- main window -----------------------------------------------------------

static bool SimulationRunning;  // while Button2Click waits for the simulator
static bool ResultChangedInRun; // the result on the plot was touched meanwhile

static void PlaceCursor(TForm1 *Form);
static void FollowResult(TForm1 *Form, bool AfterRun);

// Keeps the text after the last '/' of a full name, which must fit the record.
static void StoreBareName(char (&Target)[256], const String &FullName)
{
    std::string Bare = ExtractFileName(FullName);
    if (Bare.size() >= sizeof Target)
        throw std::runtime_error("Numele fisierului este prea lung: " + Bare);
    std::memcpy(Target, Bare.c_str(), Bare.size() + 1);
}

TForm1::TForm1(TComponent *Owner) : TForm(Owner)
{
    SetCaption("Velmora");
    SetBorderlessMaximized();
    SetBounds(this, 238, 233, 352, 200);

    const TKeyEvent KeyDown = [this](TObject *Sender, uint16_t &Key, TShiftState Shift) {
        Button1KeyDown(Sender, Key, Shift);
    };

    Panel1 = new TPanel(this);
    SetBounds(Panel1, 0, 0, 108, 200);
    SetAlign(Panel1, TAlign::alRight);

    Button1 = new TButton(Panel1);
    SetBounds(Button1, 4, 6, 100, 25);
    Button1->SetCaption("&Incarca Fisierul");
    Button1->SetHint("Incarca fisierul de simulat");
    Button1->OnClick = [this](TObject *Sender) { Button1Click(Sender); };

    Button2 = new TButton(Panel1);
    SetBounds(Button2, 4, 31, 100, 25);
    Button2->SetCaption("&Start Simulare");
    Button2->SetHint("Ruleaza simularea ");
    Button2->OnClick = [this](TObject *Sender) { Button2Click(Sender); };

    Button3 = new TButton(Panel1);
    SetBounds(Button3, 4, 56, 100, 25);
    Button3->SetCaption("&Desen Grafice");
    Button3->SetHint("Deseneaza graficele diversilor parametrii");
    Button3->OnClick = [this](TObject *Sender) { Button3Click(Sender); };

    Bevel1 = new TBevel(Panel1);
    SetBounds(Bevel1, 4, 93, 100, 2);

    Button5 = new TButton(Panel1);
    SetBounds(Button5, 4, 107, 100, 25);
    Button5->SetCaption("I&esire");
    Button5->SetHint("Terminarea programului");
    Button5->OnClick = [this](TObject *Sender) { Button5Click(Sender); };

    GroupBox2 = new TGroupBox(Panel1);
    SetBounds(GroupBox2, 3, 138, 104, 59);
    GroupBox2->SetCaption("Cursoare");

    Label1 = new TLabel(GroupBox2);
    SetBounds(Label1, 11, 18, 86, 13);
    Label1->SetCaption("X = ");

    Label2 = new TLabel(GroupBox2);
    SetBounds(Label2, 11, 38, 88, 13);
    Label2->SetCaption("Y = ");

    Memo1 = new TMemo(Panel1);
    SetBounds(Memo1, 6, 201, 96, 50);
    SetEnabled(Memo1, false);
    SetFont(Memo1, "Arial", -11);
    Memo1->SetLines({"Velmora Graph", "curbele unei", "simulari Ruvo"});

    Panel2 = new TPanel(this);
    SetAlign(Panel2, TAlign::alClient);

    PaintBox1 = new TPaintBox(Panel2);
    SetAlign(PaintBox1, TAlign::alClient);
    SetCursor(PaintBox1, crCross);
    PaintBox1->OnMouseDown = [this](TObject *Sender, TMouseButton Button, TShiftState Shift, int X,
                                    int Y) { PaintBox1MouseDown(Sender, Button, Shift, X, Y); };
    PaintBox1->OnPaint = [this](TObject *Sender) { PaintBox1Paint(Sender); };

    OpenDialog1 = new TOpenDialog(this);
    OpenDialog1->Title = "Incarca Fisierul";
    OpenDialog1->Filter = "fisiere DAT(*.DAT)|*.DAT";

    FileWatch1 = new TFileWatch(this);
    FileWatch1->OnChange = [this](TObject *Sender) { FileWatch1Change(Sender); };
    FileWatch2 = new TFileWatch(this);
    FileWatch2->OnChange = [this](TObject *Sender) { FileWatch2Change(Sender); };

    std::strcpy(InputFileName, NoFile);

    CursorPixelX = -1;
    CursorPixelY = -1;
    Button1->OnKeyDown = KeyDown;
    Button2->OnKeyDown = KeyDown;
    Button3->OnKeyDown = KeyDown;
    Button5->OnKeyDown = KeyDown;
}

void TForm1::Button1Click(TObject *)
{
    // only this command shows the viewer, so it has the close handler first
    Form2->OnClose = [this](TObject *Sender, TCloseAction &Action) { Form2Close(Sender, Action); };
    if (!OpenDialog1->Execute())
        return;
    StoreBareName(InputFileName, OpenDialog1->FileName);
    Form2->SetCaption(FileNameText(InputFileName));
    Form2->Memo1->LoadFromFile(InputFileName, MaxInputFileSize, MaxInputLineLength);
    Form2->Show();
    Form2->BringToFront();
    FileWatch1->Watch(OpenDialog1->FileName);
}

// Closing the viewer forgets the chosen input.
void TForm1::Form2Close(TObject *, TCloseAction &)
{
    std::strcpy(InputFileName, NoFile);
    FileWatch1->Stop();
}

// The viewer shows the input as it is now, by the plot's rule: a text caught
// while the file was written shows nothing and is read again once quiet, an
// emptied file counts once it stays empty. One that no longer reads keeps
// the text, and no box comes uninvited.
void TForm1::FileWatch1Change(TObject *)
{
    try {
        const String Text =
            TextOfFile(FileWatch1->FileName().c_str(), MaxInputFileSize, MaxInputLineLength);
        if (FileWatch1->Unchanged())
            Form2->Memo1->SetText(Text);
    } catch (const std::exception &E) {
        if (FileWatch1->Unchanged())
            std::fprintf(stderr, "Graph: %s\n", escaped(E.what()).c_str());
    }
}

void TForm1::Button2Click(TObject *)
{
    if (std::strcmp(InputFileName, NoFile) == 0) {
        ErrorBox(TextNoInput, this);
        return;
    }
    // The name goes as one argument, blanks and all; one that starts with a
    // dash goes with its folder, so that the simulator takes it for no option.
    char Program[] = "Ruvo.exe";
    std::string Input = InputFileName[0] == '-' ? std::string("./") + InputFileName : InputFileName;
    char *const Arguments[] = {Program, Input.data(), nullptr};
    ResultChangedInRun = false;
    SimulationRunning = true;
    int Error = SpawnWait("./Ruvo.exe", Arguments);
    SimulationRunning = false;
    if (Error == ECANCELED) { // the window was closed meanwhile: the run stopped, Graph ends
        Application->Terminate();
        return;
    }
    // A result the run rewrote is read at once, and its failure says why.
    if (FileWatch2->TakeChange() || ResultChangedInRun)
        FollowResult(this, true);
    const char *Text;
    switch (Error) {
    case 0:
        return;
    case ENOENT:
        Text = TextNoPath;
        break;
    case ENOMEM:
        Text = TextNoMemory;
        break;
    case EINVAL:
        Text = TextInvalid;
        break;
    case E2BIG:
        Text = TextTooLong;
        break;
    default: // ENOEXEC, a file without execute permission, any other failed start
        Text = TextBadCommand;
        break;
    }
    ErrorBox(Text, this);
}

static void ShowReadout(TForm1 *Form)
{
    Form->Label1->SetCaption("X = " + FloatToStrExponent(Curve.X[CursorIndex], 4, 0));
    Form->Label2->SetCaption("Y = " + FloatToStrExponent(Curve.Y[CursorIndex], 4, 0));
}

static constexpr int ScannedOnOneThread = 1 << 20; // fewer points are scanned sooner

// The extremes of the points from Kept on, the scans going on from those
// of the points before. A large curve's are found in parts side by side,
// each part's by the same scans, and the parts' extremes are then scanned in
// order: the values one scan of all would keep, equal ones and all.
static void ScanExtremes(int Kept)
{
    const int New = Curve.Count - Kept;
    const double *X = Curve.X + Kept, *Y = Curve.Y + Kept;
    const double Start[4] = {Kept > 0 ? XMin : 1e31, Kept > 0 ? XMax : -1e31,
                             Kept > 0 ? YMin : 1e31, Kept > 0 ? YMax : -1e31};
    const int Parts = New >= ScannedOnOneThread ? MaxPieces : 1;
    double Found[4][MaxPieces];
    SideBySide(Parts, MaxPieces, [&](int Part) {
        const int From = int(int64_t(New) * Part / Parts),
                  To = int(int64_t(New) * (Part + 1) / Parts);
        Found[0][Part] = TCurveData::MinOf(To - From, X + From, Start[0]);
        Found[1][Part] = TCurveData::MaxOf(To - From, X + From, Start[1]);
        Found[2][Part] = TCurveData::MinOf(To - From, Y + From, Start[2]);
        Found[3][Part] = TCurveData::MaxOf(To - From, Y + From, Start[3]);
    });
    XMin = TCurveData::MinOf(Parts, Found[0], Start[0]);
    XMax = TCurveData::MaxOf(Parts, Found[1], Start[1]);
    YMin = TCurveData::MinOf(Parts, Found[2], Start[2]);
    YMax = TCurveData::MaxOf(Parts, Found[3], Start[3]);
}

// Scales the points just read and draws them. The cursor stays on its point
// where the points still have one; otherwise, as after a load, there is none.
// Points before Kept were scanned for the extremes before: the scan goes on
// from what it found.
static void ShowCurve(TForm1 *Form, bool KeepCursor, int Kept = 0)
{
    TPaintBox *PaintBox1 = Form->PaintBox1;
    ScanExtremes(Kept);
    const int L = PaintBox1->Left(), T = PaintBox1->Top();
    const int W = PaintBox1->Width(), H = PaintBox1->Height();
    Curve.ScaleX = TAxisScale(L + Margin, W - Margin, XMin, XMax);
    Curve.ScaleY = TAxisScale(T + Margin, H - Margin, YMax, YMin);
    Curve.Lines.SetPoints(Curve.Count, [](int64_t First, int Count, int32_t *PX, int32_t *PY) {
        for (int I = 0; I < Count; ++I) {
            PX[I] = Curve.PixelX(int32_t(First + I));
            PY[I] = Curve.PixelY(int32_t(First + I));
        }
    });
    CurveLoaded = true;
    if (KeepCursor && CursorPixelX != -1 && CursorPixelY != -1 && CursorIndex < Curve.Count) {
        PlaceCursor(Form);
        return;
    }
    // The old cursor belongs to the old points.
    CursorPixelX = -1;
    CursorPixelY = -1;
    CursorIndex = 0;
    Form->Label1->SetCaption("X = ");
    Form->Label2->SetCaption("Y = ");
    Curve.DrawCurve(PaintBox1);
}

void TForm1::Button3Click(TObject *)
{
    if (!OpenDialog1->Execute())
        return;
    StoreBareName(Curve.FileName, OpenDialog1->FileName);
    if (Curve.ReadPoints(Curve.FileName) == -1)
        return;
    ShowCurve(this, false);
    FileWatch2->Watch(OpenDialog1->FileName);
}

// Reads the result on the plot again. One that no longer reads keeps the
// curve on screen: after a run started here the box of a load says why,
// otherwise a line on the standard error stream does.
static void FollowResult(TForm1 *Form, bool AfterRun)
{
    TCurveData Read;
    const char *Failure = Read.LoadPoints(Form->FileWatch2->FileName().c_str(), 0, &Curve);
    // a read caught while the file was written shows nothing; the file is read
    // again once quiet (after a run the simulator has put its results whole)
    if (!AfterRun && !Form->FileWatch2->Unchanged())
        return;
    const int Kept = Curve.Count;
    if (!Failure && Read.Appended && !Curve.AppendPoints(Read))
        Failure = TextOutOfMemory;
    if (Failure) {
        if (AfterRun)
            ErrorBox(Failure);
        else
            std::fprintf(stderr, "Graph: %s: %s\n", escaped(Form->FileWatch2->FileName()).c_str(),
                         Failure);
        return;
    }
    if (Read.Appended) {
        ShowCurve(Form, true, Kept);
        return;
    }
    Curve.SwapPoints(Read);
    ShowCurve(Form, true);
}

void TForm1::FileWatch2Change(TObject *)
{
    if (SimulationRunning)
        ResultChangedInRun = true; // read once the run has ended
    else
        FollowResult(this, false);
}

void TForm1::Button5Click(TObject *)
{
    Application->Terminate();
}

// Puts the cross-hair on point CursorIndex and shows its values.
static void PlaceCursor(TForm1 *Form)
{
    const int CX = Curve.PixelX(CursorIndex), CY = Curve.PixelY(CursorIndex);
    Curve.DrawCurve(Form->PaintBox1);
    DrawCrossHair(Form->PaintBox1, CX, CY);
    ShowReadout(Form);
    CursorPixelX = CX;
    CursorPixelY = CY;
}

void TForm1::Button1KeyDown(TObject *, uint16_t &Key, TShiftState Shift)
{
    if (!CurveLoaded || CursorPixelX == -1 || CursorPixelY == -1)
        return;
    const bool Ctrl = Shift & ssCtrl;
    if (Key == 'X') {
        if (Ctrl)
            CursorIndex = CursorIndex + 5 < Curve.Count ? CursorIndex + 5 : Curve.Count - 1;
        else if (CursorIndex + 1 < Curve.Count)
            ++CursorIndex;
    } else if (Key == 'Z') {
        if (Ctrl)
            CursorIndex = CursorIndex - 5 >= 0 ? CursorIndex - 5 : 0;
        else if (CursorIndex - 1 >= 0)
            --CursorIndex;
    }
    PlaceCursor(this);
}

void TForm1::PaintBox1MouseDown(TObject *, TMouseButton Button, TShiftState, int X, int Y)
{
    if (Button != mbLeft || !CurveLoaded || Curve.Count == 0)
        return;
    const int32_t Nearest = Curve.NearestPoint(X, Y);
    if (Nearest >= 0)
        CursorIndex = Nearest;
    PlaceCursor(this);
}

void TForm1::PaintBox1Paint(TObject *)
{
    DrawEmptyPlot(PaintBox1);
    if (CurveLoaded)
        Curve.DrawCurve(PaintBox1);
    if (CursorPixelX != -1 && CursorPixelY != -1)
        DrawCrossHair(PaintBox1, CursorPixelX, CursorPixelY);
}
