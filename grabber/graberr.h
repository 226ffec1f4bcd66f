// Result codes of the grabber framework. Kept private to the framework so that
// it builds without the public API header; the values are the kit's ZELOERR
// codes and travel unchanged through grabber messages.
#pragma once

#include <stdint.h>

typedef int32_t _graberr;

namespace graberr {

constexpr int32_t success = 1;
constexpr int32_t busy = (int32_t)0x80000101;
constexpr int32_t notready = (int32_t)0x80000103;
constexpr int32_t timeout = (int32_t)0x80000106;
constexpr int32_t nomemory = (int32_t)0x80000203;
constexpr int32_t invalidhandle = (int32_t)0x80000807;
constexpr int32_t invalidparam = (int32_t)0x80000808;
constexpr int32_t invalidargument = (int32_t)0x80000821;
constexpr int32_t outofrange = (int32_t)0x80000822;
constexpr int32_t cannotwrite = (int32_t)0x80000823;
constexpr int32_t cannotread = (int32_t)0x80000824;
constexpr int32_t unreach = (int32_t)0x80000F01;
constexpr int32_t notimplement = (int32_t)0x80000F02;
constexpr int32_t notsupport = (int32_t)0x80000F03;
constexpr int32_t nomodule = (int32_t)0x80000F04;
constexpr int32_t noareaunit = (int32_t)0x80000F07;
constexpr int32_t delayedframe = (int32_t)0x80000F09;
constexpr int32_t badmessage = (int32_t)0x80000F81;
constexpr int32_t failwritecamera = (int32_t)0x83001003;

} // namespace graberr
