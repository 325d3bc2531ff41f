/*
 * Drives a Player one frame at a time on a clock the test controls and compares what components
 * record with the expected order. It covers the phases of a frame, errors thrown by callbacks,
 * enabling and disabling, time and physics steps, pacing, and the order in which objects are
 * started and destroyed. Objects are created first and Frame then runs the phases. Most recorders
 * write into a trace local to the test, so their objects have to be gone before the test returns.
 */
#include "engine/player.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <thread>

#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/gui.h"
#include "engine/render_hooks.h"
#include "engine/test/engine_fixture.h"
#include "engine/time.h"
#include "engine/transform.h"

namespace {

using enginetest::EngineTest;
using Trace = std::vector<std::string>;

// Records every callback with its object's name.
class Recorder : public engine::Component {
  public:
    explicit Recorder(Trace* trace) : trace_(trace) {}
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void FixedUpdate() override { Note("FixedUpdate"); }
    void Update() override { Note("Update"); }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnGUI() override { Note("OnGUI"); }
    void OnApplicationQuit() override { Note("Quit"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
    void Note(const std::string& what) { trace_->push_back(name() + "." + what); }

  private:
    // Not owned. It must outlive the component, since OnDisable and OnDestroy still write to it.
    Trace* trace_;
};

class FrameOrderTest : public EngineTest {};

TEST_F(FrameOrderTest, OneFrameRunsThePhasesInOrderWithThreadedLog) {
    Trace trace;
    // Equal to the length of the first frame below, so that frame holds exactly one FixedUpdate.
    engine::Time::SetFixedDeltaTime(0.02);
    auto* a = engine::GameObject::Create("a");
    auto* b = engine::GameObject::Create("b");
    a->AddComponent<Recorder>(&trace);
    EXPECT_EQ(trace, (Trace{"a.Awake", "a.OnEnable"})) << "creation runs before AddComponent returns";
    auto* rb = b->AddComponent<Recorder>(&trace);
    // The trace is passed as a parameter instead of captured: the lambda object dies at the end of
    // this statement, while parameters are kept in the coroutine's own frame until it ends.
    rb->StartCoroutine([](Trace* t) -> engine::Routine {
        t->push_back("routine.first");
        co_await engine::NextFrame{};
        t->push_back("routine.next");
        co_await engine::EndOfFrame{};
        t->push_back("routine.endOfFrame");
    }(&trace));
    engine::RenderHooks::AddFrameBegin([&] { trace.push_back("frameBegin"); });
    engine::RenderHooks::AddRender([&] { trace.push_back("render"); });
    engine::RenderHooks::AddFrameEnd([&] { trace.push_back("frameEnd"); });
    engine::Logger::AddCallback(
        [&](const std::string& m, const std::string&, engine::LogType) { trace.push_back("log:" + m); });
    // Logged from another thread, so it is queued and shows up in the trace only when the frame
    // delivers it.
    std::thread([] { engine::Debug::Log("queued"); }).join();

    // Drops what creation recorded, including routine.first, which ran inside StartCoroutine.
    trace.clear();
    Frame(0.02);
    // A routine waiting for the next frame resumes between Update and LateUpdate, one waiting for
    // the end of the frame resumes after OnGUI, and queued log messages come last.
    EXPECT_EQ(trace, (Trace{"a.Start", "b.Start", "a.FixedUpdate", "b.FixedUpdate", "a.Update", "b.Update",
                            "routine.next", "a.LateUpdate", "b.LateUpdate", "frameBegin", "render",
                            "frameEnd", "a.OnGUI", "b.OnGUI", "routine.endOfFrame", "log:queued"}));

    trace.clear();
    engine::Destroy(a);
    Frame(0.0);
    // The destroyed object still takes part in the whole frame and gets OnDisable before OnDestroy
    // at its end.
    EXPECT_EQ(trace, (Trace{"a.Update", "b.Update", "a.LateUpdate", "b.LateUpdate", "frameBegin", "render",
                            "frameEnd", "a.OnGUI", "b.OnGUI", "a.OnDisable", "a.OnDestroy"}))
        << "destroy is deferred to the frame's end; no physics step without elapsed time";
    EXPECT_EQ(engine::GameObject::Find("a"), nullptr);

    trace.clear();
    engine::GuiPass::SetShown(false);  // nothing shows the GUI: no OnGUI runs
    Frame(0.0);
    engine::GuiPass::SetShown(true);
    EXPECT_EQ(trace, (Trace{"b.Update", "b.LateUpdate", "frameBegin", "render", "frameEnd"}));

    trace.clear();
    // Shut down here, while the trace still exists, because b's last callbacks write to it.
    player->Shutdown();
    EXPECT_EQ(trace, (Trace{"b.Quit", "b.OnDisable", "b.OnDestroy"}));
}

// Throws from every frame callback until told otherwise.
class Thrower : public engine::Component {
  public:
    void Update() override { throw std::runtime_error("update failed"); }
    // Not a std::exception, so there is no text to report and the log says "unknown error".
    void LateUpdate() override { throw 42; }
};
class Counter : public engine::Component {
  public:
    void Update() override { ++updates; }
    int updates = 0;
};

TEST_F(FrameOrderTest, AnErrorEndsOnlyThatCallback) {
    auto* go = engine::GameObject::Create("x");
    // Attached before the counter, so its throw comes first in the Update phase and would keep the
    // counter from running if it ended the phase.
    go->AddComponent<Thrower>();
    auto* counter = go->AddComponent<Counter>();
    Frame();
    Frame();
    EXPECT_EQ(counter->updates, 2);
    auto exceptions = Messages(engine::LogType::Exception);
    // The same two errors appear in both frames: a component that throws is not disabled and is
    // called again.
    EXPECT_EQ(exceptions,
              (std::vector<std::string>{"update failed (in Update)", "unknown error (in LateUpdate)",
                                        "update failed (in Update)", "unknown error (in LateUpdate)"}));
}

class Toggler : public engine::Component {
  public:
    void Update() override { ++updates; }
    void OnEnable() override { ++enables; }
    void OnDisable() override { ++disables; }
    int updates = 0, enables = 0, disables = 0;
};

TEST_F(FrameOrderTest, DisabledComponentsAndInactiveObjectsGetNoUpdates) {
    auto* go = engine::GameObject::Create("x");
    auto* t = go->AddComponent<Toggler>();
    Frame();
    t->SetEnabled(false);
    Frame();
    go->SetActive(false);
    t->SetEnabled(true);  // still on an inactive object
    Frame();
    go->SetActive(true);
    Frame();
    // Only the first and the last frame count. In the second the component is disabled and in the
    // third its object is inactive.
    EXPECT_EQ(t->updates, 2);
    // Once when attached and once when the object becomes active again; enabling the component on
    // the inactive object calls nothing.
    EXPECT_EQ(t->enables, 2);
    // Only SetEnabled(false) counts, as deactivating the object finds the component already
    // disabled.
    EXPECT_EQ(t->disables, 1);
}

TEST_F(FrameOrderTest, RefReadsNullOnceTheObjectIsDestroyed) {
    auto* go = engine::GameObject::Create("x");
    engine::Ref<Counter> ref(go->AddComponent<Counter>());
    // A reference to a base type made from another reference follows the same object and turns
    // null with it.
    engine::Ref<engine::Component> base = ref;
    engine::Destroy(go);
    EXPECT_TRUE(ref) << "still there until the frame's end";
    Frame();
    EXPECT_FALSE(ref);
    EXPECT_EQ(base.get(), nullptr);
    // Using a dead reference throws instead of touching the destroyed component.
    EXPECT_THROW(ref->updates++, engine::MissingReference);
}

TEST_F(FrameOrderTest, TimeFollowsTheClockScaleAndCap) {
    engine::Time::SetTimeScale(0.5);
    Frame(0.1);
    EXPECT_EQ(engine::Time::frameCount(), 1);
    EXPECT_DOUBLE_EQ(engine::Time::unscaledDeltaTime(), 0.1);
    EXPECT_DOUBLE_EQ(engine::Time::deltaTime(), 0.05);
    Frame(10.0);  // a stall: the scaled step is capped
    // The cap is applied before the scale, so the step is half the maximum.
    EXPECT_DOUBLE_EQ(engine::Time::deltaTime(), engine::Time::maximumDeltaTime() * 0.5);
    // Unscaled time ignores the cap: 0.1 + 10.0 = 10.1.
    EXPECT_DOUBLE_EQ(engine::Time::unscaledTime(), 10.1);
}

class Physics : public engine::Component {
  public:
    void FixedUpdate() override { ++steps; }
    int steps = 0;
};

TEST_F(FrameOrderTest, PhysicsStepsFollowElapsedScaledTime) {
    engine::Time::SetFixedDeltaTime(0.02);
    auto* p = engine::GameObject::Create("p")->AddComponent<Physics>();
    struct Case {
        double dt;
        int steps;
    };
    // The rows share one player and time left over carries on, so their order matters. With steps
    // of 0.02: 0.01 is too little; 0.01 + 0.011 = 0.021 gives one step and leaves 0.001; adding
    // 0.05 makes 0.051, two steps with 0.011 left; a frame of 0 adds nothing.
    for (Case c : {Case{0.01, 0}, Case{0.011, 1}, Case{0.05, 2}, Case{0.0, 0}}) {
        p->steps = 0;
        Frame(c.dt);
        EXPECT_EQ(p->steps, c.steps) << "dt " << c.dt;
    }
}

TEST_F(FrameOrderTest, RunStopsOnQuitOrFrameLimitAndPaces) {
    class Quitter : public engine::Component {
      public:
        void Update() override {
            // Quitting during the third frame lets that frame count, so Run returns 3.
            if (engine::Time::frameCount() == 3) engine::Application::Quit();
        }
    };
    engine::GameObject::Create("q")->AddComponent<Quitter>();
    engine::Application::SetTargetFrameRate(10);
    EXPECT_EQ(player->Run(), 3);
    // Three frames of 0.1 s each.
    EXPECT_NEAR(clock->Now(), 0.3, 1e-9) << "paced at 10 frames a second";
    EXPECT_EQ(engine::GameObject::Find("q"), nullptr) << "Run shuts down";
}

TEST_F(FrameOrderTest, FocusAndPauseReachEveryComponent) {
    struct Watch : engine::Component {
        void OnApplicationFocus(bool f) override { seen.push_back(f ? "focus" : "blur"); }
        void OnApplicationPause(bool p) override { seen.push_back(p ? "pause" : "resume"); }
        std::vector<std::string> seen;
    };
    auto* w1 = engine::GameObject::Create("a")->AddComponent<Watch>();
    auto* w2 = engine::GameObject::Create("b")->AddComponent<Watch>();
    player->SetFocus(false);
    player->SetPause(true);
    EXPECT_EQ(w1->seen, (std::vector<std::string>{"blur", "pause"}));
    EXPECT_EQ(w2->seen, w1->seen);
}

}  // namespace

namespace {

class Killer : public engine::Component {
  public:
    // Destroys at once, in the middle of the start phase, while the victim's own component may
    // still be waiting for its Start.
    void Start() override { engine::Player::Current()->DestroyNow(victim); }
    engine::GameObject* victim = nullptr;
};
class Starter : public engine::Component {
  public:
    void Start() override { ++starts; }
    // Shared by all instances, so a count survives the components that made it; each test sets it
    // to 0 first.
    static inline int starts = 0;
};

TEST_F(FrameOrderTest, AComponentDestroyedByAnEarlierStartIsNotStarted) {
    Starter::starts = 0;
    // Created first, so its Start runs before those of the two Starters.
    auto* killer = engine::GameObject::Create("k")->AddComponent<Killer>();
    killer->victim = engine::GameObject::Create("v");
    killer->victim->AddComponent<Starter>();
    engine::GameObject::Create("w")->AddComponent<Starter>();
    Frame();
    // Only the one on "w" starts: removing v's component from the list must not make the phase
    // skip the one after it.
    EXPECT_EQ(Starter::starts, 1);
    EXPECT_EQ(engine::GameObject::Find("v"), nullptr);
}

// The start list closes up after each frame's starts; a component waiting there is still found in
// its place when it is destroyed, and the one after it still starts.
TEST_F(FrameOrderTest, AComponentDestroyedWhileWaitingToStartNeverStarts) {
    Starter::starts = 0;
    engine::GameObject::Create("first")->AddComponent<Starter>();
    auto* a = engine::GameObject::Create("a")->AddComponent<Starter>();
    auto* b = engine::GameObject::Create("b")->AddComponent<Starter>();
    // Disabled before their first frame, a and b stay on the start list while "first" starts and
    // leaves it.
    a->SetEnabled(false);
    b->SetEnabled(false);
    Frame();
    EXPECT_EQ(Starter::starts, 1);
    engine::Destroy(a->gameObject());
    Frame();
    b->SetEnabled(true);
    Frame();
    // A second frame shows that b is not started again.
    Frame();
    EXPECT_EQ(Starter::starts, 2) << "b once, a never";
}

// Records its OnDestroy under a tag; destroys its victim at once from there, when it has one.
class Witness : public engine::Component {
  public:
    Witness(Trace* trace, std::string tag) : trace_(trace), tag_(std::move(tag)) {}
    void OnDestroy() override {
        trace_->push_back(tag_);
        // The tag is written before the victim goes, so the victim's tags follow it in the trace.
        // The reference reads null once the victim is destroyed, and then nothing more is done.
        if (auto* v = victim.get()) engine::Player::Current()->DestroyNow(v);
    }
    engine::Ref<engine::GameObject> victim;

