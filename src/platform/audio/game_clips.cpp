/*
 * Computes the game's sounds from oscillators, filtered noise and envelopes, and ties each name to
 * its function, length, loop flag and revision in one table. A recipe creates a Tape, adds layers
 * at given times, normalises the level and takes the clip out under its name. The music recipes
 * place their notes through a Song, which turns beats into seconds. The table answers questions
 * about a clip's length without making it, and loadOrSynthesiseGameClip tries the cache before it
 * runs a recipe.
 */
#include "platform/audio/game_clips.hpp"

#include <array>
#include <cstring>
#include <functional>
#include <map>

#include "platform/audio/synth.hpp"

namespace ih {
namespace {

using namespace synth;

// ---- sound effects ----------------------------------------------------------------

AudioClip click(int rate) {
  Tape t(rate, 0.06, false);
  Noise n(7);
  OnePole hp(2500, rate);
  t.add(0, 0.06, [&](double s, long long) {
    float tick = hp.highpass(n.next()) * percussive(s, 0.004);
    float body = wave(Wave::Sine, 1800 * s) * percussive(s, 0.012);
    return 0.6f * tick + 0.5f * body;
  });
  t.normalise(0.7f);
  return t.take("click");
}

AudioClip typing(int rate) {
  Tape t(rate, 0.035, false);
  Noise n(11);
  BandPass bp(3200, 1.5, rate);
  t.add(0, 0.035, [&](double s, long long) {
    return bp.process(n.next()) * percussive(s, 0.006) + 0.25f * wave(Wave::Sine, 1100 * s) * percussive(s, 0.008);
  });
  t.normalise(0.5f);
  return t.take("typing");
}

// An idling diesel: firing pulses at 25 Hz over a 50 Hz body, with a rumble of
// filtered noise. Every frequency fits a whole number of cycles into the loop.
AudioClip engine(int rate) {
  const double len = 1.0;
  Tape t(rate, len, true);
  Noise n(23);
  OnePole lp(300, rate);
  t.add(0, len, [&](double s, long long) {
    double fire = 25 * s;
    // The raised cosine runs from 0 to 1 and peaks 25 times a second; the sixth power narrows it
    // to a pulse. Where the cosine is halfway, at 0.5, the pulse is only 0.5^6 = 0.016.
    float pulse = static_cast<float>(std::pow(0.5 + 0.5 * std::cos(kTau * fire), 6));
    float body = 0.5f * wave(Wave::Saw, 50 * s) + 0.3f * wave(Wave::Square, 100 * s) + 0.2f * wave(Wave::Sine, 150 * s);
    float rumble = lp.lowpass(n.next()) * 2.5f;
    // The gain stays between 0.35 and 1, so the body still sounds between firings.
    return (0.35f + 0.65f * pulse) * (0.6f * body + 0.4f * rumble);
  });
  // The tones complete whole cycles within the second, but the noise does not come round to its
  // start, so the seam needs joining.
  t.joinEnds(0.01);
  t.normalise(0.6f);
  return t.take("engine");
}

// Blade slap: five swishes a second of band-passed noise over a low drone.
AudioClip rotor(int rate) {
  const double len = 1.0;
  Tape t(rate, len, true);
  Noise n(31);
  BandPass bp(420, 0.8, rate);
  OnePole lp(120, rate);
  t.add(0, len, [&](double s, long long) {
    // Position within the current swish, from 0 up to 1: at 0.3 s, 5 * 0.3 = 1.5 gives 0.5, where
    // the slap has fallen to exp(-4.5) = 0.011.
    double beat = 5 * s - std::floor(5 * s);
    float slap = static_cast<float>(std::exp(-beat * 9));
    float swish = bp.process(n.next()) * (0.25f + slap);
    // Draws a second noise value for the same sample, so the two filters share one sequence;
    // changing the order of the draws changes the sound.
    float drone = 0.4f * wave(Wave::Triangle, 40 * s) + 0.6f * lp.lowpass(n.next()) * 3;
    return 0.7f * swish + 0.3f * drone;
  });
  t.joinEnds(0.01);
  t.normalise(0.6f);
  return t.take("rotor");
}

AudioClip collision(int rate) {
  const double len = 0.6;
  Tape t(rate, len, false);
  Noise n(41);
  OnePole lp(900, rate);
  double phase = 0;
  t.add(0, len, [&](double s, long long) {
    double hz = 40 + 90 * std::exp(-s * 18);  // a thud that sinks
    // Adds up cycles sample by sample because the pitch moves, from 130 Hz at the start to about
    // 55 Hz after 0.1 s. Using hz * s instead would apply the present pitch to all the time
    // already played.
    phase += hz / rate;
    float thud = wave(Wave::Sine, phase) * percussive(s, 0.12);
    float crack = lp.lowpass(n.next()) * percussive(s, 0.05);
    return 0.8f * thud + 0.9f * crack;
  });
  t.normalise(0.9f);
  t.fadeEdges(0.002);
  return t.take("collision");
}

// Bent metal: a few inharmonic partials ringing over crunching noise.
AudioClip damage(int rate) {
  const double len = 0.9;
  Tape t(rate, len, false);
  Noise n(43);
  BandPass crunch(1400, 0.7, rate);
  const std::array<double, 4> partials{313, 587, 941, 1427};
  t.add(0, len, [&](double s, long long) {
    float ring = 0;
    // Higher partials are quieter and shorter: 313 Hz has full level and a decay of 0.25, while
    // 1427 Hz (k = 3) has a quarter of both.
    for (size_t k = 0; k < partials.size(); ++k)
      ring += wave(Wave::Sine, partials[k] * s) * percussive(s, 0.25 / (k + 1)) / static_cast<float>(k + 1);
    float grit = crunch.process(n.next()) * percussive(s, 0.09) * 2.5f;
    return 0.6f * ring + grit;
  });
  t.normalise(0.85f);
  t.fadeEdges(0.002);
  return t.take("damage");
}

// Adds one tone, with a sine an octave above it, to the caller's tape. The caller normalises after
// the last beep, so gain sets the balance between beeps, not the final level.
void beep(Tape& t, double at, double len, double hz, float gain) {
  Envelope e{0.004, 0.05, 0.8f, 0.03};
  t.add(at, e.length(len), [=](double s, long long) {
    float v = 0.7f * wave(Wave::Square, hz * s) + 0.3f * wave(Wave::Sine, 2 * hz * s);
    return gain * e.at(s, len) * v;
  });
}

AudioClip lowtime(int rate) {
  Tape t(rate, 0.7, false);
  beep(t, 0.0, 0.12, 880, 0.4f);
  beep(t, 0.25, 0.12, 880, 0.4f);
  t.normalise(0.55f);
  return t.take("lowtime");
}

AudioClip timeup(int rate) {
  Tape t(rate, 1.3, false);
  beep(t, 0.0, 0.18, noteHz(76), 0.4f);
  beep(t, 0.25, 0.18, noteHz(72), 0.4f);
  // Held from 0.5 s to 1.05 s, which leaves room for its tail on the 1.3 s tape.
  beep(t, 0.5, 0.55, noteHz(64), 0.45f);
  t.normalise(0.6f);
  return t.take("timeup");
}

// A bell-like note: sine plus a quieter fifth above the octave, ringing out.
void bell(Tape& t, double at, double hz, double ring, float gain) {
  t.add(at, ring * 4, [=](double s, long long) {
    // The part at three times the pitch has a decay of its own, 0.3 of the ring, so the note is
    // brighter at the strike than later on.
    float v = wave(Wave::Sine, hz * s) + 0.35f * wave(Wave::Sine, 3 * hz * s) * percussive(s, ring * 0.3) +
              0.2f * wave(Wave::Triangle, 2 * hz * s);
    return gain * v * percussive(s, ring, 0.004);
  });
}

AudioClip levelcomplete(int rate) {
  Tape t(rate, 2.2, false);
  const std::array<int, 4> notes{72, 76, 79, 84};  // C major, rising
  for (size_t i = 0; i < notes.size(); ++i) bell(t, 0.12 * i, noteHz(notes[i]), 0.35, 0.3f);
  // The chord asks for 0.6 * 4 = 2.4 s of ringing from 0.6 s on, more than the 2.2 s tape has
  // left, so the end is faded below.
  for (int n : {72, 76, 79, 84}) bell(t, 0.6, noteHz(n), 0.6, 0.18f);  // and the chord
  t.normalise(0.75f);
  t.fadeEdges(0.01);
  return t.take("levelcomplete");
}

// Two falling "wah" notes and a low third one: a sad trombone.
AudioClip levelfailed(int rate) {
  Tape t(rate, 2.0, false);
  const std::array<int, 3> notes{62, 61, 60};
  for (size_t i = 0; i < notes.size(); ++i) {
    double at = 0.38 * i;
    // The notes start at 0, 0.38 and 0.76 s; the last is held to 1.56 s of the 2 s tape.
    double len = i + 1 == notes.size() ? 0.8 : 0.3;
    double hz = noteHz(notes[i]);
    Envelope e{0.03, 0.1, 0.8f, 0.15};
    OnePole lp(800, rate);
    double phase = 0;
    // lp and phase are captured by reference and end with this pass of the loop, so the lambda
    // must not be called after add() returns.
    t.add(at, e.length(len), [&, hz, len, e](double s, long long) mutable {
      // Only the last note sags, to 0.94 of its pitch. The min keeps it there during the release,
      // when s is past len.
      double bend = i + 1 == notes.size() ? 1.0 - 0.06 * std::min(1.0, s / len) : 1.0;
      double vib = 1.0 + 0.01 * std::sin(kTau * 5.5 * s);
      phase += hz * bend * vib / rate;
      // The cutoff follows the envelope from 500 Hz towards 2000 Hz. It is set before the first
      // sample is filtered, so the 800 given above is never heard.
      lp.setCutoff(500 + 1500 * e.at(s, len), rate);  // opens with the note: "wah"
      return 0.5f * e.at(s, len) * lp.lowpass(wave(Wave::Saw, phase));
    });
  }
  t.normalise(0.7f);
  t.fadeEdges(0.01);
  return t.take("levelfailed");
}

// Wails between 650 and 1300 Hz once a second; the mean pitch times the
// length is a whole number of cycles, so the loop closes on itself.
AudioClip siren(int rate) {
  const double len = 2.0;
  Tape t(rate, len, true);
  t.add(0, len, [&](double s, long long) {
    const double mean = 975, swing = 325, wail = 0.5;  // wail: sweeps a second
    // This is the running sum of a pitch of 975 + 325 * sin(pi * s): 1300 Hz at 0.5 s, 650 Hz at
    // 1.5 s. Over 2 s the mean gives 975 * 2 = 1950 whole cycles and the cosine is back where it
    // began. Changing len, mean or wail must keep both true.
    double phase = mean * s - swing / (kTau * wail) * std::cos(kTau * wail * s);
    return 0.6f * wave(Wave::Triangle, phase) + 0.25f * wave(Wave::Square, phase) * 0.5f;
  });
  t.joinEnds(0.005);
  t.normalise(0.5f);
  return t.take("siren");
}

// ---- music ---------------------------------------------------------------------------

struct Song {
  // A reference, so the tape must outlive the Song; the recipes declare the tape first.
  Tape& tape;
  double beat;  // seconds per beat
  // At 92 beats a minute, 4 beats become 4 * 60 / 92 = 2.609 s.
  double at(double beats) const { return beats * beat; }
};

void pad(Song& s, double fromBeat, double beats, const std::vector<int>& chord, float gain) {
  Envelope e{0.25, 0.4, 0.7f, 0.6};
  // Holds 0.2 s less than the beats asked for, so 2.609 s becomes 2.409 s. The beats must last
  // longer than 0.2 s, or the hold turns negative.
  double hold = s.at(beats) - 0.2;
  for (int note : chord) {
    double hz = noteHz(note);
    s.tape.add(s.at(fromBeat), e.length(hold), [=](double t, long long) {
      // The second triangle is 0.3 % sharp and starts 0.3 of a cycle on. On a 220 Hz note the two
      // drift through each other 0.66 times a second, which thickens the sound.
      float v = wave(Wave::Triangle, hz * t) + 0.5f * wave(Wave::Triangle, hz * 1.003 * t + 0.3) +
                0.3f * wave(Wave::Sine, 2 * hz * t);
      return gain * e.at(t, hold) * v;
    });
  }
}

void pluck(Song& s, double atBeat, int note, float gain) {
  double hz = noteHz(note);
  int rate = s.tape.rate();
  OnePole lp(4000, rate);
  // The filter is copied into the lambda, so each note starts with its own filter state; mutable
  // lets that copy change.
  s.tape.add(s.at(atBeat), 0.6, [=](double t, long long) mutable {
    // The cutoff drops from 4100 Hz at the strike to about 1650 Hz after 0.1 s and on towards 600
    // Hz, so the note dulls as it fades.
    lp.setCutoff(600 + 3500 * std::exp(-t * 12), rate);
    return gain * percussive(t, 0.18) * lp.lowpass(wave(Wave::Saw, hz * t));
  });
}

void bass(Song& s, double atBeat, double beats, int note, float gain) {
  double hz = noteHz(note);
  // The 0.85 leaves a gap before the next note. In the level music 0.45 beats are held for 0.185
  // s, while the notes come 0.242 s apart.
  double hold = s.at(beats) * 0.85;
  Envelope e{0.006, 0.12, 0.6f, 0.06};
  OnePole lp(500, s.tape.rate());
  s.tape.add(s.at(atBeat), e.length(hold), [=](double t, long long) mutable {
    float v = 0.6f * wave(Wave::Sine, hz * t) + 0.4f * lp.lowpass(wave(Wave::Square, hz * t));
    return gain * e.at(t, hold) * v;
  });
}

void kick(Song& s, double atBeat, float gain) {
  double phase = 0;
  int rate = s.tape.rate();
  s.tape.add(s.at(atBeat), 0.35, [=](double t, long long) mutable {
    // Sums the phase because the pitch falls, from 155 Hz towards 45 Hz.
    phase += (45 + 110 * std::exp(-t * 30)) / rate;
    return gain * wave(Wave::Sine, phase) * percussive(t, 0.09);
  });
}

void snare(Song& s, double atBeat, float gain) {
  // The number comes from the beat, so a hit gets the same noise on each run while hits on other
  // beats differ: beat 1 gives 982, beat 3 gives 2936.
  Noise n(static_cast<uint32_t>(atBeat * 977 + 5));
  BandPass bp(2200, 0.6, s.tape.rate());
  s.tape.add(s.at(atBeat), 0.25, [=](double t, long long) mutable {
    return gain * (bp.process(n.next()) * 1.8f * percussive(t, 0.06) +
                   0.4f * wave(Wave::Sine, 190 * t) * percussive(t, 0.04));
  });
}

void hat(Song& s, double atBeat, float gain) {
  // Half-beat steps give separate numbers after the cut to an integer: beat 0.5 gives 74, beat 1
  // gives 140.
  Noise n(static_cast<uint32_t>(atBeat * 131 + 9));
  OnePole hp(7000, s.tape.rate());
  s.tape.add(s.at(atBeat), 0.08, [=](double t, long long) mutable {
    return gain * hp.highpass(n.next()) * percussive(t, 0.018);
  });
}

// Menu: relaxed, four bars of C – Am – F – G at 92 beats a minute.
AudioClip musicMenu(int rate) {
  const double beat = 60.0 / 92;
  // 16 beats are 10.43 s. The table at the end repeats this length and must change with it.
  Tape tape(rate, 16 * beat, true);
  Song s{tape, beat};
  const std::array<std::vector<int>, 4> chords{{{60, 64, 67}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62}}};
  const std::array<int, 4> roots{36, 33, 29, 31};
  for (int bar = 0; bar < 4; ++bar) {
    double b0 = bar * 4.0;
    pad(s, b0, 4, chords[bar], 0.07f);
    bass(s, b0, 1.5, roots[bar], 0.3f);
    // Seven semitones above the root, a fifth, on the third beat of the bar.
    bass(s, b0 + 2, 1.5, roots[bar] + 7, 0.22f);
    // A rolling arpeggio an octave above the pad.
    const std::array<int, 8> order{0, 1, 2, 1, 0, 2, 1, 2};
    // order picks chord notes, so the first bar plays 72 76 79 76 72 79 76 79. Notes on the half
    // beats are quieter.
    for (int e = 0; e < 8; ++e) pluck(s, b0 + 0.5 * e, chords[bar][order[e]] + 12, e % 2 ? 0.08f : 0.12f);
    kick(s, b0, 0.35f);
    kick(s, b0 + 2, 0.25f);
    for (int e = 0; e < 4; ++e) hat(s, b0 + e + 0.5, 0.06f);
  }
  // A short tune over the last two bars, answering the first two.
  const std::array<std::pair<double, int>, 6> tune{{{8, 76}, {9, 79}, {10, 77}, {11.5, 76}, {12, 74}, {14, 71}}};
  // These beats count from the start of the clip, not of a bar: 8 is the first beat of the third
  // bar.
  for (auto [b, n] : tune) pluck(s, b, n + 12, 0.1f);
  tape.normalise(0.55f);
  return tape.take("music_menu");
}

// Level: driving, sixteen bars at 124 beats a minute (about half a minute, so
// the loop does not wear): a verse of Am – F – C – G, a lighter bridge of
// F – G – Em – Am without the snare, the verse again with a tune over it,
// and the bridge to lead back. Kept under the engine: mixed down, not loud.
constexpr int kLevelBars = 16;

AudioClip musicLevel(int rate) {
  const double beat = 60.0 / 124;
  // 64 beats at 124 a minute are 30.97 s.
  Tape tape(rate, kLevelBars * 4 * beat, true);
  Song s{tape, beat};
  const std::array<std::vector<int>, 4> verse{{{57, 60, 64}, {53, 57, 60}, {48, 52, 55}, {55, 59, 62}}};
  const std::array<int, 4> verseRoots{33, 29, 36, 31};
  const std::array<std::vector<int>, 4> bridge{{{53, 57, 60}, {55, 59, 62}, {52, 55, 59}, {57, 60, 64}}};
  const std::array<int, 4> bridgeRoots{29, 31, 28, 33};
  for (int bar = 0; bar < kLevelBars; ++bar) {
    double b0 = bar * 4.0;
    // Bars go in groups of four: 0 to 3 and 8 to 11 are verse, 4 to 7 and 12 to 15 bridge. Bar 5
    // gives 5 / 4 = 1, odd, so it plays the bridge's chord 5 % 4 = 1.
    bool isBridge = (bar / 4) % 2 == 1;
    const std::vector<int>& chord = isBridge ? bridge[bar % 4] : verse[bar % 4];
    int root = isBridge ? bridgeRoots[bar % 4] : verseRoots[bar % 4];
    pad(s, b0, 4, chord, isBridge ? 0.07f : 0.05f);
    // The verse has eight bass notes a bar, jumping an octave at e = 3 and 7. The bridge keeps the
    // four even ones, so it never jumps.
    for (int e = 0; e < 8; ++e)
      if (!isBridge || e % 2 == 0) bass(s, b0 + 0.5 * e, 0.45, root + (e % 4 == 3 ? 12 : 0), 0.28f);
    // The bridge keeps the first and third kick.
    for (int k = 0; k < 4; ++k)
      if (!isBridge || k % 2 == 0) kick(s, b0 + k, 0.45f);
    if (!isBridge) {
      snare(s, b0 + 1, 0.3f);
      snare(s, b0 + 3, 0.3f);
    }
    for (int e = 0; e < 8; ++e) hat(s, b0 + 0.5 * e, e % 2 ? 0.09f : 0.05f);
    // Chord stabs fall half a beat after the second and fourth beats, at 1.5 and 3.5 in the bar.
    for (int st : {1, 3}) {
      double at = b0 + st + 0.5;
      for (int n : chord) pluck(s, at, n + 12, 0.06f);
    }
  }
  // The tune over the second verse (bars 8 to 11).
  const std::array<std::pair<double, int>, 10> tune{{{32, 76}, {33, 74}, {34, 72}, {35.5, 69},
                                                     {36, 72}, {38, 77}, {40, 79}, {41, 76},
                                                     {42, 74}, {44, 71}}};
  for (auto [b, n] : tune) pluck(s, b, n + 12, 0.09f);
  tape.normalise(0.42f);
  return tape.take("music_level");
}

// Each clip's length is written here too, so a silent mixer can play a clip
// (and end it on time) without making it. `revision` is raised whenever a
// recipe above changes its sound, which gives it a new cache key.
struct Recipe {
  std::function<AudioClip(int)> make;
  // Must match the length the recipe gives its Tape. The mixer compares the frame counts, and a
  // clip that differs stays silent.
  double seconds;
  // A clip read from the cache takes its loop flag from here, so it must agree with the one the
  // recipe gives its Tape.
  bool loop;
  int revision;
};

const std::map<std::string, Recipe>& recipes() {
  // Built on the first call, which C++ guards against two threads arriving together, and constant
  // afterwards, so the mixer's worker can read it without a lock.
  static const std::map<std::string, Recipe> m{
      {"click", {click, 0.06, false, 1}},
      {"typing", {typing, 0.035, false, 1}},
      {"engine", {engine, 1.0, true, 1}},
      {"rotor", {rotor, 1.0, true, 1}},
      {"collision", {collision, 0.6, false, 1}},
      {"damage", {damage, 0.9, false, 1}},
      {"lowtime", {lowtime, 0.7, false, 1}},
      {"timeup", {timeup, 1.3, false, 1}},
      {"levelcomplete", {levelcomplete, 2.2, false, 1}},
      {"levelfailed", {levelfailed, 2.0, false, 1}},
      {"siren", {siren, 2.0, true, 1}},
      {"music_menu", {musicMenu, 16 * (60.0 / 92), true, 1}},
      {"music_level", {musicLevel, kLevelBars * 4 * (60.0 / 124), true, 2}},
  };
  return m;
}

std::vector<uint8_t> toBytes(const std::vector<float>& samples) {
  std::vector<uint8_t> b(samples.size() * sizeof(float));
  // The bytes are the floats as they lie in memory, so an entry fits machines with the same float
  // layout and byte order.
  std::memcpy(b.data(), samples.data(), b.size());
  return b;
}

}  // namespace

