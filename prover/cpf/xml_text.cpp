// The XML builder of CPF documents (see xml_text.hpp).
#include "cpf/xml_text.hpp"

namespace Termination::Cpf {

// The tag is appended as given, with no escaping; only leaf text is escaped.
Xml& Xml::open(std::string_view tag) {
  text_ += '<';
  text_ += tag;
  text_ += '>';
  return *this;
}

Xml& Xml::close(std::string_view tag) {
  text_ += "</";
  text_ += tag;
  text_ += '>';
  return *this;
}

Xml& Xml::empty(std::string_view tag) {
  text_ += '<';
  text_ += tag;
  text_ += "/>";
  return *this;
}

// The text passes through escape, but the tag does not.
Xml& Xml::leaf(std::string_view tag, std::string_view text) {
  open(tag);
  text_ += escape(text);
  return close(tag);
}

// The number goes through std::to_string, so leaf("arity", 0) appends <arity>0</arity>.
Xml& Xml::leaf(std::string_view tag, long long number) {
  return leaf(tag, std::to_string(number));
}

// Nothing is checked or escaped here.
Xml& Xml::raw(std::string_view text) {
  text_ += text;
  return *this;
}

std::string escape(std::string_view text) {
  std::string out;
  // The reserve is only a lower bound, since every special character grows the output: "a<b" has 3
  // characters and becomes "a&lt;b" with 6.
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

}  // namespace Termination::Cpf
