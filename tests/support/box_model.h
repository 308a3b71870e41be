// A text ".x" box for model tests: corners (x0, y0, z0) to (x1, y1, z1), 8 vertices (vertex
// i at x of bit 0, z of bit 1, the top for bit 2) and 12 triangles with texture pairs;
// `lift` raises the top corners, giving another tween key of the same mesh.
#pragma once

#include <cstdio>
#include <string>

inline std::string BoxModel(float x0, float y0, float z0, float x1, float y1, float z1, float lift = 0.0f) {
  const float xs[2] = {x0, x1}, zs[2] = {z0, z1};
  std::string text = "xof 0302txt 0032\nMesh {\n 8;\n";
  char line[128];
  for (int i = 0; i < 8; ++i) {
    std::snprintf(line, sizeof line, " %g;%g;%g;%s\n", xs[i & 1], (i & 4) ? y1 + lift : y0, zs[(i >> 1) & 1],
                  i == 7 ? ";" : ",");
    text += line;
  }
  return text +
         " 12;\n 3;0,2,1;, 3;1,2,3;, 3;4,5,6;, 3;5,7,6;, 3;0,1,4;, 3;1,5,4;,\n"
         " 3;2,6,3;, 3;3,6,7;, 3;0,4,2;, 3;2,4,6;, 3;1,3,5;, 3;3,7,5;;\n"
         " MeshTextureCoords { 8; 0;0;, 1;0;, 0;1;, 1;1;, 0;0.5;, 1;0.5;, 0.5;1;, 0.5;0;; }\n}\n";
}
