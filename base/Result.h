#pragma once

#include <QString>

#include <optional>
#include <utility>

namespace brisolt {

// The failure side of a Result: one readable text that says what went wrong and where.
struct Failure {
    explicit Failure(QString text) : message(std::move(text)) {}
    QString message;
};

// A value or the text of the failure that kept it from being made: the result of a step that can
// fail, such as reading a file. A Failure converts into a Result of any type.
template <typename T> class [[nodiscard]] Result
{
public:
    Result(T value) : m_value(std::move(value)) {}
    Result(Failure failure) : m_error(std::move(failure.message)) {}

    bool ok() const { return m_value.has_value(); }
    explicit operator bool() const { return ok(); }

    // The value; only valid when ok().
    const T& value() const&
    {
        Q_ASSERT(ok());
        return *m_value;
    }
    T& value() &
    {
        Q_ASSERT(ok());
        return *m_value;
    }
    T&& value() &&
    {
        Q_ASSERT(ok());
        return std::move(*m_value);
    }
    // The failure text; empty when ok().
    const QString& error() const { return m_error; }

    // For callers that report failures through a text pointer: true when ok(), otherwise sets
    // `*error` (when given) to the failure text and returns false.
    bool report(QString* error) const
    {
        if (!ok() && error)
            *error = m_error;
        return ok();
    }

private:
    std::optional<T> m_value;
    QString m_error;
};

// The result of a step that makes no value: done, or the text of its failure.
template <> class [[nodiscard]] Result<void>
{
public:
    Result() = default;
    Result(Failure failure) : m_ok(false), m_error(std::move(failure.message)) {}

    bool ok() const { return m_ok; }
    explicit operator bool() const { return ok(); }
    const QString& error() const { return m_error; }

    bool report(QString* error) const
    {
        if (!m_ok && error)
            *error = m_error;
        return m_ok;
    }

private:
    bool m_ok = true;
    QString m_error;
};

// The failure path of a step that reports through a text pointer: sets `*error` (when given) to
// `text` and returns false, so `return fail(error, ...);` ends the step.
inline bool fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

} // namespace brisolt
