// Form: a top-level window with a caption, the button-face colour and the
// small "MS Sans Serif" font, optional borderless-maximized and stay-on-top styles,
// a close event, aligned children, and outer size limits asked of the form.
#pragma once

#include "Controls.h"

#include <QMargins>
#include <QPointer>
#include <QSize>
#include <QWidget>

enum TCloseAction { caHide };
using TCloseEvent = std::function<void(TObject *Sender, TCloseAction &Action)>;

// Outer window sizes, frame included.
struct TMinMaxInfo {
    QSize MinTrackSize;
    QSize MaxTrackSize;
};

class TForm : public QWidget
{
  public:
    explicit TForm(QWidget *Owner);

    void SetCaption(const QString &Caption);
    QString Caption() const;
    void SetBorderlessMaximized();
    void SetStayOnTop();
    // A maximized form opens on the primary monitor. A form that is not is
    // placed on the monitor of the window it opens over, shown wholly on the
    // screen, moved in from its place as far as it must, and leaves the
    // keyboard with the window of the program that has it.
    void Show();
    // Raises the form without giving it the keyboard; Activate gives it.
    void BringToFront();
    void Activate();

    TCloseEvent OnClose;

    // Asked for the outer size limits each time the window is shown or its
    // frame may have changed.
    virtual void WMGetMinMaxInfo(TMinMaxInfo &Info);

  protected:
    void resizeEvent(QResizeEvent *Event) override;
    void showEvent(QShowEvent *Event) override;
    void moveEvent(QMoveEvent *Event) override;
    bool event(QEvent *Event) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;
    bool nativeEvent(const QByteArray &EventType, void *Message, qintptr *Result) override;
    void closeEvent(QCloseEvent *Event) override;
    void keyPressEvent(QKeyEvent *Event) override;

  private:
    void ApplySizeLimits();
    void KeepOnScreen();
    void KeepOnScreen(const QRect &Frame, const QRect &Client);
    void KeepFrameOnScreen(bool Always);
    bool Maximized = false;
    // the frame's extents the window manager last gave, on X
    QMargins FrameExtents;
    bool MaximizedAgain = false;
    bool Placed = false;
    // the window a stay-on-top form was shown over, which keeps the keyboard
    QPointer<QWidget> Owner;
    // Activate was called: the keyboard stays until the form loses it
    bool ActivationAsked = false;
};
