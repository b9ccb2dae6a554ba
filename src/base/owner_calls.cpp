#include "owner_calls.h"

#include <QSocketNotifier>

#include <cstdint>

#include <sys/eventfd.h>
#include <unistd.h>

OwnerCalls::OwnerCalls(QObject *parent, Wake wake)
    : QObject(parent),
      wakeFd(wake == Wake::EventFd ? ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK) : -1) {
    if (wakeFd >= 0) {
        notifier = new QSocketNotifier(static_cast<qintptr>(wakeFd), QSocketNotifier::Read, this);
        connect(notifier, &QSocketNotifier::activated, this, &OwnerCalls::runAll);
    }
}

OwnerCalls::~OwnerCalls() {
    delete notifier;
    if (wakeFd >= 0)
        ::close(wakeFd);
}

void OwnerCalls::post(std::function<void()> call) {
    {
        std::lock_guard guard(lock);
        calls.push_back(std::move(call));
    }
    if (wakeFd >= 0) {
        const uint64_t one = 1;
        (void)!::write(wakeFd, &one, sizeof one);
    } else {
        // No eventfd to be had: Qt's queue carries the wake-up instead.
        QMetaObject::invokeMethod(this, &OwnerCalls::runAll, Qt::QueuedConnection);
    }
}

void OwnerCalls::runAll() {
    uint64_t count = 0;
    if (wakeFd >= 0)
        (void)!::read(wakeFd, &count, sizeof count);
    for (;;) {
        std::function<void()> call;
        {
            std::lock_guard guard(lock);
            if (calls.empty())
                return;
            call = std::move(calls.front());
            calls.pop_front();
        }
        call();
    }
}
