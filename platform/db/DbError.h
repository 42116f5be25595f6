#pragma once

#include <QString>

#include <stdexcept>

// The error every data-layer operation raises when the database refuses it (a failed statement, an unknown field,
// posting without a key). Carries the message as shown to the user; callers that report it use message().
class DbError : public std::runtime_error
{
public:
    explicit DbError(const QString &message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    QString message() const { return message_; }

private:
    QString message_;
};
