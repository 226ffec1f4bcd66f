// Argument lists on any text, and the quoting builder reading back what it
// wrote for any value (except the forms the list reads as literal quotes).
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <string>

#include "qArgumentA.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	std::string text(reinterpret_cast<const char *>(data), size);
	text = text.c_str();  // up to the first zero byte

	qArgumentA a;
	a.add_source(text.c_str());
	a.insert_source(text.c_str());
	for (int i = 0; i < a.count() && i < 64; i++) {
		const char *whole = a.get_wholearg(i);
		std::string name(whole, strcspn(whole, "="));
		if (a.get(name.c_str()) == nullptr)
			abort();  // every item answers to its own name
		a.is_argname(i, name.c_str());
		a.get(i);
	}
	qArgumentA copy(a);
	if (copy.count() > 0) {
		std::string name(copy.get_wholearg(0), strcspn(copy.get_wholearg(0), "="));
		copy.remove(name.c_str());
	}

	// Round trip of a value through the quoting builder.
	const bool only_quotes = text.find_first_not_of('"') == std::string::npos;
	std::string built(16 + 2 * text.size(), '\0');
	char *out = &built[0];
	strcpy_without_quote(out, "v=");
	char *start = out;
	strcpy_with_quote(out, text.c_str());
	if (out - start != strlen_with_quote(text.c_str()))
		abort();
	built.resize(static_cast<size_t>(out - built.data()));
	qArgumentA b;
	b.add_source(built.c_str());
	const char *back = b.get("v");
	if (!only_quotes && (!back || text != back))
		abort();
	return 0;
}
