/*
 * Loads JSON scenes and prefabs through a Runtime and checks the objects, fields, references and
 * log messages that result. The SceneFiles tests read a fixture folder built around a "Yard"
 * scene, while BadSceneFile and SceneFileLinks write small asset folders of their own under the
 * temp directory. Door and Lamp are registered before a scene is loaded; they hold the loaded
 * fields, and Door notes what its lifecycle steps saw, which shows whether references were in
 * place when onCreate ran. A bad scene has to give one message and leave the earlier scene
 * running.
 */
#include "platform/data/scene_files.hpp"

#include <gtest/gtest.h>

#include <map>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <utility>
#include <vector>

#include "platform/core/log.hpp"
#include "platform/core/runtime.hpp"
#include "test_classes.hpp"

namespace ih {
namespace {

using testing::Door;
using testing::Lamp;
namespace fs = std::filesystem;

// Seconds per frame. Tests that call rt.frame(kDt) do so to let onStart run, to flush a removal or
// to try a queued load, not to measure time.
constexpr double kDt = 1.0 / 60.0;

// gtest builds a new fixture for each test, so the Runtime starts without a scene and nothing made
// by one test is seen by the next.
class SceneFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::registerTestClasses();
    // Has to come before the first loadSceneNow: it ties this Runtime to the folder in which scene
    // and prefab names are looked up.
    installSceneFiles(rt, IH_DATA_FIXTURES);
  }
  // Path must lead to an object that has a Door. The lookup includes inactive objects, so a Door
  // that has not been created yet can be read too. EXPECT is used because ASSERT macros return
  // void and cannot stand in a function that returns a reference.
  Door& doorOn(const char* path) {
    SceneObject* o = rt.findIncludingInactive(path);
    EXPECT_NE(o, nullptr) << path;
    Door* d = o ? o->get<Door>() : nullptr;
    EXPECT_NE(d, nullptr) << path;
    return *d;
  }
  Runtime rt;
};

TEST_F(SceneFiles, BuildsObjectsTransformsAndEveryFieldKind) {
  // Starts capturing before the load, so that a warning about the fixture itself would fail the
  // test two lines down.
  LogCapture log;
  ASSERT_TRUE(rt.loadSceneNow("Yard"));
  EXPECT_TRUE(log.lines().empty());
  EXPECT_EQ(rt.activeSceneName(), "Yard");

  SceneObject* controls = rt.find("Controls");
  ASSERT_NE(controls, nullptr);
  EXPECT_EQ(controls->tag(), "Player");
  EXPECT_EQ(controls->transform().localPosition(), Vec3(1, 2, 3));
  EXPECT_NEAR(controls->transform().localEulerAngles().y, 90, 1e-3);
  EXPECT_EQ(controls->transform().localScale(), Vec3(2, 2, 2));
  // child() also finds inactive children; the next checks rely on that, as Panel is switched off.
  SceneObject* panel = controls->child("Panel");
  ASSERT_NE(panel, nullptr);
  EXPECT_FALSE(panel->activeSelf());

  Door& d = doorOn("Controls");
  EXPECT_EQ(d.count, -4);
  EXPECT_EQ(d.speed, 0.5f);
  EXPECT_TRUE(d.locked);
  EXPECT_EQ(d.label, "main door");
  EXPECT_EQ(d.size, Vec2(3, 4));
  EXPECT_EQ(d.offset, Vec3(1, 2, 3));
  // turn is a Quat, so the angle comes back through a conversion and is compared with a tolerance.
  EXPECT_NEAR(d.turn.eulerAngles().x, 90, 1e-3);
  // Alpha 128/255 is about 0.502, not one half, so the expected value is written as the same
  // division.
  EXPECT_EQ(d.tint, Color(1, 0, 0, 128 / 255.0f));
  EXPECT_EQ(d.mode, Door::Mode::Shut);
  // Deliberately unsorted: a list has to keep the order it has in the file.
  EXPECT_EQ(d.ids, (std::vector<int>{3, 1, 2}));
  ASSERT_EQ(d.points.size(), 2u);
  EXPECT_EQ(d.points[1], Vec3(0, 0, 2));
  EXPECT_EQ(d.panel.get(), panel);  // inactive objects are reachable by path
  // An empty entry in a list of references keeps its place. The list has three items with null in
  // the middle; dropping the null would move Panel to index 1.
  ASSERT_EQ(d.stops.size(), 3u);
  EXPECT_EQ(d.stops[0].get(), rt.find("Lights"));
  EXPECT_EQ(d.stops[1].get(), nullptr);
  EXPECT_EQ(d.stops[2].get(), panel);
}

