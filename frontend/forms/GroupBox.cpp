// Group box on QGroupBox.
#include "GroupBox.h"

TGroupBox::TGroupBox(QWidget *Parent) : QGroupBox(Parent) {}

void TGroupBox::SetCaption(const QString &Caption)
{
    setTitle(Caption);
}
