/*
 * Checks the loaders that turn an image file into a Direct3D 8 texture, from the colours in the
 * file to the texels stored in its levels. The tests put files into the fixture's tree, load them
 * by bare name through the device and compare the stored texels with values worked out by hand.
 * That comparison mostly goes through one helper, which locks a level and copies it out as DWORDs;
 * the 16-bit case has to read its texels itself. The bitmaps repeat the same row, so that only
 * filtering across columns can change a value.
 */
#include "platform/d3dx/d3dx8tex.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <vector>

#include "platform/d3dx/d3dx8mesh.h"
#include "tests/support/bmp_writer.h"
#include "tests/support/d3dx_device_fixture.h"

namespace {

class D3dxTextureTest : public D3dxDeviceTest {
 protected:
  // Texels of one level as stored (32-bit formats).
  std::vector<DWORD> Level32(IDirect3DTexture8* texture, UINT level) {
    // The size is asked for per level, since levels shrink: a 4 x 2 texture gives 8 texels at
    // level 0 but 2 at level 1.
    D3DSURFACE_DESC desc{};
    texture->GetLevelDesc(level, &desc);
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(texture->LockRect(level, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    std::vector<DWORD> out;
    for (UINT y = 0; y < desc.Height; ++y) {
      // Pitch counts bytes and may exceed Width * 4, so the row start is found through a byte
      // pointer and just Width texels are taken. Otherwise padding would end up in the result.
      const auto* row = reinterpret_cast<const DWORD*>(static_cast<const BYTE*>(locked.pBits) + y * locked.Pitch);
      out.insert(out.end(), row, row + desc.Width);
    }
    texture->UnlockRect(level);
    return out;
  }
};

// 4 x 2: a black column, then grey, white and red.
const std::vector<std::uint32_t> kPicture = {0x000000, 0x808080, 0xFFFFFF, 0xFF0000,
                                             0x000000, 0x808080, 0xFFFFFF, 0xFF0000};

TEST_F(D3dxTextureTest, PlainLoaderKeepsSizeFormatAndMakesTheFullChain) {
  fs.AddFile("/data/wall.bmp", Bmp24(4, 2, kPicture));
  IDirect3DTexture8* texture = nullptr;
  ASSERT_EQ(D3DXCreateTextureFromFileA(device, "wall.bmp", &texture), D3D_OK);
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->GetLevelCount(), 3u);  // 4x2, 2x1, 1x1
  D3DSURFACE_DESC desc{};
  texture->GetLevelDesc(0, &desc);
  EXPECT_EQ(desc.Width, 4u);
  EXPECT_EQ(desc.Height, 2u);
  EXPECT_EQ(desc.Format, D3DFMT_X8R8G8B8);
  EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);
  EXPECT_EQ(Level32(texture, 0), (std::vector<DWORD>{0xFF000000, 0xFF808080, 0xFFFFFFFF, 0xFFFF0000, 0xFF000000,
                                                     0xFF808080, 0xFFFFFFFF, 0xFFFF0000}));
  // The default chain filter is a box: pairs of columns averaged.
  EXPECT_EQ(Level32(texture, 1), (std::vector<DWORD>{0xFF404040, 0xFFFF8080}));
  // A count of zero shows that the caller held the last reference to the texture.
  EXPECT_EQ(texture->Release(), 0u);
}

TEST_F(D3dxTextureTest, ColourKeyAndMipCountAndTriangleFilter) {
  fs.AddFile("/data/sprite.bmp", Bmp24(4, 2, kPicture));
  IDirect3DTexture8* texture = nullptr;
  // The key has full alpha because texels of a file without alpha count as opaque. Two levels are
  // requested where a 4 x 2 picture could have three, so the count shows the request is obeyed.
  ASSERT_EQ(D3DXCreateTextureFromFileExA(device, "sprite.bmp", D3DX_DEFAULT, D3DX_DEFAULT, 2, 0, D3DFMT_UNKNOWN,
                                         D3DPOOL_MANAGED, 0x70004, 0x70004, 0xFF000000, nullptr, nullptr, &texture),
            D3D_OK);
  EXPECT_EQ(texture->GetLevelCount(), 2u);
  D3DSURFACE_DESC desc{};
  texture->GetLevelDesc(0, &desc);
  // Keyed texels need stored alpha, so the same kind of file that loads as X8R8G8B8 without a key
  // gets an alpha format here.
  EXPECT_EQ(desc.Format, D3DFMT_A8R8G8B8);
  const std::vector<DWORD> top = Level32(texture, 0);
  EXPECT_EQ(top[0], 0x00000000u);  // keyed black: transparent black
  EXPECT_EQ(top[1], 0xFF808080u);
  EXPECT_EQ(top[4], 0x00000000u);
  // Triangle weights (1 3 3 1) / 8 with mirrored edges over the keyed texels.
  const std::vector<DWORD> half = Level32(texture, 1);
  ASSERT_EQ(half.size(), 2u);
  // Left: (0 + 3 * 0 + 3 * grey + white) / 8 per channel, alpha (0 + 0 + 3 * 255 + 255) / 8.
  const DWORD a = (3 * 255 + 255 + 4) / 8, g = (3 * 0x80 + 0xFF + 4) / 8;
  // Adding 4 before dividing by 8 rounds to nearest: alpha is 1024 / 8 = 0x80 and each colour 643
  // / 8 = 0x50, giving 0x80505050. The red column is outside the four weights of this texel.
  EXPECT_EQ(half[0], a << 24 | g << 16 | g << 8 | g);
  texture->Release();
}

TEST_F(D3dxTextureTest, FileAlphaAndRequestedFormats) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = 2;
  png.height = 1;
  png.format = PNG_FORMAT_RGBA;
  const unsigned char rgba[8] = {255, 0, 0, 128, 0, 0, 255, 255};
  png_alloc_size_t size = 0;
  // With no buffer libpng just reports the size needed; the second call writes the file and sets
  // size to the bytes used, to which the string is then cut.
  png_image_write_to_memory(&png, nullptr, &size, 0, rgba, 0, nullptr);
  std::string file(size, '\0');
  ASSERT_TRUE(png_image_write_to_memory(&png, file.data(), &size, 0, rgba, 0, nullptr));
  file.resize(size);
  fs.AddFile("/data/glass.png", file);

