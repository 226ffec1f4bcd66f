/*
 * Builds a throwaway directory tree for each ApiTree and deletes it with the object, so paths it
 * returns are valid only during its life. Library files are copied in under api/, and versioned
 * names also get a chain of symlinks. Text files go below api/etc/, and readFile works on any
 * path.
 */
#include "apitree.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace zelotest {

ApiTree::ApiTree(const std::string &tag)
{
	std::string pattern = (fs::temp_directory_path() / ("zelo-" + tag + "-XXXXXX")).string();
	// mkdtemp overwrites the XXXXXX in place, so it needs a writable, null-terminated buffer.
	std::vector<char> buf(pattern.begin(), pattern.end());
	buf.push_back('\0');
	if (!mkdtemp(buf.data()))
		throw std::runtime_error("mkdtemp failed");
	root_ = buf.data();
	fs::create_directories(root_ + "/api/etc/modules");
}

ApiTree::~ApiTree()
{
	// With an error code, remove_all reports a failed deletion without throwing out of the
	// destructor.
	std::error_code ec;
	fs::remove_all(root_, ec);
}

std::string ApiTree::addLibraryAs(const std::string &real, const std::string &name)
{
	fs::path dst = fs::path(api()) / name;
	fs::copy_file(real, dst, fs::copy_options::overwrite_existing);
	return dst.string();
}

std::string ApiTree::addLibrary(const std::string &real)
{
	return addLibraryNamed(real, fs::path(real).filename().string());
}

std::string ApiTree::addLibraryNamed(const std::string &real, const std::string &name)
{
	addLibraryAs(real, name);
	// Strip one numeric suffix at a time: libx.so.4.0.0 -> libx.so.4 -> libx.so
	std::vector<std::string> names{ name };
	std::string cur = name;
	for (;;) {
		size_t so = cur.find(".so.");
		if (so == std::string::npos)
			break;
		// The search starts after ".so.", so libx.so.4.0.0 is cut straight to libx.so.4; that has
		// no further dot and becomes libx.so, which ends the loop.
		size_t dot = cur.find('.', so + 4);
		std::string shorter = dot == std::string::npos ? cur.substr(0, so + 3) : cur.substr(0, dot);
		if (shorter == cur)
			break;
		names.push_back(shorter);
		cur = shorter;
	}
	// Link chain, each name to the next longer one (relative, as ldconfig does).
	std::vector<std::string> chain;
	if (names.size() >= 3) {
		// libx.so.4 -> libx.so.4.0.0 ; libx.so -> libx.so.4
		chain = { names[0], names[names.size() - 2], names.back() };
	} else {
		chain = names;
	}
	for (size_t i = 1; i < chain.size(); ++i) {
		fs::path link = fs::path(api()) / chain[i];
		std::error_code ec;
		// create_symlink fails on an existing name, so a link left by an earlier add goes first.
		fs::remove(link, ec);
		fs::create_symlink(chain[i - 1], link);
	}
	// Without ".so." in the name there are no links, and this is the copy itself.
	return (fs::path(api()) / names.back()).string();
}

std::string ApiTree::writeEtc(const std::string &relative, const std::string &text)
{
	fs::path p = fs::path(etc()) / relative;
	fs::create_directories(p.parent_path());
	std::ofstream out(p, std::ios::binary | std::ios::trunc);
	out << text;
	return p.string();
}

void ApiTree::removeEtc(const std::string &relative)
{
	std::error_code ec;
	fs::remove(fs::path(etc()) / relative, ec);
}

std::string readFile(const std::string &path)
{
	std::ifstream in(path, std::ios::binary);
	std::ostringstream ss;
	ss << in.rdbuf();
	return ss.str();
}

} // namespace zelotest
