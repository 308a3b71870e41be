/*
 * Exercises a Direct3D 8 style device against a recording graphics backend, so a test can read
 * back what the device did instead of looking at a screen. The fixture installs the recorder,
 * opens and focuses a window and creates the Direct3D object; a test that needs a device then
 * calls Create. Results come back by three routes: return codes and getters, the recorder's lists
 * of draws and clears with its object counts, and vertices that ProcessVertices wrote into a
 * readable buffer. Reference counts matter throughout, because teardown expects the device's last
 * release to return zero.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <vector>

#include "platform/gfx/recording_graphics.h"
#include "platform/window/window_handles.h"
#include "tests/support/gfx_setup.h"

namespace {

// Eight floats make 32 bytes, which must stay equal to the size of format 0x112 and to the stride
// that Mesh passes for stream 0. The order position, normal, texture coordinates is the one that
// format prescribes.
struct MeshVertex {
  float x, y, z, nx, ny, nz, u, v;
};

class RecordingDeviceTest : public ::testing::Test {
 protected:
  // The window gets the focus before a device exists, because a full-screen device counts as lost
  // while the focus is elsewhere, as LostDeviceCycle shows.
  void SetUp() override {
    SetGraphicsBackend(&rec);
    window = CreateWindowHandle(nullptr);
    SetFocus(window);
    d3d = Direct3DCreate8(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
  }
  // Goes backwards through SetUp: device, Direct3D object, window, and the backend last, since
  // releases are still counted by the recorder. Clearing the backend pointer also keeps it from
  // pointing at rec after the fixture is gone.
  void TearDown() override {
    // Null means that no device was made or that the test released it itself and cleared the
    // pointer. Otherwise the release must reach zero; a resource that a test forgot to release
    // still holds the device and fails here.
    if (device != nullptr) {
      EXPECT_EQ(device->Release(), 0u);
    }
    d3d->Release();
    DestroyWindowHandle(window);
    SetGraphicsBackend(nullptr);
  }
  // The 64x48 size is what the screen coordinates in later tests are worked out from: with the
  // default viewport, x is (1 + clip x) * 32 and y is (1 - clip y) * 24. The parameters stay in a
  // member because LostDeviceCycle hands the same ones to Reset.
  void Create(bool windowed = true, DWORD behavior = D3DCREATE_SOFTWARE_VERTEXPROCESSING) {
    params = WindowedPresentParams(window, 64, 48);
    params.Windowed = windowed;
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, behavior, &params, &device), D3D_OK);
  }
  // The caller owns the returned reference and must release it. Failures are reported with EXPECT
  // because the fatal ASSERT macros can't be used in a function that returns a value. Pass 0 as
  // fvf when a vertex declaration describes the layout instead.
  IDirect3DVertexBuffer8* Buffer(const void* data, UINT bytes, DWORD fvf) {
    IDirect3DVertexBuffer8* vb = nullptr;
    EXPECT_EQ(device->CreateVertexBuffer(bytes, D3DUSAGE_WRITEONLY, fvf, D3DPOOL_MANAGED, &vb), D3D_OK);
    BYTE* p = nullptr;
    // Offset 0 with size 0 locks the whole buffer.
    EXPECT_EQ(vb->Lock(0, 0, &p, 0), D3D_OK);
    std::memcpy(p, data, bytes);
    vb->Unlock();
    return vb;
  }
  // A buffer of 0x112 vertices in stream 0, with that format set.
  IDirect3DVertexBuffer8* Mesh(const MeshVertex* vertices, size_t count) {
    IDirect3DVertexBuffer8* vb = Buffer(vertices, UINT(count * sizeof(MeshVertex)), 0x112);
    device->SetVertexShader(0x112);
    device->SetStreamSource(0, vb, 32);
    return vb;
  }
  // A white material, diffuse only.
  void WhiteMaterial() {
    // Zero-initialised, so ambient, specular and emissive add nothing. A lit vertex's red channel
    // is then the light's own contribution, which lets tests compare it directly with an
    // attenuation formula.
    D3DMATERIAL8 m{};
    m.Diffuse = {1, 1, 1, 1};
    device->SetMaterial(&m);
  }
  IDirect3DIndexBuffer8* Indices(const std::vector<WORD>& indices) {
    IDirect3DIndexBuffer8* ib = nullptr;
    // Two bytes for each 16-bit index, so eight indices make a 16-byte buffer.
    UINT bytes = UINT(indices.size() * 2);
    EXPECT_EQ(device->CreateIndexBuffer(bytes, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib), D3D_OK);
    BYTE* p = nullptr;
    EXPECT_EQ(ib->Lock(0, 0, &p, 0), D3D_OK);
    std::memcpy(p, indices.data(), bytes);
    ib->Unlock();
    return ib;
  }

  // A vertex in the processed format 0x2C4, as ProcessVertices writes it.
  struct Processed {
    // The sizes are 16 bytes of position, 8 of colours and 16 of texture coordinates, together the
    // 40 bytes Process uses as its stride. The position is in screen space, after the viewport has
    // been applied.
    float pos[4];
    // The top byte of specular carries the vertex fog factor, 255 meaning no fog.
    DWORD diffuse, specular;
    float tex[2][2];
  };
  // Runs the current streams' first `count` vertices through ProcessVertices.
  std::vector<Processed> Process(UINT count) {
    // Needs the vertex shader or format and the streams set beforehand, and returns plain copies
    // that outlive the output buffer. The transforms, lights and fog set at the time of the call
    // shape the result.
    std::vector<Processed> result(count);
    IDirect3DVertexBuffer8* out = nullptr;
    EXPECT_EQ(device->CreateVertexBuffer(count * 40, 0, 0x2C4, D3DPOOL_SYSTEMMEM, &out), D3D_OK);
    EXPECT_EQ(device->ProcessVertices(0, 0, count, out, 0), D3D_OK);
    BYTE* p = nullptr;
    out->Lock(0, 0, &p, D3DLOCK_READONLY);
    // Copied before Unlock, because the pointer is valid only while the lock is held.
    std::memcpy(result.data(), p, count * 40);
    out->Unlock();
    out->Release();
    return result;
  }

  // GoogleTest builds a new fixture object for each test, so the recorder's counts and lists start
  // empty and tests can compare them with exact numbers.
  RecordingGraphics rec;
  HWND window = nullptr;
  IDirect3D8* d3d = nullptr;
  IDirect3DDevice8* device = nullptr;
  D3DPRESENT_PARAMETERS params{};
};

TEST(VertexFormats, SizesOfTheGameFormats) {
  // The sizes add up from the format's parts. 0x1C4 is a four-float position (16), diffuse (4),
  // specular (4) and one texture coordinate pair (8), so 32; 0x2C4 has two pairs and so 40. 0x42
  // is a three-float position and diffuse, 12 + 4 = 16.
  struct Case {
    DWORD fvf;
    UINT size;
  } cases[] = {{0x112, 32}, {0x1C4, 32}, {0x144, 28}, {0x42, 16}, {0x2C4, 40}, {0, 0}};
  for (const Case& c : cases) EXPECT_EQ(FvfVertexSize(c.fvf), c.size) << std::hex << c.fvf;
}

TEST_F(RecordingDeviceTest, ReleaseCountsAndCreateReleaseAccounting) {
  Create();
  IDirect3DTexture8* tex = nullptr;
  // A level count of 0 asks for the full mip chain down to 1x1.
  ASSERT_EQ(device->CreateTexture(16, 8, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex), D3D_OK);
  EXPECT_EQ(tex->GetLevelCount(), 5u);  // 16x8, 8x4, 4x2, 2x1, 1x1
  IDirect3DVertexBuffer8* vb = nullptr;
  ASSERT_EQ(device->CreateVertexBuffer(320, D3DUSAGE_WRITEONLY, 0x112, D3DPOOL_SYSTEMMEM, &vb), D3D_OK);
  EXPECT_EQ(rec.Count(gfx::ObjectKind::Texture).created, 1);
  EXPECT_EQ(rec.Count(gfx::ObjectKind::VertexBuffer).created, 1);

  EXPECT_EQ(tex->AddRef(), 2u);
  EXPECT_EQ(tex->Release(), 1u);
  // Resources hold their device: releasing the device first leaves references.
  EXPECT_EQ(device->AddRef(), 4u);
  // The three that remain are the test's own reference, the texture's and the vertex buffer's; the
  // AddRef before made it four for a moment.
  EXPECT_EQ(device->Release(), 3u);

  // A texture still bound to a stage outlives its last outside release.
  ASSERT_EQ(device->SetTexture(0, tex), D3D_OK);
  // Release reports the outside references, so it returns 0 although the binding to stage 0 still
  // keeps the object. The recorder's destroyed count is what tells the two apart.
  EXPECT_EQ(tex->Release(), 0u);
  EXPECT_EQ(rec.Count(gfx::ObjectKind::Texture).destroyed, 0);
  ASSERT_EQ(device->SetTexture(0, nullptr), D3D_OK);
  EXPECT_EQ(rec.Count(gfx::ObjectKind::Texture).destroyed, 1);

  EXPECT_EQ(vb->Release(), 0u);
  EXPECT_EQ(rec.Count(gfx::ObjectKind::VertexBuffer).destroyed, 1);
  // Both resources are gone and have let go of the device, so the test's own reference is the
  // last. The pointer is then cleared so that TearDown doesn't release it a second time.
  EXPECT_EQ(device->Release(), 0u);
  device = nullptr;
  EXPECT_EQ(rec.LiveObjects(), 0);
}

TEST_F(RecordingDeviceTest, SurfaceOfATextureLevelSharesItsTexels) {
  Create();
  IDirect3DTexture8* tex = nullptr;
  // Two levels, 4x4 and 2x2. The test writes through the surface of level 1 and reads through the
  // texture, so it passes only if both reach the same memory.
  ASSERT_EQ(device->CreateTexture(4, 4, 2, 0, D3DFMT_R5G6B5, D3DPOOL_MANAGED, &tex), D3D_OK);
  IDirect3DSurface8* level1 = nullptr;
  ASSERT_EQ(tex->GetSurfaceLevel(1, &level1), D3D_OK);
  D3DSURFACE_DESC desc{};
  level1->GetDesc(&desc);
  EXPECT_EQ(desc.Width, 2u);
  EXPECT_EQ(desc.Format, D3DFMT_R5G6B5);
  D3DLOCKED_RECT lr{};
  // Right and bottom are exclusive, so this selects the single texel at (1, 1) of the 2x2 level.
  RECT r{1, 1, 2, 2};
  ASSERT_EQ(level1->LockRect(&lr, &r, 0), D3D_OK);
  // The pitch belongs to the whole level, not to the locked rectangle: 2 texels of 2 bytes each.
  EXPECT_EQ(lr.Pitch, 4);
  // pBits already points at the rectangle's first texel, so offset 0 here is byte 1 * 4 + 1 * 2 =
  // 6 of the level, the place read back below.
  static_cast<BYTE*>(lr.pBits)[0] = 0xAB;
  EXPECT_EQ(level1->LockRect(&lr, nullptr, 0), D3DERR_INVALIDCALL);  // already locked
  level1->UnlockRect();
  ASSERT_EQ(tex->LockRect(1, &lr, nullptr, D3DLOCK_READONLY), D3D_OK);
  EXPECT_EQ(static_cast<BYTE*>(lr.pBits)[1 * 4 + 1 * 2], 0xAB);
  tex->UnlockRect(1);
  // The surface keeps its texture alive.
  EXPECT_EQ(tex->Release(), 0u);
  EXPECT_EQ(rec.Count(gfx::ObjectKind::Texture).destroyed, 0);
  // The surface was the last thing holding the texture, so releasing it destroys the texture as
  // well.
  EXPECT_EQ(level1->Release(), 0u);
  EXPECT_EQ(rec.Count(gfx::ObjectKind::Texture).destroyed, 1);
}

TEST_F(RecordingDeviceTest, BufferLocksCheckTheirRange) {
  Create();
  IDirect3DVertexBuffer8* vb = nullptr;
  ASSERT_EQ(device->CreateVertexBuffer(64, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0, D3DPOOL_DEFAULT, &vb), D3D_OK);
  BYTE* p = nullptr;
  // Size 0 means up to the end, so {60, 0} locks the last 4 of 64 bytes. 60 + 8 = 68 runs past the
  // end, and offset 65 starts beyond it, so that one is refused even with size 0.
  struct Case {
    UINT offset, size;
    HRESULT expected;
  } cases[] = {
      {0, 0, D3D_OK}, {32, 32, D3D_OK}, {60, 0, D3D_OK}, {60, 8, D3DERR_INVALIDCALL}, {65, 0, D3DERR_INVALIDCALL}};
  for (const Case& c : cases) {
    EXPECT_EQ(vb->Lock(c.offset, c.size, &p, D3DLOCK_DISCARD), c.expected) << c.offset << "+" << c.size;
    if (c.expected == D3D_OK) {
      // Each granted lock is closed at once, so the next case starts with the buffer unlocked.
      // That also leaves no lock open after the loop, which is why the Unlock there must be
      // refused.
      EXPECT_EQ(vb->Unlock(), D3D_OK);
    }
  }
  EXPECT_EQ(vb->Unlock(), D3DERR_INVALIDCALL);
  vb->Release();
}

TEST_F(RecordingDeviceTest, DefaultStatesFollowDirect3D) {
  Create();
  // Float states travel as the bit pattern of the float in a DWORD, hence BitsOf. The software
  // vertex processing value of 1 comes from the behaviour flag that Create uses by default; the
  // next test shows that other flags start at 0.
  struct Case {
    D3DRENDERSTATETYPE state;
    DWORD value;
  } cases[] = {{D3DRS_ZENABLE, 1},
               {D3DRS_ZWRITEENABLE, 1},
               {D3DRS_CULLMODE, D3DCULL_CCW},
               {D3DRS_ZFUNC, D3DCMP_LESSEQUAL},
               {D3DRS_LIGHTING, 1},
               {D3DRS_SRCBLEND, D3DBLEND_ONE},
               {D3DRS_DESTBLEND, D3DBLEND_ZERO},
               {D3DRS_ALPHAFUNC, D3DCMP_ALWAYS},
               {D3DRS_TEXTUREFACTOR, 0xFFFFFFFFu},
               {D3DRS_FOGEND, gfx::BitsOf(1.0f)},
               {D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1},
               {D3DRS_SPECULARMATERIALSOURCE, D3DMCS_COLOR2},
               {D3DRS_SOFTWAREVERTEXPROCESSING, 1},
               {D3DRS_POINTSIZE_MAX, gfx::BitsOf(64.0f)}};
  for (const Case& c : cases) {
    DWORD v = 0;
    ASSERT_EQ(device->GetRenderState(c.state, &v), D3D_OK);
    EXPECT_EQ(v, c.value) << "state " << c.state;
  }
  DWORD op = 0;
  device->GetTextureStageState(0, D3DTSS_COLOROP, &op);
  EXPECT_EQ(op, DWORD(D3DTOP_MODULATE));
  device->GetTextureStageState(1, D3DTSS_COLOROP, &op);
  EXPECT_EQ(op, DWORD(D3DTOP_DISABLE));
  // By default a stage reads the texture coordinate set with its own number, so stage 1 gives 1.
  device->GetTextureStageState(1, D3DTSS_TEXCOORDINDEX, &op);
  EXPECT_EQ(op, 1u);
}

TEST_F(RecordingDeviceTest, OnlyAMixedDeviceSwitchesVertexProcessing) {
  // A software device stays at 1 and a hardware device at 0 whatever is set, while a mixed one
  // follows the setting. SetRenderState still returns D3D_OK when the value isn't taken, so
  // callers can't learn this from the return code.
  struct Case {
    DWORD behavior;
    DWORD initially, afterOn, afterOff;
  };
  const Case cases[] = {{D3DCREATE_MIXED_VERTEXPROCESSING, 0, 1, 0},
                        {D3DCREATE_SOFTWARE_VERTEXPROCESSING, 1, 1, 1},
                        {D3DCREATE_HARDWARE_VERTEXPROCESSING, 0, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.behavior);
    Create(true, c.behavior);
    // A value that no case expects, so a getter that wrote nothing would fail the first check.
    DWORD v = 7;
    device->GetRenderState(D3DRS_SOFTWAREVERTEXPROCESSING, &v);
    EXPECT_EQ(v, c.initially);
    // Any non-zero value would do to switch it on; 5 is used to show that a mixed device reads
    // back 1 rather than the number passed in.
    EXPECT_EQ(device->SetRenderState(D3DRS_SOFTWAREVERTEXPROCESSING, 5), D3D_OK);
    device->GetRenderState(D3DRS_SOFTWAREVERTEXPROCESSING, &v);
    EXPECT_EQ(v, c.afterOn);
    EXPECT_EQ(device->SetRenderState(D3DRS_SOFTWAREVERTEXPROCESSING, FALSE), D3D_OK);
    device->GetRenderState(D3DRS_SOFTWAREVERTEXPROCESSING, &v);
    EXPECT_EQ(v, c.afterOff);
    // Create overwrites the device pointer, so the device of this round has to be released before
    // the next one. Clearing it keeps TearDown from releasing the last one again.
    EXPECT_EQ(device->Release(), 0u);
    device = nullptr;
  }
}

TEST_F(RecordingDeviceTest, StateBlockCapturesAndAppliesOnlyRecordedStates) {
  Create();
  IDirect3DTexture8* tex = nullptr;
  ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A4R4G4B4, D3DPOOL_MANAGED, &tex), D3D_OK);
  // The states set between Begin and End decide which states belong to the block. Later captures
  // refresh the values of those states but don't add others, which is why fog stays outside it
  // below.
  ASSERT_EQ(device->BeginStateBlock(), D3D_OK);
  device->SetTexture(0, tex);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
  device->SetRenderState(D3DRS_ALPHAREF, 8);
  device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_POINT);
  DWORD block = 0;
  ASSERT_EQ(device->EndStateBlock(&block), D3D_OK);
  EXPECT_NE(block, 0u);
  EXPECT_EQ(rec.Count(gfx::ObjectKind::StateBlock).created, 1);

  // Change recorded and unrecorded states, capture, then change again and apply.
  device->SetTexture(0, nullptr);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
  device->SetRenderState(D3DRS_ALPHAREF, 99);
  device->SetRenderState(D3DRS_FOGENABLE, 1);
  // Replaces the recorded values by the device's present ones. The alpha reference was recorded as
  // 8, is 99 now and becomes 5 before the apply, so reading back 99 proves that the captured value
  // was applied.
  ASSERT_EQ(device->CaptureStateBlock(block), D3D_OK);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
  device->SetRenderState(D3DRS_ALPHAREF, 5);
  device->SetRenderState(D3DRS_FOGENABLE, 0);
  device->SetTexture(0, tex);
  ASSERT_EQ(device->ApplyStateBlock(block), D3D_OK);
  DWORD v = 0;
  device->GetRenderState(D3DRS_ALPHABLENDENABLE, &v);
  EXPECT_EQ(v, 0u);
  device->GetRenderState(D3DRS_ALPHAREF, &v);
  EXPECT_EQ(v, 99u);
  device->GetRenderState(D3DRS_FOGENABLE, &v);
  EXPECT_EQ(v, 0u) << "a state the block did not record is left alone";
  // A non-null marker that is never dereferenced. GetTexture has to overwrite it with null, which
  // shows that an empty binding is captured and applied too.
  IDirect3DBaseTexture8* bound = reinterpret_cast<IDirect3DBaseTexture8*>(1);
  device->GetTexture(0, &bound);
  EXPECT_EQ(bound, nullptr);

  ASSERT_EQ(device->DeleteStateBlock(block), D3D_OK);
  EXPECT_EQ(device->ApplyStateBlock(block), D3DERR_INVALIDCALL);
  EXPECT_EQ(rec.Count(gfx::ObjectKind::StateBlock).Live(), 0);
  tex->Release();
}

TEST_F(RecordingDeviceTest, StateBlockHoldsItsTextureUntilDeleted) {
  Create();
  IDirect3DTexture8* tex = nullptr;
  ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex), D3D_OK);
  device->BeginStateBlock();
  device->SetTexture(0, tex);
  DWORD block = 0;
  device->EndStateBlock(&block);
  // With the stage unbound and the test's reference released next, the block is the texture's only
  // holder. The texture must therefore stay undestroyed until DeleteStateBlock.
  device->SetTexture(0, nullptr);
  EXPECT_EQ(tex->Release(), 0u);
  EXPECT_EQ(rec.Count(gfx::ObjectKind::Texture).destroyed, 0);
  device->ApplyStateBlock(block);  // must not touch a freed texture
  IDirect3DBaseTexture8* bound = nullptr;
  device->GetTexture(0, &bound);
  EXPECT_EQ(bound, static_cast<IDirect3DBaseTexture8*>(tex));
  // GetTexture handed out a new reference, which has to be given back. After that the stage and
  // the block each still hold the texture, and the two calls below drop those holds in turn.
  bound->Release();
  device->SetTexture(0, nullptr);
  device->DeleteStateBlock(block);
  EXPECT_EQ(rec.Count(gfx::ObjectKind::Texture).destroyed, 1);
}

TEST_F(RecordingDeviceTest, DrawsAreRecordedWithTheirStates) {
  Create();
  MeshVertex verts[4] = {
      {0, 0, 0, 0, 1, 0, 0, 0}, {1, 0, 0, 0, 1, 0, 1, 0}, {1, 0, 1, 0, 1, 0, 1, 1}, {0, 0, 1, 0, 1, 0, 0, 1}};
  IDirect3DVertexBuffer8* vb = Buffer(verts, sizeof verts, 0x112);
  // The two leading 9s lie outside the four vertices. A draw that starts at index 2 skips them and
  // reads two triangles; one that starts at 0 meets them and is refused.
  IDirect3DIndexBuffer8* ib = Indices({9, 9, 0, 1, 2, 0, 2, 3});
  device->SetVertexShader(0x112);
  device->SetStreamSource(0, vb, 32);
  device->SetIndices(ib, 0);
  device->SetRenderState(D3DRS_FOGENABLE, 1);
  D3DMATERIAL8 m{};
  m.Diffuse = {0.25f, 0.5f, 0.75f, 1};
  device->SetMaterial(&m);
  EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 2, 2), D3DERR_INVALIDCALL) << "outside a scene";
  ASSERT_EQ(device->BeginScene(), D3D_OK);
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF102030u, 1.0f, 0);
  ASSERT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 2, 2), D3D_OK);
  // Indices 9 lie outside minIndex..minIndex+numVertices-1; a stream too short is refused.
  EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, 2), D3DERR_INVALIDCALL);
  // Two strip triangles need four vertices, here 1 to 4, but the buffer ends at vertex 3. The fan
  // below also needs four, and from vertex 0 they fit.
  EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 1, 2), D3DERR_INVALIDCALL);
  ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLEFAN, 0, 2), D3D_OK);
  device->EndScene();
  EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);

  // Five draws were tried and two accepted; the refused ones must leave no record.
  ASSERT_EQ(rec.draws.size(), 2u);
  const auto& d = rec.draws[0];
  EXPECT_TRUE(d.call.indexed);
  EXPECT_EQ(d.call.startIndex, 2u);
  EXPECT_EQ(d.call.primitiveCount, 2u);
  // For an indexed draw this counts the indices read: 2 triangles of 3.
  EXPECT_EQ(d.call.VertexCount(), 6u);
  EXPECT_EQ(d.state.render[D3DRS_FOGENABLE], 1u);
  EXPECT_EQ(d.state.material.Diffuse.g, 0.5f);
  EXPECT_EQ(d.state.vertexShader, 0x112u);
  EXPECT_EQ(rec.draws[1].call.type, D3DPT_TRIANGLEFAN);
  ASSERT_EQ(rec.clears.size(), 1u);
  EXPECT_EQ(rec.clears[0].color, 0xFF102030u);
  EXPECT_EQ(rec.presents, 1);
  vb->Release();
  ib->Release();
}

TEST_F(RecordingDeviceTest, TweeningDeclarationReadsThreeStreams) {
  Create();
  // Stream 0 holds the first pose, stream 1 the second and stream 2 the texture coordinates shared
  // by both. The strides set below follow from this: six floats make 24 bytes, two make 8.
  const DWORD decl[] = {
      D3DVSD_STREAM(0), D3DVSD_REG(D3DVSDE_POSITION, D3DVSDT_FLOAT3),  D3DVSD_REG(D3DVSDE_NORMAL, D3DVSDT_FLOAT3),
      D3DVSD_STREAM(1), D3DVSD_REG(D3DVSDE_POSITION2, D3DVSDT_FLOAT3), D3DVSD_REG(D3DVSDE_NORMAL2, D3DVSDT_FLOAT3),
      D3DVSD_STREAM(2), D3DVSD_REG(D3DVSDE_TEXCOORD0, D3DVSDT_FLOAT2), D3DVSD_END()};
  DWORD shader = 0;
  // The null function means that the fixed-function pipeline runs on this custom layout.
  ASSERT_EQ(device->CreateVertexShader(decl, nullptr, &shader, D3DUSAGE_SOFTWAREPROCESSING), D3D_OK);
  // Shader handles have the lowest bit set, which keeps them apart from vertex format codes such
  // as 0x112 in the shared SetVertexShader argument.
  EXPECT_EQ(shader & 1u, 1u);
  float keyA[] = {0, 0, 0.5f, 0, 0, -1};
  float keyB[] = {0, 1, 0.5f, 0, 0, -1};
  float uv[] = {0.25f, 0.75f};
  IDirect3DVertexBuffer8* a = Buffer(keyA, sizeof keyA, 0);
  IDirect3DVertexBuffer8* b = Buffer(keyB, sizeof keyB, 0);
  IDirect3DVertexBuffer8* t = Buffer(uv, sizeof uv, 0);
  device->SetVertexShader(shader);
  device->SetStreamSource(0, a, 24);
  device->SetStreamSource(1, b, 24);
  device->SetStreamSource(2, t, 8);
  device->SetRenderState(D3DRS_VERTEXBLEND, D3DVBF_TWEENING);
  // Halfway between the poses, y = 0 and y = 1 give 0.5. On the 64x48 target that is x = (1 + 0) *
  // 32 = 32 and y = (1 - 0.5) * 24 = 12.
  device->SetRenderState(D3DRS_TWEENFACTOR, gfx::BitsOf(0.5f));
  device->SetRenderState(D3DRS_LIGHTING, 0);
  // ProcessVertices writes the blended, transformed vertex. Identity transforms:
  // (0, 0.5) maps to the middle column, a quarter from the top.
  Processed v = Process(1)[0];
  EXPECT_FLOAT_EQ(v.pos[0], 32.0f);
  EXPECT_FLOAT_EQ(v.pos[1], 12.0f);
  EXPECT_FLOAT_EQ(v.pos[2], 0.5f);
  EXPECT_FLOAT_EQ(v.tex[0][0], 0.25f);
  EXPECT_FLOAT_EQ(v.tex[0][1], 0.75f);
  ASSERT_EQ(device->DeleteVertexShader(shader), D3D_OK);
  EXPECT_EQ(device->SetVertexShader(shader), D3DERR_INVALIDCALL);
  for (auto* vb : {a, b, t}) vb->Release();
}

TEST_F(RecordingDeviceTest, ProcessVerticesLightsAndFogs) {
  Create();
  // The same vertex at depths 2 and 6, chosen for the fog range of 2 to 10 set below. The factors
  // are (10 - 2) / 8 = 1 and (10 - 6) / 8 = 0.5, so the second alpha is 127.5 rounded to 128.
  MeshVertex v[2] = {{0, 0, 2, 0, 0, -1, 0, 0}, {0, 0, 6, 0, 0, -1, 0, 0}};
  IDirect3DVertexBuffer8* vb = Mesh(v, std::size(v));
  D3DMATERIAL8 m{};
  m.Diffuse = {1, 0.5f, 0.25f, 0.5f};
  m.Ambient = {1, 1, 1, 1};
  device->SetMaterial(&m);
  device->SetRenderState(D3DRS_AMBIENT, 0x00202020u);
  D3DLIGHT8 l{};
  l.Type = D3DLIGHT_DIRECTIONAL;
  l.Diffuse = {0.5f, 0.5f, 0.5f, 1};
  l.Direction = {0, 0, 1};  // straight at the surfaces, which face -z
  device->SetLight(5, &l);
  device->LightEnable(5, 1);
  device->SetRenderState(D3DRS_FOGENABLE, 1);
  device->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR);
  device->SetRenderState(D3DRS_FOGSTART, gfx::BitsOf(2.0f));
  device->SetRenderState(D3DRS_FOGEND, gfx::BitsOf(10.0f));
  std::vector<Processed> out = Process(2);
  // The material has no vertex colour to take, so it falls back to the material:
  // ambient 0x20/255 + diffuse 0.5 x material; alpha the material's diffuse alpha.
  float a = 32.0f / 255.0f;
  EXPECT_EQ(out[0].diffuse, gfx::ArgbFromColor(D3DCOLORVALUE{a + 0.5f, a + 0.25f, a + 0.125f, 0.5f}));
  // A directional light doesn't weaken with distance, and fog is handed on as a factor rather than
  // mixed into the colour, so the depth must make no difference here.
  EXPECT_EQ(out[1].diffuse, out[0].diffuse);
  // Linear fog factor (end - z) / (end - start) in the specular alpha.
  EXPECT_EQ(out[0].specular >> 24, 255u);
  EXPECT_EQ(out[1].specular >> 24, DWORD(std::lround(0.5f * 255)));
  vb->Release();
}

TEST_F(RecordingDeviceTest, SpotLightFollowsRangeAttenuationAndCone) {
  Create();
  // Four points on the plane z = 0 facing the light at (0, 0, -4) pointing down +z.
  MeshVertex v[4] = {{0, 0, 0, 0, 0, -1, 0, 0},     // on the axis: inside the inner cone
                     {1.2f, 0, 0, 0, 0, -1, 0, 0},  // between the cones
                     {3, 0, 0, 0, 0, -1, 0, 0},     // outside the outer cone
                     {0, 0, 9, 0, 0, -1, 0, 0}};    // beyond the range
  IDirect3DVertexBuffer8* vb = Mesh(v, std::size(v));
  WhiteMaterial();
  D3DLIGHT8 l{};
  l.Type = D3DLIGHT_SPOT;
  l.Diffuse = {1, 1, 1, 1};
  l.Position = {0, 0, -4};
  l.Direction = {0, 0, 1};
  l.Range = 10;
  l.Falloff = 1;
  l.Attenuation0 = 1;
  l.Attenuation1 = 0.25f;
  // Theta and Phi are full cone angles, so the expected values use their halves, 0.125 and 0.4.
  // The second point is about 0.29 radians off the axis and falls between them.
  l.Theta = 0.25f;
  l.Phi = 0.8f;
  device->SetLight(40, &l);
  device->LightEnable(40, 1);
  std::vector<Processed> out = Process(4);
  float red[4];
  for (int i = 0; i < 4; ++i) red[i] = float((out[size_t(i)].diffuse >> 16) & 0xFF) / 255.0f;
  // On the axis the light is 4 away, so the attenuation gives 1 / (1 + 0.25 * 4) = 0.5. The
  // tolerance of 0.003 covers the rounding to 8 bits, which is at most half of 1/255.
  EXPECT_NEAR(red[0], 1.0f / (1 + 0.25f * 4), 0.003f);
  float d1 = std::sqrt(1.2f * 1.2f + 16), rho = 4 / d1;
  // rho is the cosine of the angle off the axis, and a falloff of 1 makes the fade between the
  // cones linear in it. With d1 about 4.176, rho is 0.958 and spot about 0.517. The line below
  // multiplies by 4 / d1 again, now as the angle between normal and light, and attenuates, giving
  // about 0.242.
  float spot = (rho - std::cos(0.4f)) / (std::cos(0.125f) - std::cos(0.4f));
  EXPECT_NEAR(red[1], spot * (4 / d1) / (1 + 0.25f * d1), 0.003f);
  // At x = 3 the cosine is 4 / 5 = 0.8, below cos(0.4) = 0.921, so the point is outside the cone.
  // The last point is 13 away, past the range of 10.
  EXPECT_EQ(red[2], 0.0f);
  EXPECT_EQ(red[3], 0.0f);
  vb->Release();
}

TEST_F(RecordingDeviceTest, SparseLightIndicesUpToTheActiveLimit) {
  Create();
  MeshVertex v{0, 0, 2, 0, 0, -1, 0, 0};
  IDirect3DVertexBuffer8* vb = Mesh(&v, 1);
  WhiteMaterial();
  D3DLIGHT8 l{};
  l.Type = D3DLIGHT_DIRECTIONAL;
  l.Diffuse = {0.1f, 0.1f, 0.1f, 1};
  l.Direction = {0, 0, 1};
  // Nine lights at scattered indices; the first eight by index light the vertex.
  for (DWORD index : {900u, 3u, 70u, 12u, 5u, 1000u, 44u, 8u, 2000u}) {
    device->SetLight(index, &l);
    device->LightEnable(index, 1);
  }
  D3DCAPS8 caps{};
  device->GetDeviceCaps(&caps);
  EXPECT_EQ(caps.MaxActiveLights, 8u);
  // The lights are alike, so the sum tells how many took part: eight give 0.8 * 255 = 204, while
  // nine would give 230.
  EXPECT_EQ((Process(1)[0].diffuse >> 16) & 0xFFu, DWORD(std::lround(0.8f * 255)));
  vb->Release();
}

TEST_F(RecordingDeviceTest, LostDeviceCycle) {
  Create(/*windowed=*/false, D3DCREATE_MIXED_VERTEXPROCESSING);
  device->SetRenderState(D3DRS_FOGENABLE, 1);
  EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
  // Keyboard focus on a window inside the full-screen one (the media window) keeps it.
  HWND inside = CreateWindowHandle(nullptr, window);
  // Created with the device window as its parent, so the focus is still within the full-screen
  // window. The window called other has no parent, and giving it the focus loses the device.
  SetFocus(inside);
  EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
  DestroyWindowHandle(inside);
  HWND other = CreateWindowHandle(nullptr);
  SetFocus(other);  // the full-screen window loses focus
  EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICELOST);
  EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
  // Reset is refused while the device is still lost. It can succeed only once TestCooperativeLevel
  // has moved on to D3DERR_DEVICENOTRESET, which takes both the focus and a window that isn't
  // minimised.
  EXPECT_EQ(device->Reset(&params), D3DERR_DEVICELOST);
  // Drawing while lost succeeds and does nothing.
  EXPECT_EQ(device->BeginScene(), D3D_OK);
  EXPECT_EQ(device->EndScene(), D3D_OK);
  SetFocus(window);
  // The focus is back at this point, so being minimised is the one remaining cause of the loss.
  rec.SetMinimised(true);
  EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICELOST);
  rec.SetMinimised(false);
  EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
  // A default-pool buffer still held blocks the reset; managed ones survive it.
  IDirect3DVertexBuffer8* held = nullptr;
  IDirect3DVertexBuffer8* managed = nullptr;
  ASSERT_EQ(device->CreateVertexBuffer(64, D3DUSAGE_DYNAMIC, 0, D3DPOOL_DEFAULT, &held), D3D_OK);
  ASSERT_EQ(device->CreateVertexBuffer(64, 0, 0, D3DPOOL_MANAGED, &managed), D3D_OK);
  EXPECT_EQ(device->Reset(&params), D3DERR_INVALIDCALL);
  // A refused Reset leaves the device waiting for a reset, so the caller can release what blocks
  // it and try again.
  EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
  held->Release();
  DWORD block = 0;
  ASSERT_EQ(device->CreateStateBlock(D3DSBT_ALL, &block), D3D_OK);
  ASSERT_EQ(device->Reset(&params), D3D_OK);
  EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
  managed->Release();
  EXPECT_EQ(device->DeleteStateBlock(block), D3D_OK) << "state blocks outlive a reset";
  EXPECT_EQ(rec.Count(gfx::ObjectKind::StateBlock).Live(), 0);
  // Starts at 1, the value set at the top of the test, so the check needs the getter to write the
  // restored default of 0.
  DWORD fog = 1;
  device->GetRenderState(D3DRS_FOGENABLE, &fog);
  EXPECT_EQ(fog, 0u) << "a reset restores the default states";
  EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  DestroyWindowHandle(other);
}

