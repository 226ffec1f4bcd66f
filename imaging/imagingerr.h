/* Result codes that the image copy and processing classes answer. Kept
 * private to the imaging library so that it builds without the public API
 * header; the values are the kit's ZELOERR codes. */
#pragma once

#include <stdint.h>

namespace imgerr {

constexpr int32_t success = 1;
constexpr int32_t busy = (int32_t)0x80000101;
constexpr int32_t timeout = (int32_t)0x80000106;
constexpr int32_t nomemory = (int32_t)0x80000203;
constexpr int32_t invalidimage = (int32_t)0x80000321;
constexpr int32_t unknownparamid = (int32_t)0x80000803;
constexpr int32_t invalidparam = (int32_t)0x80000808;
constexpr int32_t outofrange = (int32_t)0x80000822;
constexpr int32_t invalidsubarray = (int32_t)0x8000082B;
constexpr int32_t unreach = (int32_t)0x80000F01;
constexpr int32_t notimplement = (int32_t)0x80000F02;
constexpr int32_t notsupport = (int32_t)0x80000F03;
constexpr int32_t delayedframe = (int32_t)0x80000F09;
constexpr int32_t qvt_signature = (int32_t)0x84003001;
constexpr int32_t qvt_version = (int32_t)0x84003002;
constexpr int32_t qvt_reserved = (int32_t)0x84003003;
constexpr int32_t qvt_notrailer = (int32_t)0x84001004;
constexpr int32_t qvt_length = (int32_t)0x84004004;
constexpr int32_t qvt_rowoverrun = (int32_t)0x84004005;

} // namespace imgerr
