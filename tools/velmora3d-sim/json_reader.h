// A small JSON reader for the subcommands that take JSON on standard input: objects,
// arrays, numbers, strings, true, false and null. Malformed text throws UsageError
// naming the offset.
#pragma once

#include <string>
#include <vector>

struct JsonValue {
  enum class Kind { Null, Boolean, Number, String, Array, Object };
  Kind kind = Kind::Null;
  double number = 0;  // also 1 or 0 for a boolean
  std::string text;
  std::vector<JsonValue> items;  // an array's elements, or an object's member values
  std::vector<std::string> keys;  // an object's member names, one per item

  // The member `key` of an object, or null when absent.
  const JsonValue* Find(const char* key) const;
};

JsonValue ParseJson(const std::string& text);
