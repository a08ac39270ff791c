/*
 * Formats numbers as JSON text; JsonArray sends each element through JsonNumber, so a NaN in an
 * array becomes null without breaking it.
 */
#include "tools/velmora3d-sim/json_writer.h"

#include <cmath>
#include <cstdio>

std::string JsonNumber(double value) {
  if (!std::isfinite(value)) return "null";
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", value);
  return text;
}

std::string JsonArray(const float* values, int count) {
  std::string out = "[";
  for (int i = 0; i < count; ++i) {
    if (i > 0) out += ", ";
    out += JsonNumber(values[i]);
  }
  return out + "]";
}
