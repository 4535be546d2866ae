// Group box on QGroupBox, painted by hand: an etched frame and its caption.
#include "GroupBox.h"

#include "Controls.h"

#include <QPainter>

static constexpr int CaptionLeft = 8; // where the gap for the caption starts
static constexpr int CaptionPad = 2;  // blank on each side of the caption

TGroupBox::TGroupBox(QWidget *Parent) : QGroupBox(Parent) {}

void TGroupBox::SetCaption(const QString &Caption)
{
    setTitle(Caption);
}

void TGroupBox::paintEvent(QPaintEvent *)
{
    QPainter Painter(this);
    const QFontMetrics Metrics = fontMetrics();
    const int Top = Metrics.height() / 2;
    // Etched: a shadow line with a highlight line below and right of it.
    const QRect Frame(0, Top, width() - 1, height() - Top - 1);
    Painter.setPen(clBtnHighlight);
    Painter.drawRect(Frame.translated(1, 1).adjusted(0, 0, -1, -1));
    Painter.setPen(clBtnShadow);
    Painter.drawRect(Frame.adjusted(0, 0, -1, -1));
    if (title().isEmpty())
        return;
    const int CaptionWidth = Metrics.horizontalAdvance(title());
    Painter.fillRect(CaptionLeft, 0, CaptionWidth + 2 * CaptionPad, Metrics.height(), clBtnFace);
    Painter.setPen(palette().color(QPalette::WindowText));
    Painter.drawText(CaptionLeft + CaptionPad, Metrics.ascent(), title());
}
