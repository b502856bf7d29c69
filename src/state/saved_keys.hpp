// Every saved-settings key the game's own classes use, as named constants.
// The texts are the stored keys themselves: case and spaces count.
#pragma once

#include <string>

#include "platform/core/settings_store.hpp"

namespace ih::keys {

inline constexpr const char* FirstTimePlay = "First Time Play";
inline constexpr const char* SoundValue = "Sound Value";
inline constexpr const char* MusicValue = "Music Value";
inline constexpr const char* Buttons = "Buttons";
inline constexpr const char* Steering = "Steering";
inline constexpr const char* Tilt = "Tilt";
// The joystick scheme's own key, beside the three above: 1 when chosen.
inline constexpr const char* Joystick = "Joystick";
inline constexpr const char* Controlls = "Controlls";
inline constexpr const char* Modes = "Modes";
inline constexpr const char* LevelNumber = "Level Number";
inline constexpr const char* LevelNumberFree = "LevelNumberFree";
inline constexpr const char* LevelCompleted = "Level Completed";
inline constexpr const char* LevelCompletedFree = "LevelCompletedFree";
inline constexpr const char* CarIndex = "carIndex";
inline constexpr const char* CarSelected = "CarSelected";
inline constexpr const char* Coins = "Coins";
inline constexpr const char* Cash = "Cash";
inline constexpr const char* EquipedItem = "EquipedItem";
inline constexpr const char* TimerValue = "TimerValue";

// Families: a prefix then the plain decimal index ("unlockCar_10").
inline std::string unlockCar(int index) { return "unlockCar_" + std::to_string(index); }
inline std::string buyItem(int index) { return "BuyItem_" + std::to_string(index); }

}  // namespace ih::keys

namespace ih {

// The four store operations, as the game's classes call them.
inline int readInt(const char* key) { return SavedSettings::current().getInt(key); }
inline int readInt(const std::string& key) { return SavedSettings::current().getInt(key); }
inline void writeInt(const char* key, int v) { SavedSettings::current().setInt(key, v); }
inline void writeInt(const std::string& key, int v) { SavedSettings::current().setInt(key, v); }
inline float readFloat(const char* key) { return SavedSettings::current().getFloat(key); }
inline void writeFloat(const char* key, float v) { SavedSettings::current().setFloat(key, v); }

// Mode numbers under "Modes".
inline constexpr int kCareer = 1;
inline constexpr int kFreeRide = 2;

// A sound effect plays only while "Sound Value" reads exactly 1.0.
inline bool soundEffectsOn() { return readFloat(keys::SoundValue) == 1.0f; }

// The progress rule: completing level n raises the unlock count by one only
// when n is the highest unlocked level (count - n == 1).
inline bool completionRaisesCount(int levelNumber, int count) {
  return levelNumber < count && count - levelNumber == 1;
}

}  // namespace ih
