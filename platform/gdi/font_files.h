// Installed font files by face name, through fontconfig.
#pragma once

#include <string>

struct FontFile {
  std::string path;
  int index = 0;       // face within the file
  std::string family;  // the family that was found
};

// The file of the face, or false when it is not installed. fontconfig offers some family for
// any name; only the family asked for counts, or the metric-compatible Liberation family that
// stands in for a Windows core font ("Arial" is found as "Liberation Sans", "Arial Narrow" as
// "Liberation Sans Narrow"). An empty face name takes the default sans-serif face, whatever it
// is. Weight (100..900) and italic choose the style within the family.
bool FindFontFile(const std::string& face, int weight, bool italic, FontFile* file);
