// Frame clock: scaled, unscaled and fixed durations, time since start, frame count.
#pragma once

namespace ih {

struct Time {
  double timeScale = 1.0;
  // Seconds of this frame, scaled by timeScale. Reads the fixed step inside a physics step.
  float frameDuration = 0;
  float unscaledFrameDuration = 0;
  float fixedDuration = 0.02f;
  // Scaled seconds since the run began (start of this frame).
  double time = 0;
  double unscaledTime = 0;
  // Scaled time of the physics steps taken so far.
  double fixedTime = 0;
  long long frameCount = 0;
  long long physicsStepCount = 0;
  bool inPhysicsStep = false;
  // Share of a fixed step of scaled time not yet simulated after this
  // frame's physics steps (0..1): how far to draw bodies past their last step.
  float physicsLag = 0;

  float delta() const { return inPhysicsStep ? fixedDuration : frameDuration; }
};

}  // namespace ih
