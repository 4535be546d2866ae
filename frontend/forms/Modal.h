// Modal runs of dialogs and message boxes as they behave on a desktop: above
// every stay-on-top form that is shown, owned by the window that is active,
// and with the keyboard given back afterwards to the window and the control
// that had it, so that an Alt shortcut works at once. Without a window
// manager nobody else would: the X server gives the focus to the root window.
#pragma once

class QDialog;
class QWidget;

// Runs Dialog modally and returns its result.
int RunModal(QDialog &Dialog);

// The window that is active, or else the one that RunModal gave the keyboard
// back to last: in the moment after a dialog has closed, before the window
// system has told of the new focus, no window counts as active.
QWidget *ActiveWindow();
