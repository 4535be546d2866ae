// Panel: a container with a raised outer and a lowered inner one-pixel bevel;
// its aligned children share the area inside the bevels.
#pragma once

#include "Controls.h"

class TPanel : public QWidget
{
  public:
    explicit TPanel(QWidget *Parent);

  protected:
    void paintEvent(QPaintEvent *Event) override;
    void resizeEvent(QResizeEvent *Event) override;
};