  private:
    Trace* trace_;
    std::string tag_;
};

TEST_F(FrameOrderTest, AnOnDestroyThatDestroysItsOwnObjectAtOnceRunsOnce) {
    Trace trace;
    auto* go = engine::GameObject::Create("self");
    // The victim is the object being destroyed, so DestroyNow is called again from inside its own
    // teardown.
    go->AddComponent<Witness>(&trace, "self")->victim = go;
    engine::Ref<engine::GameObject> ref(go);
    engine::Destroy(go);
    Frame();
    EXPECT_FALSE(ref);
    EXPECT_EQ(trace, Trace{"self"});
}

// Every way a teardown happens keeps one order: objects in creation order, each object's components in
// attach order, then its children in sibling order, each before the next object; an object destroyed
// from an earlier OnDestroy goes there and is not destroyed again.
TEST_F(FrameOrderTest, TeardownsDestroyInCreationOrderWithChildrenAfterTheirParent) {
    struct Case {
        const char* name;
        std::function<void(engine::GameObject* a, engine::GameObject* d, engine::GameObject* f)> tearDown;
        // Tags in the order in which OnDestroy must run.
        Trace expected;
    };
    // The tree is a > b > c, then d alone, f > e and m, and keep > kid. Destroying b also destroys
    // d, which is why d comes between b and c. Where objects go in creation order, e precedes its
    // parent f because it was made earlier.
    const Case cases[] = {
        {"shutdown",
         [&](auto...) { player->Shutdown(); },
         {"a1", "a2", "b", "d", "c", "e", "f", "m", "keep", "kid"}},
        {"single-mode load",
         [&](auto...) {
             // An empty scene, so the load only tears down. The keep object and its child survive,
             // while m goes with its unmarked root f.
             engine::SceneManager::RegisterScene({"next", {}});
             engine::SceneManager::LoadScene("next");
             Frame();
         },
         {"a1", "a2", "b", "d", "c", "e", "f", "m"}},
        {"deferred destroys",
         [&](engine::GameObject* a, engine::GameObject* d, engine::GameObject* f) {
             // Deferred destroys run in the order of the requests. By the time d's turn comes, b
             // has already taken it down, and it is not recorded twice.
             engine::Destroy(f);
             engine::Destroy(a);
             engine::Destroy(d);
             Frame();
         },
         {"f", "e", "m", "a1", "a2", "b", "d", "c"}},
    };
    for (const Case& c : cases) {
        Trace trace;
        auto make = [&](const char* name, engine::GameObject* parent = nullptr) {
            auto* go = engine::GameObject::Create(name);
            if (parent) go->transform()->SetParent(parent->transform());
            return go;
        };
        auto* a = make("a");
        auto* e = make("e");  // made before the parent it is given below
        auto* b = make("b", a);
        auto* cc = make("c", b);
        auto* d = make("d");
        auto* f = make("f");
        e->transform()->SetParent(f->transform());
        auto* m = make("m", f);
        engine::DontDestroyOnLoad(m);  // a child follows its root, whatever its own mark
        auto* keep = make("keep");
        engine::DontDestroyOnLoad(keep);
        auto* kid = make("kid", keep);
        a->AddComponent<Witness>(&trace, "a1");
        a->AddComponent<Witness>(&trace, "a2");
        b->AddComponent<Witness>(&trace, "b")->victim = d;
        for (auto* go : {cc, d, e, f, m, keep, kid}) go->AddComponent<Witness>(&trace, go->name());
        Frame();
        c.tearDown(a, d, f);
        EXPECT_EQ(trace, c.expected) << c.name;
        player.reset();  // what is left goes while the trace is still there
        player = std::make_unique<engine::Player>(clock);
    }
}

}  // namespace