// onCreate records whether lamp was set, so lampAtCreate is true only if the reference to an
// object elsewhere in the scene was resolved before the Door's onCreate ran.
TEST_F(SceneFiles, ReferenceToAComponentFurtherDownResolvesBeforeTheCreationStep) {
  ASSERT_TRUE(rt.loadSceneNow("Yard"));
  Door& d = doorOn("Controls");
  Lamp* lampB = rt.find("Lights/Lamp B")->get<Lamp>();
  EXPECT_EQ(d.lamp.get(), lampB);
  EXPECT_TRUE(d.lampAtCreate);
  // Three outcomes can be told apart here: -1 means onCreate saw no lamp, 0 means a lamp still at
  // its default power, and 2 means its fields had been read.
  EXPECT_EQ(d.lampPowerAtCreate, 2.0f);  // and the lamp's own fields were in by then
  // No frame has run yet, so onCreate belongs to the load itself. onStart is checked after the
  // first frame.
  EXPECT_EQ(d.creates, 1);
  rt.frame(kDt);
  EXPECT_EQ(d.starts, 1);
}

TEST_F(SceneFiles, WidgetBindingsCallNamedMethodsWithTheirArgument) {
  ASSERT_TRUE(rt.loadSceneNow("Yard"));
  Door& d = doorOn("Controls");
  ASSERT_EQ(d.onClick.size(), 3u);
  // Runs the three bindings in list order. They cover a method without an argument, one taking an
  // int and one taking a string, and each Door method appends its name and argument to calls.
  invokeAll(d.onClick);
  EXPECT_EQ(d.calls, (std::vector<std::string>{"Open", "Pick 3", "Say hello"}));
}

// Compares two copies of one prefab, "North Gate" with overrides and "Gate" without, to show that
// overrides stay in their own copy.
TEST_F(SceneFiles, PrefabInstancesTakeTheirOverridesAndKeepTheirOwnReferences) {
  ASSERT_TRUE(rt.loadSceneNow("Yard"));

  // The overridden copy.
  SceneObject* north = rt.find("North Gate");
  ASSERT_NE(north, nullptr);
  EXPECT_EQ(north->tag(), "Gate");                                    // from the prefab
  EXPECT_EQ(north->transform().localPosition(), Vec3(0, 0, 50));     // instance
  Door& nd = *north->get<Door>();
  EXPECT_EQ(nd.speed, 9.0f);                                          // field override
  EXPECT_EQ(nd.label, "gate");                                        // untouched field
  // An override written in the scene resolves its path from the scene, whereas the lamp reference
  // below comes from the prefab and resolves inside this copy.
  EXPECT_EQ(nd.panel.get(), rt.find("Controls")->child("Panel"));     // reference override, scene path
  EXPECT_EQ(nd.lamp.get(), north->child("Frame/Light")->get<Lamp>()); // prefab path, its own copy
  // This copy must hold "Stop Sign" in place of "Sign", so a lookup by the first name has to come
  // back empty.
  EXPECT_EQ(north->child("Sign"), nullptr);
  SceneObject* sign = north->child("Stop Sign");
  ASSERT_NE(sign, nullptr);
  EXPECT_FALSE(sign->activeSelf());
  EXPECT_EQ(sign->tag(), "Hurdle");
  EXPECT_EQ(sign->transform().localPosition(), Vec3(0, 3, 0));
  ASSERT_NE(north->get<Lamp>(), nullptr);  // added component
  EXPECT_EQ(north->get<Lamp>()->power, 4.0f);
  EXPECT_NE(north->child("Extra"), nullptr);  // added child

  // The plain copy keeps the prefab's values and points into itself.
  SceneObject* plain = rt.find("Gate");
  ASSERT_NE(plain, nullptr);
  ASSERT_NE(plain, north);
  Door& pd = *plain->get<Door>();
  EXPECT_EQ(pd.speed, 2.5f);
  EXPECT_EQ(pd.panel.get(), plain);  // "." is the prefab's root
  EXPECT_EQ(pd.lamp.get(), plain->child("Frame/Light")->get<Lamp>());
  // Both copies use the same prefab path, but it is resolved separately in each tree. Equal
  // pointers here would mean that two gates share one lamp.
  EXPECT_NE(pd.lamp.get(), nd.lamp.get());
  EXPECT_EQ(plain->transform().localPosition(), Vec3(1, 0, 0));
  // The rule that references come before onCreate holds for objects built from a prefab as well.
  EXPECT_TRUE(pd.lampAtCreate);
}

