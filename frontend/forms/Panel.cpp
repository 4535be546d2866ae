// Panel with its two bevels painted by hand.
#include "Panel.h"

#include <QPainter>

static constexpr int BevelWidth = 2; // outer and inner bevel, one pixel each

TPanel::TPanel(QWidget *Parent) : QWidget(Parent) {}

// A one-pixel box: Light on the top and left edges, Dark on the bottom and right.
static void Frame3D(QPainter &Painter, QRect R, const QColor &Light, const QColor &Dark)
{
    Painter.setPen(Light);
    Painter.drawLine(R.left(), R.top(), R.right(), R.top());
    Painter.drawLine(R.left(), R.top(), R.left(), R.bottom());
    Painter.setPen(Dark);
    Painter.drawLine(R.left(), R.bottom(), R.right(), R.bottom());
    Painter.drawLine(R.right(), R.top(), R.right(), R.bottom());
}

void TPanel::paintEvent(QPaintEvent *)
{
    QPainter Painter(this);
    Painter.fillRect(rect(), clBtnFace);
    Frame3D(Painter, rect(), clBtnHighlight, clBtnShadow);
    Frame3D(Painter, rect().adjusted(1, 1, -1, -1), clBtnShadow, clBtnHighlight);
}

void TPanel::resizeEvent(QResizeEvent *Event)
{
    AlignControls(this, rect().adjusted(BevelWidth, BevelWidth, -BevelWidth, -BevelWidth));
    QWidget::resizeEvent(Event);
}
