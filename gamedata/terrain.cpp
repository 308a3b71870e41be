#include "gamedata/terrain.h"

#include "app/game_app.h"

char LandTexturePrefix[kTexturePrefixSize] = "";
char CausticTexturePrefix[kTexturePrefixSize] = "";
char SurfaceTexturePrefix[kTexturePrefixSize] = "";

void GameApp::GenerateRandomTerrain(int, int) {}
void GameApp::ScatterResourcesAndTreasure() {}
void GameApp::BuildTerrainVertices() {}
void GameApp::FillTerrainVertexBuffers() {}
void GameApp::UpdateCellLevels() {}
void GameApp::ComputeTerrainNormals() {}
float GameApp::GetMaxCornerHeight(int, int) const { return 0.0f; }
float GameApp::GetMinCornerHeight(int, int) const { return 0.0f; }
void GameApp::BuildTerrainIndexLists() {}
void GameApp::CreateTerrainIndexBuffers() {}
void GameApp::ReloadTerrainAfterModeChange() {}
void GameApp::CreateTerrainVertexBuffers() {}
void GameApp::LoadLandTextures() {}
