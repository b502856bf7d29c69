// The ad controller on the local SDK with the UI, the way the game runs it:
// a banner shows, an interstitial holds the game until its close button, a
// rewarded video grants its reward.
#include <gmock/gmock.h>

#include "ad_fixture.hpp"
#include "platform/ads/local_ads.hpp"
#include "platform/core/log.hpp"
#include "platform/ui/ui_system.hpp"

namespace ih {
namespace {

class LocalFlow : public testing::AdControllerTest {
 protected:
  std::unique_ptr<ads::LocalAds> local;
  std::unique_ptr<UiSystem> ui;
  int gameFrames = 0;

  void SetUp() override {
    AdControllerTest::SetUp();
    ads::AdSettings s = ads::adSettings();
    s.latency = 0.5f;
    s.rewardSeconds = 1.0f;
    local = std::make_unique<ads::LocalAds>(s);  // made after the scripted one: it is current
    ui = std::make_unique<UiSystem>(rt);
    rt.addSystem(local.get());
    rt.addSystem(ui.get());
  }
  void TearDown() override {
    rt.removeSystem(local.get());
    rt.removeSystem(ui.get());
    AdControllerTest::TearDown();
  }
  void run(int n) {
    for (int i = 0; i < n; ++i) {
      if (!local->holdingGame()) ++gameFrames;
      ads::frameOrHold(rt, kDt);
    }
  }
};

TEST_F(LocalFlow, BannerInterstitialAndRewardedVideoEndToEnd) {
  LogCapture log;
  VarnelController* ctl = loadControllerScene("Boot");
  run(2);
  EXPECT_TRUE(log.contains("Adapter: HouseAds is initialized."));

  ctl->RequestBannerAd();
  ctl->Initialize();
  run(40);
  EXPECT_TRUE(ctl->bannerView->displayed());
  EXPECT_NE(rt.find("HouseAds/BannerTopRight"), nullptr);
  EXPECT_EQ(rt.find("HouseAds/BannerBottomLeft"), nullptr) << "the rectangle stays hidden";
  EXPECT_TRUE(ctl->IsInterstitialAdLoaded());

  ctl->ShowInterstitialAd();
  EXPECT_TRUE(local->holdingGame());
  int before = gameFrames;
  run(30);
  EXPECT_EQ(gameFrames, before) << "no game frame while the interstitial shows";
  EXPECT_EQ(seen("opening"), 1);
  ASSERT_TRUE(ui->click(*rt.find("HouseAds/Interstitial/Close")));
  run(1);
  EXPECT_EQ(seen("closed"), 1);
  EXPECT_FALSE(local->holdingGame());

  run(40);  // the next rewarded ad has long loaded
  ASSERT_TRUE(ctl->IsRewardVideoAvailable());
  std::vector<bool> completed;
  ctl->ShowRewardedAd([&](bool yes) { completed.push_back(yes); });
  run(30);
  EXPECT_EQ(seen("earnedReward"), 0);
  run(40);
  EXPECT_EQ(seen("earnedReward"), 1);
  ASSERT_TRUE(ui->click(*rt.find("HouseAds/Rewarded/Close")));
  run(1);
  EXPECT_EQ(seen("closed"), 2);
  ctl->OnUserEarnedReward();  // what a scene binds to the reward notification
  EXPECT_THAT(completed, ::testing::ElementsAre(true));
}

TEST_F(LocalFlow, AMalformedUnitFromTheSettingsFailsItsLoad) {
  ads::adSettings().bannerUnit = "ih-ads-123/456";
  VarnelController* ctl = loadControllerScene("Boot");
  run(1);
  ctl->RequestBannerAd();
  run(2);
  EXPECT_EQ(seen("failedToLoad"), 1);
  EXPECT_FALSE(ctl->bannerView->displayed());
}

}  // namespace
}  // namespace ih
