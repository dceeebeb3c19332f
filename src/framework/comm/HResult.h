#pragma once
#include <cstdint>

namespace zq {

// Results in the manner of COM: 0 success, 1 "no / cancelled / not found", negative on failure.
using HResult = int32_t;

inline constexpr HResult S_OK = 0;
inline constexpr HResult S_FALSE = 1;
inline constexpr HResult E_NOTIMPL = int32_t(0x80004001u);
inline constexpr HResult E_NOINTERFACE = int32_t(0x80004002u);
inline constexpr HResult E_POINTER = int32_t(0x80004003u);
inline constexpr HResult E_ABORT = int32_t(0x80004004u);
inline constexpr HResult E_FAIL = int32_t(0x80004005u);
inline constexpr HResult E_UNEXPECTED = int32_t(0x8000FFFFu);
inline constexpr HResult E_INVALIDARG = int32_t(0x80070057u);

constexpr bool Succeeded(HResult hr)
{
    return hr >= 0;
}
constexpr bool Failed(HResult hr)
{
    return hr < 0;
}

} // namespace zq
