// Frame-stepped tasks: every kind of wait, nesting, and how tasks end.
#include <gtest/gtest.h>

#include "support/log_capture.h"

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"

namespace {

using namespace engine;

// An operation that tasks await through a shared pointer. The test sets `done` by hand, and the
// waiting task goes on at the next step.
struct Op {
  bool done = false;
  bool IsDone() const { return done; }
};

// Members are built in the order they are declared, so the engine must stay first: the object, its
// component and the current world's scheduler are all reached after it exists.
class Tasks : public ::testing::Test {
 protected:
  Engine engine{EngineOptions{0.1, true}};
  SceneObject* object = SceneObject::Create("runner");
  Behaviour* runner = object->AddComponent<Behaviour>();
  TaskScheduler& tasks = World::Current().tasks();
  std::vector<std::string> log;
};

Task Child(std::vector<std::string>& log) {
  log.push_back("child:start");
  co_await NextFrame();
  log.push_back("child:end");
}

// Goes through each kind of wait in turn and logs the frame it resumes on. `op` is taken by value
// so that the task's frame shares ownership across waits; `log` is a reference and must outlive
// the task.
Task Parent(std::vector<std::string>& log, std::shared_ptr<Op> op) {
  log.push_back("start");
  co_await NextFrame();
  log.push_back("frame" + std::to_string(Time::frame()));
  // Steps are 0.1 long: begun on frame 1, the wait has 0.2 behind it on frame 3 and 0.3 on frame
  // 4, the first to reach 0.25.
  co_await Seconds(0.25);
  log.push_back("seconds@" + std::to_string(Time::frame()));
  co_await op;
  log.push_back("op@" + std::to_string(Time::frame()));
  // The child starts within the same frame, 6, and the parent goes on in the frame the child ends,
  // 7.
  co_await Child(log);
  log.push_back("after child@" + std::to_string(Time::frame()));
  int n = 0;
  // The condition is tested at once and then on each frame: n is 1 on frame 7, 2 on frame 8 and 3
  // on frame 9. `n` lives in the task's frame, so the reference holds between tests.
  co_await Until([&n] { return ++n == 3; });
  log.push_back("until@" + std::to_string(Time::frame()));
}

TEST_F(Tasks, WaitsResumeOnTheRightFrames) {
  auto op = std::make_shared<Op>();
  TaskHandle h = tasks.Start(runner, Parent(log, op));
  EXPECT_EQ(log, (std::vector<std::string>{"start"})) << "a task runs at once up to its first wait";
  // Five steps reach frame 5 with the task already waiting on `op` since frame 4; it is marked
  // done only then, so the wait ends on frame 6.
  for (int i = 0; i < 5; ++i) engine.Step();
  op->done = true;
  for (int i = 0; i < 10; ++i) engine.Step();
  EXPECT_TRUE(h.IsDone());
  EXPECT_EQ(log, (std::vector<std::string>{"start", "frame1", "seconds@4", "op@6", "child:start", "child:end",
                                           "after child@7", "until@9"}));
  EXPECT_EQ(tasks.liveCount(), 0u);
}

TEST_F(Tasks, DestroyingOrDeactivatingTheRunnerEndsItsTasks) {
  struct Counter {
    static Task Forever(int& n) {
      for (;;) {
        ++n;
        co_await NextFrame();
      }
    }
  };
  int a = 0, b = 0;
  SceneObject* other = SceneObject::Create("other");
  Behaviour* second = other->AddComponent<Behaviour>();
  TaskHandle ha = tasks.Start(runner, Counter::Forever(a));
  TaskHandle hb = tasks.Start(second, Counter::Forever(b));
  engine.Step();
  // Both counters stand at 2 here, one from the start and one from the step. Deactivating ends the
  // first task before it runs again, while the destroyed object's task gets one more step.
  object->SetActive(false);
  Object::Destroy(other);
  engine.Step();
  engine.Step();
  EXPECT_TRUE(ha.IsDone());
  EXPECT_TRUE(hb.IsDone());
  EXPECT_EQ(a, 2);
  EXPECT_EQ(b, 3) << "a deferred destroy lets the task run in its last frame";
}

TEST_F(Tasks, AnEscapingExceptionEndsOnlyThatTaskAndIsLogged) {
  struct Bad {
    static Task Throws() {
      co_await NextFrame();
      throw std::runtime_error("task failed on purpose");
    }
    // The exception of the awaited task is thrown again at the co_await, where this one catches
    // it. It counts as handled and is not logged, so only the directly started task adds an error.
    static Task NestedCatch(std::vector<std::string>& log) {
      try {
        co_await Throws();
      } catch (const std::exception& e) {
        log.push_back(e.what());
      }
    }
  };
  hearth::test::LogCapture capture;
  TaskHandle h1 = tasks.Start(runner, Bad::Throws());
  TaskHandle h2 = tasks.Start(runner, Bad::NestedCatch(log));
  engine.Step();
  engine.Step();
  std::vector<std::string> errors;
  for (const auto& [type, text] : capture.lines())
    if (type == LogType::Exception) errors.push_back(text);
  EXPECT_TRUE(h1.IsDone());
  EXPECT_TRUE(h2.IsDone());
  EXPECT_EQ(errors, (std::vector<std::string>{"task failed on purpose"}));
  EXPECT_EQ(log, (std::vector<std::string>{"task failed on purpose"})) << "a nested task's exception reaches its parent";
}

TEST_F(Tasks, ATaskMayDestroyItsOwnRunnerImmediately) {
  struct Self {
    static Task Kill(SceneObject* o, bool& after) {
      co_await NextFrame();
      // This ends the task while its own code is still running; freeing the frame here would make
      // the write to `after` touch dead memory.
      Object::DestroyImmediate(o);
      after = true;  // the frame lives until the task suspends or returns
    }
  };
  bool after = false;
  TaskHandle h = tasks.Start(runner, Self::Kill(object, after));
  engine.Step();
  EXPECT_TRUE(after);
  EXPECT_TRUE(h.IsDone());
  // One more step shows that the scheduler can go on after a task removed its own runner.
  engine.Step();
}

}  // namespace
