// Error boxes and their test hook.
#include "MessageBox.h"

#include "Modal.h"

#include <QApplication>
#include <QMessageBox>

static TMessageBoxHook Hook;

void SetMessageBoxHook(TMessageBoxHook NewHook)
{
    Hook = std::move(NewHook);
}

void ShowMessageBox(QWidget *Owner, const QString &Caption, const QString &Text)
{
    QMessageBox Box(QMessageBox::Critical, Caption, Text, QMessageBox::Ok,
                    Owner ? Owner : ActiveWindow());
    if (Hook)
        Hook(Box);
    else
        RunModal(Box);
}

void ErrorBox(const char *Text, QWidget *Owner)
{
    ShowMessageBox(Owner, QStringLiteral("Eroare"), QString::fromUtf8(Text));
}
