// The cell editor: the selected cell's fields in edit controls, stored by Apply.

#include "base/number_text.h"
#include "base/text_rules.h"
#include "main.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>

namespace {
// A labelled edit's label is greyed together with its edit.
void setEnabledWithLabel(QWidget *control, bool enabled) {
    control->setEnabled(enabled);
    if (QWidget *parent = control->parentWidget()) {
        if (auto *caption =
                parent->findChild<QLabel *>(control->objectName() + QStringLiteral("Label")))
            caption->setEnabled(enabled);
    }
}
} // namespace

TMainFrm::EditorState TMainFrm::stateOf(const Measurand &cell) {
    EditorState state;
    for (int i = 0; i < Measurand::kCoefCount; ++i)
        state.coefs[static_cast<size_t>(i)] = FormatCoef(cell.getCoef(i));
    state.menuCap = cell.getMenuCap();
    state.caption = cell.getCaption();
    state.minT = FormatTemp(cell.getMinT());
    state.maxT = FormatTemp(cell.getMaxT());
    state.large = cell.getLarge() != 0;
    state.unit = cell.getUnit();
    state.prec = static_cast<int>(cell.getPrec());
    return state;
}

TMainFrm::EditorState TMainFrm::editorState() const {
    EditorState state;
    for (size_t i = 0; i < state.coefs.size(); ++i)
        state.coefs[i] = coefEdits[i]->text();
    state.menuCap = edMenuCap->text();
    state.caption = edCaption->text();
    state.minT = edMinT->text();
    state.maxT = edMaxT->text();
    state.large = cbLarge->isChecked();
    state.unit = edUnit->text();
    state.prec = edPrec->value();
    return state;
}

void TMainFrm::CellToEdits(const Measurand &cell) {
    for (QLineEdit *edit : numberEdits())
        markRefused(edit, QString());
    const EditorState shown = stateOf(cell);
    for (size_t i = 0; i < shown.coefs.size(); ++i)
        coefEdits[i]->setText(shown.coefs[i]);
    edMenuCap->setText(shown.menuCap);
    edCaption->setText(shown.caption);
    edMinT->setText(shown.minT);
    edMaxT->setText(shown.maxT);
    cbLarge->setChecked(shown.large);
    edUnit->setText(shown.unit);
    edPrec->setValue(shown.prec);
}

void TMainFrm::EditsToCell(Measurand &cell) {
    // The number texts were checked by Apply; a decimal comma reads as the point.
    for (int i = 0; i < Measurand::kCoefCount; ++i)
        cell.setCoef(i, ParseTypedSingle(coefEdits[static_cast<size_t>(i)]->text()).value_or(0.0f));
    cell.setMenuCap(edMenuCap->text());
    cell.setCaption(edCaption->text());
    cell.setMinT(ParseTypedSingle(edMinT->text()).value_or(-1.0f));
    cell.setMaxT(ParseTypedSingle(edMaxT->text()).value_or(-1.0f));
    cell.setLarge(cbLarge->isChecked() ? 1 : 0);
    cell.setUnit(edUnit->text());
    cell.setPrec(static_cast<uint32_t>(TextToInteger(edPrec->text(), 0)));
}

void TMainFrm::EnableEditor() {
    for (QWidget *control : editorControls)
        setEnabledWithLabel(control, true);
}

void TMainFrm::ClearEditor() {
    editorCell = -1;
    for (QLineEdit *edit : numberEdits())
        markRefused(edit, QString());
    for (QLineEdit *edit : coefEdits)
        edit->clear();
    edMenuCap->clear();
    edCaption->clear();
    edMinT->clear();
    edMaxT->clear();
    cbLarge->setChecked(false);
    edUnit->clear();
    edPrec->setValue(0);
    for (QWidget *control : editorControls)
        setEnabledWithLabel(control, false);
    CaptionLbl->setText(QString(28, u'-'));
    ValueLbl->setText(QString(10, u'-'));
    UnitLbl->setText(QString(7, u'-'));
    MenuLbl->setText(QString(13, u'-'));
    updatePlot();
    updateFitTarget();
}

void TMainFrm::ApplyBtnClick() {
    applyEdits();
}

bool TMainFrm::applyEdits() {
    // The cell the editor shows: the selected one, also while a click on another cell asks.
    if (editorCell < 0 || static_cast<size_t>(editorCell) >= list->cells().count())
        return false;
    const auto index = static_cast<size_t>(editorCell);
    // A number edit whose text is no number stops Apply: nothing of the cell changes, the edit
    // is marked and the status bar names it. A guess (0) would go into the instrument unseen.
    QStringList refused;
    for (QLineEdit *edit : numberEdits()) {
        const bool number = ParseTypedSingle(edit->text()).has_value();
        markRefused(edit, number ? QString() : Messages().rsNotANumber + fieldName(edit));
        if (!number)
            refused << fieldName(edit);
    }
    if (!refused.isEmpty()) {
        setStatus(1, Messages().rsNotANumber + refused.join(QStringLiteral(", ")));
        for (QLineEdit *edit : numberEdits()) {
            if (!edit->accessibleDescription().isEmpty()) {
                edit->setFocus();
                edit->selectAll();
                break;
            }
        }
        return false;
    }
    const EditorState typed = editorState();
    list->change(ApplyBtn->text(),
                 [&](ListDocument::State &state) { EditsToCell(state.cells.item(index)); });
    const Measurand &cell = list->cells().item(index);
    CellToEdits(cell);
    // What the limits changed is told: a caption cut, a temperature raised, an empty text
    // replaced by its default.
    const QStringList limited = limitedFields(typed, cell);
    if (!limited.isEmpty())
        setStatus(1, Messages().rsApplyLimited + limited.join(QStringLiteral(", ")));
    ShowDisplayView(cell);
    updateTitle();
    updatePendingMark();
    return true;
}

