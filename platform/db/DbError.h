#pragma once

#include <QString>

#include <stdexcept>
#include <string>

// The error every data-layer operation raises when the database refuses it (a failed statement, an unknown field,
// posting without a key). It knows why in words (its cause), keeps the driver's own text to show after that, and may
// be told what was being done ("Saving the calibration"); message() is the whole text as shown to the user:
//
//     Saving the calibration failed: the connection to the database server was lost. [ma-3.1.15]Lost connection …
//
// Driver errors are turned into causes by DbErrorText.h.
class DbError : public std::runtime_error
{
public:
    enum class Cause {
        Other,                // the database refused it for another reason (its text says why)
        NotConnected,         // no connection was open
        LostConnection,       // the server went away during the work, or cannot be reached again
        Reopened,             // the connection was lost and has been opened again; the work was not done
        ChangedByOtherUser,   // the record was changed or deleted by another user since it was read
        Locked,               // the record, table or file is locked by another user or program
        Deadlock,             // the server stopped the transaction to break a deadlock with another user
        LockTimeout,          // a lock the work needed stayed held by another user too long
        ReadOnly,             // the database may only be read
        DuplicateKey,         // a record with the same key or unique value exists
        PermissionDenied,     // the database user may not do this
    };

    // A message already in words (the program's own checks); cause Other unless given.
    explicit DbError(const QString &message, Cause cause = Cause::Other)
        : std::runtime_error(message.toStdString()), cause_(cause), words_(message) {}
    // A failure in words with the driver's text to show after it.
    DbError(Cause cause, const QString &words, const QString &driverText)
        : std::runtime_error(words.toStdString()), cause_(cause), words_(words), driver_(driverText) {}

    Cause cause() const { return cause_; }
    // The driver's own text ("" for the program's own checks).
    QString driverText() const { return driver_; }
    QString action() const { return action_; }
    // What was being done, as a noun phrase ("Saving the gage"); the first one given stays.
    void setAction(const QString &action)
    {
        if (action_.isEmpty())
            action_ = action;
    }
    // How often the work was tried (a transaction run again after deadlocks); shown from 2 on.
    int attempts() const { return attempts_; }
    void setAttempts(int attempts) { attempts_ = attempts; }
    // A deadlock or a lock wait time-out: the server undid the work, which may be run again from its start.
    bool isRetryable() const { return cause_ == Cause::Deadlock || cause_ == Cause::LockTimeout; }

    // The text the user is told after the connection was opened again.
    static QString reopenedText()
    {
        return QStringLiteral("The connection to the database server was lost and has been opened again; the last "
                              "change was not saved, check it and try again");
    }

    // The whole text for the user: what was being done, why in words, the driver's text.
    QString message() const
    {
        if (cause_ == Cause::Reopened)
            return reopenedText();
        QString text = words_;
        if (attempts_ > 1)
            text += QStringLiteral(" (tried %1 times)").arg(attempts_);
        if (!driver_.isEmpty() && !words_.contains(driver_))
            text += (text.endsWith(QLatin1Char('.')) ? QStringLiteral(" ") : QStringLiteral(". ")) + driver_;
        if (action_.isEmpty())
            return text.isEmpty() ? text : text.left(1).toUpper() + text.mid(1);
        // After "failed:" a sentence of ours goes on in lower case; a name at its start keeps its capitals.
        if (text.size() > 1 && text.at(0).isUpper() && text.at(1).isLower())
            text = text.left(1).toLower() + text.mid(1);
        return action_ + QStringLiteral(" failed: ") + text;
    }

    // The whole message as well, for code that knows only std::exception (a script's run, for one): the database's
    // own text is not lost on the way.
    const char *what() const noexcept override
    {
        try {
            what_ = message().toStdString();
            return what_.c_str();
        } catch (...) {
            return std::runtime_error::what();
        }
    }

private:
    mutable std::string what_;
    Cause cause_ = Cause::Other;
    QString words_;
    QString driver_;
    QString action_;
    int attempts_ = 1;
};

// Runs `work`; a DbError it raises is told what was being done ("Saving the gage"), unless an inner step told it
// already, and goes on to the caller.
template <class Work>
auto with_db_action(const QString &action, Work &&work) -> decltype(work())
{
    try {
        return work();
    } catch (DbError &e) {
        e.setAction(action);
        throw;
    }
}
