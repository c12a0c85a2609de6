#pragma once
// A measured library file in words, as tables, summaries and the window show it.
#include <string>

#include "platform/FileIdentity.h"

// "new/libzarusb.so (16384 bytes, modified 2026-12-17T22:01:02Z, SHA-256 3f0c...e1, file version 1.2.0.0)":
// the whole hash, so that it can be compared with a build's.
std::string LibraryFileText(const platform::TFileIdentity& File);
