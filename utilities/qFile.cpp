// stdio file under the logs.
#include "qFile.h"

qFile::qFile()
	: m_fp(nullptr)
{
}

qFile::~qFile()
{
	close();
}

int qFile::is_valid() const
{
	return m_fp ? 1 : 0;
}

int qFile::open_tranc(const char *path)
{
	close();
	if (!path)
		return 0;
	m_fp = fopen(path, "wb");
	return m_fp ? 1 : 0;
}

int qFile::open_append(const char *path)
{
	close();
	if (!path)
		return 0;
	m_fp = fopen(path, "ab");
	return m_fp ? 1 : 0;
}

int qFile::seek_end()
{
	if (!m_fp)
		return 0;
	return fseek(m_fp, 0, SEEK_END) == 0 ? 1 : 0;
}

int qFile::write(const void *data, int bytes)
{
	if (!m_fp || !data || bytes <= 0)
		return 0;
	// Each block reaches the file at once: a log must survive a crash.
	const int ok = fwrite(data, static_cast<size_t>(bytes), 1, m_fp) == 1 ? 1 : 0;
	fflush(m_fp);
	return ok;
}

int qFile::close()
{
	if (!m_fp)
		return 0;
	int r = fclose(m_fp);
	m_fp = nullptr;
	return r;
}
