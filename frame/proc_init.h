// ProcInit and ProcInitBattleTest: the start-up game states, which create and start the Lua state and
// run the scripts' start function ("Main", or "MainBattleTest" in the battle-test start).
#pragma once

#include <optional>
#include <string>

#include "frame/proc.h"

namespace frame {

// What the two start-up states share; only the start function differs.
class StartUpProc : public Proc {
  public:
    // The hot-fix module, which runs before the Lua state starts; class "HotFix".
    static constexpr const char* kHotfixModule = "Hotfix/hotfix.dll.txt";

    void process() override {}
    void fixedUpdate() override {}
    void onBegin() override;
    // Raises "ui_lua_start".
    void onEnd() override;
    std::optional<std::string> loadSceneName() override { return std::nullopt; }

  protected:
    explicit StartUpProc(const char* startFunction) : startFunction_(startFunction) {}

  private:
    const char* startFunction_;
};

class ProcInit : public StartUpProc {
  public:
    ProcInit() : StartUpProc("Main") {}
};

class ProcInitBattleTest : public StartUpProc {
  public:
    ProcInitBattleTest() : StartUpProc("MainBattleTest") {}
};

}  // namespace frame
