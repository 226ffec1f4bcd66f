// Installation directory of a library and the read-only registry over the
// section files of its configuration directory. Every path, key and value
// copy is bounded by the buffer it goes into; what does not fit is refused.
// A section file is configuration, not trusted input: it is read only when it
// is a regular file of sane size, and whole, so that no line can be split
// into a second one.
#include "qRegistry.h"

#include <dirent.h>
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <string>

#include "misctext.h"

namespace {

// Base path, section file and enumerated directory. Installations may lie
// deep: any path the system accepts fits; longer ones are refused.
const size_t PATHMAX = PATH_MAX;

bool is_space(char c)
{
	return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// dst = a + b (+ c), refused when it does not fit in size.
bool join(char *dst, size_t size, const char *a, const char *b, const char *c = "")
{
	const size_t la = strlen(a), lb = strlen(b), lc = strlen(c);
	if (la + lb + lc >= size)
		return false;
	memcpy(dst, a, la);
	memcpy(dst + la, b, lb);
	memcpy(dst + la + lb, c, lc);
	dst[la + lb + lc] = 0;
	return true;
}

// A directory ends in "/": adds "etc/" unless the text holds "etc/" already.
bool config_dir(char *dst, size_t size, const char *dir, bool test_etc)
{
	if (test_etc && strstr(dir, "etc/"))
		return join(dst, size, dir, "");
	return join(dst, size, dir, "etc/");
}

// The system's library cache: where the front library is installed. The
// cache listing is filtered here rather than by a "grep" found through the
// caller's PATH, so the environment cannot choose the program that answers.
bool from_library_cache(char *dst, size_t size)
{
	FILE *p = popen("/sbin/ldconfig -p 2>/dev/null", "r");
	if (!p)
		return false;
	char line[1024];
	bool got = false;
	char *whole = nullptr;
	size_t cap = 0;
	// Read to the end so that the listing is not cut short.
	while (getline(&whole, &cap, p) >= 0) {
		if (got || !strstr(whole, "libzeloapi.so"))
			continue;
		// The first matching line, at most 1023 characters of it.
		snprintf(line, sizeof(line), "%s", whole);
		got = true;
	}
	::free(whole);
	pclose(p);
	if (!got)
		return false;
	char *arrow = strstr(line, "=> ");
	if (!arrow)
		return false;
	char *path = arrow + 3;
	path[strcspn(path, "\r\n")] = 0;
	char resolved[PATH_MAX];
	if (!realpath(path, resolved))
		return false;
	char *cut = strstr(resolved, "libzeloapi.so");
	if (!cut)
		return false;
	*cut = 0;
	return config_dir(dst, size, resolved, false);
}

} // namespace

int _get_libdir(const void *address, char *dst, int size)
{
	if (!dst || size <= 0)
		return 0;
	dst[0] = 0;
	Dl_info info;
	if (!address || dladdr(address, &info) == 0 || !info.dli_fname || !*info.dli_fname)
		return 0;
	const char *loaded = info.dli_fname;
	const char *slash = strrchr(loaded, '/');
	const char *name = slash ? slash + 1 : loaded;

	char target[512];
	ssize_t n = readlink(loaded, target, sizeof(target) - 1);
	target[n > 0 ? n : 0] = 0;

	char dir[PATH_MAX];
	const char *hit = *name ? strstr(target, name) : nullptr;
	if (hit) {
		const size_t prefix = static_cast<size_t>(hit - target);
		if (prefix > 0) {
			target[prefix] = 0;
			if (target[0] == '/') {
				if (!join(dir, sizeof(dir), target, ""))
					return 0;
			} else {
				// A relative link target is relative to the link's own folder.
				const size_t ld = slash ? static_cast<size_t>(slash - loaded) + 1 : 0;
				if (ld + prefix >= sizeof(dir))
					return 0;
				memcpy(dir, loaded, ld);
				memcpy(dir + ld, target, prefix + 1);
			}
		} else {
			const char *api = strstr(loaded, "/api/");
			// Without an "/api/" folder the link's own folder is the directory.
			const size_t len = api ? static_cast<size_t>(api - loaded) + 5
					       : slash ? static_cast<size_t>(slash - loaded) + 1 : 0;
			if (len == 0 || len >= sizeof(dir))
				return 0;
			memcpy(dir, loaded, len);
			dir[len] = 0;
		}
		return config_dir(dst, static_cast<size_t>(size), dir, true) ? 1 : 0;
	}

	if (from_library_cache(dst, static_cast<size_t>(size)))
		return 1;
	dst[0] = 0;

	// Not in the cache either: a library file inside an installation tree
	// still finds the tree's configuration folder.
	const char *api = strstr(loaded, "/api/");
	if (!api)
		return 0;
	const size_t len = static_cast<size_t>(api - loaded) + 5;
	if (len >= sizeof(dir))
		return 0;
	memcpy(dir, loaded, len);
	dir[len] = 0;
	return config_dir(dst, static_cast<size_t>(size), dir, false) ? 1 : 0;
}

char *get_filepath(char *dst, int size, const char *name)
{
	if (!dst || size <= 0)
		return nullptr;
	char dir[PATH_MAX];
	if (!_get_libdir(reinterpret_cast<const void *>(&get_filepath), dir, sizeof(dir)) ||
	    !join(dst, static_cast<size_t>(size), dir, name ? name : "")) {
		dst[0] = 0;
		return nullptr;
	}
	return dst;
}

struct qRegistry::state
{
	char base[PATHMAX];
	char dir[PATHMAX];
	// The section file this object last refused: said once, not per key.
	char refused[PATHMAX];
};

namespace {

// Section file path: base + section, ".conf" appended unless present.
bool section_path(const char *base, const char *section, char *out)
{
	if (!*base)
		return false;  // no registry directory could be found
	if (!join(out, PATHMAX, base, section ? section : ""))
		return false;
	if (strstr(out, ".conf"))
		return true;
	const size_t l = strlen(out);
	if (l + 5 >= PATHMAX)
		return false;
	memcpy(out + l, ".conf", 6);
	return true;
}

void set_base(char *base, const char *path)
{
	base[0] = 0;
	if (path && strlen(path) < PATHMAX)
		strcpy(base, path);
}

// Largest section file read: far above any installation's settings, small
// enough that a wrong file cannot stall the caller.
const off_t SECTION_MAXBYTES = 1 << 20;

std::atomic<void (*)(const char *)> g_notice{ nullptr };

// The zero byte counts as white space, so no word carries one into a caller.
bool is_blank(char c)
{
	return c == 0 || is_space(c);
}

// First two words of the line [p, end): pointers into it and lengths.
void words(const char *p, const char *end, const char *&w1, size_t &l1, const char *&w2, size_t &l2)
{
	while (p < end && is_blank(*p))
		p++;
	w1 = p;
	while (p < end && !is_blank(*p))
		p++;
	l1 = static_cast<size_t>(p - w1);
	while (p < end && is_blank(*p))
		p++;
	w2 = p;
	while (p < end && !is_blank(*p))
		p++;
	l2 = static_cast<size_t>(p - w2);
}

// The value word of the first line whose first word is key: 1 with the
// value (possibly empty: that line decides all the same), 0 when no line
// starts with key. Lines are taken whole, whatever their length.
int find_entry(const std::string &text, const char *key, const char *&value, size_t &len)
{
	const size_t klen = strlen(key);
	const char *p = text.data();
	const char *const end = p + text.size();
	while (p < end) {
		const char *eol = static_cast<const char *>(memchr(p, '\n', static_cast<size_t>(end - p)));
		if (!eol)
			eol = end;
		const char *w1, *w2;
		size_t l1, l2;
		words(p, eol, w1, l1, w2, l2);
		if (l1 == klen && l1 > 0 && memcmp(w1, key, klen) == 0) {
			value = w2;
			len = l2;
			return 1;
		}
		p = eol + 1;
	}
	return 0;
}

int deliver(const char *value, size_t len, char *dst, int size)
{
	if (len > static_cast<size_t>(INT_MAX))
		len = INT_MAX;
	if (!dst)
		return static_cast<int>(len);
	if (size <= 0)
		return 0;
	if (len < static_cast<size_t>(size)) {
		memcpy(dst, value, len);
		dst[len] = 0;
		return static_cast<int>(len);
	}
	memcpy(dst, value, static_cast<size_t>(size) - 1);
	dst[size - 1] = 0;
	return size;
}

bool is_directory(const char *path)
{
	struct stat st;
	return lstat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

// Copies the entry name when it is no directory and fits.
bool take_entry(const char *dir, const char *entry, char *name, int size)
{
	char full[PATH_MAX];
	if (!join(full, sizeof(full), dir, "/", entry))
		return false;
	struct stat st;
	if (lstat(full, &st) != 0 || S_ISDIR(st.st_mode))
		return false;
	const size_t l = strlen(entry);
	if (!name || size <= 0 || l >= static_cast<size_t>(size))
		return false;
	memcpy(name, entry, l + 1);
	return true;
}

// Opens a section file for reading: a descriptor, or -1. A missing file is
// an ordinary answer; a path that is no regular file (a FIFO that would block
// the open or the read, a link to a device that never ends) or a file beyond
// the bound is refused, and why is said once per object.
int open_section(qRegistry::state &st, const char *path, off_t &bytes)
{
	// Non-blocking, so that opening a FIFO without a writer returns at once.
	const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
	if (fd < 0)
		return -1;
	struct stat info;
	const char *why = nullptr;
	if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
		why = "not a regular file";
	else if (info.st_size > SECTION_MAXBYTES)
		why = "larger than 1 MiB";
	if (!why) {
		bytes = info.st_size;
		return fd;
	}
	::close(fd);
	void (*notice)(const char *) = g_notice.load();
	if (notice && strcmp(st.refused, path) != 0) {
		std::string text = std::string("registry: section file ") + path + " not read: " + why;
		notice(text.c_str());
	}
	if (strlen(path) < sizeof(st.refused))
		strcpy(st.refused, path);
	return -1;
}

// The whole section file into text; false when it cannot be read or is
// refused. A file that grows past the bound while it is read is refused too.
bool read_section(qRegistry::state &st, const char *path, std::string &text)
{
	off_t bytes = 0;
	const int fd = open_section(st, path, bytes);
	if (fd < 0)
		return false;
	text.clear();
	text.reserve(static_cast<size_t>(bytes));
	char chunk[4096];
	bool ok = true;
	for (;;) {
		const ssize_t n = ::read(fd, chunk, sizeof(chunk));
		if (n < 0 && errno == EINTR)
			continue;
		if (n <= 0) {
			ok = n == 0;
			break;
		}
		if (text.size() + static_cast<size_t>(n) > static_cast<size_t>(SECTION_MAXBYTES)) {
			ok = false;
			break;
		}
		text.append(chunk, static_cast<size_t>(n));
	}
	::close(fd);
	return ok;
}

} // namespace

qRegistry::qRegistry(int f)
	: flag(f ? 1 : 0), m_state(new state())
{
	char path[PATHMAX];
	if (get_filepath(path, sizeof(path), "modules/"))
		set_base(m_state->base, path);
}

qRegistry::qRegistry(const char *path, int f)
	: flag(f ? 1 : 0), m_state(new state())
{
	set_base(m_state->base, path);
}

qRegistry::~qRegistry()
{
	delete m_state;
}

void qRegistry::set_notice(void (*notice)(const char *text))
{
	g_notice.store(notice);
}

int qRegistry::set_path(const char *path)
{
	// No section file stays open between calls: nothing to close here.
	set_base(m_state->base, path);
	// A path longer than the registry's bound is refused: no base path then.
	return path && strlen(path) < PATHMAX ? 1 : 0;
}

const char *qRegistry::get_path()
{
	return m_state->base;
}

void qRegistry::set_3264_simultaneously(int)
{
}

int qRegistry::getString(const char *section, const char *key, char *dst, int size, const char *def)
{
	char path[PATHMAX];
	std::string text;
	if (key && section_path(m_state->base, section, path) && read_section(*m_state, path, text)) {
		const char *value;
		size_t len;
		// The first line with the key decides, also when it holds no value.
		if (find_entry(text, key, value, len) && len > 0)
			return deliver(value, len, dst, size);
	}
	if (!def)
		return 0;
	return deliver(def, strlen(def), dst, size);
}

int qRegistry::getStringLength(int &, const char *, const char *)
{
	return 1;
}

int qRegistry::writeString(const char *, const char *, const char *)
{
	return 1;
}

int qRegistry::getBinary(const char *, const char *, void *, int)
{
	return -1;
}

int qRegistry::writeBinary(const char *, const char *, void *, int)
{
	return 1;
}

int qRegistry::getLong(const char *section, const char *key, int def)
{
	char path[PATHMAX];
	std::string text;
	if (!key || !section_path(m_state->base, section, path) || !read_section(*m_state, path, text))
		return def;
	// Keys stand at a line's start, as for getString: a key word later in a
	// line (a comment that mentions it) is no entry.
	const char *value;
	size_t len;
	if (!find_entry(text, key, value, len) || len == 0)
		return def;
	// A decimal number with an optional sign; anything else (no digit after
	// the sign) gives the default. Clamped to int.
	const std::string word(value, len);
	const char *p = word.c_str();
	bool negative = false;
	if (*p == '+' || *p == '-')
		negative = *p++ == '-';
	int v;
	return read_decimal_clamped(p, negative, v) ? v : def;
}

int qRegistry::writeLong(const char *, const char *, int)
{
	return 1;
}

int qRegistry::removeEntry(const char *, const char *)
{
	return 0;
}

int qRegistry::removeSection(const char *)
{
	return 0;
}

int qRegistry::is_exist_section(const char *section)
{
	char path[PATHMAX];
	if (!section_path(m_state->base, section, path))
		return 0;
	off_t bytes = 0;
	const int fd = open_section(*m_state, path, bytes);
	if (fd < 0)
		return 0;
	::close(fd);
	return 1;
}

int qRegistry::get_entry_bytesize(const char *, const char *)
{
	return 0;
}

int qRegistry::findfirst(const char *subdirectory, char *name, int size, int)
{
	char dir[PATHMAX];
	if (!*m_state->base || !join(dir, sizeof(dir), m_state->base, "/", subdirectory ? subdirectory : ""))
		return 0;
	if (!is_directory(dir))
		return 0;
	DIR *d = opendir(dir);
	if (!d)
		return 0;
	int found = 0;
	while (struct dirent *e = readdir(d)) {
		if (take_entry(dir, e->d_name, name, size)) {
			found = 1;
			break;
		}
	}
	closedir(d);
	if (found)
		strcpy(m_state->dir, dir);
	return found;
}

int qRegistry::findnext(char *name, int size)
{
	if (!name || size <= 0 || !*m_state->dir || !is_directory(m_state->dir))
		return 0;
	if (strnlen(name, static_cast<size_t>(size)) >= static_cast<size_t>(size))
		return 0;  // the previous name is not terminated within its buffer
	DIR *d = opendir(m_state->dir);
	if (!d)
		return 0;
	int found = 0;
	bool met = false;
	while (struct dirent *e = readdir(d)) {
		if (!met) {
			met = strcmp(e->d_name, name) == 0;
			continue;
		}
		if (take_entry(m_state->dir, e->d_name, name, size)) {
			found = 1;
			break;
		}
	}
	closedir(d);
	return found;
}

void qRegistry::findclose()
{
}
