// Modal runs of dialogs and message boxes as they behave on a desktop: above
// every stay-on-top form that is shown, owned by the window that is active,
// and with the keyboard given back afterwards to the window and the control
// that had it, so that an Alt shortcut works at once. Without a window
// manager nobody else would: the X server gives the focus to the root window.
#pragma once

class QDialog;

// Runs Dialog modally and returns its result.
int RunModal(QDialog &Dialog);
