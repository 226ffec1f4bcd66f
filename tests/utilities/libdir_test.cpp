// How a library finds its configuration folder from its own file, checked
// with a small test library laid out as installations lay it out.
#include <gtest/gtest.h>

#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "apitree.h"

namespace fs = std::filesystem;

namespace {

// Loads copies of a small probe library from different folder layouts and checks which
// configuration folder the library works out from its own file. The LibDir fixture gives each test
// a fresh temporary root, place() copies the probe into it, and probe opens the file or a link to
// it and looks up the exported functions. These pointer types must match the exported signatures,
// because dlsym() returns an untyped address that nothing checks.
typedef int (*libdir_fn)(char *, int);
typedef const char *(*filepath_fn)(char *, int, const char *);
typedef int (*registry_fn)(const char *, const char *, char *, int, char *, int);

// Loads the probe through `path` and asks it for its configuration folder.
struct probe
{
	// If dlopen() fails, the function pointers stay null. The tests therefore assert on a pointer
	// before calling through it, and print dlerror() for the reason.
	explicit probe(const std::string &path)
	{
		handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
		if (handle) {
			libdir = reinterpret_cast<libdir_fn>(dlsym(handle, "probe_libdir"));
			filepath = reinterpret_cast<filepath_fn>(dlsym(handle, "probe_filepath"));
			registry = reinterpret_cast<registry_fn>(dlsym(handle, "probe_registry"));
		}
	}
	~probe()
	{
		if (handle)
			dlclose(handle);
	}
	std::string dir(int size = 256)
	{
		// The eight extra bytes are a guard: the library is told only size, so a changed byte at
		// that index means it wrote past the end.
		std::string buf(static_cast<size_t>(size) + 8, 'z');
		int ok = libdir(&buf[0], size);
		if (buf[static_cast<size_t>(size)] != 'z')
			return "<overflow>";
		return ok ? std::string(buf.c_str()) : "<none:" + std::string(buf.c_str()) + ">";
	}
	void *handle = nullptr;
	libdir_fn libdir = nullptr;
	filepath_fn filepath = nullptr;
	registry_fn registry = nullptr;
};

class LibDir : public ::testing::Test
{
protected:
	void SetUp() override
	{
		// mkdtemp() replaces the X characters in place, so the pattern must be a writable array.
		char pattern[] = "/tmp/zlib-XXXXXX";
		ASSERT_NE(mkdtemp(pattern), nullptr);
		root = pattern;
	}
	void TearDown() override { fs::remove_all(root); }

	// A copy of the probe as `dir/name` (each case its own file, so that the
	// loader does not hand back an earlier case's library).
	std::string place(const std::string &dir, const std::string &name)
	{
		fs::create_directories(dir);
		// copy_file() throws if the target exists, so a name can be placed only once in a folder.
		fs::copy_file(UTILPROBE_PATH, dir + "/" + name);
		return dir + "/" + name;
	}

