// Memo on QPlainTextEdit; files are decoded by DecodeText.
#include "Memo.h"

#include "CallHandler.h"
#include "FileAccess.h"
#include "TextDecode.h"

#include <QFile>
#include <QMouseEvent>

#include <stdexcept>
#include <string>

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

// Bytes of the longest line, whichever of CR and LF ends it.
static int64_t LongestLine(const QByteArray &Bytes)
{
    int64_t Longest = 0, Length = 0;
    for (char C : Bytes) {
        Length = C == '\n' || C == '\r' ? 0 : Length + 1;
        if (Length > Longest)
            Longest = Length;
    }
    return Longest;
}

String TextOfFile(const char *FileName, int64_t MaxSize, int64_t MaxLineLength)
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
    if (LongestLine(Bytes) > MaxLineLength)
        throw std::runtime_error("Fisierul \"" + std::string(FileName) +
                                 "\" nu poate fi incarcat: are un rand de peste " +
                                 std::to_string(MaxLineLength) + " de octeti");
    QString Text = DecodeText(Bytes);
    Text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    Text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return Text;
}

void TMemo::LoadFromFile(const char *FileName, int64_t MaxSize, int64_t MaxLineLength)
{
    setPlainText(TextOfFile(FileName, MaxSize, MaxLineLength));
}

void TMemo::SetText(const String &Text)
{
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
