// The outside links of the menus and the gameplay scene, named in the
// "links" section of assets/settings.json.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace ih {

enum class LinkKind { GameStorePage, DeveloperStorePage, OtherGameStorePage, PrivacyPolicy };

// The settings key of each link ("gameStorePage", ...).
const char* linkSettingName(LinkKind kind);
// Takes the "links" section of the settings file (once, at start-up).
void setLinks(const nlohmann::json& section);
// Opens the link if the settings name one; logs an error line otherwise.
void openLink(LinkKind kind);

}  // namespace ih
