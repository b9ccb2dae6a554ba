#pragma once

// The window's status bar: panel 0 says which instrument is in use (or why none can be), panel 1
// the outcome of what was done last. Other widgets (the chooser of instruments, the button that
// lists the fields of a file taken otherwise) stand in it only while they are shown.

#include <QStatusBar>

#include <array>

class QLabel;

// Threads: the window's thread.
class StatusLine : public QStatusBar {
    Q_OBJECT

public:
    enum Panel { Device = 0, Outcome = 1 };

    explicit StatusLine(QWidget *parent);
    void set(Panel panel, const QString &text);
    // An outcome about fields (a text refused as no number): it goes once they are mended,
    // unless another outcome has taken its place.
    void tellAboutFields(const QString &text);
    void fieldsMended();
    QString text(Panel panel) const;
    // The device panel's tip: what is wrong in full when the panel only names it.
    void setDeviceTip(const QString &tip);
    // Puts `widget` in the bar or takes it out: after the device panel, or at the right end
    // (`permanent`). The bar takes the height of every widget it holds, shown or not.
    void showWidget(QWidget *widget, bool shown, bool permanent);

private:
    std::array<QLabel *, 2> panels{};
    QString aboutFields;
};
