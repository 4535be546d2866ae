// Open-file dialog: Qt's own (non-native) file dialog with a title and a
// filter in the form "description|pattern"; patterns match regardless of
// case. The named file need not exist. It proposes the name chosen last and
// makes the chosen file's folder the current directory.
#pragma once

#include <QObject>
#include <QString>

class QWidget;

// Owned by its form.
class TOpenDialog : public QObject
{
  public:
    explicit TOpenDialog(QWidget *Owner);

    QString Title;
    QString Filter;
    QString FileName; // full name of the file chosen last

    // False when the user cancels.
    bool Execute();
};
