/*
 * Puts SingleInstance objects on one shared socket path within a single process and checks which
 * of them ends up listening. handOverOrListen returns false for the object that became the
 * listener and true for the one whose message went to a listener already there.
 */
#include "platform/SingleInstance.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using plektra::platform::SingleInstance;

TEST (SingleInstance, SecondInstanceHandsItsMessageToTheFirst)
{
    const auto path = (plektra::test::freshDir ("instance") / "app.sock").string();
    std::mutex m;
    std::condition_variable cv;
    std::string received;

    SingleInstance first (path);
    EXPECT_FALSE (first.handOverOrListen ("Plektra/", [&] (const std::string& msg) {
        std::lock_guard<std::mutex> g (m);
        received = msg;
        cv.notify_all();
    }));
    ASSERT_TRUE (first.isListening());

    SingleInstance second (path);
    EXPECT_TRUE (second.handOverOrListen ("Plektra/-a \"b c\"", {}));
    EXPECT_FALSE (second.isListening());

    // The callback may run on another thread, so received is read only under m. The predicate also
    // covers a message that arrived before this wait began, when the notification is already past.
    std::unique_lock<std::mutex> lock (m);
    ASSERT_TRUE (cv.wait_for (lock, std::chrono::seconds (5), [&] { return ! received.empty(); }));
    EXPECT_EQ (received, "Plektra/-a \"b c\"");
}

TEST (SingleInstance, StaleSocketFromACrashedInstanceIsReplaced)
{
    const auto path = (plektra::test::freshDir ("stale") / "app.sock").string();
    // A bound but closed socket leaves its file behind, as a crash would.
    int fd = socket (AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr {};
    addr.sun_family = AF_UNIX;
    std::strcpy (addr.sun_path, path.c_str());
    ASSERT_EQ (bind (fd, reinterpret_cast<sockaddr*> (&addr), sizeof addr), 0);
    close (fd);

    SingleInstance instance (path);
    EXPECT_FALSE (instance.handOverOrListen ("Plektra/", [] (const std::string&) {}));
    EXPECT_TRUE (instance.isListening());
}

TEST (SingleInstance, TwoStartsAtTheSameMomentLeaveExactlyOneListening)
{
    const auto path = (plektra::test::freshDir ("race") / "app.sock").string();
    for (int round = 0; round < 20; ++round)
    {
        SCOPED_TRACE (round);
        // Both objects last one round while the path stays the same for all 20, so each round
        // starts from whatever the previous pair left there.
        SingleInstance a (path), b (path);
        std::atomic<int> handedOver { 0 };
        std::thread ta ([&] { handedOver += a.handOverOrListen ("Plektra/", [] (const std::string&) {}) ? 1 : 0; });
        std::thread tb ([&] { handedOver += b.handOverOrListen ("Plektra/", [] (const std::string&) {}) ? 1 : 0; });
        ta.join();
        tb.join();
        // The two bools add up as integers: 1 means one listener, 2 would mean both claimed the
        // path and 0 that neither did.
        EXPECT_EQ (a.isListening() + b.isListening(), 1);
        EXPECT_EQ (handedOver.load(), 1);
    }
}
