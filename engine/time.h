// Time: the frame's time values, written by the frame loop and read by everyone on the main thread.
#pragma once

namespace engine {

class Time {
  public:
    // Seconds of the last frame, scaled by timeScale and capped at maximumDeltaTime; inside a physics
    // step it is the fixed step.
    static double deltaTime();
    static double unscaledDeltaTime();
    // Scaled and unscaled seconds since the first frame.
    static double time();
    static double unscaledTime();
    static long frameCount();

    static double timeScale();
    static void SetTimeScale(double scale);
    static double fixedDeltaTime();
    static void SetFixedDeltaTime(double seconds);
    static double maximumDeltaTime();
    static void SetMaximumDeltaTime(double seconds);

  private:
    friend class Player;
    static void Reset();
};

}  // namespace engine
