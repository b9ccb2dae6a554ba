/*
 * Puts the window's questions, file dialogs and sounds on the screen with Qt. The three file
 * functions differ in mode and suffix and share runFileDialog(), which sets up language and size,
 * runs the dialog and turns a cancel into an empty string. The message boxes show plain text, and
 * those that ask something get Alt keys through WithMnemonics() once their button texts are final.
 * Each call blocks until the user answers, apart from sound(), which sets timers and returns.
 */
#include "window_dialogs.h"

#include "reason_question.h"

#include "app/widgets/screen_fit.h"
#include "file_list_words.h"
#include "model/message_texts.h"

#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

namespace {
// The letter a button's text marks as its Alt key, in lower case; none when it marks none.
QChar mnemonicOf(const QString &text) {
    // The loop stops one short of the end, since an '&' there has no letter after it to mark. In
    // "Save && E&xit" the pair is stepped over as a whole and the result is 'x'.
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != u'&')
            continue;
        if (text[i + 1] != u'&')
            return text[i + 1].toLower();
        ++i; // "&&" is a shown '&'
    }
    return QChar();
}

// Every button of the box answers to an Alt key, in any language.
void addMnemonics(QMessageBox &box) {
    // The same list serves both loops, so texts[i] belongs to buttons[i]. Call this after the last
    // button is added and renamed, or a later text goes without a key.
    const QList<QAbstractButton *> buttons = box.buttons();
    QStringList texts;
    for (const QAbstractButton *button : buttons)
        texts << button->text();
    texts = WithMnemonics(texts);
    for (qsizetype i = 0; i < buttons.size(); ++i)
        buttons[i]->setText(texts[i]);
}
} // namespace

QString WindowDialogs::openFileName(QWidget *parent, const QString &folder, const QString &filter) {
    QFileDialog dialog(parent, QString(), folder, DialogFilter(filter));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    return runFileDialog(dialog);
}

