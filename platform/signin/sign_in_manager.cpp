/*
 * Looks channels up by name in one class-wide map and forwards each call to the channel found,
 * with a neutral answer when there is none.
 */
#include "platform/signin/sign_in_manager.h"

namespace platform {

// The pointer is borrowed: replacing the map entry can destroy the channel, so callers use it at
// once and do not keep it.
ISignInManager* SignInManager::Find(const std::string& name) {
    auto it = managers.find(name);
    return it == managers.end() ? nullptr : it->second.get();
}

void SignInManager::Register(const std::string& name, std::shared_ptr<ISignInManager> channel) {
    managers[name] = std::move(channel);
}

bool SignInManager::hasSignInAbility(const std::string& name) {
    return managers.count(name) != 0;
}
void SignInManager::Login(const std::string& name) {
    if (auto* c = Find(name)) c->Login();
}
bool SignInManager::IsLogging(const std::string& name) {
    auto* c = Find(name);
    return c && c->IsLogging();
}
void SignInManager::Logout(const std::string& name) {
    if (auto* c = Find(name)) c->Logout();
}
bool SignInManager::hasLogin(const std::string& name) {
    auto* c = Find(name);
    return c && c->hasLogin();
}
int SignInManager::LoginResultState(const std::string& name) {
    auto* c = Find(name);
    return c ? c->LoginResultState() : kLoginNone;
}

void SignInManager::GetUserIDAndToken(const std::string& name, Text& userId, Text& token) {
    userId.reset();
    token.reset();
    // hasLogin is true only for a registered channel, so Find cannot give null here. The presets
    // matter even then: Facebook leaves both outputs alone when it has no access token.
    if (hasLogin(name)) Find(name)->GetUserIDAndToken(userId, token);
}

void SignInManager::GetProfile(const std::string& name, Text& userName, Text& gender, Text& email) {
    userName = "";
    gender = "";
    email.reset();
    if (hasLogin(name)) Find(name)->GetProfile(userName, gender, email);
}

}  // namespace platform
