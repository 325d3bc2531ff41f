/*
 * Checks the event bus: delivery order, int and text keys, script identity, failures, list changes
 * during delivery, and events from other threads. The fixture gives each test its own bus and a
 * list, seen, which the recorders and the script step both write to, so one comparison shows who
 * ran and in which order. A dispatch on the test's thread delivers before it returns. A dispatch
 * from another thread is queued and reaches its handlers when the test's thread calls
 * DrainQueuedEvents.
 */
#include "core/event_manager.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using core::EventHandler;
using core::EventManager;

// Records every delivery, host handlers and the script step alike, as "who:key:param".
class EventManagerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The key is a variant of an int and a text view. An int key is written with a leading #
        // and a text key with a leading quote, so 5 and "5" show up in seen as #5 and '5.
        bus.SetScriptDispatcher([this](const EventManager::EventKey& key, const std::any& param) {
            std::string k = std::holds_alternative<int32_t>(key)
                                ? "#" + std::to_string(std::get<int32_t>(key))
                                : "'" + std::string(std::get<std::string_view>(key));
            seen.push_back("lua:" + k + ":" + Text(param));
        });
    }
    // The pointer form of any_cast gives null on a wrong type instead of throwing, so the types
    // can be tried in turn. The match is exact: a string literal put straight into the any is not
    // a std::string and would read as "?".
    static std::string Text(const std::any& p) {
        if (!p.has_value()) return "nil";
        if (auto* i = std::any_cast<int>(&p)) return std::to_string(*i);
        if (auto* s = std::any_cast<std::string>(&p)) return *s;
        return "?";
    }
    // The name is captured by value, so the handler stays usable after this call returns. Each
    // call makes a handler of its own: two recorders with the same name are not equal to the bus.
    EventHandler Recorder(std::string who) {
        return [this, who](const std::any& p) { seen.push_back(who + ":" + Text(p)); };
    }
    EventManager bus;
    std::vector<std::string> seen;
};

class EventManagerThreaded : public EventManagerTest {};

TEST_F(EventManagerTest, HandlersRunInOrderThenTheScriptStep) {
    auto a = Recorder("a"), b = Recorder("b");
    bus.RegisterEvent(1, a);
    bus.RegisterEvent(1, b);
    bus.RegisterEvent(1, a);  // twice: called twice
    bus.DispatchEvent(1, 7);
    EXPECT_EQ(seen, (std::vector<std::string>{"a:7", "b:7", "a:7", "lua:#1:7"}));

    // One UnregisterEvent removes the most recent registration only.
    seen.clear();
    bus.UnregisterEvent(1, a);
    bus.DispatchEvent(1, {});
    // From a, b, a the last entry goes, which leaves a, b. Had the first one gone, the order would
    // be b, a.
    EXPECT_EQ(seen, (std::vector<std::string>{"a:nil", "b:nil", "lua:#1:nil"}));

    // A handler never registered, or a key never used, changes nothing.
    bus.UnregisterEvent(1, Recorder("a"));
    bus.UnregisterEvent(99, a);
    seen.clear();
    bus.DispatchEvent(1, {});
    // Still a, b and the script step.
    EXPECT_EQ(seen.size(), 3u);
}

TEST_F(EventManagerTest, KeysAndTheirLifetime) {
    auto h = Recorder("h");
    bus.RegisterEvent("go", h);
    bus.UnregisterEvent("go", h);
    EXPECT_FALSE(bus.HasEvent("go"));  // the last handler gone: the key is forgotten
    bus.DispatchEvent("go", std::string("x"));
    EXPECT_EQ(seen, (std::vector<std::string>{"lua:'go:x"}));  // the script step runs regardless

    bus.RegisterEvent(3, nullptr);  // a null handler makes an empty key ...
    EXPECT_TRUE(bus.HasEvent(3));
    bus.RegisterEvent(3, h);
    bus.RegisterEvent(3, EventHandler());  // ... and leaves an existing list alone
    seen.clear();
    bus.DispatchEvent(3, 1);
    EXPECT_EQ(seen, (std::vector<std::string>{"h:1", "lua:#3:1"}));

    // The int key 5 and the text "5" are different events.
    bus.RegisterEvent(5, Recorder("int"));
    bus.RegisterEvent("5", Recorder("text"));
    seen.clear();
    bus.DispatchEvent(5, {});
    bus.DispatchEvent("5", {});
    EXPECT_EQ(seen, (std::vector<std::string>{"int:nil", "lua:#5:nil", "text:nil", "lua:'5:nil"}));

    // Clear forgets the int keys only.
    bus.Clear();
    seen.clear();
    bus.DispatchEvent(5, {});
    bus.DispatchEvent("5", {});
    EXPECT_EQ(seen, (std::vector<std::string>{"lua:#5:nil", "text:nil", "lua:'5:nil"}));
}

TEST_F(EventManagerTest, WithoutAScriptStepOnlyHostHandlersRun) {
    bus.SetScriptDispatcher(nullptr);
    bus.RegisterEvent(1, Recorder("a"));
    bus.RegisterEvent("t", Recorder("b"));
    bus.DispatchEvent(1, 2);
    bus.DispatchEvent("t", 3);
    // With no handler and no script step the event leaves no trace, and it is not an error.
    bus.DispatchEvent("none", 4);
    EXPECT_EQ(seen, (std::vector<std::string>{"a:2", "b:3"}));
}

