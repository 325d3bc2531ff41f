/*
 * Gathers log text from any thread and passes it on to a file and an on-screen list. Messages from
 * the engine's log arrive in HandleLog, which queues them for the file and copies some types to
 * the list; LogException and ShowLog also add to these directly. Update then drains the queue, one
 * append per entry, and OnGUI draws the list. Start has to run first, since it sets the path and
 * registers the handler. The shared state sits behind one non-recursive mutex, so nothing that
 * locks it may be called with it held.
 */
#include "core/u_log.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <deque>
#include <limits>
#include <mutex>
#include <stdexcept>
#include <system_error>

#include "core/socket_error.h"
#include "engine/application.h"
#include "engine/input.h"
#include "engine/screen.h"
#include "engine/time.h"

namespace core {
namespace {

// The number identifies an entry across the unlocked file write, when its position in the queue
// may have changed.
struct Pending {
    unsigned long long seq;
    std::string text;
};

struct State {
    std::mutex mutex;
    std::deque<std::string> lines;
    std::deque<Pending> pending;
    unsigned long long nextSeq = 1;
    std::size_t dropped = 0;       // oldest entries dropped by the cap, not yet noted in the file
    bool failureReported = false;  // a write failed and was reported; quiet until a write succeeds
    ULog::Clock clock;
    ULog::DateTimeFormat format;
};

State& S() {
    static State state;
    return state;
}

// Takes the lock itself, so callers must not hold it. The clock and format are copied out and
// called unlocked, which lets a replacement log or call ULog without a deadlock.
std::string NowText() {
    ULog::Clock clock;
    ULog::DateTimeFormat format;
    {
        std::lock_guard lock(S().mutex);
        clock = S().clock;
        format = S().format;
    }
    auto now = clock ? clock() : std::chrono::system_clock::now();
    return format ? format(now) : ULog::DefaultDateTimeFormat(now);
}

// Caller holds the lock.
void AddPendingLocked(std::string text) {
    State& s = S();
    // With 10000 entries waiting, the next one pushes out the oldest and dropped rises by one, so
    // the queue never grows past the cap.
    if (s.pending.size() >= ULog::kMaxPending) {
        s.pending.pop_front();
        ++s.dropped;
    }
    s.pending.push_back({s.nextSeq++, std::move(text)});
}

void AddPending(std::string text) {
    std::lock_guard lock(S().mutex);
    AddPendingLocked(std::move(text));
}

// Caller holds the lock.
void AddLineLocked(std::string line) {
    // Trims to 25 lines before adding one, so the list holds at most 26.
    auto& lines = S().lines;
    while (lines.size() > ULog::kMaxLines - 1) lines.pop_front();
    lines.push_back(std::move(line));
}

// Only the network layer's socket errors; other system errors (files, threads) are not socket errors.
bool IsSocketError(const std::exception& e) {
    return dynamic_cast<const SocketError*>(&e) != nullptr;
}

// Appends one entry and a line feed, starting a new file with the UTF-8 byte-order mark.
bool AppendEntry(const std::string& path, std::string_view text, std::string& error) {
    // Append mode creates a missing file, and binary mode keeps the line feed a single byte on
    // every platform.
    std::FILE* f = std::fopen(path.c_str(), "ab");
    if (!f) {
        error = std::strerror(errno);
        return false;
    }
    // The position of a freshly opened append stream is not guaranteed to be the end, so it is
    // moved there before ftell is read as the file's size.
    bool ok = std::fseek(f, 0, SEEK_END) == 0;
    long size = ok ? std::ftell(f) : -1;
    ok = size >= 0;
    if (ok && size == 0) ok = std::fwrite("\xEF\xBB\xBF", 1, 3, f) == 3;
    if (ok) ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    if (ok) ok = std::fputc('\n', f) != EOF;
    if (!ok) error = std::strerror(errno);
    // Buffered bytes may reach the disk only at the close, so a full disk can show up here first.
    // An earlier error text is kept.
    if (std::fclose(f) != 0 && ok) {
        error = std::strerror(errno);
        ok = false;
    }
    return ok;
}

}  // namespace

std::atomic<bool> ULog::IsDebug{true};

void ULog::Log(std::string_view text) {
    if (IsDebug) engine::Debug::Log(text);
}

void ULog::LogError(std::string_view text) {
    if (IsDebug) engine::Debug::LogError(text);
}

void ULog::LogWarning(std::string_view text) {
    if (IsDebug) engine::Debug::LogWarning(text);
}

void ULog::LogException(const std::exception* e, std::string_view stackTrace) {
    if (!IsDebug) return;
    if (!e) {
        engine::Debug::LogException("null exception", stackTrace);
        return;
    }
    std::string message = e->what();
    engine::Debug::LogException(message, stackTrace);
    // A socket error is queued here too, message and trace as separate entries, each left out when
    // empty.
    if (!IsSocketError(*e)) return;
    if (!message.empty()) AddPending(NowText() + " : " + message);
    if (!stackTrace.empty()) AddPending(std::string(stackTrace));
}

void ULog::ShowLog(const std::vector<std::string>& objects) {
    if (!IsDebug) return;
    std::string joined;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        if (i) joined += ", ";
        joined += objects[i];
    }
    std::lock_guard lock(S().mutex);
    AddLineLocked(std::move(joined));
}

