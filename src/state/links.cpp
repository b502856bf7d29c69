/*
 * Maps a screen's button to a link kind, the kind to a settings key, and the key to an address in
 * a JSON object held for the whole process. setLinks has to run before openLink; until then the
 * object is empty and opening a link only logs an error.
 */
#include "state/links.hpp"

#include "platform/core/log.hpp"
#include "platform/core/open_link.hpp"

namespace ih {

namespace {
nlohmann::json gLinks = nlohmann::json::object();
}

const char* linkSettingName(LinkKind kind) {
  switch (kind) {
    case LinkKind::GameStorePage: return "gameStorePage";
    case LinkKind::DeveloperStorePage: return "developerStorePage";
    case LinkKind::OtherGameStorePage: return "otherGameStorePage";
    case LinkKind::PrivacyPolicy: return "privacyPolicy";
  }
  return "";
}

// A section of any other JSON type becomes an empty object, which also drops links taken earlier.
void setLinks(const nlohmann::json& section) { gLinks = section.is_object() ? section : nlohmann::json::object(); }

void openLink(LinkKind kind) {
  const char* name = linkSettingName(kind);
  auto it = gLinks.find(name);
  if (it == gLinks.end() || !it->is_string()) {
    errorLog(std::string("no link \"") + name + "\" in the settings file");
    return;
  }
  // The std::string argument picks an overload other than the two defined here, so this does not
  // recurse.
  openLink(it->get<std::string>());
}

std::optional<LinkKind> linkOf(LinkScreen screen, LinkButton button) {
  switch (button) {
    case LinkButton::Rate: return LinkKind::GameStorePage;
    case LinkButton::More:
      return screen == LinkScreen::MainMenu ? LinkKind::GameStorePage : LinkKind::DeveloperStorePage;
    case LinkButton::Privacy:
      if (screen == LinkScreen::MainMenu) return LinkKind::PrivacyPolicy;
      return std::nullopt;
    case LinkButton::MoreGame: return LinkKind::OtherGameStorePage;
  }
  return std::nullopt;
}

void openLink(LinkScreen screen, LinkButton button) {
  if (auto kind = linkOf(screen, button)) openLink(*kind);
}

}  // namespace ih
