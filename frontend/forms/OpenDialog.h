// Open-file dialog: Qt's own (non-native) file dialog, in Romanian and sized
// to the screen, with a title and a filter in the form "description|pattern";
// patterns match regardless of case. The named file need not exist. It
// proposes the name chosen last and makes the chosen file's folder the
// current directory (SetCurrentDir: a folder that cannot be entered leaves
// bare names unresolved).
#pragma once

#include <QObject>
#include <QString>

#include <functional>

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

// With a hook set, Execute asks it instead of running the dialog: the hook
// sets FileName and returns whether a file was chosen. Benchmarks use it to
// time a command without the dialog.
using TOpenDialogHook = std::function<bool(TOpenDialog &Dialog)>;
void SetOpenDialogHook(TOpenDialogHook Hook);
