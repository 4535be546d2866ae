// Memo on QPlainTextEdit; files are decoded by DecodeText.
#include "Memo.h"

#include "Application.h"
#include "FileAccess.h"
#include "TextDecode.h"

#include <QFile>
#include <QMouseEvent>

#include <stdexcept>

TMemo::TMemo(QWidget *Parent) : QPlainTextEdit(Parent)
{
    setFocusPolicy(Qt::ClickFocus);
    SetScrollBars(ssNone);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
}

void TMemo::SetScrollBars(TScrollStyle ScrollBars)
{
    setVerticalScrollBarPolicy(ScrollBars == ssVertical ? Qt::ScrollBarAlwaysOn
                                                        : Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void TMemo::SetReadOnly(bool ReadOnly)
{
    setReadOnly(ReadOnly);
}

void TMemo::SetLines(const QStringList &Lines)
{
    setPlainText(Lines.join(QLatin1Char('\n')));
}

void TMemo::LoadFromFile(const char *FileName, int64_t MaxSize)
{
    int Error;
    int Handle = FileOpenRead(FileName, MaxSize, Error);
    if (Handle < 0)
        throw std::runtime_error("Fisierul \"" + std::string(FileName) +
                                 "\" nu poate fi incarcat: " + FileErrorText(Error).toStdString());
    QFile File;
    File.open(Handle, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle);
    QByteArray Bytes = File.read(MaxSize + 1); // one byte more tells a file that grew
    if (File.error() != QFileDevice::NoError)
        throw std::runtime_error("Fisierul \"" + std::string(FileName) +
                                 "\" nu poate fi citit: " + File.errorString().toStdString());
    if (Bytes.size() > MaxSize)
        throw std::runtime_error(
            "Fisierul \"" + std::string(FileName) +
            "\" nu poate fi incarcat: " + FileErrorText(feTooLarge).toStdString());
    QString Text = DecodeText(Bytes);
    Text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    Text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    setPlainText(Text);
}

void TMemo::DestroyCaret()
{
    setCursorWidth(0);
}

void TMemo::mousePressEvent(QMouseEvent *Event)
{
    QPlainTextEdit::mousePressEvent(Event);
    if (!OnMouseDown)
        return;
    TMouseButton Button = MouseButtonOf(Event->button());
    QPoint P = Event->position().toPoint();
    CallHandler([&] { OnMouseDown(this, Button, ShiftStateOf(Event->modifiers()), P.x(), P.y()); });
}
