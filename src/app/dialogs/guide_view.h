#pragma once

// Help > Operator's guide: the guide, built into the program with its pictures, in a window of
// its own that can be read beside the main one. Links to places in the guide follow within it;
// links out of it open in the desktop's browser.

#include <QDialog>

class QTextBrowser;

// Threads: the window's thread.
class GuideView : public QDialog {
    Q_OBJECT

public:
    // `title` names the window in the program's language.
    GuideView(QWidget *parent, const QString &title);
    QTextBrowser *browser() const { return text; }

private:
    QTextBrowser *text = nullptr;
};