// Fields, overrides and references are filled in even below an inactive object; only onCreate
// waits.
TEST_F(SceneFiles, NestedPrefabOverridesApplyAndInactiveCopiesAreNotCreated) {
  ASSERT_TRUE(rt.loadSceneNow("Yard"));
  SceneObject* depot = rt.findIncludingInactive("Depot");
  ASSERT_NE(depot, nullptr);
  EXPECT_FALSE(depot->activeSelf());
  SceneObject* inner = depot->child("Inner Gate");
  ASSERT_NE(inner, nullptr);
  // The lamp of a Gate without this override has power 1, as the run-time test further down shows,
  // so 7 can only come from the nested override.
  EXPECT_EQ(inner->child("Frame/Light")->get<Lamp>()->power, 7.0f);
  Door& d = *inner->get<Door>();
  EXPECT_EQ(d.lamp.get(), inner->child("Frame/Light")->get<Lamp>());
  EXPECT_EQ(d.creates, 0);
  // Activating the parent runs the waiting onCreate at once, without a frame in between.
  depot->setActive(true);
  EXPECT_EQ(d.creates, 1);
}

TEST_F(SceneFiles, DisabledBehavioursAreCreatedButNeverStarted) {
  ASSERT_TRUE(rt.loadSceneNow("Yard"));
  Door& sleeper = doorOn("Sleeper");
  Door& quiet = doorOn("Quiet Gate");
  // Two frames give a wrongly scheduled onStart time to show up.
  rt.frame(kDt);
  rt.frame(kDt);
  for (Door* d : {&sleeper, &quiet}) {
    EXPECT_FALSE(d->enabled());
    EXPECT_EQ(d->creates, 1);
    EXPECT_EQ(d->starts, 0);
  }
  // The control: an enabled Door did start during the same two frames, so the zeros above are due
  // to the disabled state.
  EXPECT_EQ(doorOn("Gate").starts, 1);
}

TEST_F(SceneFiles, PrefabMadeDuringAFrameRunsItsStepsOnceEverythingIsIn) {
  ASSERT_TRUE(rt.loadSceneNow("Yard"));
  // Added from code through add<Spawner>(), so it needs neither a describe() nor an entry in the
  // ClassRegistry.
  struct Spawner : Behaviour {
    const char* className() const override { return "Spawner"; }
    SceneObject* made = nullptr;
    void onFrame() override {
      // The null check makes one Gate in total, although onFrame runs again in the second frame.
      // The call happens in the middle of a frame, which is the situation under test.
      if (!made) made = instantiatePrefab(runtime(), "Gate", object().runtime().find("Lights"));
    }
  };
  auto& spawner = rt.find("Controls")->add<Spawner>();
  rt.frame(kDt);
  ASSERT_NE(spawner.made, nullptr);
  EXPECT_EQ(spawner.made->path(), "Lights/Gate");
  Door& d = *spawner.made->get<Door>();
  // Already created by the end of the frame that made it, and just once.
  EXPECT_EQ(d.creates, 1);
  EXPECT_TRUE(d.lampAtCreate);
  // 1 is the power in the prefab. -1 would mean that onCreate ran before the lamp reference was
  // resolved, 0 that it ran before the lamp's fields were read.
  EXPECT_EQ(d.lampPowerAtCreate, 1.0f);
  EXPECT_EQ(d.panel.get(), spawner.made);
  rt.frame(kDt);
  EXPECT_EQ(d.starts, 1);
}

