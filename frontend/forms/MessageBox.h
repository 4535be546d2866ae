// Modal error boxes on QMessageBox: error icon, one OK button, owned by the
// given window or else by the window active at that moment. Tests replace
// the modal run through the hook, which gets the finished box instead.
#pragma once

#include <QString>

#include <functional>

class QMessageBox;
class QWidget;

// The box of a failed operation: caption "Eroare".
void ErrorBox(const char *Text, QWidget *Owner = nullptr);

void ShowMessageBox(QWidget *Owner, const QString &Caption, const QString &Text);

using TMessageBoxHook = std::function<void(QMessageBox &Box)>;

// With a hook set, boxes are handed to it instead of being run modally.
void SetMessageBoxHook(TMessageBoxHook Hook);
