// The scene's mesh groups, built once from the room model's frame names. Matching is
// case-sensitive: "cup" finds nothing in a room whose cups are "Cup04", "Cup08"...,
// and "sword" finds "sword01" but not "Swords01".
#include <algorithm>
#include <cstring>

#include "scene/room_scene.h"

namespace {

const char* const kGoldNames[] = {"crown", "Cup", "cup", nullptr};
const char* const kOccluderNames[] = {"chest",       "Chest",       "fireplace",     "floor", "golden_plate_base",
                                      "dead_knight", "sword",       "BigShield25",   "RoundShield25", nullptr};
// The shields and swords hung on each wall; wall 2 has none.
const char* const kWall0Shields[] = {"s_shield01", "s_shield", "Swords02", "Swords01", nullptr};
const char* const kWall1Shields[] = {"RoundShield14", "BigShield13", "RoundShield17", "BigShield17", "RoundShield21",
                                     "BigShield21",   "RoundShield22", "BigShield22",  nullptr};
const char* const kWall3Shields[] = {"BigShield26", "RoundShield26", "BigShield27", "RoundShield27", "BigShield28",
                                     "RoundShield28", "BigShield29", "RoundShield29", nullptr};

// The first object named exactly `name`, when there is one.
void AppendExact(MeshGroup& group, std::vector<CFrameMesh>& meshes, const char* name) {
  for (CFrameMesh& mesh : meshes) {
    if (mesh.GetName() != nullptr && std::strcmp(mesh.GetName(), name) == 0) {
      group.push_back(&mesh);
      return;
    }
  }
}

// Every object whose name contains `part`; with no part, every object.
void AppendContaining(MeshGroup& group, std::vector<CFrameMesh>& meshes, const char* part) {
  for (CFrameMesh& mesh : meshes) {
    if (part == nullptr || (mesh.GetName() != nullptr && std::strstr(mesh.GetName(), part) != nullptr))
      group.push_back(&mesh);
  }
}

void AppendEachContaining(MeshGroup& group, std::vector<CFrameMesh>& meshes, const char* const* parts) {
  for (; *parts != nullptr; ++parts) AppendContaining(group, meshes, *parts);
}

void AppendEachExact(MeshGroup& group, std::vector<CFrameMesh>& meshes, const char* const* names) {
  for (; *names != nullptr; ++names) AppendExact(group, meshes, *names);
}

// For each entry of `removed`, the first equal entry of `group` goes; the rest keep their order.
void RemoveGroup(MeshGroup& group, const MeshGroup& removed) {
  for (CFrameMesh* mesh : removed) {
    const auto found = std::find(group.begin(), group.end(), mesh);
    if (found != group.end()) group.erase(found);
  }
}

}  // namespace

void CRoomScene::BuildModelGroups() {
  goldGroup.clear();
  AppendExact(goldGroup, allMeshes, "gold");
  AppendExact(goldGroup, allMeshes, "golden_plate");
  AppendEachContaining(goldGroup, allMeshes, kGoldNames);
  occluderGroup.clear();
  AppendEachContaining(occluderGroup, allMeshes, kOccluderNames);
  gemGroup.clear();
  AppendContaining(gemGroup, allMeshes, "giantgem");
  dragonGroup.clear();
  AppendContaining(dragonGroup, allMeshes, "Draco");
}

void CRoomScene::BuildLightMappedGroups() {
  wallGroup.clear();
  AppendContaining(wallGroup, allMeshes, "wall");
  archGroup.clear();
  AppendContaining(archGroup, allMeshes, "arches");
  domeGroup.clear();
  AppendExact(domeGroup, allMeshes, "dome");
  floorGroup.clear();
  AppendExact(floorGroup, allMeshes, "floor");
  AppendExact(floorGroup, allMeshes, "gold");
  const char* const* shieldNames[4] = {kWall0Shields, kWall1Shields, nullptr, kWall3Shields};
  for (int wall = 0; wall < 4; ++wall) {
    wallShieldGroups[wall].clear();
    if (shieldNames[wall] != nullptr) AppendEachExact(wallShieldGroups[wall], allMeshes, shieldNames[wall]);
  }
  lightMappedGroup.clear();
  for (const MeshGroup* group : {&wallGroup, &archGroup, &domeGroup, &floorGroup, &wallShieldGroups[0],
                                 &wallShieldGroups[1], &wallShieldGroups[2], &wallShieldGroups[3]})
    lightMappedGroup.insert(lightMappedGroup.end(), group->begin(), group->end());
}

void CRoomScene::BuildRestGroup() {
  restGroup.clear();
  AppendContaining(restGroup, allMeshes, nullptr);
  RemoveGroup(restGroup, gemGroup);
  RemoveGroup(restGroup, dragonGroup);
  RemoveGroup(restGroup, lightMappedGroup);
  RemoveGroup(restGroup, banner->Banners());  // the banner draws its own
}