QString WindowDialogs::saveFileName(QWidget *parent, const QString &folder, const QString &filter) {
    QFileDialog dialog(parent, QString(), folder, DialogFilter(filter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // Qt adds this to a name typed without a suffix: "list" becomes "list.ucd".
    dialog.setDefaultSuffix(QStringLiteral("ucd"));
    return runFileDialog(dialog);
}

QString WindowDialogs::exportFileName(QWidget *parent, const QString &suggested,
                                      const QString &filter) {
    // `suggested` goes in as the folder argument; Qt opens its folder and fills in the file name
    // from its last part.
    QFileDialog dialog(parent, QString(), suggested, DialogFilter(filter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    return runFileDialog(dialog);
}

// Where the platform's native dialog is used, the tree view isn't found and the column widths are
// left alone.
QString WindowDialogs::runFileDialog(QFileDialog &dialog) const {
    if (language) {
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        // The dialog is the parent of the proxy model and deletes it along with itself.
        dialog.setProxyModel(new FileListWords(*language, &dialog));
    }
    // Qt's own dialog lists the files in a table: each column gets room for its longest usual
    // text (a size in the hundreds of units, a date late in the year, a usual type) and the name
    // the rest; the dialog grows to hold them, within the screen.
    if (auto *list = dialog.findChild<QTreeView *>(QStringLiteral("treeView"))) {
        const QLocale shown = language.value_or(QLocale::system());
        const QFontMetrics metrics = list->fontMetrics();
        QHeaderView *header = list->header();
        const int margins = 4 * header->style()->pixelMetric(QStyle::PM_HeaderMargin) + 16;
        // The array is indexed by column number, so its entries must keep the order of the
        // columns. The first is empty because the name column is sized apart, below the loop.
        const QString samples[] = {
            QString(),
            shown.formattedDataSize(Q_INT64_C(999) * 1024 * 1024 * 1024 + 1023),
            QStringLiteral("Markdown document, plain text"),
            shown.toString(QDateTime(QDate(2026, 12, 28), QTime(23, 59, 59)), QLocale::ShortFormat),
        };
        int columns = 0;
        for (int column = FileListWords::Size; column <= FileListWords::Modified; ++column) {
            const QString title =
                list->model()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
            // Takes the wider of sample and title, each measured in its own font. With a sample of
            // 90, a title of 60 and a header margin of 4, the width is 90 + 4 * 4 + 16 = 122.
            const int width = std::max(metrics.horizontalAdvance(samples[column]),
                                       header->fontMetrics().horizontalAdvance(title)) +
                              margins;
            header->resizeSection(column, width);
            columns += width;
        }
        // The name column gets at least 260. If the other columns add up to 330, the dialog
        // becomes at least 260 + 330 + 260 = 850 wide; one that is already wider keeps its width.
        const int name = std::max(header->sectionSize(FileListWords::Name), 260);
        header->resizeSection(FileListWords::Name, name);
        dialog.resize(std::max(dialog.width(), name + columns + 260),
                      std::max(dialog.height(), 480));
    }
    // This has to follow the resizing, which may have made the dialog larger than the screen.
    KeepOnScreen(&dialog);
    // The check for an empty selection guards first(), which must not be called on an empty list.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}

void WindowDialogs::error(QWidget *parent, const QString &text) {
    // Paths and file contents are shown as they are, never as markup.
    QMessageBox box(QMessageBox::Critical, QStringLiteral("KESTA-9 UC"), text, QMessageBox::Ok,
                    parent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

bool WindowDialogs::confirm(QWidget *parent, const QString &text, const QString &accept) {
    QString shown = text;
    shown.replace(u'\r', u'\n');
    QMessageBox box(QMessageBox::Question, Messages().rsConfirm, shown,
                    QMessageBox::Ok | QMessageBox::Cancel, parent);
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::Ok);
    // A question before the instrument is overwritten names what its button does.
    if (!accept.isEmpty())
        box.button(QMessageBox::Ok)->setText(accept);
    // The keys are given out after the rename, so that the text of `accept` gets one too.
    addMnemonics(box);
    // Escape and closing the box count as Cancel, so they give false.
    return box.exec() == QMessageBox::Ok;
}

std::optional<QString> WindowDialogs::askReason(QWidget *parent, const QString &text,
                                                const QString &accept, bool required) {
    ReasonQuestion question(parent, text, accept, Messages().rsReasonLabel, required);
    // A cancel gives nullopt, while going on without a reason gives an empty string; callers must
    // keep the two apart.
    if (question.exec() != QDialog::Accepted)
        return std::nullopt;
    return question.reason();
}

WindowDialogs::Answer WindowDialogs::askSave(QWidget *parent, const QString &text) {
    QMessageBox box(QMessageBox::Warning, QStringLiteral("KESTA-9 UC"), text,
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, parent);
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::Save);
    addMnemonics(box);
    switch (box.exec()) {
    case QMessageBox::Save:
        return Answer::Save;
    case QMessageBox::Discard:
        return Answer::Discard;
    // Takes in Escape and closing the box as well as Cancel, so that nothing is saved or discarded
    // without a clear answer.
    default:
        return Answer::Cancel;
    }
}

WindowDialogs::ApplyAnswer WindowDialogs::askApply(QWidget *parent, const QString &text) {
    QMessageBox box(QMessageBox::Warning, QStringLiteral("KESTA-9 UC"), text,
                    QMessageBox::Apply | QMessageBox::Discard | QMessageBox::Cancel, parent);
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::Apply);
    addMnemonics(box);
    switch (box.exec()) {
    case QMessageBox::Apply:
        return ApplyAnswer::Apply;
    case QMessageBox::Discard:
        return ApplyAnswer::Discard;
    default:
        return ApplyAnswer::Cancel;
    }
}

// The two answers are buttons with texts of their own, for which exec() has no standard value to
// return, so the clicked button is compared instead. Anything else, Escape included, means Cancel.
WindowDialogs::TransferAnswer WindowDialogs::askTransfer(QWidget *parent, const QString &text,
                                                         const QString &wait, const QString &stop) {
    QMessageBox box(QMessageBox::Warning, QStringLiteral("KESTA-9 UC"), text, QMessageBox::Cancel,
                    parent);
    box.setTextFormat(Qt::PlainText);
    QPushButton *waitButton = box.addButton(wait, QMessageBox::AcceptRole);
    QPushButton *stopButton = box.addButton(stop, QMessageBox::DestructiveRole);
    // Enter picks waiting, so that stopping the transfer takes a deliberate choice.
    box.setDefaultButton(waitButton);
    addMnemonics(box);
    box.exec();
    if (box.clickedButton() == waitButton)
        return TransferAnswer::Wait;
    if (box.clickedButton() == stopButton)
        return TransferAnswer::Stop;
    return TransferAnswer::Cancel;
}

void WindowDialogs::information(QWidget *parent, const QString &title, const QString &text) {
    QMessageBox box(QMessageBox::Information, title, text, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.setTextInteractionFlags(Qt::TextSelectableByMouse); // a command can be copied
    box.exec();
}

void WindowDialogs::table(QWidget *parent, const QString &text, const Table &table) {
    QDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("KESTA-9 UC"));
    auto *layout = new QVBoxLayout(&dialog);
    auto *label = new QLabel(text, &dialog);
    label->setTextFormat(Qt::PlainText);
    layout->addWidget(label);
    auto *grid = new QTableWidget(static_cast<int>(table.rows.size()),
                                  static_cast<int>(table.headers.size()), &dialog);
    grid->setHorizontalHeaderLabels(table.headers);
    grid->verticalHeader()->hide();
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A row with fewer cells than there are headers leaves its last columns empty.
    for (int row = 0; row < table.rows.size(); ++row) {
        for (int column = 0; column < table.rows[row].size(); ++column)
            grid->setItem(row, column, new QTableWidgetItem(table.rows[row][column]));
    }
    // The widths are measured from the contents, so this comes after the cells are filled.
    grid->resizeColumnsToContents();
    grid->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(grid);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
    // Close has the reject role in Qt, so the button box reports it as rejected, not accepted.
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    dialog.resize(560, 320);
    dialog.exec();
}

QString DialogFilter(const QString &filter) {
    const QStringList parts = filter.split(u'|');
    QStringList entries;
    // Takes the parts two by two, description then patterns; a last part without a partner is
    // dropped, and an empty filter gives an empty result.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i];
        // Removes the bracketed patterns at the end, since they are added again below: "Lists
        // (*.ucd;*.txt)|*.ucd; *.txt" gives "Lists (*.ucd *.txt)". Earlier brackets stay, so "Data
        // (old) (*.ucd)" keeps "(old)".
        description.remove(QRegularExpression(QStringLiteral("\\s*\\([^()]*\\)\\s*$")));
        QStringList patterns = parts[i + 1].split(u';', Qt::SkipEmptyParts);
        for (QString &pattern : patterns) {
            pattern = pattern.trimmed();
            if (pattern == QLatin1String("*.*"))
                pattern = QStringLiteral("*"); // every file, also those without a dot
        }
        // Both places are filled in one call, so that a "%2" within a description isn't taken for
        // the place of the patterns.
        entries << QStringLiteral("%1 (%2)").arg(description, patterns.join(u' '));
    }
    return entries.join(QStringLiteral(";;"));
}

QStringList WithMnemonics(const QStringList &texts) {
    // The keys already marked are gathered first, whatever their position: for "Save" and "&Stop"
    // the 's' is taken before "Save" has its turn, which gives "S&ave".
    QList<QChar> taken;
    for (const QString &text : texts) {
        if (const QChar marked = mnemonicOf(text); !marked.isNull())
            taken << marked;
    }
    QStringList marked = texts;
    for (QString &text : marked) {
        if (!mnemonicOf(text).isNull())
            continue;
        // Letters are compared in lower case, as Alt keys ignore case. A text whose letters are
        // all taken stays without a key.
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i].isLetter() && !taken.contains(text[i].toLower())) {
                taken << text[i].toLower();
                text.insert(i, u'&');
                break;
            }
        }
    }
    return marked;
}

void WindowDialogs::sound(StationVerdict verdict) {
    // The beeps run from timers, so the window isn't held up: a failed write beeps at 0, 250 and
    // 500 ms. The timers are tied to the application and not to a dialog, so they still sound
    // after one has closed.
    int beeps = 3;
    switch (verdict) {
    case StationVerdict::Same:
        beeps = 1;
        break;
    case StationVerdict::Unverified:
        beeps = 2;
        break;
    case StationVerdict::Failed:
        break;
    }
    // Apart enough to be counted; the bell of the desktop gives each its own sound.
    for (int i = 0; i < beeps; ++i)
        QTimer::singleShot(i * 250, qApp, [] { QApplication::beep(); });
}