bool TMainFrm::editsPending() const {
    const Measurand_list &cells = list->cells();
    if (editorCell < 0 || static_cast<size_t>(editorCell) >= cells.count() ||
        !ApplyBtn->isEnabled())
        return false;
    return !(editorState() == stateOf(cells.item(static_cast<size_t>(editorCell))));
}

void TMainFrm::updatePendingMark() {
    // The button of the cell whose edits are pending carries a "*", as the title does for a
    // changed list.
    // Its menu caption and tooltip follow what Apply stored.
    const bool pending = editsPending();
    const Measurand_list &cells = list->cells();
    for (CellButton *button : cellButtons) {
        if (button->tag < 0 || static_cast<size_t>(button->tag) >= cells.count())
            continue;
        const QString number = QString::number(button->tag + 1);
        button->setText(pending && button->tag == editorCell ? number + u'*' : number);
        const Measurand &cell = cells.item(static_cast<size_t>(button->tag));
        button->showCell(cell.getMenuCap(), cell.getCaption(), cell.getUnit());
    }
}

bool TMainFrm::mayDropEdits() {
    if (!editsPending())
        return true;
    switch (dialogs->askApply(this, Messages().rsApplyEdits)) {
    case WindowDialogs::ApplyAnswer::Apply:
        return applyEdits(); // a text that is no number stops here, told
    case WindowDialogs::ApplyAnswer::Discard:
        CellToEdits(list->cells().item(static_cast<size_t>(editorCell)));
        updatePendingMark();
        return true;
    case WindowDialogs::ApplyAnswer::Cancel:
        break;
    }
    return false;
}

std::array<QLineEdit *, 7> TMainFrm::numberEdits() const {
    return {coefEdits[0], coefEdits[1], coefEdits[2], coefEdits[3], coefEdits[4], edMinT, edMaxT};
}

QString TMainFrm::fieldName(const QLineEdit *edit) const {
    for (size_t i = 0; i < coefEdits.size(); ++i) {
        if (coefEdits[i] == edit)
            return RhoPower(static_cast<int>(i));
    }
    const auto *label =
        edit->parentWidget()->findChild<QLabel *>(edit->objectName() + QStringLiteral("Label"));
    return label ? label->text() : edit->objectName();
}

void TMainFrm::markRefused(QLineEdit *edit, const QString &why) {
    // Marked by colour and told to assistive technology; unmarked by a good text or another cell.
    edit->setStyleSheet(why.isEmpty() ? QString()
                                      : QStringLiteral("QLineEdit { background: #ffd6d6; }"));
    edit->setAccessibleDescription(why);
}

QStringList TMainFrm::limitedFields(const EditorState &typed, const Measurand &stored) const {
    // Blanks around a unit go without a word, as do control characters (a line cannot be typed
    // with them).
    const std::pair<bool, const QLineEdit *> fields[] = {
        {WithoutControls(typed.menuCap) == stored.getMenuCap(), edMenuCap},
        {WithoutControls(typed.caption) == stored.getCaption(), edCaption},
        {ParseTypedSingle(typed.minT) == stored.getMinT(), edMinT},
        {ParseTypedSingle(typed.maxT) == stored.getMaxT(), edMaxT},
        {TrimBlanks(WithoutControls(typed.unit)) == stored.getUnit(), edUnit},
    };
    QStringList names;
    for (const auto &[same, edit] : fields) {
        if (!same)
            names << fieldName(edit);
    }
    return names;
}

void TMainFrm::Pow3BtnClick() {
    appendToUnit(QStringLiteral("^3"));
}

void TMainFrm::DegreeBtnClick() {
    appendToUnit(QStringLiteral("\u00B0"));
}

void TMainFrm::appendToUnit(const QString &text) {
    const QString unit = edUnit->text() + text;
    if (!Measurand::KeepsUnit(unit)) {
        textTooLong(edUnit);
        return;
    }
    edUnit->setText(unit);
}

void TMainFrm::textTooLong(const QLineEdit *edit) {
    const int limit = edit == edMenuCap   ? Measurand::kMenuCapLimit
                      : edit == edCaption ? Measurand::kCaptionLimit
                                          : Measurand::kUnitLimit;
    setStatus(1, Messages().rsTextTooLong.arg(fieldName(edit)).arg(limit));
}
