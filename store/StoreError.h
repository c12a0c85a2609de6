#pragma once
// A store that cannot be opened, read or written: the text says which store and why.
#include <stdexcept>

class EStoreError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
