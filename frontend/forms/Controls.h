// Event types and child alignment shared by every component of the form layer.
// Leans on Qt Widgets only; the units see handlers with the form library's
// signatures (Sender, button, shift state, pixel position, key code).
#pragma once

#include <QColor>
#include <QRect>
#include <QWidget>

#include <cstdint>
#include <functional>

using TObject = QObject;
// The owner of a component, the text of captions (built from plain text as
// well) and a colour.
using TComponent = QWidget;
using String = QString;
using TColor = QColor;

enum TMouseButton { mbLeft, mbRight, mbMiddle };

// Bits of a shift state.
enum : unsigned { ssShift = 1, ssAlt = 2, ssCtrl = 4 };
using TShiftState = unsigned;

using TNotifyEvent = std::function<void(TObject *Sender)>;
using TMouseEvent =
    std::function<void(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TKeyEvent = std::function<void(TObject *Sender, uint16_t &Key, TShiftState Shift)>;

enum class TAlign { alNone, alRight, alClient };

// The system's button face colour and the two bevel colours.
inline const TColor clBtnFace(240, 240, 240);
inline const TColor clBtnHighlight(255, 255, 255);
inline const TColor clBtnShadow(160, 160, 160);
// The colours of the standard palette that the units draw with.
inline const TColor clBlack(0, 0, 0);
inline const TColor clWhite(255, 255, 255);
inline const TColor clRed(255, 0, 0);
inline const TColor clGreen(0, 128, 0);

// The mouse pointer over a control.
enum TCursor { crCross };

TShiftState ShiftStateOf(Qt::KeyboardModifiers Modifiers);
TMouseButton MouseButtonOf(Qt::MouseButton Button);

void SetAlign(QWidget *Control, TAlign Align);

// Position and size inside the parent (a form's on the screen, frame left out).
void SetBounds(QWidget *Control, int Left, int Top, int Width, int Height);
void SetEnabled(QWidget *Control, bool Enabled);
void SetCursor(QWidget *Control, TCursor Cursor);

// The font Name of character height -Height pixels (a negative Height, as
// the form library gives it). The names of the form library's fonts are
// mapped onto installed fonts of the same metrics (see Application.cpp).
void SetFont(QWidget *Control, const QString &Name, int Height);

// Places the aligned children of Parent inside Client: right-aligned ones
// first, from the right edge inwards, then the one that fills the rest.
void AlignControls(QWidget *Parent, QRect Client);
