// The Direct3D 8 style device the game draws through: the interfaces, records and
// constants the game uses, with their documented names and numeric values. The device
// behind them is either the OpenGL 3.3 backend or the recording backend (see
// gfx_backend.h); game code sees only these declarations.
#pragma once

#include <cstdint>

#include "platform/base/d3d_math_types.h"
#include "platform/base/win_types.h"

using D3DCOLOR = DWORD;

// Each channel is masked to 8 bits, so a value over 255 wraps instead of clamping: 256 becomes 0.
// Alpha lands in the top byte and blue in the lowest, so (0x80, 0xFF, 0x40, 0) gives 0x80FF4000.
constexpr D3DCOLOR D3DCOLOR_ARGB(DWORD a, DWORD r, DWORD g, DWORD b) {
  return ((a & 0xFFu) << 24) | ((r & 0xFFu) << 16) | ((g & 0xFFu) << 8) | (b & 0xFFu);
}
// Alpha is forced to 0xFF so the colour counts as opaque in blending and alpha tests; (255, 128,
// 0) gives 0xFFFF8000.
constexpr D3DCOLOR D3DCOLOR_XRGB(DWORD r, DWORD g, DWORD b) { return D3DCOLOR_ARGB(0xFF, r, g, b); }

// The version the game asks for when it creates the Direct3D object.
constexpr UINT D3D_SDK_VERSION = 120;
constexpr UINT D3DADAPTER_DEFAULT = 0;

// ---- Status codes -------------------------------------------------------------------
constexpr HRESULT D3D_OK = S_OK;
// The set top bit marks a failure and the low 16 bits tell the codes apart. The literals are
// unsigned because they don't fit a signed 32-bit value; MakeStatus turns them into an HRESULT.
constexpr HRESULT D3DERR_WRONGTEXTUREFORMAT = MakeStatus(0x88760818u);
constexpr HRESULT D3DERR_NOTFOUND = MakeStatus(0x88760866u);
constexpr HRESULT D3DERR_MOREDATA = MakeStatus(0x88760867u);
// In Direct3D 8 a lost device can't be reset yet: the caller keeps polling TestCooperativeLevel
// until it reports D3DERR_DEVICENOTRESET, and only then calls Reset.
constexpr HRESULT D3DERR_DEVICELOST = MakeStatus(0x88760868u);
constexpr HRESULT D3DERR_DEVICENOTRESET = MakeStatus(0x88760869u);
constexpr HRESULT D3DERR_NOTAVAILABLE = MakeStatus(0x8876086Au);
constexpr HRESULT D3DERR_INVALIDDEVICE = MakeStatus(0x8876086Bu);
constexpr HRESULT D3DERR_INVALIDCALL = MakeStatus(0x8876086Cu);
// This code lies outside the 0x0818 to 0x086C run of the others, so a range check over that run
// would miss it.
constexpr HRESULT D3DERR_OUTOFVIDEOMEMORY = MakeStatus(0x8876017Cu);

// ---- Enumerations ---------------------------------------------------------------------
enum D3DDEVTYPE : DWORD { D3DDEVTYPE_HAL = 1, D3DDEVTYPE_REF = 2, D3DDEVTYPE_SW = 3 };

// Names list the channels from the highest bits to the lowest, so pure red is 0xF800 in R5G6B5. On
// a little-endian machine the bytes of an A8R8G8B8 pixel lie in memory as blue, green, red, alpha.
// An X marks bits that carry no data.
enum D3DFORMAT : DWORD {
  D3DFMT_UNKNOWN = 0,
  D3DFMT_R8G8B8 = 20,
  D3DFMT_A8R8G8B8 = 21,
  D3DFMT_X8R8G8B8 = 22,
  D3DFMT_R5G6B5 = 23,
  D3DFMT_X1R5G5B5 = 24,
  D3DFMT_A1R5G5B5 = 25,
  D3DFMT_A4R4G4B4 = 26,
  D3DFMT_R3G3B2 = 27,
  D3DFMT_A8 = 28,
  D3DFMT_X4R4G4B4 = 30,
  D3DFMT_D16_LOCKABLE = 70,
  D3DFMT_D32 = 71,
  D3DFMT_D15S1 = 73,
  D3DFMT_D24S8 = 75,
  D3DFMT_D24X8 = 77,
  D3DFMT_D24X4S4 = 79,
  D3DFMT_D16 = 80,
  D3DFMT_VERTEXDATA = 100,
  // Two bytes an index, so vertex numbers stop at 65535 and 100 indices take 200 bytes; INDEX32
  // doubles that.
  D3DFMT_INDEX16 = 101,
  D3DFMT_INDEX32 = 102,
};

// In Direct3D 8, resources in the default pool must be released before Reset and made again after
// it, while managed ones survive it.
enum D3DPOOL : DWORD { D3DPOOL_DEFAULT = 0, D3DPOOL_MANAGED = 1, D3DPOOL_SYSTEMMEM = 2, D3DPOOL_SCRATCH = 3 };

