#pragma once

// What of the main window its parts (the files, the instrument, the plot and fit windows) use:
// the window itself as the parent of their dialogs, the working list, the dialogs that answer for
// a person, the status bar, the editor's names of the fields, and the question about edits not yet
// applied.

#include "app/dialogs/window_dialogs.h"
#include "app/document/list_document.h"

#include <QMainWindow>

#include <functional>

class CellEditor;
class StatusLine;

struct WindowContext {
    QMainWindow *widget;
    ListDocument &list;
    WindowDialogs &dialogs;
    StatusLine &status;
    const CellEditor &editor;
    // Asks Apply / Discard / Cancel when edits are pending: true when the caller may go on.
    std::function<bool()> mayDropEdits;
};
