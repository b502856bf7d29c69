// The garage scene: ownership by the saved index, wrapping steps, buying with
// coins, the hand-over to the mode screen and the keys.
#include <cmath>

#include "frontend/car_selection.hpp"
#include "frontend/screen_extras.hpp"
#include "frontend_fixture.hpp"

namespace ih::testing {
namespace {

using ::testing::ElementsAre;

// Drives the Garage scene through its buttons and keys, then reads the outcome from labels, active
// panels and the in-memory store. The store lives for a whole test while open() only reloads the
// scene, so a loop that opens the garage again must first reset the keys it depends on.
class GarageTest : public FrontendTest {
 protected:
  Car_Selection& garage() { return component<Car_Selection>("Controller"); }
  SceneObject& vehicles() { return at("Turntable/Vehicles"); }
  // The index of the one vehicle shown, or -1 when none or several are.
  int shownVehicle() {
    // -1 means none found yet and -2 means more than one. With vehicles 2 and 5 active the value
    // goes -1, 2, -2, and a third active one leaves it at -2, so both odd states come out as -1.
    int shown = -1;
    for (int i = 0; i < vehicles().childCount(); ++i)
      if (vehicles().child(i)->activeSelf()) shown = shown == -1 ? i : -2;
    return shown < 0 ? -1 : shown;
  }
  // Needs exactly one vehicle on show, since the -1 of shownVehicle() would be passed on as a
  // child index.
  float shownHeight() { return vehicles().child(shownVehicle())->transform().position().y; }
  // Both panels are checked, so a screen with both or neither up fails ownedPanel() and
  // lockedPanel() alike.
  bool ownedPanel() { return active("Garage/UnlockPanel") && !active("Garage/LockPanel"); }
  bool lockedPanel() { return active("Garage/LockPanel") && !active("Garage/UnlockPanel"); }
  std::string price() { return component<Label>("Garage/LockPanel/Price/Amount").text; }
  std::string coins() { return component<Label>("Garage/Coins/Amount").text; }
  // Press and release get a frame each, so two calls in a row with the same key count as two
  // presses.
  void key(Key k) {
    rt.input().injectKey(k, true);
    frames(1);
    rt.input().injectKey(k, false);
    frames(1);
  }
  // Opens the garage on vehicle `from` and steps right to `to` (not owned
  // unless bought), so that only `from` was made owned by the opening.
  void openAndStepTo(int from, int to) {
    // Opening marks the vehicle at carIndex as owned. Starting directly on `to` would therefore
    // unlock the vehicle the test needs locked.
    store->setInt("carIndex", from);
    open("Garage");
    while (garage().index != to) ASSERT_TRUE(click("Garage/Next"));
  }
};

TEST_F(GarageTest, AFreshInstallOwnsVehicleZeroAndShowsNoCoins) {
  open("Garage");
  // The whole store is compared: opening writes the selection and the ownership of vehicle 0, but
  // neither carIndex nor Coins.
  EXPECT_THAT(savedKeys(), ElementsAre("CarSelected=0", "unlockCar_0=1"));
  EXPECT_EQ(vehicles().childCount(), 10);
  EXPECT_EQ(shownVehicle(), 0);
  EXPECT_FLOAT_EQ(shownHeight(), 1.5f);
  EXPECT_TRUE(ownedPanel());
  EXPECT_EQ(coins(), "0");
  EXPECT_TRUE(log.contains("Car index 0"));
  EXPECT_TRUE(log.contains(" car 0"));
  EXPECT_EQ(component<Label>("Garage/Name").text, "ARMY TRUCK");
}

TEST_F(GarageTest, StepsWrapAtBothEndsAndEachWritesTheIndex) {
  struct Case {
    int from;
    const char* arrow;
    int to;
  };
  // Vehicle 9 is the last of ten, so the first two cases wrap at either end and the other two step
  // between neighbours.
  for (Case c : {Case{9, "Garage/Next", 0}, Case{0, "Garage/Previous", 9}, Case{4, "Garage/Next", 5},
                 Case{5, "Garage/Previous", 4}}) {
    store->setInt("carIndex", c.from);
    // No case expects -1, so the check below cannot pass on a value left by the case before.
    store->setInt("CarSelected", -1);
    open("Garage");
    // Each vehicle starts on the floor; showing it lifts it onto the turntable.
    EXPECT_LT(vehicles().child(c.to)->transform().position().y, 1.0f) << c.to;
    // Opening logs a " car " line too. Clearing here leaves only what the step itself logs.
    log.clear();
    ASSERT_TRUE(click(c.arrow));
    EXPECT_EQ(store->getInt("carIndex"), c.to) << c.from << " " << c.arrow;
    EXPECT_EQ(shownVehicle(), c.to) << c.from << " " << c.arrow;
    EXPECT_FLOAT_EQ(shownHeight(), 1.5f);
    EXPECT_EQ(store->getInt("CarSelected"), c.to);
    EXPECT_TRUE(log.contains(" car " + std::to_string(c.to))) << ::testing::PrintToString(log.texts());
  }
}

TEST_F(GarageTest, TheVehicleShownOnLeavingIsOwnedOnTheNextVisitWithoutCoins) {
  store->setInt("Coins", 500);
  open("Garage");
  // Three steps from vehicle 0 end on vehicle 3, which 500 coins cannot buy at 3000.
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(click("Garage/Next"));
  EXPECT_TRUE(lockedPanel());
  EXPECT_EQ(price(), "3000");
  EXPECT_EQ(store->getInt("unlockCar_3"), 0);

  ASSERT_TRUE(click("Garage/Back"));
  ASSERT_TRUE(runUntilScene("MainMenu"));
  ASSERT_TRUE(click("MainMenu/Garage"));
  ASSERT_TRUE(runUntilScene("Garage"));
  // runUntilScene() returns as soon as the scene is active, so one more frame is run for its start
  // steps, as open() does.
  frames(1);
  EXPECT_EQ(shownVehicle(), 3);
  EXPECT_TRUE(ownedPanel());
  // Stepping saved carIndex as 3, and the second opening made that index owned without touching
  // the balance.
  EXPECT_EQ(store->getInt("unlockCar_3"), 1);
  EXPECT_EQ(store->getInt("Coins"), 500);
  EXPECT_EQ(coins(), "500");
}

TEST_F(GarageTest, BuyingVehicleTwoNeedsItsWholePrice) {
  struct Case {
    int coins;
    bool bought;
    int coinsAfter;
  };
  // One coin short, the exact price, and more than enough: 9000 - 2500 leaves 6500.
  for (Case c : {Case{2499, false, 2499}, Case{2500, true, 0}, Case{9000, true, 6500}}) {
    store->setInt("Coins", c.coins);
    // An earlier case may have bought vehicle 2, so it is locked again before the garage opens.
    store->setInt("unlockCar_2", 0);
    openAndStepTo(1, 2);
    EXPECT_EQ(price(), "2500");
    // Taken after opening and stepping, because both write keys of their own.
    auto before = savedKeys();
    ASSERT_TRUE(click("Garage/LockPanel/Buy"));
    EXPECT_EQ(store->getInt("Coins"), c.coinsAfter) << c.coins;
    EXPECT_EQ(store->getInt("unlockCar_2"), c.bought ? 1 : 0) << c.coins;
    EXPECT_EQ(active("NotEnoughCoins"), !c.bought) << c.coins;
    EXPECT_EQ(c.bought ? ownedPanel() : lockedPanel(), true) << c.coins;
    EXPECT_EQ(shownVehicle(), 2) << "the vehicle stays on show";
    if (!c.bought) {
      EXPECT_EQ(savedKeys(), before) << "nothing is written";
      settle();
      ASSERT_TRUE(click("NotEnoughCoins/Panel/OK"));
      EXPECT_FALSE(active("NotEnoughCoins"));
    }
    EXPECT_EQ(coins(), std::to_string(c.coinsAfter));
  }
}

TEST_F(GarageTest, APriceThatIsNotAWholeNumberStopsTheSaleBeforeAnyWrite) {
  for (const char* entry : {"25.5", "", "2500 ", "+2500", "abc", "99999999999"}) {
    // Far more than the listed price, so a refusal cannot come from the balance.
    store->setInt("Coins", 1000000);
    openAndStepTo(1, 2);
    // Set once the scene is open, because the price list belongs to the loaded component and each
    // pass loads a new one.
    garage().carPrices[2] = entry;
    auto before = savedKeys();
    log.clear();
    ASSERT_TRUE(click("Garage/LockPanel/Buy"));
    EXPECT_EQ(savedKeys(), before) << entry;
    EXPECT_FALSE(active("NotEnoughCoins")) << entry;
    EXPECT_TRUE(lockedPanel()) << entry;
    // An assertion that stops the test, since the next two checks index the first line.
    ASSERT_EQ(log.lines().size(), 1u) << entry;
    EXPECT_EQ(log.lines()[0].level, LogLevel::Error);
    EXPECT_EQ(log.lines()[0].text, std::string("carPrices[2] is not a whole number: \"") + entry + "\"");
  }
}

TEST_F(GarageTest, ASavedIndexPastTheVehiclesShowsNoneAndTheNextStepRecovers) {
  store->setInt("carIndex", 42);
  open("Garage");
  EXPECT_EQ(shownVehicle(), -1);
  // Ownership is written for the saved index even though no vehicle has it. The step then goes to
  // 0, not 43.
  EXPECT_EQ(store->getInt("unlockCar_42"), 1);
  ASSERT_TRUE(click("Garage/Next"));
  EXPECT_EQ(shownVehicle(), 0);
  EXPECT_EQ(store->getInt("carIndex"), 0);
}

TEST_F(GarageTest, TheBalanceIsReadEveryFrame) {
  open("Garage");
  // Written straight to the store, past the garage's own handlers. One frame must bring both the
  // field and the label up to date.
  store->setInt("Coins", 2600);
  frames(1);
  EXPECT_EQ(garage().totalCoins, 2600);
  EXPECT_EQ(coins(), "2600");
}

TEST_F(GarageTest, PlayShowsTheLoadingImageAndAsksForLevelSelectionTwoSecondsLater) {
  open("Garage");
  ASSERT_TRUE(click("Garage/UnlockPanel/Play"));
  EXPECT_TRUE(active("Loading"));
  auto& loader = component<SceneLoader>("Loading");
  frames(100);  // 1.7 s
  EXPECT_FALSE(loader.loading());
  // The loading screen covers the button; a second call (say, a second
  // binding) starts a second hand-over, which the loader lets pass.
  garage().PlayGame();
  // The click's own frame makes it 1 + 100 + 25 = 126 frames, or 2.1 s. The second call is only 25
  // frames old, so this also shows that it did not restart the first wait.
  frames(25);  // 2.1 s after the first press
  EXPECT_TRUE(loader.loading());
  // "LevelSelection" is answered by the mode screen.
  ASSERT_TRUE(runUntilScene("ModeSelection")) << ::testing::PrintToString(log.texts());
  for (const LogLine& l : log.lines()) EXPECT_NE(l.level, LogLevel::Error) << l.text;
}

TEST_F(GarageTest, TheHandOverWaitsInScaledTime) {
  open("Garage");
  ASSERT_TRUE(click("Garage/UnlockPanel/Play"));
  frameClock().timeScale = 0;
  // Five seconds of frames, well past the two-second wait if it ran in unscaled time.
  frames(300);
  EXPECT_FALSE(component<SceneLoader>("Loading").loading());
  frameClock().timeScale = 1;
  frames(125);
  EXPECT_TRUE(component<SceneLoader>("Loading").loading());
}

TEST_F(GarageTest, BackGoesStraightToTheMainMenu) {
  open("Garage");
  // The click is sent without the frame that click() would add, so the loading image can be
  // checked before the scene changes.
  ASSERT_TRUE(ui.click(at("Garage/Back")));
  EXPECT_FALSE(active("Loading"));
  frames(1);
  EXPECT_EQ(rt.activeSceneName(), "MainMenu");
}

TEST_F(GarageTest, StoreAndShowroomButtonsOpenTheirScenes) {
  for (const char* scene : {"Store", "Showroom"}) {
    open("Garage");
    // The buttons carry the names of the scenes they open, so one string serves for both the path
    // and the expected scene.
    ASSERT_TRUE(click(std::string("Garage/") + scene));
    frames(1);
    EXPECT_EQ(rt.activeSceneName(), scene);
  }
}

TEST_F(GarageTest, TheTurntableCarriesTheShownVehicleRoundAndADragTurnsItBack) {
  open("Garage");
  // Angle about the vertical axis in degrees, 0 along +z and growing towards +x. It jumps from 180
  // to -180, which turned() allows for.
  auto heading = [&] {
    Vec3 f = vehicles().child(shownVehicle())->transform().forward();
    return std::atan2(f.x, f.z) * 180.0f / 3.14159265f;
  };
  auto turned = [&](float from) {
    // Folds the difference into half a turn either way: from 178 to -177 gives -355, which becomes
    // 5.
    float d = heading() - from;
    return d > 180 ? d - 360 : d < -180 ? d + 360 : d;
  };
  float start = heading();
  frames(10);
  EXPECT_NEAR(turned(start), 5.0f, 0.01f) << "half a degree a frame on its own";
  EXPECT_FLOAT_EQ(shownHeight(), 1.5f);
  // A drag to the right over the 3D view turns it the other way.
  rt.input().injectPointerMove(400, 400);
  frames(1);
  rt.input().injectPointerButton(PointerButton::Left, true);
  frames(1);
  // Measured again after the press, so the turning done before the drag is left out.
  start = heading();
  for (int i = 1; i <= 5; ++i) {
    rt.input().injectPointerMove(400 + 20.0f * i, 400);
    frames(1);
  }
  rt.input().injectPointerButton(PointerButton::Left, false);
  frames(1);
  // Left alone the turntable only adds degrees, so a fall of more than ten must come from the
  // 100-pixel drag.
  EXPECT_LT(turned(start), -10.0f);
}

TEST_F(GarageTest, MusicFollowsTheSavedMusicValue) {
  // Only exactly 1 plays the garage music; 0.5 leaves it silent.
  for (float value : {1.0f, 0.0f, 0.5f}) {
    store->setFloat("Music Value", value);
    open("Garage");
    EXPECT_EQ(component<AudioSource>("Garage Music").isPlaying(), value == 1.0f) << value;
  }
}

// Keys -------------------------------------------------------------------------

TEST_F(GarageTest, ArrowKeysStepAndEnterBuysALockedVehicleOrPlaysAnOwnedOne) {
  // Exactly the price of vehicle 1, so the purchase below leaves 0.
  store->setInt("Coins", 1500);
  open("Garage");
  key(Key::Right);
  EXPECT_EQ(shownVehicle(), 1);
  EXPECT_EQ(component<MenuKeys>("Garage").highlighted(), &component<Button>("Garage/LockPanel/Buy"));
  EXPECT_TRUE(active("Garage/LockPanel/Buy/Selected"));
  key(Key::Enter);
  EXPECT_EQ(store->getInt("unlockCar_1"), 1);
  EXPECT_EQ(store->getInt("Coins"), 0);
  // Away and back again: vehicle 1 is still owned, so the same key now plays instead of buying.
  key(Key::Left);
  key(Key::Right);
  EXPECT_EQ(shownVehicle(), 1);
  key(Key::Enter);
  EXPECT_TRUE(active("Loading"));
  // While the loading screen is up the arrows do nothing.
  key(Key::Right);
  EXPECT_EQ(shownVehicle(), 1);
  ASSERT_TRUE(runUntilScene("ModeSelection"));
}

TEST_F(GarageTest, TheMessageTakesTheKeysWhileItIsUp) {
  open("Garage");
  key(Key::Right);
  // With no coins saved, Enter on locked vehicle 1 brings up the message instead of a sale.
  key(Key::Enter);
  ASSERT_TRUE(active("NotEnoughCoins"));
  key(Key::Right);
  EXPECT_EQ(shownVehicle(), 1);
  key(Key::Escape);
  EXPECT_FALSE(active("NotEnoughCoins"));
  EXPECT_EQ(rt.activeSceneName(), "Garage");
  key(Key::Escape);
  EXPECT_EQ(rt.activeSceneName(), "MainMenu");
}

TEST_F(GarageTest, DownReachesEveryOtherButton) {
  struct Case {
    int downs;
    const char* scene;
  };
  // The highlight starts on Play, and the fourth Down comes back round to it, hence ModeSelection.
  for (Case c : {Case{1, "Store"}, Case{2, "Showroom"}, Case{3, "MainMenu"}, Case{4, "ModeSelection"}}) {
    // Opening makes vehicle 0 owned, so the panel offers Play and not Buy.
    store->setInt("carIndex", 0);
    open("Garage");
    for (int i = 0; i < c.downs; ++i) key(Key::Down);
    key(Key::Enter);
    EXPECT_TRUE(runUntilScene(c.scene)) << c.downs << " " << rt.activeSceneName();
  }
}

}  // namespace
}  // namespace ih::testing
