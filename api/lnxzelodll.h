/*
 * A module adapter over a library opened with the dynamic loader; deleting
 * the adapter closes the library.
 */
#pragma once

#include <string>

#include "zelodll.h"

class lnxzelodll : public zelodll
{
public:
	lnxzelodll();
	~lnxzelodll() override;

	/* The library handle and the file name part of its path. */
	void set_library(void *lib, const char *path);
	void *library() const { return m_lib; }
	const char *module_filename() const { return m_filename.c_str(); }

	/* Answers a string id the adapter knows better than the module; 0 lets the module answer. */
	int get_dllspecified_string(int strid, char *buffer, int size) const;

protected:
	void *m_lib;
	std::string m_filename;
	char m_moduleversion[64];
};
