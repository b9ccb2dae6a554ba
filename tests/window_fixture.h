#pragma once

// The real window started in a program folder of its own, with answers in place of a person's for
// its dialogs; shared by the window's test programs.

#include "app/application.h"
#include "app/widgets/cell_bar.h"
#include "app/window/main.h"
#include "app/window/window_files.h"
#include "app/window/window_history.h"
#include "app/window/window_instrument.h"
#include "app/window/window_station.h"
#include "app/window/window_views.h"
#include "backends/stand_in_controller.h"
#include "device/sim/sim_controller.h"
#include "sample_cells.h"
#include "window_status.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

class FakeDialogs : public WindowDialogs {
public:
    QString openFileName(QWidget *, const QString &folder, const QString &filter) override {
        lastFolder = folder;
        lastFilter = filter;
        return openAnswer;
    }
    QString saveFileName(QWidget *, const QString &folder, const QString &filter) override {
        lastFolder = folder;
        lastFilter = filter;
        return saveAnswer;
    }
    QString exportFileName(QWidget *, const QString &suggested, const QString &filter) override {
        lastFolder = suggested;
        lastFilter = filter;
        return exportAnswer;
    }
    void error(QWidget *, const QString &text) override { errors << text; }
    bool confirm(QWidget *, const QString &text, const QString &accept) override {
        questions << text;
        confirmButtons << accept;
        if (whileAsking)
            whileAsking();
        return confirmAnswer;
    }
    std::optional<QString> askReason(QWidget *, const QString &text, const QString &accept,
                                     bool required) override {
        questions << text;
        confirmButtons << accept;
        reasonsRequired << required;
        if (whileAsking)
            whileAsking();
        if (!confirmAnswer || (required && reasonAnswer.trimmed().isEmpty()))
            return std::nullopt; // a required reason not given: the button cannot be pressed
        return reasonAnswer.trimmed();
    }
    Answer askSave(QWidget *, const QString &text) override {
        saveQuestions << text;
        return saveChangesAnswer;
    }
    ApplyAnswer askApply(QWidget *, const QString &text) override {
        applyQuestions << text;
        return applyAnswer;
    }
    TransferAnswer askTransfer(QWidget *, const QString &text, const QString &,
                               const QString &) override {
        transferQuestions << text;
        return transferAnswer;
    }
    void information(QWidget *, const QString &title, const QString &text) override {
        informed << title + u'\n' + text;
    }
    void table(QWidget *, const QString &text, const Table &shown) override {
        tables.push_back({text, shown});
    }
    void sound(StationVerdict verdict) override { sounds.push_back(verdict); }

    QString openAnswer;
    QString saveAnswer;
    QString exportAnswer;
    QString lastFolder;
    QString lastFilter;
    QStringList errors;
    bool confirmAnswer = true;
    // The reason typed into a change's question, and whether each such question required one.
    QString reasonAnswer;
    QList<bool> reasonsRequired;
    QStringList questions;
    QStringList confirmButtons; // what each question's button that goes on says (empty: OK)
    // Whether to save a changed list, and the questions asked.
    Answer saveChangesAnswer = Answer::Discard;
    QStringList saveQuestions;
    // Whether to apply pending edits, and the questions asked.
    ApplyAnswer applyAnswer = ApplyAnswer::Discard;
    QStringList applyQuestions;
    // Whether to wait for a running transfer when the window closes, and the questions asked.
    TransferAnswer transferAnswer = TransferAnswer::Stop;
    QStringList transferQuestions;
    QStringList informed;
    // The tables shown (the differences), each with the text above it.
    std::vector<std::pair<QString, Table>> tables;
    // The sounds of station rows, in order.
    std::vector<StationVerdict> sounds;
    // Happens while the question is open (the box runs the event loop meanwhile).
    std::function<void()> whileAsking;
};

// Chooses a menu command as a click on it does. The window runs a command once its trigger has
// returned; here it has run when this returns.
inline void Choose(QAction *action) {
    action->trigger();
    QCoreApplication::sendPostedEvents();
}

