#pragma once
// The error that ends the current event handler and shows in the error box with its text.
#include <stdexcept>

class EVelmoraError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
