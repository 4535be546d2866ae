// Group box: a titled frame whose children are placed by hand. The frame's
// top edge runs through the middle of the caption, which stands on a gap in
// it near the left, so that the children below the caption sit inside.
#pragma once

#include <QGroupBox>

class TGroupBox : public QGroupBox
{
  public:
    explicit TGroupBox(QWidget *Parent);
    void SetCaption(const QString &Caption);

  protected:
    void paintEvent(QPaintEvent *Event) override;
};
