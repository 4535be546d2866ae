// Group box: a titled frame whose children are placed by hand.
#pragma once

#include <QGroupBox>

class TGroupBox : public QGroupBox
{
  public:
    explicit TGroupBox(QWidget *Parent);
    void SetCaption(const QString &Caption);
};
