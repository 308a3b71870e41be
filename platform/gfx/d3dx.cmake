# Sources of the maths, model-file and image services.
list(APPEND BM_GFX_D3DX_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/d3dx8math.cpp)
list(APPEND BM_GFX_D3DX_SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/xfile.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/xfile_lexer.cpp)
# Compressed model files are unpacked with zlib; PNG and JPEG textures go through
# libpng and libjpeg. Linked once the facet's library exists.
find_package(ZLIB REQUIRED)
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
cmake_language(DEFER CALL target_link_libraries bm_platform_gfx PUBLIC ZLIB::ZLIB PNG::PNG JPEG::JPEG bm_platform_files)
list(APPEND BM_GFX_D3DX_SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/image.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/image_bmp.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/image_png.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/image_jpeg.cpp)
list(APPEND BM_GFX_D3DX_SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/d3dx8mesh.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/d3dx8tex.cpp)
