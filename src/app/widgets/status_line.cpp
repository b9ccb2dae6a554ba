#include "status_line.h"

#include <QLabel>

StatusLine::StatusLine(QWidget *parent) : QStatusBar(parent) {
    setObjectName(QStringLiteral("StatusBar"));
    for (int i = 0; i < 2; ++i) {
        auto *panel = new QLabel(this);
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        panel->setTextFormat(Qt::PlainText);
        panels[static_cast<size_t>(i)] = panel;
    }
    // Panel 0 (the device) is 200 wide at least, wider when its text needs it (an access problem
    // names the rule to install); panel 1 (the last outcome) takes the rest.
    panels[Device]->setMinimumWidth(200);
    // However long an outcome (a path, a reason), it never widens the window: what the panel
    // cannot show stands in its tooltip.
    panels[Outcome]->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    addWidget(panels[Device]);
    addWidget(panels[Outcome], 1);
}

void StatusLine::set(Panel panel, const QString &text) {
    panels[panel]->setText(text);
    if (panel == Outcome)
        panels[panel]->setToolTip(text);
}

void StatusLine::tellAboutFields(const QString &text) {
    aboutFields = text;
    set(Outcome, text);
}

void StatusLine::fieldsMended() {
    if (!aboutFields.isEmpty() && text(Outcome) == aboutFields)
        set(Outcome, QString());
    aboutFields.clear();
}

QString StatusLine::text(Panel panel) const {
    return panels[panel]->text();
}

void StatusLine::setDeviceTip(const QString &tip) {
    panels[Device]->setToolTip(tip);
}

void StatusLine::showWidget(QWidget *widget, bool shown, bool permanent) {
    if (shown && widget->isHidden()) {
        if (permanent)
            addPermanentWidget(widget);
        else
            insertWidget(1, widget);
        widget->show();
    } else if (!shown && !widget->isHidden()) {
        removeWidget(widget);
        widget->hide();
    }
}
