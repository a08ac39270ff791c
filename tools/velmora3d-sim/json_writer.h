// JSON output of the subcommands: numbers printed so that a float read back is the same
// float (nine significant digits), and null for a value that is not a finite number.
#pragma once

#include <string>

std::string JsonNumber(double value);
std::string JsonArray(const float* values, int count);
