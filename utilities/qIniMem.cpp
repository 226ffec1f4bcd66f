// INI reader over an in-memory document (wide text). Keys are matched as
// written, without trimming; a search runs on past its section's end and
// stops at the first empty line.
#include "qIniMem.h"

#include <string.h>

#include "mbconv.h"
#include "mytextW.h"

// Converts the given bytes into one owned wide document and answers each lookup by scanning its
// lines from m_start. Both setup() and set_section() place m_start through select(), so a section
// may be named before or after the text is loaded.
qIniMem::qIniMem()
	: m_doc(nullptr), m_len(0), m_start(nullptr)
{
}

qIniMem::~qIniMem()
{
	delete[] m_doc;
}

int qIniMem::setup(const char *text, int size)
{
	delete[] m_doc;
	m_doc = nullptr;
	m_len = 0;
	m_start = nullptr;
	if (!text || size <= 0)
		return 0;
	int n = 0;
	m_doc = mb_to_wide(text, static_cast<size_t>(size), n);
	if (!m_doc)
		return 0;
	m_len = n;
	// The section name outlives the old document, so it is looked up again in the new one.
	return select(m_section);
}

int qIniMem::set_section(const char *name)
{
	qIni::set_section(name);
	return select(m_section);
}

int qIniMem::select(const char *name)
{
	if (!m_doc)
		return 0;
	// With no section name, searches begin at the top of the document.
	if (!name || !*name) {
		m_start = m_doc;
		return 1;
	}
	int wn = 0;
	wchar_t *wname = mb_to_wide(name, strlen(name), wn);
	if (!wname)
		return 0;
	mytextW text(m_doc, m_len);
	wchar_t *line;
	int len;
	int found = 0;
	while (text.getline(line, len)) {
		// The header must fill the whole line: for "net", wn is 3 and only the five characters
		// "[net]" match.
		if (len == wn + 2 && line[0] == L'[' && line[len - 1] == L']' &&
		    wmemcmp(line + 1, wname, static_cast<size_t>(wn)) == 0) {
			m_start = m_doc + text.position();
			found = 1;
			break;
		}
	}
	delete[] wname;
	return found;
}

// Returns the value's length in wide characters, not the bytes stored, and 0 when nothing matches.
// The default is ignored, so callers apply their own.
int qIniMem::get_string(char *dst, int size, const char *key, const char *)
{
	if (!key || !m_start)
		return 0;
	int wn = 0;
	wchar_t *wkey = mb_to_wide(key, strlen(key), wn);
	if (!wkey)
		return 0;
	const int offset = static_cast<int>(m_start - m_doc);
	mytextW text(const_cast<wchar_t *>(m_start), m_len - offset);
	wchar_t *line;
	int len;
	int answer = 0;
	while (text.getline(line, len)) {
		if (len == 0)
			break;
		// At least one character must follow the '=': a line "key=" is passed over and the search
		// goes on.
		if (len > wn + 1 && wmemcmp(line, wkey, static_cast<size_t>(wn)) == 0 && line[wn] == L'=') {
			const wchar_t *value = line + wn + 1;
			const int vlen = len - wn - 1;
			if (dst && size > 0) {
				// One byte is held back for the terminator written next.
				size_t bytes = wide_to_mb(value, static_cast<size_t>(vlen), dst, static_cast<size_t>(size - 1));
				dst[bytes] = 0;
			}
			answer = vlen;
			break;
		}
	}
	delete[] wkey;
	return answer;
}

// Packs the names as zero-terminated strings with one more zero at the end: "a=1" and "bc=2" give
// a, 0, b, c, 0, 0 and the result 6. With size 5, "bc" is left out and the result is 3.
int qIniMem::get_entries(char *dst, int size)
{
	if (!dst || size <= 0 || !m_start)
		return 0;
	const int offset = static_cast<int>(m_start - m_doc);
	mytextW text(const_cast<wchar_t *>(m_start), m_len - offset);
	wchar_t *line;
	int len;
	int used = 0;
	while (text.getline(line, len)) {
		if (len == 0)
			break;
		const wchar_t *eq = wmemchr(line, L'=', static_cast<size_t>(len));
		if (!eq)
			continue;
		const size_t n = static_cast<size_t>(eq - line);
		// A first conversion without a destination only measures the name, so a name is stored
		// whole or not at all.
		const size_t bytes = wide_to_mb(line, n, nullptr, 0);
		// The name and its zero byte, leaving room for the closing zero.
		if (used + static_cast<int>(bytes) + 2 > size)
			continue;
		wide_to_mb(line, n, dst + used, bytes);
		used += static_cast<int>(bytes);
		dst[used++] = 0;
	}
	if (used < size)
		dst[used++] = 0;
	return used;
}
