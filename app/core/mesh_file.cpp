#include "app/core/mesh_file.h"

#include <new>

#include "platform/d3dx/d3dx8tex.h"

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
    materialCount = count;
    const auto* records = static_cast<const D3DXMATERIAL*>(materialBuffer->GetBufferPointer());
    for (DWORD i = 0; i < count; ++i) {
      materials[i] = records[i].MatD3D;
      materials[i].Ambient = materials[i].Diffuse;
      textures[i] = nullptr;
      const char* name = records[i].pTextureFilename;
      if (name && name[0] != '\0') {
        // The reader keeps texture names within a path buffer.
        char textureName[kMediaPathSize];
        CopyStringBounded(textureName, name, -1);
        LocateMediaFile(texturePath, textureName);
        if (FAILED(D3DXCreateTextureFromFileA(device, texturePath, &textures[i]))) textures[i] = nullptr;
      }
    }
  }
  if (materialBuffer) materialBuffer->Release();
  return S_OK;
}

HRESULT MeshFile::RestoreDeviceObjects(IDirect3DDevice8* device, DWORD vertexFormat) {
  if (!systemMesh) return E_FAIL;
  ID3DXMesh* systemClone = nullptr;
  ID3DXMesh* deviceClone = nullptr;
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
