// File watch: follows one file on the program's one thread and tells of a
// change once nothing has touched the file for a moment, so that a file
// written in steps (cut to nothing, then written) is told of once, whole.
// It watches the file's folder, and that of the file a link names, so a file
// written elsewhere and renamed over the old one counts as well; nothing runs
// while nothing changes.
#pragma once

#include "Controls.h"

#include <QByteArray>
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

    TNotifyEvent OnChange;

  private:
    void ReadEvents();
    void Told();

    int Handle = -1; // of the kernel's notifications, while watching
    QSocketNotifier *Notifier = nullptr;
    QTimer Quiet;
    QString Name;
    QByteArray Bases[2]; // the file's name in each folder watched
    int Watches[2] = {-1, -1};
    bool Touched = false;
};