TEST_F(SceneFiles, ABadPrefabMadeAtRunTimeLeavesNothingBehind) {
  ASSERT_TRUE(rt.loadSceneNow("Yard"));
  LogCapture log;
  // From prefabs/ this path would climb to a scene file, so it is turned down for its ".." step
  // and not for a missing file.
  EXPECT_EQ(instantiatePrefab(rt, "../scenes/Yard"), nullptr);
  EXPECT_EQ(instantiatePrefab(rt, "Missing"), nullptr);
  // Compares the whole log, so a second message from either call would fail too. The name is put
  // between "prefabs/" and ".json", which is why the first message shows the path with its ".." in
  // the middle.
  EXPECT_EQ(log.texts(), (std::vector<std::string>{"prefabs/../scenes/Yard.json: path \"../scenes/Yard\" has a \"..\" step; paths go down from their folder only",
                                                    "prefabs/Missing.json: no such file"}));
}

// Paths in a prefab start at the prefab's root. A leading slash starts them at the roots of the
// scene instead, which lets a prefab built at run time refer to objects outside itself.
TEST_F(SceneFiles, APrefabBuiltAtRunTimeReachesTheScenesRootsThroughASlash) {
  ASSERT_TRUE(rt.loadSceneNow("Yard"));
  SceneObject* made = instantiatePrefab(rt, "Signal", rt.find("Lights"));
  ASSERT_NE(made, nullptr);
  Door& d = *made->get<Door>();
  // Panel is inactive, so plain find() would not do here.
  EXPECT_EQ(d.panel.get(), rt.findIncludingInactive("Controls/Panel"));
  EXPECT_EQ(d.lamp.get(), rt.find("Lights/Lamp B")->get<Lamp>());
  ASSERT_EQ(d.stops.size(), 2u);
  EXPECT_EQ(d.stops[0].get(), made->child("Post"));  // without the slash, still below the prefab's root
  EXPECT_EQ(d.stops[1].get(), rt.find("Controls"));

  // Capture begins after the good prefab, leaving just the messages of the failing one.
  LogCapture log;
  EXPECT_EQ(instantiatePrefab(rt, "LostSignal", rt.find("Lights")), nullptr);
  EXPECT_EQ(log.texts(), (std::vector<std::string>{
                             "prefabs/LostSignal.json: object \"Lights/LostSignal\": field \"Door.panel\": no object at \"/Tower/Panel\""}));
  rt.frame(kDt);  // the half-built copy goes at the end of the frame
  // Looks among inactive objects as well, so a half-built copy that was merely switched off would
  // still be found.
  EXPECT_EQ(rt.findIncludingInactive("Lights/LostSignal"), nullptr);
}

TEST_F(SceneFiles, SceneNamesThatLeaveTheAssetFolderAreRefused) {
  EXPECT_TRUE(rt.sceneKnown("Yard"));
  EXPECT_FALSE(rt.sceneKnown("Nowhere"));
  // Four ways to write a bad name: climbing out at the start, an absolute path, a ".." hidden in
  // the middle, and a lone "." step. Each has to be unknown to sceneKnown() and fail to load with
  // a single log line.
  for (const char* name : {"../scenes/Yard", "/etc/passwd", "scenes/../../Yard", "./Yard"}) {
    EXPECT_FALSE(rt.sceneKnown(name)) << name;
    LogCapture log;
    EXPECT_FALSE(rt.loadSceneNow(name)) << name;
    EXPECT_EQ(log.lines().size(), 1u) << name;
  }
  // No scene was loaded earlier in this test, so a refused name must leave the Runtime without an
  // active one.
  EXPECT_EQ(rt.activeScene(), nullptr);
}

// ---- bad files ---------------------------------------------------------------------

struct BadFile {
  // Also becomes the last part of the test's name, so it has to be unique in the table and made of
  // letters, digits or underscores, as gtest demands.
  const char* name;
  // Plain pointers, so the text must outlive the table: string literals do, and so do the strings
  // that nestedScene() keeps in its static map.
  std::vector<std::pair<const char*, const char*>> files;  // path under assets/, content
  const char* message;  // exact, or a prefix when it ends with '*'
};

