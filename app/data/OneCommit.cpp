#include "app/data/OneCommit.h"

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"

namespace {

const QString kSavepoint = QStringLiteral("gage");

void quietly_roll_back(Connection *connection)
{
    if (!connection)
        return;
    try {
        connection->rollback();
    } catch (const DbError &) {
        // A connection that is gone has rolled back by itself.
    }
}

}  // namespace

OneCommit::OneCommit(Connection &first, Connection *after) : first_(first), after_(after)
{
    first_.beginTransaction();
    if (after_) {
        try {
            after_->beginTransaction();
        } catch (const DbError &) {
            quietly_roll_back(&first_);
            throw;
        }
    }
    open_ = true;
}

OneCommit::~OneCommit()
{
    if (open_)
        roll_back_all();
}

void OneCommit::roll_back_all()
{
    open_ = false;
    quietly_roll_back(&first_);
    quietly_roll_back(after_);
}

void OneCommit::gage(const std::function<void()> &work)
{
    if (!open_)
        throw DbError(QStringLiteral("The transaction has ended."));
    bool firstSet = false, afterSet = false;
    try {
        first_.savepoint(kSavepoint);
        firstSet = true;
        if (after_) {
            after_->savepoint(kSavepoint);
            afterSet = true;
        }
        work();
        first_.releaseSavepoint(kSavepoint);
        firstSet = false;
        if (after_) {
            after_->releaseSavepoint(kSavepoint);
            afterSet = false;
        }
    } catch (const DbError &) {
        // Only this gage is undone; the savepoint is forgotten too, so the next gage's is the only one.
        try {
            if (firstSet) {
                first_.rollbackToSavepoint(kSavepoint);
                first_.releaseSavepoint(kSavepoint);
            }
            if (afterSet) {
                after_->rollbackToSavepoint(kSavepoint);
                after_->releaseSavepoint(kSavepoint);
            }
        } catch (const DbError &) {
            roll_back_all();   // the back end ended the transaction itself: nothing of it is left to commit
        }
        throw;
    }
}

QString OneCommit::commit()
{
    if (!open_)
        throw DbError(QStringLiteral("The transaction has ended."));
    try {
        first_.commit();
    } catch (const DbError &) {
        roll_back_all();
        throw;
    }
    open_ = false;
    if (!after_)
        return QString();
    try {
        after_->commit();
    } catch (const DbError &e) {
        quietly_roll_back(after_);
        // The database's own words: advice such as "try again" would have the caller change the gages twice.
        return e.driverText().isEmpty() ? e.message() : e.driverText();
    }
    return QString();
}