TEST_F(RecordingDeviceTest, CursorAndBackBuffer) {
  Create();
  IDirect3DSurface8* back = nullptr;
  ASSERT_EQ(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
  D3DSURFACE_DESC desc{};
  back->GetDesc(&desc);
  EXPECT_EQ(desc.Width, 64u);
  EXPECT_EQ(desc.Height, 48u);
  EXPECT_EQ(desc.Format, D3DFMT_X8R8G8B8);
  back->Release();

  IDirect3DSurface8* image = nullptr;
  ASSERT_EQ(device->CreateImageSurface(32, 32, D3DFMT_A8R8G8B8, &image), D3D_OK);
  // The hot spot has to lie inside the 32x32 image, and 40 doesn't.
  EXPECT_EQ(device->SetCursorProperties(40, 0, image), D3DERR_INVALIDCALL);
  ASSERT_EQ(device->SetCursorProperties(3, 4, image), D3D_OK);
  // ShowCursor returns the previous visibility: hidden at first, so 0, then 1 from the call
  // before.
  EXPECT_EQ(device->ShowCursor(1), 0);
  EXPECT_EQ(device->ShowCursor(0), 1);
  // The hot spot, the cursor image and the change counter used in later tests are reached through
  // DeviceCore, not the Direct3D interface.
  auto* core = static_cast<gfx::DeviceCore*>(device);
  EXPECT_EQ(core->CursorHotSpotX(), 3u);
  EXPECT_EQ(core->CursorImage().width, 32u);
  image->Release();
}

TEST_F(RecordingDeviceTest, CreationChecksItsParameters) {
  // No call to Create here, so the fixture's device stays null and the results go to a local
  // pointer.
  D3DPRESENT_PARAMETERS p{};
  p.Windowed = 1;
  p.SwapEffect = D3DSWAPEFFECT_DISCARD;
  IDirect3DDevice8* dev = nullptr;
  // The software and mixed flags exclude each other, so asking for both is refused and dev keeps
  // its null.
  EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, window,
                              D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_MIXED_VERTEXPROCESSING, &p, &dev),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(dev, nullptr);
  EXPECT_EQ(d3d->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, 0), D3D_OK);
  EXPECT_EQ(d3d->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_R5G6B5, D3DFMT_R5G6B5, 1), D3DERR_NOTAVAILABLE);
  D3DCAPS8 caps{};
  ASSERT_EQ(d3d->GetDeviceCaps(0, D3DDEVTYPE_REF, &caps), D3D_OK);
  EXPECT_EQ(caps.DeviceType, D3DDEVTYPE_REF);
  EXPECT_TRUE(caps.Caps2 & D3DCAPS2_CANRENDERWINDOWED);
  EXPECT_EQ(d3d->GetAdapterCount(), 1u);
}

