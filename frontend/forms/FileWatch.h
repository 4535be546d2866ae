// File watch: follows one file on the program's one thread and tells of a
// change once nothing has touched the file for a moment, so that a file
// written in steps (cut to nothing, then written) is told of once, whole;
// a file that is never quiet is told of a second after its first touch.
// It watches the file's folder, and that of the file a link names, so a file
// written elsewhere and renamed over the old one counts as well; nothing runs
// while nothing changes. Where inotify cannot watch a folder (no instance or
// watch left under the user's limits, no permission), the file is looked at
// once a second instead.
#pragma once

#include "Controls.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <string>

class QSocketNotifier;

// Owned by its form.
class TFileWatch : public QObject
{
  public:
    explicit TFileWatch(QObject *Owner);
    ~TFileWatch() override;

    // Follows FullName from now on, instead of the file it followed.
    void Watch(const QString &FullName);
    void Stop();
    // The full name followed, as the bytes the system knows it by.
    std::string FileName() const;
    // Whether the file was touched since the last change told, the events
    // already queued included; the change then counts as told.
    bool TakeChange();
    // Called by the handler of a change after it has read the file: whether
    // the file is still as it was when the change was told, untouched since.
    // Where not, what was read is no whole version of it, and the change is
    // told again once the file is quiet. A file found empty counts only once
    // it stays so another quiet moment, for a truncation shows before its
    // times change and before its event comes.
    bool Unchanged();

    TNotifyEvent OnChange;

  private:
    struct TVersion {
        bool Exists = false;
        long long Size = 0, Modified = 0, Changed = 0, Inode = 0;
        bool operator==(const TVersion &) const = default;
    };
    TVersion Version() const;
    void ReadEvents();
    void Told();
    void ToldAgain(int Milliseconds);
    void Look();

    int Handle = -1; // of the kernel's notifications, while watching
    QSocketNotifier *Notifier = nullptr;
    QTimer Quiet;
    QElapsedTimer FirstTouch; // of the touches not yet told
    QTimer Poll;              // while a folder has no watch
    TVersion Looked;          // the file at the last look
    QString Name;
    QByteArray Bases[2]; // the file's name in each folder watched
    int Watches[2] = {-1, -1};
    bool Touched = false;
    TVersion Seen;          // the file when the change was told
    bool EmptyOnce = false; // found empty once, at Seen
};
