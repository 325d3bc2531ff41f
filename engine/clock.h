// Clock: where the frame loop reads the time. Tests use ManualClock and set the time by hand.
#pragma once

#include <algorithm>

namespace engine {

class Clock {
  public:
    virtual ~Clock() = default;
    // Seconds since some fixed point.
    virtual double Now() = 0;
    // Waits until Now() reaches the given time (frame pacing).
    virtual void SleepUntil(double time) = 0;
};

// The machine's monotonic clock.
class SteadyClock : public Clock {
  public:
    double Now() override;
    void SleepUntil(double time) override;
};

// A clock that moves only when told; waiting on it jumps to the awaited time.
class ManualClock : public Clock {
  public:
    double Now() override { return now_; }
    void SleepUntil(double time) override { now_ = std::max(now_, time); }
    void Advance(double seconds) { now_ += seconds; }
    void Set(double time) { now_ = time; }

  private:
    double now_ = 0;
};

}  // namespace engine
