// Push messaging against the fake SDK: how each task's end is reported and answered, the token, the
// message log, and the handlers' installations.
#include "platform/push_message_manager.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "binding/lua_state.h"
#include "platform/fcm_manager.h"
#include "platform/platform_wrappers.h"
#include "platform/test/platform_fixture.h"

namespace {

using platform::FcmManager;
using platform::PushMessageManager;
using Lines = std::vector<std::string>;

// Drives push messaging by hand: a test starts an operation, takes the pending task from the fake,
// ends it as it likes, and checks the log, the script answer and the stored token. Where the
// follow-up runs depends on the thread that started the operation. Started on the main thread, it
// waits for the next Frame(); started elsewhere, it runs on the completing thread. Tests therefore
// call Frame() before looking, or leave it out to show that nothing has happened yet. Handlers
// installed by Init stay until Destroy, and repeated calls add up.
class PushMessageThreaded : public platformtest::PlatformTest {
  protected:
    // Plain level only, and the failure lines below are expected here too: a failed task is not
    // logged as an error.
    Lines Plain() const { return Messages(engine::LogType::Log); }
};

// Each way a task ends, for each operation whose end is reported: the lines and the script's answer.
TEST_F(PushMessageThreaded, TaskOutcomeByOperation) {
    // One way to end a task, with what it must produce. The function gets the source because the
    // fake leaves the task pending until the test ends it.
    struct Outcome {
        const char* what;
        std::function<void(engine::TaskSource<>&)> end;
        Lines lines;  // after the name
        bool answer;
    };
    const std::vector<Outcome> outcomes = {
        {"completed", [](auto& s) { s.SetResult({}); }, {" completed"}, true},
        {"cancelled", [](auto& s) { s.SetCanceled(); }, {" canceled."}, false},
        {"faulted",
         [](auto& s) {
             // An error that wraps two others. The wrapper's own text is not logged; its children
             // are, one line apiece. A child with a code gets the prefix "Error.InvalidTopicName:
             // ", one without a code shows its bare message.
             s.SetErrors({{"One or more errors occurred.",
                           std::nullopt,
                           {{"topic name is invalid", "InvalidTopicName", {}},
                            {"socket closed", std::nullopt, {}}}}});
         },
         {" encounted an error.", "Error.InvalidTopicName: topic name is invalid", "socket closed"},
         false},
    };
    // One reported operation. The permission request takes no callback and ignores the one
    // offered, so its expected answer list stays empty.
    struct Operation {
        const char* name;
        std::function<void(std::function<void(bool)>)> start;
        bool answers;  // has a script callback
    };
    const std::vector<Operation> operations = {
        {"RequestPermissionAsync", [](auto) { FcmManager::InitializeFirebase(); }, false},
        {"SubscribeAsync", [](auto cb) { PushMessageManager::Subscribe("news", cb); }, true},
        {"UnsubscribeAsync", [](auto cb) { PushMessageManager::Unsubscribe("news", cb); }, true},
    };
    for (const Operation& op : operations) {
        for (const Outcome& o : outcomes) {
            SCOPED_TRACE(std::string(op.name) + " " + o.what);
            logs.clear();
            std::vector<bool> answers;
            op.start([&](bool ok) { answers.push_back(ok); });
            // The fake hands out permission requests and topic calls through separate methods, so
            // the source has to be taken from the matching one.
            auto source = std::string(op.name) == "RequestPermissionAsync" ? messaging->TakePermission()
                                                                           : messaging->TakeTopic();
            // Drops whatever starting the operation logged, leaving the lines of its end.
            logs.clear();
            o.end(source);
            EXPECT_EQ(Plain(), Lines{}) << "handled on the main thread, at the next frame";
            Frame();
            Lines want;
            // Only the first line carries the operation's name: a faulted subscription gives
            // "SubscribeAsync encounted an error." and then the error lines as they are.
            for (const auto& l : o.lines) want.push_back(want.empty() ? op.name + l : l);
            EXPECT_EQ(Plain(), want);
            EXPECT_EQ(answers, op.answers ? std::vector<bool>{o.answer} : std::vector<bool>{});
        }
    }
    // Without a callback a topic call only logs.
    logs.clear();
    PushMessageManager::Subscribe("quiet", nullptr);
    messaging->TakeTopic().SetResult({});
    Frame();
    EXPECT_EQ(Plain(), Lines{"SubscribeAsync completed"});
}

TEST_F(PushMessageThreaded, InitAndTheTokenFetch) {
    EXPECT_EQ(PushMessageManager::Token(), "");
    PushMessageManager::Init();
    // Permission is requested before the token, and both are started without waiting for an
    // answer: nothing has been completed yet.
    EXPECT_EQ(messaging->Calls(), (Lines{"RequestPermissionAsync", "GetTokenAsync"}));
    EXPECT_EQ(Plain(), (Lines{"ChannelInit", "Firebase Messaging Initialized", "GetTokenAsync"}));
    EXPECT_EQ(messaging->MessageHandlers(), 1u);
    EXPECT_EQ(messaging->TokenHandlers(), 1u);

    // Started on the main thread: the token is stored there, at the next frame.
    std::thread sdk([&] { messaging->TakeToken().SetResult("SENTINEL-token-1"); });
    sdk.join();
    // The SDK thread has finished, yet the token is still empty: its completion only queued the
    // store for the main thread.
    EXPECT_EQ(PushMessageManager::Token(), "");
    Frame();
    EXPECT_EQ(PushMessageManager::Token(), "SENTINEL-token-1");

    // A failed or cancelled fetch keeps the old token.
    PushMessageManager::Init();
    // A new Init starts a new fetch, so there is a fresh task to fail here and another to cancel
    // below.
    messaging->TakeToken().SetErrors({{"SERVICE_NOT_AVAILABLE", "Unknown", {}}});
    PushMessageManager::Init();
    messaging->TakeToken().SetCanceled();
    Frame();
    EXPECT_EQ(PushMessageManager::Token(), "SENTINEL-token-1");

    // Started off the main thread (start-up's thread-pool thread): stored by the thread that completes it.
    std::thread pool([] { PushMessageManager::Init(); });
    pool.join();
    std::thread completes([&] { messaging->TakeToken().SetResult("SENTINEL-token-2"); });
    completes.join();
    // No Frame() comes before this check: the fetch began on a thread without the main thread's
    // queue, so the completing thread stored the token itself.
    EXPECT_EQ(PushMessageManager::Token(), "SENTINEL-token-2");

    // The SDK's token handler keeps its own token.
    std::thread handler([&] { messaging->DeliverToken("SENTINEL-token-3"); });
    handler.join();
    EXPECT_EQ(FcmManager::Token(), "SENTINEL-token-3");
    // The two classes do not share a token: a refresh delivered by the SDK leaves the fetched one
    // as it was.
    EXPECT_EQ(PushMessageManager::Token(), "SENTINEL-token-2");
    // Brings in lines logged on other threads, so that the search for token text below covers them
    // too.
    Frame();
    for (const auto& line : AllMessages()) EXPECT_EQ(line.find("SENTINEL"), std::string::npos) << line;
}

TEST_F(PushMessageThreaded, MessagesAreLoggedFieldByField) {
    struct Case {
        const char* what;
        engine::FirebaseMessage message;
        Lines lines;
    };
    engine::FirebaseMessage full;
    full.notification = engine::FirebaseNotification{"Sale", "50% off", "body_key", "title_key"};
    full.from = "/topics/news";
    full.link = "https://example.com/sale";
    // Deliberately out of alphabetical order: the expected lines list zeta first, so the data must
    // be logged in the order it came.
    full.data = {{"zeta", "1"}, {"alpha", "two"}};
    // Absent fields produce no line, so an empty message logs just the heading. The two
    // localisation labels run straight into their keys with no separator, and the title's key
    // comes between the body's key and the body.
    const std::vector<Case> cases = {
        {"empty", {}, {"Received a new message"}},
        {"full",
         full,
         {"Received a new message", "title: Sale", "BodyLocalizationKeybody_key",
          "TitleLocalizationKeytitle_key", "body: 50% off", "from: /topics/news",
          "link: https://example.com/sale", "data:", "  zeta: 1", "  alpha: two"}},
    };
    // Once, outside the loop: a second Init would install a second handler and double the lines.
    PushMessageManager::Init();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        logs.clear();
        std::thread sdk([&] { messaging->DeliverMessage(c.message); });
        sdk.join();
        Frame();  // lines logged on another thread arrive at the frame's end
        EXPECT_EQ(Plain(), c.lines);
    }
}

