/*
 * Builds the editing form for one cell and moves that cell between its stored form and the texts
 * in the controls. CellToEdits keeps a copy of the cell and of the texts it wrote, and comparing
 * the controls with those texts decides whether edits are pending. Every text change, tick and
 * digit change leads to checkPending, which signals only when the answer turns. Applying is left
 * to the receiver of applyRequested: refuseNonNumbers has to pass before EditsToCell is used,
 * because EditsToCell puts a fixed number in place of a text that does not parse.
 */
#include "cell_editor.h"

#include "base/number_text.h"
#include "base/text_rules.h"
#include "control_making.h"
#include "model/display_view.h"
#include "model/message_texts.h"
#include "pictures.h"
#include "text_limit.h"
#include "text_room.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// A labelled edit's label is greyed together with its edit.
void setEnabledWithLabel(QWidget *control, bool enabled) {
    control->setEnabled(enabled);
    if (QWidget *parent = control->parentWidget()) {
        // The label is found by object name, the control's own with "Label" added, so a control
        // without such a label is greyed alone.
        if (auto *caption =
                parent->findChild<QLabel *>(control->objectName() + QStringLiteral("Label")))
            caption->setEnabled(enabled);
    }
}
} // namespace

CellEditor::CellEditor(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("CellEditor"));
    build();
    // The editor starts without a cell. This has to follow build(), which creates the controls and
    // fills the list that CellToEdits greys.
    CellToEdits(nullptr);
}

