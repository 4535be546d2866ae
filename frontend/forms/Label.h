// Label of fixed size: the caption starts at the top left and a longer one is
// cut off at the right edge.
#pragma once

#include <QLabel>

class TLabel : public QLabel
{
  public:
    explicit TLabel(QWidget *Parent);
    void SetCaption(const QString &Caption);
    QString Caption() const;
};
