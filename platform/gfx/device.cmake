# Sources of the device and its two backends.
list(APPEND BM_GFX_DEVICE_SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/resources.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/device_core.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/vertex_pipeline.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/gfx_backend.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/recording_graphics.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/gl_graphics.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/gl_shaders.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/gfx_window.cpp)
list(APPEND BM_GFX_DEVICE_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/adapters.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/picture_presenter.cpp)
# Linked once the library exists (see the end of CMakeLists.txt).
set(BM_GFX_DEVICE_LINK PkgConfig::SDL2 OpenGL::GL bm_platform_window)
# Hand-written OpenGL drawing of the benchmark's frame, the yardstick of gfx_layer_bench.
set(BM_GFX_REFERENCE_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/gl_reference_frame.cpp)