enum D3DRESOURCETYPE : DWORD {
  D3DRTYPE_SURFACE = 1,
  D3DRTYPE_VOLUME = 2,
  D3DRTYPE_TEXTURE = 3,
  D3DRTYPE_VERTEXBUFFER = 6,
  D3DRTYPE_INDEXBUFFER = 7,
};

// Draw calls count primitives, not vertices. Ten primitives need 30 vertices as a triangle list,
// 12 as a strip or fan, 20 as a line list and 11 as a line strip.
enum D3DPRIMITIVETYPE : DWORD {
  D3DPT_POINTLIST = 1,
  D3DPT_LINELIST = 2,
  D3DPT_LINESTRIP = 3,
  D3DPT_TRIANGLELIST = 4,
  D3DPT_TRIANGLESTRIP = 5,
  D3DPT_TRIANGLEFAN = 6,
};

// The texture matrix of a stage is D3DTS_TEXTURE0 plus the stage number. The values are sparse,
// with the world matrix at 256, so a table indexed directly by them needs at least 257 entries.
enum D3DTRANSFORMSTATETYPE : DWORD {
  D3DTS_VIEW = 2,
  D3DTS_PROJECTION = 3,
  D3DTS_TEXTURE0 = 16,
  D3DTS_TEXTURE1 = 17,
  D3DTS_WORLD = 256,
};

enum D3DBACKBUFFER_TYPE : DWORD { D3DBACKBUFFER_TYPE_MONO = 0 };

enum D3DSWAPEFFECT : DWORD { D3DSWAPEFFECT_DISCARD = 1, D3DSWAPEFFECT_FLIP = 2, D3DSWAPEFFECT_COPY = 3 };

// The fixed DWORD base lets other sample counts be passed with a cast, though only the plain case
// has a name here.
enum D3DMULTISAMPLE_TYPE : DWORD { D3DMULTISAMPLE_NONE = 0 };

enum D3DLIGHTTYPE : DWORD { D3DLIGHT_POINT = 1, D3DLIGHT_SPOT = 2, D3DLIGHT_DIRECTIONAL = 3 };

enum D3DSTATEBLOCKTYPE : DWORD { D3DSBT_ALL = 1, D3DSBT_PIXELSTATE = 2, D3DSBT_VERTEXSTATE = 3 };

// Render states (the subset the game sets, with their documented numbers).
enum D3DRENDERSTATETYPE : DWORD {
  D3DRS_ZENABLE = 7,
  D3DRS_FILLMODE = 8,
  D3DRS_SHADEMODE = 9,
  D3DRS_ZWRITEENABLE = 14,
  D3DRS_ALPHATESTENABLE = 15,
  D3DRS_LASTPIXEL = 16,
  D3DRS_SRCBLEND = 19,
  D3DRS_DESTBLEND = 20,
  D3DRS_CULLMODE = 22,
  D3DRS_ZFUNC = 23,
  // The reference is an integer from 0 to 255, compared with the pixel's alpha through
  // D3DRS_ALPHAFUNC.
  D3DRS_ALPHAREF = 24,
  D3DRS_ALPHAFUNC = 25,
  D3DRS_DITHERENABLE = 26,
  D3DRS_ALPHABLENDENABLE = 27,
  D3DRS_FOGENABLE = 28,
  D3DRS_SPECULARENABLE = 29,
  D3DRS_FOGCOLOR = 34,
  D3DRS_FOGTABLEMODE = 35,
  // Fog distances and density are floats passed as their bit pattern in the DWORD: 1.0f goes in as
  // 0x3F800000. A numeric cast would pass 1, which reads back as a float close to zero. The point
  // size and point scale states and the tween factor work the same way.
  D3DRS_FOGSTART = 36,
  D3DRS_FOGEND = 37,
  D3DRS_FOGDENSITY = 38,
  D3DRS_ZBIAS = 47,
  D3DRS_RANGEFOGENABLE = 48,
  D3DRS_STENCILENABLE = 52,
  D3DRS_TEXTUREFACTOR = 60,
  D3DRS_CLIPPING = 136,
  D3DRS_LIGHTING = 137,
  D3DRS_AMBIENT = 139,
  D3DRS_FOGVERTEXMODE = 140,
  D3DRS_COLORVERTEX = 141,
  D3DRS_LOCALVIEWER = 142,
  D3DRS_NORMALIZENORMALS = 143,
  D3DRS_DIFFUSEMATERIALSOURCE = 145,
  D3DRS_SPECULARMATERIALSOURCE = 146,
  D3DRS_AMBIENTMATERIALSOURCE = 147,
  D3DRS_EMISSIVEMATERIALSOURCE = 148,
  D3DRS_VERTEXBLEND = 151,
  D3DRS_SOFTWAREVERTEXPROCESSING = 153,
  D3DRS_POINTSIZE = 154,
  D3DRS_POINTSIZE_MIN = 155,
  D3DRS_POINTSPRITEENABLE = 156,
  D3DRS_POINTSCALEENABLE = 157,
  D3DRS_POINTSCALE_A = 158,
  D3DRS_POINTSCALE_B = 159,
  D3DRS_POINTSCALE_C = 160,
  D3DRS_MULTISAMPLEANTIALIAS = 161,
  D3DRS_POINTSIZE_MAX = 166,
  // One bit a channel: red 1, green 2, blue 4, alpha 8. A value of 7 writes colour but leaves the
  // target's alpha alone, and 15 writes all four.
  D3DRS_COLORWRITEENABLE = 168,
  D3DRS_TWEENFACTOR = 170,
  // The highest state number declared. One added at 176 or above needs a larger kRenderStateCount,
  // or it would fall outside the device's table.
  D3DRS_BLENDOP = 171,
};
// Render-state numbers are below this bound; the device keeps them in one table.
constexpr DWORD kRenderStateCount = 176;

