// Paint box: a control that shows its canvas. Handlers draw on the canvas at
// any time; the paint event asks the owner to draw the whole picture anew.
#pragma once

#include "Canvas.h"
#include "Controls.h"

class TPaintBox : public QWidget
{
  public:
    explicit TPaintBox(QWidget *Parent);

    int Left() const
    {
        return x();
    }
    int Top() const
    {
        return y();
    }
    int Width() const
    {
        return width();
    }
    int Height() const
    {
        return height();
    }

    TCanvas *Canvas = &OwnCanvas;
    TNotifyEvent OnPaint;
    TMouseEvent OnMouseDown;

  protected:
    void paintEvent(QPaintEvent *Event) override;
    void resizeEvent(QResizeEvent *Event) override;
    void mousePressEvent(QMouseEvent *Event) override;

  private:
    TCanvas OwnCanvas;
    bool Painting = false;
};