const std::vector<std::string>& gameClipNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> v;
    // The map is sorted, so the names come out in alphabetical order, not in the order of the
    // table.
    for (auto& [name, r] : recipes()) v.push_back(name);
    return v;
  }();
  return names;
}

std::optional<ClipShape> gameClipShape(const std::string& name, int sampleRate) {
  auto it = recipes().find(name);
  if (it == recipes().end()) return std::nullopt;
  return ClipShape{synth::Tape::framesFor(sampleRate, it->second.seconds), it->second.loop};
}

std::string gameClipRecipe(const std::string& name, int sampleRate) {
  auto it = recipes().find(name);
  if (it == recipes().end()) return "";
  // A changed part gives another key, so an entry made by an older recipe is not found under the
  // new one. Changing this wording has the same effect on all clips.
  return "clip " + name + " rate=" + std::to_string(sampleRate) + " revision=" + std::to_string(it->second.revision) +
         " synth=" + std::to_string(synth::kVersion);
}

std::optional<AudioClip> synthesiseGameClip(const std::string& name, int sampleRate) {
  auto it = recipes().find(name);
  if (it == recipes().end()) return std::nullopt;
  return it->second.make(sampleRate);
}

std::optional<AudioClip> loadOrSynthesiseGameClip(const std::string& name, int sampleRate, const AssetCache& cache,
                                                  bool* synthesised) {
  // Reset first, so it reads false for an unknown name and for a cache hit.
  if (synthesised) *synthesised = false;
  std::optional<ClipShape> shape = gameClipShape(name, sampleRate);
  if (!shape) return std::nullopt;
  const std::string key = AssetCache::keyOf(gameClipRecipe(name, sampleRate));
  // An entry of the wrong size counts as a miss and is written again below. The size check also
  // keeps the memcpy inside the samples.
  if (auto bytes = cache.read(key); bytes && bytes->size() == shape->frames * sizeof(float)) {
    AudioClip c;
    c.name = name;
    c.sampleRate = sampleRate;
    c.loopable = shape->loopable;
    c.samples.resize(shape->frames);
    std::memcpy(c.samples.data(), bytes->data(), bytes->size());
    return c;
  }
  std::optional<AudioClip> made = synthesiseGameClip(name, sampleRate);
  if (!made) return made;
  if (synthesised) *synthesised = true;
  cache.write(key, toBytes(made->samples));
  return made;
}

}  // namespace ih