// gtest finds this by argument-dependent lookup and prints the case's name in place of its
// contents. It has to stay in the namespace of BadFile.
void PrintTo(const BadFile& b, std::ostream* os) { *os << b.name; }

// A scene whose objects nest `depth` deep, each the only child of the last.
const char* nestedScene(int depth) {
  // Keeps the built texts until the process ends, because callers hold on to c_str(). Adding
  // another depth to a std::map does not move the strings already in it.
  static std::map<int, std::string> made;
  std::string& text = made[depth];
  if (text.empty()) {
    text = R"({"objects": [)";
    // Depth 2 gives {"objects": [{"name": "N", "children": [{"name": "N", "children": []}]}]}. An
    // object adds two bracket levels, so 200 objects make 402 with the outer pair, and 10000 make
    // 20002.
    for (int i = 0; i < depth; ++i) text += R"({"name": "N", "children": [)";
    for (int i = 0; i < depth; ++i) text += "]}";
    text += "]}";
  }
  return text.c_str();
}

// Messages name the file, then the object's path, then the field, then the reason. The file is the
// one that holds the mistake: an error inside a prefab names the prefab file with paths from the
// prefab's own root ("Broken/Part", though the scene calls the copy "Copy"), while a bad override
// names the scene file and the instance ("S"). A new case needs a scenes/Bad.json, since that is
// the scene the test loads.
const std::vector<BadFile>& badFiles() {
  // The numbers sit just past a limit. 1e309 exceeds the largest double, about 1.8e308. 3000000000
  // exceeds the largest 32-bit int, 2147483647. 18446744073709551615 is 2^64 - 1 and would turn
  // into -1 if cut down to an int. 4294967296 is 2^32 and would be cut down to 0, the value of
  // "Open", so the enum check has to look at the full number.
  static const std::vector<BadFile> cases = {
      {"NumberBeyondADouble",
       {{"scenes/Bad.json", R"({"objects": [{"name": "A", "components": [{"class": "Door", "fields": {"speed": 1e309}}]}]})"}},
       "scenes/Bad.json: object \"A\": field \"Door.speed\": number out of range: 1e309"},
      {"NumberBeyondADoubleInAPosition",
       {{"scenes/Bad.json", R"({"objects": [{"name": "A", "children": [{"name": "B", "position": [0, -1e400, 0]}]}]})"}},
       "scenes/Bad.json: object \"A/B\": field \"position[1]\": number out of range: -1e400"},
      {"IntBeyondUnsigned64",
       {{"scenes/Bad.json",
         R"({"objects": [{"name": "A", "components": [{"class": "Door", "fields": {"count": 18446744073709551615}}]}]})"}},
       "scenes/Bad.json: object \"A\": field \"Door.count\": wrong type: found an integer"},
      {"EnumNumberBeyondInt",
       {{"scenes/Bad.json", R"({"objects": [{"name": "A", "components": [{"class": "Door", "fields": {"mode": 4294967296}}]}]})"}},
       "scenes/Bad.json: object \"A\": field \"Door.mode\": not one of the allowed names"},
      {"NestedTooDeep", {{"scenes/Bad.json", nestedScene(200)}},
       "scenes/Bad.json: object \"N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N\": field \"children[0]\": nested deeper than 128 levels"},
      {"NestedTenThousandDeep", {{"scenes/Bad.json", nestedScene(10000)}}, "scenes/Bad.json: object *"},
      {"MalformedJson", {{"scenes/Bad.json", "{\"objects\": [\n  {\"name\": \"A\",, }\n]}"}},
       "scenes/Bad.json: malformed JSON: parse error at line 2, column 16: *"},
      {"NotAnObject", {{"scenes/Bad.json", "[1, 2]"}},
       "scenes/Bad.json: a scene file is an object with \"objects\""},
      {"UnknownTopLevelKey", {{"scenes/Bad.json", R"({"objects": [], "object": []})"}},
       "scenes/Bad.json: field \"object\": unknown key"},
      {"UnknownClass", {{"scenes/Bad.json", R"({"objects": [{"name": "A", "components": [{"class": "Dor"}]}]})"}},
       "scenes/Bad.json: object \"A\": field \"components[0].class\": unknown class \"Dor\""},
      {"UnknownField",
       {{"scenes/Bad.json",
         R"({"objects": [{"name": "A", "children": [{"name": "B", "components": [{"class": "Door", "fields": {"sped": 1}}]}]}]})"}},
       "scenes/Bad.json: object \"A/B\": field \"Door.sped\": unknown field (nearest: speed, size, ids)"},
      {"WrongType",
       {{"scenes/Bad.json", R"({"objects": [{"name": "A", "components": [{"class": "Door", "fields": {"speed": "fast"}}]}]})"}},
       "scenes/Bad.json: object \"A\": field \"Door.speed\": wrong type: found a string"},
      {"IntOutOfRange",
       {{"scenes/Bad.json", R"({"objects": [{"name": "A", "components": [{"class": "Door", "fields": {"count": 3000000000}}]}]})"}},
       "scenes/Bad.json: object \"A\": field \"Door.count\": wrong type: found an integer"},
      {"WrongArrayItem",
       {{"scenes/Bad.json", R"({"objects": [{"name": "A", "components": [{"class": "Door", "fields": {"ids": [1, 2.5]}}]}]})"}},
       "scenes/Bad.json: object \"A\": field \"Door.ids\": item 1: wrong type: found a number"},
      {"UnknownEnumName",
       {{"scenes/Bad.json", R"({"objects": [{"name": "A", "components": [{"class": "Door", "fields": {"mode": "Ajar"}}]}]})"}},
       "scenes/Bad.json: object \"A\": field \"Door.mode\": not one of the allowed names"},
      {"BadTransform", {{"scenes/Bad.json", R"({"objects": [{"name": "A", "position": [1, 2]}]})"}},
       "scenes/Bad.json: object \"A\": field \"position\": expected [x, y, z], found an array"},
      {"MisspelledObjectKey", {{"scenes/Bad.json", R"({"objects": [{"name": "A", "positon": [1, 2, 3]}]})"}},
       "scenes/Bad.json: object \"A\": field \"positon\": unknown key"},
      {"ObjectWithoutName", {{"scenes/Bad.json", R"({"objects": [{"name": "A", "children": [{"tag": "x"}]}]})"}},
       "scenes/Bad.json: object \"A\": field \"children[0].name\": every object needs a name"},
      {"DisabledNonBehaviour",
       {{"scenes/Bad.json", R"({"objects": [{"name": "A", "components": [{"class": "Lamp", "enabled": false}]}]})"}},
       "scenes/Bad.json: object \"A\": field \"Lamp.enabled\": Lamp cannot be disabled"},
      {"MissingObjectReference",
       {{"scenes/Bad.json", R"({"objects": [{"name": "A", "components": [{"class": "Door", "fields": {"panel": "A/Nope"}}]}]})"}},
       "scenes/Bad.json: object \"A\": field \"Door.panel\": no object at \"A/Nope\""},
      {"ReferenceToAbsentComponent",
       {{"scenes/Bad.json",
         R"({"objects": [{"name": "A", "components": [{"class": "Door", "fields": {"lamp": "B"}}]}, {"name": "B"}]})"}},
       "scenes/Bad.json: object \"A\": field \"Door.lamp\": object B has no Lamp"},
      {"ReferenceNotAPath",
       {{"scenes/Bad.json", R"({"objects": [{"name": "A", "components": [{"class": "Door", "fields": {"panel": 3}}]}]})"}},
       "scenes/Bad.json: object \"A\": field \"Door.panel\": expected a path, found an integer"},
      {"UnknownMethod",
       {{"scenes/Bad.json",
         R"({"objects": [{"name": "A", "components": [{"class": "Door", "fields": {"onClick": [{"object": "A", "component": "Door", "method": "Close"}]}}]}]})"}},
       "scenes/Bad.json: object \"A\": field \"Door.onClick\": item 0: class Door has no bindable method \"Close\""},
      {"BindingArgumentOfWrongType",
       {{"scenes/Bad.json",
         R"({"objects": [{"name": "A", "components": [{"class": "Door", "fields": {"onClick": [{"object": "A", "component": "Door", "method": "Pick", "arg": "two"}]}}]}]})"}},
       "scenes/Bad.json: object \"A\": field \"Door.onClick\": item 0: wrong argument type for \"Pick\": found a string"},
      {"PrefabPathWithDotDot", {{"scenes/Bad.json", R"({"objects": [{"prefab": "../settings", "name": "T"}]})"}},
       "scenes/Bad.json: object \"T\": field \"objects[0].prefab\": path \"../settings\" has a \"..\" step; paths go down from their folder only"},
      {"AbsolutePrefabPath", {{"scenes/Bad.json", R"({"objects": [{"name": "A", "children": [{"prefab": "/etc/passwd"}]}]})"}},
       "scenes/Bad.json: object \"A\": field \"children[0].prefab\": path \"/etc/passwd\" is absolute; paths are relative to assets/"},
      {"MissingPrefab", {{"scenes/Bad.json", R"({"objects": [{"prefab": "Nope"}]})"}},
       "scenes/Bad.json: field \"objects[0].prefab\": no such file: prefabs/Nope.json"},
      {"PrefabContainingItself",
       {{"scenes/Bad.json", R"({"objects": [{"prefab": "Loop"}]})"},
        {"prefabs/Loop.json", R"({"name": "Loop", "children": [{"prefab": "Loop", "name": "Again"}]})"}},
       "prefabs/Loop.json: object \"Loop/Again\": field \"children[0].prefab\": prefab \"Loop\" contains itself"},
      {"ErrorInsideAPrefab",
       {{"scenes/Bad.json", R"({"objects": [{"prefab": "Broken", "name": "Copy"}]})"},
        {"prefabs/Broken.json",
         R"({"name": "Broken", "children": [{"name": "Part", "components": [{"class": "Lamp", "fields": {"power": true}}]}]})"}},
       "prefabs/Broken.json: object \"Broken/Part\": field \"Lamp.power\": wrong type: found a boolean"},
      {"MissingReferenceInsideAPrefab",
       {{"scenes/Bad.json", R"({"objects": [{"prefab": "Dangling"}]})"},
        {"prefabs/Dangling.json", R"({"name": "Dangling", "components": [{"class": "Door", "fields": {"lamp": "Light"}}]})"}},
       "prefabs/Dangling.json: object \"Dangling\": field \"Door.lamp\": no object at \"Light\""},
      {"OverrideOfMissingChild",
       {{"scenes/Bad.json", R"({"objects": [{"prefab": "Simple", "overrides": [{"path": "Nope", "active": false}]}]})"},
        {"prefabs/Simple.json", R"({"name": "Simple", "children": [{"name": "Part"}]})"}},
       "scenes/Bad.json: object \"Simple\": field \"overrides[0].path\": no object \"Nope\" in the prefab"},
      {"OverrideOfAbsentComponent",
       {{"scenes/Bad.json", R"({"objects": [{"prefab": "Simple", "overrides": [{"path": "Part", "class": "Door", "fields": {"speed": 1}}]}]})"},
        {"prefabs/Simple.json", R"({"name": "Simple", "children": [{"name": "Part"}]})"}},
       "scenes/Bad.json: object \"Simple/Part\": field \"overrides[0].class\": the object has no Door"},
      {"OverrideOfUnknownField",
       {{"scenes/Bad.json", R"({"objects": [{"prefab": "Simple", "name": "S", "overrides": [{"class": "Lamp", "fields": {"watts": 1}}]}]})"},
        {"prefabs/Simple.json", R"({"name": "Simple", "components": [{"class": "Lamp"}]})"}},
       "scenes/Bad.json: object \"S\": field \"Lamp.watts\": unknown field (nearest: power)"},
  };
  return cases;
}

