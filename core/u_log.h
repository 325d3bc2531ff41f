// The log sink: copies every engine log message into "OrvexLog.txt" in the persistent data folder and shows
// the recent errors, plain messages and exceptions as a scrollable list over the game.
//
// The pending entries and the on-screen lines are class-wide (they outlive a sink component) and guarded
// by one lock, since LogException may be called from network threads. While the file cannot be written,
// the pending entries are capped: the oldest are dropped and one line in the file says how many.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <exception>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/component.h"
#include "engine/gui.h"
#include "engine/log.h"

namespace core {

// The start scene provides the sink; the client never attaches it.
class ULog : public engine::Component {
  public:
    static constexpr const char* kFileName = "OrvexLog.txt";
    static constexpr std::size_t kMaxLines = 26;
    static constexpr std::size_t kMaxPending = 10000;

    // The switch of the whole sink: while false nothing is queued, written or drawn, and the class-wide
    // log operations log nothing.
    static std::atomic<bool> IsDebug;

    // Class-wide log operations.
    static void Log(std::string_view text);
    static void LogError(std::string_view text);
    static void LogWarning(std::string_view text);
    // Logs the exception as an exception; a socket error (SocketError) also goes straight to the pending entries. A null
    // exception only reaches the engine log.
    static void LogException(const std::exception* e, std::string_view stackTrace = {});
    // Joins the texts with ", " and adds the result to the on-screen list.
    static void ShowLog(const std::vector<std::string>& objects);

    // The on-screen lines (oldest first) and the entries waiting for the file.
    static std::vector<std::string> Lines();
    static std::vector<std::string> PendingEntries();

    // The text that starts an entry: the date and time of now. The default is the process locale's short
    // date, " ", its long time, in local time; both the clock and the format can be replaced (null restores
    // the default).
    using Clock = std::function<std::chrono::system_clock::time_point()>;
    using DateTimeFormat = std::function<std::string(std::chrono::system_clock::time_point)>;
    static void SetClock(Clock clock);
    static void SetDateTimeFormat(DateTimeFormat format);
    static std::string DefaultDateTimeFormat(std::chrono::system_clock::time_point when);

    // First frame: the file path (the old file deleted) and the message handler.
    void Start() override;
    // Each frame: the pending entries written, then the list moved by touch.
    void Update() override;
    void OnGUI() override;
    void OnDestroy() override;

    // The engine log's message handler.
    static void HandleLog(const std::string& message, const std::string& stackTrace, engine::LogType type);

    // Writes the pending entries to outpath, one append per entry. The first failure after a success is
    // thrown (the engine reports it); later ones stay quiet until a write succeeds again.
    void WritePendingEntries();
    // Moves the list by the engine's first touch; now and deltaTime are the engine's frame time.
    void ScrollByTouch(float now, float deltaTime);
    // The GUI pass: the list (while shown) and the "Show" button.
    void Draw(float screenHeight);

    // For tests: empties the class-wide lists, restores IsDebug, the clock and the format.
    static void ResetClassState();

    std::string outpath;
    bool isOutputScreen = true;
    engine::GuiVector2 scrollPosition;
    float scrollVelocity = 0;
    float timeTouchPhaseEnded = 0;
    float inertiaDuration = 0.5f;
    engine::GuiVector2 lastDeltaPos;

  private:
    int handler_ = 0;
};

}  // namespace core
