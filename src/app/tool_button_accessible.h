#pragma once

// How assistive technology presses the window's tool buttons (the tool bar's, Add, Delete, the
// unit's symbols): as Qt's push buttons are pressed, with the click a moment later, so that a
// question the click opens (Write's, Open's dialog) does not hold up the screen reader's call
// until the question is answered. Qt's own interface for tool buttons clicks at once.

// Installs the interface for every QToolButton that has no interface of its own; once per
// program.
void InstallToolButtonAccessible();
