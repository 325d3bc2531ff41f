/*
 * Sends text messages to game objects by name and checks which handlers run. A send on the main
 * thread calls the handler at once and returns whether one was found, while a send from another
 * thread is held until the next frame.
 */
#include "engine/messages.h"

#include <gtest/gtest.h>

#include <thread>

#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/test/engine_fixture.h"

namespace {

class Receiver : public engine::Component {
  public:
    void Awake() override {
        RegisterMessage("OnGPlusSignIn", [this](const std::string& text) { got.push_back(text); });
    }
    std::vector<std::string> got;
};

class MessagesTest : public enginetest::EngineTest {};

TEST_F(MessagesTest, ReachesTheNamedObjectsHandlers) {
    auto* r = engine::GameObject::Create("PlatformUtils")->AddComponent<Receiver>();
    EXPECT_TRUE(engine::SendMessage("PlatformUtils", "OnGPlusSignIn", "{}"));
    EXPECT_FALSE(engine::SendMessage("PlatformUtils", "Other", "x"));
    EXPECT_FALSE(engine::SendMessage("Nobody", "OnGPlusSignIn", "x"));
    EXPECT_EQ(r->got, (std::vector<std::string>{"{}"}));
    // One warning for the message without a handler and one for the object that does not exist.
    EXPECT_EQ(Messages(engine::LogType::Warning).size(), 2u);
}

TEST_F(MessagesTest, ThreadedSendsArriveOnTheMainThreadNextFrame) {
    auto* r = engine::GameObject::Create("PlatformUtils")->AddComponent<Receiver>();
    std::thread([] { engine::SendMessage("PlatformUtils", "OnGPlusSignIn", "late"); }).join();
    // The sending thread has already been joined, so an empty list means the message is waiting,
    // not still on its way.
    EXPECT_TRUE(r->got.empty());
    Frame();
    EXPECT_EQ(r->got, (std::vector<std::string>{"late"}));
}

}  // namespace
