/*
 * Fills building records with their models, footprint and description picture, and takes these
 * away again. Types in BuildingTypes load one at a time on demand, while the construction sites,
 * tools and hunting model of a HeldModels load together and are owned by it. Both go through
 * LoadRecordModels, which also sets the sizes that drawing and placement use. File names are
 * relative to the current folder, so loaders enter a graphics folder first and return to the root
 * at the end. The graphicsLoaded flag of a type decides whether a load or a reload touches its
 * models.
 */
#include "gamedata/building_graphics.h"

#include <cstdio>
#include <new>
#include <utility>

#include "app/core/root_path.h"
#include "app/core/texture_loaders.h"
#include "platform/files/files.h"

namespace {

constexpr const char* kBuildingFolder = "building_graphics";
constexpr const char* kOtherFolder = "other_graphics";

// The construction sites: a building's files under the stems "c0" .. "c2", with 2 mip levels.
const ModelFiles kConstructionFiles = {"%s.bmp",    "%sn%d.bmp", "%s.x",    "%sa1.x",  "%sa2.x",    "%sa3.x",
                                       "%sr.x",     "%st.x",     "%sp.x",   "%sd.x",   "%sd%d.bmp", "%ss.x",
                                       "%ss%d.bmp", {true, 2},   {true, 2}, {true, 2}, {false, 2},  true};
// The tools: a main mesh and a pair of tween keys, untextured.
const ModelFiles kToolFiles = {nullptr, nullptr,   "%s.x",    "%s_a1.x", "%s_a2.x",  nullptr,
                               nullptr, nullptr,   nullptr,   nullptr,   nullptr,    nullptr,
                               nullptr, {true, 1}, {true, 1}, {true, 1}, {false, 1}, false};
// Indexed like toolModels, so the order matters. Each name is the stem for kToolFiles: "raise"
// gives raise.x, raise_a1.x and raise_a2.x.
const char* const kToolNames[kToolModelCount] = {"raise", "lower", "demolish"};

ModelSizes SizesOf(const BuildingType& type) { return ModelSizes{type.sizeX, type.height, type.sizeZ}; }

// The model set of a record and its footprint from the bounds of its parts; a record
// without any part keeps the sizes it had.
void LoadRecordModels(BuildingType& record, const DeviceTarget& target, const ModelFiles& files, const char* stem,
                      const char* folder) {
  ModelBounds bounds;
  // The stem becomes part of file names, so one that is no plain file name loads nothing and the
  // record's earlier models are let go.
  if (IsPlainFileName(stem)) {
    EnterGameFolder(folder);
    LoadModelSet(target, files, stem, folder, record.models, bounds);
  } else {
    ReleaseModelSet(record.models);
  }
  const ModelSizes footprint = SizesOfBounds(bounds, SizesOf(record));
  record.sizeX = footprint.sizeX;
  record.height = footprint.height;
  record.sizeZ = footprint.sizeZ;
}

void LoadPicture(IDirect3DDevice8* device, std::int32_t index, BuildingType& type) {
  // The old picture goes first, so a reload does not leak it and a null device leaves the type
  // without one.
  ReleaseAndClear(type.picture);
  if (device == nullptr) return;
  char name[32];
  // Index 12 gives desc_p_12.bmp, looked up in the folder the caller has entered.
  std::snprintf(name, sizeof name, "desc_p_%d.bmp", static_cast<int>(index));
  if (FAILED(LoadTexture(device, name, &type.picture, 1))) type.picture = nullptr;
}

// Rewrites the matrix in the anchor cell of each building of the type already placed. It runs
// after LoadRecordModels, so that it works with the new sizes.
void PlaceWorldMatrices(const BuildingType& type) {
  if (type.placedPositions == nullptr) return;
  for (std::int32_t i = 0; i < type.placedCount; ++i) {
    const PlacementRecord& placed = type.placedPositions[i];
    MapCell* cell = CellAt(placed.row, placed.column);
    if (cell != nullptr) cell->worldMatrix = PlacedBuildingMatrix(type, *cell, placed.row, placed.column);
  }
}

// A held record ready to be loaded: made when missing, else its graphics released and its
// fields back at their first values.
bool FreshRecord(BuildingType*& record) {
  // The pointer is taken by reference, so a new record lands in the caller's slot. On false the
  // slot stays null and the caller skips that model.
  if (record == nullptr) {
    record = new (std::nothrow) BuildingType;
    if (record == nullptr) return false;
  } else {
    // Must come before InitialBuildingType, which resets the fields holding these pointers.
    ReleaseModelSet(record->models);
    ReleaseAndClear(record->picture);
  }
  InitialBuildingType(*record);
  return true;
}

void ReleaseRecordGraphics(BuildingType* record) {
  if (record == nullptr) return;
  ReleaseModelSet(record->models);
  ReleaseAndClear(record->picture);
}

void PrepareDevice(const DeviceTarget& target) {
  if (target.device != nullptr) target.device->SetRenderState(D3DRS_SOFTWAREVERTEXPROCESSING, FALSE);
}

}  // namespace