// In Direct3D 8, filtering and addressing belong to the stage and not to the texture, so they stay
// in force when another texture is set on that stage.
enum D3DTEXTURESTAGESTATETYPE : DWORD {
  D3DTSS_COLOROP = 1,
  D3DTSS_COLORARG1 = 2,
  D3DTSS_COLORARG2 = 3,
  D3DTSS_ALPHAOP = 4,
  D3DTSS_ALPHAARG1 = 5,
  D3DTSS_ALPHAARG2 = 6,
  D3DTSS_TEXCOORDINDEX = 11,
  D3DTSS_ADDRESSU = 13,
  D3DTSS_ADDRESSV = 14,
  D3DTSS_BORDERCOLOR = 15,
  D3DTSS_MAGFILTER = 16,
  D3DTSS_MINFILTER = 17,
  D3DTSS_MIPFILTER = 18,
  // A float bias passed as its bit pattern, like the fog distances among the render states.
  D3DTSS_MIPMAPLODBIAS = 19,
  D3DTSS_MAXMIPLEVEL = 20,
  D3DTSS_MAXANISOTROPY = 21,
  D3DTSS_TEXTURETRANSFORMFLAGS = 24,
  D3DTSS_ADDRESSW = 25,
};
// Valid state numbers run from 0 to 28. The highest one named above is 25, but Direct3D 8 itself
// defines 26 to 28 too.
constexpr DWORD kTextureStageStateCount = 29;
// The device keeps this many texture stages; the game uses stages 0 and 1.
constexpr DWORD kTextureStageCount = 2;

// D3DTOP_DISABLE as a colour operation ends the chain at that stage, and later stages are ignored.
// MODULATE2X doubles the product, so 0.5 by 0.5 gives 0.5; ADDSIGNED subtracts 0.5 from the sum,
// so 0.75 and 0.5 give 0.75.
enum D3DTEXTUREOP : DWORD {
  D3DTOP_DISABLE = 1,
  D3DTOP_SELECTARG1 = 2,
  D3DTOP_SELECTARG2 = 3,
  D3DTOP_MODULATE = 4,
  D3DTOP_MODULATE2X = 5,
  D3DTOP_MODULATE4X = 6,
  D3DTOP_ADD = 7,
  D3DTOP_ADDSIGNED = 8,
};

// Direct3D 8 keeps modifier bits such as complement above these four, so mask before comparing
// sources: 0x12 & 0x0F is 0x02, the texture.
constexpr DWORD D3DTA_SELECTMASK = 0x0Fu;
constexpr DWORD D3DTA_DIFFUSE = 0x00u;
// The result of the previous stage; in stage 0, which has none before it, this reads the diffuse
// colour.
constexpr DWORD D3DTA_CURRENT = 0x01u;
constexpr DWORD D3DTA_TEXTURE = 0x02u;
// Reads the constant colour held in the D3DRS_TEXTUREFACTOR render state.
constexpr DWORD D3DTA_TFACTOR = 0x03u;
constexpr DWORD D3DTA_SPECULAR = 0x04u;

enum D3DTEXTUREADDRESS : DWORD {
  D3DTADDRESS_WRAP = 1,
  D3DTADDRESS_MIRROR = 2,
  D3DTADDRESS_CLAMP = 3,
  D3DTADDRESS_BORDER = 4
};
enum D3DTEXTUREFILTERTYPE : DWORD { D3DTEXF_NONE = 0, D3DTEXF_POINT = 1, D3DTEXF_LINEAR = 2, D3DTEXF_ANISOTROPIC = 3 };
// The counts are plain numbers, while PROJECTED is a flag added to one: COUNT3 with PROJECTED is
// 259, and the last coordinate then divides the others. Strip the flag before comparing counts.
enum D3DTEXTURETRANSFORMFLAGS : DWORD {
  D3DTTFF_DISABLE = 0,
  D3DTTFF_COUNT1 = 1,
  D3DTTFF_COUNT2 = 2,
  D3DTTFF_COUNT3 = 3,
  D3DTTFF_COUNT4 = 4,
  D3DTTFF_PROJECTED = 256
};

