#pragma once
// Frame time of the running engine: fixed steps headless, scaled by timeScale.

namespace engine {

class Time {
 public:
  static float frameTime() { return static_cast<float>(s_.frameTime); }
  static float unscaledFrameTime() { return static_cast<float>(s_.unscaledFrameTime); }
  static double time() { return s_.time; }
  static double unscaledTime() { return s_.unscaledTime; }
  static long long frame() { return s_.frame; }
  static float timeScale() { return static_cast<float>(s_.timeScale); }
  static void SetTimeScale(float scale) { s_.timeScale = scale < 0 ? 0 : scale; }
  // Seconds of wall clock since the engine started.
  static double realtimeSinceStartup();

  // Called by the frame loop at the start of each frame.
  static void Advance(double unscaledDt);
  static void Reset();

 private:
  struct State {
    double frameTime = 0;
    double unscaledFrameTime = 0;
    double time = 0;
    double unscaledTime = 0;
    long long frame = 0;
    double timeScale = 1;
  };
  static State s_;
};

}  // namespace engine
