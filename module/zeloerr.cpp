// Turns an error code into its message text (binary search over the table).
#include "zeloerr.h"

#include "zeloerr_table.h"

namespace {

const char undescribable[] = "Undescribable!";

int table_rows()
{
	static const int rows = [] {
		int n = 0;
		while (zeloerr_texts[n].text)
			n++;
		return n;
	}();
	return rows;
}

} // namespace

const char *zeloerr2text(ZELOERR code)
{
	const uint32_t key = static_cast<uint32_t>(code);
	// Option collisions carry an index in their low bits: no text of their own.
	if (key >= 0xA401C000u && key <= 0xA401FFFFu)
		return undescribable;

	int lo = 0;
	int hi = table_rows() - 1;
	while (lo <= hi) {
		const int mid = lo + (hi - lo) / 2;
		const uint32_t c = static_cast<uint32_t>(zeloerr_texts[mid].code);
		if (c == key)
			return zeloerr_texts[mid].text;
		if (c < key)
			lo = mid + 1;
		else
			hi = mid - 1;
	}
	return undescribable;
}
