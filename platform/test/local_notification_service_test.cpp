// Local notifications: the plugin calls and the stored list of ids.
#include "platform/local_notification_service.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "binding/lua_state.h"
#include "engine/player_prefs.h"
#include "platform/platform_wrappers.h"
#include "platform/test/platform_fixture.h"

namespace {

using platform::LocalNotificationService;
using Lines = std::vector<std::string>;
// The fake bridge records a static call as class, dot, method and arguments, so this prefix starts
// every expected line below and, with a method name added, also names the call that a test makes
// throw.
constexpr const char* kPlugin = "com.game.notification.NotificationHelper";

// Expected calls are written out as whole text lines, so comparing them with the bridge's log
// checks order, arguments and the absence of extra calls in one step.
class LocalNotificationTest : public platformtest::PlatformTest {
  protected:
    // The default tells a missing key from a stored empty string, which would both read as empty
    // otherwise.
    std::string List() { return engine::PlayerPrefs::GetString("NotificationList", "(absent)"); }
    // The delay 60 and the text "hi" are fixed here, so this line only matches a
    // CreateNotification call made with those two values.
    static std::string Create(const std::string& id) {
        return std::string(kPlugin) + ".createNotification(" + id + ", 60, hi)";
    }
    static std::string Cancel(const std::string& id) {
        return std::string(kPlugin) + ".cancelNotification(" + id + ")";
    }
};

// Ids are joined with '=', and empty pieces survive in the stored text but are skipped by Init.
// For "a==b=" the pieces are a, empty, b, empty: Init cancels a and b, and creating c appends "=c"
// to give "a==b==c". An id counts as known only when it equals a whole piece, so "a" is added to
// "ab".
TEST_F(LocalNotificationTest, TheStoredList) {
    struct Case {
        const char* what;
        std::optional<std::string> before;  // none: absent
        std::string create;
        std::string after;
        Lines cancelsAtInit;  // Init with the list before
    };
    const std::vector<Case> cases = {
        {"absent", std::nullopt, "a", "a", {}},
        {"empty", "", "a", "a", {}},
        {"one other", "a", "b", "a=b", {Cancel("a")}},
        {"already there", "a=b", "b", "a=b", {Cancel("a"), Cancel("b")}},
        {"empty pieces", "a==b=", "c", "a==b==c", {Cancel("a"), Cancel("b")}},
        {"only separators", "==", "x", "===x", {}},
        {"prefix is not the id", "ab", "a", "ab=a", {Cancel("ab")}},
    };
    auto& service = LocalNotificationService::Inst();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The previous case leaves its list behind, so each case either writes the key or removes
        // it; "absent" and "empty" are different starting points that must give the same result.
        if (c.before)
            engine::PlayerPrefs::SetString("NotificationList", *c.before);
        else
            engine::PlayerPrefs::DeleteKey("NotificationList");
        java->ClearCalls();
        service.Init();
        EXPECT_EQ(java->Calls(), c.cancelsAtInit);
        // Without this second clear the cancels made by Init would still be in the log and the
        // single create line below would not match.
        java->ClearCalls();
        service.CreateNotification(c.create, 60, "hi");
        EXPECT_EQ(java->Calls(), Lines{Create(c.create)});  // the plugin is called even for a known id
        EXPECT_EQ(List(), c.after);
        EXPECT_EQ(java->LiveRefs(), 0);
    }
    // Cancelling keeps the id; the next start cancels it again.
    engine::PlayerPrefs::SetString("NotificationList", "a=b");
    java->ClearCalls();
    service.CancelNotification("a");
    EXPECT_EQ(List(), "a=b");
    service.Init();
    // The first line comes from CancelNotification itself, the other two from Init walking the
    // unchanged list "a=b".
    EXPECT_EQ(java->Calls(), (Lines{Cancel("a"), Cancel("a"), Cancel("b")}));
    EXPECT_EQ(Messages(engine::LogType::Error), Lines{});
}

