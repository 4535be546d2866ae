// Push button on QPushButton; its mnemonic gives the Alt accelerator.
#include "Button.h"

#include "CallHandler.h"

#include <QKeyEvent>

TButton::TButton(QWidget *Parent) : QPushButton(Parent)
{
    setFocusPolicy(Qt::ClickFocus);
    setAutoDefault(false);
    connect(this, &QPushButton::clicked, this, [this] {
        if (OnClick)
            CallHandler([this] { OnClick(this); });
    });
}

void TButton::SetCaption(const QString &Caption)
{
    setText(Caption);
}

void TButton::SetHint(const QString &Hint)
{
    setToolTip(Hint);
}

void TButton::keyPressEvent(QKeyEvent *Event)
{
    if (OnKeyDown) {
        // Qt's codes of the letter and digit keys are the virtual key codes.
        uint16_t Key = static_cast<uint16_t>(Event->key());
        CallHandler([&] { OnKeyDown(this, Key, ShiftStateOf(Event->modifiers())); });
    }
    QPushButton::keyPressEvent(Event);
}
