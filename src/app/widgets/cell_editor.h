#pragma once

// The cell editor: the selected cell's fields in edit controls (the function's coefficients, the
// captions, the temperature range, the value's size, unit and digits) and Apply. It knows the
// fields and their rules, nothing of the list: it shows the cell the document says is selected,
// and Apply stores what it holds back into the document.

#include "files/language_texts.h"
#include "model/measurand.h"

#include <QWidget>

#include <array>
#include <optional>
#include <vector>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QToolButton;

// What the editor's controls hold, field by field, as texts: as CellToEdits writes a cell into
// them, or as typed.
struct CellEditorTexts {
    std::array<QString, Measurand::kCoefCount> coefs;
    QString menuCap, caption, minT, maxT;
    bool large = false;
    QString unit;
    int prec = 0;
    friend bool operator==(const CellEditorTexts &a, const CellEditorTexts &b) {
        return a.coefs == b.coefs && a.menuCap == b.menuCap && a.caption == b.caption &&
               a.minT == b.minT && a.maxT == b.maxT && a.large == b.large && a.unit == b.unit &&
               a.prec == b.prec;
    }
};

// Threads: the window's thread.
class CellEditor : public QWidget {
    Q_OBJECT

public:
    using State = CellEditorTexts;

    explicit CellEditor(QWidget *parent);
    void applyLanguage(const LanguageTexts &texts);

    // The cell's fields into the controls, as texts (coefficients and temperatures in their
    // number forms), the controls usable; marks of refused numbers go. No cell: the controls
    // empty and greyed.
    void CellToEdits(const Measurand *cell);
    // The cell shown with the controls' texts stored through its setters (numbers as typed, a
    // decimal comma read as the point).
    Measurand EditsToCell() const;
    // Edits not yet applied are dropped: the cell shown last is shown again.
    void discardEdits();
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
    // The controls in the order the Tab key goes through them.
    std::vector<QWidget *> tabOrder() const;

signals:
    // Apply, or Enter in an edit.
    void applyRequested();
    // The controls began or ceased to hold edits not yet applied.
    void pendingChanged(bool pending);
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
    // Tells when the edits became pending or ceased to be.
    void checkPending();
    // The unit's symbol buttons add "^3" and "°" at the end of the unit when it keeps them whole.
    void Pow3BtnClick();
    void DegreeBtnClick();
    void appendToUnit(const QString &text);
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
    std::optional<Measurand> shown;  // the cell CellToEdits showed last
    State shownState;                // what it wrote into the controls
    bool pending = false;            // as told last
};
