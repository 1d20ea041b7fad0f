// A small builder for the XML text of CPF documents: elements are opened and closed by name, text
// is escaped, and nothing is indented (CeTA reads the document as a tree, and certificates of
// long loops would grow by their depth in spaces otherwise).
#pragma once

#include <string>
#include <string_view>

namespace Termination::Cpf {

class Xml {
 public:
  // Changes: appends <tag>.
  Xml& open(std::string_view tag);
  // Changes: appends </tag>.
  Xml& close(std::string_view tag);
  // Changes: appends <tag/>.
  Xml& empty(std::string_view tag);
  // Changes: appends <tag>text</tag>, the text escaped.
  Xml& leaf(std::string_view tag, std::string_view text);
  Xml& leaf(std::string_view tag, long long number);
  // Changes: appends text verbatim (it must be well-formed XML already).
  Xml& raw(std::string_view text);

  const std::string& text() const { return text_; }
  std::string take() { return std::move(text_); }

 private:
  std::string text_;
};

// Returns: text with &, <, >, " and ' written as entities.
std::string escape(std::string_view text);

}  // namespace Termination::Cpf
