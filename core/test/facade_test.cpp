/*
 * Checks the registry of named managers behind the application facade, and beside it the start-up
 * call, the component that keeps its object across scene loads, and the callbacks that run before
 * an update. Managers added by type become components of the object named "GameManager". The
 * registry, the facade instance and the serial counter are static and outlive a test, so the
 * fixture resets them. Most registry rules are written as tables of steps that one loop plays. A
 * destroyed object is gone only once a frame has run, which is why steps and tests call Frame.
 */
#include "core/facade.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/app_facade.h"
#include "core/base.h"
#include "core/un_destroy.h"
#include "engine/test/engine_fixture.h"

namespace {

// Managers that tell which one of their kind they are.
class Alpha : public core::Manager {
  public:
    // Counts from 1, as the counter is raised before it is read. Seeing "Alpha2" therefore proves
    // that a second object was built and the first one was not handed out again.
    Alpha() : serial(++made) {}
    int serial;
    static inline int made = 0;
};
class Beta : public core::Manager {};
// A component that is not a Manager. It can enter the registry only by being stored by hand.
class Loose : public engine::Component {};

// Turns a lookup result into text that a table can hold. Null has to be tested first; the casts
// after it name the actual class of the object.
std::string Label(engine::Object* o) {
    if (!o) return "null";
    if (auto* a = dynamic_cast<Alpha*>(o)) return "Alpha" + std::to_string(a->serial);
    if (dynamic_cast<Beta*>(o)) return "Beta";
    if (dynamic_cast<Loose*>(o)) return "Loose";
    return "other";
}

// The actions a table can ask for. The two Expect kinds check something; Forget drops the facade
// instance and also checks that a new one takes its place.
enum class Op { AddAlpha, AddBeta, PutLoose, Remove, Frame, Forget, Expect, ExpectAttached };
struct Step {
    Op op;
    std::string name;
    std::string want = "";  // Expect: the label; ExpectAttached: the number of components on "GameManager"
};
struct Case {
    const char* what;
    std::vector<Step> steps;
};

class FacadeTest : public enginetest::EngineTest {
  protected:
    void SetUp() override {
        // The base comes first, because the objects below need its engine. The Loose component
        // sits on an object of its own so that it does not count among the components of
        // "GameManager".
        EngineTest::SetUp();
        core::Facade::ResetRegistry();
        core::AppFacade::Destroy();
        Alpha::made = 0;
        host = engine::GameObject::Create("GameManager");
        loose = engine::GameObject::Create("elsewhere")->AddComponent<Loose>();
    }
    void TearDown() override {
        // The static state is emptied before the base takes its engine down, the reverse of the
        // order in SetUp.
        core::Facade::ResetRegistry();
        core::AppFacade::Destroy();
        EngineTest::TearDown();
    }
    engine::GameObject* host = nullptr;
    Loose* loose = nullptr;
};

TEST_F(FacadeTest, RegistryOperations) {
    const std::vector<Case> cases = {
        {"a second add under a present name keeps the first and attaches nothing",
         {{Op::AddAlpha, "a"},
          {Op::AddAlpha, "a"},
          {Op::AddBeta, "a"},
          {Op::Expect, "a", "Alpha1"},
          {Op::ExpectAttached, "", "1"}}},
        {"unknown names give null", {{Op::Expect, "never", "null"}}},
        {"remove destroys and forgets; a later add attaches anew",
         {{Op::AddAlpha, "a"},
          {Op::Remove, "a"},
          {Op::Expect, "a", "null"},
          {Op::Frame, ""},
          {Op::ExpectAttached, "", "0"},
          {Op::AddAlpha, "a"},
          {Op::Expect, "a", "Alpha2"}}},
        {"a forgotten facade leaves the registry as it was",
         {{Op::AddAlpha, "a"}, {Op::Forget, ""}, {Op::Expect, "a", "Alpha1"}}},
        {"an object stored by hand is kept; a present name is not overwritten",
         {{Op::PutLoose, "l"},
          {Op::AddAlpha, "l"},
          {Op::Expect, "l", "Loose"},
          {Op::ExpectAttached, "", "0"}}},
        {"removing a name never added changes nothing",
         {{Op::AddBeta, "b"}, {Op::Frame, ""}, {Op::Remove, "nothing"}, {Op::Expect, "b", "Beta"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        core::Facade::ResetRegistry();
        // Removes the components at once, without waiting for a frame, so that each case starts
        // with none attached. With the counter back at 0, the first Alpha of each case is Alpha1.
        for (auto* comp : host->Components()) player->DestroyNow(comp);
        Alpha::made = 0;
        for (const auto& s : c.steps) {
            // Fetched again for each step, so the step after a Forget already works through the
            // new facade and shows that the registry did not go with the old one.
            auto facade = core::AppFacade::Instance();
            switch (s.op) {
                case Op::AddAlpha:
                    facade->AddManager<Alpha>(s.name);
                    break;
                case Op::AddBeta:
                    facade->AddManager<Beta>(s.name);
                    break;
                case Op::PutLoose:
                    // This overload stores an existing object under the name and attaches nothing
                    // to "GameManager".
                    facade->AddManager(s.name, loose);
                    break;
                case Op::Remove:
                    facade->RemoveManager(s.name);
                    break;
                case Op::Frame:
                    Frame();
                    break;
                case Op::Forget:
                    core::AppFacade::Destroy();
                    // The local pointer still holds the old instance, so the new one cannot have
                    // been given the same address.
                    EXPECT_NE(core::AppFacade::Instance(), facade);
                    break;
                case Op::Expect:
                    EXPECT_EQ(Label(facade->GetManagerByName(s.name)), s.want) << s.name;
                    break;
                case Op::ExpectAttached:
                    EXPECT_EQ(std::to_string(host->Components().size()), s.want);
                    break;
            }
        }
    }
}

TEST_F(FacadeTest, DestroyedManagersAreAddedAgainAndTypesAreChecked) {
    auto facade = core::AppFacade::Instance();
    facade->AddManager<Alpha>("a");
    // The registry is not told about this. After the frame the name counts as free, so the next
    // add builds a new Alpha, with serial 2, where a living one would have been kept.
    engine::Destroy(facade->GetManager<Alpha>("a"));
    Frame();
    EXPECT_EQ(facade->GetManager<Alpha>("a"), nullptr) << "a destroyed manager reads as null";
    facade->AddManager<Alpha>("a");
    ASSERT_NE(facade->GetManager<Alpha>("a"), nullptr);
    EXPECT_EQ(facade->GetManager<Alpha>("a")->serial, 2);
    // A name held by another type throws, while an unknown name gives null, so a caller can tell
    // the two apart.
    EXPECT_THROW(facade->GetManager<Beta>("a"), core::ManagerTypeMismatch);
    EXPECT_EQ(facade->GetManager<Beta>("absent"), nullptr);
}

TEST_F(FacadeTest, TheGameManagerObjectIsFoundAgainAfterItWasDestroyed) {
    auto facade = core::AppFacade::Instance();
    EXPECT_EQ(facade->AppGameManager(), host);
    engine::Destroy(host);
    Frame();
    EXPECT_EQ(facade->AppGameManager(), nullptr);
    // Without the object there is nothing to attach to. The add fails and leaves no entry under
    // the name.
    EXPECT_THROW(facade->AddManager<Alpha>("a"), std::runtime_error);
    EXPECT_EQ(facade->GetManagerByName("a"), nullptr);
    auto* again = engine::GameObject::Create("GameManager");
    // The object is looked up by name again, so a new one of the same name takes the old one's
    // place without a new facade.
    EXPECT_EQ(facade->AppGameManager(), again);
}

TEST_F(FacadeTest, BaseKeepsItsFacadeAcrossDestroy) {
    auto* b = host->AddComponent<Beta>();
    auto* first = b->facade();
    core::AppFacade::Destroy();
    EXPECT_EQ(b->facade(), first) << "kept, and still valid";
    EXPECT_NE(core::AppFacade::Instance().get(), first);
}

TEST_F(FacadeTest, StartUpClearsTheFlagAndRunsLoadingRestart) {
    std::vector<std::string> ran;
    // Set by hand, as after a shutdown, so that the clearing can be seen.
    core::AppFacade::isShuttingDown = true;
    core::AppFacade::Instance()->StartUp();
    EXPECT_FALSE(core::AppFacade::isShuttingDown);
    EXPECT_EQ(Messages(engine::LogType::Error).size(), 1u) << "no module runner: an error, nothing run";
    core::AppFacade::SetModuleOperationRunner(
        [&](const std::string& path, const std::string& cls, const std::string& op) {
            // Joins the three arguments as "path class.operation", the form compared below.
            ran.push_back(path + " " + cls + "." + op);
            return true;
        });
    core::AppFacade::Instance()->StartUp();
    // The runner refers to the local list, so it must be taken out before the test returns.
    core::AppFacade::SetModuleOperationRunner(nullptr);
    EXPECT_EQ(ran, (std::vector<std::string>{"Internal/Script/loading.dll.txt Loading.Restart"}));
    // Still the one error from the first call: the second StartUp added none.
    EXPECT_EQ(Messages(engine::LogType::Error).size(), 1u);
}

TEST_F(FacadeTest, UnDestroyKeepsItsObjectFromItsFirstFrame) {
    auto* go = engine::GameObject::Create("kept");
    go->AddComponent<core::UnDestroy>();
    EXPECT_FALSE(go->survivesSceneLoads());
    Frame();
    EXPECT_TRUE(go->survivesSceneLoads());
}

TEST(FirstExecutionThreaded, SubscribersFromManyThreadsAreAllCalledInOrder) {
    engine::Logger::Reset();
    auto clock = std::make_shared<engine::ManualClock>();
    engine::Player player(clock);
    engine::GameObject::Create("fx")->AddComponent<core::FirstExecution>();
    std::atomic<int> calls{0};
    std::vector<int> ids;
    std::mutex idsMutex;
    {
        // Four threads with 50 subscriptions each make 200 callbacks. The lock covers only the
        // list of ids, so the subscribe calls themselves do overlap. The end of the block joins
        // the threads, and from there ids needs no lock.
        std::vector<std::jthread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([&] {
                for (int i = 0; i < 50; ++i) {
                    int id = core::FirstExecution::SubscribePreUpdate([&] { ++calls; });
                    std::lock_guard lock(idsMutex);
                    ids.push_back(id);
                }
            });
    }
    std::vector<int> order;
    // Subscribed one after the other from a single thread, so their order is fixed, unlike that of
    // the 200 before them.
    for (int n = 1; n <= 3; ++n)
        ids.push_back(core::FirstExecution::SubscribePreUpdate([&order, n] { order.push_back(n); }));
    player.Step();
    EXPECT_EQ(calls, 200);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    // The callbacks refer to locals of this test, so all 203 must be gone before it returns. The
    // second step shows that none is called any more.
    for (int id : ids) core::FirstExecution::UnsubscribePreUpdate(id);
    player.Step();
    EXPECT_EQ(calls, 200);
}

}  // namespace