// Each setter with two values of its state: set(0) and set(1) differ.
struct Setter {
  const char* name;
  // std::function lets setters with and without captures share one array. Those that capture refer
  // to locals of the test, so a Setter must not outlive it.
  std::function<void(IDirect3DDevice8*, int)> set;
};

TEST_F(RecordingDeviceTest, SettingAStateToTheValueItHasChangesNothing) {
  Create();
  auto* core = static_cast<gfx::DeviceCore*>(device);
  MeshVertex v{0, 0, 0, 0, 0, -1, 0, 0};
  IDirect3DVertexBuffer8* vbs[2] = {Buffer(&v, sizeof v, 0x112), Buffer(&v, sizeof v, 0x112)};
  IDirect3DIndexBuffer8* ibs[2] = {Indices({0, 0, 0}), Indices({0, 0, 0})};
  IDirect3DTexture8* textures[2] = {};
  for (auto*& t : textures) ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t), D3D_OK);
  auto matrix = [](int k) {
    D3DMATRIX m{};
    m._11 = m._22 = m._33 = m._44 = 1;
    // Value 0 gives the identity and 1 a move by one along y, so the two matrices differ in a
    // single element.
    m._42 = float(k);
    return m;
  };
  const Setter setters[] = {
      {"render state", [](IDirect3DDevice8* d, int k) { d->SetRenderState(D3DRS_AMBIENT, DWORD(k)); }},
      {"stage state", [](IDirect3DDevice8* d, int k) { d->SetTextureStageState(1, D3DTSS_MINFILTER, DWORD(k + 1)); }},
      {"world",
       [&](IDirect3DDevice8* d, int k) {
         D3DMATRIX m = matrix(k);
         d->SetTransform(D3DTS_WORLD, &m);
       }},
      {"texture matrix",
       [&](IDirect3DDevice8* d, int k) {
         D3DMATRIX m = matrix(k);
         d->SetTransform(D3DTS_TEXTURE1, &m);
       }},
      {"viewport",
       [](IDirect3DDevice8* d, int k) {
         D3DVIEWPORT8 vp{0, 0, 32u + UINT(k), 32, 0, 1};
         d->SetViewport(&vp);
       }},
      {"material",
       [](IDirect3DDevice8* d, int k) {
         D3DMATERIAL8 m{};
         m.Power = float(k);
         d->SetMaterial(&m);
       }},
      {"light",
       [](IDirect3DDevice8* d, int k) {
         D3DLIGHT8 l{};
         l.Type = D3DLIGHT_DIRECTIONAL;
         l.Direction = {0, float(k), 1};
         d->SetLight(2, &l);
       }},
      {"light enable", [](IDirect3DDevice8* d, int k) { d->LightEnable(2, k); }},
      {"texture", [&](IDirect3DDevice8* d, int k) { d->SetTexture(0, textures[k]); }},
      {"stream", [&](IDirect3DDevice8* d, int k) { d->SetStreamSource(0, vbs[k], 32); }},
      {"stride", [&](IDirect3DDevice8* d, int k) { d->SetStreamSource(0, vbs[0], 32u + 4u * UINT(k)); }},
      {"indices", [&](IDirect3DDevice8* d, int k) { d->SetIndices(ibs[k], 0); }},
      {"shader", [](IDirect3DDevice8* d, int k) { d->SetVertexShader(k ? 0x112u : 0x142u); }},
  };
  for (const Setter& s : setters) {
    SCOPED_TRACE(s.name);
    s.set(device, 0);
    // Read after the first set(0), because that call may or may not change the device depending on
    // what it held before. From here a repeat must leave the count alone and set(1) must raise it.
    const std::uint64_t before = core->ChangeCount();
    s.set(device, 0);
    EXPECT_EQ(core->ChangeCount(), before);
    s.set(device, 1);
    EXPECT_GT(core->ChangeCount(), before);
  }
  device->SetTexture(0, nullptr);
  device->SetStreamSource(0, nullptr, 0);
  device->SetIndices(nullptr, 0);
  for (auto* t : textures) t->Release();
  for (auto* b : vbs) b->Release();
  for (auto* b : ibs) b->Release();
}

