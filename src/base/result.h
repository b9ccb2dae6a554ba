#pragma once

// The one way an operation of the program that can fail reports its outcome: a Result holds the
// operation's value, or a one-line text saying why it failed (naming what it worked on and the
// reason, ready to be shown). A conversion that simply does not apply (a text that is no number)
// returns std::optional instead: there is nothing to explain.

#include <QString>

#include <cassert>
#include <optional>
#include <utility>

// Why an operation failed; converts to a failed Result of any kind.
struct Error {
    QString why;
};

template <typename T> class [[nodiscard]] Result {
public:
    Result(T value) : stored(std::move(value)) {}
    Result(Error error) : failure(std::move(error.why)) {}

    bool ok() const { return stored.has_value(); }
    explicit operator bool() const { return ok(); }
    // Why it failed; empty when it did not.
    const QString &error() const { return failure; }

    // The value; only when ok() (asserted in a debug build).
    const T &value() const & {
        assert(ok());
        return *stored;
    }
    T &value() & {
        assert(ok());
        return *stored;
    }
    T &&value() && {
        assert(ok());
        return std::move(*stored);
    }
    const T &operator*() const & { return value(); }
    T &&operator*() && { return std::move(*this).value(); }
    const T *operator->() const { return &value(); }

private:
    std::optional<T> stored;
    QString failure;
};

template <> class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Error error) : failure(std::move(error.why)), failed(true) {}

    bool ok() const { return !failed; }
    explicit operator bool() const { return ok(); }
    const QString &error() const { return failure; }

private:
    QString failure;
    bool failed = false;
};
