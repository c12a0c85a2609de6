#pragma once
// Text made safe for an HTML page, in an element or a quoted attribute: whatever a name holds
// (a machine's, a benchmark's) reads as that text and never as markup.
#include <string>

std::string HtmlEscaped(const std::string& Text);