TEST_F(RecordingDeviceTest, AStateBlockKeepsASetThatChangedNothingAndAppliesOnlyChanges) {
  Create();
  auto* core = static_cast<gfx::DeviceCore*>(device);
  device->SetRenderState(D3DRS_ALPHAREF, 0x40);
  ASSERT_EQ(device->BeginStateBlock(), D3D_OK);
  device->SetRenderState(D3DRS_ALPHAREF, 0x40);  // the value it has: still recorded
  device->LightEnable(4, TRUE);
  DWORD block = 0;
  ASSERT_EQ(device->EndStateBlock(&block), D3D_OK);
  // The counter must stand still across this apply, including for light 4, which was first enabled
  // inside the recording. This relies on calls made while recording also taking effect on the
  // device.
  std::uint64_t before = core->ChangeCount();
  ASSERT_EQ(device->ApplyStateBlock(block), D3D_OK);
  EXPECT_EQ(core->ChangeCount(), before) << "applying the values the device has changes nothing";
  device->SetRenderState(D3DRS_ALPHAREF, 0x10);
  device->LightEnable(4, FALSE);
  // Taken again after both states were moved away, so that the rise measured below comes from the
  // apply alone.
  before = core->ChangeCount();
  ASSERT_EQ(device->ApplyStateBlock(block), D3D_OK);
  EXPECT_GT(core->ChangeCount(), before);
  DWORD ref = 0;
  BOOL on = FALSE;
  device->GetRenderState(D3DRS_ALPHAREF, &ref);
  device->GetLightEnable(4, &on);
  EXPECT_EQ(ref, 0x40u);
  EXPECT_TRUE(on);
  device->DeleteStateBlock(block);
}