  IDirect3DTexture8* texture = nullptr;
  D3DXIMAGE_INFO info{};
  ASSERT_EQ(D3DXCreateTextureFromFileExA(device, "glass.png", 0, 0, 1, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT,
                                         D3DX_DEFAULT, 0, &info, nullptr, &texture),
            D3D_OK);
  EXPECT_EQ(info.Width, 2u);
  EXPECT_EQ(info.Height, 1u);
  EXPECT_EQ(info.Format, D3DFMT_A8R8G8B8);
  // The PNG bytes run R, G, B, A while the DWORD has alpha on top, so 255, 0, 0, 128 becomes
  // 0x80FF0000.
  EXPECT_EQ(Level32(texture, 0), (std::vector<DWORD>{0x80FF0000, 0xFF0000FF}));
  texture->Release();

  ASSERT_EQ(D3DXCreateTextureFromFileExA(device, "glass.png", 0, 0, 1, 0, D3DFMT_A4R4G4B4, D3DPOOL_MANAGED,
                                         D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr, &texture),
            D3D_OK);
  D3DLOCKED_RECT locked{};
  texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY);
  WORD texels[2];
  std::memcpy(texels, locked.pBits, 4);
  texture->UnlockRect(0);
  // Each channel keeps four bits: alpha 128 becomes 8 and 255 becomes F.
  EXPECT_EQ(texels[0], 0x8F00);
  EXPECT_EQ(texels[1], 0xF00F);
  texture->Release();
}

TEST_F(D3dxTextureTest, ImagesWiderThanTheDeviceAllowsAreHalvedToFit) {
  D3DCAPS8 caps{};
  device->GetDeviceCaps(&caps);
  const int wide = static_cast<int>(caps.MaxTextureWidth) * 2;
  std::vector<std::uint32_t> texels(static_cast<std::size_t>(wide) * 2);
  // Columns come in equal pairs, two black and then two white, so averaging pairs gives plain
  // black and white. A picture cut off at the limit instead would still have black at texel 1.
  for (int x = 0; x < wide; ++x) texels[x] = texels[wide + x] = (x / 2) % 2 ? 0xFFFFFF : 0x000000;
  fs.AddFile("/data/banner.bmp", Bmp24(wide, 2, texels));
  IDirect3DTexture8* texture = nullptr;
  ASSERT_EQ(D3DXCreateTextureFromFileExA(device, "banner.bmp", D3DX_DEFAULT, D3DX_DEFAULT, 1, 0, D3DFMT_UNKNOWN,
                                         D3DPOOL_MANAGED, D3DX_FILTER_BOX, D3DX_DEFAULT, 0, nullptr, nullptr, &texture),
            D3D_OK);
  D3DSURFACE_DESC desc{};
  texture->GetLevelDesc(0, &desc);
  EXPECT_EQ(desc.Width, caps.MaxTextureWidth);
  // Just the side over the limit shrinks; the height already fits and stays 2.
  EXPECT_EQ(desc.Height, 2u);
  const std::vector<DWORD> level = Level32(texture, 0);
  EXPECT_EQ(level[0], 0xFF000000u);  // pairs of equal texels keep their value
  EXPECT_EQ(level[1], 0xFFFFFFFFu);
  texture->Release();
}

TEST_F(D3dxTextureTest, FailuresMakeNoTexture) {
  fs.AddFile("/data/notes.txt", "not an image at all");
  fs.AddFile("/data/wall.bmp", Bmp24(4, 2, kPicture));
  const struct {
    const char* name;
    const char* file;
    DWORD filter;
    HRESULT expected;
  } cases[] = {
      {"missing file", "gone.bmp", D3DX_DEFAULT, D3DXERR_INVALIDDATA},
      {"not an image", "notes.txt", D3DX_DEFAULT, D3DXERR_INVALIDDATA},
      {"unknown filter", "wall.bmp", 9, D3DERR_INVALIDCALL},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The pointer starts as a non-null dummy, so the null check below proves that a failed call
    // clears it.
    IDirect3DTexture8* texture = reinterpret_cast<IDirect3DTexture8*>(1);
    EXPECT_EQ(D3DXCreateTextureFromFileExA(device, c.file, 0, 0, 1, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, c.filter,
                                           D3DX_DEFAULT, 0, nullptr, nullptr, &texture),
              c.expected);
    EXPECT_EQ(texture, nullptr);
  }
  // No texture object may outlive the failures, even where loading stopped part of the way.
  EXPECT_EQ(Live(gfx::ObjectKind::Texture), 0);
}

}  // namespace
