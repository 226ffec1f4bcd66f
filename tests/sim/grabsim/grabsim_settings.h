// Settings of one simulated grabber in libgrabsim.so's registry section:
// "grabber<n>.<key>" first, then "<key>"; text values with %XX escapes.
#pragma once

#include <stdio.h>
#include <stdlib.h>

#include <string>

#include "qRegistry.h"

namespace grabsimsettings {

// Turns "a%20b" into "a b". A '%' not followed by two hex digits stays as ordinary text, so "100%"
// and "%zz" come back unchanged.
inline std::string unescape(const char *s)
{
	std::string out;
	for (const char *p = s; *p; p++) {
		if (p[0] == '%' && p[1] && p[2]) {
			char hex[3] = { p[1], p[2], 0 };
			char *end = nullptr;
			long v = strtol(hex, &end, 16);
			// Both characters must parse. With "%4g" strtol stops after one digit, so the '%' is
			// copied literally and the loop goes on with the '4'.
			if (end == hex + 2) {
				out.push_back((char)v);
				p += 2;
				continue;
			}
		}
		out.push_back(*p);
	}
	return out;
}

class settings
{
public:
	settings(qRegistry *reg, int index) : m_reg(reg), m_index(index) {}

	int get_long(const char *key, int def)
	{
		if (!m_reg)
			return def;
		char own[160];
		snprintf(own, sizeof(own), "grabber%d.%s", m_index, key);
		char buf[256];
		// An own value counts as soon as its text is non-empty. It is read as decimal, so text
		// without digits gives 0, not `def`; the shared key and `def` matter only when the own key
		// yields nothing.
		if (m_reg->getString(nullptr, own, buf, sizeof(buf)) > 0)
			return (int)strtol(buf, nullptr, 10);
		return m_reg->getLong(nullptr, key, def);
	}

	std::string get_text(const char *key, const char *def = "")
	{
		if (!m_reg)
			return def;
		char own[160];
		snprintf(own, sizeof(own), "grabber%d.%s", m_index, key);
		char buf[256];
		if (m_reg->getString(nullptr, own, buf, sizeof(buf)) > 0)
			return unescape(buf);
		if (m_reg->getString(nullptr, key, buf, sizeof(buf)) > 0)
			return unescape(buf);
		return def;
	}

private:
	qRegistry *m_reg;
	int m_index;
};

} // namespace grabsimsettings
