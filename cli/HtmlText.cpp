/*
 * Replaces the five characters that HTML reads as markup or as the end of a quote with entities,
 * and copies every other byte unchanged.
 */
#include "HtmlText.h"

std::string HtmlEscaped(const std::string& Text) {
  std::string Out;
  Out.reserve(Text.size());
  for (const char C : Text) {
    switch (C) {
      case '&':
        Out += "&amp;";
        break;
      case '<':
        Out += "&lt;";
        break;
      case '>':
        Out += "&gt;";
        break;
      case '"':
        Out += "&quot;";
        break;
      case '\'':
        Out += "&#39;";
        break;
      default:
        Out += C;
    }
  }
  return Out;
}
