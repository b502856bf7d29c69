// Scene and prefab files: JSON under assets/scenes/NAME.json and
// assets/prefabs/NAME.json, built into scene objects through the class
// registry (class_description.hpp).
//
// A scene file:
//   {
//     "objects": [
//       { "name": "Canvas", "tag": "Untagged", "active": true,
//         "position": [0, 0, 0], "rotation": [0, 90, 0], "scale": [1, 1, 1],
//         "components": [
//           { "class": "MenuController", "enabled": true,
//             "fields": { "speed": 2, "panel": "Canvas/Panel",
//                         "onClick": [{ "object": "Canvas", "component": "MenuController",
//                                       "method": "Play", "arg": 1 }] } } ],
//         "children": [ { "name": "Panel" } ] },
//       { "prefab": "Trucks/Army", "name": "Truck 1", "position": [5, 0, 0],
//         "overrides": [ { "path": "Body", "active": false },
//                        { "path": "Wheels/Front", "class": "Wheel", "fields": { "radius": 0.4 } } ],
//         "components": [ ... added to the instance's root ... ],
//         "children": [ ... added under the instance's root ... ] }
//     ]
//   }
// A prefab file is one object, written like an entry of "objects".
//
// Rules:
// - "rotation" is Euler degrees. Every key but "name" may be left out.
//   Keys starting with "_" are ignored (notes); any other unknown key is an error.
// - References (to objects, to components, widget bindings) are paths written
//   relative to the file they appear in: in a scene file the first step is a
//   root object's name ("Canvas/Panel"); in a prefab file a path starts below
//   the prefab's root ("Wheels/Front"), "." being the root itself. "" or null
//   is no reference. They are resolved after every object of the file exists,
//   so a field may name an object or a component further down. A prefab path
//   starting with "/" ("/Canvas/GameUI/Health") starts at the root objects of
//   the scenes already loaded when the prefab is built, hidden ones included:
//   a level's prefab, built when the level is played, reaches its scene's HUD.
// - A prefab instance's overrides are addressed by a path below the instance
//   root ("" or "." for the root) and, for fields, the component's class name.
// - Components are attached, then their fields applied: onAttach sees the
//   class defaults, while creation and show steps run after the whole file is
//   in, with every field and reference set.
// - Any error (malformed JSON, unknown class, field or method, wrong type,
//   missing reference, a path that leaves assets/, a prefab that contains
//   itself) logs ONE error line naming the file, the object path and the
//   field, and nothing of the file is kept.
#pragma once

#include <set>
#include <string>

#include "platform/core/runtime.hpp"

namespace ih {

// Every scene and prefab file the loader has opened in a runtime (full
// paths, broken ones too): what a reload has to watch.
struct AssetFilesRead {
  std::set<std::string> files;
};

// Makes assets/scenes/NAME.json the scene source of `rt` (for names no
// registered builder has) and `assetDir` the run's asset folder
// (Runtime::assetFolder), which instantiatePrefab reads from.
void installSceneFiles(Runtime& rt, const std::string& assetDir);

// True when scenes/NAME.json exists under `assetDir` and NAME is a safe path.
bool sceneFileExists(const std::string& assetDir, const std::string& name);

// Builds the objects of scenes/NAME.json into the scene being built (call
// between beginBuild/endBuild, as Runtime::buildScene does). False after one
// error line.
bool buildSceneFromFile(Runtime& rt, const std::string& assetDir, const std::string& name);

// Makes a copy of prefabs/NAME.json under `parent` (or as a root of the active
// scene). Its creation and show steps run once all its components are in.
// Returns nullptr after one error line; nothing of a bad prefab stays visible.
SceneObject* instantiatePrefab(Runtime& rt, const std::string& name, SceneObject* parent = nullptr);
SceneObject* instantiatePrefab(Runtime& rt, const std::string& assetDir, const std::string& name,
                               SceneObject* parent);

}  // namespace ih
