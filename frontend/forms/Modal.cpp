// Modal runs on QDialog::exec.
#include "Modal.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>

static bool StayOnTopFormShown(const QWidget *Except)
{
    const auto Windows = QApplication::topLevelWidgets();
    for (const QWidget *W : Windows)
        if (W != Except && W->isVisible() && (W->windowFlags() & Qt::WindowStaysOnTopHint))
            return true;
    return false;
}

static QPointer<QWidget> GivenBack;

QWidget *ActiveWindow()
{
    if (QWidget *Active = QApplication::activeWindow())
        return Active;
    return GivenBack && GivenBack->isVisible() ? GivenBack.data() : nullptr;
}

int RunModal(QDialog &Dialog)
{
    QPointer<QWidget> Active = ActiveWindow();
    if (!Active && Dialog.parentWidget())
        Active = Dialog.parentWidget()->window();
    QPointer<QWidget> Focus = QApplication::focusWidget();
    // Otherwise a window manager keeps it in the layer below the stay-on-top forms.
    if (StayOnTopFormShown(&Dialog))
        Dialog.setWindowFlag(Qt::WindowStaysOnTopHint);
    const int Result = Dialog.exec();
    if (Active && Active->isVisible()) {
        GivenBack = Active;
        Active->activateWindow();
        if (Focus && Focus->window() == Active)
            Focus->setFocus(Qt::ActiveWindowFocusReason);
    }
    return Result;
}
