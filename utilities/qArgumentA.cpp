// '|'-separated argument lists. Parsing runs twice over a text: once to size
// the items, once to write them, with the same quote rules.
#include "qArgumentA.h"

#include <stdlib.h>
#include <string.h>
#include <strings.h>

namespace {

// Splits text into items. With out null only counts items and bytes
// (terminators included); otherwise writes the items one after another into
// out and their starts into table.
void split(const char *text, int &items, size_t &bytes, char *out, char **table)
{
	items = 0;
	bytes = 0;
	const char *p = text;
	while (*p) {
		// Runs of separators are skipped, so "a||b" gives two items and no empty one.
		while (*p == '|')
			p++;
		if (!*p)
			break;
		char quote = 0;
		char *start = out ? out + bytes : nullptr;
		while (*p) {
			const char c = *p;
			if (c == '\'' || c == '"') {
				// Inside a section the other kind of quote is ordinary.
				if (quote && quote != c) {
					if (out)
						out[bytes] = c;
					bytes++;
					p++;
					continue;
				}
				// Tested before opening and closing, so a doubled quote never changes the quote
				// state. The text a="x""y" becomes a=x"y.
				if (p[1] == c) {
					// A doubled quote is one quote character, inside or outside.
					if (out)
						out[bytes] = c;
					bytes++;
					p += 2;
					continue;
				}
				if (!quote) {
					quote = c;
					p++;
					continue;
				}
				if (quote == c) {
					quote = 0;
					p++;
					continue;
				}
			} else if (c == '|' && !quote) {
				break;
			}
			if (out)
				out[bytes] = c;
			bytes++;
			p++;
		}
		if (out) {
			out[bytes] = 0;
			table[items] = start;
		}
		// Counts the terminator. The text a=1|b='x|y' gives two items, "a=1" and "b=x|y", and 4 +
		// 6 = 10 bytes.
		bytes++;
		items++;
	}
}

// Item begins with name (any case) followed by '=' or its end.
const char *match(const char *item, const char *name, size_t n)
{
	if (strncasecmp(item, name, n) != 0)
		return nullptr;
	// Equal first n characters prove that the item is at least n long, so item[n] can be read. An
	// item without '=' yields a pointer to its terminator: an empty value, distinct from the null
	// of an absent name.
	if (item[n] == '=')
		return item + n + 1;
	if (item[n] == 0)
		return item + n;
	return nullptr;
}

} // namespace

qArgumentA::qArgumentA()
	: m_store(nullptr), m_storesize(0), m_table(nullptr), m_count(0)
{
}

qArgumentA::qArgumentA(const qArgumentA &o)
	: qArgumentA()
{
	if (o.m_count == 0)
		return;
	// m_storesize can still include items that remove dropped, so this is an upper bound; the loop
	// below packs only the items still in the table.
	m_store = static_cast<char *>(malloc(static_cast<size_t>(o.m_storesize) + 1));
	m_table = static_cast<char **>(malloc(sizeof(char *) * (static_cast<size_t>(o.m_count) + 1)));
	if (!m_store || !m_table) {
		free(m_store);
		free(m_table);
		m_store = nullptr;
		m_table = nullptr;
		return;
	}
	size_t used = 0;
	for (int i = 0; i < o.m_count; i++) {
		const size_t l = strlen(o.m_table[i]) + 1;
		memcpy(m_store + used, o.m_table[i], l);
		m_table[i] = m_store + used;
		used += l;
	}
	m_store[used] = 0;
	m_table[o.m_count] = nullptr;
	m_storesize = static_cast<int>(used);
	m_count = o.m_count;
}

qArgumentA::~qArgumentA()
{
	free(m_table);
	free(m_store);
}

