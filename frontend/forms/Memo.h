// Memo: a multi-line text box holding lines; read-only or disabled, word-wrapped,
// with no scroll bar or a vertical one only, a caret that can be removed, and a
// mouse-down event.
#pragma once

#include "Controls.h"

#include <QPlainTextEdit>
#include <QStringList>

#include <cstdint>

enum TScrollStyle { ssNone, ssVertical };

// The text of a file as a memo's LoadFromFile shows it, which throws as it does.
String TextOfFile(const char *FileName, int64_t MaxSize, int64_t MaxLineLength);

class TMemo : public QPlainTextEdit
{
  public:
    explicit TMemo(QWidget *Parent);

    void SetScrollBars(TScrollStyle ScrollBars);
    void SetReadOnly(bool ReadOnly);
    void SetLines(const QStringList &Lines);
    // Replaces the text with the file's; a file that cannot be read, is no
    // regular file, holds more than MaxSize bytes or a line of more than
    // MaxLineLength bytes throws at once and leaves the text as it was. (The
    // layout of one long line takes time that grows faster than its length.)
    void LoadFromFile(const char *FileName, int64_t MaxSize, int64_t MaxLineLength);
    // Replaces the text with one TextOfFile gave.
    void SetText(const String &Text);
    void DestroyCaret();

    TMouseEvent OnMouseDown;

  protected:
    void mousePressEvent(QMouseEvent *Event) override;
};
