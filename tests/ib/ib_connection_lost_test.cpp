// A connection whose server goes away: the errors it gives are told apart from
// a statement's own, and a new attachment takes its place once the server is
// back, with nothing of the unfinished transaction kept. The server is one of
// the test's own (PrivateServer), stopped as a crash or a power cut would.
#include "tests/fixtures/private_server.h"
#include "tests/fixtures/testdb.h"

#include "platform/ib/action.h"
#include "platform/ib/ib.h"

#include <gtest/gtest.h>

#include <ibase.h>

#include <stdexcept>

namespace {

struct Classified {
    const char* what;
    int sqlCode;
    QList<int> codes;
    bool lost;
};

TEST(ConnectionLost, TheStatusVectorTellsALostConnectionFromOtherErrors) {
    const Classified cases[] = {
        {"server gone while reading", -902, {isc_network_error, isc_net_read_err}, true},
        {"server gone while writing", -902, {isc_network_error, isc_net_write_err}, true},
        {"connection shut down by the client", -902, {isc_att_shutdown}, true},
        {"connection lost to database", -902, {isc_lost_db_connection}, true},
        {"server shutting down", -902, {isc_net_server_shutdown}, true},
        {"database shut down", -902, {isc_shutdown}, true},
        {"no server at the address", -902, {isc_network_error, isc_net_connect_err}, true},
        {"the handle of a connection that went", -904, {isc_bad_db_handle}, true},
        {"a refused login is -902 too", -902, {isc_login}, false},
        {"a missing file is -902 too", -902, {isc_io_error}, false},
        {"lock conflict", -913, {isc_deadlock, isc_lock_conflict}, false},
        {"a procedure's exception", -836, {isc_except}, false},
        {"no code at all", 0, {}, false},
    };
    for (const Classified& c : cases) {
        SCOPED_TRACE(c.what);
        ib::Error e(QStringLiteral("x"), c.sqlCode, c.codes.isEmpty() ? 0 : c.codes.first());
        e.setGdsCodes(c.codes);
        EXPECT_EQ(e.connectionLost(), c.lost);
    }
}

class ServerGone : public ::testing::Test {
protected:
    void SetUp() override {
        servePrivately(db, server);
        if (IsSkipped() || HasFatalFailure()) return;
        db.connect(ib1, ibt1);
        ibt1.setAutoStopAction(ib::Transaction::EndAction::CommitRetaining);
        ib1.executeImmediate("create table T (A integer)");
        ibt1.commit();
    }
    void TearDown() override {
        ib1.close();
        db.disconnectHelper();
    }

    void insert(int a) {
        ib::Query q(&ib1, &ibt1);
        q.setSQL("insert into T (A) values (:A)");
        q.paramByName("A").setAsInteger(a);
        q.execSQL();
    }
    ib::Error errorOfASelect() {
        try {
            ib::Query q(&ib1, &ibt1);
            q.setSQL("select count(*) from T");
            q.open();
        } catch (const ib::Error& e) {
            return e;
        }
        return ib::Error(QStringLiteral("no error"));
    }

    TestDb db = TestDb::fresh(TestDb::Embedded);
    std::unique_ptr<PrivateServer> server;
    ib::Database ib1;
    ib::Transaction ibt1{&ib1};
};

TEST_F(ServerGone, ItsErrorsAreALostConnectionAndANewAttachmentKeepsOnlyWhatWasCommitted) {
    insert(1);
    ibt1.commitRetaining();
    insert(2); // not committed when the server goes
    EXPECT_TRUE(ib1.ping());

    server->stop();
    const ib::Error first = errorOfASelect();
    EXPECT_TRUE(first.connectionLost()) << first.message().toStdString() << " " << first.gdsCode();
    EXPECT_EQ(first.sqlCode(), -902);
    EXPECT_FALSE(ib1.ping());
    const ib::Error second = errorOfASelect(); // every later one too
    EXPECT_TRUE(second.connectionLost()) << second.message().toStdString();

    // While the server is still away, the new attachment fails as lost as well
    // and changes nothing: a dataset keeps its rows, statements stay lost.
    ib::Query shown(&ib1, &ibt1);
    {
        server->start();
        ib1.reconnect();
        shown.setSQL("select A from T");
        shown.open();
        server->stop();
    }
    try {
        ib1.reconnect();
        ADD_FAILURE() << "connected without a server";
    } catch (const ib::Error& e) {
        EXPECT_TRUE(e.connectionLost()) << e.message().toStdString();
    }
    EXPECT_TRUE(shown.active());
    EXPECT_EQ(shown.recordCount(), 1);
    EXPECT_TRUE(errorOfASelect().connectionLost());

    ASSERT_TRUE(server->start());
    ASSERT_NO_THROW(ib1.reconnect());
    EXPECT_TRUE(ib1.ping());
    ib::Query q(&ib1, &ibt1);
    q.setSQL("select list(A) from T");
    q.open();
    EXPECT_EQ(q.field(0).asString(), "1"); // the uncommitted row went with the old attachment
    q.close();
    insert(3); // and the connection works on
    ibt1.commitRetaining();
    EXPECT_EQ(db.scalar("select count(*) from T").toInt(), 2);
}

// A reconnect of a connection that is still alive (a wrong alarm) commits
// nothing of its unfinished transaction either.
TEST_F(ServerGone, AReconnectNeverCommitsTheUnfinishedTransaction) {
    insert(1);
    ASSERT_NO_THROW(ib1.reconnect());
    EXPECT_EQ(db.scalar("select count(*) from T").toInt(), 0);
}

// An action that fails because the server went away cannot undo itself
// either: its own error goes on to the step, and the failed undo is told to
// the handler (the program log's in the program), not dropped.
TEST_F(ServerGone, AnActionsFailedUndoIsToldNotDropped) {
    QList<ib::Error> told;
    ib::setUndoFailureHandler([&](const ib::Error& e) { told << e; });
    try {
        ib::inAction(ib1, ibt1, [&] {
            insert(1);
            server->stop();
            insert(2);
        });
        ADD_FAILURE() << "the action ended without an error";
    } catch (const ib::Error& e) {
        EXPECT_TRUE(e.connectionLost()) << e.message().toStdString();
    }
    ib::setUndoFailureHandler({});
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told.first().connectionLost()) << told.first().message().toStdString();
    EXPECT_FALSE(ib::inAction(ibt1));

    // With the server there, an undo that works tells nothing.
    ASSERT_TRUE(server->start());
    ASSERT_NO_THROW(ib1.reconnect());
    told.clear();
    ib::setUndoFailureHandler([&](const ib::Error& e) { told << e; });
    EXPECT_THROW(ib::inAction(ib1, ibt1,
                              [&] {
                                  insert(3);
                                  throw std::runtime_error("vazgeçildi");
                              }),
                 std::runtime_error);
    ib::setUndoFailureHandler({});
    EXPECT_TRUE(told.isEmpty());
    ibt1.commitRetaining();
    EXPECT_EQ(db.scalar("select count(*) from T").toInt(), 0);
}

} // namespace
