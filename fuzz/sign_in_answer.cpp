// Feeds arbitrary bytes to the Google sign-in channel as the plugin's answer: nothing may crash, a
// refused answer fails with the fixed text only (nothing of the answer in it), and a signed-in channel
// holds both texts of the answer.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "engine/application.h"
#include "platform/signin/google_sign_in_manager.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    auto dir = std::filesystem::temp_directory_path() / "fuzz_sign_in_answer";
    std::filesystem::create_directories(dir);
    engine::Application::SetPersistentDataPath(dir.string());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string answer(reinterpret_cast<const char*>(data), size);
    platform::GoogleSignInManager channel;
    channel.Login();
    try {
        channel.OnSignIn(answer);
    } catch (const std::runtime_error& e) {
        if (std::strcmp(e.what(), platform::GoogleSignInManager::kBadAnswer) != 0) std::abort();
        if (channel.LoggedIn || channel.loginState != 0) std::abort();
    }
    if (channel.IsLogging()) std::abort();
    if (channel.loginState == 1 && (!channel.tokenString || !channel.UserID || !channel.LoggedIn))
        std::abort();
    return 0;
}
