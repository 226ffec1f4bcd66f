/* Base sizes of the fixed records of a ZEPIX file and their rounding. */
#include "zelorec_sizeof.h"

namespace {

/* In the order of ZELOREC_SIZEOF's words. */
const int32_t basesizes[ZELOREC_SIZEOF::COUNT] = { 112, 144, 88, 104, 32, 16, 24, 56, 56, 32, 248, 32 };

} // namespace

ZELOREC_SIZEOF::ZELOREC_SIZEOF() : alignment(0)
{
	set_alignmentsize(0);
}

int32_t ZELOREC_SIZEOF::basesize(int word)
{
	return word >= 0 && word < COUNT ? basesizes[word] : 0;
}

int64_t ZELOREC_SIZEOF::round(int64_t s, int a)
{
	if (a <= 0 || s % a == 0)
		return s;
	return (int64_t)a * (s / a + 1);
}

int64_t ZELOREC_SIZEOF::round(int64_t s) const
{
	return round(s, alignment);
}

void ZELOREC_SIZEOF::set_alignmentsize(int n)
{
	alignment = n;
	for (int i = 0; i < COUNT; i++)
		sizes[i] = (int32_t)round(basesizes[i], n);
}

int32_t ZELOREC_SIZEOF::get(int word) const
{
	return word >= 0 && word < COUNT ? sizes[word] : 0;
}