void CellEditor::build() {
    auto *groups = new QHBoxLayout(this);
    groups->setContentsMargins(0, 0, 0, 0);
    groups->setSpacing(6);

    GroupBox1 = make<QGroupBox>(this, "GroupBox1");
    GroupBox1->setMinimumWidth(179);
    QGridLayout *function = gridOf(GroupBox1);
    function->setVerticalSpacing(6);
    FtLbl = label(GroupBox1, "FtLbl", QStringLiteral("f(\u03C1) = "));
    function->addWidget(FtLbl, 0, 0, 1, 2);
    for (int row = 0; row < Measurand::kCoefCount; ++row) {
        // Rows run from the highest power down while coefEdits is indexed by power: with five
        // coefficients, row 0 gives power 4 (edX4, in grid row 1) and row 4 gives power 0, the one
        // without a " +" after it.
        const int power = Measurand::kCoefCount - 1 - row;
        auto *edit = new QLineEdit(GroupBox1);
        edit->setObjectName(QStringLiteral("edX%1").arg(power));
        edit->setFixedWidth(113);
        coefEdits[static_cast<size_t>(power)] = edit;
        auto *image = new QLabel(GroupBox1);
        image->setObjectName(QStringLiteral("Image%1").arg(power));
        image->setText(u'\u00B7' + RhoPower(power) +
                       (power > 0 ? QStringLiteral(" +") : QString()));
        function->addWidget(edit, row + 1, 0);
        function->addWidget(image, row + 1, 1);
    }
    // Grid row 0 holds the formula label and rows 1 to 5 the edits; the empty row 6 takes the
    // spare height, so the edits stay together at the top.
    function->setRowStretch(6, 1);
    // The second argument is a stretch factor: the three columns share the width as 179 to 195 to
    // 209.
    groups->addWidget(GroupBox1, 179);

    auto *middle = new QVBoxLayout;
    middle->setSpacing(6);
    GroupBox4 = make<QGroupBox>(this, "GroupBox4");
    QGridLayout *captions = gridOf(GroupBox4);
    edMenuCap = labelledEdit(GroupBox4, captions, "edMenuCap", 0, 0, 115);
    edCaption = labelledEdit(GroupBox4, captions, "edCaption", 2, 0, 169);
    middle->addWidget(GroupBox4);
    GroupBox3 = make<QGroupBox>(this, "GroupBox3");
    QGridLayout *range = gridOf(GroupBox3);
    edMinT = labelledEdit(GroupBox3, range, "edMinT", 0, 0, 51);
    edMaxT = labelledEdit(GroupBox3, range, "edMaxT", 0, 1, 51);
    range->setRowStretch(2, 1);
    middle->addWidget(GroupBox3, 1);
    groups->addLayout(middle, 195);

    auto *right = new QVBoxLayout;
    right->setSpacing(11);
    GroupBox2 = make<QGroupBox>(this, "GroupBox2");
    QGridLayout *value = gridOf(GroupBox2);
    cbLarge = make<QCheckBox>(GroupBox2, "cbLarge");
    value->addWidget(cbLarge, 0, 0, 1, 3);
    value->setRowMinimumHeight(1, 8);
    // The unit's symbol buttons stand above the unit's right end, beside its label: the unit
    // takes the group's width.
    edUnit = labelledEdit(GroupBox2, value, "edUnit", 2, 0, 115, 1, 3);
    Pow3Btn = make<QToolButton>(GroupBox2, "Pow3Btn");
    Pow3Btn->setText(superscript3);
    DegreeBtn = make<QToolButton>(GroupBox2, "DegreeBtn");
    DegreeBtn->setText(QStringLiteral("\u00B0"));
    for (QToolButton *symbol : {Pow3Btn, DegreeBtn})
        symbol->setFixedSize(28, 24);
    value->addWidget(Pow3Btn, 2, 1, Qt::AlignBottom);
    value->addWidget(DegreeBtn, 2, 2, Qt::AlignBottom);
    value->setColumnStretch(0, 1);
    value->setRowMinimumHeight(4, 8);
    PrecLbl = label(GroupBox2, "PrecLbl");
    value->addWidget(PrecLbl, 5, 0, 1, 3);
    edPrec = make<QSpinBox>(GroupBox2, "edPrec");
    edPrec->setRange(0, 6);
    edPrec->setFixedWidth(40);
    value->addWidget(edPrec, 6, 0, Qt::AlignLeft);
    value->setRowStretch(7, 1);
    PrecLbl->setBuddy(edPrec); // names the box for assistive technology
    edPrec->setValue(0);
    // Only the arrows change the digits; the text cannot be typed.
    if (auto *text = edPrec->findChild<QLineEdit *>())
        text->setReadOnly(true);
    right->addWidget(GroupBox2, 1);

    ApplyBtn = make<QPushButton>(this, "ApplyBtn");
    ApplyBtn->setIcon(Pictures::apply());
    ApplyBtn->setMinimumHeight(34);
    right->addWidget(ApplyBtn);
    groups->addLayout(right, 209);

    // The fields take what the cell keeps whole (a unit's blanks trimmed first); more is refused
    // and told. Enter in any of them applies.
    const std::pair<QLineEdit *, bool (*)(const QString &)> limited[] = {
        {edMenuCap, &Measurand::KeepsMenuCap},
        {edCaption, &Measurand::KeepsCaption},
        {edUnit, &Measurand::KeepsUnit},
    };
    for (const auto &[edit, keeps] : limited) {
        // The edit owns its validator, which goes with it. A validator holds back typing and
        // pasting but not setText, so code that sets a text has to check the limit itself, as
        // appendToUnit does.
        edit->setValidator(new TextLimit(keeps, edit));
        // The lambda takes its own copy of the pointer, as the loop's structured binding ends with
        // each round.
        connect(edit, &QLineEdit::inputRejected, this, [this, edit = edit] { textTooLong(edit); });
    }
    // The search goes through all levels, so it also finds the line edit inside edPrec; the parent
    // test keeps Enter there from applying. Edits created after this loop would be connected to
    // neither signal.
    for (QLineEdit *edit : findChildren<QLineEdit *>()) {
        if (edit->parentWidget() != edPrec)
            connect(edit, &QLineEdit::returnPressed, this, &CellEditor::applyRequested);
        // Whatever changes in the editor may make its edits pending, or no longer.
        connect(edit, &QLineEdit::textChanged, this, &CellEditor::checkPending);
    }
    connect(ApplyBtn, &QPushButton::clicked, this, &CellEditor::applyRequested);
    // A refused number edit loses its mark once it holds a number; when none is marked any more,
    // what was said of them may go.
    for (QLineEdit *edit : numberEdits()) {
        connect(edit, &QLineEdit::textChanged, this, [this, edit](const QString &text) {
            // Ordinary typing ends here. With two edits marked, mending the first only clears its
            // mark; mending the second leaves none marked and emits mended once.
            if (!IsMarkedRefused(edit) || !ParseTypedSingle(text))
                return;
            MarkRefused(edit, QString());
            const std::array<QLineEdit *, 7> all = numberEdits();
            if (std::none_of(all.begin(), all.end(), IsMarkedRefused))
                emit mended();
        });
    }
    connect(cbLarge, &QCheckBox::toggled, this, &CellEditor::checkPending);
    connect(edPrec, &QSpinBox::valueChanged, this, &CellEditor::checkPending);
    connect(Pow3Btn, &QToolButton::clicked, this, &CellEditor::Pow3BtnClick);
    connect(DegreeBtn, &QToolButton::clicked, this, &CellEditor::DegreeBtnClick);
    sizeTextEdits();

    // FtLbl and PrecLbl are listed themselves because their names do not follow the "Label"
    // pattern by which setEnabledWithLabel finds a label.
    controls = {coefEdits[0], coefEdits[1], coefEdits[2], coefEdits[3], coefEdits[4], edMenuCap,
                edCaption,    edMinT,       edMaxT,       cbLarge,      edUnit,       Pow3Btn,
                DegreeBtn,    edPrec,       ApplyBtn,     FtLbl,        PrecLbl};
}