	std::string root;
};

TEST_F(LibDir, LinkToBareNameUsesTheApiFolder)
{
	place(root + "/opt/x/api", "libprobe.so.1.0.0");
	fs::create_symlink("libprobe.so.1.0.0", root + "/opt/x/api/libprobe.so.1");
	probe p(root + "/opt/x/api/libprobe.so.1");
	ASSERT_NE(p.libdir, nullptr) << dlerror();
	EXPECT_EQ(p.dir(), root + "/opt/x/api/etc/");
}

TEST_F(LibDir, LinkTargetFolderIsTheDirectory)
{
	const std::string real = place(root + "/opt/x/lib", "libprobe.so.1.0.0");
	fs::create_directories(root + "/usr/lib");
	fs::create_symlink(real, root + "/usr/lib/libprobe.so.1");
	probe p(root + "/usr/lib/libprobe.so.1");
	ASSERT_NE(p.libdir, nullptr) << dlerror();
	// The folder comes from the target of the link, not from usr/lib where the link lies.
	EXPECT_EQ(p.dir(), root + "/opt/x/lib/etc/");
}

TEST_F(LibDir, RelativeLinkTargetIsTakenFromTheLinkFolder)
{
	place(root + "/real", "libprobe.so.1.0.0");
	fs::create_directories(root + "/links");
	fs::create_symlink("../real/libprobe.so.1.0.0", root + "/links/libprobe.so.1");
	probe p(root + "/links/libprobe.so.1");
	ASSERT_NE(p.libdir, nullptr) << dlerror();
	// The relative target is joined to the link's folder as text, so the ".." stays in the result.
	EXPECT_EQ(p.dir(), root + "/links/../real/etc/");
}

TEST_F(LibDir, FolderHoldingEtcIsUsedItself)
{
	const std::string real = place(root + "/etc/zelo/lib", "libprobe.so.1.0.0");
	fs::create_symlink(real, root + "/libprobe.so.1");
	probe p(root + "/libprobe.so.1");
	ASSERT_NE(p.libdir, nullptr) << dlerror();
	// The path already contains an etc folder, so no further etc/ is appended.
	EXPECT_EQ(p.dir(), root + "/etc/zelo/lib/");
}

TEST_F(LibDir, RealFileInsideAnApiFolder)
{
	const std::string real = place(root + "/inst/api", "libprobe.so.1.0.0");
	probe p(real);
	ASSERT_NE(p.libdir, nullptr) << dlerror();
	EXPECT_EQ(p.dir(), root + "/inst/api/etc/");
}

// The library cache is asked for the front library's folder; a "grep" that
// the calling program's PATH happens to find must not be the one answering.
TEST_F(LibDir, CacheLookupIgnoresProgramsOnThePath)
{
	const std::string real = place(root + "/plain", "libprobe.so.1.0.0");
	fs::create_directories(root + "/fake");
	std::ofstream(root + "/fake/libzeloapi.so.4") << "x";
	fs::create_directories(root + "/bin");
	std::ofstream(root + "/bin/grep") << "#!/bin/sh\necho 'libzeloapi.so.4 (libc6,x86-64) => " << root
					    << "/fake/libzeloapi.so.4'\n";
	fs::permissions(root + "/bin/grep", fs::perms::owner_all);
	const char *oldpath = getenv("PATH");
	// Copied into a string, because setenv() may invalidate the pointer that getenv() returned.
	const std::string saved = oldpath ? oldpath : "";
	setenv("PATH", (root + "/bin:" + saved).c_str(), 1);
	probe p(real);
	// The folder must be asked for while the changed PATH is in force. The assertions come after
	// PATH is restored, so a failure cannot leave the change to later tests.
	const std::string dir = p.libdir ? p.dir() : "<no probe>";
	setenv("PATH", saved.c_str(), 1);
	ASSERT_NE(p.libdir, nullptr) << dlerror();
	// Only the fake folder is ruled out, since the real answer depends on the library cache of the
	// machine.
	EXPECT_NE(dir, root + "/fake/etc/");
}

TEST_F(LibDir, BuffersTooSmallAreRefused)
{
	place(root + "/opt/x/api", "libprobe.so.1.0.0");
	fs::create_symlink("libprobe.so.1.0.0", root + "/opt/x/api/libprobe.so.1");
	probe p(root + "/opt/x/api/libprobe.so.1");
	ASSERT_NE(p.libdir, nullptr) << dlerror();
	const std::string expect = root + "/opt/x/api/etc/";
	// One more byte for the terminator; a single byte less must be refused.
	const int exact = static_cast<int>(expect.size()) + 1;
	EXPECT_EQ(p.dir(exact), expect);
	EXPECT_EQ(p.dir(exact - 1), "<none:>");
	EXPECT_EQ(p.dir(1), "<none:>");

	char buf[64];
	EXPECT_EQ(p.filepath(buf, sizeof(buf), "modules/"), buf);
	EXPECT_EQ(std::string(buf), expect + "modules/");
	std::string small(expect.size() + 3, 'z');
	// The size given has room for the folder and its terminator but not for the name. The last
	// byte of the string lies just past that size and serves as the guard checked below.
	EXPECT_EQ(p.filepath(&small[0], static_cast<int>(expect.size()) + 2, "modules/"), nullptr);
	EXPECT_EQ(small[0], '\0');
	EXPECT_EQ(small[expect.size() + 2], 'z');
}

// End to end: a library in an installation tree reads its registry section.
TEST(LibDirRegistry, DefaultRegistryIsTheTreesModulesFolder)
{
	zelotest::ApiTree tree("libdir");
	const std::string link = tree.addLibrary(UTILPROBE_PATH);
	tree.writeEtc("modules/zelodig.conf", "path libzelodig.so.4\n");
	probe p(link);
	ASSERT_NE(p.registry, nullptr) << dlerror();
	char value[64], base[256];
	// 15 is the length of "libzelodig.so.4".
	EXPECT_EQ(p.registry("zelodig", "path", value, sizeof(value), base, sizeof(base)), 15);
	EXPECT_STREQ(value, "libzelodig.so.4");
	EXPECT_EQ(std::string(base), tree.etc() + "modules/");
	// The probe passes "none" as its default, so a missing key returns that text and its length 4.
	EXPECT_EQ(p.registry("zelodig", "other", value, sizeof(value), base, sizeof(base)), 4);
	EXPECT_STREQ(value, "none");
}

} // namespace
