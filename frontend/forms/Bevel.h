// Bevel: a lowered one-pixel box; two pixels high it is a sunken separator line.
#pragma once

#include <QWidget>

class TBevel : public QWidget
{
  public:
    explicit TBevel(QWidget *Parent);

  protected:
    void paintEvent(QPaintEvent *Event) override;
};
