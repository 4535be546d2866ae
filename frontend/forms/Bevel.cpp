// Lowered bevel box.
#include "Bevel.h"

#include "Controls.h"

#include <QPainter>

TBevel::TBevel(QWidget *Parent) : QWidget(Parent) {}

void TBevel::paintEvent(QPaintEvent *)
{
    QPainter Painter(this);
    QRect R = rect();
    Painter.setPen(clBtnHighlight);
    Painter.drawLine(R.left(), R.bottom(), R.right(), R.bottom());
    Painter.drawLine(R.right(), R.top(), R.right(), R.bottom());
    Painter.setPen(clBtnShadow);
    Painter.drawLine(R.left(), R.top(), R.right() - 1, R.top());
    Painter.drawLine(R.left(), R.top(), R.left(), R.bottom() - 1);
}