// Factors multiply the source and target colours before they are summed. With SRCALPHA and
// INVSRCALPHA, a source of 0.8 at alpha 0.25 over 0.4 gives 0.2 + 0.3 = 0.5.
enum D3DBLEND : DWORD {
  D3DBLEND_ZERO = 1,
  D3DBLEND_ONE = 2,
  D3DBLEND_SRCCOLOR = 3,
  D3DBLEND_INVSRCCOLOR = 4,
  D3DBLEND_SRCALPHA = 5,
  D3DBLEND_INVSRCALPHA = 6,
  D3DBLEND_DESTALPHA = 7,
  D3DBLEND_INVDESTALPHA = 8,
  D3DBLEND_DESTCOLOR = 9,
  D3DBLEND_INVDESTCOLOR = 10,
};
enum D3DBLENDOP : DWORD { D3DBLENDOP_ADD = 1 };

// The incoming value stands on the left: LESSEQUAL passes a pixel whose depth is at most the
// stored one. Numbering starts at 1, so a zeroed state is not a valid comparison.
enum D3DCMPFUNC : DWORD {
  D3DCMP_NEVER = 1,
  D3DCMP_LESS = 2,
  D3DCMP_EQUAL = 3,
  D3DCMP_LESSEQUAL = 4,
  D3DCMP_GREATER = 5,
  D3DCMP_NOTEQUAL = 6,
  D3DCMP_GREATEREQUAL = 7,
  D3DCMP_ALWAYS = 8,
};

// The name gives the winding that is thrown away, not the one that is drawn.
enum D3DCULL : DWORD { D3DCULL_NONE = 1, D3DCULL_CW = 2, D3DCULL_CCW = 3 };
// Linear fog keeps (end - distance) / (end - start) of the pixel's colour: from 10 to 50, a pixel
// at 20 keeps 0.75. The exponential modes use the density instead of start and end.
enum D3DFOGMODE : DWORD { D3DFOG_NONE = 0, D3DFOG_EXP = 1, D3DFOG_EXP2 = 2, D3DFOG_LINEAR = 3 };
enum D3DSHADEMODE : DWORD { D3DSHADE_FLAT = 1, D3DSHADE_GOURAUD = 2 };
enum D3DFILLMODE : DWORD { D3DFILL_POINT = 1, D3DFILL_WIREFRAME = 2, D3DFILL_SOLID = 3 };
enum D3DZBUFFERTYPE : DWORD { D3DZB_FALSE = 0, D3DZB_TRUE = 1 };
enum D3DMATERIALCOLORSOURCE : DWORD { D3DMCS_MATERIAL = 0, D3DMCS_COLOR1 = 1, D3DMCS_COLOR2 = 2 };
enum D3DVERTEXBLENDFLAGS : DWORD { D3DVBF_DISABLE = 0, D3DVBF_TWEENING = 255 };

// ---- Flags --------------------------------------------------------------------------
constexpr DWORD D3DCLEAR_TARGET = 0x1u;
constexpr DWORD D3DCLEAR_ZBUFFER = 0x2u;
// In Direct3D 8, Clear fails if this is asked for while the depth buffer's format has no stencil
// bits.
constexpr DWORD D3DCLEAR_STENCIL = 0x4u;

constexpr DWORD D3DUSAGE_RENDERTARGET = 0x1u;
constexpr DWORD D3DUSAGE_DEPTHSTENCIL = 0x2u;
constexpr DWORD D3DUSAGE_WRITEONLY = 0x8u;
constexpr DWORD D3DUSAGE_SOFTWAREPROCESSING = 0x10u;
constexpr DWORD D3DUSAGE_DONOTCLIP = 0x20u;
constexpr DWORD D3DUSAGE_POINTS = 0x40u;
constexpr DWORD D3DUSAGE_DYNAMIC = 0x200u;

constexpr DWORD D3DLOCK_READONLY = 0x10u;
constexpr DWORD D3DLOCK_NOSYSLOCK = 0x800u;
// The caller promises not to touch data that earlier draws may still use, so the lock needn't wait
// for them.
constexpr DWORD D3DLOCK_NOOVERWRITE = 0x1000u;
// The old contents are given up. Dynamic buffers are filled by appending with NOOVERWRITE and
// discarding when full: with room for 1000 vertices and batches of 300, write at 0, 300 and 600,
// then discard and start again at 0.
constexpr DWORD D3DLOCK_DISCARD = 0x2000u;

// Without this flag Direct3D 8 may switch the x87 unit to single precision, which changes the
// results of the caller's double arithmetic.
constexpr DWORD D3DCREATE_FPU_PRESERVE = 0x2u;
constexpr DWORD D3DCREATE_MULTITHREADED = 0x4u;
constexpr DWORD D3DCREATE_PUREDEVICE = 0x10u;
// Device creation in Direct3D 8 takes exactly one of the software, hardware and mixed flags; a
// pure device goes with the hardware one.
constexpr DWORD D3DCREATE_SOFTWARE_VERTEXPROCESSING = 0x20u;
constexpr DWORD D3DCREATE_HARDWARE_VERTEXPROCESSING = 0x40u;
constexpr DWORD D3DCREATE_MIXED_VERTEXPROCESSING = 0x80u;

