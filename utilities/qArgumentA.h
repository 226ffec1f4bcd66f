// '|'-separated lists of name=value items with quoting, and the builders
// that write values in that quoting.
#pragma once

#include <stdint.h>

// Declares an argument list that keeps its text in one character store beside a table of char
// pointers and a count. It can be copied by construction only, since assignment is deleted.
class qArgumentA
{
public:
	qArgumentA();
	qArgumentA(const qArgumentA &o);
	~qArgumentA();
	qArgumentA &operator=(const qArgumentA &) = delete;

	int add_source(const char *text);
	int insert_source(const char *text);
	int add_source(int argc, char **argv);
	int remove(const char *name);

	const char *get(const char *name) const;
	const char *get(int index) const;
	const char *get_wholearg(int index) const;
	int is_argname(int index, const char *name) const;
	int count() const { return m_count; }

private:
	int merge(const char *text, int before);

	char *m_store;
	int m_storesize;
	char **m_table;
	int32_t m_count;
};

int strlen_with_quote(const char *text);
// The output pointer is taken by reference, so the call can move the caller's own pointer; keep
// the buffer's start separately.
void strcpy_with_quote(char *&out, const char *text);
void strcpy_without_quote(char *&out, const char *text);
