/*
 * Result codes that the device objects produce themselves, under names of
 * their own so that they sit beside the public header's enumeration without
 * clashing with it.
 */
#pragma once

#include <stdint.h>

namespace deverr {

// Turns unsigned hexadecimal codes into signed 32-bit constants. Each value below has its top bit
// set and so comes out negative: 0x80000106 becomes -2147483386. A test for less than zero
// therefore catches them all, and a new error code should keep that bit. Being constexpr and
// distinct, they can serve as case labels in one switch.
constexpr int32_t code(uint32_t v) { return (int32_t)v; }

constexpr int32_t BUSY = code(0x80000101);
constexpr int32_t ABORT = code(0x80000102);
constexpr int32_t NOTREADY = code(0x80000103);
constexpr int32_t NOTSTABLE = code(0x80000104);
constexpr int32_t TIMEOUT = code(0x80000106);
constexpr int32_t NOTBUSY = code(0x80000107);
constexpr int32_t EXCLUDED = code(0x80000110);
constexpr int32_t NOMEMORY = code(0x80000203);
constexpr int32_t LOSTFRAME = code(0x80000301);
constexpr int32_t INVALIDIMAGE = code(0x80000321);
constexpr int32_t UNKNOWNMSGID = code(0x80000801);
constexpr int32_t UNKNOWNSTRID = code(0x80000802);
constexpr int32_t UNKNOWNPARAMID = code(0x80000803);
constexpr int32_t INVALIDHANDLE = code(0x80000807);
constexpr int32_t INVALIDPARAM = code(0x80000808);
constexpr int32_t INVALIDVALUE = code(0x80000821);
constexpr int32_t OUTOFRANGE = code(0x80000822);
constexpr int32_t INVALIDPROPERTYID = code(0x80000825);
constexpr int32_t NEWAPIREQUIRED = code(0x80000826);
constexpr int32_t INVALIDVIEW = code(0x8000082A);
constexpr int32_t WRONGPROPERTYVALUE = code(0x8000082E);
constexpr int32_t INVALIDFRAMEINDEX = code(0x80000833);
constexpr int32_t UNREACH = code(0x80000F01);
constexpr int32_t NOTIMPLEMENT = code(0x80000F02);
constexpr int32_t NOTSUPPORT = code(0x80000F03);
constexpr int32_t MISSINGFRAME_TROUBLE = code(0x80000F06);
constexpr int32_t NOCONNECTION = code(0x80000F07);
constexpr int32_t DELAYEDFRAME = code(0x80000F09);
// From here on the top byte is no longer 0x80, so a check on that byte alone would miss these
// codes; the sign still covers them.
constexpr int32_t FAILOPENCAMERA = code(0x82001001);
constexpr int32_t INVALIDMEMBER_3 = code(0x84000103);
constexpr int32_t INVALIDRECHANDLE = code(0x84001002);
constexpr int32_t NOIMAGE = code(0x84001804);
constexpr int32_t INVALIDWAITHANDLE = code(0x84002001);

} // namespace deverr