constexpr UINT D3DPRESENT_INTERVAL_DEFAULT = 0x0u;
constexpr UINT D3DPRESENT_INTERVAL_IMMEDIATE = 0x80000000u;
constexpr DWORD D3DCURSOR_IMMEDIATE_UPDATE = 0x1u;

// Flexible vertex format bits.
constexpr DWORD D3DFVF_POSITION_MASK = 0x00Eu;
constexpr DWORD D3DFVF_XYZ = 0x002u;
// Not an independent bit: blended position types also sit under the position mask, and Direct3D
// 8's 0x006 has both this bit and XYZ's. Compare the masked value for equality instead of testing
// the bit.
constexpr DWORD D3DFVF_XYZRHW = 0x004u;
constexpr DWORD D3DFVF_NORMAL = 0x010u;
constexpr DWORD D3DFVF_PSIZE = 0x020u;
constexpr DWORD D3DFVF_DIFFUSE = 0x040u;
constexpr DWORD D3DFVF_SPECULAR = 0x080u;
// A count and not a set of flags: (0x252 & 0xF00) >> 8 is 2. Combining TEX1 with TEX2 would
// therefore mean three sets.
constexpr DWORD D3DFVF_TEXCOUNT_MASK = 0xF00u;
constexpr DWORD D3DFVF_TEXCOUNT_SHIFT = 8;
constexpr DWORD D3DFVF_TEX0 = 0x000u;
constexpr DWORD D3DFVF_TEX1 = 0x100u;
constexpr DWORD D3DFVF_TEX2 = 0x200u;

// Vertex shader declarations (stream layouts without shader code).
constexpr DWORD D3DVSDT_FLOAT1 = 0;
constexpr DWORD D3DVSDT_FLOAT2 = 1;
constexpr DWORD D3DVSDT_FLOAT3 = 2;
constexpr DWORD D3DVSDT_FLOAT4 = 3;
constexpr DWORD D3DVSDT_D3DCOLOR = 4;
constexpr DWORD D3DVSDE_POSITION = 0;
constexpr DWORD D3DVSDE_NORMAL = 3;
constexpr DWORD D3DVSDE_PSIZE = 4;
constexpr DWORD D3DVSDE_DIFFUSE = 5;
constexpr DWORD D3DVSDE_SPECULAR = 6;
constexpr DWORD D3DVSDE_TEXCOORD0 = 7;
constexpr DWORD D3DVSDE_TEXCOORD1 = 8;
// The second position and normal serve tweening, which blends them with the first pair by
// D3DRS_TWEENFACTOR.
constexpr DWORD D3DVSDE_POSITION2 = 15;
constexpr DWORD D3DVSDE_NORMAL2 = 16;
// The top three bits of a token give its kind. The registers that follow are read from this
// stream, one after another with no gaps, until the next stream token.
constexpr DWORD D3DVSD_STREAM(DWORD stream) { return 0x20000000u | stream; }
// The type sits from bit 16 and the register in the low bits: diffuse as a packed colour, (5, 4),
// gives 0x40040005. Neither argument is masked, so an oversized one would spill into the other
// fields.
constexpr DWORD D3DVSD_REG(DWORD reg, DWORD type) { return 0x40000000u | (type << 16) | reg; }
// Ends the declaration array. A declaration has no length beside it, so a reader without this
// token would run past the end.
constexpr DWORD D3DVSD_END() { return 0xFFFFFFFFu; }

// Capability bits the game reads.
constexpr DWORD D3DCAPS2_CANRENDERWINDOWED = 0x00080000u;
constexpr DWORD D3DDEVCAPS_HWTRANSFORMANDLIGHT = 0x00010000u;
constexpr DWORD D3DDEVCAPS_PUREDEVICE = 0x00100000u;
constexpr DWORD D3DPRASTERCAPS_DITHER = 0x00000001u;
constexpr DWORD D3DPRASTERCAPS_ZTEST = 0x00000010u;
constexpr DWORD D3DPRASTERCAPS_FOGVERTEX = 0x00000080u;
constexpr DWORD D3DPRASTERCAPS_FOGTABLE = 0x00000100u;
constexpr DWORD D3DPRASTERCAPS_MIPMAPLODBIAS = 0x00002000u;
constexpr DWORD D3DPRASTERCAPS_FOGRANGE = 0x00010000u;
constexpr DWORD D3DPRASTERCAPS_ANISOTROPY = 0x00020000u;
constexpr DWORD D3DPRASTERCAPS_WFOG = 0x00100000u;
// The filter bits form one group each: minifying from bit 8, between mip levels from bit 16,
// magnifying from bit 24.
constexpr DWORD D3DPTFILTERCAPS_MINFPOINT = 0x00000100u;
constexpr DWORD D3DPTFILTERCAPS_MINFLINEAR = 0x00000200u;
constexpr DWORD D3DPTFILTERCAPS_MINFANISOTROPIC = 0x00000400u;
constexpr DWORD D3DPTFILTERCAPS_MIPFPOINT = 0x00010000u;
constexpr DWORD D3DPTFILTERCAPS_MIPFLINEAR = 0x00020000u;
constexpr DWORD D3DPTFILTERCAPS_MAGFPOINT = 0x01000000u;
constexpr DWORD D3DPTFILTERCAPS_MAGFLINEAR = 0x02000000u;
constexpr DWORD D3DPTFILTERCAPS_MAGFANISOTROPIC = 0x04000000u;