std::vector<std::string> ULog::Lines() {
    std::lock_guard lock(S().mutex);
    return {S().lines.begin(), S().lines.end()};
}

std::vector<std::string> ULog::PendingEntries() {
    std::lock_guard lock(S().mutex);
    std::vector<std::string> out;
    for (const auto& p : S().pending) out.push_back(p.text);
    return out;
}

void ULog::SetClock(Clock clock) {
    std::lock_guard lock(S().mutex);
    S().clock = std::move(clock);
}

void ULog::SetDateTimeFormat(DateTimeFormat format) {
    std::lock_guard lock(S().mutex);
    S().format = std::move(format);
}

std::string ULog::DefaultDateTimeFormat(std::chrono::system_clock::time_point when) {
    std::time_t t = std::chrono::system_clock::to_time_t(when);
    std::tm local{};
    localtime_r(&t, &local);
    char date[128];
    char time[128];
    // %x and %X follow the locale the process has set for LC_TIME.
    if (std::strftime(date, sizeof date, "%x", &local) == 0) date[0] = '\0';
    // A result of 0 leaves the buffer's contents unspecified, so it is made an empty string before
    // the two are joined.
    if (std::strftime(time, sizeof time, "%X", &local) == 0) time[0] = '\0';
    return std::string(date) + " " + time;
}

void ULog::Start() {
    outpath = engine::Application::persistentDataPath() + "/" + kFileName;
    // Each run starts its own file, which the first append creates. A failed removal is ignored,
    // as there may be no old file.
    std::remove(outpath.c_str());
    handler_ = engine::Logger::AddCallback(&ULog::HandleLog);
}

void ULog::Update() {
    WritePendingEntries();
    ScrollByTouch(static_cast<float>(engine::Time::time()), static_cast<float>(engine::Time::deltaTime()));
}

void ULog::OnGUI() {
    Draw(static_cast<float>(engine::Screen::height()));
}

// The handler goes with its sink, so a sink made again later does not copy each message twice. What is
// still pending (messages from other threads included) is written first, so a run that ends leaves a
// complete file.
void ULog::OnDestroy() {
    if (handler_) {
        engine::Logger::DeliverQueued();
        engine::Logger::RemoveCallback(handler_);
    }
    handler_ = 0;
    if (!outpath.empty()) WritePendingEntries();
}

void ULog::HandleLog(const std::string& message, const std::string& stackTrace, engine::LogType type) {
    if (!IsDebug) return;
    std::string line;
    // Built before the lock is taken, because NowText locks the same mutex.
    if (!message.empty()) line = NowText() + "   " + engine::LogTypeName(type) + " : " + message;
    std::lock_guard lock(S().mutex);
    if (!message.empty()) AddPendingLocked(std::move(line));
    if (!stackTrace.empty()) AddPendingLocked(stackTrace);
    // Other types, such as warnings, go to the file only. The trace takes a line even when empty,
    // so 26 lines hold the last 13 messages.
    if (type == engine::LogType::Error || type == engine::LogType::Log ||
        type == engine::LogType::Exception) {
        AddLineLocked(message);
        AddLineLocked(stackTrace);
    }
}

