// Push button: caption with an "&" accelerator (Alt+letter presses it), a hint
// shown as its tooltip, no tab stop (it takes the focus only when clicked),
// and click and key-down events.
#pragma once

#include "Controls.h"

#include <QPushButton>

class TButton : public QPushButton
{
  public:
    explicit TButton(QWidget *Parent);

    void SetCaption(const QString &Caption);
    void SetHint(const QString &Hint);

    TNotifyEvent OnClick;
    TKeyEvent OnKeyDown;

  protected:
    void keyPressEvent(QKeyEvent *Event) override;
};