void CellEditor::sizeTextEdits() {
    SizeEditFor(edMenuCap, Measurand::kMenuCapLimit);
    SizeEditFor(edCaption, Measurand::kCaptionLimit);
    SizeEditFor(edUnit, Measurand::kUnitLimit);
}

void CellEditor::changeEvent(QEvent *event) {
    // The widths set in build() were measured for the earlier font, so they are worked out again.
    if (event->type() == QEvent::FontChange)
        sizeTextEdits();
    QWidget::changeEvent(event);
}

void CellEditor::applyLanguage(const LanguageTexts &texts) {
    auto text = [&](const char *key) { return texts.control(QString::fromLatin1(key)); };
    // The coefficient edits, whose labels stand after them, are named by what they hold.
    for (size_t i = 0; i < coefEdits.size(); ++i)
        coefEdits[i]->setAccessibleName(text("CoefEdit").arg(RhoPower(static_cast<int>(i))));
    GroupBox1->setTitle(text("GroupBox1"));
    GroupBox2->setTitle(text("GroupBox2"));
    cbLarge->setText(text("cbLarge"));
    // These lookups rely on the label being named after its edit with "Label" added. findChild
    // gives null for a name it does not find, and the result is used at once, so a renamed edit
    // needs its lookup here changed too.
    findChild<QLabel *>(QStringLiteral("edUnitLabel"))->setText(text("edUnit"));
    PrecLbl->setText(text("PrecLbl"));
    GroupBox3->setTitle(text("GroupBox3"));
    findChild<QLabel *>(QStringLiteral("edMinTLabel"))->setText(text("edMinT"));
    findChild<QLabel *>(QStringLiteral("edMaxTLabel"))->setText(text("edMaxT"));
    GroupBox4->setTitle(text("GroupBox4"));
    findChild<QLabel *>(QStringLiteral("edMenuCapLabel"))->setText(text("edMenuCap"));
    findChild<QLabel *>(QStringLiteral("edCaptionLabel"))->setText(text("edCaption"));
    ApplyBtn->setText(text("ApplyBtn"));
}

namespace {
// The cell's fields as the controls show them.
CellEditorTexts TextsOf(const Measurand &cell) {
    CellEditorTexts state;
    for (int i = 0; i < Measurand::kCoefCount; ++i)
        state.coefs[static_cast<size_t>(i)] = FormatCoef(cell.getCoef(i));
    state.menuCap = cell.getMenuCap();
    state.caption = cell.getCaption();
    state.minT = FormatTemp(cell.getMinT());
    state.maxT = FormatTemp(cell.getMaxT());
    // Any value but 0 shows as ticked, and EditsToCell stores a tick as 1.
    state.large = cell.getLarge() != 0;
    state.unit = cell.getUnit();
    state.prec = static_cast<int>(cell.getPrec());
    return state;
}
} // namespace

