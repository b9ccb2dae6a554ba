#pragma once

// The cell editor: the selected cell's fields in edit controls (the function's coefficients, the
// captions, the temperature range, the value's size, unit and digits) and Apply. It knows the
// fields and their rules, nothing of the list; the window shows a cell in it and stores it back.

#include "files/language_texts.h"
#include "model/measurand.h"

#include <QWidget>

#include <array>
#include <vector>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QToolButton;

// Threads: the window's thread.
class CellEditor : public QWidget {
    Q_OBJECT

public:
    // What the controls hold, field by field, as showCell writes a cell into them.
    struct State {
        std::array<QString, Measurand::kCoefCount> coefs;
        QString menuCap, caption, minT, maxT;
        bool large = false;
        QString unit;
        int prec = 0;
        friend bool operator==(const State &a, const State &b) {
            return a.coefs == b.coefs && a.menuCap == b.menuCap && a.caption == b.caption &&
                   a.minT == b.minT && a.maxT == b.maxT && a.large == b.large && a.unit == b.unit &&
                   a.prec == b.prec;
        }
    };
    static State stateOf(const Measurand &cell);

    explicit CellEditor(QWidget *parent);
    void applyLanguage(const LanguageTexts &texts);

    // The cell's fields into the controls, as texts (coefficients and temperatures in their
    // number forms); marks of refused numbers go.
    void showCell(const Measurand &cell);
    // The controls' texts into the cell through its setters (numbers as typed, a decimal comma
    // read as the point).
    void store(Measurand &cell) const;
    // Empties the controls and greys them, or makes them usable again.
    void clear();
    void enable();
    // The controls can be used (a cell is in the editor).
    bool isOpen() const;
    // The controls hold edits of the cell shown last that are not yet applied.
    bool isPending() const;
    State state() const;

    // Apply's check: each number edit whose text is no number is marked and the first takes the
    // focus; their names (empty when all are numbers).
    QStringList refuseNonNumbers();
    // The names of the fields whose stored values are not what was typed (a caption cut, a
    // temperature raised, an empty text replaced by its default).
    QStringList limitedFields(const State &typed, const Measurand &stored) const;
    // A field (coef0 … coef4, menuCap, caption, minT, maxT, large, unit, prec) as the editor
    // names it: ρ⁰ … ρ⁴, or the label of the field's control.
    QString fieldName(const QString &field) const;
    // Adds `text` at the end of the unit when the unit keeps it whole; else tells why not.
    void appendToUnit(const QString &text);
    // The controls in the order the Tab key goes through them.
    std::vector<QWidget *> tabOrder() const;

signals:
    // Apply, or Enter in an edit.
    void applyRequested();
    // What the controls hold changed.
    void edited();
    // The unit's symbol buttons.
    void pow3Clicked();
    void degreeClicked();
    // A text that its field would not keep whole was refused: what the status bar says.
    void told(const QString &status);
    // The number edits refused last hold numbers now: what was said of them may go.
    void mended();

protected:
    void changeEvent(QEvent *event) override;

private:
    void build();
    // The text edits take room for the longest text their field holds, in the font in use.
    void sizeTextEdits();
    QString nameOf(const QLineEdit *edit) const;
    void textTooLong(const QLineEdit *edit);
    std::array<QLineEdit *, 7> numberEdits() const;

    QGroupBox *GroupBox1 = nullptr;
    QGroupBox *GroupBox2 = nullptr;
    QGroupBox *GroupBox3 = nullptr;
    QGroupBox *GroupBox4 = nullptr;
    QLabel *FtLbl = nullptr;
    std::array<QLineEdit *, Measurand::kCoefCount> coefEdits{}; // of ρ⁰ … ρ⁴
    QLineEdit *edMenuCap = nullptr;
    QLineEdit *edCaption = nullptr;
    QLineEdit *edMinT = nullptr;
    QLineEdit *edMaxT = nullptr;
    QCheckBox *cbLarge = nullptr;
    QLineEdit *edUnit = nullptr;
    QToolButton *Pow3Btn = nullptr;
    QToolButton *DegreeBtn = nullptr;
    QLabel *PrecLbl = nullptr;
    QSpinBox *edPrec = nullptr;
    QPushButton *ApplyBtn = nullptr;
    std::vector<QWidget *> controls; // those greyed while no cell is in the editor
    State shownState;                // what showCell wrote into the controls last
};
