// Sharing, the plugin's photo-share answers, the screenshot routine and the photo upload.
#include "platform/signin/facebook_share.h"

#include <gtest/gtest.h>

#include <thread>

#include "engine/game_object.h"
#include "engine/screen.h"
#include "engine/graphics/png_codec.h"
#include "engine/screen_capture.h"
#include "engine/testing/fake_facebook_share_sdk.h"
#include "platform/signin/facebook_manager.h"
#include "platform/test/platform_fixture.h"

namespace {

using platform::FacebookManager;
using Lines = std::vector<std::string>;

// Exercises the static sharing functions of FacebookManager along their two routes. Link shares,
// feed shares and photo uploads go to the share SDK, and the test plays the answers with Complete;
// the two-argument photo share goes to a Java plugin, which answers through a proxy that InitShare
// must have handed over first. The flags, the last result and the callback are static and would
// carry over from test to test, so the fixture resets them on both sides. Screenshot and upload
// are routines that run on a host component and advance with Frame().
constexpr const char* kActivity = "@com.orvex.player.OrvexPlayer.currentActivity";

// Puts a fake share SDK in place of the real one and supplies a component that can run routines.
class FacebookShareTest : public platformtest::PlatformTest {
  protected:
    void SetUp() override {
        PlatformTest::SetUp();
        FacebookManager::ResetShareStatics();
        engine::FacebookShareSdk::Set(share);
        host = engine::GameObject::Create("host")->AddComponent<engine::Component>();
    }
    // The SDK, the capture source and the screen size are process-wide, so they are put back
    // before the base fixture goes. Resetting the statics also drops a share callback that refers
    // to locals of the finished test.
    void TearDown() override {
        FacebookManager::ResetShareStatics();
        engine::FacebookShareSdk::Set(nullptr);
        engine::ScreenCapture::Set(nullptr);
        engine::Screen::Reset();
        PlatformTest::TearDown();
    }
    // Compares whole lines of any log type, so a blank at the end counts.
    bool Logged(const std::string& line) const {
        const auto all = AllMessages();
        return std::find(all.begin(), all.end(), line) != all.end();
    }
    std::shared_ptr<engine::testing::FakeFacebookShareSdk> share =
        std::make_shared<engine::testing::FakeFacebookShareSdk>();
    // A plain pointer to the component on the "host" object; the fixture does not delete it.
    engine::Component* host = nullptr;
};

TEST_F(FacebookShareTest, DialogModesZeroToThreeSetTheSdkAndOthersOnlyLog) {
    struct Case {
        int mode;
        std::optional<engine::ShareDialogMode> set;
    } cases[] = {{-1, std::nullopt},
                 {0, engine::ShareDialogMode::AUTOMATIC},
                 {1, engine::ShareDialogMode::FEED},
                 {2, engine::ShareDialogMode::NATIVE},
                 {3, engine::ShareDialogMode::WEB},
                 {4, std::nullopt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // Without the reset, mode 4 would still show the WEB that mode 3 set and the check for
        // "not set" would fail.
        share->dialogMode.reset();
        FacebookManager::SetDialogMode(c.mode);
        EXPECT_EQ(share->dialogMode, c.set);
        EXPECT_TRUE(Logged("SetDialogMode " + std::to_string(c.mode)));
    }
}

TEST_F(FacebookShareTest, LinkAndFeedSharesCarryTheirContent) {
    FacebookManager::ShareLinkWithImage("https://game.example/a", "Title", "Desc",
                                        "https://img.example/p.png");
    // Empty URLs have to arrive as absent values, not as empty strings.
    FacebookManager::ShareLinkWithImage("", "T2", "D2", "");  // no content URL and no photo URL
    FacebookManager::FeedShareWithImage("https://game.example/f", "Name", "About", "");
    ASSERT_EQ(share->shares.size(), 2u);
    EXPECT_EQ(share->shares[0].contentURL, "https://game.example/a");
    EXPECT_EQ(share->shares[0].title, "Title");
    EXPECT_EQ(share->shares[0].description, "Desc");
    EXPECT_EQ(share->shares[0].photoURL, "https://img.example/p.png");
    EXPECT_EQ(share->shares[1].contentURL, std::nullopt);
    EXPECT_EQ(share->shares[1].photoURL, std::nullopt);
    ASSERT_EQ(share->feeds.size(), 1u);
    const auto& feed = share->feeds[0];
    EXPECT_EQ(feed.toId, "");
    EXPECT_EQ(feed.link, "https://game.example/f");
    EXPECT_EQ(feed.linkName, "Name");
    EXPECT_EQ(feed.linkCaption, "");
    EXPECT_EQ(feed.linkDescription, "About");
    // Only the picture turns from "" into an absent value; the recipient, caption and media source
    // of a feed share stay empty strings.
    EXPECT_EQ(feed.picture, std::nullopt);
    EXPECT_EQ(feed.mediaSource, "");

    // Completions only log; a share's answer leaves the upload flag alone.
    FacebookManager::isUploadImg = true;
    // One completion for each of the three requests: a success, an error and an empty answer. The
    // fields are the error and the raw text.
    share->Complete({"", "{\"postId\":\"1\"}"});
    share->Complete({"denied", "raw"});
    share->Complete({"", ""});
    EXPECT_TRUE(Logged("ShareCallback Succ {\"postId\":\"1\"}"));
    // The raw text is left out of a share error, whereas the upload's error line further down does
    // include it.
    EXPECT_TRUE(Logged("ShareCallback Error denied"));
    EXPECT_TRUE(FacebookManager::isUploadImg);
}

TEST_F(FacebookShareTest, ThePluginAnswersThroughTheProxy) {
    OnAndroid(true);
    FacebookManager::InitShare();
    EXPECT_EQ(java->Calls().back(),
              std::string("com.game.framework.FacebookShareUtils.Init(") + kActivity +
                  ", @proxy:com.game.framework.FacebookShareUtils$FacebookAndroidCallBack)");
    // The Java references taken for the call have been released, although the proxy stays
    // registered for later answers.
    EXPECT_EQ(java->LiveRefs(), 0);
    ASSERT_EQ(java->ProxyCount(), 1u);

    std::vector<std::pair<int, std::string>> seen;
    FacebookManager::shareCallback.Set([&](int code, const std::string& text) {
        seen.push_back({code, text});
    });
    // Codes 2 and 3 have words of their own. The others tried here, 0 and the unknown 7 included,
    // are logged as success, but the stored result keeps the number as it came.
    struct Case {
        int code;
        const char* line;
    } cases[] = {{1, "ShareCallback Succ done"},
                 {0, "ShareCallback Succ done"},
                 {2, "ShareCallback Cancel done"},
                 {3, "ShareCallback Error done"},
                 {7, "ShareCallback Succ done"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // Emptied each round so that the comparison below sees just the line of this answer.
        logs.clear();
        // The overload with two arguments goes to the plugin and marks a share as running; the one
        // with four goes to the SDK.
        FacebookManager::ShareLinkWithImage("file:///shot.png", "My title");
        EXPECT_TRUE(FacebookManager::isSharing);
        // Starting a share discards the previous result, so a reader cannot mistake round one's
        // answer for round two's.
        EXPECT_FALSE(FacebookManager::shareResult.Get().has_value());
        EXPECT_EQ(java->Calls().back(),
                  "com.game.framework.FacebookShareUtils.SharePhoto(file:///shot.png, My title)");

        // An empty variant is what a Java void method returns.
        EXPECT_TRUE(std::holds_alternative<std::monostate>(
            java->InvokeProxy(0, "callBack", {c.code, std::string("done")})));
        EXPECT_EQ(AllMessages(), Lines{c.line});
        EXPECT_FALSE(FacebookManager::isSharing);
        ASSERT_TRUE(FacebookManager::shareResult.Get().has_value());
        EXPECT_EQ(FacebookManager::shareResult.Get()->type, c.code);
        EXPECT_EQ(FacebookManager::shareResult.Get()->error, "done");
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen.back(), (std::pair<int, std::string>{c.code, "done"}));
    }

    // Other methods, and arguments of other types, are ignored; a null text reads as "".
    seen.clear();
    // A new share is started so that isSharing is true; an ignored call that still ended the share
    // would then show.
    FacebookManager::ShareLinkWithImage("u", "t");
    java->InvokeProxy(0, "toString", {});
    // Differs from the real method name in one capital letter, so the match is case-sensitive.
    java->InvokeProxy(0, "callback", {1, std::string("x")});
    // Here the code is text instead of a number, and in the next call the text argument is
    // missing.
    java->InvokeProxy(0, "callBack", {std::string("1"), std::string("x")});
    java->InvokeProxy(0, "callBack", {1});
    EXPECT_TRUE(seen.empty());
    EXPECT_TRUE(FacebookManager::isSharing);
    java->InvokeProxy(0, "callBack", {1, engine::JavaValue{}});
    EXPECT_EQ(seen, (std::vector<std::pair<int, std::string>>{{1, ""}}));
}

TEST_F(FacebookShareTest, OffAndroidNoJavaCallIsMade) {
    OnAndroid(false);
    FacebookManager::InitShare();
    FacebookManager::ShareLinkWithImage("u", "t");
    EXPECT_TRUE(FacebookManager::isSharing);  // the flags still follow the share
    EXPECT_FALSE(FacebookManager::CheckFbIsInstall());
    EXPECT_TRUE(java->Calls().empty());
    EXPECT_EQ(java->LiveRefs(), 0);
    // Sharing is reported as enabled off Android too, independent of the installed-app check
    // above.
    EXPECT_TRUE(FacebookManager::FaceBookShareEnable());
}

TEST_F(FacebookShareTest, InstalledAppCheckAsksThePluginOnAndroid) {
    OnAndroid(true);
    // No answer has been prepared yet, and the fake then reads as not installed.
    EXPECT_FALSE(FacebookManager::CheckFbIsInstall());
    java->Answer("com.game.utils.PackageUtil.checkPackageInstalled", true);
    EXPECT_TRUE(FacebookManager::CheckFbIsInstall());
    EXPECT_EQ(java->Calls().back(), std::string("com.game.utils.PackageUtil.checkPackageInstalled(") +
                                        kActivity + ", com.facebook.katana)");
    // The Java exception passes through to the caller, and the references taken for the call must
    // be released on that path as well.
    java->Throw("com.game.utils.PackageUtil.checkPackageInstalled", "java.lang.SecurityException");
    EXPECT_THROW(FacebookManager::CheckFbIsInstall(), engine::JavaException);
    EXPECT_EQ(java->LiveRefs(), 0);
}

TEST_F(FacebookShareTest, UploadSendsBothRequestsAndTheFirstAnswerClearsTheFlag) {
    const std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G'};
    // The routine runs up to its first wait inside StartCoroutine, so the log line, the flag and
    // both requests can be checked before a frame has passed.
    auto routine = host->StartCoroutine(FacebookManager::UploadImg(png, "https://img.example/s.png", true));
    // The 4 is the size of the picture in bytes.
    EXPECT_TRUE(Logged("UploadImg 4 https://img.example/s.png"));
    EXPECT_TRUE(FacebookManager::isUploadImg);
    EXPECT_EQ(share->calls, (Lines{"UploadImageToMediaLibrary", "API(me/photos, POST)"}));
    ASSERT_EQ(share->uploads.size(), 1u);
    EXPECT_EQ(share->uploads[0].caption, "Tessarine");
    EXPECT_EQ(share->uploads[0].imageUri, "https://img.example/s.png");
    EXPECT_TRUE(share->uploads[0].shouldLaunchMediaDialog);
    ASSERT_EQ(share->graphs.size(), 1u);
    // The second request carries the same picture as a form file, and the bytes must arrive
    // unchanged.
    ASSERT_EQ(share->graphs[0].form.fields.size(), 1u);
    const auto& field = share->graphs[0].form.fields[0];
    EXPECT_EQ(field.name, "image");
    EXPECT_EQ(field.fileName, "ScreenShot.png");
    EXPECT_EQ(field.data, png);

    EXPECT_FALSE(routine.IsDone());
    Frame();
    EXPECT_TRUE(routine.IsDone());  // one frame, then it ends

    // The routine has already ended, yet both requests are still open: their answers arrive
    // separately from it.
    share->Complete({"", "{\"id\":\"9\"}"});
    EXPECT_FALSE(FacebookManager::isUploadImg);
    EXPECT_TRUE(Logged("UploadImgCallback Succ {\"id\":\"9\"}"));
    FacebookManager::isUploadImg = true;  // a later upload's flag: the second answer clears it too
    share->Complete({"(#200) denied", "{}"});
    EXPECT_TRUE(Logged("UploadImgCallback Error (#200) denied {}"));

    // An empty picture is still sent; just the empty address becomes an absent value.
    host->StartCoroutine(FacebookManager::UploadImg({}, "", false));
    EXPECT_EQ(share->uploads.back().imageUri, std::nullopt);
    EXPECT_FALSE(share->uploads.back().shouldLaunchMediaDialog);
}

TEST_F(FacebookShareTest, OnTheDesktopTheUploadIsAnsweredWithAnErrorAFrameLater) {
    // With no SDK set, the upload still gets an answer, so the flag does not stay up. It comes a
    // frame later and not inside the call, which is why the flag is still true right after the
    // start.
    engine::FacebookShareSdk::Set(nullptr);
    host->StartCoroutine(FacebookManager::UploadImg({1, 2}, "", false));
    EXPECT_TRUE(FacebookManager::isUploadImg);
    Frame();
    EXPECT_FALSE(FacebookManager::isUploadImg);
    EXPECT_TRUE(Logged("UploadImgCallback Error sharing is not available on this platform "));
}

// A drawn frame that the test knows (RGBA, bottom row first), read at the end of the frame.
struct FrameCapture : engine::ScreenCapture {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
    // One line for each read: position, size, texture format and mipmap count, so a test can
    // compare the whole request at once.
    std::vector<std::string> reads;
    bool atEndOfFrame = false;
    // Notes the request first, then copies the known pixels into the texture as the engine would.
    void ReadPixels(int x, int y, int w, int h, engine::Texture2D& into) override {
        reads.push_back(std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(w) + "x" +
                        std::to_string(h) + " " + engine::TextureFormatName(into.format()) + " mips " +
                        std::to_string(into.mipmapCount()));
        atEndOfFrame = engine::detail::InEndOfFramePhase();
        // Has to come before the copy, because the loop indexes rgba without a bounds check of its
        // own.
        engine::CheckCaptureRect(x, y, w, h, width, height, into);
        for (int row = 0; row < h; ++row)
            for (int col = 0; col < w; ++col) {
                // Four bytes a pixel, row by row. In a frame 37 wide read from 0,0, row 1 and
                // column 2 start at (37 + 2) * 4 = 156.
                const std::uint8_t* p = &rgba[((y + row) * width + x + col) * 4];
                into.SetPixel(col, row,
                              engine::Color{p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f});
            }
    }
};

TEST_F(FacebookShareTest, ScreenShotRoundTripsTheDrawnFrameThroughPng) {
    // An odd width is chosen well here: 37 pixels of three bytes make 111 bytes a row, not a
    // multiple of 4, so row padding left in the data would break the comparison.
    engine::Screen::SetResolution(37, 21);
    auto capture = std::make_shared<FrameCapture>();
    capture->width = 37;
    capture->height = 21;
    std::vector<std::uint8_t> rgb;
    for (int y = 0; y < 21; ++y)
        for (int x = 0; x < 37; ++x) {
            for (int c = 0; c < 3; ++c) {
                // The value wraps at 256: x 36, y 20, c 2 gives 252 + 260 + 170 = 682, stored as
                // 170. Row, column and channel each add their own step, so flipped rows or swapped
                // channels change the picture.
                const auto v = static_cast<std::uint8_t>(x * 7 + y * 13 + c * 85);
                capture->rgba.push_back(v);
                rgb.push_back(v);
            }
            capture->rgba.push_back(40);  // alpha, which a 24-bit screenshot drops
        }
    engine::ScreenCapture::Set(capture);

    auto png = std::make_shared<std::vector<std::uint8_t>>();
    auto routine = host->StartCoroutine(FacebookManager::ScreenShot(png));
    EXPECT_TRUE(capture->reads.empty());  // nothing is read before the frame has been drawn
    Frame();
    // A single read of the whole screen, without alpha and without smaller mipmap levels.
    ASSERT_EQ(capture->reads, Lines{"0,0,37x21 RGB24 mips 1"});
    EXPECT_TRUE(capture->atEndOfFrame);
    ASSERT_FALSE(png->empty());
    EXPECT_TRUE(Logged("ScreenShot " + std::to_string(png->size())));
    const engine::PngPixels decoded =
        engine::DecodePngPixels(png->data(), png->size(), std::nullopt, engine::PngRows::BottomFirst);
    EXPECT_EQ(decoded.width, 37);
    EXPECT_EQ(decoded.height, 21);
    EXPECT_EQ(decoded.format, engine::TextureFormat::RGB24);
    EXPECT_EQ(decoded.pixels, rgb);  // bottom row first on both sides
    // The picture is ready at the end of the first frame, but the routine waits one more before it
    // ends.
    EXPECT_FALSE(routine.IsDone());
    Frame();
    EXPECT_TRUE(routine.IsDone());
}

TEST_F(FacebookShareTest, ScreenShotWithoutAScreenEndsWithTheErrorLogged) {
    auto png = std::make_shared<std::vector<std::uint8_t>>();
    // No capture source is installed, so the read fails. The exception ends the routine and is
    // logged instead of reaching the test, and the caller's buffer stays empty.
    auto routine = host->StartCoroutine(FacebookManager::ScreenShot(png));
    Frame();
    EXPECT_TRUE(routine.IsDone());
    EXPECT_TRUE(png->empty());
    EXPECT_FALSE(Messages(engine::LogType::Exception).empty());
}

// The plugin answers on a thread of its own: the callback runs there, and a main-thread reader that
// sees isSharing false sees the answer.
TEST_F(FacebookShareTest, ThreadedPluginAnswerIsPublishedWithTheFlag) {
    OnAndroid(true);
    FacebookManager::InitShare();
    // Repeated because a wrong publishing order would show up only in some runs.
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        // Raises isSharing before the plugin thread exists; otherwise the wait below could end at
        // once on the old value.
        FacebookManager::ShareLinkWithImage("u", "t");
        std::thread::id callbackThread, pluginThread;
        // Refers to locals of this round. The join below keeps them alive long enough, and the
        // next round installs a new callback.
        FacebookManager::shareCallback.Set(
            [&](int, const std::string&) { callbackThread = std::this_thread::get_id(); });
        std::thread plugin([&, round] {
            pluginThread = std::this_thread::get_id();
            java->InvokeProxy(0, "callBack", {round, "r" + std::to_string(round)});
        });
        while (FacebookManager::isSharing) std::this_thread::yield();
        // Read straight after the flag drops and before the join, so it holds only if the result
        // is stored before isSharing is cleared.
        auto result = FacebookManager::shareResult.Get();
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(result->type, round);
        EXPECT_EQ(result->error, "r" + std::to_string(round));
        // Both thread ids are plain variables written on the plugin thread, so they may be
        // compared only after the join.
        plugin.join();
        EXPECT_EQ(callbackThread, pluginThread);
    }
    Frame();  // the plugin thread's log lines arrive at the frame's end
    // Round 3 sent code 3, the error code, with the text "r3".
    EXPECT_TRUE(Logged("ShareCallback Error r3"));
}

}  // namespace
