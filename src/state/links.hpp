// The outside links of the menus and the gameplay scene, named in the
// "links" section of assets/settings.json.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace ih {

enum class LinkKind { GameStorePage, DeveloperStorePage, OtherGameStorePage, PrivacyPolicy };

// The settings key of each link ("gameStorePage", ...).
const char* linkSettingName(LinkKind kind);
// Takes the "links" section of the settings file (once, at start-up).
void setLinks(const nlohmann::json& section);
// Opens the link if the settings name one; logs an error line otherwise.
void openLink(LinkKind kind);

// The link buttons of the two screens that have them. The same button name
// opens a different page on each: the main menu's "More" is the game's own
// store page, the gameplay scene's the developer's.
enum class LinkScreen { MainMenu, GamePlay };
enum class LinkButton { Rate, More, Privacy, MoreGame };

// The page a screen's button opens; none where the screen has no such button
// (the gameplay scene has no privacy link).
std::optional<LinkKind> linkOf(LinkScreen screen, LinkButton button);
// Opens the page of a screen's button (nothing for a button it lacks).
void openLink(LinkScreen screen, LinkButton button);

}  // namespace ih