// Writes a complete asset folder for one table row: a good scene to start from, plus the files of
// the case.
class BadSceneFile : public ::testing::TestWithParam<BadFile> {
 protected:
  void SetUp() override {
    testing::registerTestClasses();
    // mkdtemp replaces the six X characters in place, so it needs a writable string, and the
    // string holds the real folder name afterwards.
    std::string pattern = (fs::temp_directory_path() / "ih_scenes_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    // An ofstream does not create folders, so both must exist before the files are written.
    fs::create_directories(dir + "/scenes");
    fs::create_directories(dir + "/prefabs");
    std::ofstream(dir + "/scenes/Good.json") << R"({"objects": [{"name": "Still Here"}]})";
    // The temporary stream closes at the end of the statement, so the content is on disk before
    // the test reads it.
    for (auto& [path, content] : GetParam().files) std::ofstream(dir + "/" + path) << content;
  }
  void TearDown() override {
    std::error_code ec;
    // The error_code overload reports trouble through ec and does not throw, so a failed cleanup
    // cannot fail the test.
    fs::remove_all(dir, ec);
  }
  std::string dir;
};

TEST_P(BadSceneFile, GivesOneMessageAndLoadsNothing) {
  Runtime rt;
  installSceneFiles(rt, dir);
  ASSERT_TRUE(rt.loadSceneNow("Good"));
  // Begins after "Good" has loaded; the count below covers the bad load alone.
  LogCapture log;
  EXPECT_FALSE(rt.loadSceneNow("Bad"));
  // ASSERT, because the next lines read entry 0.
  ASSERT_EQ(log.lines().size(), 1u) << ::testing::PrintToString(log.texts());
  EXPECT_EQ(log.lines()[0].level, LogLevel::Error);
  std::string expected = GetParam().message, got = log.lines()[0].text;
  // With "scenes/Bad.json: object *" the first 24 characters are compared. substr() accepts a log
  // line shorter than that, which then simply differs.
  if (!expected.empty() && expected.back() == '*')
    EXPECT_EQ(got.substr(0, expected.size() - 1), expected.substr(0, expected.size() - 1)) << got;
  else
    EXPECT_EQ(got, expected);
  // The scene that was there stays, and the frame loop goes on.
  EXPECT_EQ(rt.activeSceneName(), "Good");
  EXPECT_NE(rt.find("Still Here"), nullptr);
  // The same failure through the queued loadScene: after two frames the good scene must still be
  // active.
  rt.loadScene("Bad");
  rt.frame(kDt);
  rt.frame(kDt);
  EXPECT_EQ(rt.activeSceneName(), "Good");
}

// The generator names the tests after their rows, for example
// Table/BadSceneFile.GivesOneMessageAndLoadsNothing/MalformedJson, so one row can be run by
// filter.
INSTANTIATE_TEST_SUITE_P(Table, BadSceneFile, ::testing::ValuesIn(badFiles()),
                         [](const auto& info) { return std::string(info.param.name); });

// The prefab name "Escape" is a plain one without ".." or a slash, so the refusal must come from
// where the file really lies.
TEST(SceneFileLinks, ALinkOutOfTheAssetFolderIsRefused) {
  testing::registerTestClasses();
  std::string pattern = (fs::temp_directory_path() / "ih_links_XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  std::string dir = pattern;
  // The asset root is one level below the temp folder, which leaves room beside it for a file that
  // is outside the root but still removed with the rest.
  fs::create_directories(dir + "/assets/scenes");
  fs::create_directories(dir + "/assets/prefabs");
  // A well-formed prefab, so that its content gives no reason for a refusal.
  std::ofstream(dir + "/outside.json") << R"({"name": "Outside"})";
  // The target comes first, then the link.
  fs::create_symlink(dir + "/outside.json", dir + "/assets/prefabs/Escape.json");
  std::ofstream(dir + "/assets/scenes/Linked.json") << R"({"objects": [{"prefab": "Escape"}]})";
  Runtime rt;
  installSceneFiles(rt, dir + "/assets");
  LogCapture log;
  EXPECT_FALSE(rt.loadSceneNow("Linked"));
  EXPECT_EQ(log.texts(), std::vector<std::string>{
                             "scenes/Linked.json: field \"objects[0].prefab\": path \"prefabs/Escape.json\" leaves assets/"});
  fs::remove_all(dir);
}

}  // namespace
}  // namespace ih