TEST_F(RecordingDeviceTest, RecordedDrawsShareUnchangedStatesAndKeepTheirOwn) {
  Create();
  MeshVertex verts[3] = {{0, 0, 0, 0, 0, -1, 0, 0}, {1, 0, 0, 0, 0, -1, 1, 0}, {0, 1, 0, 0, 0, -1, 0, 1}};
  IDirect3DVertexBuffer8* vb = Mesh(verts, std::size(verts));
  D3DMATRIX world{};
  world._11 = world._22 = world._33 = world._44 = 1;
  device->BeginScene();
  device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1);
  // Must not split the sharing: the first two draws are expected to refer to the very same copy of
  // the render states.
  device->SetRenderState(D3DRS_LIGHTING, TRUE);  // the value it has
  device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1);
  // A light enabled before it was ever set is Direct3D's default one.
  device->LightEnable(7, TRUE);
  world._41 = 5;
  device->SetTransform(D3DTS_WORLD, &world);
  device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1);
  D3DLIGHT8 moved{};
  moved.Type = D3DLIGHT_POINT;
  moved.Range = 10;
  device->SetLight(7, &moved);
  device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1);
  // Only the world transform changed: the draw keeps its own and shares the rest.
  world._41 = 7;
  device->SetTransform(D3DTS_WORLD, &world);
  device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1);
  device->EndScene();

  ASSERT_EQ(rec.draws.size(), 5u);
  // Copying the draws copies their hold on the shared states, not the states themselves, so
  // comparing addresses between the copies is meaningful.
  const std::vector<RecordingGraphics::Draw> copies = rec.draws;
  // Draws share the copy of the states other than the world transform while those stayed
  // the same.
  EXPECT_EQ(&copies[0].state.render, &copies[1].state.render);
  // No render state changed between these draws; enabling light 7 did. The states other than the
  // world transform are shared as one unit, so a change to one of them gives the later draw new
  // copies of the others too.
  EXPECT_NE(&copies[1].state.render, &copies[2].state.render);
  EXPECT_EQ(&copies[3].state.lights, &copies[4].state.lights);
  EXPECT_EQ(copies[3].state.world._41, 5.0f);
  EXPECT_EQ(copies[4].state.world._41, 7.0f);
  EXPECT_EQ(copies[4].state.lights.find(7)->second.light.Type, D3DLIGHT_POINT);
  EXPECT_EQ(copies[1].state.world._41, 0.0f);
  EXPECT_EQ(copies[2].state.world._41, 5.0f);
  EXPECT_EQ(copies[1].state.lights.find(7), copies[1].state.lights.end());
  auto defaultLight = copies[2].state.lights.find(7);
  ASSERT_NE(defaultLight, copies[2].state.lights.end());
  EXPECT_TRUE(defaultLight->second.enabled);
  EXPECT_EQ(defaultLight->second.light.Type, D3DLIGHT_DIRECTIONAL);
  EXPECT_EQ(defaultLight->second.light.Diffuse.r, 1.0f);
  EXPECT_EQ(defaultLight->second.light.Direction.z, 1.0f);
  EXPECT_EQ(copies[3].state.lights.find(7)->second.light.Type, D3DLIGHT_POINT);
  EXPECT_EQ(copies[2].state.lights.find(7)->second.light.Type, D3DLIGHT_DIRECTIONAL) << "a later change stays out";
  // Drops the recorder's own draws, so whatever the copies still refer to must be kept alive by
  // the copies.
  rec.draws.clear();
  EXPECT_EQ(copies[3].state.world._41, 5.0f) << "a copy keeps its states";
  std::vector<RecordingGraphics::Draw> assigned = {copies[0]};
  // Assignment has to take over the other draw's shared states as well as its world transform. The
  // address check below would fail if the values had merely been copied across.
  assigned[0] = copies[3];
  EXPECT_EQ(&assigned[0].state.render, &copies[3].state.render);
  EXPECT_EQ(assigned[0].state.world._41, 5.0f);
  vb->Release();
}

