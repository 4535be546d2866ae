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
inline const QColor clBtnFace(240, 240, 240);
inline const QColor clBtnHighlight(255, 255, 255);
inline const QColor clBtnShadow(160, 160, 160);

TShiftState ShiftStateOf(Qt::KeyboardModifiers Modifiers);
TMouseButton MouseButtonOf(Qt::MouseButton Button);

void SetAlign(QWidget *Control, TAlign Align);

// The font Name of character height -Height pixels (a negative Height, as
// the form library gives it). The names of the form library's fonts are
// mapped onto installed fonts of the same metrics (see Application.cpp).
void SetFont(QWidget *Control, const QString &Name, int Height);

// Places the aligned children of Parent inside Client: right-aligned ones
// first, from the right edge inwards, then the one that fills the rest.
void AlignControls(QWidget *Parent, QRect Client);
