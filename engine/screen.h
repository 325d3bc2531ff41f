// Screen: the size of the screen and how long it may stay lit without input.
#pragma once

namespace engine {

namespace SleepTimeout {
constexpr int NeverSleep = -1;
constexpr int SystemSetting = -2;
}  // namespace SleepTimeout

class Screen {
  public:
    static int width();
    static int height();
    static void SetResolution(int width, int height);
    static int sleepTimeout();
    static void SetSleepTimeout(int timeout);
    static void Reset();
};

}  // namespace engine
