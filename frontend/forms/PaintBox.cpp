// Paint box on a plain QWidget that blits its canvas image.
#include "PaintBox.h"

#include "CallHandler.h"

#include <QMouseEvent>
#include <QPainter>

TPaintBox::TPaintBox(QWidget *Parent) : QWidget(Parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    OwnCanvas.SetSize(size());
    OwnCanvas.OnChange = [this] {
        if (!Painting) // the paint event shows the canvas itself
            update();
    };
}

void TPaintBox::resizeEvent(QResizeEvent *Event)
{
    OwnCanvas.SetSize(size());
    QWidget::resizeEvent(Event);
}

void TPaintBox::paintEvent(QPaintEvent *)
{
    if (OnPaint) {
        Painting = true;
        CallHandler([this] { OnPaint(this); });
        Painting = false;
    }
    QPainter Painter(this);
    Painter.drawImage(0, 0, OwnCanvas.Image());
}

void TPaintBox::mousePressEvent(QMouseEvent *Event)
{
    if (!OnMouseDown)
        return;
    QPoint P = Event->position().toPoint();
    CallHandler([&] {
        OnMouseDown(this, MouseButtonOf(Event->button()), ShiftStateOf(Event->modifiers()), P.x(),
                    P.y());
    });
}