void ULog::WritePendingEntries() {
    if (!IsDebug) return;
    std::vector<Pending> snapshot;
    std::size_t dropped;
    {
        std::lock_guard lock(S().mutex);
        // Works on a copy so that threads that log are not held up by the file writes.
        snapshot.assign(S().pending.begin(), S().pending.end());
        dropped = S().dropped;
    }
    std::string error;
    bool failed = false;
    // The dropped entries were the oldest, so their note goes in ahead of the ones still queued.
    if (dropped > 0) {
        std::string note = NowText() + " : " + std::to_string(dropped) +
                           " log entries were dropped while the log file could not be written";
        if (AppendEntry(outpath, note, error)) {
            std::lock_guard lock(S().mutex);
            // Subtracts only what the note reported: if 3 were noted and 2 more fell out
            // meanwhile, 2 remain for the next note. The min keeps the unsigned count from
            // wrapping if it was reset during the write.
            S().dropped -= std::min(S().dropped, dropped);
            S().failureReported = false;
        } else {
            failed = true;
        }
    }
    for (std::size_t i = 0; !failed && i < snapshot.size(); ++i) {
        if (!AppendEntry(outpath, snapshot[i].text, error)) {
            failed = true;
            break;
        }
        // Take off exactly what was written; the cap may have dropped it already meanwhile.
        std::lock_guard lock(S().mutex);
        // If entry 5 was written but the cap had already dropped it, the front is 6 and nothing is
        // removed, so 6 still gets its turn.
        auto& pending = S().pending;
        while (!pending.empty() && pending.front().seq <= snapshot[i].seq) pending.pop_front();
        S().failureReported = false;
    }
    if (!failed) return;
    {
        std::lock_guard lock(S().mutex);
        if (S().failureReported) return;
        S().failureReported = true;
    }
    throw std::runtime_error("ULog: cannot write the log file " + outpath + ": " + error);
}

void ULog::ScrollByTouch(float now, float deltaTime) {
    if (!IsDebug) return;
    if (engine::Input::touchCount() == 0) {
        if (scrollVelocity == 0) return;
        // Speed falls linearly to zero over inertiaDuration: with 0.5 seconds, a quarter second
        // after release t is 0.5 and half the speed is left. A duration of zero or less stops the
        // list at once.
        float t = inertiaDuration > 0 ? std::clamp((now - timeTouchPhaseEnded) / inertiaDuration, 0.0f, 1.0f)
                                      : 1.0f;
        scrollPosition.y += deltaTime * (scrollVelocity + (0 - scrollVelocity) * t);
        return;
    }
    engine::Touch touch = engine::Input::GetTouch(0);
    if (touch.phase == engine::TouchPhase::Moved) {
        scrollPosition.y += 5 * touch.deltaPosition.y;
        lastDeltaPos = touch.deltaPosition;
    } else if (touch.phase == engine::TouchPhase::Ended) {
        // A release with no elapsed touch time has no speed; it keeps the last one.
        if (std::fabs(lastDeltaPos.y) > 5 && touch.deltaTime > 0) {
            // A last move of 10 over 0.02 seconds gives 10 * 0.5 / 0.02 = 250 units per second.
            double speed = static_cast<double>(lastDeltaPos.y) * 0.5 / static_cast<double>(touch.deltaTime);
            if (!std::isnan(speed)) {
                // Converting a double outside int's range is undefined, so the speed is clamped
                // before the cast; NaN would pass through the clamp and is excluded above.
                speed = std::clamp(speed, static_cast<double>(std::numeric_limits<int>::min()),
                                   static_cast<double>(std::numeric_limits<int>::max()));
                scrollVelocity = static_cast<float>(static_cast<int>(std::trunc(speed)));
            }
        }
        timeTouchPhaseEnded = now;
    }
}

void ULog::Draw(float screenHeight) {
    if (!IsDebug) return;
    if (isOutputScreen) {
        scrollPosition = engine::GUI::BeginScrollView({0, 0, 800, screenHeight}, scrollPosition,
                                                      {0, 0, 790, 2000}, false, true);
        engine::GUIStyle style;
        style.fontSize = 25;
        style.wordWrap = true;
        style.fixedWidth = 800;
        style.textColor = engine::GuiColor::white();
        engine::GUI::SetColor(engine::GuiColor::white());
        // Lines returns a copy, so no lock is held while the labels are drawn.
        for (const auto& line : Lines()) engine::GUILayout::Label(line, style);
        engine::GUI::EndScrollView();
    }
    // Stands outside the block above so that a hidden list can be brought back.
    if (engine::GUI::Button({0, 0, 100, 100}, "Show")) isOutputScreen = !isOutputScreen;
}

// nextSeq is left counting: entries queued after a reset then have higher numbers than any
// snapshot still being written, and are not removed with it.
void ULog::ResetClassState() {
    std::lock_guard lock(S().mutex);
    S().lines.clear();
    S().pending.clear();
    S().dropped = 0;
    S().failureReported = false;
    S().clock = nullptr;
    S().format = nullptr;
    IsDebug = true;
}

}  // namespace core
