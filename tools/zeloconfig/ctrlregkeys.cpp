// Reading the write-access keys from the installation's setting file, found
// beside the libzeloapi the tool is linked with (its real file's folder plus
// "etc/", as the library finds its own configuration).
#include "ctrlregkeys.h"

#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sstream>

#include "zeloapi4.h"

namespace {

const char SETTING_FILE[] = "zeloconfig.conf";
// Largest setting file read.
const size_t SETTING_LIMIT = 64 * 1024;
// Longest adjust-mode text taken (the commands are six characters).
const size_t TEXT_LIMIT = 32;

// Overwrites a text's bytes before it goes, so no key lingers in freed memory.
void wipe(std::string &s)
{
	volatile char *p = s.empty() ? nullptr : &s[0];
	for (size_t i = 0; i < s.size(); i++)
		p[i] = 0;
	s.clear();
}

bool is_text(const std::string &value)
{
	if (value.empty() || value.size() > TEXT_LIMIT)
		return false;
	for (unsigned char c : value) {
		if (c <= ' ' || c >= 0x7F)
			return false;
	}
	return true;
}

} // namespace

ctrlregkeys::ctrlregkeys() : m_hasunlock(false), m_unlock(0) {}

ctrlregkeys::~ctrlregkeys()
{
	clear();
}

ctrlregkeys::ctrlregkeys(const ctrlregkeys &other)
	: m_hasunlock(other.m_hasunlock), m_unlock(other.m_unlock), m_open(other.m_open),
	  m_openreply(other.m_openreply), m_enable(other.m_enable), m_close(other.m_close)
{
}

ctrlregkeys &ctrlregkeys::operator=(const ctrlregkeys &other)
{
	if (this != &other) {
		clear();
		m_hasunlock = other.m_hasunlock;
		m_unlock = other.m_unlock;
		m_open = other.m_open;
		m_openreply = other.m_openreply;
		m_enable = other.m_enable;
		m_close = other.m_close;
	}
	return *this;
}

void ctrlregkeys::clear()
{
	m_hasunlock = false;
	*(volatile uint32_t *)&m_unlock = 0;
	wipe(m_open);
	wipe(m_openreply);
	wipe(m_enable);
	wipe(m_close);
}

bool ctrlregkeys::has_adjust() const
{
	return !m_open.empty() && !m_openreply.empty() && !m_enable.empty() && !m_close.empty();
}

void ctrlregkeys::parse(const std::string &text)
{
	clear();
	std::istringstream in(text);
	std::string line;
	while (std::getline(in, line)) {
		const size_t hash = line.find('#');
		if (hash != std::string::npos)
			line.erase(hash);
		std::istringstream fields(line);
		std::string key, value, extra;
		if (!(fields >> key >> value) || (fields >> extra))
			continue;
		if (key == "unlock") {
			char *end = nullptr;
			errno = 0;
			const unsigned long long v = strtoull(value.c_str(), &end, 0);
			if (value[0] != '-' && end && *end == 0 && errno == 0 && v <= 0xFFFFFFFFull) {
				m_unlock = (uint32_t)v;
				m_hasunlock = true;
			}
		} else if (is_text(value)) {
			if (key == "adjust.open")
				m_open = value;
			else if (key == "adjust.openreply")
				m_openreply = value;
			else if (key == "adjust.enable")
				m_enable = value;
			else if (key == "adjust.close")
				m_close = value;
		}
		wipe(value);
	}
	wipe(line);
}

bool ctrlregkeys::load(const std::string &path)
{
	clear();
	// Only a regular file of a setting file's size is read: opened without
	// blocking, a FIFO or a device is refused at once instead of holding
	// the tool.
	const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
	if (fd < 0)
		return false;
	struct stat info;
	if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > (off_t)SETTING_LIMIT) {
		close(fd);
		return false;
	}
	std::string s;
	char chunk[1024];
	bool ok = true;
	for (;;) {
		const ssize_t n = read(fd, chunk, sizeof(chunk));
		if (n < 0 && errno == EINTR)
			continue;
		if (n <= 0 || s.size() + (size_t)n > SETTING_LIMIT) {
			ok = n == 0;
			break;
		}
		s.append(chunk, (size_t)n);
	}
	volatile char *left = chunk;
	for (size_t i = 0; i < sizeof(chunk); i++)
		left[i] = 0;
	close(fd);
	if (ok)
		parse(s);
	wipe(s);
	return ok;
}

std::string ctrlregkeys::installed_path()
{
	Dl_info info;
	memset(&info, 0, sizeof(info));
	if (dladdr(reinterpret_cast<void *>(&zeloapi_init), &info) == 0 || info.dli_fname == nullptr)
		return std::string();
	char real[PATH_MAX];
	if (realpath(info.dli_fname, real) == nullptr)
		return std::string();
	std::string folder = real;
	const size_t slash = folder.find_last_of('/');
	folder = slash == std::string::npos ? std::string("./") : folder.substr(0, slash + 1);
	return folder + "etc/" + SETTING_FILE;
}

const ctrlregkeys &ctrlregkeys::installed()
{
	static const ctrlregkeys keys = [] {
		ctrlregkeys k;
		const std::string path = installed_path();
		if (!path.empty())
			k.load(path);
		return k;
	}();
	return keys;
}