TEST_F(EventManagerTest, ScriptIdentityMakesHandlersEqual) {
    // Only the address of this variable matters. The two lambdas differ, but they carry the same
    // identity pointer, so the bus takes the second for the first and removes it. That left the
    // key without handlers, so it is forgotten.
    int luaFunction = 0;  // stands for the script's function
    EventHandler first([this](const std::any&) { seen.push_back("first"); }, &luaFunction);
    EventHandler second([this](const std::any&) { seen.push_back("second"); }, &luaFunction);
    bus.RegisterEvent(1, first);
    bus.UnregisterEvent(1, second);
    EXPECT_FALSE(bus.HasEvent(1));
}

TEST_F(EventManagerThreaded, AThrowingHandlerEndsItsEventOnly) {
    bus.RegisterEvent("e", Recorder("a"));
    // Fails for 1 and lets 2 pass, so the same three registrations serve both the failing and the
    // good event.
    bus.RegisterEvent("e", [](const std::any& p) {
        if (std::any_cast<int>(p) == 1) throw std::runtime_error("handler failed");
    });
    bus.RegisterEvent("e", Recorder("b"));
    EXPECT_THROW(bus.DispatchEvent("e", 1), std::runtime_error);
    EXPECT_EQ(seen, (std::vector<std::string>{"a:1"}));  // neither b nor the script step

    seen.clear();
    // The thread is joined at once, so 1 and 2 are both queued, in that order, before the drain
    // begins.
    std::jthread([this] {
        bus.DispatchEvent("e", 1);
        bus.DispatchEvent("e", 2);
    }).join();
    // The handler's exception leaves the drain and ends it there, so event 2 needs a second call.
    EXPECT_THROW(bus.DrainQueuedEvents(), std::runtime_error);
    EXPECT_EQ(seen, (std::vector<std::string>{"a:1"}));
    bus.DrainQueuedEvents();  // the failed event is gone, the next one stayed queued
    EXPECT_EQ(seen, (std::vector<std::string>{"a:1", "a:2", "b:2", "lua:'e:2"}));
}

TEST_F(EventManagerTest, HandlersMayChangeTheListDuringDelivery) {
    EventHandler late = Recorder("late");
    EventHandler self;
    // The handler captures the variable self by reference, because it must name itself to be
    // unregistered. The variable therefore has to outlive both dispatches.
    self = [&](const std::any&) {
        seen.push_back("self");
        bus.UnregisterEvent(1, self);
        bus.RegisterEvent(1, late);
    };
    bus.RegisterEvent(1, self);
    bus.RegisterEvent(1, Recorder("other"));
    // This delivery works on the list as it was at the start: other still runs although self has
    // just left the list, and late is not called yet. The second dispatch finds other, late.
    bus.DispatchEvent(1, {});
    bus.DispatchEvent(1, {});
    EXPECT_EQ(seen, (std::vector<std::string>{"self", "other:nil", "lua:#1:nil", "other:nil", "late:nil",
                                              "lua:#1:nil"}));
}

TEST_F(EventManagerTest, EventDefValues) {
    EXPECT_EQ(core::EventDef::UI_ON_HOFIX_NEED_RESTART, "ui_on_hotfix_need_restart");
    EXPECT_EQ(core::EventDef::SYS_TCP_CONNECT_FINISH, "sys_tcp_connect_success");
}

TEST_F(EventManagerThreaded, QueuedEventsArriveAtTheDrainInQueueOrder) {
    std::vector<int> order;
    bus.SetScriptDispatcher(nullptr);
    // The handlers run on the test's thread, at the direct dispatch or in the drain, so order
    // needs no lock.
    bus.RegisterEvent(1, [&](const std::any& p) { order.push_back(std::any_cast<int>(p)); });
    bus.RegisterEvent("main", [&](const std::any&) { order.push_back(-1); });
    bus.RegisterEvent("spawn", [&](const std::any&) {
        // Queued from another thread while the drain runs: delivered by this same drain.
        std::jthread([&] { bus.DispatchEvent(1, 999); }).join();
    });

    // One producer sends 0 to 499 and the other 10000 to 10499, so a value tells which thread it
    // came from.
    constexpr int kEach = 500;
    {
        std::jthread p1([&] {
            for (int i = 0; i < kEach; ++i) bus.DispatchEvent(1, i);
        });
        std::jthread p2([&] {
            for (int i = 0; i < kEach; ++i) bus.DispatchEvent(1, 10000 + i);
            bus.DispatchEvent("spawn", {});
        });
        // The producers may still be running here, but their events are only queued, so -1 is the
        // first entry in any case. The end of the block joins both threads.
        bus.DispatchEvent("main", {});  // on the main thread: at once
    }
    ASSERT_EQ(order, (std::vector<int>{-1}));
    bus.DrainQueuedEvents();

    // 2 * 500 numbers, the -1 from "main" and the 999 from "spawn" make 1002 entries.
    ASSERT_EQ(order.size(), 2u * kEach + 2);
    // Both producers had ended before the drain, so the event queued while it ran stands behind
    // all of theirs.
    EXPECT_EQ(order.back(), 999);
    int next1 = 0, next2 = 10000;
    // Leaves out the -1 in front and the 999 at the end. How the two threads interleave is not
    // fixed, so only each producer's own order is checked: 0, 10000, 10001, 1 would pass, 1, 0
    // would not.
    for (size_t i = 1; i + 1 < order.size(); ++i) {
        if (order[i] < 10000)
            ASSERT_EQ(order[i], next1++);
        else
            ASSERT_EQ(order[i], next2++);
    }
}

}  // namespace