inline QByteArray readFile(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline void writeFile(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A program folder with the given settings and language files, and the window started in it.
struct Program {
    // `englishTexts`, when given, is the English language file beside the program; `prepare`
    // puts further files in the program's folder before the window starts.
    explicit Program(const QByteArray &ini = QByteArray(), bool englishFile = false,
                     bool russianFile = false, const QByteArray &englishTexts = QByteArray(),
                     const std::function<void(const QDir &)> &prepare = nullptr) {
        if (!ini.isNull())
            writeFile(dir.filePath(QStringLiteral("kesta9_uc.ini")), ini);
        if (!englishTexts.isNull())
            writeFile(dir.filePath(QStringLiteral("kesta9_en.lng")), englishTexts);
        if (englishFile)
            QFile::copy(QStringLiteral(KESTA_LANG_DIR "/kesta9_en.lng"),
                        dir.filePath(QStringLiteral("kesta9_en.lng")));
        if (russianFile)
            QFile::copy(QStringLiteral(KESTA_LANG_DIR "/kesta9_ru.lng"),
                        dir.filePath(QStringLiteral("kesta9_ru.lng")));
        // The user's settings and write log are in the program's folder, never in the home
        // folder of whoever runs the tests, nor the machine's /etc/xdg.
        qputenv("XDG_STATE_HOME", QFile::encodeName(dir.filePath(QStringLiteral("state"))));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath(QStringLiteral("config"))));
        qputenv("XDG_CONFIG_DIRS", QFile::encodeName(dir.filePath(QStringLiteral("config"))));
        if (prepare)
            prepare(QDir(dir.path()));
        auto fake = std::make_unique<FakeDialogs>();
        dialogs = fake.get();
        window = std::make_unique<TMainFrm>(dir.path() + u'/', std::move(fake));
        window->show();
    }

    template <typename T = QWidget> T *find(const char *name) const {
        return window->findChild<T *>(QString::fromLatin1(name));
    }
    QLineEdit *edit(const char *name) const { return find<QLineEdit>(name); }
    QString text(const char *name) const {
        if (auto *label = find<QLabel>(name))
            return label->text();
        if (auto *line = find<QLineEdit>(name))
            return line->text();
        if (auto *button = find<QAbstractButton>(name))
            return button->text();
        return find<QGroupBox>(name)->title();
    }
    void click(const char *name) const { QTest::mouseClick(find(name), Qt::LeftButton); }
    // The simulated instrument's controller, when the settings enable the simulator.
    SimController &simulator() const {
        return dynamic_cast<SimController &>(
            dynamic_cast<StandInController &>(window->instrument().transfers().controller())
                .inUse());
    }
    void clickCell(int number) const {
        QTest::mouseClick(window->cellBar().buttons()[static_cast<size_t>(number - 1)],
                          Qt::LeftButton);
    }
    QStringList cellCaptions() const {
        QStringList captions;
        for (const CellButton *button : window->cellBar().buttons())
            captions << button->text();
        return captions;
    }
    int downButton() const {
        for (size_t i = 0; i < window->cellBar().buttons().size(); ++i) {
            if (window->cellBar().buttons()[i]->isChecked())
                return static_cast<int>(i + 1);
        }
        return 0;
    }
    // Sets the edits of the selected cell and applies them.
    void apply(std::initializer_list<std::pair<const char *, QString>> edits) const {
        for (const auto &[name, text] : edits)
            edit(name)->setText(text);
        click("ApplyBtn");
    }

    // The write log's entries, oldest first.
    QList<QByteArray> logLines() const {
        QList<QByteArray> lines =
            readFile(dir.filePath(QStringLiteral("state/kesta9-uc/writes.jsonl"))).split('\n');
        lines.removeAll(QByteArray());
        return lines;
    }

    QTemporaryDir dir;
    FakeDialogs *dialogs = nullptr;
    std::unique_ptr<TMainFrm> window;
};

inline const char *const kEditorControls[] = {
    "edX0",      "edX1",   "edX2",     "edX3",    "edX4",   "edMenuCap",
    "edCaption", "edMinT", "edMaxT",   "cbLarge", "edUnit", "Pow3Btn",
    "DegreeBtn", "edPrec", "ApplyBtn", "FtLbl",   "PrecLbl"};

inline bool editorEnabled(const Program &program, bool enabled) {
    for (const char *name : kEditorControls) {
        if (program.find(name)->isEnabled() != enabled)
            return false;
    }
    return true;
}

// The main of a window test program: the program's own application object, then the slots of
// `TestClass`, as QTEST_MAIN runs them with a plain one.
#define KESTA_WINDOW_TEST_MAIN(TestClass)                                                          \
    int main(int argc, char **argv) {                                                              \
        KestaApplication app(argc, argv);                                                          \
        TestClass test;                                                                            \
        return QTest::qExec(&test, argc, argv);                                                    \
    }
