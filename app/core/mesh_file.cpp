/*
 * Loads a mesh through D3DX with its materials and textures, and converts it to a requested vertex
 * format. Load fills the members, RestoreDeviceObjects swaps the meshes for converted clones, and
 * Destroy empties the object for a reload, a failed allocation or the destructor. Each non-null
 * texture slot owns one reference, so slots can share a texture and still be released one by one.
 */
#include "app/core/mesh_file.h"

#include <new>
#include <string>
#include <unordered_map>

#include "platform/d3dx/d3dx8tex.h"
#include "platform/files/files.h"

MeshFile::~MeshFile() { Destroy(); }

HRESULT MeshFile::Load(IDirect3DDevice8* device, const char* fileName) {
  if (systemMesh || materials || textures) Destroy();
  char path[kMediaPathSize];
  LocateMediaFile(path, fileName);
  ID3DXBuffer* materialBuffer = nullptr;
  DWORD count = 0;
  const HRESULT hr = D3DXLoadMeshFromX(path, D3DXMESH_SYSTEMMEM, device, nullptr, &materialBuffer, &count, &systemMesh);
  if (FAILED(hr)) return hr;

  if (count != 0) {
    materials = new (std::nothrow) D3DMATERIAL8[count];
    textures = new (std::nothrow) IDirect3DTexture8*[count];
    if (!materials || !textures) {
      if (materialBuffer) materialBuffer->Release();
      Destroy();
      return E_OUTOFMEMORY;
    }
    // Set only once both arrays exist: the Destroy above still sees a count of 0 and does not read
    // texture slots that were never filled.
    materialCount = count;
    const auto* records = static_cast<const D3DXMATERIAL*>(materialBuffer->GetBufferPointer());
    // Each file is looked for and loaded once however many materials name it: the work
    // follows the files, not the materials.
    struct Found {
      std::string path;
      IDirect3DTexture8* texture;
    };
    std::unordered_map<std::string, Found> loaded;
    for (DWORD i = 0; i < count; ++i) {
      materials[i] = records[i].MatD3D;
      materials[i].Ambient = materials[i].Diffuse;
      textures[i] = nullptr;
      const char* name = records[i].pTextureFilename;
      // A name from the file opens a file of the model's folder, never a path elsewhere.
      if (!name || name[0] == '\0' || !IsPlainFileName(name)) continue;
      auto found = loaded.find(name);
      if (found == loaded.end()) {
        // The reader keeps texture names within a path buffer.
        char textureName[kMediaPathSize];
        CopyStringBounded(textureName, name, -1);
        Found entry{};
        char located[kMediaPathSize];
        LocateMediaFile(located, textureName);
        entry.path = located;
        // A failure is remembered as a null texture, so a missing file named by several materials
        // is tried only once.
        if (FAILED(D3DXCreateTextureFromFileA(device, located, &entry.texture))) entry.texture = nullptr;
        found = loaded.emplace(name, std::move(entry)).first;
      } else if (found->second.texture) {
        // The first slot owns the reference made by the creation, and later ones add their own.
        // Three materials naming one file give one load, two AddRef calls and three releases in
        // Destroy.
        found->second.texture->AddRef();
      }
      // Ends up holding the path for the last material with a usable texture name, even if that
      // texture did not load.
      CopyStringBounded(texturePath, found->second.path.c_str(), -1);
      textures[i] = found->second.texture;
    }
  }
  // The records and their texture names lie inside this buffer, so it must outlive the loop.
  if (materialBuffer) materialBuffer->Release();
  return S_OK;
}

HRESULT MeshFile::RestoreDeviceObjects(IDirect3DDevice8* device, DWORD vertexFormat) {
  if (!systemMesh) return E_FAIL;
  ID3DXMesh* systemClone = nullptr;
  ID3DXMesh* deviceClone = nullptr;
  // Both clones are made before an old mesh is released, so that a failure can leave the object as
  // it was.
  if (FAILED(systemMesh->CloneMeshFVF(D3DXMESH_SYSTEMMEM, vertexFormat, device, &systemClone))) return E_FAIL;
  if (deviceMesh && FAILED(deviceMesh->CloneMeshFVF(0, vertexFormat, device, &deviceClone))) {
    systemClone->Release();
    return E_FAIL;
  }
  systemMesh->Release();
  systemMesh = systemClone;
  if (deviceMesh) {
    deviceMesh->Release();
    deviceMesh = deviceClone;
  }
  D3DXComputeNormals(systemMesh, nullptr);
  if (deviceMesh) D3DXComputeNormals(deviceMesh, nullptr);
  return S_OK;
}

HRESULT MeshFile::InvalidateDeviceObjects() {
  if (deviceMesh) deviceMesh->Release();
  deviceMesh = nullptr;
  return S_OK;
}

HRESULT MeshFile::Destroy() {
  InvalidateDeviceObjects();
  if (textures) {
    // Needs the count that Load stored, which is why it is reset only at the end.
    for (DWORD i = 0; i < materialCount; ++i)
      if (textures[i]) textures[i]->Release();
  }
  delete[] textures;
  textures = nullptr;
  delete[] materials;
  materials = nullptr;
  if (systemMesh) systemMesh->Release();
  systemMesh = nullptr;
  materialCount = 0;
  return S_OK;
}
