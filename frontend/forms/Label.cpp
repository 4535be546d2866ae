// Label on QLabel.
#include "Label.h"

TLabel::TLabel(QWidget *Parent) : QLabel(Parent)
{
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setTextFormat(Qt::PlainText);
}

void TLabel::SetCaption(const QString &Caption)
{
    setText(Caption);
}

QString TLabel::Caption() const
{
    return text();
}