TEST_F(PushMessageThreaded, EverySecondInitInstallsAgainAndDestroyRemovesAll) {
    PushMessageManager::Init();
    PushMessageManager::Init();
    EXPECT_EQ(messaging->MessageHandlers(), 2u);
    EXPECT_EQ(messaging->TokenHandlers(), 2u);
    logs.clear();
    messaging->DeliverMessage({});
    // One message, logged twice, because both installed handlers receive it.
    EXPECT_EQ(Plain(), (Lines{"Received a new message", "Received a new message"}));

    // A single Destroy undoes both Init calls.
    PushMessageManager::Destroy();
    EXPECT_EQ(messaging->MessageHandlers(), 0u);
    EXPECT_EQ(messaging->TokenHandlers(), 0u);
    logs.clear();
    messaging->DeliverMessage({});
    EXPECT_EQ(Plain(), Lines{});
    PushMessageManager::Init();  // Init again after Destroy
    EXPECT_EQ(messaging->MessageHandlers(), 1u);
}

TEST_F(PushMessageThreaded, ScriptsCallbacksAndToken) {
    binding::LuaState lua;
    platform::RegisterPlatformWrappers(lua.L());
    lua.DoString(
        "got = {}\n"
        "PushMessageManager.Subscribe('a', function(ok) got[#got + 1] = ok end)\n"
        "PushMessageManager.Unsubscribe('b', nil)\n"
        "assert(PushMessageManager.Token == '')\n"
        "PushMessageManager.Token = 'set-by-script'\n",
        "push");
    EXPECT_EQ(PushMessageManager::Token(), "set-by-script");
    EXPECT_EQ(messaging->Calls(), (Lines{"SubscribeAsync(a)", "UnsubscribeAsync(b)"}));
    // Topic tasks come out oldest first, so the cancellation goes to Subscribe('a') and the result
    // to Unsubscribe('b').
    messaging->TakeTopic().SetCanceled();
    messaging->TakeTopic().SetResult({});
    Frame();
    // The table is a Lua global, so it survives from the first chunk to this one. Its single entry
    // also shows that the nil callback was accepted and added nothing.
    lua.DoString("assert(#got == 1 and got[1] == false)", "check");
    EXPECT_EQ(Plain(), (Lines{"SubscribeAsync canceled.", "UnsubscribeAsync completed"}));
}

TEST_F(PushMessageThreaded, TheDesktopDefaultAnswersThatItHasNoService) {
    UseDesktopDefaults();
    std::vector<bool> answers;
    PushMessageManager::Init();
    PushMessageManager::Subscribe("news", [&](bool ok) { answers.push_back(ok); });
    Frame();
    // The callback is still answered, with false, so a script waiting for it does not hang.
    EXPECT_EQ(answers, std::vector<bool>{false});
    EXPECT_EQ(PushMessageManager::Token(), "");
    // Having no service is a normal state on the desktop and must not fill the error log.
    EXPECT_EQ(Messages(engine::LogType::Error), Lines{});
}

}  // namespace
