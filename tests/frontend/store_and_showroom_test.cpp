// The item store and the showroom on their real scene files.
#include <nlohmann/json.hpp>

#include "frontend/screen_extras.hpp"
#include "frontend/store_manager.hpp"
#include "frontend/vehicle_selection.hpp"
#include "mechanics/scene_props.hpp"
#include "platform/render/animator.hpp"
#include "platform/render/components.hpp"
#include "frontend_fixture.hpp"

namespace ih::testing {
namespace {

using ::testing::ElementsAre;

// Checks the item store and the showroom through their scene files: buttons and keys go in, and
// saved keys, labels, bars and visible controls are read back. In the store, an item goes from Buy
// through a confirmation to Select and then Play, with cash, ownership and the item in use kept in
// the saved store. The showroom steps through vehicles without saving anything, and its hall has
// moving props of its own. Between the two, the readers that turn scene data into item and vehicle
// records are tested without a scene.
class StoreTest : public FrontendTest {
 protected:
  // Looked up again on each call, so it stays right after a test opens the scene a second time.
  StoreManager& shop() { return component<StoreManager>("Controller"); }
  std::string cashText() { return component<Label>("Store/Cash/Amount").text; }
  std::string priceText() { return component<Label>("Store/Actions/Price/Amount").text; }
  // Which of the item's controls are up: buy, select, in use, play.
  std::vector<bool> controls() {
    return {active("Store/Actions/Buy"), active("Store/Actions/Select"), active("Store/Actions/Selected"),
            active("Store/Actions/Play")};
  }
  std::vector<bool> arrows() { return {active("Store/Previous"), active("Store/Next")}; }
  // A failed ASSERT here leaves this helper but not the test that called it, so the test runs on
  // from whichever item was reached.
  void next(int n) {
    for (int i = 0; i < n; ++i) ASSERT_TRUE(click("Store/Next"));
  }
  // Every price agrees with the purchase amount, so the sale deducts what the
  // screen shows.
  int itemPrice() { return shop().ItemPrice; }
};

TEST_F(StoreTest, OpeningOwnsItemZeroRestartsTimeAndOffersItForUse) {
  // Set before opening, as if the player had come from a paused game; opening has to bring the
  // clock back to 1.
  frameClock().timeScale = 0;
  store->setInt("Cash", 1500);
  open("Store");
  EXPECT_EQ(frameClock().timeScale, 1.0);
  EXPECT_EQ(store->getInt("BuyItem_0"), 1);
  EXPECT_EQ(cashText(), "1500");
  EXPECT_EQ(priceText(), std::to_string(shop().ModelSpecs[0].Price));
  // Item 0 is owned from the start but not yet taken into use, so Select is offered and Play is
  // not.
  EXPECT_THAT(controls(), ElementsAre(false, true, false, false));
  EXPECT_THAT(arrows(), ElementsAre(false, true));
  EXPECT_EQ(component<Label>("Store/Name").text, "OLIVE PAINT");
}

TEST_F(StoreTest, EveryItemCostsWhatAPurchaseDeducts) {
  open("Store");
  // Items is a number of its own beside the list. Stepping runs up to Items - 1 and the specs are
  // read by the same index, so the two must agree.
  ASSERT_EQ(static_cast<int>(shop().ModelSpecs.size()), shop().Items);
  for (const ModelCharacteristics& item : shop().ModelSpecs) EXPECT_EQ(item.Price, itemPrice());
}

TEST_F(StoreTest, NextOnTheLastItemAndPreviousOnTheFirstOnlyHideTheirArrow) {
  open("Store");
  int last = shop().Items - 1;
  next(last);
  ASSERT_EQ(shop().arrayIndex, last);
  EXPECT_THAT(arrows(), ElementsAre(true, false));
  struct Case {
    int at;
    const char* arrow;
    // A pointer to the method lets the step be made at the end of the list without going through
    // the arrow button.
    void (StoreManager::*step)();
  };
  for (Case c : {Case{last, "Store/Next", &StoreManager::Next}, Case{0, "Store/Previous", &StoreManager::Previous}}) {
    while (shop().arrayIndex != c.at) (shop().*(c.at == 0 ? &StoreManager::Previous : &StoreManager::Next))();
    at(c.arrow).setActive(true);  // as a scene might leave it
    // Snapshots of the saved keys, controls and price, so the step past the end is shown to change
    // nothing besides the arrow.
    auto keysBefore = savedKeys();
    auto controlsBefore = controls();
    std::string priceBefore = priceText();
    (shop().*c.step)();
    EXPECT_EQ(shop().arrayIndex, c.at) << c.arrow;
    EXPECT_FALSE(active(c.arrow)) << c.arrow;
    EXPECT_EQ(savedKeys(), keysBefore) << c.arrow;
    EXPECT_EQ(controls(), controlsBefore) << c.arrow;
    EXPECT_EQ(priceText(), priceBefore) << c.arrow;
  }
}

TEST_F(StoreTest, BuyingNeedsTheWholePriceAndAsksFirst) {
  struct Case {
    int cashOffset;  // from the item's price
    bool offered;
  };
  // One short of the price, exactly the price, and some to spare.
  for (Case c : {Case{-1, false}, Case{0, true}, Case{500, true}}) {
    // The store carries over between the turns of the loop, so ownership from an earlier purchase
    // is taken back first.
    store->setInt("BuyItem_1", 0);
    open("Store");
    store->setInt("Cash", itemPrice() + c.cashOffset);  // Buy reads the saved balance
    next(1);
    EXPECT_THAT(controls(), ElementsAre(true, false, false, false));
    auto keysBefore = savedKeys();
    ASSERT_TRUE(click("Store/Actions/Buy"));
    EXPECT_EQ(active("ConfirmBuy"), c.offered) << c.cashOffset;
    EXPECT_EQ(active("NotEnoughCash"), !c.offered) << c.cashOffset;
    EXPECT_EQ(savedKeys(), keysBefore) << "asking writes nothing";
    settle();
    if (!c.offered) {
      ASSERT_TRUE(click("NotEnoughCash/Panel/OK"));
      EXPECT_FALSE(active("NotEnoughCash"));
      continue;
    }
    ASSERT_TRUE(click("ConfirmBuy/Panel/Yes"));
    EXPECT_FALSE(active("ConfirmBuy"));
    EXPECT_EQ(store->getInt("BuyItem_1"), 1);
    // The balance was price + offset before the sale, so the offset is what remains: 0 or 500.
    EXPECT_EQ(store->getInt("Cash"), c.cashOffset) << "the sale takes exactly the price shown";
    EXPECT_EQ(cashText(), std::to_string(c.cashOffset));
    EXPECT_THAT(controls(), ElementsAre(false, true, false, false));
  }
}

TEST_F(StoreTest, NoClosesTheConfirmationWithoutASale) {
  // Enough money for the item, so the confirmation opens instead of the refusal and No is what
  // stops the sale.
  store->setInt("Cash", 5000);
  open("Store");
  next(2);
  ASSERT_TRUE(click("Store/Actions/Buy"));
  settle();
  ASSERT_TRUE(click("ConfirmBuy/Panel/No"));
  EXPECT_FALSE(active("ConfirmBuy"));
  EXPECT_EQ(store->getInt("Cash"), 5000);
  EXPECT_EQ(store->getInt("BuyItem_2"), 0);
}

TEST_F(StoreTest, SelectTakesAnOwnedItemIntoUseAndOnlyThatOneKeepsItsLook) {
  store->setInt("BuyItem_2", 1);
  open("Store");
  next(2);
  EXPECT_THAT(controls(), ElementsAre(false, true, false, false));
  ASSERT_TRUE(click("Store/Actions/Select"));
  EXPECT_EQ(store->getInt("EquipedItem"), 2);
  EXPECT_THAT(controls(), ElementsAre(false, false, true, true));
  // Another owned item hides the look; the one in use keeps what it showed.
  ASSERT_TRUE(click("Store/Previous"));
  ASSERT_TRUE(click("Store/Previous"));
  EXPECT_THAT(controls(), ElementsAre(false, true, false, false));
  next(2);
  EXPECT_THAT(controls(), ElementsAre(false, true, false, false)) << "the look is not brought back";
  ASSERT_TRUE(click("Store/Actions/Select"));
  ASSERT_TRUE(click("Store/Next"));
  EXPECT_THAT(controls(), ElementsAre(true, false, false, false)) << "item 3 is not owned";
}

TEST_F(StoreTest, SelectOnAnItemNotOwnedWritesNothingAndShowsNoPlay) {
  open("Store");
  next(3);
  auto keysBefore = savedKeys();
  // An item that is not owned offers Buy instead of Select, so the method is called directly to
  // reach its own handling of that case.
  shop().Select();
  EXPECT_EQ(savedKeys(), keysBefore);
  EXPECT_THAT(controls(), ElementsAre(false, false, true, false));
}

TEST_F(StoreTest, TwoRewardsAddTwoThousandCash) {
  store->setInt("Cash", 300);
  open("Store");
  shop().adReward();
  shop().adReward();
  // 300 + 2 * 1000; each call pays 1000.
  EXPECT_EQ(store->getInt("Cash"), 2300);
  EXPECT_EQ(cashText(), "2300");
  EXPECT_FALSE(active("Store/Video"));
}

TEST_F(StoreTest, TheVideoButtonsRewardIsPaidThroughAdReward) {
  open("Store");
  // The sound source may have played before, so the check is on the difference.
  int clicks = component<AudioSource>("Controller").playCount();
  ASSERT_TRUE(click("Store/Video"));
  EXPECT_EQ(component<AudioSource>("Controller").playCount(), clicks + 1);
  auto video = ads.latest(ads::AdKind::Rewarded);
  ASSERT_TRUE(video);
  ads.earnReward(video->id());
  EXPECT_EQ(store->getInt("Cash"), 1000);
  EXPECT_FALSE(active("Store/Video"));
  // A second reward report from the same video is paid again, which takes the cash from 1000 to
  // 2000.
  ads.earnReward(video->id());
  EXPECT_EQ(store->getInt("Cash"), 2000);
  EXPECT_EQ(cashText(), "2000");
}

// As on the main menu, a press before a video has loaded shows nothing, so
// the store's video button says so beforehand and stays pressable.
TEST_F(StoreTest, TheVideoButtonSaysWhetherAVideoIsReady) {
  open("Store");
  Label& label = component<Label>("Store/Video/Label");
  EXPECT_EQ(label.text, "NO VIDEO YET");
  ASSERT_TRUE(click("Store/Video"));  // asks for one all the same
  auto video = ads.latest(ads::AdKind::Rewarded);
  ASSERT_TRUE(video);
  EXPECT_EQ(label.text, "NO VIDEO YET");
  // The label follows the state of the advert, and the frame after this gives it the chance to
  // update.
  ads.succeedLoad(video->id());
  frames(1);
  EXPECT_EQ(label.text, "+1000 VIDEO");
  ASSERT_TRUE(click("Store/Video"));
  frames(1);
  EXPECT_EQ(label.text, "NO VIDEO YET") << "the next video is still loading";
}

TEST_F(StoreTest, VideoBuySelectPlayReachesTheModeScreen) {
  open("Store");
  ASSERT_TRUE(click("Store/Video"));
  // One reward of 1000 is exactly one item's price, which is why the cash is back at 0 after the
  // purchase.
  ads.earnReward(ads.latest(ads::AdKind::Rewarded)->id());
  next(1);
  ASSERT_TRUE(click("Store/Actions/Buy"));
  settle();
  ASSERT_TRUE(click("ConfirmBuy/Panel/Yes"));
  ASSERT_TRUE(click("Store/Actions/Select"));
  EXPECT_EQ(store->getInt("EquipedItem"), 1);
  EXPECT_EQ(store->getInt("Cash"), 0);
  ASSERT_TRUE(click("Store/Actions/Play"));
  EXPECT_TRUE(active("Loading"));
  ASSERT_TRUE(runUntilScene("ModeSelection"));
}

TEST_F(StoreTest, BarsCloseTheFrameTimesShareOfTheGapAndTheCameraGlidesToTheItem) {
  open("Store");
  next(3);
  StoreManager& s = shop();
  const ModelCharacteristics& item = s.ModelSpecs[3];
  // In the order of the bars: index k here has to match specsSlider[k].
  const float values[4] = {item.EngineRPM, item.Speed, item.Stability, item.Brakes};
  float before[4];
  // Read after the steps to item 3, since frames run on the way there may already have moved the
  // bars.
  for (int k = 0; k < 4; ++k) before[k] = s.specsSlider[k]->fillAmount();
  Transform& cam = s.StoreCamera->transform();
  Vec3 from = cam.position();
  frames(1);
  // A bar fills to its figure divided by 100, so 50 aims at half. One frame closes a share of the
  // gap equal to the frame time in seconds, about 1/60.
  float t = static_cast<float>(kDt);
  for (int k = 0; k < 4; ++k)
    EXPECT_NEAR(s.specsSlider[k]->fillAmount(), before[k] + (values[k] / 100 - before[k]) * t, 1e-5f) << k;
  // The camera aims for a point 15 units back from the item along its own line of sight, plus the
  // offset. It closes five times the frame time's share of the way, about 1/12 a frame.
  Vec3 target = item.itemPos - cam.forward() * 15.0f + s.cameraOffset;
  Vec3 expected = from + (target - from) * (5 * t);
  EXPECT_NEAR(cam.position().x, expected.x, 1e-3f);
  EXPECT_NEAR(cam.position().y, expected.y, 1e-3f);
  EXPECT_NEAR(cam.position().z, expected.z, 1e-3f);
  // Ten seconds of frames: a bar keeps about (59/60)^600, or 0.00004, of its gap, well inside the
  // tolerance.
  frames(600);
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(s.specsSlider[k]->fillAmount(), values[k] / 100, 1e-3f) << k;
  EXPECT_NEAR(cam.position().x, target.x, 1e-3f);
  EXPECT_NEAR(cam.position().z, target.z, 1e-3f);
}

TEST_F(StoreTest, BackReturnsToTheGarage) {
  open("Store");
  ASSERT_TRUE(click("Store/Back"));
  frames(1);
  EXPECT_EQ(rt.activeSceneName(), "Garage");
}

TEST_F(StoreTest, KeysStepBuyAndGoBack) {
  // Exactly one item's price, so Enter on item 1 opens the confirmation and not the refusal.
  store->setInt("Cash", 1000);
  open("Store");
  // The release frame makes the next press of the same key a new one; Enter is pressed three times
  // in a row below and means something else each time.
  auto key = [&](Key k) {
    rt.input().injectKey(k, true);
    frames(1);
    rt.input().injectKey(k, false);
    frames(1);
  };
  key(Key::Right);
  EXPECT_EQ(shop().arrayIndex, 1);
  key(Key::Enter);  // buy
  ASSERT_TRUE(active("ConfirmBuy"));
  key(Key::Right);
  EXPECT_EQ(shop().arrayIndex, 1) << "the confirmation holds the keys";
  // Enter acts on what is up at the moment: Buy first, then Yes in the confirmation, then Select
  // once the item is owned.
  key(Key::Enter);  // yes
  EXPECT_EQ(store->getInt("BuyItem_1"), 1);
  key(Key::Enter);  // select
  EXPECT_EQ(store->getInt("EquipedItem"), 1);
  key(Key::Left);
  EXPECT_EQ(shop().arrayIndex, 0);
  key(Key::Escape);
  EXPECT_EQ(rt.activeSceneName(), "Garage");
}

// The records in scene data -------------------------------------------------------

struct NoReferences : ReferenceResolver {
  SceneObject* resolveObject(const nlohmann::json&, std::string&) override { return nullptr; }
};

// Needs no runtime or scene: the readers are static and fill a component created on the stack.
TEST(StoreRecords, ItemRecordsReadByNameAndABadOneIsNamedAndKeepsTheList) {
  StoreManager s;
  NoReferences refs;
  std::string err;
  ASSERT_TRUE(StoreManager::readModelSpecs(
      s, nlohmann::json::parse(R"([{"EngineRPM": 50, "Price": 1000, "itemPos": [16, 0.5, 0]}, {}])"), refs, err))
      << err;
  ASSERT_EQ(s.ModelSpecs.size(), 2u);
  EXPECT_EQ(s.ModelSpecs[0].EngineRPM, 50);
  EXPECT_EQ(s.ModelSpecs[0].Price, 1000);
  EXPECT_EQ(s.ModelSpecs[0].itemPos, Vec3(16, 0.5f, 0));
  EXPECT_EQ(s.ModelSpecs[1].Speed, 0) << "a key left out keeps its default";
  struct Case {
    const char* text;
    const char* error;
  };
  // In the third case item 0 is good and item 1 is not. The list must still be untouched
  // afterwards, so a reader has to parse the whole array before it replaces anything.
  for (Case c : {Case{R"({"Price": 1})", "expected an array of records, found an object"},
                 Case{R"([3])", "item 0: expected an object, found an integer"},
                 Case{R"([{}, {"Speeed": 1}])", "item 1: unknown key \"Speeed\""},
                 Case{R"([{"Price": "cheap"}])", "item 0: \"Price\": wrong type: found a string"}}) {
    // Emptied so that the message compared below comes from this turn of the loop.
    err.clear();
    EXPECT_FALSE(StoreManager::readModelSpecs(s, nlohmann::json::parse(c.text), refs, err)) << c.text;
    EXPECT_EQ(err, c.error);
    EXPECT_EQ(s.ModelSpecs.size(), 2u) << "the list is left as it was";
  }
  VehicleSelection v;
  // The vehicle reader names a bad record in the same words as the item reader.
  EXPECT_FALSE(VehicleSelection::readCarSpecs(v, nlohmann::json::parse(R"([{"turbo": 1}])"), refs, err));
  EXPECT_EQ(err, "item 0: unknown key \"turbo\"");
}

// Showroom -----------------------------------------------------------------------

class ShowroomTest : public FrontendTest {
 protected:
  VehicleSelection& room() { return component<VehicleSelection>("Controller"); }
  // Gives the index of the one visible vehicle, -1 when none is visible and -2 when several are.
  // With 2 and 5 both active, shown goes from -1 to 2 and then to -2, where it stays, so a step
  // that forgets to hide the old vehicle cannot pass.
  int shownVehicle() {
    SceneObject& v = at("Turntable/Vehicles");
    int shown = -1;
    for (int i = 0; i < v.childCount(); ++i)
      if (v.child(i)->activeSelf()) shown = shown == -1 ? i : -2;
    return shown;
  }
};

TEST_F(ShowroomTest, StepsWrapAtBothEndsAndNothingIsSaved) {
  open("Showroom");
  EXPECT_EQ(shownVehicle(), 0);
  ASSERT_TRUE(click("Showroom/Previous"));
  // Ten vehicles, so one step back from 0 wraps to 9.
  EXPECT_EQ(shownVehicle(), 9);
  EXPECT_EQ(room().index, 9);
  ASSERT_TRUE(click("Showroom/Next"));
  EXPECT_EQ(shownVehicle(), 0);
  ASSERT_TRUE(click("Showroom/Next"));
  EXPECT_EQ(shownVehicle(), 1);
  EXPECT_EQ(component<Label>("Showroom/Name").text, "CARGO TRUCK");
  // Looking around must leave no trace in the store, not even the index of the vehicle shown.
  EXPECT_TRUE(savedKeys().empty()) << ::testing::PrintToString(savedKeys());
}

TEST_F(ShowroomTest, FiveBarsEaseTowardTheShownVehiclesFigures) {
  open("Showroom");
  VehicleSelection& r = room();
  ASSERT_EQ(r.filler_sliders.size(), 5u);
  ASSERT_EQ(r.car_specs.size(), 10u);
  ASSERT_TRUE(click("Showroom/Next"));
  const carSpecs& s = r.car_specs[1];
  // The order matches filler_sliders, index by index.
  const float values[5] = {s.acceleration, s.power, s.suspension, s.braking, s.nitrous};
  float before[5];
  // The bars start from where the click left them, so the one-frame check works from the
  // difference and not from an assumed zero.
  for (int k = 0; k < 5; ++k) before[k] = r.filler_sliders[k]->fillAmount();
  frames(1);
  for (int k = 0; k < 5; ++k)
    EXPECT_NEAR(r.filler_sliders[k]->fillAmount(), before[k] + (values[k] / 100 - before[k]) * float(kDt), 1e-5f);
  frames(600);
  for (int k = 0; k < 5; ++k) EXPECT_NEAR(r.filler_sliders[k]->fillAmount(), values[k] / 100, 1e-3f) << k;
}

TEST_F(ShowroomTest, BackAndEscapeReturnToTheGarage) {
  for (bool escape : {false, true}) {
    open("Showroom");
    if (escape) {
      rt.input().injectKey(Key::Escape, true);
      frames(1);
      rt.input().injectKey(Key::Escape, false);
    } else {
      ASSERT_TRUE(click("Showroom/Back"));
    }
    // Both ways out share this frame, which lets the scene change requested by the key or the
    // click take place.
    frames(1);
    EXPECT_EQ(rt.activeSceneName(), "Garage") << escape;
  }
}

TEST_F(ShowroomTest, ArrowKeysStep) {
  open("Showroom");
  for (Key k : {Key::Left, Key::Left, Key::Right}) {
    rt.input().injectKey(k, true);
    frames(1);
    rt.input().injectKey(k, false);
    frames(1);
  }
  // From 0 the keys lead to 9, 8 and back to 9.
  EXPECT_EQ(shownVehicle(), 9);
}

TEST_F(ShowroomTest, TheHallsFansTurnBothWaysAndItsBoardScrolls) {
  open("Showroom");
  // The blades' tips, seen from the room: one fan turns each way at 60 degrees a second.
  auto tip = [&](const char* fan) { return at(std::string("Hall/") + fan + "/Blade A").transform().up(); };
  // Blade A starts upright, so its tip has no sideways part. The wide tolerance leaves room for
  // frames already run while opening: at about one degree a frame, 0.1 is nearly six frames.
  EXPECT_NEAR(tip("Wall Fan L").x, 0.0f, 0.1f);
  EXPECT_NEAR(tip("Wall Fan R").x, 0.0f, 0.1f);
  frames(90);  // 1.5 s
  // 1.5 s at 60 degrees a second is a quarter turn, which takes up (0, 1) to (-1, 0). Near that
  // point x hardly changes: three degrees more would still give -0.9986, so the tighter tolerance
  // holds.
  EXPECT_NEAR(tip("Wall Fan L").x, -1.0f, 0.01f) << "turned +90 degrees about Z";
  EXPECT_NEAR(tip("Wall Fan R").x, 1.0f, 0.01f) << "turned -90 degrees about Z";
  EXPECT_NEAR(tip("Wall Fan L").z, 0.0f, 0.01f) << "in the wall's plane";
  MeshRenderer& board = component<MeshRenderer>("Hall/Figures Board");
  float before = board.material.mainTextureOffset.x;
  frames(60);
  EXPECT_NEAR(board.material.mainTextureOffset.x - before, 0.2f, 0.02f) << "0.2 a second";
  EXPECT_EQ(board.material.mainTextureOffset.y, 0.0f);
}

TEST_F(ShowroomTest, SteppingToAnotherVehicleSwingsTheSpotLampAgain) {
  open("Showroom");
  Animator& lamp = component<Animator>("Hall/Spot Lamp");
  // Lets the opening swing run out first, so that a swing seen later must come from a button.
  frames(60);
  ASSERT_TRUE(lamp.clipFinished()) << "the swing plays once when the room opens";
  Vec3 rest = at("Hall/Spot Lamp/Head").transform().localEulerAngles();
  for (const char* button : {"Showroom/Next", "Showroom/Previous"}) {
    SCOPED_TRACE(button);
    // Cleared so that the lines below come from this click alone. Their order matters: the old
    // swing is stopped before the new one starts.
    log.clear();
    ASSERT_TRUE(click(button));
    EXPECT_EQ(log.texts(), (std::vector<std::string>{"stop", "start"}));
    EXPECT_TRUE(lamp.enabled());
    EXPECT_FALSE(lamp.clipFinished());
    frames(6);
    // A tenth of a second in, the lamp head must have left its resting angle, so the clip is
    // really moving it and not just marked as running.
    EXPECT_GT(std::fabs(at("Hall/Spot Lamp/Head").transform().localEulerAngles().z - rest.z), 5.0f) << "swinging";
    frames(60);
    EXPECT_TRUE(lamp.clipFinished());
  }
}

}  // namespace
}  // namespace ih::testing
