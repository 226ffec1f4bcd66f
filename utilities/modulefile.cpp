// Library files checked before the dynamic loader maps them.
#include "modulefile.h"

#include <dlfcn.h>
#include <elf.h>
#include <errno.h>
#include <fcntl.h>
#include <link.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace {

// Finds the file that a library name stands for, checks its ELF structure against its size, and
// only then calls dlopen. modulefile_dlopen drives this: modulefile_resolve turns the name into a
// path, and modulefile_loadable opens that path and has whole_elf read the headers through
// read_at. Each range taken from the file is compared with the file size before it is relied on.
bool read_at(int fd, void *to, size_t bytes, uint64_t at)
{
	auto *p = static_cast<char *>(to);
	while (bytes > 0) {
		const ssize_t n = pread(fd, p, bytes, (off_t)at);
		if (n < 0 && errno == EINTR)
			continue;
		// Zero means the file ended before all bytes came, which counts as failure; a short read
		// just continues the loop.
		if (n <= 0)
			return false;
		p += n;
		bytes -= (size_t)n;
		at += (uint64_t)n;
	}
	return true;
}

// [offset, offset + bytes) lies inside a file of `size` bytes.
bool inside(uint64_t offset, uint64_t bytes, uint64_t size)
{
	// Subtracting instead of adding keeps a huge offset from wrapping around 64 bits and appearing
	// to fit.
	return offset <= size && bytes <= size - offset;
}

bool whole_elf(int fd, uint64_t size)
{
	ElfW(Ehdr) header;
	if (!inside(0, sizeof(header), size) || !read_at(fd, &header, sizeof(header), 0))
		return false;
	// The class must match this build's pointer size. PN_XNUM says that the real number of program
	// headers is stored elsewhere, so such a file is refused rather than read with a wrong count.
	if (memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != (sizeof(void *) == 8 ? ELFCLASS64 : ELFCLASS32) ||
	    header.e_phentsize != sizeof(ElfW(Phdr)) || header.e_phnum == 0 || header.e_phnum == PN_XNUM)
		return false;
	const uint64_t table = (uint64_t)header.e_phnum * sizeof(ElfW(Phdr));
	if (!inside(header.e_phoff, table, size))
		return false;
	std::vector<ElfW(Phdr)> programs(header.e_phnum);
	if (!read_at(fd, programs.data(), table, header.e_phoff))
		return false;
	bool loads = false;
	for (const ElfW(Phdr) &p : programs) {
		if (p.p_type != PT_LOAD && p.p_type != PT_DYNAMIC)
			continue;
		// The size in the file counts, not the size in memory, which may be larger because the
		// loader fills the rest with zeros.
		if (!inside(p.p_offset, p.p_filesz, size))
			return false;
		loads = loads || p.p_type == PT_LOAD;
	}
	return loads;
}

} // namespace

bool modulefile_loadable(const char *path)
{
	if (!path || !*path)
		return false;
	// Non-blocking: a FIFO without a writer opens at once, and is refused.
	const int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
	if (fd < 0)
		return false;
	struct stat info;
	const bool ok = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0 &&
			whole_elf(fd, (uint64_t)info.st_size);
	close(fd);
	return ok;
}

std::string modulefile_resolve(const char *name)
{
	if (!name || !*name || strchr(name, '/'))
		return name ? name : "";
	Dl_info info;
	memset(&info, 0, sizeof(info));
	// This code is linked into the object that loads: its search path is
	// the one the loader follows.
	void *self = nullptr;
	// RTLD_NOLOAD only yields a handle to an object already in memory, but still takes a
	// reference, which the dlclose at the end gives back.
	if (dladdr(reinterpret_cast<const void *>(&modulefile_resolve), &info) != 0 && info.dli_fname && info.dli_fname[0])
		self = dlopen(info.dli_fname, RTLD_LAZY | RTLD_NOLOAD);
	if (!self)
		self = dlopen(nullptr, RTLD_LAZY);
	if (!self)
		return std::string();
	std::string found;
	Dl_serinfo sizes;
	if (dlinfo(self, RTLD_DI_SERINFOSIZE, &sizes) == 0 && sizes.dls_size >= sizeof(Dl_serinfo)) {
		std::vector<unsigned char> block(sizes.dls_size);
		auto *folders = reinterpret_cast<Dl_serinfo *>(block.data());
		// The second dlinfo call requires the size and count from the first one in the block it
		// fills.
		folders->dls_size = sizes.dls_size;
		folders->dls_cnt = sizes.dls_cnt;
		if (dlinfo(self, RTLD_DI_SERINFO, folders) == 0) {
			for (unsigned i = 0; i < folders->dls_cnt && found.empty(); i++) {
				const char *folder = folders->dls_serpath[i].dls_name;
				if (!folder || !*folder)
					continue;
				std::string path = folder;
				if (path.back() != '/')
					path += '/';
				path += name;
				struct stat st;
				// lstat also accepts a link whose target is absent; modulefile_loadable then fails
				// to open it and the load is refused.
				if (stat(path.c_str(), &st) == 0 || lstat(path.c_str(), &st) == 0)
					found = path;
			}
		}
	}
	dlclose(self);
	return found;
}

void *modulefile_dlopen(const char *name, int flags)
{
	// A null name must stop here, since dlopen would answer it with a handle to the main program.
	if (!name || !*name)
		return nullptr;
	const std::string file = modulefile_resolve(name);
	if (!file.empty() && !modulefile_loadable(file.c_str()))
		return nullptr;
	return dlopen(name, flags);
}