// Returns 1 only when it loaded; an index outside the table or a type already loaded gives 0.
std::int32_t LoadBuildingTypeGraphics(std::int32_t typeIndex, const DeviceTarget& target) {
  if (typeIndex < 0 || typeIndex >= BuildingTypeCount) return 0;
  BuildingType& type = *BuildingTypes[typeIndex];
  if (type.graphicsLoaded) return 0;
  PrepareDevice(target);
  EnterGameFolder(kBuildingFolder);
  LoadPicture(target.device, typeIndex, type);
  LoadRecordModels(type, target, kBuildingModelFiles, type.modelStem, kBuildingFolder);
  // Set whatever files were found, so missing ones are not tried again at each call.
  type.graphicsLoaded = 1;
  PlaceWorldMatrices(type);
  EnterRootFolder();
  return 1;
}

std::int32_t ReloadBuildingGraphics(const DeviceTarget& target) {
  PrepareDevice(target);
  for (std::int32_t i = 0; i < BuildingTypeCount; ++i) {
    BuildingType& type = *BuildingTypes[i];
    EnterGameFolder(kBuildingFolder);
    LoadPicture(target.device, i, type);
    // Pictures are renewed for every type, models only for types that had been loaded before.
    if (!type.graphicsLoaded) continue;
    LoadRecordModels(type, target, kBuildingModelFiles, type.modelStem, kBuildingFolder);
    type.graphicsLoaded = 1;
  }
  EnterRootFolder();
  return 1;
}

void ReloadBuildingPictures(IDirect3DDevice8* device) {
  for (std::int32_t i = 0; i < BuildingTypeCount; ++i) {
    EnterGameFolder(kBuildingFolder);
    LoadPicture(device, i, *BuildingTypes[i]);
  }
  EnterRootFolder();
}

void LoadConstructionAndToolModels(HeldModels& models, const DeviceTarget& target) {
  PrepareDevice(target);
  for (int phase = 0; phase < kConstructionPhaseModels; ++phase) {
    // The slot number is the construction phase by which DrawingModel looks the site up; a null
    // slot counts as a missing site.
    if (!FreshRecord(models.constructionModels[phase])) continue;
    char stem[8];
    std::snprintf(stem, sizeof stem, "c%d", phase);
    LoadRecordModels(*models.constructionModels[phase], target, kConstructionFiles, stem, kBuildingFolder);
    models.constructionModels[phase]->graphicsLoaded = 1;
  }
  for (int tool = 0; tool < kToolModelCount; ++tool) {
    if (!FreshRecord(models.toolModels[tool])) continue;
    LoadRecordModels(*models.toolModels[tool], target, kToolFiles, kToolNames[tool], kOtherFolder);
  }
  if (FreshRecord(models.huntingModel))
    LoadRecordModels(*models.huntingModel, target, kToolFiles, "hunting", kOtherFolder);
  EnterRootFolder();
}

// Leaves graphicsLoaded set, which is how ReloadBuildingGraphics knows whose models to bring back.
void ReleaseBuildingDeviceObjects() {
  for (std::int32_t i = 0; i < BuildingTypeCount; ++i) ReleaseRecordGraphics(BuildingTypes[i]);
}

void ReleaseBuildingTypeGraphics() {
  for (std::int32_t i = 0; i < BuildingTypeCount; ++i) {
    ReleaseRecordGraphics(BuildingTypes[i]);
    // With the flag cleared, LoadBuildingTypeGraphics will load the type afresh when next asked.
    BuildingTypes[i]->graphicsLoaded = 0;
  }
}

void ReleaseHeldModelGraphics(HeldModels& models) {
  for (BuildingType* record : models.constructionModels) ReleaseRecordGraphics(record);
  for (BuildingType* record : models.toolModels) ReleaseRecordGraphics(record);
  ReleaseRecordGraphics(models.huntingModel);
}

void FreeHeldModels(HeldModels& models) {
  // Graphics are released while the records still hold their pointers. Nulling each slot
  // afterwards makes a second call harmless and lets FreshRecord create new records.
  ReleaseHeldModelGraphics(models);
  for (BuildingType*& record : models.constructionModels) {
    delete record;
    record = nullptr;
  }
  for (BuildingType*& record : models.toolModels) {
    delete record;
    record = nullptr;
  }
  delete models.huntingModel;
  models.huntingModel = nullptr;
}