// Builds a new store and table, then swaps them in, so a failed allocation leaves the old list
// intact. Pointers handed out by get or get_wholearg end with the old store. Since get(name) takes
// the first match, items put in front override existing ones of the same name and appended ones do
// not.
int qArgumentA::merge(const char *text, int before)
{
	if (!text)
		return 0;
	int items = 0;
	size_t bytes = 0;
	split(text, items, bytes, nullptr, nullptr);
	if (items == 0)
		return 1;
	// Keeps the total within the int that m_storesize is.
	if (bytes > static_cast<size_t>(0x3FFFFFFF) - static_cast<size_t>(m_storesize))
		return 0;

	const size_t oldbytes = static_cast<size_t>(m_storesize);
	char *store = static_cast<char *>(malloc(oldbytes + bytes + 1));
	char **table = static_cast<char **>(malloc(sizeof(char *) * (static_cast<size_t>(m_count) + items + 1)));
	if (!store || !table) {
		free(store);
		free(table);
		return 0;
	}

	// Old items keep their bytes; new ones go before or after them.
	size_t used = 0;
	char **slot = table;
	auto copy_old = [&]() {
		for (int i = 0; i < m_count; i++) {
			const size_t l = strlen(m_table[i]) + 1;
			memcpy(store + used, m_table[i], l);
			*slot++ = store + used;
			used += l;
		}
	};
	auto write_new = [&]() {
		int n = 0;
		size_t b = 0;
		// The second pass must see the same text as the sizing pass, as store and table were
		// allocated from its counts.
		split(text, n, b, store + used, slot);
		slot += n;
		used += b;
	};
	if (before) {
		write_new();
		copy_old();
	} else {
		copy_old();
		write_new();
	}
	store[used] = 0;
	*slot = nullptr;

	// Freed only now, because copy_old reads the old items and text itself may point into them.
	free(m_table);
	free(m_store);
	m_table = table;
	m_store = store;
	m_storesize = static_cast<int>(used);
	m_count += items;
	return 1;
}

int qArgumentA::add_source(const char *text)
{
	return merge(text, 0);
}

int qArgumentA::insert_source(const char *text)
{
	return merge(text, 1);
}

int qArgumentA::add_source(int argc, char **argv)
{
	if (!argv)
		return 0;
	// Each argument is itself split at '|' and may add several items.
	for (int i = 0; i < argc; i++)
		add_source(argv[i]);
	return 1;
}

int qArgumentA::remove(const char *name)
{
	if (!name)
		return 0;
	const size_t n = strlen(name);
	for (int i = 0; i < m_count; i++) {
		// Only the first item of the form name=value goes; a bare name is not matched here, unlike
		// in get.
		if (strncasecmp(m_table[i], name, n) == 0 && m_table[i][n] == '=') {
			// m_count - i pointers include the closing null. The item's bytes stay in the store
			// until the next merge leaves them behind.
			memmove(m_table + i, m_table + i + 1, sizeof(char *) * static_cast<size_t>(m_count - i));
			m_count--;
			return 1;
		}
	}
	return 0;
}

const char *qArgumentA::get(const char *name) const
{
	if (!name)
		return nullptr;
	const size_t n = strlen(name);
	for (int i = 0; i < m_count; i++) {
		const char *v = match(m_table[i], name, n);
		if (v)
			return v;
	}
	return nullptr;
}

const char *qArgumentA::get(int index) const
{
	if (index < 0 || index >= m_count)
		return nullptr;
	// Splits at the first '=', so "a=b=c" gives "b=c"; an item without one gives null, where
	// get(name) gives an empty string.
	const char *eq = strchr(m_table[index], '=');
	return eq ? eq + 1 : nullptr;
}

const char *qArgumentA::get_wholearg(int index) const
{
	if (index < 0 || index >= m_count)
		return nullptr;
	return m_table[index];
}

int qArgumentA::is_argname(int index, const char *name) const
{
	if (!name || index < 0 || index >= m_count)
		return 0;
	return match(m_table[index], name, strlen(name)) ? 1 : 0;
}

// Length of what strcpy_with_quote writes, without a terminator: a"b takes 2 + 1 + 2 + 1 = 6. Both
// must keep the same doubling rule.
int strlen_with_quote(const char *text)
{
	if (!text)
		return 2;
	int n = 2;
	for (const char *p = text; *p; p++)
		n += *p == '"' ? 2 : 1;
	return n;
}

// Leaves out just past the closing quote and writes no terminator, so pieces can be chained and
// the caller ends the string.
void strcpy_with_quote(char *&out, const char *text)
{
	*out++ = '"';
	for (const char *p = text; p && *p; p++) {
		if (*p == '"')
			*out++ = '"';
		*out++ = *p;
	}
	*out++ = '"';
}

void strcpy_without_quote(char *&out, const char *text)
{
	for (const char *p = text; p && *p; p++)
		*out++ = *p;
}
