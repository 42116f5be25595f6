#pragma once

#include <QString>

#include <functional>

class Connection;

// Work over many gages that commits once: one transaction for all of them and a savepoint for each. A gage whose
// work fails is rolled back to its savepoint alone, so the caller can stop there and still commit the gages before
// it. A second connection may follow the first (the check-out log beside a server database): it gets the same
// savepoints, and its one commit comes after the first one's.
//
//     OneCommit batch(db);
//     for (gage : gages) {
//         try { batch.gage([&] { ... }); } catch (const DbError &) { if (batch.lost()) ...; break; }
//     }
//     batch.commit();
class OneCommit
{
public:
    // Begins the transaction (on `after` too). Raises DbError when either cannot begin; nothing is left open then.
    explicit OneCommit(Connection &first, Connection *after = nullptr);
    // Rolls back what was not committed.
    ~OneCommit();
    OneCommit(const OneCommit &) = delete;
    OneCommit &operator=(const OneCommit &) = delete;

    // Runs one gage's work under its savepoint. On DbError its changes are undone and the error is raised again;
    // when the back end had ended the whole transaction itself (see lost()), everything is rolled back.
    void gage(const std::function<void()> &work);
    // The transaction is gone: nothing of it can be committed any more.
    bool lost() const { return !open_; }

    // Commits the first connection, then the second. Raises DbError when the first commit fails (everything is
    // rolled back then). A failure of the second commit leaves the first one's changes committed: why, in the
    // database's own words, is returned ("" when both committed).
    QString commit();

private:
    void roll_back_all();

    Connection &first_;
    Connection *after_;
    bool open_ = false;
};
