// Token output for both X encodings. Text gets the separators and layout a
// person can read; binary packs runs of integers and floats into single
// INTEGER_LIST / FLOAT_LIST tokens, as D3DX does.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velmora::xwriter {

class Emitter {
 public:
  Emitter(bool binary, unsigned floatBits) : binary_(binary), double_(floatBits == 64) {}

  void Begin(const std::string& type, const std::string& name);
  void End();
  void Reference(const std::string& name);
  void Int(uint32_t v);
  void Float(float v);
  void String(const std::string& s);
  // Text-only separators and line breaks; ignored in binary.
  void Sep(char c);
  void Line();
  // Template declarations.
  void Template(const std::string& name, const char* guid, const std::vector<std::string>& members);

  std::vector<uint8_t> Finish();

 private:
  void Flush();
  void Token(uint16_t code);
  void U32(uint32_t v);
  void Name(const std::string& s);
  void Indent();
  void Text(const std::string& s);

  bool binary_;
  bool double_;
  std::vector<uint8_t> out_;
  int depth_ = 0;
  bool lineStart_ = true;
  // Pending binary list.
  enum class List { None, Ints, Floats } list_ = List::None;
  std::vector<uint32_t> ints_;
  std::vector<double> floats_;
};

}  // namespace velmora::xwriter