TEST_F(LocalNotificationTest, FailuresAreLoggedAndNeverRaised) {
    auto& service = LocalNotificationService::Inst();
    engine::PlayerPrefs::SetString("NotificationList", "a=b");
    // The bridge keeps throwing for this method until told otherwise, and a call that throws is
    // still counted, so two calls and two log lines show that Init goes on to b after a has
    // failed.
    java->Throw(std::string(kPlugin) + ".cancelNotification", "java.lang.IllegalStateException: a");
    service.Init();  // both cancels are tried
    EXPECT_EQ(java->CallCount(std::string(kPlugin) + ".cancelNotification"), 2);
    java->Throw(std::string(kPlugin) + ".createNotification", "java.lang.SecurityException");
    // The id must be a new one: with a or b the list would stay the same whether or not the
    // failure was handled.
    service.CreateNotification("c", 5, "x");
    EXPECT_EQ(List(), "a=b");  // not added when the plugin failed
    EXPECT_EQ(Messages(engine::LogType::Error),
              (Lines{"java.lang.IllegalStateException: a", "java.lang.IllegalStateException: a",
                     "java.lang.SecurityException"}));
    EXPECT_EQ(java->LiveRefs(), 0);
}

// An id that cannot be kept in the list is refused with an error line and no plugin call, and the
// preference writes after it all reach the file.
TEST_F(LocalNotificationTest, RefusedIdsLeaveTheListAndLaterWritesIntact) {
    // An id containing '=' would read back as two ids, so "b=c" could never be cancelled under its
    // own name.
    struct Case {
        const char* what;
        std::string id;
    };
    const Case cases[] = {
        {"the separator", "b=c"},
        {"bytes that are not UTF-8", "b\xff\xfe"},
    };
    auto& service = LocalNotificationService::Inst();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The writes of the previous case would otherwise still be stored and could satisfy the
        // checks below on their own.
        engine::PlayerPrefs::DeleteAll();
        engine::PlayerPrefs::SetString("NotificationList", "a");
        java->ClearCalls();
        logs.clear();
        service.CreateNotification(c.id, 5, "x");
        EXPECT_EQ(java->Calls(), Lines{});
        EXPECT_EQ(List(), "a");
        EXPECT_EQ(Messages(engine::LogType::Error).size(), 1u);

        // These writes stand on both sides of an accepted notification. Reload drops the values in
        // memory, so the reads after it see what was really stored; the -1 defaults tell a lost
        // key from a stored 0.
        engine::PlayerPrefs::SetInt("FB_LOGIN", 1);
        engine::PlayerPrefs::SetInt("G_LOGIN", 0);
        service.CreateNotification("daily", 60, "hi");
        engine::PlayerPrefs::SetFloat("volume", 0.5f);
        engine::PlayerPrefs::SetString("language", "de");
        engine::PlayerPrefs::Reload();
        EXPECT_EQ(engine::PlayerPrefs::GetInt("FB_LOGIN", -1), 1);
        EXPECT_EQ(engine::PlayerPrefs::GetInt("G_LOGIN", -1), 0);
        EXPECT_EQ(List(), "a=daily");
        EXPECT_EQ(engine::PlayerPrefs::GetFloat("volume", -1), 0.5f);
        EXPECT_EQ(engine::PlayerPrefs::GetString("language"), "de");
        // Still the one line from the refused id, so the accepted "daily" logged nothing.
        EXPECT_EQ(Messages(engine::LogType::Error).size(), 1u);
    }
}

TEST_F(LocalNotificationTest, ScriptsAndTheDesktopDefault) {
    UseDesktopDefaults();  // accepts and drops both plugin calls
    binding::LuaState lua;
    platform::RegisterPlatformWrappers(lua.L());
    // Inst is read as a field and New is called as a function. The list lives in the preferences
    // and not in the object, so "weekly" created through a second object joins "daily" from the
    // first, and cancelling "daily" does not remove it.
    lua.DoString(
        "local inst = LocalNotificationService.Inst\n"
        "inst:CreateNotification('daily', 86400, 'Come back')\n"
        "LocalNotificationService.New():CreateNotification('weekly', 5, 'x')\n"
        "inst:CancelNotification('daily')\n"
        "inst:Init()\n",
        "notify");
    EXPECT_EQ(List(), "daily=weekly");
    EXPECT_EQ(Messages(engine::LogType::Error), Lines{});
}

}  // namespace
