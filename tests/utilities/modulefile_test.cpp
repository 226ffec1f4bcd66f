// Library files checked before the dynamic loader maps them: what is no
// regular file, or an ELF object cut short, is refused without blocking or
// touching a page past the file's end.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <elf.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "modulefile.h"

namespace {

namespace fs = std::filesystem;

std::string bytes_of(const std::string &path)
{
	std::ifstream in(path, std::ios::binary);
	return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_file(const std::string &path, const std::string &bytes)
{
	std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The offset just past the end of the last loadable segment's file bytes.
uint64_t loaded_end(const std::string &elf)
{
	ElfW(Ehdr) h;
	memcpy(&h, elf.data(), sizeof(h));
	uint64_t end = 0;
	for (int i = 0; i < h.e_phnum; i++) {
		ElfW(Phdr) p;
		memcpy(&p, elf.data() + h.e_phoff + (size_t)i * sizeof(p), sizeof(p));
		if (p.p_type == PT_LOAD)
			end = std::max<uint64_t>(end, p.p_offset + p.p_filesz);
	}
	return end;
}

class ModuleFile : public testing::Test
{
protected:
	void SetUp() override
	{
		char pattern[] = "/tmp/modulefile.XXXXXX";
		ASSERT_NE(mkdtemp(pattern), nullptr);
		dir = pattern;
		good = bytes_of(UTILPROBE_PATH);
		ASSERT_GT(good.size(), sizeof(ElfW(Ehdr)));
	}
	void TearDown() override { fs::remove_all(dir); }
	std::string path(const char *name) const { return dir + "/" + name; }

	std::string dir;
	std::string good;
};

TEST_F(ModuleFile, OnlyWholeElfObjectsInRegularFilesAreLoadable)
{
	// A header whose program header table lies past the file's end.
	std::string farheaders = good.substr(0, 4096);
	ElfW(Ehdr) h;
	memcpy(&h, farheaders.data(), sizeof(h));
	h.e_phoff = 1u << 20;
	memcpy(&farheaders[0], &h, sizeof(h));
	std::string notelf = good;
	notelf[1] = 'X';

	const uint64_t end = loaded_end(good);
	ASSERT_GT(end, 1u);
	const struct {
		const char *name;
		std::string bytes;
		bool loadable;
	} files[] = {
		{ "whole.so", good, true },
		{ "segments-cut.so", good.substr(0, end - 1), false },
		{ "first-64k.so", good.substr(0, std::min<size_t>(good.size() - 1, 65536)), false },
		{ "header-only.so", good.substr(0, sizeof(ElfW(Ehdr))), false },
		{ "far-headers.so", farheaders, false },
		{ "not-elf.so", notelf, false },
		{ "text.so", "INPUT(libc.so.6)\n", false },
		{ "empty.so", "", false },
	};
	for (const auto &f : files) {
		SCOPED_TRACE(f.name);
		write_file(path(f.name), f.bytes);
		EXPECT_EQ(modulefile_loadable(path(f.name).c_str()), f.loadable);
		void *lib = modulefile_dlopen(path(f.name).c_str(), RTLD_NOW | RTLD_LOCAL);
		EXPECT_EQ(lib != nullptr, f.loadable);
		if (lib)
			dlclose(lib);
	}
	// A link to a whole library is the library; a folder, a FIFO (whose
	// open would wait for a writer for ever) or nothing at all is not.
	fs::create_symlink(path("whole.so"), path("link.so"));
	fs::create_directory(path("folder.so"));
	ASSERT_EQ(mkfifo(path("fifo.so").c_str(), 0600), 0);
	EXPECT_TRUE(modulefile_loadable(path("link.so").c_str()));
	for (const char *name : { "folder.so", "fifo.so", "missing.so" }) {
		SCOPED_TRACE(name);
		EXPECT_FALSE(modulefile_loadable(path(name).c_str()));
		EXPECT_EQ(modulefile_dlopen(path(name).c_str(), RTLD_NOW | RTLD_LOCAL), nullptr);
	}
	EXPECT_FALSE(modulefile_loadable(nullptr));
	EXPECT_FALSE(modulefile_loadable(""));
}

// A bare name is looked up in the folders the loader searches; a name with
// a folder is taken as it is.
TEST_F(ModuleFile, BareNamesAreFoundWhereTheLoaderLooks)
{
	const std::string libc = modulefile_resolve("libc.so.6");
	ASSERT_FALSE(libc.empty());
	EXPECT_EQ(fs::path(libc).filename(), "libc.so.6");
	EXPECT_TRUE(modulefile_loadable(libc.c_str()));
	EXPECT_EQ(modulefile_resolve("libno-such-library-here.so.9"), "");
	EXPECT_EQ(modulefile_resolve("./x/libz.so"), "./x/libz.so");
	// Unknown bare names still reach the loader, which answers for them.
	EXPECT_EQ(modulefile_dlopen("libno-such-library-here.so.9", RTLD_NOW), nullptr);
}

} // namespace
