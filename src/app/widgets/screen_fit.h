#pragma once

// Every window of the program fits the screen it opens on: no larger than the screen's available
// area, and inside it. Dialogs whose content cannot shrink that far scroll it.

class QWidget;

// The content widget of `dialog`, in a frameless scroll area that fills it: the dialog asks for
// room for all of the content and scrolls it where the screen gives less. Build the dialog's
// layout on the widget returned.
QWidget *ScrollingContent(QWidget *dialog);

// Each time `window` is shown, it is made no larger than its screen's available area (its frame
// counted) and moved inside it.
void KeepOnScreen(QWidget *window);