CellEditor::State CellEditor::state() const {
    State state;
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

void CellEditor::CellToEdits(const Measurand *cell) {
    // Marks go before the new texts come in; otherwise setting a number into a marked edit would
    // run the handler in build() and could emit mended for a mere change of cell.
    for (QLineEdit *edit : numberEdits())
        MarkRefused(edit, QString());
    // The editor keeps its own copy, so the caller's cell need not outlive the call. Both the copy
    // and shownState are set before the first setText, since each changed text runs checkPending,
    // which compares against them.
    shown = cell ? std::optional<Measurand>(*cell) : std::nullopt;
    // No cell: empty controls, greyed.
    const State texts = cell ? TextsOf(*cell) : State();
    shownState = texts;
    for (size_t i = 0; i < texts.coefs.size(); ++i)
        coefEdits[i]->setText(texts.coefs[i]);
    edMenuCap->setText(texts.menuCap);
    edCaption->setText(texts.caption);
    edMinT->setText(texts.minT);
    edMaxT->setText(texts.maxT);
    cbLarge->setChecked(texts.large);
    edUnit->setText(texts.unit);
    edPrec->setValue(texts.prec);
    for (QWidget *control : controls)
        setEnabledWithLabel(control, cell != nullptr);
    // Needed when no control changes: after an apply that stored the texts just as typed, every
    // setText here sets what is already there and no signal comes, yet pending still has to fall
    // back to false.
    checkPending();
}

Measurand CellEditor::EditsToCell() const {
    // Starting from the cell shown keeps whatever it holds that has no control here.
    Measurand cell = shown.value_or(Measurand());
    // The number texts were checked by Apply; a decimal comma reads as the point.
    for (int i = 0; i < Measurand::kCoefCount; ++i)
        cell.setCoef(i, ParseTypedSingle(coefEdits[static_cast<size_t>(i)]->text()).value_or(0.0f));
    cell.setMenuCap(edMenuCap->text());
    cell.setCaption(edCaption->text());
    // The fallbacks, 0 for a coefficient and -1 for a temperature, are not reached by texts that
    // refuseNonNumbers passed, as it uses the same parser.
    cell.setMinT(ParseTypedSingle(edMinT->text()).value_or(-1.0f));
    cell.setMaxT(ParseTypedSingle(edMaxT->text()).value_or(-1.0f));
    cell.setLarge(cbLarge->isChecked() ? 1 : 0);
    cell.setUnit(edUnit->text());
    cell.setPrec(static_cast<uint32_t>(TextToInteger(edPrec->text(), 0)));
    return cell;
}

void CellEditor::discardEdits() {
    // A copy is handed over because CellToEdits assigns to shown while it still reads through the
    // pointer it was given.
    const std::optional<Measurand> cell = shown;
    CellToEdits(cell ? &*cell : nullptr);
}

bool CellEditor::isPending() const {
    // Texts are compared, not numbers: "1.5" retyped as "1.50" is pending, and typing "1.5" again
    // ends that. Without a cell nothing is pending.
    return shown && !(state() == shownState);
}

void CellEditor::checkPending() {
    if (const bool now = isPending(); now != pending) {
        // Stored before the signal goes out, so a slot that changes a control and comes back here
        // compares with the new value.
        pending = now;
        emit pendingChanged(now);
    }
}

std::array<QLineEdit *, 7> CellEditor::numberEdits() const {
    // This order decides which refused edit takes the focus: coefficients from power 0 up, then
    // the two temperatures. The size 7 is five coefficients plus two, so it depends on kCoefCount.
    return {coefEdits[0], coefEdits[1], coefEdits[2], coefEdits[3], coefEdits[4], edMinT, edMaxT};
}

QStringList CellEditor::refuseNonNumbers() {
    // A guess (0) would go into the instrument unseen: the edit is marked and named instead.
    QStringList refused;
    QLineEdit *first = nullptr;
    for (QLineEdit *edit : numberEdits()) {
        const bool number = ParseTypedSingle(edit->text()).has_value();
        // Edits that parse lose an earlier mark in the same pass. With "abc" in both edX2 and
        // edMinT, the result is the name of ρ² and then edMinT's label, and edX2 takes the focus.
        MarkRefused(edit, number ? QString() : Messages().rsNotANumber + nameOf(edit));
        if (!number) {
            refused << nameOf(edit);
            if (!first)
                first = edit;
        }
    }
    if (first) {
        first->setFocus();
        // With the whole text selected, the next key typed replaces it.
        first->selectAll();
    }
    return refused;
}

QString CellEditor::nameOf(const QLineEdit *edit) const {
    // Coefficient edits are recognised by pointer, as their labels are named "Image" and the
    // power; other edits go by their label, or by object name if they have none.
    for (size_t i = 0; i < coefEdits.size(); ++i) {
        if (coefEdits[i] == edit)
            return RhoPower(static_cast<int>(i));
    }
    const auto *caption =
        edit->parentWidget()->findChild<QLabel *>(edit->objectName() + QStringLiteral("Label"));
    return caption ? caption->text() : edit->objectName();
}

QStringList CellEditor::limitedFields(const State &typed, const Measurand &stored) const {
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
    // A typed temperature that is no number parses to an empty optional, which equals no stored
    // value, so its field is named as well. Coefficients, size and digits are not compared.
    for (const auto &[same, edit] : fields) {
        if (!same)
            names << nameOf(edit);
    }
    return names;
}

QString CellEditor::fieldName(const QString &field) const {
    for (int power = 0; power < Measurand::kCoefCount; ++power) {
        if (field == QStringLiteral("coef%1").arg(power))
            return RhoPower(power);
    }
    const std::pair<const char *, const QLineEdit *> edits[] = {
        {"menuCap", edMenuCap}, {"caption", edCaption}, {"minT", edMinT},
        {"maxT", edMaxT},       {"unit", edUnit},
    };
    for (const auto &[name, edit] : edits) {
        if (field == QLatin1String(name))
            return nameOf(edit);
    }
    if (field == QLatin1String("large"))
        return cbLarge->text();
    if (field == QLatin1String("prec"))
        return PrecLbl->text();
    // An unknown field name comes back unchanged, so a message still has something to show.
    return field;
}

void CellEditor::Pow3BtnClick() {
    appendToUnit(QStringLiteral("^3"));
}

void CellEditor::DegreeBtnClick() {
    appendToUnit(QStringLiteral("\u00B0"));
}

void CellEditor::appendToUnit(const QString &text) {
    const QString unit = edUnit->text() + text;
    // The symbol goes in whole or not at all: if the longer unit would not be kept, the edit stays
    // as it was and the refusal is told as for typed text.
    if (!Measurand::KeepsUnit(unit)) {
        textTooLong(edUnit);
        return;
    }
    // Setting the text emits textChanged, so a symbol added by button counts as a pending edit
    // just like typing.
    edUnit->setText(unit);
}

void CellEditor::textTooLong(const QLineEdit *edit) {
    // Any edit other than the two captions is taken for the unit, so only the three length-limited
    // edits may be passed in.
    const int limit = edit == edMenuCap   ? Measurand::kMenuCapLimit
                      : edit == edCaption ? Measurand::kCaptionLimit
                                          : Measurand::kUnitLimit;
    emit told(Messages().rsTextTooLong.arg(nameOf(edit)).arg(limit));
}

std::vector<QWidget *> CellEditor::tabOrder() const {
    // Reversed, the coefficients run from power 4 down to 0, as they stand on screen from top to
    // bottom.
    std::vector<QWidget *> chain(coefEdits.rbegin(), coefEdits.rend());
    for (QWidget *control :
         std::initializer_list<QWidget *>{edMenuCap, edCaption, edMinT, edMaxT, cbLarge, edUnit,
                                          Pow3Btn, DegreeBtn, edPrec, ApplyBtn})
        chain.push_back(control);
    return chain;
}
