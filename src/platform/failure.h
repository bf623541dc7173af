// The one exception type of the program: a failure that ends the current
// event and is shown to the user as its message.
#pragma once

#include <QString>
#include <exception>
#include <string>

namespace kvorlan {

class Failure : public std::exception {
public:
    // kind names the class of failure as it is written to standard output when
    // it escapes the program ("EConvertError", "EInOutError", ...).
    Failure(QString kind, QString message)
        : kind_(std::move(kind))
        , message_(std::move(message))
        , what_(message_.toStdString())
    {
    }

    const QString& kind() const { return kind_; }
    const QString& message() const { return message_; }
    const char* what() const noexcept override { return what_.c_str(); }

private:
    QString kind_;
    QString message_;
    std::string what_;
};

// A text that is not the number it must be.
inline Failure conversionFailure(const QString& message) { return Failure(QStringLiteral("EConvertError"), message); }
// A result too large for a number: the calculation stops before showing it,
// as a division by zero stops with its own failure.
Failure overflowFailure(); // worded by platformText(PlatformText::Overflow)
// A file that cannot be opened, read or written.
inline Failure ioFailure(const QString& message) { return Failure(QStringLiteral("EInOutError"), message); }

} // namespace kvorlan
