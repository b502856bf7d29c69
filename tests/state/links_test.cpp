// Which page each screen's link button opens.
#include "state/links.hpp"

#include <gtest/gtest.h>

#include <optional>

namespace ih {
namespace {

// The eight rows pair both screens with the same four buttons. Only two buttons depend on the
// screen: More opens the developer's page from GamePlay instead of the game's own, and Privacy has
// no page there, which linkOf reports as an empty optional.
TEST(LinkButtons, EachScreenOpensItsOwnPagePerButton) {
  const struct {
    LinkScreen screen;
    LinkButton button;
    std::optional<LinkKind> page;
  } cases[] = {
      {LinkScreen::MainMenu, LinkButton::Rate, LinkKind::GameStorePage},
      {LinkScreen::MainMenu, LinkButton::More, LinkKind::GameStorePage},
      {LinkScreen::MainMenu, LinkButton::Privacy, LinkKind::PrivacyPolicy},
      {LinkScreen::MainMenu, LinkButton::MoreGame, LinkKind::OtherGameStorePage},
      {LinkScreen::GamePlay, LinkButton::Rate, LinkKind::GameStorePage},
      {LinkScreen::GamePlay, LinkButton::More, LinkKind::DeveloperStorePage},
      {LinkScreen::GamePlay, LinkButton::Privacy, std::nullopt},
      {LinkScreen::GamePlay, LinkButton::MoreGame, LinkKind::OtherGameStorePage},
  };
  for (const auto& c : cases) {
    // Screen in the tens, button in the units, so the number names the failing row.
    SCOPED_TRACE(static_cast<int>(c.screen) * 10 + static_cast<int>(c.button));
    EXPECT_EQ(linkOf(c.screen, c.button), c.page);
  }
}

}  // namespace
}  // namespace ih
