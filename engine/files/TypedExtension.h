#pragma once
// The one rule for a file name's typed extension, wherever a path the user gave names a family of
// files (an export's CSV and JSON, a chart's image).
#include <initializer_list>
#include <string>
#include <string_view>

// Path without the extension after its file name's last dot when that extension is one of
// Extensions (without the dot, ASCII letters in any case). Every other dot is part of the name
// ("run 1.5us" stays), and so is a leading one (".hidden" and ".csv" typed alone name files).
std::string WithoutTypedExtension(const std::string& Path, std::initializer_list<std::string_view> Extensions);
