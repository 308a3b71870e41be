// Any bytes given to the model reader: it must refuse or read them without touching
// memory outside its buffers.
#include <cstddef>
#include <cstdint>

#include "platform/d3dx/xfile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  XFileModel model;
  if (ParseXFile(data, size, model) == XFileStatus::Ok) {
    for (std::uint16_t index : model.indices)
      if (index >= model.vertices.size()) __builtin_trap();
    if (model.attributes.size() * 3 != model.indices.size()) __builtin_trap();
  }
  return 0;
}