TEST_F(RecordingDeviceTest, IndexedDrawsAreRefusedExactlyWhenAnIndexLiesOutside) {
  // A fixed sequence of numbers, so that every run checks the same draws.
  std::uint32_t seed = 12345;
  // Unsigned arithmetic wraps, so the sequence is well defined and the same on each run. The low 8
  // bits are dropped because in a generator of this kind they repeat after short periods.
  auto next = [&seed](std::uint32_t below) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % below;
  };
  Create();
  constexpr UINT kVertices = 6000, kIndices = 15000;
  std::vector<MeshVertex> verts(kVertices);
  IDirect3DVertexBuffer8* vb = Mesh(verts.data(), verts.size());
  for (D3DFORMAT format : {D3DFMT_INDEX16, D3DFMT_INDEX32}) {
    SCOPED_TRACE(format);
    const UINT bytes = format == D3DFMT_INDEX16 ? 2 : 4;
    std::vector<DWORD> indices(kIndices);
    // Ordinary indices lie in 1000 to 1999. With the far one at 4500, a draw's range can fail at
    // its lower end, at its upper end or on that single index.
    for (DWORD& i : indices) i = 1000 + next(1000);
    indices[7000] = 4500;  // one far index in the middle
    IDirect3DIndexBuffer8* ib = nullptr;
    ASSERT_EQ(device->CreateIndexBuffer(kIndices * bytes, 0, format, D3DPOOL_MANAGED, &ib), D3D_OK);
    auto write = [&](UINT first, UINT count) {
      BYTE* p = nullptr;
      ASSERT_EQ(ib->Lock(first * bytes, count * bytes, &p, 0), D3D_OK);
      // Copies the low bytes of each DWORD, which on a little-endian machine is the 16-bit index
      // itself; the values used here all fit in 16 bits.
      for (UINT i = 0; i < count; ++i) std::memcpy(p + i * bytes, &indices[first + i], bytes);
      ASSERT_EQ(ib->Unlock(), D3D_OK);
    };
    write(0, kIndices);
    device->SetIndices(ib, 0);
    device->BeginScene();
    // Random draws, then the same after a part of the buffer was written again.
    auto check = [&] {
      for (int draw = 0; draw < 400; ++draw) {
        // One draw in four may take up to 5000 triangles, which is the whole buffer; the others
        // take up to 100. Long and short spans over the index data are thus both tried.
        UINT start = next(kIndices), count = 3 * (1 + next(draw % 4 == 0 ? kIndices / 3 : 100));
        // The vertex range ends at most at 1099 + 4599 = 5698, below the 6000 vertices in the
        // stream, so the stream's length never decides and only the indices do.
        UINT minIndex = 900 + next(200), numVertices = 600 + next(4000);
        // Cuts the draw to whole triangles that fit. From start 14998 just two indices remain,
        // which rounds down to 0, and the draw is skipped.
        if (start + count > kIndices) count = (kIndices - start) / 3 * 3;
        if (count == 0) continue;
        bool inside = true;
        // The plain reference answer: it looks at each index in turn, and the device's verdict
        // must agree with it in both directions.
        for (UINT i = start; i < start + count; ++i)
          inside = inside && indices[i] >= minIndex && indices[i] < minIndex + numVertices;
        EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, minIndex, numVertices, start, count / 3),
                  inside ? D3D_OK : D3DERR_INVALIDCALL)
            << start << "+" << count << " in " << minIndex << "+" << numVertices;
      }
    };
    check();
    indices[7000] = 1500;
    // 5 is below every minIndex that check picks, so a draw covering it must now be refused, while
    // one covering position 7000 may now pass. Anything the device had remembered about the old
    // contents would give wrong answers in the second check.
    indices[12345] = 5;
    write(7000, 1);
    // Rewrites positions 12340 to 12349, of which only 12345 has a new value.
    write(12340, 10);
    check();
    // Drawn while a lock is still open, the indices are read as they are.
    BYTE* p = nullptr;
    ASSERT_EQ(ib->Lock(0, 0, &p, 0), D3D_OK);
    const DWORD far = 5999;
    // Position 30 lies within the six indices, 27 to 32, that the draws below read. The value 5999
    // is outside a range of 3000 vertices but is the last one inside 6000, so just the widest draw
    // is accepted.
    std::memcpy(p + 30 * bytes, &far, bytes);
    EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 3000, 27, 2), D3DERR_INVALIDCALL);
    ib->Unlock();
    EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 3000, 27, 2), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 6000, 27, 2), D3D_OK);
    device->EndScene();
    device->SetIndices(nullptr, 0);
    ib->Release();
  }
  vb->Release();
}

