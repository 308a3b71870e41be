# Sources of the maths, model-file and image services.
list(APPEND BM_GFX_D3DX_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/d3dx8math.cpp)
