// Open-file dialog on QFileDialog, in Romanian and sized to the screen.
#include "OpenDialog.h"

#include "FileAccess.h"
#include "Modal.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QScreen>
#include <QSettings>
#include <QSplitter>
#include <QTranslator>
#include <QTreeView>

#include <algorithm>
#include <iterator>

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

static const char ComputerText[] = "Calculator"; // the widest entry of the side bar

namespace
{
// Qt ships no Romanian texts of its own: these are the ones its file dialog
// shows beyond the labels that the dialog lets a program set.
class TDialogTexts : public QTranslator
{
  public:
    using QTranslator::QTranslator;
    bool isEmpty() const override
    {
        return false;
    }
    QString translate(const char *Context, const char *Source, const char *, int) const override
    {
        static const struct {
            const char *Context, *Source, *Text;
        } Texts[] = {
            {"QFileSystemModel", "Name", "Nume"},
            {"QFileSystemModel", "Size", "Marime"},
            {"QFileSystemModel", "Type", "Tip"},
            {"QFileSystemModel", "Date Modified", "Data modificarii"},
            {"QFileSystemModel", "Computer", ComputerText},
            {"QFileDialog", "Back", "Inapoi"},
            {"QFileDialog", "Forward", "Inainte"},
            {"QFileDialog", "Parent Directory", "Dosarul parinte"},
            {"QFileDialog", "Create New Folder", "Dosar nou"},
            {"QFileDialog", "New Folder", "Dosar nou"},
            {"QFileDialog", "&New Folder", "Dosar &nou"},
            {"QFileDialog", "List View", "Lista"},
            {"QFileDialog", "Detail View", "Detalii"},
            {"QFileDialog", "&Rename", "&Redenumeste"},
            {"QFileDialog", "&Delete", "&Sterge"},
            {"QFileDialog", "Show &hidden files", "Arata fisierele &ascunse"},
            {"QAbstractFileIconProvider", "Folder", "Dosar"},
        };
        for (const auto &T : Texts)
            if (qstrcmp(Context, T.Context) == 0 && qstrcmp(Source, T.Source) == 0)
                return QString::fromUtf8(T.Text);
        return {};
    }
};

// The size, type and date of each file in Romanian, whatever the user's
// locale: Qt writes them in the locale's language, of which it has no
// Romanian texts.
class TRomanianColumns : public QIdentityProxyModel
{
  public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex &Index, int Role) const override
    {
        const auto *Files = qobject_cast<const QFileSystemModel *>(sourceModel());
        if (Role != Qt::DisplayRole || !Files || Index.column() == 0)
            return QIdentityProxyModel::data(Index, Role);
        const QFileInfo Info = Files->fileInfo(mapToSource(Index));
        switch (Index.column()) {
        case 1:
            return Info.isDir() ? QString() : SizeText(Info.size());
        case 2:
            return Info.isDir() ? QStringLiteral("Dosar")
                                : (QStringLiteral("Fisier ") + Info.suffix().toUpper()).trimmed();
        case 3:
            return Romanian.toString(Info.lastModified(), QStringLiteral("dd.MM.yyyy HH:mm"));
        default:
            return QIdentityProxyModel::data(Index, Role);
        }
    }

  private:
    QString SizeText(qint64 Bytes) const
    {
        if (Bytes < 1024)
            return QStringLiteral("%1 octeti").arg(Bytes);
        static const char *const Units[] = {"Kio", "Mio", "Gio", "Tio", "Pio", "Eio"};
        double Value = double(Bytes);
        int Unit = -1;
        while (Value >= 1024 && Unit + 1 < int(std::size(Units))) {
            Value /= 1024;
            ++Unit;
        }
        return Romanian.toString(Value, 'f', 2) + QLatin1Char(' ') + QLatin1String(Units[Unit]);
    }
    const QLocale Romanian{QLocale::Romanian, QLocale::Romania};
};
} // namespace

// Most of a small screen, and on a large one wide enough for long names with
// all their columns; never less than Qt's own size.
static QSize DialogSize(const QWidget *Owner)
{
    const QScreen *Screen = Owner ? Owner->screen() : QGuiApplication::primaryScreen();
    const QSize Room = Screen->availableGeometry().size();
    const QSize Wanted(std::min(Room.width() * 8 / 10, 1280), Room.height() * 6 / 10);
    return Wanted.expandedTo(QSize(624, 412)).boundedTo(Room);
}

// Before the first dialog is made: it takes some texts when it is made.
static void InstallRomanianTexts()
{
    static TDialogTexts *Texts = nullptr;
    if (Texts)
        return;
    Texts = new TDialogTexts(QCoreApplication::instance());
    QCoreApplication::installTranslator(Texts);
    // Now, before a dialog's buttons are named: the change of language
    // would give them Qt's own texts again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
}

static void SetRomanianTexts(QFileDialog &Dialog)
{
    Dialog.setProxyModel(new TRomanianColumns(&Dialog));
    Dialog.setLabelText(QFileDialog::LookIn, QStringLiteral("Cauta in:"));
    Dialog.setLabelText(QFileDialog::FileName, QStringLiteral("&Nume fisier:"));
    Dialog.setLabelText(QFileDialog::FileType, QStringLiteral("Tip fisiere:"));
    Dialog.setLabelText(QFileDialog::Accept, QStringLiteral("&Deschide"));
    Dialog.setLabelText(QFileDialog::Reject, QStringLiteral("Renunta"));
}

// The name takes the room that the size, type and date columns leave, and
// the side bar of places what its longest entry needs.
static void GiveRoom(QFileDialog &Dialog)
{
    if (auto *Details = Dialog.findChild<QTreeView *>(QStringLiteral("treeView"))) {
        QHeaderView *Header = Details->header();
        Header->setStretchLastSection(false);
        Header->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int Column = 1; Column < Header->count(); ++Column)
            Header->setSectionResizeMode(Column, QHeaderView::ResizeToContents);
    }
    if (auto *Splitter = Dialog.findChild<QSplitter *>(QStringLiteral("splitter"));
        Splitter && Splitter->count() == 2) {
        const int Side =
            Dialog.fontMetrics().horizontalAdvance(QString::fromUtf8(ComputerText)) + 56;
        Splitter->setSizes({Side, Dialog.width() - Side});
    }
}

bool TOpenDialog::Execute()
{
    if (DialogHook) {
        if (!DialogHook(*this))
            return false;
        SetCurrentDir(QFileInfo(FileName).absolutePath());
        return true;
    }
    InstallRomanianTexts();
    // The dialog keeps its history in the user's settings when it goes;
    // Graph keeps none, so they go where no file can be made.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("/dev/null"));
    QWidget *Owner = qobject_cast<QWidget *>(parent());
    QFileDialog Dialog(Owner, Title);
    Dialog.setOption(QFileDialog::DontUseNativeDialog);
    Dialog.setAcceptMode(QFileDialog::AcceptOpen);
    Dialog.setFileMode(QFileDialog::AnyFile);
    Dialog.setFilter(Dialog.filter() & ~QDir::CaseSensitive);
    Dialog.setNameFilters(NameFilters(Filter));
    SetRomanianTexts(Dialog);
    Dialog.resize(DialogSize(Owner));
    GiveRoom(Dialog);
    if (!FileName.isEmpty())
        Dialog.selectFile(FileName);
    if (RunModal(Dialog) != QDialog::Accepted || Dialog.selectedFiles().isEmpty())
        return false;
    FileName = Dialog.selectedFiles().constFirst();
    SetCurrentDir(QFileInfo(FileName).absolutePath());
    return true;
}