// ---- Records ------------------------------------------------------------------------
struct D3DVIEWPORT8 {
  DWORD X, Y, Width, Height;
  float MinZ, MaxZ;
};

struct D3DMATERIAL8 {
  D3DCOLORVALUE Diffuse, Ambient, Specular, Emissive;
  float Power;
};

struct D3DLIGHT8 {
  D3DLIGHTTYPE Type;
  D3DCOLORVALUE Diffuse, Specular, Ambient;
  D3DVECTOR Position, Direction;
  // Range cuts the light off. Within it, brightness is divided by Attenuation0 + Attenuation1 * d
  // + Attenuation2 * d * d: with 1, 0 and 0.25 at distance 2 that is 2, so half remains. Theta and
  // Phi are a spotlight's inner and outer cone angles in radians.
  float Range, Falloff, Attenuation0, Attenuation1, Attenuation2, Theta, Phi;
};

struct D3DDISPLAYMODE {
  UINT Width, Height, RefreshRate;
  D3DFORMAT Format;
};

struct D3DPRESENT_PARAMETERS {
  // In Direct3D 8, zero sizes in windowed mode mean the window's client area.
  UINT BackBufferWidth, BackBufferHeight;
  D3DFORMAT BackBufferFormat;
  UINT BackBufferCount;
  D3DMULTISAMPLE_TYPE MultiSampleType;
  D3DSWAPEFFECT SwapEffect;
  HWND hDeviceWindow;
  BOOL Windowed;
  BOOL EnableAutoDepthStencil;
  // Used only when EnableAutoDepthStencil is set.
  D3DFORMAT AutoDepthStencilFormat;
  DWORD Flags;
  UINT FullScreen_RefreshRateInHz;
  UINT FullScreen_PresentationInterval;
};

struct D3DSURFACE_DESC {
  D3DFORMAT Format;
  D3DRESOURCETYPE Type;
  DWORD Usage;
  D3DPOOL Pool;
  UINT Size;
  D3DMULTISAMPLE_TYPE MultiSampleType;
  UINT Width, Height;
};

struct D3DVERTEXBUFFER_DESC {
  D3DFORMAT Format;
  D3DRESOURCETYPE Type;
  DWORD Usage;
  D3DPOOL Pool;
  UINT Size;
  DWORD FVF;
};

struct D3DINDEXBUFFER_DESC {
  D3DFORMAT Format;
  D3DRESOURCETYPE Type;
  DWORD Usage;
  D3DPOOL Pool;
  UINT Size;
};

struct D3DLOCKED_RECT {
  // Bytes from one row to the next, which may exceed the width in pixels times their size. With a
  // pitch of 1024 and 4-byte pixels, pixel (3, 2) is at 2 * 1024 + 3 * 4 = 2060.
  int Pitch;
  void* pBits;
};

// The capability record; the fields the game and its device list read, in their order.
struct D3DCAPS8 {
  D3DDEVTYPE DeviceType;
  UINT AdapterOrdinal;
  DWORD Caps, Caps2, Caps3, PresentationIntervals;
  DWORD CursorCaps, DevCaps, PrimitiveMiscCaps, RasterCaps, ZCmpCaps, SrcBlendCaps, DestBlendCaps, AlphaCmpCaps,
      ShadeCaps, TextureCaps, TextureFilterCaps, CubeTextureFilterCaps, VolumeTextureFilterCaps, TextureAddressCaps,
      VolumeTextureAddressCaps, LineCaps;
  DWORD MaxTextureWidth, MaxTextureHeight, MaxVolumeExtent, MaxTextureRepeat, MaxTextureAspectRatio, MaxAnisotropy;
  float MaxVertexW, GuardBandLeft, GuardBandTop, GuardBandRight, GuardBandBottom, ExtentsAdjust;
  DWORD StencilCaps, FVFCaps, TextureOpCaps, MaxTextureBlendStages, MaxSimultaneousTextures, VertexProcessingCaps,
      MaxActiveLights, MaxUserClipPlanes, MaxVertexBlendMatrices, MaxVertexBlendMatrixIndex;
  float MaxPointSize;
  DWORD MaxPrimitiveCount, MaxVertexIndex, MaxStreams, MaxStreamStride, VertexShaderVersion, MaxVertexShaderConst,
      PixelShaderVersion;
  float MaxPixelShaderValue;
};

