// Shift states and child alignment of the form layer.
#include "Controls.h"

#include <QFont>

static const char *const AlignProperty = "formsAlign";

TShiftState ShiftStateOf(Qt::KeyboardModifiers Modifiers)
{
    TShiftState Shift = 0;
    if (Modifiers & Qt::ShiftModifier)
        Shift |= ssShift;
    if (Modifiers & Qt::AltModifier)
        Shift |= ssAlt;
    if (Modifiers & Qt::ControlModifier)
        Shift |= ssCtrl;
    return Shift;
}

TMouseButton MouseButtonOf(Qt::MouseButton Button)
{
    switch (Button) {
    case Qt::LeftButton:
        return mbLeft;
    case Qt::RightButton:
        return mbRight;
    default:
        return mbMiddle;
    }
}

void SetAlign(QWidget *Control, TAlign Align)
{
    Control->setProperty(AlignProperty, static_cast<int>(Align));
}

void SetBounds(QWidget *Control, int Left, int Top, int Width, int Height)
{
    Control->setGeometry(Left, Top, Width, Height);
}

void SetEnabled(QWidget *Control, bool Enabled)
{
    Control->setEnabled(Enabled);
}

void SetCursor(QWidget *Control, TCursor Cursor)
{
    switch (Cursor) {
    case crCross:
        Control->setCursor(Qt::CrossCursor);
        break;
    }
}

void SetFont(QWidget *Control, const QString &Name, int Height)
{
    QFont Font(Name);
    Font.setPixelSize(Height < 0 ? -Height : Height);
    Control->setFont(Font);
}

static TAlign AlignOf(const QObject *Child)
{
    QVariant Value = Child->property(AlignProperty);
    return Value.isValid() ? static_cast<TAlign>(Value.toInt()) : TAlign::alNone;
}

void AlignControls(QWidget *Parent, QRect Client)
{
    for (QObject *Child : Parent->children()) {
        if (Child->isWidgetType() && AlignOf(Child) == TAlign::alRight) {
            QWidget *W = static_cast<QWidget *>(Child);
            W->setGeometry(Client.right() + 1 - W->width(), Client.top(), W->width(),
                           Client.height());
            Client.setRight(Client.right() - W->width());
        }
    }
    for (QObject *Child : Parent->children())
        if (Child->isWidgetType() && AlignOf(Child) == TAlign::alClient)
            static_cast<QWidget *>(Child)->setGeometry(Client);
}
