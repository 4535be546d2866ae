// The check for a graphical session, made before the application object is
// built: Qt ends a program that finds no display with an abort.
#pragma once

// True when the program can open its windows; otherwise prints one line
// that says why on the standard error stream and returns false.
bool CheckDisplay();