// The adapter identifier record (the device identifier GUID kept as its 16 bytes).
constexpr DWORD MAX_DEVICE_IDENTIFIER_STRING = 512;
struct D3DADAPTER_IDENTIFIER8 {
  // The terminating zero counts towards the 512, so a text has at most 511 characters.
  char Driver[MAX_DEVICE_IDENTIFIER_STRING];
  char Description[MAX_DEVICE_IDENTIFIER_STRING];
  std::int64_t DriverVersion;
  DWORD VendorId, DeviceId, SubSysId, Revision;
  BYTE DeviceIdentifier[16];
  DWORD WHQLLevel;
};

// ---- Interfaces ---------------------------------------------------------------------
// Every object counts references: AddRef and Release return the count after the call, and
// the object is gone when Release returns 0.
class IDirect3DDevice8;

class IUnknownCounted {
 public:
  virtual DWORD AddRef() = 0;
  virtual DWORD Release() = 0;

 protected:
  // Protected, so callers can't delete an object through this interface and have to go through
  // Release.
  virtual ~IUnknownCounted() = default;
};

class IDirect3DResource8 : public IUnknownCounted {
 public:
  // By COM custom the getters that hand out an object add a reference, which the caller must
  // release.
  virtual HRESULT GetDevice(IDirect3DDevice8** device) = 0;
  virtual DWORD SetPriority(DWORD priority) = 0;
  virtual DWORD GetPriority() = 0;
  virtual void PreLoad() = 0;
  virtual D3DRESOURCETYPE GetType() = 0;
};

class IDirect3DSurface8 : public IUnknownCounted {
 public:
  // Declared again because a surface doesn't derive from IDirect3DResource8 and has no priority or
  // preload calls.
  virtual HRESULT GetDevice(IDirect3DDevice8** device) = 0;
  virtual HRESULT GetDesc(D3DSURFACE_DESC* desc) = 0;
  // A null rect means the whole surface. The pointer handed back is good only until UnlockRect.
  virtual HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) = 0;
  virtual HRESULT UnlockRect() = 0;
};

class IDirect3DBaseTexture8 : public IDirect3DResource8 {
 public:
  virtual DWORD SetLOD(DWORD lod) = 0;
  virtual DWORD GetLOD() = 0;
  virtual DWORD GetLevelCount() = 0;
};

class IDirect3DTexture8 : public IDirect3DBaseTexture8 {
 public:
  virtual HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) = 0;
  virtual HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface8** surface) = 0;
  virtual HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) = 0;
  virtual HRESULT UnlockRect(UINT level) = 0;
  virtual HRESULT AddDirtyRect(const RECT* rect) = 0;
};

class IDirect3DVertexBuffer8 : public IDirect3DResource8 {
 public:
  // In Direct3D 8, offset and size both 0 lock the whole buffer.
  virtual HRESULT Lock(UINT offset, UINT size, BYTE** data, DWORD flags) = 0;
  virtual HRESULT Unlock() = 0;
  virtual HRESULT GetDesc(D3DVERTEXBUFFER_DESC* desc) = 0;
};

class IDirect3DIndexBuffer8 : public IDirect3DResource8 {
 public:
  virtual HRESULT Lock(UINT offset, UINT size, BYTE** data, DWORD flags) = 0;
  virtual HRESULT Unlock() = 0;
  virtual HRESULT GetDesc(D3DINDEXBUFFER_DESC* desc) = 0;
};

class IDirect3DDevice8 : public IUnknownCounted {
 public:
  virtual HRESULT TestCooperativeLevel() = 0;
  virtual UINT GetAvailableTextureMem() = 0;
  virtual HRESULT ResourceManagerDiscardBytes(DWORD bytes) = 0;
  virtual HRESULT GetDeviceCaps(D3DCAPS8* caps) = 0;
  virtual HRESULT GetDisplayMode(D3DDISPLAYMODE* mode) = 0;
  virtual HRESULT SetCursorProperties(UINT hotSpotX, UINT hotSpotY, IDirect3DSurface8* image) = 0;
  virtual void SetCursorPosition(int x, int y, DWORD flags) = 0;
  virtual BOOL ShowCursor(BOOL show) = 0;
  // Direct3D 8 refuses this while default-pool resources are still held, and render states return
  // to their defaults, so the caller has to set them again.
  virtual HRESULT Reset(D3DPRESENT_PARAMETERS* params) = 0;
  virtual HRESULT Present(const RECT* source, const RECT* dest, HWND destWindow, const void* dirty) = 0;
  virtual HRESULT GetBackBuffer(UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface8** surface) = 0;

