#pragma once
// The decimal separator of the user's locale, for programs without the window's locale object.
// POSIX systems: LC_ALL, LC_NUMERIC or LANG as the C library reads them, without changing the
// program's own locale. Windows: the user's default locale.
namespace platform {

// '.' where the locale cannot be read or writes its separator with more than one byte.
char UserDecimalSeparator() noexcept;

}  // namespace platform
