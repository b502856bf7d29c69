// Animator: bool parameters pick the clip, enable starts it, disable holds the pose.
#include "platform/render/animator.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "support/runtime_fixture.hpp"

namespace ih {
namespace {

// A gate whose "Door" child swings open about Y and back. The clips leave out
// the time-0 key, so each starts from wherever the door is.
const char* kGateClips = R"([
  {"name": "Idle"},
  {"name": "Open", "when": "Open", "tracks": [{"target": "Door", "rotation": [[1, 0, 90, 0]]}]},
  {"name": "Close", "when": "Close", "tracks": [{"target": "Door", "rotation": [[1, 0, 0, 0]]}]},
  {"name": "Lift", "when": "Lift",
   "tracks": [{"position": [[0, 0, 0, 0], [2, 0, 4, 0]], "scale": [[0, 1, 1, 1], [2, 2, 2, 2]]}]}
])";

class AnimatorTest : public testing::RuntimeTest {
 protected:
  Animator* anim = nullptr;
  Transform* door = nullptr;

  void SetUp() override {
    loadNow("Gate", [this](Runtime& r) {
      SceneObject& gate = r.create("Gate");
      SceneObject& d = r.create("Door", &gate);
      anim = &gate.add<Animator>();
      std::string err;
      ASSERT_TRUE(Animator::readClips(nlohmann::json::parse(kGateClips), anim->clips, err)) << err;
      door = &d.transform();
    });
  }
  float doorYaw() const {
    float y = door->localEulerAngles().y;
    return y > 180 ? y - 360 : y;
  }
};

TEST_F(AnimatorTest, BoolParametersSwitchTheClip) {
  frames(10);
  EXPECT_EQ(anim->currentClip(), "Idle");
  EXPECT_NEAR(doorYaw(), 0, 1e-3);

  anim->setBool("Open", true);
  frames(31);  // half a second into "Open"
  EXPECT_EQ(anim->currentClip(), "Open");
  EXPECT_NEAR(doorYaw(), 45, 2);
  frames(40);
  EXPECT_NEAR(doorYaw(), 90, 1e-2);

  // Closing from fully open swings back over the clip's one second.
  anim->setBool("Open", false);
  anim->setBool("Close", true);
  frames(31);
  EXPECT_EQ(anim->currentClip(), "Close");
  EXPECT_NEAR(doorYaw(), 45, 2);
  frames(40);
  EXPECT_NEAR(doorYaw(), 0, 1e-2);
}

TEST_F(AnimatorTest, ClosingHalfwayStartsFromThePoseReached) {
  anim->setBool("Open", true);
  frames(31);
  float reached = doorYaw();
  anim->setBool("Open", false);
  anim->setBool("Close", true);
  frames(1);  // the switch frame starts "Close" at its beginning
  EXPECT_NEAR(doorYaw(), reached, 1e-2);
  frames(31);
  EXPECT_NEAR(doorYaw(), reached / 2, 2);
}

TEST_F(AnimatorTest, SelectionFollowsDeclaredOrderAndFallsBackToTheUnconditionedClip) {
  struct Case {
    std::vector<std::string> on;
    std::string expected;
  } cases[] = {
      {{}, "Idle"},
      {{"Close"}, "Close"},
      {{"Close", "Open"}, "Open"},  // both true: the first declared wins
      {{"Lift", "Close"}, "Close"},
      {{"Unknown"}, "Idle"},
  };
  for (const Case& c : cases) {
    for (const char* p : {"Open", "Close", "Lift", "Unknown"}) anim->setBool(p, false);
    for (const std::string& p : c.on) anim->setBool(p, true);
    frames(1);
    EXPECT_EQ(anim->currentClip(), c.expected) << "with " << c.on.size() << " parameters on";
  }
}

TEST_F(AnimatorTest, DisablingHoldsThePoseAndEnablingStartsTheClipAgain) {
  anim->setBool("Lift", true);
  frames(61);  // one second of two
  Vec3 held = anim->transform().localPosition();
  Vec3 heldScale = anim->transform().localScale();
  ASSERT_NEAR(held.y, 2, 0.1);

  anim->setEnabled(false);
  frames(120);
  anim->setBool("Lift", false);
  anim->setBool("Open", true);
  frames(30);
  EXPECT_EQ(anim->transform().localPosition(), held);
  EXPECT_EQ(anim->transform().localScale(), heldScale);
  EXPECT_NEAR(doorYaw(), 0, 1e-3);

  // Enabling starts the clip now selected ("Open") from its beginning.
  anim->setEnabled(true);
  EXPECT_EQ(anim->currentClip(), "Open");
  EXPECT_FLOAT_EQ(anim->clipTime(), 0);
  frames(31);
  EXPECT_NEAR(doorYaw(), 45, 2);
  EXPECT_EQ(anim->transform().localPosition(), held);  // "Open" has no track on the gate itself

  // Enabling an enabled animator changes nothing.
  float t = anim->clipTime();
  anim->setEnabled(true);
  EXPECT_FLOAT_EQ(anim->clipTime(), t);
}

TEST_F(AnimatorTest, TimeScaleZeroFreezesTheClip) {
  anim->setBool("Lift", true);
  frames(30);
  Vec3 at = anim->transform().localPosition();
  rt.time().timeScale = 0;
  frames(60);
  EXPECT_EQ(anim->transform().localPosition(), at);
}

TEST_F(AnimatorTest, FinishedClipStopsWritingTheTransform) {
  anim->setBool("Lift", true);
  frames(150);
  ASSERT_TRUE(anim->clipFinished());
  anim->transform().setLocalPosition({7, 0, 0});  // a script moves the gate afterwards
  frames(5);
  EXPECT_EQ(anim->transform().localPosition(), (Vec3{7, 0, 0}));
}

TEST(AnimatorClips, BadClipDataIsRefusedWithAReason) {
  struct Case {
    const char* json;
    const char* expectInError;
  } cases[] = {
      {R"({"name": "A"})", "clips must be an array"},
      {R"([{"name": 3}])", "clip 0: unknown or mistyped clip key \"name\""},
      {R"([{"name": "A", "tracks": [{"target": "D", "rotation": [[0, 1, 2]]}]}])",
       "clip 0: track 0: rotation: a key must be [time, x, y, z]"},
      {R"([{"tracks": [{"position": [[1, 0, 0, 0], [0.5, 0, 0, 0]]}]}])", "key times must not go backwards"},
      {R"([{"tracks": [{"colour": []}]}])", "unknown track key \"colour\""},
      {R"([{"tracks": [{"scale": [[0, "x", 0, 0]]}]}])", "a key holds a non-number"},
  };
  for (const Case& c : cases) {
    std::vector<AnimationClip> clips(1);
    clips[0].name = "kept";
    std::string err;
    EXPECT_FALSE(Animator::readClips(nlohmann::json::parse(c.json), clips, err)) << c.json;
    EXPECT_NE(err.find(c.expectInError), std::string::npos) << err;
    ASSERT_EQ(clips.size(), 1u);  // a failed read leaves the clips alone
    EXPECT_EQ(clips[0].name, "kept");
  }
}

}  // namespace
}  // namespace ih
