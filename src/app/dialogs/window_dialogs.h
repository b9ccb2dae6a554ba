#pragma once

// The file dialogs, error boxes and the write question of the window, and the sounds of station
// mode, behind one class so that tests can answer and hear them.

#include "jobs/station.h"

#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <optional>

class QFileDialog;
class QWidget;

// The dialogs and boxes the window shows. Tests put their own answers in place of a person's.
// Their standard buttons and the file dialogs speak the language of Qt's translations, which the
// window installs; the titles it gives them come from the language file.
class WindowDialogs {
public:
    virtual ~WindowDialogs() = default;

    // The language of the window, when it is not English: the file dialogs are then Qt's own,
    // which speak it through Qt's translations, and write their list's sizes and dates in it.
    void setLanguage(const QLocale &chosen) { language = chosen; }

    // The file to open, in `folder` (empty: the platform's default), or empty when cancelled.
    virtual QString openFileName(QWidget *parent, const QString &folder, const QString &filter);
    // The file to save to, in `folder` (empty: the platform's default), or empty when cancelled;
    // an existing file is confirmed first.
    virtual QString saveFileName(QWidget *parent, const QString &folder, const QString &filter);
    // The file to export a record to (`suggested` its folder and name), or empty when cancelled;
    // ".pdf" is added to a name without it, and an existing file is confirmed first.
    virtual QString exportFileName(QWidget *parent, const QString &suggested,
                                   const QString &filter);
    // An error box captioned "KESTA-9 UC".
    virtual void error(QWidget *parent, const QString &text);
    // A confirmation question with OK and Cancel; true for OK. A CR in `text` breaks the line.
    // `accept` names the button that goes on (empty: OK).
    virtual bool confirm(QWidget *parent, const QString &text, const QString &accept = QString());
    // The question before a change of the instrument's cells, with a line for why it is made
    // (ReasonQuestion): the reason (empty when none was given) when the operator goes on,
    // nothing when not. With `required`, the button that goes on waits for a reason.
    virtual std::optional<QString> askReason(QWidget *parent, const QString &text,
                                             const QString &accept, bool required);
    // Whether to save a changed list before it is set aside.
    enum class Answer { Save, Discard, Cancel };
    virtual Answer askSave(QWidget *parent, const QString &text);
    // Whether to apply the editor's edits before they would be dropped.
    enum class ApplyAnswer { Apply, Discard, Cancel };
    virtual ApplyAnswer askApply(QWidget *parent, const QString &text);
    // Whether to wait for a running transfer to end or stop it, when the window is closed.
    enum class TransferAnswer { Wait, Stop, Cancel };
    virtual TransferAnswer askTransfer(QWidget *parent, const QString &text, const QString &wait,
                                       const QString &stop);
    // A box that tells something (Help).
    virtual void information(QWidget *parent, const QString &title, const QString &text);
    // A box with `text` above a table of `rows` under the column `headers` (the differences
    // between two cell lists).
    struct Table {
        QStringList headers;
        QList<QStringList> rows;
    };
    virtual void table(QWidget *parent, const QString &text, const Table &table);
    // The sound of a station row, so that an operator at the instruments hears how a write ended
    // without looking: one short beep when the instrument holds the cells, two when it could not
    // be read back, three when it does not hold them.
    virtual void sound(StationVerdict verdict);

private:
    // Shows a file dialog set up as `language` says, wide enough for its list's columns and
    // within the screen; the file chosen, or empty when cancelled.
    QString runFileDialog(QFileDialog &dialog) const;

    std::optional<QLocale> language;
};

// A file-type filter of the language file ("Description (*.ucd)|*.ucd|All files (*.*)|*.*") in
// the form the file dialogs take ("Description (*.ucd);;All files (*)").
QString DialogFilter(const QString &filter);

// `texts` of a question's buttons with an Alt key each: a text without one takes the first of its
// letters that no other button uses (Discard gives "&Discard"; Save, Stop gives "&Save",
// "S&top"). A text that has one keeps it; "&&" is a shown '&', not a mnemonic.
QStringList WithMnemonics(const QStringList &texts);
