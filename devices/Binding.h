#pragma once
// What the two device-library bindings share: the callbacks for the entry-point lists of ZarApi.h
// (a slot each, its name, its binding) and loading and releasing a library.
#include "ZarApi.h"
#include "platform/DynLib.h"

// One slot per entry point, null until bound.
#define ZAR_SLOT_CALLED(Name, Type) Type Name = nullptr;
#define ZAR_SLOT_GENERIC(Name) TZarGenericProc Name = nullptr;
// The entry point's name, for a table of names in binding order.
#define ZAR_NAME_CALLED(Name, Type) #Name,
#define ZAR_NAME_GENERIC(Name) #Name,
// Binds the slot Name of `Slots` from the library `Handle`; a name the library lacks leaves it null.
#define ZAR_BIND_CALLED(Name, Type) Slots.Name = reinterpret_cast<Type>(platform::GetProcAddress(Handle, #Name));
#define ZAR_BIND_GENERIC(Name) Slots.Name = reinterpret_cast<TZarGenericProc>(platform::GetProcAddress(Handle, #Name));

// Loads FileName into Handle unless a library is already there; once it loads, sets Loaded and
// calls BindAll(Handle). A library that does not load leaves Handle null and Loaded as it was.
template <class TBindAll>
void BindLibrary(platform::TLibHandle& Handle, bool& Loaded, const char* FileName, TBindAll&& BindAll) {
  if (Handle != nullptr) return;
  Handle = platform::LoadLibrary(FileName);
  if (Handle == nullptr) return;
  Loaded = true;
  BindAll(Handle);
}

// Clears every slot and Loaded, then frees the library.
template <class TSlots>
void ReleaseLibrary(platform::TLibHandle& Handle, bool& Loaded, TSlots& Slots) {
  Slots = TSlots{};
  Loaded = false;
  platform::FreeLibrary(Handle);
  Handle = nullptr;
}
