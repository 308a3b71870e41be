// Where a building may go, putting it on the map and taking it off again: the placement
// test with its result codes, placing (footprint cells, placement record, world matrix,
// build-over, network join, research check), demolition by the player (money and rating
// penalties, refunds, effects, sound), destruction without penalties (disasters, enemies,
// scripts, wear), removal from the grid, and the automatic choice of straight and
// crossing connection pieces. A building is anchored at its footprint's smallest row and
// column; its type keeps the anchor in a placement record.
#pragma once

#include <cstdint>

#include "gamedata/terrain.h"
#include "platform/d3dx/d3dx8math.h"

// The terrain of the map the buildings stand on: the placement test reads its corner
// heights, and a removal refreshes its normals and vertex buffers. The game object
// installs its own; without one the ground counts as flat and nothing is refreshed.
void SetColonyTerrain(TerrainMesh* terrain);
TerrainMesh* ColonyTerrain();

// The results of CanPlaceBuilding.
enum PlacementResult : std::int32_t {
  kPlacementAllowed = 1,
  kPlacementInvalid = -1,    // no such type, the once-only "b0" placed, or ground not flat
  kPlacementOccupied = -2,   // a cell holds the same type or one that cannot be built over
  kPlacementOffMap = -3,     // a footprint cell lies outside the map
  kPlacementNoFunds = -4,    // funds below the type's current cost
  kPlacementOutOfView = -5,  // farther from the camera than the view distance less 6
};

// The footprint cells in row order decide in turn (off the map, occupied, a corner gap
// above 0.2), then the funds, then the distance from CameraEye to the footprint's centre
// on the anchor's ground.
std::int32_t CanPlaceBuilding(std::int32_t type, std::int32_t row, std::int32_t column, std::int32_t rotation);
// Places a building: 1, or the negative PlacementResult (-1 also without memory for its
// record, with nothing changed). Takes the cost, removes whatever it is built over,
// fills its cells, posts event 25 (BUILD_AT_LOCATION: column, row), appends its record,
// sets its world matrix, clears small scenery, joins its network, re-chooses the
// connection pieces, runs the research check and plays "build.wav".
std::int32_t PlaceBuilding(std::int32_t type, std::int32_t row, std::int32_t column, std::int32_t rotation);

// The player demolishes the building covering the cell, if it was drawn in the last
// frame: event 23 (BUILDING_DEMOLISHED: type id, "1"), effects, ruins and sound, the
// penalty, the refund for its age and the rating penalties, then its removal.
void DemolishBuilding(std::int32_t row, std::int32_t column);
// The building covering the cell is destroyed without penalties (event 23 with "0").
void DestroyBuilding(std::int32_t row, std::int32_t column);
// One placed building of the type with that [ID], chosen by a random number mod its placed
// count, destroyed at its anchor; nothing for an id of no type or a type with none placed.
void DestroyRandomBuildingOfType(std::int32_t typeId);

// Takes down the building covering the cell with its network (the network's working
// buildings switched off, a working building outside any network by itself), removes it
// from the map, and updates the requirements and the connection pieces: the removal
// that demolition, destruction, build-over and terrain edits share.
void RemoveBuildingWithNetwork(std::int32_t row, std::int32_t column);
// Before a terrain edit of the cell (row, column) upwards (direction +1) or downwards (-1,
// lowering and digging): every building of the 3 x 3 block around it that stands on ground
// that may be reshaped and whose level would end 0.2 or more further from the edited
// cell's level is taken down with its network, its scenery cleared, without money changing
// hands; then the scenery on the edited cell itself goes when its own level would end that
// far off.
void DemolishOffLevelNeighbours(std::int32_t row, std::int32_t column, std::int32_t direction);
// Drops the record of the building covering the cell and resets its footprint cells (a
// cell that names a type no record covers is reset alone); then, for any cell on the
// map, the terrain's normals and vertex buffers are refreshed.
void RemoveBuildingFromMap(std::int32_t row, std::int32_t column);

// The building covering a cell: its type and the index of its record; false when the
// cell holds none or no record of its type covers it.
struct CoveringBuilding {
  std::int32_t type;
  std::int32_t record;
  std::int32_t anchorRow;
  std::int32_t anchorColumn;
};
bool FindCoveringBuilding(std::int32_t row, std::int32_t column, CoveringBuilding& found);

// One-cell operations of the connection pieces: the record of the cell's type that
// stands exactly on the cell dropped; a piece of `type` put on the cell with a rotation
// (1, or -1 for a type outside the table or a cell off the map), keeping its phase,
// working state and network.
void RemovePlacementRecord(std::int32_t row, std::int32_t column);
std::int32_t PlaceConnectionPiece(std::int32_t type, std::int32_t row, std::int32_t column, std::int32_t rotation);
// Re-chooses every connection piece by its neighbours: a straight piece ("Connection_2")
// turns along its neighbours or becomes the first crossing ("Connection_4") with
// neighbours both ways; a crossing with neighbours one way only becomes the first
// straight piece. A working piece that changes type is switched off as its old type and
// on as its new one.
void UpdateConnectionPieces();
