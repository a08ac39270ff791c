// Command-line options of the subcommands: "--name value" pairs from a fixed list, plus
// positional arguments; values are checked strictly (the whole text a number, in range).
#pragma once

#include <initializer_list>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class SimOptions {
 public:
  // Throws UsageError on an option not in `names`, one given twice or one without a value.
  SimOptions(int argc, char** argv, std::initializer_list<const char*> names);

  const std::vector<std::string>& Positional() const { return positional; }
  bool Has(const char* name) const { return values.count(name) != 0; }
  // The required option `name` as given.
  const std::string& Text(const char* name) const { return Value(name); }
  // The required option `name` as an integer in [min, max].
  long long Integer(const char* name, long long min, long long max) const;
  // The required option `name` as a finite number.
  double Number(const char* name) const;

 private:
  const std::string& Value(const char* name) const;

  std::vector<std::string> positional;
  std::map<std::string, std::string> values;
};