  // Zero levels ask for the full mip chain down to 1x1: nine levels for 256x64.
  virtual HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                IDirect3DTexture8** texture) = 0;
  virtual HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                     IDirect3DVertexBuffer8** buffer) = 0;
  virtual HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                    IDirect3DIndexBuffer8** buffer) = 0;
  virtual HRESULT CreateImageSurface(UINT width, UINT height, D3DFORMAT format, IDirect3DSurface8** surface) = 0;

  virtual HRESULT BeginScene() = 0;
  virtual HRESULT EndScene() = 0;
  // A count of 0 with null rects clears the whole viewport. The colour, z and stencil values
  // matter only if their flag is set.
  virtual HRESULT Clear(DWORD count, const RECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil) = 0;

  virtual HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) = 0;
  virtual HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) = 0;
  virtual HRESULT SetViewport(const D3DVIEWPORT8* viewport) = 0;
  virtual HRESULT GetViewport(D3DVIEWPORT8* viewport) = 0;
  virtual HRESULT SetMaterial(const D3DMATERIAL8* material) = 0;
  virtual HRESULT GetMaterial(D3DMATERIAL8* material) = 0;
  // Only stores the light's values; it has no effect on drawing until LightEnable turns the index
  // on.
  virtual HRESULT SetLight(DWORD index, const D3DLIGHT8* light) = 0;
  virtual HRESULT GetLight(DWORD index, D3DLIGHT8* light) = 0;
  virtual HRESULT LightEnable(DWORD index, BOOL enable) = 0;
  virtual HRESULT GetLightEnable(DWORD index, BOOL* enable) = 0;
  virtual HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) = 0;
  virtual HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) = 0;

  virtual HRESULT BeginStateBlock() = 0;
  // Closes the recording opened by BeginStateBlock and yields the token that the other block calls
  // take; the caller frees it with DeleteStateBlock.
  virtual HRESULT EndStateBlock(DWORD* token) = 0;
  virtual HRESULT ApplyStateBlock(DWORD token) = 0;
  virtual HRESULT CaptureStateBlock(DWORD token) = 0;
  virtual HRESULT DeleteStateBlock(DWORD token) = 0;
  virtual HRESULT CreateStateBlock(D3DSTATEBLOCKTYPE type, DWORD* token) = 0;

  virtual HRESULT GetTexture(DWORD stage, IDirect3DBaseTexture8** texture) = 0;
  virtual HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture8* texture) = 0;
  virtual HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) = 0;
  virtual HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) = 0;
  virtual HRESULT ValidateDevice(DWORD* passes) = 0;

  virtual HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) = 0;
  // Indices are offset by the base vertex given to SetIndices, and minIndex is counted before that
  // offset. With base 100 and indices 4 to 9, minIndex is 4, numVertices is 6, and vertices 104 to
  // 109 are read.
  virtual HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, UINT minIndex, UINT numVertices, UINT startIndex,
                                       UINT primitiveCount) = 0;
  virtual HRESULT ProcessVertices(UINT srcStartIndex, UINT destIndex, UINT vertexCount, IDirect3DVertexBuffer8* dest,
                                  DWORD flags) = 0;

  virtual HRESULT CreateVertexShader(const DWORD* declaration, const DWORD* function, DWORD* handle, DWORD usage) = 0;
  // Takes either a flexible vertex format code or a handle from CreateVertexShader.
  virtual HRESULT SetVertexShader(DWORD handle) = 0;
  virtual HRESULT GetVertexShader(DWORD* handle) = 0;
  virtual HRESULT DeleteVertexShader(DWORD handle) = 0;
  virtual HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer8* buffer, UINT stride) = 0;
  virtual HRESULT GetStreamSource(UINT stream, IDirect3DVertexBuffer8** buffer, UINT* stride) = 0;
  virtual HRESULT SetIndices(IDirect3DIndexBuffer8* indices, UINT baseVertexIndex) = 0;
  virtual HRESULT GetIndices(IDirect3DIndexBuffer8** indices, UINT* baseVertexIndex) = 0;
};

class IDirect3D8 : public IUnknownCounted {
 public:
  virtual UINT GetAdapterCount() = 0;
  virtual HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) = 0;
  virtual HRESULT CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT displayFormat, D3DFORMAT backBufferFormat,
                                  BOOL windowed) = 0;
  virtual HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS8* caps) = 0;
  virtual HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviorFlags,
                               D3DPRESENT_PARAMETERS* params, IDirect3DDevice8** device) = 0;
  // Answered by the installed adapter source (adapters.cpp).
  virtual HRESULT GetAdapterIdentifier(UINT adapter, DWORD flags, D3DADAPTER_IDENTIFIER8* identifier);
  virtual UINT GetAdapterModeCount(UINT adapter);
  // Mode numbers run from 0 to GetAdapterModeCount - 1.
  virtual HRESULT EnumAdapterModes(UINT adapter, UINT mode, D3DDISPLAYMODE* out);
  virtual HRESULT CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, DWORD usage,
                                    D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat);
  // Answers only whether the two formats work together; whether the depth format exists on the
  // adapter is a question for CheckDeviceFormat, asked first.
  virtual HRESULT CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat,
                                         D3DFORMAT renderTargetFormat, D3DFORMAT depthStencilFormat);
  virtual HRESULT CheckDeviceMultiSampleType(UINT adapter, D3DDEVTYPE type, D3DFORMAT surfaceFormat, BOOL windowed,
                                             D3DMULTISAMPLE_TYPE samples);
};

// Creates the Direct3D object of the installed graphics backend; null for another version.
IDirect3D8* Direct3DCreate8(UINT sdkVersion);

// Bytes a vertex of a flexible vertex format takes.
UINT FvfVertexSize(DWORD fvf);
