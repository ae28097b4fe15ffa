/*
 * Tests TerminationSignals, which turns SIGTERM, SIGINT and SIGHUP into its requested signal,
 * delivered through the Qt event loop once Listen() has been called. A signal raised after
 * construction but before Listen() is held back and arrives once Listen() runs. Destroying the
 * object puts back the handler that was in place before it was built.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <csignal>
#include <vector>

#include "platform/TerminationSignals.h"

namespace tarnwick {
namespace {

TEST(TerminationSignals, EachSignalReachesTheEventLoopAfterListen) {
    // A fresh object for each signal, so a delivery cannot be credited to an earlier one.
    for (int number : {SIGTERM, SIGINT, SIGHUP}) {
        std::vector<int> seen;
        {
            TerminationSignals termination;
            QObject::connect(&termination, &TerminationSignals::requested,
                             [&seen](int n) { seen.push_back(n); });
            // A signal before Listen() neither ends the process nor gets lost.
            ASSERT_EQ(std::raise(number), 0);
            QCoreApplication::processEvents();
            // Still running and nothing seen: the constructor has already caught the signal, and
            // the event loop does not pass it on before Listen().
            EXPECT_TRUE(seen.empty());
            termination.Listen();
            // Waits at most 10 seconds, in steps of up to 100 ms, for the held signal to arrive.
            QDeadlineTimer deadline(10000);
            while (seen.empty() && !deadline.hasExpired()) {
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
            }
        }
        // Exactly one entry: the held signal is delivered once, and with this signal's number.
        EXPECT_EQ(seen, std::vector<int>{number}) << "signal " << number;
    }
}

TEST(TerminationSignals, FormerHandlersComeBack) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    struct sigaction before {};
    ASSERT_EQ(::sigaction(SIGHUP, &ignore, &before), 0);
    {
        TerminationSignals termination;
        struct sigaction during {};
        ::sigaction(SIGHUP, nullptr, &during);
        // Construction replaces the SIG_IGN set beforehand.
        EXPECT_NE(during.sa_handler, SIG_IGN);
    }
    struct sigaction after {};
    ::sigaction(SIGHUP, nullptr, &after);
    // After destruction SIGHUP is ignored again, as it was before.
    EXPECT_EQ(after.sa_handler, SIG_IGN);
    ::sigaction(SIGHUP, &before, nullptr);
}

}  // namespace
}  // namespace tarnwick
