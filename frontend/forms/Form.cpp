// Form on a top-level QWidget.
#include "Form.h"

#include "Application.h"

#include <QCloseEvent>
#include <QScreen>

TForm::TForm(QWidget *Owner) : QWidget(Owner, Qt::Window)
{
    QPalette Palette = palette();
    Palette.setColor(QPalette::Window, clBtnFace);
    setPalette(Palette);
    setAutoFillBackground(true);
    SetFont(this, QStringLiteral("MS Sans Serif"), -11);
}

void TForm::SetCaption(const QString &Caption)
{
    setWindowTitle(Caption);
}

QString TForm::Caption() const
{
    return windowTitle();
}

void TForm::SetBorderlessMaximized()
{
    setWindowFlag(Qt::FramelessWindowHint);
    Maximized = true;
}

void TForm::SetStayOnTop()
{
    setWindowFlag(Qt::WindowStaysOnTopHint);
}

void TForm::Show()
{
    if (Maximized) {
        // Without a window manager nobody maximizes: take the area ourselves.
        setGeometry(screen()->availableGeometry());
        showMaximized();
    } else {
        show();
    }
}

void TForm::BringToFront()
{
    raise();
    activateWindow();
}

void TForm::WMGetMinMaxInfo(TMinMaxInfo &) {}

void TForm::ApplySizeLimits()
{
    TMinMaxInfo Info{QSize(0, 0), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX)};
    WMGetMinMaxInfo(Info);
    // Qt limits the client area; the frame is known once the window is shown.
    QSize Frame = frameGeometry().size() - size();
    setMinimumSize((Info.MinTrackSize - Frame).expandedTo(QSize(0, 0)));
    setMaximumSize((Info.MaxTrackSize - Frame).boundedTo(QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX)));
}

void TForm::resizeEvent(QResizeEvent *Event)
{
    AlignControls(this, rect());
    QWidget::resizeEvent(Event);
}

void TForm::showEvent(QShowEvent *Event)
{
    ApplySizeLimits();
    QWidget::showEvent(Event);
}

void TForm::moveEvent(QMoveEvent *Event)
{
    ApplySizeLimits();
    QWidget::moveEvent(Event);
}

void TForm::closeEvent(QCloseEvent *Event)
{
    TCloseAction Action = caHide;
    if (OnClose)
        CallHandler([&] { OnClose(this, Action); });
    Event->accept();
}
