#include "screen_fit.h"

#include <QEvent>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace {
// A scroll area that asks for room for all of its widget and follows its changes.
class ContentArea : public QScrollArea {
public:
    using QScrollArea::QScrollArea;
    QSize sizeHint() const override {
        if (!widget())
            return QScrollArea::sizeHint();
        // Room for the content, and for a scroll bar that its wrapped texts may still call for.
        const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        return widget()->sizeHint() + QSize(frameWidth() * 2 + bar, frameWidth() * 2 + bar);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched == widget() && event->type() == QEvent::LayoutRequest)
            updateGeometry();
        return QScrollArea::eventFilter(watched, event);
    }
};

// Brings the window within its screen whenever it is shown.
class OnScreen : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Show)
            fit(static_cast<QWidget *>(watched));
        return false;
    }

private:
    static void fit(QWidget *window) {
        const QScreen *screen = window->screen();
        if (!screen)
            return;
        // The frame the window manager draws, once known; before, room for a usual one.
        QMargins frame =
            window->windowHandle() ? window->windowHandle()->frameMargins() : QMargins();
        if (frame.isNull())
            frame = QMargins(4, 32, 4, 4);
        const QRect available = screen->availableGeometry().marginsRemoved(frame);
        const QSize size = window->size().boundedTo(available.size());
        if (size != window->size())
            window->resize(size);
        const auto within = [](int at, int length, int first, int last) {
            return std::max(first, std::min(at, last + 1 - length));
        };
        const QPoint at(
            within(window->x() + frame.left(), size.width(), available.left(), available.right()),
            within(window->y() + frame.top(), size.height(), available.top(), available.bottom()));
        const QPoint moved = at - QPoint(frame.left(), frame.top());
        if (moved != window->pos())
            window->move(moved);
    }
};
} // namespace

QWidget *ScrollingContent(QWidget *dialog) {
    auto *outer = new QVBoxLayout(dialog);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *area = new ContentArea(dialog);
    area->setObjectName(QStringLiteral("ContentArea"));
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("Content"));
    area->setWidget(content);
    outer->addWidget(area);
    KeepOnScreen(dialog);
    return content;
}

void KeepOnScreen(QWidget *window) {
    window->installEventFilter(new OnScreen(window));
}
