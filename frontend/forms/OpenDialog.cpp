// Open-file dialog on QFileDialog.
#include "OpenDialog.h"

#include "FileAccess.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

static TOpenDialogHook DialogHook;

TOpenDialog::TOpenDialog(QWidget *Owner) : QObject(Owner) {}

void SetOpenDialogHook(TOpenDialogHook Hook)
{
    DialogHook = std::move(Hook);
}

// "description|pattern|description|pattern" becomes Qt's name filters, the
// pattern in parentheses unless the description already ends with it.
static QStringList NameFilters(const QString &Filter)
{
    QStringList Parts = Filter.split(QLatin1Char('|'));
    QStringList Filters;
    for (qsizetype I = 0; I + 1 < Parts.size(); I += 2) {
        const QString &Description = Parts[I];
        QString Pattern = Parts[I + 1];
        Pattern.replace(QLatin1Char(';'), QLatin1Char(' '));
        QString Tail = QLatin1Char('(') + Pattern + QLatin1Char(')');
        Filters << (Description.endsWith(Tail) ? Description
                                               : Description + QLatin1Char(' ') + Tail);
    }
    return Filters;
}

bool TOpenDialog::Execute()
{
    if (DialogHook) {
        if (!DialogHook(*this))
            return false;
        SetCurrentDir(QFileInfo(FileName).absolutePath());
        return true;
    }
    QFileDialog Dialog(qobject_cast<QWidget *>(parent()), Title);
    Dialog.setOption(QFileDialog::DontUseNativeDialog);
    Dialog.setAcceptMode(QFileDialog::AcceptOpen);
    Dialog.setFileMode(QFileDialog::AnyFile);
    Dialog.setFilter(Dialog.filter() & ~QDir::CaseSensitive);
    Dialog.setNameFilters(NameFilters(Filter));
    if (!FileName.isEmpty())
        Dialog.selectFile(FileName);
    if (Dialog.exec() != QDialog::Accepted || Dialog.selectedFiles().isEmpty())
        return false;
    FileName = Dialog.selectedFiles().constFirst();
    SetCurrentDir(QFileInfo(FileName).absolutePath());
    return true;
}
