// Thin stdio file wrapper under the logs.
#pragma once

#include <stdio.h>

class qFile
{
public:
	qFile();
	~qFile();

	qFile(const qFile &) = delete;
	qFile &operator=(const qFile &) = delete;

	int is_valid() const;
	int open_tranc(const char *path);
	int open_append(const char *path);
	int seek_end();
	int write(const void *data, int bytes);
	int close();

private:
	FILE *m_fp;
};