TEST_F(RecordingDeviceTest, ProcessVerticesLightsAndFogsInCameraSpace) {
  Create();
  // Object (3, 0, 0) facing -z, world 3 units deeper, view 1 more: in camera space the
  // vertex lies at (3, 0, 4), 5 from the eye, and the light at world (3, 0, 0) at (3, 0, 1).
  MeshVertex v{3, 0, 0, 0, 0, -1, 0, 0};
  IDirect3DVertexBuffer8* vb = Mesh(&v, 1);
  D3DMATRIX world{}, view{};
  world._11 = world._22 = world._33 = world._44 = 1;
  // Copied while world is still the identity; the offsets set next must go to one matrix each.
  view = world;
  world._43 = 3;
  view._43 = 1;
  device->SetTransform(D3DTS_WORLD, &world);
  device->SetTransform(D3DTS_VIEW, &view);
  WhiteMaterial();
  D3DLIGHT8 l{};
  l.Type = D3DLIGHT_POINT;
  l.Diffuse = {1, 1, 1, 1};
  l.Position = {3, 0, 0};
  l.Range = 3.5f;  // reaches the vertex only from camera space
  l.Attenuation0 = 1;
  l.Attenuation1 = 0.25f;
  device->SetLight(0, &l);
  device->LightEnable(0, TRUE);
  device->SetRenderState(D3DRS_FOGENABLE, TRUE);
  device->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_EXP);
  device->SetRenderState(D3DRS_FOGDENSITY, gfx::BitsOf(0.2f));
  // The vertex at (3, 0, 4) is 4 deep but 5 from the eye, so the two fog modes can be told apart:
  // exp(-0.8) gives 115 and exp(-1) gives 94.
  struct Case {
    DWORD rangeFog;
    float distance;
  } cases[] = {{FALSE, 4.0f}, {TRUE, 5.0f}};
  for (const Case& c : cases) {
    device->SetRenderState(D3DRS_RANGEFOGENABLE, c.rangeFog);
    Processed out = Process(1)[0];
    // Light and vertex are 3 apart along z in camera space, so the attenuation is 1 + 0.25 * 3 =
    // 1.75 and the red value 146. Range fog must not alter it.
    EXPECT_EQ((out.diffuse >> 16) & 0xFFu, DWORD(std::lround(255.0f / 1.75f)));
    EXPECT_EQ(out.specular >> 24, DWORD(std::lround(255.0f * std::exp(-0.2f * c.distance)))) << c.rangeFog;
    // Identity projection: clip w is 1, screen x from clip x 3 on a 64-wide viewport.
    EXPECT_FLOAT_EQ(out.pos[0], (1.0f + 3.0f) * 32.0f);
    // Neither this depth nor the x of 128 lies inside the viewport; ProcessVertices writes the
    // transformed values without clamping them.
    EXPECT_FLOAT_EQ(out.pos[2], 4.0f);
  }
  vb->Release();
}

}  // namespace
